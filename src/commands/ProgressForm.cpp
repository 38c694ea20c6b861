// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/ProgressForm.h"

#include "platform/controls/RzPanel.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/files/CopyProgress.h"
#include "platform/forms/BitBtn.h"

#include <QLabel>
#include <QTimer>

namespace {

// As often as the main window's percent bar: smooth enough, and nearly free.
constexpr int kRefreshMs = 100;

} // namespace

TProgressForm::TProgressForm(
    QWidget *owner, const QString &caption, const QString &fileName, const CopyProgress &progress)
    : TForm(owner, bsDialog)
    , m_progress(progress)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(caption);
    setClientSize(281, 111);

    Label1 = new QLabel(fileName, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 265, 16);
    // A long name is cut in the middle, where it hurts least, rather than pushing the
    // window wider.
    Label1->setText(Label1->fontMetrics().elidedText(fileName, Qt::ElideMiddle, 265));
    Label1->setToolTip(fileName);

    ProgressBar1 = new TRzProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 32, 265, 25);

    RzPanel1 = new TRzPanel(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setBevelSides(Qt::TopEdge);
    RzPanel1->setGeometry(0, 66, 281, 45);

    BitBtn1 = new TBitBtn(RzPanel1, TBitBtn::bkCancel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(100, 8, 81, 33);
    BitBtn1->setDefault(true);
    setCancelButton(BitBtn1);

    m_refresh = new QTimer(this);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &TProgressForm::showProgress);
    m_refresh->start();
    showProgress();
}

void TProgressForm::showProgress()
{
    ProgressBar1->setPercent(quint8(m_progress.percent()));
}
