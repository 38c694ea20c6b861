// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/files/FolderPath.h"
#include "platform/volumes/MountTable.h"
#include "platform/volumes/Volume.h"
#include "support/FixtureDriveComboBox.h"
#include "support/ModalAnswerer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Joins the two numbers with a colon, so major 8 and minor 17 give "8:17". The test rows spell
// their removable devices and labels the same way, which is what lets the lookups below match.
QString deviceKey(const MountEntry &entry)
{
    return QStringLiteral("%1:%2").arg(entry.major).arg(entry.minor);
}

/// Facts as a machine would give them: removable devices by "major:minor", labels by
/// "major:minor" or by device node.
MountTable::DeviceFacts factsFrom(const QStringList &removable, const QStringList &labels)
{
    QHash<QString, QString> labelOf;
    // Each pair is cut at its first equals sign, so "8:1=System" files "System" under "8:1". The
    // second section runs to the end of the text, so a label that itself holds an equals sign
    // stays whole. A repeated key keeps the later label.
    for (const QString &pair : labels)
        labelOf.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    MountTable::DeviceFacts facts;
    // Both lambdas capture by value, because they outlive this function's local hash and may
    // outlive the caller's lists.
    facts.isRemovable
        = [removable](const MountEntry &entry) { return removable.contains(deviceKey(entry)); };
    facts.labelOf = [labelOf](const MountEntry &entry) {
        // The device number is tried first, then the source node. An entry numbered 0:45 with
        // source /dev/sdc1 is found through "/dev/sdc1" when no label is filed under "0:45". If
        // neither is known, the label is an empty string.
        return labelOf.value(deviceKey(entry), labelOf.value(entry.source));
    };
    return facts;
}

// Flattens each volume to "text|picture", so that one list comparison checks the number of
// volumes, their order, their text and their picture together.
QStringList shown(const QList<Volume> &volumes)
{
    QStringList lines;
    for (const Volume &volume : volumes)
        lines.append(volume.displayText() + QLatin1Char('|') + volume.pictureName());
    return lines;
}

} // namespace

// Tests the mount table on text written by hand, and the drive box wired to a folder list and a
// file list. Qt Test runs init() and cleanup() around each test function and each data row, so no
// test sees the state another one left. A slot ending in _data fills the table for the slot of the
// same name.
class DriveSelectorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void parsesMountInfoLines();
    void volumes_data();
    void volumes();
    void volumesComeInPathOrder();
    void indexHolding_data();
    void indexHolding();
    void systemVolumesHoldTheRoot();

    void entriesShowTextAndPicture();
    void selectDriveOfPicksTheInnermostVolume();
    void choosingAVolumeOpensItsLastFolder();
    void choosingTheSelectedVolumeDoesNothing();
    void keyboardChoosesToo();
    void refusedVolumeKeepsEverything();
    void followsTheFolderListOntoAnotherVolume();
    void refreshKeepsTheSelection();

private:
    void choose(int index);
    // Gives -1 when no entry carries the mount point as its data.
    int entryOf(const QString &mountPoint) const;

    // Declared before the window, so that even without cleanup() the widgets would be destroyed
    // first and the environment after them.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QWidget> m_window;
    // These three widgets belong to m_window as Qt children. The pointers dangle after cleanup()
    // until the next init() sets them again, so they must not be deleted here.
    FixtureDriveComboBox *m_drives = nullptr;
    TDirectoryListBox *m_folders = nullptr;
    TFileListBox *m_files = nullptr;
    QString m_disk;
    QString m_stick;
    QString m_card;
};

// Builds the state the widget tests start from: three volumes, the folder list in disk/songs, and
// the disk selected. Several tests compare against exactly this state.
void DriveSelectorTest::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_disk = m_env->createFolder(QStringLiteral("disk"));
    m_env->createFolder(QStringLiteral("disk/songs"));
    m_env->createFile(QStringLiteral("disk/songs/a.wav"));
    m_stick = m_env->createFolder(QStringLiteral("stick"));
    m_env->createFolder(QStringLiteral("stick/photos"));
    m_env->createFile(QStringLiteral("stick/b.wav"));
    m_card = m_env->path() + QStringLiteral("/card"); // a card reader with no card in it

    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_folders = new TDirectoryListBox(m_window.get());
    m_drives = new FixtureDriveComboBox(m_window.get());
    m_files = new TFileListBox(m_window.get());
    layout->addWidget(m_folders);
    layout->addWidget(m_drives);
    layout->addWidget(m_files);
    // The stick has to come right after the disk, since the keyboard test reaches it with a single
    // press of the Down key.
    m_drives->volumes = { Volume { m_card, VolumeKind::Removable, {} },
        Volume { m_disk, VolumeKind::Fixed, QStringLiteral("Data") },
        Volume { m_stick, VolumeKind::Removable, {} } };
    m_drives->refreshVolumes();
    // The lists are linked before the first setDirectory(), so the file list can follow the folder
    // list from the start.
    m_folders->setFileList(m_files);
    m_drives->setDirList(m_folders);
    m_folders->setDirectory(m_disk + QStringLiteral("/songs"));
    m_drives->selectDriveOf(m_folders->Directory());
    m_window->show();
    // If this check fails inside init(), Qt Test skips the test function that would have followed.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void DriveSelectorTest::cleanup()
{
    // The widgets go first, while the environment whose folders they show still exists.
    m_window.reset();
    m_env.reset();
}

void DriveSelectorTest::choose(int index)
{
    // What the combo box itself does on a choice by mouse.
    m_drives->setCurrentIndex(index);
    // QComboBox emits activated() only for a choice by the user, not for setCurrentIndex(), so the
    // signal has to be sent by hand. The index has therefore already moved by the time any slot on
    // activated() runs.
    Q_EMIT m_drives->activated(index);
}

int DriveSelectorTest::entryOf(const QString &mountPoint) const
{
    return m_drives->findData(mountPoint);
}

void DriveSelectorTest::parsesMountInfoLines()
{
    // The lines carry one, two and no optional fields before the lone dash, so the file system
    // type can't be read from a fixed column. The octal escapes \040 and \134 stand for a blank
    // and a backslash.
    const QByteArray text = "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                            "90 27 8:17 /photos /media/my\\040stick rw,nosuid shared:50 master:3 - "
                            "vfat /dev/sdb1 rw\n"
                            "91 27 0:45 / /mnt/back\\134slash rw - cifs //Server/Share rw\n"
                            "garbage line\n";

    const QList<MountEntry> entries = MountTable::parse(text);

    // Four lines go in and three entries come out: the malformed one yields nothing, not even an
    // empty entry.
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].mountPoint, QStringLiteral("/"));
    QCOMPARE(entries[0].fsType, QStringLiteral("ext4"));
    QCOMPARE(entries[0].source, QStringLiteral("/dev/vda"));
    QCOMPARE(entries[0].major, 254u);
    QCOMPARE(entries[1].mountPoint, QStringLiteral("/media/my stick"));
    QCOMPARE(entries[1].root, QStringLiteral("/photos"));
    QCOMPARE(entries[1].fsType, QStringLiteral("vfat"));
    QCOMPARE(entries[1].minor, 17u);
    QCOMPARE(entries[2].mountPoint, QStringLiteral("/mnt/back\\slash"));
    QCOMPARE(entries[2].source, QStringLiteral("//Server/Share"));
}

void DriveSelectorTest::volumes_data()
{
    // Column names and types have to match the QFETCH lines in volumes().
    QTest::addColumn<QByteArray>("mountInfo");
    QTest::addColumn<QStringList>("removable");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("expected");

    // Ends in a newline so that rows can append further mounts to it. The root then comes first in
    // the expected list of those rows.
    const QByteArray root = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    // A fixed volume without a label still shows its brackets, empty.
    const QString plainRoot = QStringLiteral("/ []|drive-fixed");

    // clang-format off
    QTest::newRow("root without a label") << root << QStringList() << QStringList() << QStringList { plainRoot };
    QTest::newRow("root with a label, in lower case") << root << QStringList() << QStringList { "8:1=System" } << QStringList { "/ [system]|drive-fixed" };
    QTest::newRow("container root is an overlay") << QByteArray("1 0 0:30 / / rw - overlay overlay rw\n") << QStringList() << QStringList() << QStringList { plainRoot };
    QTest::newRow("labelled disk") << root + "2 1 8:2 / /home rw - ext4 /dev/sda2 rw\n" << QStringList() << QStringList { "8:2=DATA" } << QStringList { plainRoot, "/home [data]|drive-fixed" };
    // A label is supplied on purpose, and the expected text leaves it out.
    QTest::newRow("removable stick shows its mount point alone") << root + "3 1 8:17 / /media/usb rw - vfat /dev/sdb1 rw\n" << QStringList { "8:17" } << QStringList { "8:17=STICK" } << QStringList { plainRoot, "/media/usb|drive-removable" };
    QTest::newRow("removable under /run/media") << root + "3 1 8:17 / /run/media/joe/STICK rw - exfat /dev/sdb1 rw\n" << QStringList { "8:17" } << QStringList() << QStringList { plainRoot, "/run/media/joe/STICK|drive-removable" };
    // Only the source is put in lower case: "Server:/Export" becomes "server:/export". Mount
    // points keep their case, as the STICK row above shows.
    QTest::newRow("nfs share shows its source") << root + "4 1 0:50 / /mnt/nas rw - nfs4 Server:/Export rw\n" << QStringList() << QStringList() << QStringList { plainRoot, "/mnt/nas [server:/export]|drive-network" };
    QTest::newRow("cifs share") << root + "4 1 0:51 / /mnt/win rw - cifs //Server/Share rw\n" << QStringList() << QStringList() << QStringList { plainRoot, "/mnt/win [//server/share]|drive-network" };
    QTest::newRow("sshfs share") << root + "4 1 0:52 / /mnt/ssh rw - fuse.sshfs joe@host:/srv rw\n" << QStringList() << QStringList() << QStringList { plainRoot, "/mnt/ssh [joe@host:/srv]|drive-network" };
    // The disc is also listed as removable, yet it is expected to show its label and the CD
    // picture: being a disc outranks being removable.
    QTest::newRow("optical disc") << root + "5 1 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n" << QStringList { "11:0" } << QStringList { "11:0=AUDIO_CD" } << QStringList { plainRoot, "/media/cdrom [audio_cd]|drive-cd" };
    QTest::newRow("ram disk") << root + "6 1 0:40 / /tmp rw - tmpfs tmpfs rw\n" << QStringList() << QStringList() << QStringList { plainRoot, "/tmp []|drive-ram" };
    // The label is filed under the node alone, so this row passes only through the fallback in
    // factsFrom().
    QTest::newRow("btrfs gives no device number, its node does") << root + "7 1 0:45 /@data /data rw - btrfs /dev/sdc1 rw\n" << QStringList() << QStringList { "/dev/sdc1=Archive" } << QStringList { plainRoot, "/data [archive]|drive-fixed" };
    QTest::newRow("blank in the mount point") << root + "8 1 8:33 / /media/my\\040disk rw - ext4 /dev/sdc1 rw\n" << QStringList() << QStringList() << QStringList { plainRoot, "/media/my disk []|drive-fixed" };
    // Several of these sit under /mnt, where other rows do expect volumes, so it is the file
    // system type that rules them out. The overlay here is dropped although an overlay mounted on
    // the root is kept.
    QTest::newRow("pseudo file systems are left out") << root + "10 1 0:20 / /proc rw - proc proc rw\n" "11 1 0:21 / /sys rw - sysfs sysfs rw\n" "12 11 0:22 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n" "13 1 0:23 / /mnt/pts rw - devpts devpts rw\n" "14 1 0:24 / /mnt/layer rw - overlay overlay rw\n" "15 1 0:25 / /mnt/auto rw - autofs systemd-1 rw\n" "16 1 7:3 / /mnt/app ro - squashfs /dev/loop3 ro\n" << QStringList() << QStringList() << QStringList { plainRoot };
    // Here the place decides, not the type: tmpfs is shown on /tmp but not on /run, and vfat on
    // /media/usb but not on /boot/efi. /run/media stays visible, as an earlier row checks.
    QTest::newRow("the system's own places are left out") << root + "20 1 0:26 / /run rw - tmpfs tmpfs rw\n" "21 20 0:27 / /run/user/1000 rw - tmpfs tmpfs rw\n" "22 1 0:28 / /dev/shm rw - tmpfs tmpfs rw\n" "23 1 8:3 / /boot/efi rw - vfat /dev/sda3 rw\n" "24 1 7:4 / /snap/core/17 ro - squashfs /dev/loop4 ro\n" "25 1 254:0 /hosts /etc/hosts rw - ext4 /dev/vda rw\n" << QStringList() << QStringList() << QStringList { plainRoot };
    // Both lines name /mnt/x. One entry is expected, with the RAM picture of the later tmpfs and
    // not the fixed picture of the ext4 disk beneath it.
    QTest::newRow("a later mount hides the one below") << root + "30 1 8:2 / /mnt/x rw - ext4 /dev/sda2 rw\n" "31 1 0:41 / /mnt/x rw - tmpfs tmpfs rw\n" << QStringList() << QStringList() << QStringList { plainRoot, "/mnt/x []|drive-ram" };
    // clang-format on
}

void DriveSelectorTest::volumes()
{
    QFETCH(QByteArray, mountInfo);
    QFETCH(QStringList, removable);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, expected);

    // Device facts come from the row and not from the machine, so the result doesn't depend on the
    // hardware the test runs on.
    const QList<Volume> found
        = MountTable::volumes(MountTable::parse(mountInfo), factsFrom(removable, labels));

    QCOMPARE(shown(found), expected);
}

void DriveSelectorTest::volumesComeInPathOrder()
{
    const QByteArray text = "1 0 8:1 / /mnt/b rw - ext4 /dev/sda1 rw\n"
                            "2 0 8:2 / /media/usb-2 rw - ext4 /dev/sda2 rw\n"
                            "3 0 8:3 / /media/usb/inner rw - ext4 /dev/sda3 rw\n"
                            "4 0 8:4 / / rw - ext4 /dev/sda4 rw\n"
                            "5 0 8:5 / /Media rw - ext4 /dev/sda5 rw\n"
                            "6 0 8:6 / /media/usb rw - ext4 /dev/sda6 rw\n";

    QStringList mountPoints;
    // No device facts are given, since only the mount points are compared.
    for (const Volume &volume : MountTable::volumes(MountTable::parse(text), {}))
        mountPoints.append(volume.mountPoint);

    // Paths are ordered folder by folder, not as plain text. A plain comparison would put
    // "/media/usb-2" before "/media/usb/inner", because the dash sorts before the slash; here a
    // volume is followed directly by those mounted inside it.
    const QStringList expected
        = { "/", "/Media", "/media/usb", "/media/usb/inner", "/media/usb-2", "/mnt/b" };
    QCOMPARE(mountPoints, expected);
}

void DriveSelectorTest::indexHolding_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("expected");

    QTest::newRow("anywhere is on the root") << "/home/joe" << 0;
    QTest::newRow("the mount point itself") << "/media/usb" << 1;
    // "/media/usb2/x" begins with the text "/media/usb", but the next character is not a slash, so
    // only the root holds it.
    QTest::newRow("a name that only starts like one") << "/media/usb2/x" << 0;
    // All three volumes hold this folder, and the one with the longest mount point is expected.
    QTest::newRow("the innermost wins") << "/media/usb/inner/a" << 2;
}

void DriveSelectorTest::indexHolding()
{
    QFETCH(QString, folder);
    QFETCH(int, expected);

    const QList<Volume> volumes = { Volume { "/", VolumeKind::Fixed, {} },
        Volume { "/media/usb", VolumeKind::Removable, {} },
        Volume { "/media/usb/inner", VolumeKind::Fixed, {} } };

    QCOMPARE(MountTable::indexHolding(volumes, folder), expected);
}

void DriveSelectorTest::systemVolumesHoldTheRoot()
{
    // Reads the mounts of the machine running the test, so only what holds on any such system is
    // checked: there is a root, and it comes first.
    const QList<Volume> volumes = MountTable::read();

    QVERIFY(!volumes.isEmpty());
    QCOMPARE(volumes.first().mountPoint, QStringLiteral("/"));
    TDriveComboBox real;
    QVERIFY(real.findData(QStringLiteral("/")) >= 0);
    // A new box is filled but has nothing selected, hence an empty drive next to a root entry that
    // can be found.
    QCOMPARE(real.Drive(), QString());
}

void DriveSelectorTest::entriesShowTextAndPicture()
{
    // The card counts too, although its folder was never created: being listed doesn't depend on
    // the folder being there.
    QCOMPARE(m_drives->count(), 3);
    QCOMPARE(m_drives->itemText(entryOf(m_disk)), m_disk + QStringLiteral(" [data]"));
    QCOMPARE(m_drives->itemText(entryOf(m_stick)), m_stick);
    for (int i = 0; i < m_drives->count(); ++i)
        QVERIFY(!m_drives->itemIcon(i).isNull());
    QCOMPARE(m_drives->Drive(), m_disk);
}

void DriveSelectorTest::selectDriveOfPicksTheInnermostVolume()
{
    QSignalSpy changes(m_folders, &TDirectoryListBox::Change);

    m_drives->selectDriveOf(m_stick + QStringLiteral("/photos"));
    QCOMPARE(m_drives->Drive(), m_stick);

    // None of the three fixture volumes is mounted on the root, so nothing holds "/" and the
    // selection becomes empty.
    m_drives->selectDriveOf(QStringLiteral("/"));
    QCOMPARE(m_drives->Drive(), QString());
    // Covers both calls above: selectDriveOf() moves the selection only and must not drive the
    // folder list.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(m_folders->Directory(), m_disk + QStringLiteral("/songs"));
}

void DriveSelectorTest::choosingAVolumeOpensItsLastFolder()
{
    choose(entryOf(m_stick));
    // The stick has not been visited yet, so it opens at its top folder.
    QCOMPARE(m_folders->Directory(), m_stick);
    QCOMPARE(m_files->Directory(), m_stick);
    QCOMPARE(m_files->Item(0), QStringLiteral("b.wav"));
    QCOMPARE(FolderPath::current(), m_stick);
    // Leaves the stick in a subfolder, so that the last choice can tell a remembered folder from
    // the top one.
    m_folders->setDirectory(m_stick + QStringLiteral("/photos"));

    choose(entryOf(m_disk));
    QCOMPARE(m_folders->Directory(), m_disk + QStringLiteral("/songs"));
    QCOMPARE(m_drives->Drive(), m_disk);

    choose(entryOf(m_stick));
    QCOMPARE(m_folders->Directory(), m_stick + QStringLiteral("/photos"));
    QCOMPARE(m_drives->Drive(), m_stick);
}

void DriveSelectorTest::choosingTheSelectedVolumeDoesNothing()
{
    // The selected file is a marker: it must still be selected after the choice.
    m_files->setItemIndex(0);
    QSignalSpy changes(m_folders, &TDirectoryListBox::Change);

    choose(entryOf(m_disk));

    QCOMPARE(changes.count(), 0);
    QCOMPARE(m_folders->Directory(), m_disk + QStringLiteral("/songs"));
    QCOMPARE(m_files->ItemIndex(), 0);
}

void DriveSelectorTest::keyboardChoosesToo()
{
    // Down moves by one entry, so the test means something only if the two are neighbours.
    QVERIFY(entryOf(m_stick) == entryOf(m_disk) + 1);

    QTest::keyClick(m_drives, Qt::Key_Down);

    QCOMPARE(m_drives->Drive(), m_stick);
    QCOMPARE(m_folders->Directory(), m_stick);
}

void DriveSelectorTest::refusedVolumeKeepsEverything()
{
    m_files->setItemIndex(0);
    const QString cwd = FolderPath::current();
    ModalAnswerer answerer;
    // Set up before the choice, because the message appears while choose() is running.
    answerer.answerButton(QStringLiteral("OK"));

    choose(entryOf(m_card));

    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("File not found."));
    QCOMPARE(m_drives->Drive(), m_disk);
    // choose() had already moved the index to the card, so the refusal has to move it back, not
    // merely leave the folder lists alone.
    QCOMPARE(m_drives->currentIndex(), entryOf(m_disk));
    QCOMPARE(m_folders->Directory(), m_disk + QStringLiteral("/songs"));
    QCOMPARE(m_files->Directory(), m_disk + QStringLiteral("/songs"));
    QCOMPARE(m_files->ItemIndex(), 0);
    QCOMPARE(FolderPath::current(), cwd);
}

void DriveSelectorTest::followsTheFolderListOntoAnotherVolume()
{
    // A link can lead the folder list onto another volume without the selector.
    m_folders->setDirectory(m_stick + QStringLiteral("/photos"));
    // Nothing touched the selector here; the link made by setDirList() in init() has to carry the
    // change over.
    QCOMPARE(m_drives->Drive(), m_stick);

    choose(entryOf(m_disk));
    // The disk's last folder must be remembered even though it was left without using the
    // selector.
    QCOMPARE(m_folders->Directory(), m_disk + QStringLiteral("/songs"));
}

void DriveSelectorTest::refreshKeepsTheSelection()
{
    // Prepending shifts the disk from index 1 to index 2. A refresh that kept the bare index would
    // land on the card, so the selection has to be kept by volume.
    m_drives->volumes.prepend(Volume { m_env->path() + QStringLiteral("/another"),
        VolumeKind::Network, QStringLiteral("//host/share") });

    m_drives->refreshVolumes();

    QCOMPARE(m_drives->count(), 4);
    QCOMPARE(m_drives->Drive(), m_disk);
}

// Creates the QApplication that the widgets need. The moc include after it is required because the
// Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(DriveSelectorTest)
#include "tst_driveselector.moc"
