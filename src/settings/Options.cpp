// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Options.h"

#include "platform/controls/RzPanel.h"
#include "platform/controls/SpeedButton.h"
#include "platform/forms/Application.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/EventGuard.h"
#include "platform/forms/OpenDialog.h"
#include "platform/ini/IniFile.h"
#include "settings/SettingsNames.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int kClientWidth = 427;
constexpr int kClientHeight = 139;
constexpr int kStripHeight = 49;

} // namespace

TfrmOptions::TfrmOptions(QWidget *owner)
    : TForm(owner)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Tunewren Options"));
    setClientSize(kClientWidth, kClientHeight);
    createControls();
    createButtonStrip();
    setTabOrder(EditorPath, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setCancelButton(BitBtn2);
}

void TfrmOptions::createControls()
{
    EditorPath = new QLineEdit(this);
    EditorPath->setObjectName(QStringLiteral("EditorPath"));
    EditorPath->setGeometry(56, 40, 265, 24);
    EditorPath->setText(QStringLiteral("EditorPath"));
    EditorPath->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("WAV Editor Program - Double-click to activate."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(56, 16, 297, 16);
    // A screen reader names the path box by the label above it.
    Label1->setBuddy(EditorPath);

    sbBrowse = new TSpeedButton(this);
    sbBrowse->setObjectName(QStringLiteral("sbBrowse"));
    sbBrowse->setAccessibleName(QStringLiteral("Browse"));
    sbBrowse->setGeometry(328, 40, 25, 25);
    sbBrowse->setToolButtonStyle(Qt::ToolButtonIconOnly);
    sbBrowse->setGlyph(QStringLiteral("browse"), 18);
    connect(sbBrowse, &QToolButton::clicked, this,
        [this] { guarded([this] { sbBrowseClick(sbBrowse); }); });

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->Title = QStringLiteral("WAV Editor");
    OpenDialog1->addFilter(QStringLiteral("Program Files"), ofPrograms);
    OpenDialog1->addFilter(QStringLiteral("All Files"), ofAllFiles);
}

void TfrmOptions::createButtonStrip()
{
    RzPanel1 = new TRzPanel(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    RzPanel1->setGeometry(0, kClientHeight - kStripHeight, kClientWidth, kStripHeight);
    RzPanel1->setBevelSides(Qt::TopEdge);

    BitBtn1 = new TBitBtn(RzPanel1, TBitBtn::bkOK);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(121, 8, 89, 33);
    BitBtn1->OnClick = [this] { BitBtn1Click(BitBtn1); };

    BitBtn2 = new TBitBtn(RzPanel1, TBitBtn::bkCancel);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(217, 8, 89, 33);
}

bool TfrmOptions::eventFilter(QObject *watched, QEvent *event)
{
    // The whole path is selected whenever the box gets the focus, so typing replaces it;
    // a mouse click then places the caret as usual.
    if (watched == EditorPath && event->type() == QEvent::FocusIn)
        EditorPath->selectAll();
    return TForm::eventFilter(watched, event);
}

void TfrmOptions::FormShow()
{
    const TIniFile IniFile(SettingsNames::kFileName);
    m_shownEditor
        = IniFile.ReadString(SettingsNames::kSection, SettingsNames::kEditorKey, QString());
    EditorPath->setText(m_shownEditor);
    // An empty box alone would look like "no editor set"; the user must learn that the
    // file is there but closed to us before typing over what it holds.
    const QString problem = IniFile.ReadProblemMessage();
    if (!problem.isEmpty())
        TApplication::ShowException(problem);
}

void TfrmOptions::BitBtn1Click(QObject *)
{
    // Only a value the user changed is written, so that OK never turns what the file holds
    // into what we happened to read (nor creates a file to hold the default).
    if (EditorPath->text() == m_shownEditor)
        return;
    TIniFile IniFile(SettingsNames::kFileName);
    IniFile.WriteString(SettingsNames::kSection, SettingsNames::kEditorKey, EditorPath->text());
}

void TfrmOptions::sbBrowseClick(QObject *)
{
    if (OpenDialog1->Execute())
        EditorPath->setText(OpenDialog1->FileName());
}
