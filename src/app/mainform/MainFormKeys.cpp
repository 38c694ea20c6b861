// SPDX-License-Identifier: GPL-3.0-or-later
// The keys of the main window that reach its commands without the mouse.
#include "app/mainform/MainForm.h"

#include "app/mainform/HandlerOf.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/forms/EventGuard.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>

#include <functional>

namespace {

/// Claims Space for the widget it watches, ahead of the window's shortcut for it.
class SpaceKeptBy : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TMainForm::createKeys()
{
    // Enter, Shift+Enter and the context-menu key belong to the file list alone: in the
    // folder list Enter opens the folder. They go down the mouse's own paths.
    connect(FileListBox1, &TFileListBox::EnterKey, this,
        handlerOf(this, &TMainForm::FileListBox1Click, FileListBox1));
    connect(FileListBox1, &TFileListBox::ContextKey, this,
        [rightClick = handlerOf(this, &TMainForm::FileListBox1MouseUp, FileListBox1)](
            int x, int y) { rightClick(Qt::RightButton, Qt::NoModifier, x, y); });

    // The others work wherever the focus is in the window, as the buttons do; a modal
    // window takes them away, since the main window is then not the active one. Held
    // down, a command key does not start its command again and again.
    struct WindowKey {
        const char *name;
        QKeySequence key;
        std::function<void(QObject *)> run;
        bool repeats;
    };
    const WindowKey keys[] = {
        { "EditKey", QKeySequence(Qt::CTRL | Qt::Key_E),
            [this](QObject *) {
                // A double click needs an item under the pointer: no item, no editor.
                if (FileListBox1->ItemIndex() >= 0)
                    FileListBox1DblClick(FileListBox1);
            },
            false },
        { "RenameKey", QKeySequence(Qt::Key_F2), [this](QObject *key) { SBRenameClick(key); },
            false },
        { "DeleteKey", QKeySequence(Qt::Key_Delete), [this](QObject *key) { SBDeleteClick(key); },
            false },
        { "DeletePermanentlyKey", QKeySequence(Qt::SHIFT | Qt::Key_Delete),
            [this](QObject *key) { DeletePermanentlyClick(key); }, false },
        { "UndoDeleteKey", QKeySequence(Qt::CTRL | Qt::Key_Z),
            [this](QObject *key) { UndoDeleteClick(key); }, false },
        { "CopyToClipboardKey", QKeySequence(Qt::CTRL | Qt::Key_C),
            [this](QObject *key) { CopyToClipboardClick(key); }, false },
        { "StopKey", QKeySequence(Qt::Key_Space), [this](QObject *) { HaltPlayback(); }, true },
        // Held down, these go on stepping, as a volume or a scrub key does elsewhere.
        { "LevelDownKey", QKeySequence(Qt::CTRL | Qt::Key_Down),
            [this](QObject *key) { LevelDownClick(key); }, true },
        { "LevelUpKey", QKeySequence(Qt::CTRL | Qt::Key_Up),
            [this](QObject *key) { LevelUpClick(key); }, true },
        { "LevelResetKey", QKeySequence(Qt::CTRL | Qt::Key_0),
            [this](QObject *key) { LevelResetClick(key); }, false },
        { "SeekBackKey", QKeySequence(Qt::CTRL | Qt::Key_Left),
            [this](QObject *key) { SeekBackClick(key); }, true },
        { "SeekForwardKey", QKeySequence(Qt::CTRL | Qt::Key_Right),
            [this](QObject *key) { SeekForwardClick(key); }, true },
        { "PreviousMarkKey", QKeySequence(Qt::CTRL | Qt::Key_PageUp),
            [this](QObject *key) { PreviousMarkClick(key); }, true },
        { "NextMarkKey", QKeySequence(Qt::CTRL | Qt::Key_PageDown),
            [this](QObject *key) { NextMarkClick(key); }, true },
    };
    for (const WindowKey &entry : keys) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setShortcut(entry.key);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setAutoRepeat(entry.repeats);
        // Kept out of the menu, whose items and shortcuts stay as they are.
        addAction(action);
        connect(action, &QAction::triggered, this,
            [action, run = entry.run] { guarded([&] { run(action); }); });
    }
    // The volume selector opens its list with Space; there Space stays its own.
    DriveComboBox1->installEventFilter(new SpaceKeptBy(DriveComboBox1));
}
