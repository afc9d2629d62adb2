#pragma once

#include <QString>
#include <exception>
#include <memory>

class QMessageBox;

// The error box: an error icon, one OK button, and the message shown exactly as given, as plain
// text, wrapped so that even a long path without spaces can be read whole.
void showErrorBox(const QString &caption, const QString &message);

// The box showErrorBox shows, not yet run; the caller owns it.
std::unique_ptr<QMessageBox> makeErrorBox(const QString &caption, const QString &message);

// The message with a zero-width space after every character of each run of non-space characters
// too long to stay on one line, so that the box can wrap it anywhere; other text is unchanged.
QString breakableText(const QString &message);

// The failure's message in the error box, with withFullStop; captioned `caption`, or the
// application's name when none is given.
void showFailure(std::exception_ptr failure, const QString &caption = {});

// The error box's text: a full stop is added to a message that ends in a character above ".".
QString withFullStop(const QString &message);
