#pragma once

#include <QString>
#include <QStringList>

// A registry's reply, as the view is tried on beside QPlainTextEdit: a few fields, `remarks` lines
// of remarks and the database's last update.
inline QStringList sampleReply(int remarks)
{
    QStringList lines = {
        QStringLiteral("domain:        EXAMPLE.RU"),
        QStringLiteral("nserver:       ns1.example.ru."),
        QStringLiteral("state:         REGISTERED, DELEGATED, VERIFIED"),
        QStringLiteral("e-mail:        info@example.ru"),
        QStringLiteral("Registrant:"),
        QString(),
        QStringLiteral("created:       2001-01-01T00:00:00Z"),
    };
    for (int i = 0; i < remarks; ++i)
        lines.append(QStringLiteral("remarks:       line %1 of the reply").arg(i));
    lines.append(QStringLiteral("Last update of WHOIS database: 2026-12-25"));
    return lines;
}
