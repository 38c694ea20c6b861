// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns of the windows through Qt's accessibility: a name for every
// control of the main window, the percent bar's value, the volume selector's volume, and
// each dialog field named by the label beside it.

#include "app/mainform/MainForm.h"
#include "commands/Copyform.h"
#include "commands/Rename.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/controls/SpeedButton.h"
#include "platform/volumes/Volume.h"
#include "settings/Options.h"
#include "support/FixtureDriveComboBox.h"
#include "support/MainFormFixture.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace {

QString nameOf(QObject *object)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
}

/// The labels that name @p field, as the accessibility relations give them.
QList<QObject *> labelsOf(QWidget *field)
{
    QList<QObject *> labels;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    // A field without an interface has no labels to give: the empty list makes the caller's
    // comparison fail instead of dereferencing null.
    if (!accessible)
        return labels;
    // The argument already filters the relations, so the relation half of each pair goes unused;
    // the other half is the interface of the label.
    for (const auto &[other, relation] : accessible->relations(QAccessible::Label))
        labels.append(other->object());
    return labels;
}

using FieldOf = std::function<std::pair<QWidget *, QLabel *>(QWidget *dialog)>;
using DialogMaker = std::function<QWidget *(QWidget *owner)>;

} // namespace

// QTest runs init() and cleanup() around each test function and around each row of a _data table,
// so every row gets a main window of its own and no state carries over.
class TestAccessibility : public MainFormFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void mainWindowControlsHaveNames_data();
    void mainWindowControlsHaveNames();
    void percentBarTellsItsValue();
    void volumeSelectorTellsItsVolume();
    void dialogFieldsAreNamedByTheirLabels_data();
    void dialogFieldsAreNamedByTheirLabels();
    void iconButtonsHaveNames();
};

void TestAccessibility::init()
{
    createEnvironment();
    openMainForm();
    QVERIFY(showMainForm());
}

// Runs after a failed check too, since a failed QVERIFY or QCOMPARE only returns from the test
// function.
void TestAccessibility::cleanup()
{
    tearDown();
}

void TestAccessibility::mainWindowControlsHaveNames_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("spoken");
    // clang-format off
    QTest::newRow("folder list") << "DirectoryListBox1" << "Folders";
    QTest::newRow("file list") << "FileListBox1" << "WAV files";
    QTest::newRow("volume selector") << "DriveComboBox1" << "Volume";
    QTest::newRow("Rename button") << "SBRename" << "Rename";
    QTest::newRow("Move button") << "SBMove" << "Move";
    QTest::newRow("Copy button") << "SBCopy" << "Copy";
    QTest::newRow("Delete button") << "SBDelete" << "Delete";
    QTest::newRow("percent bar") << "ProgressBar1" << "Playback progress";
    // clang-format on
}

void TestAccessibility::mainWindowControlsHaveNames()
{
    QFETCH(QString, objectName);
    QFETCH(QString, spoken);
    // The lookup goes by objectName, so renaming a control in the form without changing the table
    // ends here with null.
    QWidget *control = m_form->findChild<QWidget *>(objectName);
    QVERIFY(control);
    // The widget's property and the interface's text are checked apart, because an interface of
    // the control's own may answer with something other than the property.
    QCOMPARE(control->accessibleName(), spoken);
    QCOMPARE(nameOf(control), spoken);
}

void TestAccessibility::percentBarTellsItsValue()
{
    TRzProgressBar *bar = m_form->ProgressBar1;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface *value = accessible->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 100);
    QCOMPARE(value->currentValue().toInt(), 0);

    // The interface was fetched before this change and is not fetched again: it must read the bar
    // at each call, not keep the 0 it gave above.
    bar->setPercent(37);
    QCOMPARE(value->currentValue().toInt(), 37);
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("37%"));

    // Nobody can move the bar but playback.
    value->setCurrentValue(80);
    QCOMPARE(bar->Percent(), quint8(37));
}

void TestAccessibility::volumeSelectorTellsItsVolume()
{
    TDriveComboBox *mainSelector = m_form->DriveComboBox1;
    QAccessibleInterface *main = QAccessible::queryAccessibleInterface(mainSelector);
    QVERIFY(main);
    // The volumes listed by the main window's selector are not set by this test, so its value is
    // held against its own text rather than a fixed one.
    QCOMPARE(main->text(QAccessible::Value), mainSelector->currentText());

    // A selector of its own, so that the volumes and the one shown are the test's.
    const QString disk = m_env->createFolder(QStringLiteral("disk"));
    const QString stick = m_env->createFolder(QStringLiteral("stick"));
    // Has the form as parent but lives on the stack: it is destroyed at the end of the test,
    // before cleanup(), and leaves the parent's children by itself, so it is not deleted twice.
    FixtureDriveComboBox selector(m_form.get());
    // One volume with a label and one without, for the two forms of the value: the path followed
    // by " [data]", the label "Data" in lower case, and the bare path for the stick.
    selector.volumes = { Volume { disk, VolumeKind::Fixed, QStringLiteral("Data") },
        Volume { stick, VolumeKind::Removable, {} } };
    selector.setKeepsFolderWhenVolumeGoes(true);
    selector.refreshVolumes();
    selector.selectDriveOf(disk);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&selector);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::ComboBox);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Volume"));
    QCOMPARE(accessible->text(QAccessible::Value), disk + QStringLiteral(" [data]"));
    // The list of volumes is still reachable from the selector.
    QCOMPARE(accessible->childCount(), 1);
    QCOMPARE(accessible->child(0)->object(), selector.view());
    // Index and child must agree in both directions: child(0) is the list's view, and looking that
    // view up gives 0 again.
    QCOMPARE(accessible->indexOfChild(accessible->child(0)), 0);

    selector.selectDriveOf(stick);
    // The name says what the control is and must not follow the selection; only the value below
    // changes from disk to stick.
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Volume"));
    QCOMPARE(accessible->text(QAccessible::Value), stick);

    // The volume shown is unmounted: nothing is shown, and the name stays.
    selector.volumes.removeLast();
    selector.refreshVolumes();
    QCOMPARE(selector.currentText(), QString());
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Volume"));
    QCOMPARE(accessible->text(QAccessible::Value), QString());
}

void TestAccessibility::dialogFieldsAreNamedByTheirLabels_data()
{
    // The rows hold functions, not dialogs, because the table is filled before init() opens the
    // window that owns them; each dialog is made when its row runs.
    QTest::addColumn<DialogMaker>("make");
    QTest::addColumn<FieldOf>("fieldOf");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<bool>("fieldNamesLabel"); // Qt's lists leave the relation to the label

    const DialogMaker rename = [](QWidget *owner) -> QWidget * { return new TRenameForm(owner); };
    // clang-format off
    QTest::newRow("Rename: present name") << rename << FieldOf([](QWidget *dialog) { auto *form = static_cast<TRenameForm *>(dialog); return std::pair<QWidget *, QLabel *>(form->FromName, form->Label1); }) << "Rename" << true;
    // The cast is unchecked, so a row's maker must build the very type its field function casts
    // to. The pair is the field first, then its label.
    QTest::newRow("Rename: new name") << rename << FieldOf([](QWidget *dialog) { auto *form = static_cast<TRenameForm *>(dialog); return std::pair<QWidget *, QLabel *>(form->ToName, form->Label2); }) << "To" << true;
    QTest::newRow("Move: folder list") << DialogMaker([](QWidget *owner) -> QWidget * { return new TMoveForm(owner); }) << FieldOf([](QWidget *dialog) { auto *form = static_cast<TMoveForm *>(dialog); return std::pair<QWidget *, QLabel *>(form->DirectoryListBox1, form->Label1); }) << "Select Location" << false;
    QTest::newRow("Options: editor path") << DialogMaker([](QWidget *owner) -> QWidget * { return new TfrmOptions(owner); }) << FieldOf([](QWidget *dialog) { auto *form = static_cast<TfrmOptions *>(dialog); return std::pair<QWidget *, QLabel *>(form->EditorPath, form->Label1); }) << "WAV Editor Program - Double-click to activate." << true;
    // clang-format on
}

void TestAccessibility::dialogFieldsAreNamedByTheirLabels()
{
    QFETCH(DialogMaker, make);
    QFETCH(FieldOf, fieldOf);
    QFETCH(QString, spoken);
    QFETCH(bool, fieldNamesLabel);
    // The dialog has the form as its owner too, but the pointer deletes it at the end of the row,
    // while the form still exists.
    std::unique_ptr<QWidget> dialog(make(m_form.get()));
    const auto [field, label] = fieldOf(dialog.get());
    QCOMPARE(label->text(), spoken);
    if (fieldNamesLabel) {
        // Comparing whole lists demands exactly one label: none, a second one or a different one
        // fails.
        QCOMPARE(labelsOf(field), QList<QObject *> { label });
        QCOMPARE(nameOf(field), spoken);
    }

    // The label names its field the other way round too.
    QAccessibleInterface *labelAccessible = QAccessible::queryAccessibleInterface(label);
    QVERIFY(labelAccessible);
    const auto labelled = labelAccessible->relations(QAccessible::Labelled);
    // Checked before first() is called, which must not be used on an empty list.
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), field);
}

void TestAccessibility::iconButtonsHaveNames()
{
    // The Options dialog's browse button shows only a picture.
    TfrmOptions options(m_form.get());
    QCOMPARE(nameOf(options.sbBrowse), QStringLiteral("Browse"));
    TMoveForm move(m_form.get());
    // Only the widget's property is read here, not the interface's text as for the browse button.
    QCOMPARE(move.DriveComboBox1->accessibleName(), QStringLiteral("Volume"));
}

// Creates the QApplication that widgets need before any test runs; the guiless variant would not
// do here.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
