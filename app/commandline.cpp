#include "app/commandline.h"

#include "buildinfo/buildinfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

const int UsageError = 2;

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

std::optional<int> answerCommandLine(int argc, char **argv)
{
    if (argc <= 1)
        return std::nullopt;

    // A core application only, which needs no display: it gives the parser the program's name
    // for the usage line and is gone before the windows' application object is made.
    QCoreApplication application(argc, argv);
    const QString name = QCoreApplication::applicationName();

    QCommandLineParser parser;
    // "-platform" is one word, as Qt's own options are written, not eight one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Desktop whois client: looks a domain name up on the whois servers of "
                       "domain registries.\nStarted without arguments, it opens its window."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    parser.addOption(help);
    parser.addOption(version);

    QString error;
    if (!parser.parse(QCoreApplication::arguments()))
        error = parser.errorText().replace(QLatin1Char('\n'), QLatin1Char(' '));
    else if (!parser.positionalArguments().isEmpty())
        error =
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    if (!error.isEmpty()) {
        print(stderr, QStringLiteral("%1: %2 Try '%1 --help'.\n").arg(name, error));
        return UsageError;
    }
    if (parser.isSet(help))
        print(stdout, parser.helpText());
    else
        print(stdout, QStringLiteral("%1 %2\n").arg(name, QLatin1String(buildinfo::version)));
    return 0;
}
