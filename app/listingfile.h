#pragma once

#include <QByteArray>
#include <QString>

// Writes the listing's bytes to `path`, creating or emptying the file. Throws std::runtime_error
// with "Cannot create file "<path>". <reason>" when the file cannot be created (an existing file
// is then left untouched), and "Stream write error" when writing fails.
void saveListing(const QString &path, const QByteArray &listing);
