// Start-up, the window set and the error box.
#include "app/project1.h"
#include "app/unit1.h"
#include "windows/unit2.h"
#include "windows/unit3.h"
#include "windows/unit4.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace {

// Answers the next message box from inside its own loop and keeps what it showed.
struct MessageBoxCatcher {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

    void arm()
    {
        QTimer::singleShot(0, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->accept();
        });
    }
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void init() { createForms(); }
    void cleanup() { destroyForms(); }

    void fullStop_data();
    void fullStop();
    void formsAreCreatedHiddenInOrder();
    void escapingExceptionShowsErrorBoxAndGoesOn();
    void closingSecondaryWindowOnlyHidesIt();
};

void StartupTest::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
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

void StartupTest::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(withFullStop(message), shown);
}

void StartupTest::formsAreCreatedHiddenInOrder()
{
    QVERIFY(Form1 && Form2 && Form3 && Form4);
    for (QWidget *form : {static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form2),
                          static_cast<QWidget *>(Form3), static_cast<QWidget *>(Form4)})
        QVERIFY(!form->isVisible());
    QCOMPARE(Form1->windowTitle(), QString("VelmWhoIs"));
    QCOMPARE(Form1->size(), QSize(465, 428));
    QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
    QVERIFY(!(Form1->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Secondary windows are transient for the main window: one task bar entry.
    QCOMPARE(Form2->parentWidget(), Form1);
    QCOMPARE(Form3->parentWidget(), Form1);
    QCOMPARE(Form4->parentWidget(), Form1);
    QCOMPARE(QApplication::applicationName(), QString("Whois"));
}

void StartupTest::escapingExceptionShowsErrorBoxAndGoesOn()
{
    QPushButton button;
    connect(&button, &QPushButton::clicked, [] { throw std::runtime_error("Stream write error"); });
    MessageBoxCatcher box;
    box.arm();
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(box.caption, QString("Whois"));
    QCOMPARE(box.text, QString("Stream write error."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The program goes on: the same button works again.
    box.arm();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(box.text, QString("Stream write error."));
}

void StartupTest::closingSecondaryWindowOnlyHidesIt()
{
    Form1->Show();
    Form2->Show();
    QVERIFY(Form2->isVisible());
    Form2->close();
    QVERIFY(!Form2->isVisible());
    QVERIFY(Form1->isVisible());
    Form2->Show();
    QVERIFY(Form2->isVisible());
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
