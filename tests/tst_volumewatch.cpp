// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/Copyform.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/files/FolderPath.h"
#include "platform/forms/BitBtn.h"
#include "platform/volumes/MountTable.h"
#include "platform/volumes/MountWatcher.h"
#include "platform/volumes/Volume.h"
#include "support/FixtureDriveComboBox.h"
#include "support/ModalAnswerer.h"
#include "support/ScratchMount.h"
#include "support/TestEnvironment.h"

#include <QAbstractItemView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kAppears = 2000; // ms; the volume list is meant to follow within a second
constexpr qint64 kScratchBytes = 256 * 1024;

/// The three linked lists of a window, on a selector of type Selector.
template<typename Selector> struct Browser {
    // Links the lists in a chain: the selector drives the folder list, and the folder list drives
    // the file list. All three are children of the window, which deletes them, so the pointers
    // below are not owned.
    Browser()
    {
        auto *layout = new QVBoxLayout(&window);
        folders = new TDirectoryListBox(&window);
        drives = new Selector(&window);
        files = new TFileListBox(&window);
        layout->addWidget(folders);
        layout->addWidget(drives);
        layout->addWidget(files);
        folders->setFileList(files);
        drives->setDirList(folders);
    }

    void open(const QString &folder)
    {
        // The drive comes first, so that whatever folder its selection may bring up, the lists end
        // at @p folder.
        drives->selectDriveOf(folder);
        folders->setDirectory(folder);
    }

    void choose(const QString &mountPoint)
    {
        // What the combo box itself does on a choice by mouse.
        const int index = drives->findData(mountPoint);
        // QVERIFY returns from choose() only. The case is marked as failed, but the calling test
        // runs on.
        QVERIFY(index >= 0);
        drives->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // it is emitted here by hand.
        Q_EMIT drives->activated(index);
    }

    // Declared first and held by value; the lists live exactly as long as it does.
    QWidget window;
    TDirectoryListBox *folders = nullptr;
    Selector *drives = nullptr;
    TFileListBox *files = nullptr;
};

/// The mount point of the system's volume that holds @p folder.
QString volumeHolding(const QString &folder)
{
    // Read from the system at each call, because the temporary folder may lie on the root volume
    // or on one of its own, depending on the machine. Gives an empty text when no volume holds the
    // folder.
    const QList<Volume> volumes = MountTable::read();
    const int index = MountTable::indexHolding(volumes, folder);
    return index >= 0 ? volumes.at(index).mountPoint : QString();
}

} // namespace

// Two kinds of tests share this class. Those with real mounts follow a change from the mount table
// to the lists, wait for it, and are skipped where mounting is not allowed. Those with
// FixtureDriveComboBox set the volumes by hand and call refreshVolumes() themselves, so they run
// anywhere.
class VolumeWatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void watcherSignalsOnceForAMount();
    void watcherGathersABurstIntoOneSignal();
    void watcherStaysQuietWithoutChanges();

    void mountedVolumeComesAndGoesLeavingTheSelection();
    void removedSelectedVolumeGivesWayToTheHomeFolder();
    void openListIsRefreshedOnceClosed();
    void locationDialogKeepsItsFolder();

    void vanishedSelectionOpensHome_data();
    void vanishedSelectionOpensHome();
    void vanishedVolumeForgetsItsLastFolder();

private:
    // Mounts a volume on the folder "stick". Resetting the result takes the volume away again,
    // which is how the tests pull it out.
    std::unique_ptr<ScratchMount> mountStick();

    std::unique_ptr<TestEnvironment> m_env;
    // HOME as it was before init() changed it, for cleanup() to put back.
    QByteArray m_oldHome;
    QString m_home;
    QString m_whyNoMounts; ///< empty when the test may mount
};

void VolumeWatchTest::initTestCase()
{
    // The first mount moves this process into a mount namespace of its own. A table opened
    // before that would keep watching the namespace left behind, so one mount comes
    // before any watcher.
    TestEnvironment probeEnv;
    // Declared after its environment, so it is unmounted before the folder is removed. The
    // namespace outlasts it, which is all the later tests need.
    const ScratchMount probe(probeEnv.createFolder(QStringLiteral("probe")), kScratchBytes);
    // Kept as text, because the tests with real mounts each have to skip on their own.
    if (!probe.isMounted())
        m_whyNoMounts = probe.whyNot();
}

void VolumeWatchTest::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_home = m_env->createFolder(QStringLiteral("home"));
    // The only file in the home folder, so it is item 0 whenever the file list shows that folder.
    m_env->createFile(QStringLiteral("home/at home.wav"));
    m_oldHome = qgetenv("HOME");
    // The lists fall back to the home folder when their volume goes, so HOME must point to a
    // folder the test controls.
    qputenv("HOME", QFile::encodeName(m_home));
}

void VolumeWatchTest::cleanup()
{
    qputenv("HOME", m_oldHome);
    m_env.reset();
}

std::unique_ptr<ScratchMount> VolumeWatchTest::mountStick()
{
    auto stick = std::make_unique<ScratchMount>(
        m_env->createFolder(QStringLiteral("stick")), kScratchBytes);
    // Only a warning: the result is never null, and the tests that depend on the mount check
    // isMounted() themselves, where a failure can end the test.
    if (!stick->isMounted())
        qWarning("%s", qPrintable(stick->whyNot()));
    return stick;
}

void VolumeWatchTest::watcherSignalsOnceForAMount()
{
    if (!m_whyNoMounts.isEmpty())
        QSKIP(qPrintable(m_whyNoMounts));
    MountWatcher watcher;
    QVERIFY(watcher.isWatching());
    QSignalSpy changes(&watcher, &MountWatcher::changed);

    auto stick = mountStick();
    QVERIFY(stick->isMounted());
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, kAppears);
    QTest::qWait(300); // nothing to wait for: no second signal may come of the same mount
    QCOMPARE(changes.count(), 1);

    // Unmounting is a change of its own, so the total goes from 1 to 2.
    stick.reset();
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 2, kAppears);
}

void VolumeWatchTest::watcherGathersABurstIntoOneSignal()
{
    if (!m_whyNoMounts.isEmpty())
        QSKIP(qPrintable(m_whyNoMounts));
    MountWatcher watcher;
    QSignalSpy changes(&watcher, &MountWatcher::changed);

    // Three changes, each seen by the event loop on its own.
    QElapsedTimer burst;
    burst.start();
    auto first = mountStick();
    // Lets the watcher notice this change before the next one is made. Otherwise the three could
    // arrive as a single notification, and the gathering would not be tested.
    QCoreApplication::processEvents();
    ScratchMount second(m_env->createFolder(QStringLiteral("second")), kScratchBytes);
    QCoreApplication::processEvents();
    // The third change is an unmount, so the burst mixes both kinds.
    first.reset();
    QCoreApplication::processEvents();
    // Taken before any waiting. If all three changes fit into half the settle time, no gap between
    // them can have reached it, so a second signal would be a real failure and not a slow machine.
    const bool quick = burst.elapsed() < MountWatcher::kSettle.count() / 2;
    QVERIFY(second.isMounted());

    // Holds on a slow machine too: split or not, the changes must be signalled at least once. Only
    // the exact count below depends on the speed.
    QTRY_VERIFY_WITH_TIMEOUT(changes.count() >= 1, kAppears);
    QTest::qWait(300); // thrice the settle time, in which no second signal may come
    if (!quick)
        QSKIP("the machine was too slow to make the three changes one burst");
    QCOMPARE(changes.count(), 1);
}

void VolumeWatchTest::watcherStaysQuietWithoutChanges()
{
    MountWatcher watcher;
    // Without this check, a watcher that failed to start would pass as a quiet one.
    QVERIFY(watcher.isWatching());
    QSignalSpy changes(&watcher, &MountWatcher::changed);

    QTest::qWait(300); // thrice the settle time, in which no signal may come

    QCOMPARE(changes.count(), 0);
}

void VolumeWatchTest::mountedVolumeComesAndGoesLeavingTheSelection()
{
    if (!m_whyNoMounts.isEmpty())
        QSKIP(qPrintable(m_whyNoMounts));
    Browser<TDriveComboBox> browser;
    browser.open(m_home);
    // Selects a file, so that a needless reload of the lists would show as a lost selection.
    browser.files->setItemIndex(0);
    const QString homeVolume = browser.drives->Drive();
    QVERIFY(!homeVolume.isEmpty());
    QSignalSpy folderChanges(browser.folders, &TDirectoryListBox::Change);

    auto stick = mountStick();
    QVERIFY(stick->isMounted());
    // Waits for the entry in the list rather than for a signal, so the whole way from the mount to
    // the combo box is covered.
    QTRY_VERIFY_WITH_TIMEOUT(browser.drives->findData(stick->path()) >= 0, kAppears);
    QCOMPARE(browser.drives->Drive(), homeVolume);
    // The new entry may land before the selected one and shift it, so the index is compared with
    // where the home volume stands now, not with a remembered number.
    QCOMPARE(browser.drives->currentIndex(), browser.drives->findData(homeVolume));

    stick.reset();
    // The path is put together by hand, because stick is null after the reset.
    QTRY_VERIFY_WITH_TIMEOUT(
        browser.drives->findData(m_env->path() + QStringLiteral("/stick")) < 0, kAppears);
    QCOMPARE(browser.drives->Drive(), homeVolume);
    // Counted over both the mount and the unmount: neither may touch the folder list.
    QCOMPARE(folderChanges.count(), 0);
    QCOMPARE(browser.folders->Directory(), m_home);
    QCOMPARE(browser.files->ItemIndex(), 0);
}

void VolumeWatchTest::removedSelectedVolumeGivesWayToTheHomeFolder()
{
    if (!m_whyNoMounts.isEmpty())
        QSKIP(qPrintable(m_whyNoMounts));
    Browser<TDriveComboBox> browser;
    browser.open(m_env->path());
    auto stick = mountStick();
    QVERIFY(stick->isMounted());
    QDir().mkpath(stick->path() + QStringLiteral("/songs"));
    QTRY_VERIFY_WITH_TIMEOUT(browser.drives->findData(stick->path()) >= 0, kAppears);
    browser.choose(stick->path());
    // Goes below the top of the volume, so the folder shown vanishes together with it.
    browser.folders->setDirectory(stick->path() + QStringLiteral("/songs"));
    QCOMPARE(browser.drives->Drive(), stick->path());

    stick.reset();

    QTRY_COMPARE_WITH_TIMEOUT(browser.folders->Directory(), m_home, kAppears);
    // The file list has to follow the folder list, and its first item shows that it was read anew.
    QCOMPARE(browser.files->Directory(), m_home);
    QCOMPARE(browser.files->Item(0), QStringLiteral("at home.wav"));
    QCOMPARE(browser.drives->Drive(), volumeHolding(m_home));
    // The process's current folder has to move too, not just what the lists show.
    QCOMPARE(FolderPath::current(), m_home);
}

void VolumeWatchTest::openListIsRefreshedOnceClosed()
{
    if (!m_whyNoMounts.isEmpty())
        QSKIP(qPrintable(m_whyNoMounts));
    Browser<TDriveComboBox> browser;
    browser.open(m_home);
    browser.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser.window));
    // The combo box's own watcher, so its signal tells exactly when the box has heard of the
    // change.
    auto *watcher = browser.drives->findChild<MountWatcher *>();
    QVERIFY(watcher);
    QSignalSpy changes(watcher, &MountWatcher::changed);
    const int entries = browser.drives->count();
    // Called through QComboBox, where showPopup() is public; as it is virtual, an override is
    // still the one that runs.
    static_cast<QComboBox *>(browser.drives)->showPopup();
    QWidget *popup = browser.drives->view()->window();
    QTRY_VERIFY(popup->isVisible());

    auto stick = mountStick();
    QVERIFY(stick->isMounted());
    // Waiting for the signal first gives the next check its meaning: the count is unchanged
    // because the open list is left alone, not because the news has yet to arrive.
    QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, kAppears);
    QCOMPARE(browser.drives->count(), entries);

    // Closing the list is what lets the held-back refresh happen; no further mount is made.
    browser.drives->hidePopup();
    QTRY_VERIFY_WITH_TIMEOUT(browser.drives->findData(stick->path()) >= 0, kAppears);
    QCOMPARE(browser.drives->Drive(), volumeHolding(m_home));
}

// The destination is the user's choice: the dialog never moves it, and says at OK that the
// folder chosen has gone rather than copy into whatever stands at its path now.
void VolumeWatchTest::locationDialogKeepsItsFolder()
{
    if (!m_whyNoMounts.isEmpty())
        QSKIP(qPrintable(m_whyNoMounts));
    // An earlier test can leave the current folder inside an environment that has since been
    // removed, so the dialog is given one that exists.
    QVERIFY(QDir::setCurrent(m_env->path()));
    TMoveForm form(nullptr);
    form.setWindowTitle(QStringLiteral("Copy"));
    auto stick = mountStick();
    QVERIFY(stick->isMounted());
    QTRY_VERIFY_WITH_TIMEOUT(form.DriveComboBox1->findData(stick->path()) >= 0, kAppears);
    form.DirectoryListBox1->setDirectory(stick->path());
    // The selector follows the folder list here, the reverse of a choice in the combo box.
    QCOMPARE(form.DriveComboBox1->Drive(), stick->path());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.destinationIsThere());

    stick.reset();

    QTRY_VERIFY_WITH_TIMEOUT(form.DriveComboBox1->findData(m_env->path() + "/stick") < 0, kAppears);
    QCOMPARE(form.DirectoryListBox1->Directory(), m_env->path() + "/stick");
    // No volume is selected at all. The linked lists in the tests above would have gone to the
    // home folder by now.
    QCOMPARE(form.DriveComboBox1->Drive(), QString());
    QVERIFY(!form.destinationIsThere());
    ModalAnswerer answerer;
    // Set up before the click, because the message box runs its own event loop and click() does
    // not return until it is answered.
    answerer.answerButton(QStringLiteral("OK"));
    form.BitBtn1->click();
    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text,
        m_env->path() + QStringLiteral("/stick is no longer there; nothing was copied."));
    // The dialog stays open with no result set, so the user can choose another folder.
    QVERIFY(form.isVisible());
    QCOMPARE(form.ModalResult(), int(mrNone));
    QCOMPARE(form.DirectoryListBox1->Directory(), m_env->path() + "/stick");
}

void VolumeWatchTest::vanishedSelectionOpensHome_data()
{
    QTest::addColumn<bool>("homeExists");

    QTest::newRow("home folder opens") << true;
    QTest::newRow("home folder gone: error box, lists stay") << false;
}

void VolumeWatchTest::vanishedSelectionOpensHome()
{
    QFETCH(bool, homeExists);
    // Works on volumes of the test's own, so it needs no right to mount.
    const QString disk = m_env->createFolder(QStringLiteral("disk"));
    const QString stick = m_env->createFolder(QStringLiteral("stick"));
    const QString inStick = m_env->createFolder(QStringLiteral("stick/photos"));
    Browser<FixtureDriveComboBox> browser;
    // The first volume does not hold the home folder and the second does, so falling back to the
    // first entry would be caught. The stick lies inside the second volume, and the check on
    // Drive() below expects the deeper mount point to win.
    browser.drives->volumes
        = { Volume { disk, VolumeKind::Fixed, {} }, Volume { m_env->path(), VolumeKind::Fixed, {} },
              Volume { stick, VolumeKind::Removable, {} } };
    browser.drives->refreshVolumes();
    browser.open(inStick);
    QCOMPARE(browser.drives->Drive(), stick);
    // Removed only after the lists are open, so the failure can come from nothing but the
    // fallback.
    if (!homeExists)
        QVERIFY(QDir(m_home).removeRecursively());
    ModalAnswerer answerer;
    if (!homeExists)
        answerer.answerButton(QStringLiteral("OK"));

    // Takes the stick off the list only. Its folder remains on disk, which is why the lists can
    // stay there when the home folder is gone.
    browser.drives->volumes.removeLast();
    browser.drives->refreshVolumes();

    QVERIFY(answerer.waitAllAnswered());
    if (homeExists) {
        // A fallback that works shows no message.
        QCOMPARE(answerer.seen().size(), 0);
        QCOMPARE(browser.folders->Directory(), m_home);
        QCOMPARE(browser.files->Directory(), m_home);
        QCOMPARE(browser.drives->Drive(), m_env->path());
    } else {
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().text, QStringLiteral("File not found."));
        QCOMPARE(browser.folders->Directory(), inStick);
        // The folder stays as it was, and with the stick gone, the volume that holds it is the one
        // further up.
        QCOMPARE(browser.drives->Drive(), m_env->path());
    }
    // The vanished volume must leave the list in both cases.
    QCOMPARE(browser.drives->findData(stick), -1);
}

void VolumeWatchTest::vanishedVolumeForgetsItsLastFolder()
{
    const QString disk = m_env->createFolder(QStringLiteral("disk"));
    const QString stick = m_env->createFolder(QStringLiteral("stick"));
    m_env->createFolder(QStringLiteral("stick/photos"));
    Browser<FixtureDriveComboBox> browser;
    const QList<Volume> both
        = { Volume { disk, VolumeKind::Fixed, {} }, Volume { stick, VolumeKind::Removable, {} } };
    browser.drives->volumes = both;
    browser.drives->refreshVolumes();
    browser.open(disk);
    browser.choose(stick);
    browser.folders->setDirectory(stick + QStringLiteral("/photos"));
    // Leaves the stick while it shows "photos", so that this is the folder the selector would come
    // back to.
    browser.choose(disk);

    // Another medium in the same place opens at its top, not where the last one was left.
    browser.drives->volumes = { both.first() };
    browser.drives->refreshVolumes();
    // The stick was not selected when it went, so the open folder does not change.
    QCOMPARE(browser.folders->Directory(), disk);
    browser.drives->volumes = both;
    browser.drives->refreshVolumes();
    browser.choose(stick);

    // "photos" still exists on disk, so a remembered folder would open without trouble and be
    // caught here.
    QCOMPARE(browser.folders->Directory(), stick);
}

// These tests show widgets, so they need a full QApplication.
QTEST_MAIN(VolumeWatchTest)
#include "tst_volumewatch.moc"
