#pragma once

#include <QByteArray>
#include <QString>

// Writes the listing's bytes to `path` and only then puts the file in place, over the file of that
// name (or, for a symbolic link, over the file it points to): a failed or interrupted save leaves
// an existing file as it was and no partial file behind. Throws std::runtime_error with "Cannot
// create file "<path>". <reason>" when the file cannot be created, and "Stream write error" when
// writing it or putting it in place fails.
void saveListing(const QString &path, const QByteArray &listing);
