#pragma once

#include <QMimeData>
#include <QPointer>
#include <QTextDocument>

// The plain text of a selection in a document, taken from it only when it is pasted: selecting or
// copying a million lines costs nothing until then (X11 takes every selection, not only copies).
// Before the document changes, keep() takes the text out of it.
class CopiedText : public QMimeData {
public:
    CopiedText(QTextDocument *document, int start, int end);

    void keep();
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QString selectedText() const;

    QPointer<QTextDocument> document_; // none once kept
    int start_;
    int end_;
};
