// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/forms/Form.h"

class QLabel;
class QTimer;
class TBitBtn;
class TRzPanel;
class TRzProgressBar;
struct CopyProgress;

/// The small window a long copy or move shows while it runs: which file, how far in
/// percent, and Cancel. It only watches; whoever runs the work closes it when done.
class TProgressForm : public TForm {
    Q_OBJECT
public:
    /// A window captioned @p caption ("Copy", "Move", "Rename", "Delete") following
    /// @p progress of the file @p fileName; Cancel, Escape and the close box end it with the
    /// Cancel result.
    TProgressForm(QWidget *owner, const QString &caption, const QString &fileName,
        const CopyProgress &progress);

    QLabel *Label1 = nullptr; // the file's name
    TRzProgressBar *ProgressBar1 = nullptr; // the percent done
    TRzPanel *RzPanel1 = nullptr; // the strip holding Cancel
    TBitBtn *BitBtn1 = nullptr; // Cancel

private:
    void showProgress();

    const CopyProgress &m_progress;
    QTimer *m_refresh = nullptr;
};
