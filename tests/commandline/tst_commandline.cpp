// The program's options, asked of the built program as a user asks on a terminal: with no
// display at all, so a window made by mistake ends the run with Qt's "could not connect" abort.
#include "buildinfo/buildinfo.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Table-driven: answers_data() lists argument lists with the expected exit code and output
// patterns, and answers() runs once for each row, starting a new process every time.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
};

namespace {

const QString Program = QStringLiteral(VELM_PROGRAM);
// In a regular expression "." stops at a line feed, so (.+\n)+ takes one or more non-empty lines
// up to the blank line before "Options:". The pattern ends with the --version line: an option
// listed after it makes the help rows fail.
const QString Help = QStringLiteral("Usage: \\S*velmwhois \\[options\\]\\n(.+\\n)+\\nOptions:\\n"
                                    "  -h, --help +.+\\n  -v, --version +.+\\n");
// Escaped because an unescaped dot in the version would match any character.
const QString Version = QStringLiteral("velmwhois %1\\n")
                            .arg(QRegularExpression::escape(QLatin1String(buildinfo::version)));

// `what` goes into the pattern unescaped, so callers escape its dots themselves.
QString usageError(const QString &what)
{
    return QStringLiteral("velmwhois: %1 Try 'velmwhois --help'\\.\\n").arg(what);
}

// The pattern must cover the text from end to end, final line feed included. An empty pattern
// therefore accepts only empty output, which is how a row demands silence on a stream.
bool matchesWhole(const QString &pattern, const QByteArray &text)
{
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
    return whole.match(QString::fromLocal8Bit(text)).hasMatch();
}

} // namespace

void CommandLineTest::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << Help << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << Help << QString();
    // Help wins even though --version comes first.
    QTest::newRow("help before version")
        << QStringList{"--version", "--help"} << 0 << Help << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << Version << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << Version << QString();
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << 2 << QString() << usageError("Unknown option 'bogus'\\.");
    QTest::newRow("two unknown options")
        << QStringList{"-x", "-y"} << 2 << QString() << usageError("Unknown options: x, y\\.");
    QTest::newRow("a domain name") << QStringList{"example.com"} << 2 << QString()
                                   << usageError("Unexpected argument 'example\\.com'\\.");
    QTest::newRow("a value for --version") << QStringList{"--version=1"} << 2 << QString()
                                           << usageError("Unexpected value after '--version'\\.");
    QTest::newRow("Qt's own option") << QStringList{"-platform", "offscreen"} << 2 << QString()
                                     << usageError("Unknown option 'platform'\\.");
}

void CommandLineTest::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited QT_QPA_PLATFORM such as "offscreen" would let a window open without a display
    // and hide the mistake.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(Program, arguments);
    // Also false when the program could not be started; errorString() then tells why.
    QVERIFY2(program.waitForFinished(), qPrintable(program.errorString()));

    const QByteArray stdOut = program.readAllStandardOutput();
    const QByteArray stdErr = program.readAllStandardError();
    // The streams are compared before the exit code, so that a failure prints what the program
    // said.
    QVERIFY2(matchesWhole(out, stdOut), stdOut.constData());
    QVERIFY2(matchesWhole(err, stdErr), stdErr.constData());
    // The exit code means something only after a normal exit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
