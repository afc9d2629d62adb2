#pragma once

#include "resultview/linestore.h"

#include <QMimeData>
#include <memory>

// The plain text of a selection of shown lines, taken from them only when it is pasted: selecting
// or copying a million lines costs nothing until then (X11 takes every selection, not only
// copies). The lines stay as long as the copy needs them; once the view lets them go, keep() takes
// a small copy's text out of them, so that they can go at once.
class CopiedText : public QMimeData {
public:
    CopiedText(std::shared_ptr<const LineStore> lines, TextPosition from, TextPosition to);

    void keep();
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QString selectedText() const;

    std::shared_ptr<const LineStore> lines_; // none once kept
    TextPosition from_;
    TextPosition to_;
};
