// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>
#include <QString>

class FileFactsCache;
class FileListModel;

/// The list of the files of one folder that match a mask ("*.wav"), sorted without
/// regard to case, single selection, no pictures, rows 16 pixels high.
class TFileListBox : public QListView {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget *parent = nullptr);
    ~TFileListBox() override;

    /// The mask the files shown match ("*.wav", several joined by ";"), letter case ignored.
    QString fileMask() const;
    /// Shows the files matching @p mask instead, re-reading the folder when it changes.
    void setFileMask(const QString &mask);

    /// The folder the list shows (absolute; no trailing "/" except the root).
    QString Directory() const;
    /// Moves the list to @p folder and re-reads it, unless it already shows that folder.
    /// Raises EInOutError when the system refuses the folder; the list then stays as it was.
    void setDirectory(const QString &folder);

    /// Full path of the selected file; empty when nothing is selected.
    QString FileName() const;
    /// Index of the selected item, -1 when none.
    int ItemIndex() const;
    /// Selects item @p index (-1 or an index past the end selects nothing). Never emits Click().
    void setItemIndex(int index);
    /// Selects the item named exactly @p name and scrolls it into view; false, with the
    /// selection unchanged, when there is none. Never emits Click().
    bool selectName(const QString &name);
    /// Index of the first visible item.
    int TopIndex() const;
    /// Scrolls so that @p index is the first visible item.
    void setTopIndex(int index);
    /// Number of items.
    int Count() const;
    /// The name of item @p index, with every byte kept (see NativeName); not for showing.
    QString Item(int index) const;

    /// Makes the list's folder the program's current folder, then reads it again. Afterwards
    /// nothing is selected and the top index is 0. Raises EInOutError; the list then stays as it
    /// was.
    void rereadFolder();
    /// Reads the list's folder again for changes made by others, keeping the selected file
    /// (found by its exact name) and the top index; when the selected file has gone, nothing
    /// is selected. Never emits Click() and leaves the current folder alone. Raises
    /// EInOutError; the list then stays as it was.
    void rereadKeepingSelection();
    /// Redraws the list at once.
    void repaintNow();
    /// Gives the list the keyboard focus.
    void takeFocus();
    /// The item at @p point (viewport coordinates): -1 outside the client area; else the
    /// item whose row holds the point, or, below the last item, -1 when @p existing is set
    /// and the item count when it is not.
    int ItemAtPos(QPoint point, bool existing) const;
    /// Whether a file of the list is being dragged to another place right now.
    bool dragging() const { return m_dragging; }
    /// The facts of the files, shown when the pointer rests on a row.
    FileFactsCache *facts() const { return m_facts; }

Q_SIGNALS:
    /// A left click on an item (also the selected one) or a keyboard move of the selection.
    void Click();
    /// A double click on an item.
    void DblClick();
    /// Any mouse button released over the list, in viewport coordinates.
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    /// Enter (or keypad Enter) with an item selected: the keyboard's click on that item.
    void EnterKey();
    /// Shift+Enter or the context-menu key with an item selected: the keyboard's right
    /// click, at a point inside that item (viewport coordinates), scrolled into view first.
    void ContextKey(int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex &index, const QEvent *event = nullptr) const override;
    /// Drags the file at @p path out of the list; returns once it is dropped or given up.
    virtual void startFileDrag(const QString &path);

private:
    void reload(const QString &folder);
    void selectRow(int row);
    /// The existing item under a left-button event; -1 for other buttons and empty space.
    int rowUnderLeftButton(const QMouseEvent *event) const;
    /// Shows the facts of the file at @p path if the pointer still rests on its row, asked
    /// for them and had to wait.
    void factsArrived(const QString &path);
    /// Shows the tooltip of the row at @p point (viewport coordinates), hides it where
    /// there is no row, or waits for the row's facts when they are not known yet.
    void showFactsAt(QPoint point);

    FileListModel *m_model;
    FileFactsCache *m_facts;
    QString m_tipWanted; // the file whose facts the resting pointer waits for
    QString m_directory;
    QString m_mask;
    QString m_dragPath; // the file a left press landed on, until the button is let go
    QPoint m_dragStart; // where that press was, in viewport coordinates
    bool m_dragging = false;
};
