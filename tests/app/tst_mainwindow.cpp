// The main window: its state rules, the lookup buttons against a loopback whois server, saving.
#include "app/project1.h"
#include "app/unit1.h"
#include "controls/tpdjxpcheckbox.h"
#include "controls/tpdjxpcombobox.h"
#include "controls/tpdjxpedit.h"
#include "controls/tpdjxpmemo.h"
#include "controls/tpdjxpspeedbutton.h"
#include "controls/tprogresscyl.h"
#include "windows/unit2.h"
#include "windows/unit3.h"
#include "windows/unit4.h"

#include "tests/support/fakewhoisserver.h"
#include "tests/support/findcontrol.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

template <typename T> T *control(const char *name)
{
    return findControl<T>(Form1, name);
}

void tickPollers()
{
    Form1->Timer1Timer();
    Form1->Timer2Timer();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Points every server of the list at the loopback fake server.
void useLoopbackServers(const testsupport::FakeWhoisServer &server)
{
    auto *servers = control<TPDJXPComboBox>("PDJXPComboBox1");
    servers->clear();
    for (int i = 0; i < 84; ++i)
        servers->addItem(QStringLiteral("127.0.0.1"));
    servers->setCurrentIndex(74);
    Form1->IdWhois1.Port = server.port();
    Form1->IdWhois1.ReadTimeout = std::chrono::milliseconds(2000);
}

void addAddress(const QString &address)
{
    Form4->findChild<QLineEdit *>("PDJXPEdit1")->setText(address);
    Form4->PDJXPButton1Click();
}

QList<QByteArray> resultLines()
{
    auto *memo = control<TPDJXPMemo>("PDJXPMemo1");
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < memo->lineCount(); ++i)
        lines << memo->line(i);
    return lines;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() { createForms(); }
    void cleanup() { destroyForms(); }

    void createdState();
    void serverListIsSortedWithRuAt74();
    void modeRules_data();
    void modeRules();
    void modeRulesWriteNothingTwice();
    void windowEnableRule_data();
    void windowEnableRule();
    void singleLookupKeepsReplyBytes();
    void scanAllLookup();
    void failedLookupDisablesUntilErrorWindowHides_data();
    void failedLookupDisablesUntilErrorWindowHides();
    void listLookupAsksEditorAddressesInOrder();
    void listLookupOverEmptyListSavesEmptyFile();
    void save_data();
    void save();
    void saveStartsOnLastName();
    void saveFailureLeavesFilesAlone();
    void saveWriteFailure();
};

void MainWindowTest::createdState()
{
    QCOMPARE(control<TPDJXPEdit>("PDJXPEdit1")->text(), QString());
    QCOMPARE(control<TPDJXPMemo>("PDJXPMemo1")->listing(), QByteArray("\r\n"));
    QVERIFY(!control<TPDJXPCheckBox>("PDJXPCheckBox1")->isChecked());
    QVERIFY(!control<TPDJXPCheckBox>("PDJXPCheckBox2")->isChecked());
    QCOMPARE(control<TPDJXPComboBox>("PDJXPComboBox1")->currentIndex(), 74);
    auto *bar = control<TProgressCyl>("ProgressCyl1");
    QCOMPARE(bar->min(), 0);
    QCOMPARE(bar->max(), 100);
    QCOMPARE(bar->position(), 0);
    QVERIFY(!control<TPDJXPSpeedButton>("PDJXPSpeedButton4")->isEnabled());
    for (const char *name :
         {"PDJXPSpeedButton1", "PDJXPSpeedButton2", "PDJXPSpeedButton3", "PDJXPSpeedButton5"})
        QVERIFY2(control<TPDJXPSpeedButton>(name)->isEnabled(), name);
    QVERIFY(Form1->formEnabled());
}

void MainWindowTest::serverListIsSortedWithRuAt74()
{
    auto *servers = control<TPDJXPComboBox>("PDJXPComboBox1");
    QCOMPARE(servers->count(), 84);
    QCOMPARE(servers->itemText(74), QString("whois.tcinet.ru"));
    // Case ignored and a hyphen ignored; dots and digits count.
    auto key = [](QString name) { return name.toLower().remove(QLatin1Char('-')); };
    for (int i = 1; i < servers->count(); ++i)
        QVERIFY2(key(servers->itemText(i - 1)) < key(servers->itemText(i)),
                 qPrintable(servers->itemText(i)));
    QCOMPARE(servers->maxVisibleItems(), 12);
    QVERIFY(!servers->isEditable());
}

void MainWindowTest::modeRules_data()
{
    QTest::addColumn<bool>("listMode");
    QTest::addColumn<bool>("scanAll");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("compose");
    QTest::addColumn<bool>("listLookup");
    QTest::addColumn<bool>("address");
    QTest::addColumn<bool>("scanAllBox");
    QTest::addColumn<bool>("scanAllTicked");
    QTest::addColumn<bool>("servers");
    QTest::addColumn<bool>("bar");
    QTest::newRow("single mode") << false << false << true << false << false << true << true
                                 << false << true << false;
    QTest::newRow("scan-all mode")
        << false << true << true << false << false << true << true << true << false << true;
    QTest::newRow("list mode") << true << false << false << true << true << false << false << false
                               << true << false;
    QTest::newRow("list mode over scan-all")
        << true << true << false << true << true << false << false << false << true << false;
}

void MainWindowTest::modeRules()
{
    QFETCH(bool, listMode);
    QFETCH(bool, scanAll);
    control<TPDJXPEdit>("PDJXPEdit1")->setText("example.ru");
    control<TPDJXPCheckBox>("PDJXPCheckBox2")->setChecked(listMode);
    control<TPDJXPCheckBox>("PDJXPCheckBox1")->setChecked(scanAll);
    // Two ticks each: the mode poller unticks scan-all, the next enable tick sees it.
    tickPollers();
    tickPollers();

    QTEST(control<TPDJXPSpeedButton>("PDJXPSpeedButton1")->isEnabled(), "single");
    QTEST(control<TPDJXPSpeedButton>("PDJXPSpeedButton4")->isEnabled(), "compose");
    QTEST(control<TPDJXPSpeedButton>("PDJXPSpeedButton5")->isEnabled(), "listLookup");
    QTEST(control<TPDJXPEdit>("PDJXPEdit1")->isEnabled(), "address");
    QTEST(control<TPDJXPCheckBox>("PDJXPCheckBox1")->isEnabled(), "scanAllBox");
    QTEST(control<TPDJXPCheckBox>("PDJXPCheckBox1")->isChecked(), "scanAllTicked");
    QTEST(control<TPDJXPComboBox>("PDJXPComboBox1")->isEnabled(), "servers");
    QTEST(control<TProgressCyl>("ProgressCyl1")->isEnabled(), "bar");
    QCOMPARE(control<TPDJXPEdit>("PDJXPEdit1")->text(),
             listMode ? QString("используеться список адресов") : QString("example.ru"));
    for (const char *name : {"PDJXPSpeedButton2", "PDJXPSpeedButton3"})
        QVERIFY2(control<TPDJXPSpeedButton>(name)->isEnabled(), name);
    QVERIFY(control<TPDJXPCheckBox>("PDJXPCheckBox2")->isEnabled());
}

void MainWindowTest::modeRulesWriteNothingTwice()
{
    auto *address = control<TPDJXPEdit>("PDJXPEdit1");
    QSignalSpy textChanges(address, &QLineEdit::textChanged);
    control<TPDJXPCheckBox>("PDJXPCheckBox2")->setChecked(true);
    tickPollers();
    tickPollers();
    tickPollers();
    QCOMPARE(textChanges.count(), 1);

    // Leaving list mode keeps the notice; a single run would look it up.
    control<TPDJXPCheckBox>("PDJXPCheckBox2")->setChecked(false);
    tickPollers();
    QVERIFY(address->isEnabled());
    QCOMPARE(address->text(), QString("используеться список адресов"));
    QCOMPARE(textChanges.count(), 1);
}

void MainWindowTest::windowEnableRule_data()
{
    QTest::addColumn<bool>("errorShown");
    QTest::addColumn<bool>("editorShown");
    QTest::addColumn<bool>("aboutShown");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("none") << false << false << false << true;
    QTest::newRow("about only") << false << false << true << true;
    QTest::newRow("error window") << true << false << false << false;
    QTest::newRow("list editor") << false << true << false << false;
    QTest::newRow("both") << true << true << true << false;
}

void MainWindowTest::windowEnableRule()
{
    QFETCH(bool, errorShown);
    QFETCH(bool, editorShown);
    QFETCH(bool, aboutShown);
    QFETCH(bool, enabled);
    Form1->Show();
    Form3->setVisible(errorShown);
    Form4->setVisible(editorShown);
    Form2->setVisible(aboutShown);
    Form1->setFormEnabled(!enabled);
    tickPollers();
    QCOMPARE(Form1->formEnabled(), enabled);

    // Hiding both brings the window back at the next tick.
    Form3->hide();
    Form4->hide();
    tickPollers();
    QVERIFY(Form1->formEnabled());
}

void MainWindowTest::singleLookupKeepsReplyBytes()
{
    testsupport::FakeWhoisServer server(testsupport::replyThenClose("A\r\nB\xcf\xf0\r\n"));
    useLoopbackServers(server);
    control<TPDJXPEdit>("PDJXPEdit1")->setText(QString::fromUtf8("пример.рф"));
    Form1->PDJXPSpeedButton1Click();

    QCOMPARE(server.queries(), std::vector<std::string>{"\xd0\xbf\xd1\x80\xd0\xb8\xd0\xbc\xd0"
                                                        "\xb5\xd1\x80.\xd1\x80\xd1\x84\r\n"});
    QVERIFY(Form1->formEnabled());
    QTemporaryDir dir;
    Form1->SaveDialog1.ask = [&](QWidget *, const QString &) -> std::optional<QString> {
        return dir.filePath("reply");
    };
    Form1->PDJXPSpeedButton2Click();
    // The CR of every reply line stays in front of the CR LF the listing adds.
    QCOMPARE(readFile(dir.filePath("reply.txt")), QByteArray("A\r\r\nB\xcf\xf0\r\r\n"));
}

void MainWindowTest::scanAllLookup()
{
    testsupport::FakeWhoisServer server(testsupport::replyThenClose("first\nsecond\n"));
    useLoopbackServers(server);
    control<TPDJXPEdit>("PDJXPEdit1")->setText("example.com");
    control<TPDJXPCheckBox>("PDJXPCheckBox1")->setChecked(true);
    Form1->PDJXPSpeedButton1Click();

    const QList<QByteArray> lines = resultLines();
    QCOMPARE(lines.size(), 336);
    QCOMPARE(lines[0], QByteArray("127.0.0.1   0"));
    QCOMPARE(lines[1], QByteArray());
    QCOMPARE(lines[2], QByteArray("first"));
    QCOMPARE(lines[3], QByteArray());
    QCOMPARE(lines[40], QByteArray("127.0.0.1   10"));
    QCOMPARE(lines[332], QByteArray("127.0.0.1   83"));
    QCOMPARE(server.queries().size(), std::size_t(84));
    auto *bar = control<TProgressCyl>("ProgressCyl1");
    QCOMPARE(bar->position(), 0);
    QCOMPARE(bar->max(), 84);
    QVERIFY(Form1->formEnabled());
}

void MainWindowTest::failedLookupDisablesUntilErrorWindowHides_data()
{
    QTest::addColumn<bool>("dismissWithOk");
    QTest::newRow("Ок") << true;
    QTest::newRow("title bar close") << false;
}

void MainWindowTest::failedLookupDisablesUntilErrorWindowHides()
{
    QFETCH(bool, dismissWithOk);
    testsupport::FakeWhoisServer server(testsupport::replyThenReset("whole reply\r\n"));
    useLoopbackServers(server);
    Form1->Show();
    control<TPDJXPEdit>("PDJXPEdit1")->setText("example.ru");
    Form1->PDJXPSpeedButton1Click();

    QVERIFY(Form3->isVisible());
    QVERIFY(!Form1->formEnabled());
    QCOMPARE(resultLines(), QList<QByteArray>());
    tickPollers();
    QVERIFY(!Form1->formEnabled());

    if (dismissWithOk)
        Form3->PDJXPButton1Click();
    else
        Form3->close();
    QVERIFY(!Form3->isVisible());
    QVERIFY(!Form1->formEnabled());
    tickPollers();
    QVERIFY(Form1->formEnabled());
    QCOMPARE(control<TPDJXPEdit>("PDJXPEdit1")->text(), QString("example.ru"));
}

void MainWindowTest::listLookupAsksEditorAddressesInOrder()
{
    testsupport::FakeWhoisServer server(testsupport::replyThenClose("r1\r\nr2"));
    useLoopbackServers(server);
    for (const char *address : {"b.ru", "C.ru", "a.ru"})
        addAddress(address);
    control<TPDJXPCheckBox>("PDJXPCheckBox2")->setChecked(true);
    tickPollers();
    Form1->PDJXPSpeedButton5Click();

    QCOMPARE(server.queries(), (std::vector<std::string>{"a.ru\r\n", "b.ru\r\n", "C.ru\r\n"}));
    QCOMPARE(resultLines(), (QList<QByteArray>{"a.ru", "r1\r", "", "r2", "", "b.ru", "r1\r", "",
                                               "r2", "", "C.ru", "r1\r", "", "r2", ""}));
    QVERIFY(Form1->formEnabled());
}

void MainWindowTest::listLookupOverEmptyListSavesEmptyFile()
{
    control<TPDJXPCheckBox>("PDJXPCheckBox2")->setChecked(true);
    tickPollers();
    Form1->PDJXPSpeedButton5Click();
    QTemporaryDir dir;
    Form1->SaveDialog1.ask = [&](QWidget *, const QString &) -> std::optional<QString> {
        return dir.filePath("empty");
    };
    Form1->PDJXPSpeedButton2Click();
    QCOMPARE(readFile(dir.filePath("empty.txt")), QByteArray());
    QVERIFY(Form1->formEnabled());
}

void MainWindowTest::save_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain name") << "report"
                                << "report.txt";
    QTest::newRow("already .txt") << "report.txt"
                                  << "report.txt.txt";
}

void MainWindowTest::save()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QTemporaryDir dir;
    Form1->SaveDialog1.ask = [&](QWidget *, const QString &) -> std::optional<QString> {
        return dir.filePath(typed);
    };
    Form1->PDJXPSpeedButton2Click();
    // Before any lookup the view holds one empty line.
    QCOMPARE(readFile(dir.filePath(written)), QByteArray("\r\n"));
    QVERIFY(!QFile::exists(dir.filePath(typed)) || typed == written);
}

void MainWindowTest::saveStartsOnLastName()
{
    QTemporaryDir dir;
    QStringList startNames;
    Form1->SaveDialog1.ask = [&](QWidget *, const QString &start) -> std::optional<QString> {
        startNames << start;
        return dir.filePath("a");
    };
    Form1->PDJXPSpeedButton2Click();
    Form1->PDJXPSpeedButton2Click();
    QCOMPARE(startNames, QStringList({QString(), dir.filePath("a")}));

    // Cancelling writes nothing.
    QFile::remove(dir.filePath("a.txt"));
    Form1->SaveDialog1.ask = [](QWidget *, const QString &) { return std::optional<QString>(); };
    Form1->PDJXPSpeedButton2Click();
    QVERIFY(!QFile::exists(dir.filePath("a.txt")));
}

void MainWindowTest::saveFailureLeavesFilesAlone()
{
    QTemporaryDir dir;
    QFile other(dir.filePath("keep.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("kept");
    other.close();
    const QString missing = dir.filePath("no/such/folder/report");
    Form1->SaveDialog1.ask = [&](QWidget *, const QString &) -> std::optional<QString> {
        return missing;
    };
    try {
        Form1->PDJXPSpeedButton2Click();
        QFAIL("saving into a missing folder must fail");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QString("Cannot create file \"%1.txt\". No such file or directory").arg(missing));
    }
    QCOMPARE(readFile(dir.filePath("keep.txt")), QByteArray("kept"));
    QCOMPARE(Form1->SaveDialog1.FileName(), missing);
}

void MainWindowTest::saveWriteFailure()
{
    QTemporaryDir dir;
    QVERIFY(QFile::link("/dev/full", dir.filePath("full.txt")));
    Form1->SaveDialog1.ask = [&](QWidget *, const QString &) -> std::optional<QString> {
        return dir.filePath("full");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Form1->PDJXPSpeedButton2Click());
    try {
        Form1->PDJXPSpeedButton2Click();
    } catch (const std::runtime_error &e) {
        QCOMPARE(QByteArray(e.what()), QByteArray("Stream write error"));
    }
}

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
