// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ModalAnswerer.h"

#include "commands/ProgressForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

// Looks for an active modal window every 10 ms and gives it the first answer in the queue. The
// answer functions append to m_answers; poll() notes the window in m_seen, takes the answer and
// runs it from a later event. The timer needs a running event loop, which a modal dialog's own
// loop provides while the test is held up in it.
ModalAnswerer::ModalAnswerer()
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

void ModalAnswerer::answer(Answer answer)
{
    m_answers.append({ std::move(answer), false });
}

void ModalAnswerer::answerProgress(Answer answer)
{
    m_answers.append({ std::move(answer), true });
}

void ModalAnswerer::answerKey(int key)
{
    answer([key](QWidget *modal) {
        QWidget *target = modal->focusWidget() ? modal->focusWidget() : modal;
        QTest::keyClick(target, Qt::Key(key));
    });
}

void ModalAnswerer::answerButton(const QString &text)
{
    answer([text](QWidget *modal) {
        // The text must match exactly, with its "&"; hidden buttons are passed over.
        const auto buttons = modal->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            if (button->text() == text && button->isVisible()) {
                button->click();
                return;
            }
        }
        qWarning("ModalAnswerer: no button '%s'", qPrintable(text));
    });
}

void ModalAnswerer::answerClose()
{
    answer([](QWidget *modal) { modal->close(); });
}

bool ModalAnswerer::waitAllAnswered(int timeoutMs)
{
    // The queue is empty once poll() has taken the last answer, a moment before that answer runs.
    return QTest::qWaitFor([this] { return m_answers.isEmpty(); }, timeoutMs);
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || m_answers.isEmpty())
        return;
    // Otherwise a window slow to close would use up the answer meant for the next one.
    if (modal == m_lastAnswered)
        return; // still closing after the last answer
    if (qobject_cast<TProgressForm *>(modal) && !m_answers.first().forProgress)
        return; // it closes when the work ends
    // Noted before the answer runs, since that may destroy the window.
    Seen seen { QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), {} };
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        seen.text = box->text();
    else if (auto *label = modal->findChild<QWidget *>(QStringLiteral("MessageText")))
        seen.text = label->property("text").toString();
    m_seen.append(seen);
    m_lastAnswered = modal;
    // Becomes null if the window is destroyed before the answer's turn comes.
    QPointer<QWidget> guard(modal);
    Answer next = m_answers.takeFirst().answer;
    // Answer from a fresh event so the modal loop that opened the window is running.
    QTimer::singleShot(0, this, [this, guard, next] {
        if (guard)
            next(guard);
        // Counted from the answer's return; a window still open after these 50 ms gets the next
        // answer.
        QTimer::singleShot(50, this, [this] { m_lastAnswered = nullptr; });
    });
}
