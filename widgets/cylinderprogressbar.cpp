#include "widgets/cylinderprogressbar.h"

#include "widgets/xppaint.h"

#include <QAccessible>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Rings from the outside in: lowered bevel, yellow ring (2 px), raised bevel, black frame.
constexpr int Inset = 5;
const QColor Ring = Qt::yellow;
const QColor Fill = Qt::red;
const QColor Empty{72, 72, 72};
const QColor EndColumn{255, 226, 214};

// How light a row of the tube is, t from 0 at its top edge to 1 at its bottom: a highlight just
// below the top edge, fading into shadow towards the bottom.
QColor shaded(const QColor &base, qreal t)
{
    const qreal body = 0.4 + 0.6 * std::cos((t - 0.25) * std::numbers::pi / 1.6);
    const qreal gloss = 0.6 * std::max(0.0, 1 - std::abs(t - 0.25) / 0.25);
    auto channel = [&](int c) { return int(std::lround((c * body) * (1 - gloss) + 255 * gloss)); };
    return QColor(channel(base.red()), channel(base.green()), channel(base.blue()));
}

} // namespace

CylinderProgressBar::CylinderProgressBar(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Arial's look-alike on Linux, named as it is: a face that is not installed costs a search
    // for a fallback.
    QFont text(QStringLiteral("Liberation Sans"));
    text.setPixelSize(12);
    text.setBold(true);
    setFont(text);
}

void CylinderProgressBar::setMin(int value)
{
    if (value == min_)
        return;
    if (value == max_)
        value = max_ - 1;
    if (value > max_)
        return;
    change(value, max_, position_);
}

void CylinderProgressBar::setMax(int value)
{
    if (value == max_)
        return;
    if (value == min_)
        value = min_ + 1;
    if (value < min_)
        return;
    change(min_, value, position_);
}

void CylinderProgressBar::setPosition(int value)
{
    change(min_, max_, value);
}

void CylinderProgressBar::change(int min, int max, int position)
{
    const auto shown = std::pair(fillLength(), displayText());
    const int before = position_;
    min_ = min;
    max_ = max;
    position_ = std::clamp(position, min, max);
    if (std::pair(fillLength(), displayText()) != shown)
        repaint();
    if (position_ != before && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, position_);
        QAccessible::updateAccessibility(&event);
    }
}

int CylinderProgressBar::percent() const
{
    const qint64 done = (qint64(position_) - min_) * 100;
    const qint64 range = qint64(max_) - min_;
    qint64 whole = done / range;
    const qint64 twice = 2 * (done % range);
    if (twice > range || (twice == range && whole % 2 != 0))
        ++whole;
    return int(whole);
}

QString CylinderProgressBar::displayText() const
{
    const int p = percent();
    return p == 100 ? QStringLiteral("Конец") : QString::number(p) + u'.';
}

int CylinderProgressBar::fillLength() const
{
    const qint64 length = std::max(0, width() - 2 * Inset);
    return int(length * (qint64(position_) - min_) / (qint64(max_) - min_));
}

QSize CylinderProgressBar::sizeHint() const
{
    return {200, 15};
}

void CylinderProgressBar::paintEvent(QPaintEvent *)
{
    // Qt's backing store already keeps the repaint out of sight until it is whole.
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all.adjusted(1, 1, -1, -1), Ring);
    xp::drawBevel(p, all, xp::ShadowGrey, xp::LightWhite);
    xp::drawBevel(p, all.adjusted(3, 3, -3, -3), xp::LightWhite, xp::ShadowGrey);
    p.setPen(Qt::black);
    p.drawRect(all.adjusted(4, 4, -5, -5));

    const QRect tube = all.adjusted(Inset, Inset, -Inset, -Inset);
    if (!tube.isEmpty()) {
        const int fill = fillLength();
        const int end = tube.left() + std::min(fill, tube.width() - 1);
        for (int y = 0; y < tube.height(); ++y) {
            const qreal t = (y + 0.5) / tube.height();
            const int row = tube.top() + y;
            p.fillRect(tube.left(), row, fill, 1, shaded(Fill, t));
            p.fillRect(tube.left() + fill, row, tube.width() - fill, 1, shaded(Empty, t));
            p.fillRect(end, row, 1, 1, shaded(EndColumn, t * 0.3));
        }
    }

    p.setFont(font());
    p.setPen(Qt::green);
    p.drawText(all.translated(1, 1), Qt::AlignCenter, displayText());
    p.setPen(Qt::black);
    p.drawText(all, Qt::AlignCenter, displayText());
}
