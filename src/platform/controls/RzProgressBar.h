// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/analysis/WaveformColumn.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <vector>

/// A horizontal percent bar in a two-pixel sunken frame: white inside, the filled part in
/// the highlight colour, the value written in the middle as "N%" — white over the filled
/// part, in the highlight colour elsewhere.
///
/// Given a waveform, it draws the sound instead of the filled part: the played columns in
/// the highlight colour, the rest in a quiet grey, with the percent on a small plate in the
/// middle. It can mark cue points with ticks on its edges, show a short note in place of the
/// percent, and reports presses and drags on it as places to seek to.
class TRzProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TRzProgressBar(QWidget *parent);

    quint8 Percent() const { return m_percent; }
    /// Stores the value and repaints at once; an unchanged value does nothing.
    void setPercent(quint8 percent);

    /// Width in pixels of the filled part for the current percent.
    int filledWidth() const;
    /// Number of times the bar has repainted itself because its value changed.
    int valueRepaints() const { return m_valueRepaints; }

    /// Draws @p columns, the first columns known of a waveform @p total columns wide, behind
    /// the percent. Unchanged columns do nothing; repaints for a growing waveform come at
    /// most kWaveformRepaintMs apart.
    void setWaveform(std::vector<WaveformColumn> columns, int total);
    /// Goes back to the plain filled bar.
    void clearWaveform();
    /// The waveform's columns known so far.
    const std::vector<WaveformColumn> &waveform() const { return m_waveform; }
    /// Number of repaints the bar asked for because its waveform changed.
    int waveformRepaints() const { return m_waveformRepaints; }

    /// Ticks on the top and bottom edge at each of @p fractions (0 to 1) of the interior's
    /// width; an empty list removes them.
    void setMarks(std::vector<double> fractions);
    const std::vector<double> &marks() const { return m_marks; }

    /// Shows @p text in place of the percent; an empty text shows the percent again.
    void setNote(const QString &text);
    const QString &note() const { return m_note; }

    /// The shortest time between two repaints for a growing waveform.
    static constexpr int kWaveformRepaintMs = 100;

Q_SIGNALS:
    /// The user pressed the left button at, or dragged with it to, @p fraction (0 to 1) of
    /// the interior's width.
    void seekRequested(double fraction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QString shownText() const;
    QRect interior() const;
    QRect filledRect() const;
    void paintFrame(QPainter &painter) const;
    void paintWaveform(QPainter &painter) const;
    void paintMarks(QPainter &painter) const;
    /// The percent or the note within @p area: white over @p filled, highlight elsewhere.
    void paintText(QPainter &painter, const QRect &area, const QRect &filled) const;
    void requestWaveformRepaint();
    void repaintWaveform();
    void reportSeek(double x);

    quint8 m_percent = 0;
    int m_valueRepaints = 0;
    std::vector<WaveformColumn> m_waveform;
    int m_waveformTotal = 0;
    int m_waveformRepaints = 0;
    QElapsedTimer m_sinceWaveformRepaint;
    QTimer m_waveformRepaintTimer;
    std::vector<double> m_marks;
    QString m_note;
};
