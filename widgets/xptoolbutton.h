#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QTimer>

// A flat tool button showing one SVG picture, centred. Every pixel of the colour of the rendered
// picture's bottom-left pixel is transparent, so the toolbar shows through. Under the pointer a
// flat button gets a light face; held down the picture moves one pixel right and down; disabled
// it becomes a silhouette in the palette's Dark colour over one in Light. A button that is not
// flat is always drawn raised in a blue frame (with no picture it serves as a separator).
// It never takes the focus. Its hint comes up 500 ms after the pointer enters and stays 2500 ms.
class XpToolButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(bool flat READ isFlat WRITE setFlat)
    Q_PROPERTY(QString picture READ picture WRITE setPicture)
    Q_PROPERTY(QSize pictureSize READ pictureSize WRITE setPictureSize)
    Q_PROPERTY(QString hint READ hint WRITE setHint)
public:
    explicit XpToolButton(QWidget *parent = nullptr);

    bool isFlat() const { return flat_; }
    void setFlat(bool flat);
    // A resource path of an SVG, e.g. ":/pictures/single.svg".
    QString picture() const { return picture_; }
    void setPicture(const QString &path);
    // The size the picture is rendered at; empty means the SVG's own size.
    QSize pictureSize() const { return pictureSize_; }
    void setPictureSize(const QSize &size);
    QString hint() const { return hint_; }
    void setHint(const QString &hint);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showHint();
    void dropPictures();
    void renderPictures();
    void drawFace(QPainter &p) const;

    bool flat_ = false;
    QString picture_;
    QSize pictureSize_;
    QString hint_;
    QTimer hintDelay_;

    // Rendered once per picture, size, palette and pixel ratio; see renderPictures().
    bool rendered_ = false;
    QPixmap image_;
    QPixmap shadow_;
    QPixmap highlight_;
};
