// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls/RzProgressBar.h"

#include "platform/controls/RzProgressBarAccessible.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kFrameWidth = 2;
// Room left and right of the text on its plate, so that no stroke touches the sound.
constexpr int kPlatePadding = 3;
// Length of a cue tick from the edge inwards.
constexpr int kMarkLength = 3;
} // namespace

TRzProgressBar::TRzProgressBar(QWidget *parent)
    : QWidget(parent)
{
    RzProgressBarAccessible::install();
    m_waveformRepaintTimer.setSingleShot(true);
    connect(&m_waveformRepaintTimer, &QTimer::timeout, this, &TRzProgressBar::repaintWaveform);
}

void TRzProgressBar::setPercent(quint8 percent)
{
    // Leaving here keeps the counter and the accessibility event tied to real changes, however
    // often the same value is sent.
    if (percent == m_percent)
        return;
    m_percent = percent;
    ++m_valueRepaints;
    repaint();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent change(this, int(m_percent));
        QAccessible::updateAccessibility(&change);
    }
}

void TRzProgressBar::setWaveform(std::vector<WaveformColumn> columns, int total)
{
    total = std::max(total, 0);
    if (columns.size() > std::size_t(total))
        columns.resize(std::size_t(total));
    if (total == m_waveformTotal && columns == m_waveform)
        return;
    m_waveform = std::move(columns);
    m_waveformTotal = total;
    requestWaveformRepaint();
}

void TRzProgressBar::clearWaveform()
{
    if (m_waveformTotal == 0 && m_waveform.empty())
        return;
    m_waveform.clear();
    m_waveformTotal = 0;
    // The next file's sound must not appear over the last one's, so this one is not held.
    m_waveformRepaintTimer.stop();
    repaintWaveform();
}

void TRzProgressBar::requestWaveformRepaint()
{
    // A scan adds columns far faster than anyone can see: one repaint now, then at most one
    // per interval, always showing the latest columns.
    if (m_waveformRepaintTimer.isActive())
        return;
    const qint64 since = m_sinceWaveformRepaint.isValid() ? m_sinceWaveformRepaint.elapsed()
                                                          : qint64(kWaveformRepaintMs);
    if (since >= kWaveformRepaintMs)
        repaintWaveform();
    else
        m_waveformRepaintTimer.start(int(kWaveformRepaintMs - since));
}

void TRzProgressBar::repaintWaveform()
{
    m_sinceWaveformRepaint.start();
    ++m_waveformRepaints;
    update();
}

void TRzProgressBar::setMarks(std::vector<double> fractions)
{
    if (fractions == m_marks)
        return;
    m_marks = std::move(fractions);
    update();
}

void TRzProgressBar::setNote(const QString &text)
{
    if (text == m_note)
        return;
    m_note = text;
    update();
}

QString TRzProgressBar::shownText() const
{
    return m_note.isEmpty() ? QStringLiteral("%1%").arg(m_percent) : m_note;
}

QRect TRzProgressBar::interior() const
{
    return rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
}

int TRzProgressBar::filledWidth() const
{
    const int full = interior().width();
    // Rounded to the nearest pixel: a 154-pixel bar has 150 inside, so 33 percent gives 49.5 and
    // fills 50. The bound below keeps a percent over 100 from painting across the frame.
    const int filled = int(std::lround(double(full) * m_percent / 100.0));
    return qBound(0, filled, full);
}

QRect TRzProgressBar::filledRect() const
{
    const QRect inside = interior();
    return QRect(inside.left(), inside.top(), filledWidth(), inside.height());
}

void TRzProgressBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    reportSeek(event->position().x());
}

void TRzProgressBar::mouseMoveEvent(QMouseEvent *event)
{
    // Without mouse tracking, moves arrive only while a button is held.
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    reportSeek(event->position().x());
}

void TRzProgressBar::reportSeek(double x)
{
    const QRect inside = interior();
    const double fraction
        = inside.width() > 0 ? std::clamp((x - inside.left()) / inside.width(), 0.0, 1.0) : 0.0;
    Q_EMIT seekRequested(fraction);
}

void TRzProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFrame(painter);

    const QRect inside = interior();
    painter.fillRect(inside, Qt::white);
    if (m_waveformTotal == 0) {
        painter.fillRect(filledRect(), palette().color(QPalette::Highlight));
        paintMarks(painter);
        paintText(painter, inside, filledRect());
        return;
    }
    paintWaveform(painter);
    paintMarks(painter);
    // The text on a white plate of its own, so that it reads the same over loud sound as
    // over silence; nothing is filled here, so it is all in the highlight colour.
    const QRect textRect = fontMetrics().boundingRect(inside, Qt::AlignCenter, shownText());
    const QRect plate = textRect.adjusted(-kPlatePadding, 0, kPlatePadding, 0) & inside;
    painter.fillRect(plate, Qt::white);
    paintText(painter, plate, QRect());
}

void TRzProgressBar::paintFrame(QPainter &painter) const
{
    const QPalette pal = palette();
    const int right = width() - 1;
    const int bottom = height() - 1;

    // Sunken 3-D frame: shadow and dark on the top and left, highlight and light below.
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawLine(0, 0, right - 1, 0);
    painter.drawLine(0, 0, 0, bottom - 1);
    painter.setPen(pal.color(QPalette::Shadow));
    painter.drawLine(1, 1, right - 2, 1);
    painter.drawLine(1, 1, 1, bottom - 2);
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(0, bottom, right, bottom);
    painter.drawLine(right, 0, right, bottom);
    painter.setPen(pal.color(QPalette::Midlight));
    painter.drawLine(1, bottom - 1, right - 1, bottom - 1);
    painter.drawLine(right - 1, 1, right - 1, bottom - 1);
}

void TRzProgressBar::paintWaveform(QPainter &painter) const
{
    const QRect inside = interior();
    // One bar of sound per device pixel: on a dense screen the waveform is as fine as the
    // screen, not as coarse as the logical pixels.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const int pixels = std::max(1, int(std::lround(inside.width() * ratio)));
    const qreal step = qreal(inside.width()) / pixels;
    const qint64 total = m_waveformTotal;
    const qint64 known = qint64(m_waveform.size());
    const QColor played = palette().color(QPalette::Highlight);
    const QColor ahead = palette().color(QPalette::Mid);
    const int edge = filledWidth();
    // Full scale reaches the interior's edges; silence is its middle row.
    const double half = (inside.height() - 1) / 2.0;
    const auto rowOf = [&](float level) {
        return inside.top() + int(std::lround(half * (1.0 - double(level))));
    };
    for (int x = 0; x < pixels; ++x) {
        // Each pixel shows every column that falls in it, so no peak is lost when the
        // waveform has more columns than the bar has pixels.
        const qint64 first = qint64(x) * total / pixels;
        const qint64 last = std::max(first + 1, qint64(x + 1) * total / pixels);
        if (first >= known)
            break;
        float low = m_waveform[std::size_t(first)].low;
        float high = m_waveform[std::size_t(first)].high;
        for (qint64 c = first + 1; c < std::min(last, known); ++c) {
            low = std::min(low, m_waveform[std::size_t(c)].low);
            high = std::max(high, m_waveform[std::size_t(c)].high);
        }
        const int top = rowOf(high);
        const int bottom = std::max(top, rowOf(low));
        const qreal left = x * step;
        painter.fillRect(QRectF(inside.left() + left, top, step, bottom - top + 1),
            left < edge ? played : ahead);
    }
}

void TRzProgressBar::paintMarks(QPainter &painter) const
{
    const QRect inside = interior();
    const QColor tick = palette().color(QPalette::WindowText);
    const int length = std::min(kMarkLength, inside.height() / 2);
    for (const double fraction : m_marks) {
        const int x = inside.left()
            + int(std::lround(std::clamp(fraction, 0.0, 1.0) * (inside.width() - 1)));
        painter.fillRect(QRect(x, inside.top(), 1, length), tick);
        painter.fillRect(QRect(x, inside.bottom() - length + 1, 1, length), tick);
    }
}

void TRzProgressBar::paintText(QPainter &painter, const QRect &area, const QRect &filled) const
{
    const QString text = shownText();
    const QRect inside = interior();
    const QColor highlight = palette().color(QPalette::Highlight);
    painter.setFont(font());
    painter.save();
    painter.setClipRect(filled & area);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, text);
    painter.restore();
    painter.save();
    painter.setClipRegion(QRegion(area).subtracted(QRegion(filled)));
    painter.setPen(highlight);
    painter.drawText(inside, Qt::AlignCenter, text);
    painter.restore();
}
