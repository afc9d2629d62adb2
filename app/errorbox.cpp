#include "app/errorbox.h"

#include "desktop/x11window.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

// Runs of more characters than this may be wrapped anywhere: a word this long would already make
// the box wider than the message box lets it grow before wrapping.
constexpr int LongRun = 40;
constexpr QChar ZeroWidthSpace{0x200b};

void appendRun(QString &out, QStringView run)
{
    if (run.size() <= LongRun) {
        out += run;
        return;
    }
    for (qsizetype i = 0; i < run.size(); ++i) {
        out += run[i];
        // Never between the two halves of a surrogate pair.
        if (!run[i].isHighSurrogate() && i + 1 < run.size())
            out += ZeroWidthSpace;
    }
}

QString messageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

} // namespace

QString breakableText(const QString &message)
{
    QString out;
    out.reserve(message.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= message.size(); ++i) {
        if (i == message.size() || message[i].isSpace()) {
            appendRun(out, QStringView(message).mid(start, i - start));
            if (i < message.size())
                out += message[i];
            start = i + 1;
        }
    }
    return out;
}

std::unique_ptr<QMessageBox> makeErrorBox(const QString &caption, const QString &message)
{
    auto box =
        std::make_unique<QMessageBox>(QMessageBox::Critical, caption, QString(), QMessageBox::Ok);
    // Never rich text: a path with "<", ">" or "&" in it is shown as typed.
    box->setTextFormat(Qt::PlainText);
    box->setText(breakableText(message));
    return box;
}

void showErrorBox(const QString &caption, const QString &message)
{
    const auto box = makeErrorBox(caption, message);
    // The program's one task bar entry is the main window's.
    x11::keepOutOfTaskBar(box.get());
    box->exec();
}

void showFailure(std::exception_ptr failure, const QString &caption)
{
    showErrorBox(caption.isEmpty() ? QCoreApplication::applicationName() : caption,
                 withFullStop(messageOf(failure)));
}

QString withFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
