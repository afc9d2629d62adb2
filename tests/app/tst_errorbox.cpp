// The error box: the full stop, the plain wrapped text and the failure it is shown for.
#include "app/errorbox.h"

#include "tests/support/messageboxcatcher.h"

#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <exception>
#include <stdexcept>

// Each _data slot fills a table, and Qt Test then runs the slot of the same name without the
// suffix once for each row. The pairing goes by name, and QFETCH finds a column by its name and
// type, so these have to be changed together.
class ErrorBoxTest : public QObject {
    Q_OBJECT
private slots:
    // An empty caption is expected to fall back to this name, so the "Whois" in the failure rows
    // depends on it.
    void initTestCase() { QCoreApplication::setApplicationName("Whois"); }

    void fullStop_data();
    void fullStop();
    void showsPlainTextWrapped_data();
    void showsPlainTextWrapped();
    void failureCaptionAndText_data();
    void failureCaptionAndText();
};

void ErrorBoxTest::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // A full stop is expected after a letter, Latin or Cyrillic, or a digit: "code 5" becomes
    // "code 5.". Text that ends in a space or a punctuation mark, and empty text, comes back
    // unchanged.
    QTest::newRow("letter") << "Stream write error"
                            << "Stream write error.";
    QTest::newRow("digit") << "code 5"
                           << "code 5.";
    QTest::newRow("cyrillic") << "Ошибка"
                              << "Ошибка.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("space") << "trailing "
                           << "trailing ";
    QTest::newRow("exclamation") << "Stop!"
                                 << "Stop!";
    QTest::newRow("parenthesis") << "(x)"
                                 << "(x)";
    QTest::newRow("empty") << ""
                           << "";
}

void ErrorBoxTest::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withFullStop(message), shown);
}

void ErrorBoxTest::showsPlainTextWrapped_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("oneLine");
    QTest::newRow("sentence") << "Stream write error." << true;
    // A label left to detect the format by itself could render this as rich text; the tags and
    // entities must appear as typed.
    QTest::newRow("markup") << "Cannot create <b>/tmp/a&amp;b</b> &lt;x&gt;" << true;
    QTest::newRow("html document") << "<html><body><h1>big</h1></body></html>" << true;
    // The name has 120 letters in a row with no space, so wrapping at words alone finds no place
    // to break it.
    QTest::newRow("long path") << "Cannot create file /home/user/" + QString(60, u'x') + "/" +
                                      QString(120, u'я') + ".txt."
                               << false;
    QTest::newRow("long path with markup")
        << "/tmp/<i>" + QString(200, u'&') + "</i>" + QString(100, u'<') << false;
}

void ErrorBoxTest::showsPlainTextWrapped()
{
    QFETCH(QString, message);
    QFETCH(bool, oneLine);
    const auto box = makeErrorBox("Whois", message);
    // Shown before anything is measured, because the sizes checked below are settled when the box
    // is laid out.
    box->show();
    // This object name is internal to Qt. Should it change, findChild returns null and the next
    // check stops the test before the pointer is used.
    auto *label = box->findChild<QLabel *>("qt_msgbox_label");
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    // Shown exactly as given: the only additions are invisible places where a line may break.
    QCOMPARE(label->text().remove(QChar(0x200b)), message);
    const QRect screen = box->screen()->availableGeometry();
    QVERIFY2(box->width() <= screen.width(), qPrintable(QString::number(box->width())));
    // All of it inside the label: no line is cut off on the right.
    const int lineHeight = label->fontMetrics().lineSpacing();
    // Less than two line spacings counts as one line: with a spacing of 16, a height of 20 is one
    // line and 48 is several.
    QCOMPARE(label->height() < 2 * lineHeight, oneLine);
    // The left side is the height the wrapped text needs at the width the label really got; if it
    // were larger, the last lines would be cut off.
    QVERIFY(label->heightForWidth(label->width()) <= label->height());
}

void ErrorBoxTest::failureCaptionAndText_data()
{
    QTest::addColumn<bool>("standardException");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shownCaption");
    QTest::addColumn<QString>("shownText");
    QTest::newRow("the application's name") << true << ""
                                            << "Whois"
                                            << "Stream write error.";
    QTest::newRow("caption given") << true << "Application Error"
                                   << "Application Error"
                                   << "Stream write error.";
    QTest::newRow("not even an exception class") << false << ""
                                                 << "Whois"
                                                 << "Unknown exception.";
}

void ErrorBoxTest::failureCaptionAndText()
{
    QFETCH(bool, standardException);
    QFETCH(QString, caption);
    // Both failures are made without a throw. The int 42 has no what() to take a text from, which
    // is why its row expects a fixed message.
    const std::exception_ptr failure =
        standardException ? std::make_exception_ptr(std::runtime_error("Stream write error"))
                          : std::make_exception_ptr(42);
    MessageBoxCatcher box;
    // The catcher has to be armed before showFailure puts up the box; its fields are read after
    // that call returns.
    box.arm();
    showFailure(failure, caption);
    QTEST(box.caption, "shownCaption");
    QTEST(box.text, "shownText");
    QCOMPARE(box.icon, QMessageBox::Critical);
}

QTEST_MAIN(ErrorBoxTest)
#include "tst_errorbox.moc"
