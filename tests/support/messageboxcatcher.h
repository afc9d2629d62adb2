#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// Answers the next message box from inside its own loop and keeps what it showed. The text is
// kept as a reader sees it: without the zero-width spaces the error box puts into long words so
// that it can wrap them.
struct MessageBoxCatcher {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

    void arm()
    {
        QTimer::singleShot(0, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text().remove(QChar(0x200b));
            icon = box->icon();
            box->accept();
        });
    }
};
