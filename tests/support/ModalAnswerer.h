// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

/// Answers the modal windows a test provokes, one after the other, and records what
/// each one showed. Without it a modal dialog nobody answers would hang the test.
/// A file command's progress window is left to close by itself, and not recorded, unless
/// the answer next in line was queued for it: it comes up whenever the work outlasts a
/// moment, which a busy disk decides, not the test.
class ModalAnswerer : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QString className;
        QString title;
        QString text; // a message box's text, empty for other windows
    };
    using Answer = std::function<void(QWidget *modal)>;

    ModalAnswerer();

    /// Queues an answer for the next modal window that opens.
    void answer(Answer answer);
    /// Queues a key press (Enter, Escape, …) as the answer.
    void answerKey(int key);
    /// Queues a click on the button with this text ("OK", "&Yes", …).
    void answerButton(const QString &text);
    /// Queues closing the window by its close box.
    void answerClose();
    /// Queues an answer for the next modal window, a progress window included.
    void answerProgress(Answer answer);

    const QList<Seen> &seen() const { return m_seen; }
    int pending() const { return int(m_answers.size()); }

    /// Waits until every queued answer has been used.
    bool waitAllAnswered(int timeoutMs = 5000);

private:
    struct Queued {
        Answer answer;
        bool forProgress = false;
    };

    void poll();

    QTimer m_timer;
    QList<Queued> m_answers;
    QList<Seen> m_seen;
    QWidget *m_lastAnswered = nullptr;
};
