// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/FileListBox.h"
#include "platform/errors/EInOutError.h"
#include "platform/files/FolderPath.h"
#include "support/TestEnvironment.h"
#include "support/ThrownMessage.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Stand-ins for the viewport's own width and height in the item-at-point table.
constexpr int kAtRightEdge = -10000;
// Both values lie far below any coordinate in the table, so plain negative points such as (-1, 5)
// pass through unchanged. itemAtPos() keeps the distance from the marker: kAtRightEdge - 1 becomes
// the viewport width minus one, its last pixel column.
constexpr int kAtBottomEdge = -20000;

} // namespace

// Exercises TFileListBox as a shown widget over real files in a scratch folder. Qt Test calls
// init() and cleanup() around each data row as well as each plain test, so rows share no files,
// selection or scroll position. A slot ending in _data fills the table that the slot of the same
// name fetches from.
class FileListBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listsWhatTheMaskAndKindAllow_data();
    void listsWhatTheMaskAndKindAllow();
    void sortsWithoutRegardToCase();
    void otherMasks_data();
    void otherMasks();
    void rowsAreSixteenPixelsAndSpanTheList();

    void fileNameJoinsFolderAndItem_data();
    void fileNameJoinsFolderAndItem();
    void fileNameIsEmptyWithoutSelection();
    void fileNameInTheRootHasOneSeparator();

    void itemAtPos_data();
    void itemAtPos();

    void setItemIndexNeverClicks_data();
    void setItemIndexNeverClicks();
    void topIndexScrollsTheItemToTheTop();

    void updateRereadsAndResets();
    void refusedRereadLeavesTheListAsItWas_data();
    void refusedRereadLeavesTheListAsItWas();
    void sameFolderIsNotReread();

    void keyboardMoveClicksOncePerMove_data();
    void keyboardMoveClicksOncePerMove();
    void leftPressSelectsAndClicksEvenTheSelectedItem();
    void selectionKeysKeepTheSelection_data();
    void selectionKeysKeepTheSelection();
    void otherPressesLeaveTheSelection_data();
    void otherPressesLeaveTheSelection();
    void pressBelowTheItemsChangesNothing();
    void mouseUpReportsEveryButton_data();
    void mouseUpReportsEveryButton();
    void doubleClickFollowsTheFirstClick();

private:
    /// A folder holding @p count files f000.wav, f001.wav, …
    QString folderWithFiles(int count, const QString &name = QStringLiteral("wavs"));
    // The point is in viewport coordinates, so mouse events that use it must go to the viewport
    // and not to the list itself. The row must exist. Unscrolled, row 2 covers y 32 to 47 and the
    // centre lies at y 39.
    QPoint rowCentre(int row) const;

    std::unique_ptr<TestEnvironment> m_env;
    // Declared after m_env so that default destruction also takes the list down before the
    // environment.
    std::unique_ptr<TFileListBox> m_list;
};

void FileListBoxTest::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_list = std::make_unique<TFileListBox>();
    // At 16 pixels a row, 245 pixels hold at most 15 whole rows. The lists of 30 and 40 files can
    // therefore scroll, while 5 files end at y 80 and leave blank space for the presses below the
    // items.
    m_list->resize(203, 245);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
}

void FileListBoxTest::cleanup()
{
    // Reverse of the order in init(): the widget goes while the environment it was reading from is
    // still there.
    m_list.reset();
    m_env.reset();
}

QString FileListBoxTest::folderWithFiles(int count, const QString &name)
{
    const QString folder = m_env->createFolder(name);
    // Padding to three digits makes name order equal number order, so row 7 shows f007.wav. Tests
    // rely on this to predict a row's name. A count of 0 leaves an empty folder.
    for (int i = 0; i < count; ++i)
        m_env->createFile(QStringLiteral("%1/f%2.wav").arg(name).arg(i, 3, 10, QLatin1Char('0')));
    return folder;
}

QPoint FileListBoxTest::rowCentre(int row) const
{
    return m_list->visualRect(m_list->model()->index(row, 0)).center();
}

void FileListBoxTest::listsWhatTheMaskAndKindAllow_data()
{
    QTest::addColumn<QString>("name");
    // The kind selects how the test creates the entry: as a file, a folder or one of three sorts
    // of link.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("listed");

    // clang-format off
    QTest::newRow("lower-case extension") << "a.wav" << "file" << true;
    QTest::newRow("upper-case name and extension") << "A.WAV" << "file" << true;
    QTest::newRow("mixed-case extension") << "b.Wav" << "file" << true;
    QTest::newRow("other extension") << "c.mp3" << "file" << false;
    QTest::newRow("wav only inside the name") << "d.wav.txt" << "file" << false;
    QTest::newRow("no extension") << "wav" << "file" << false;
    // Both characters are legal in a Unix file name. The test also compares Item(0) with the name,
    // so neither may be taken as a separator or altered for display.
    QTest::newRow("backslash and colon are plain characters") << "a\\b:c.wav" << "file" << true;
    // The extension fits, so the leading dot alone has to keep this entry out.
    QTest::newRow("hidden wav") << ".x.wav" << "file" << false;
    QTest::newRow("read-only wav") << "r.wav" << "read-only file" << true;
    QTest::newRow("folder named like a wav") << "x.wav" << "folder" << false;
    QTest::newRow("link to a wav") << "l.wav" << "link to file" << true;
    // A link counts as what it points to: the same kind of name is listed when the target is a
    // file and left out when it is a folder.
    QTest::newRow("link to a folder") << "m.wav" << "link to folder" << false;
    QTest::newRow("broken link") << "n.wav" << "broken link" << false;
    // clang-format on
}

void FileListBoxTest::listsWhatTheMaskAndKindAllow()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, listed);

    const QString folder = m_env->createFolder(QStringLiteral("list"));
    // Link targets live beside the folder so that only the entry under test is in it.
    const QString targetFile = m_env->createFile(QStringLiteral("target.bin"));
    const QString targetFolder = m_env->createFolder(QStringLiteral("target"));
    const QString entry = folder + QLatin1Char('/') + name;
    if (kind == QLatin1String("file") || kind == QLatin1String("read-only file")) {
        m_env->createFile(QStringLiteral("list/") + name);
        if (kind == QLatin1String("read-only file"))
            QFile::setPermissions(entry, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    } else if (kind == QLatin1String("folder")) {
        m_env->createFolder(QStringLiteral("list/") + name);
    } else if (kind == QLatin1String("link to file")) {
        QVERIFY(QFile::link(targetFile, entry));
    } else if (kind == QLatin1String("link to folder")) {
        QVERIFY(QFile::link(targetFolder, entry));
    } else if (kind == QLatin1String("broken link")) {
        // A symbolic link can be made without its target existing, so creating it succeeds and
        // only the listing has to notice that nothing is there.
        QVERIFY(QFile::link(m_env->path() + QStringLiteral("/gone"), entry));
    }

    m_list->setDirectory(folder);

    // The entry is alone in its folder, so the count by itself tells whether it was listed.
    // Item(0) is read only when a row is expected.
    QCOMPARE(m_list->Count(), listed ? 1 : 0);
    if (listed)
        QCOMPARE(m_list->Item(0), name);
}

void FileListBoxTest::sortsWithoutRegardToCase()
{
    const QString folder = m_env->createFolder(QStringLiteral("mixed"));
    // The names are created out of order, so creation order cannot pass for sorting. Two of them
    // hold non-ASCII letters and need decoding from UTF-8.
    for (const char *name : { "B.wav", "a.wav", "C.WAV", "b2.wav", "\u00c4b.wav", "\u00e4a.wav" })
        m_env->createFile(QStringLiteral("mixed/") + QString::fromUtf8(name));

    m_list->setDirectory(folder);

    // B.wav precedes b2.wav because the full stop sorts before the digit 2. The two umlaut names
    // are ordered by their second letter once case is ignored; by raw code point the capital would
    // come first. Both stay after C.WAV, so an umlaut is not sorted next to its base letter.
    const QStringList expected = { "a.wav", "B.wav", "b2.wav", "C.WAV",
        QStringLiteral("\u00e4a.wav"), QStringLiteral("\u00c4b.wav") };
    QStringList shown;
    for (int i = 0; i < m_list->Count(); ++i)
        shown.append(m_list->Item(i));
    QCOMPARE(shown, expected);
}

void FileListBoxTest::otherMasks_data()
{
    // A null mask means that setFileMask() is not called, which leaves the list's built-in mask in
    // force.
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("expected");

    // clang-format off
    QTest::newRow("the default") << QString() << QStringList { "Take1.WAV", "take2.wav" };
    // The pattern also has to match notes, which has no dot, so it means all files and not only
    // names containing a dot.
    QTest::newRow("everything") << "*.*" << QStringList { "notes", "Take1.WAV", "take2.wav", "x.aiff" };
    // The result is one sorted list, not one group per pattern: x.aiff comes last although its
    // pattern is first.
    QTest::newRow("two patterns") << "*.aiff;*.wav" << QStringList { "Take1.WAV", "take2.wav", "x.aiff" };
    // The capitals in the mask show that case is ignored in the pattern as well as in the file
    // name.
    QTest::newRow("single-character wildcard") << "TAKE?.wav" << QStringList { "Take1.WAV", "take2.wav" };
    QTest::newRow("no wildcard") << "notes" << QStringList { "notes" };
    // clang-format on
}

void FileListBoxTest::otherMasks()
{
    QFETCH(QString, mask);
    QFETCH(QStringList, expected);

    const QString folder = m_env->createFolder(QStringLiteral("masks"));
    for (const char *name : { "Take1.WAV", "take2.wav", "x.aiff", "notes" })
        m_env->createFile(QStringLiteral("masks/") + QLatin1String(name));
    // The folder is opened before the mask changes, so the expected rows appear only if
    // setFileMask() refreshes the list itself.
    m_list->setDirectory(folder);

    if (!mask.isNull())
        m_list->setFileMask(mask);

    QStringList shown;
    for (int i = 0; i < m_list->Count(); ++i)
        shown.append(m_list->Item(i));
    QCOMPARE(shown, expected);
}

void FileListBoxTest::rowsAreSixteenPixelsAndSpanTheList()
{
    m_list->setDirectory(folderWithFiles(3));

    for (int row = 0; row < 3; ++row) {
        const QRect rect = m_list->visualRect(m_list->model()->index(row, 0));
        QCOMPARE(rect.top(), row * 16);
        QCOMPARE(rect.height(), 16);
        // A row must reach the right edge however short its name is, so that a press beside the
        // text still hits the item.
        QVERIFY(rect.width() >= m_list->viewport()->width());
    }
}

void FileListBoxTest::fileNameJoinsFolderAndItem_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    // It is too easy to double the separator after a root that already ends in one.
    // clang-format off
    QTest::newRow("root") << "/" << "a.wav" << "/a.wav";
    QTest::newRow("folder") << "/music" << "a.wav" << "/music/a.wav";
    QTest::newRow("mount point") << "/media/usb" << "B.WAV" << "/media/usb/B.WAV";
    // clang-format on
}

// Checks the joining alone, without the widget and without creating these folders, so the result
// does not depend on what the machine has mounted.
void FileListBoxTest::fileNameJoinsFolderAndItem()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);

    QCOMPARE(FolderPath::child(folder, name), path);
}

void FileListBoxTest::fileNameIsEmptyWithoutSelection()
{
    const QString folder = folderWithFiles(2);
    m_list->setDirectory(folder);
    QCOMPARE(m_list->FileName(), QString());

    m_list->setItemIndex(1);
    QCOMPARE(m_list->FileName(), folder + QStringLiteral("/f001.wav"));

    // Opening another folder has to drop the selection. A kept index of 1 would name a row that
    // the empty folder does not have.
    m_list->setDirectory(m_env->createFolder(QStringLiteral("empty")));
    QCOMPARE(m_list->Count(), 0);
    QCOMPARE(m_list->ItemIndex(), -1);
    QCOMPARE(m_list->FileName(), QString());
}

void FileListBoxTest::fileNameInTheRootHasOneSeparator()
{
    if (::geteuid() != 0)
        QSKIP("Only root may make a scratch folder the root of a child process.");
    m_env->createFile(QStringLiteral("a.wav"));
    // A child process whose root is the scratch folder lists a real root folder.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child reports only through its exit status and leaves with _exit(). Using the QVERIFY or
    // QCOMPARE macros here, or returning, would carry on the test run in a second process and let
    // cleanup() work on the parent's scratch folder.
    if (child == 0) {
        // chroot() does not move the working directory, so chdir() must follow to bring the
        // process inside the new root. Status 77 tells the parent that the setup was refused, as
        // opposed to 1 for a wrong path.
        if (::chroot(QFile::encodeName(m_env->path()).constData()) != 0 || ::chdir("/") != 0)
            ::_exit(77);
        m_list->setDirectory(QStringLiteral("/"));
        m_list->setItemIndex(0);
        const QString path = m_list->FileName();
        if (path != QLatin1String("/a.wav"))
            ::fprintf(stderr, "child: selected path '%s'\n", qPrintable(path));
        ::_exit(path == QLatin1String("/a.wav") ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The exit status has meaning only after a normal exit, so a child that crashed fails here and
    // is not read as a result.
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        QSKIP("This process may not change its root folder.");
    QCOMPARE(WEXITSTATUS(status), 0);
}

void FileListBoxTest::itemAtPos_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("top");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("expected");

    QTest::newRow("top-left corner") << 40 << 0 << QPoint(0, 0) << true << 0;
    QTest::newRow("last pixel of the first row") << 40 << 0 << QPoint(5, 15) << true << 0;
    QTest::newRow("bottom edge belongs to the next row") << 40 << 0 << QPoint(5, 16) << true << 1;
    // With 16-pixel rows, y 40 falls in row 40 / 16 = 2, and the last pixel column still belongs
    // to the item.
    QTest::newRow("far right of a row") << 40 << 0 << QPoint(kAtRightEdge - 1, 40) << true << 2;
    QTest::newRow("scrolled: top of the view") << 40 << 10 << QPoint(3, 0) << false << 10;
    // The row within the view is added to the top index: 35 / 16 = 2, and 10 + 2 = 12.
    QTest::newRow("scrolled: third visible row") << 40 << 10 << QPoint(3, 35) << true << 12;
    QTest::newRow("right of the client area") << 40 << 0 << QPoint(kAtRightEdge, 5) << false << -1;
    QTest::newRow("below the client area") << 40 << 0 << QPoint(5, kAtBottomEdge) << false << -1;
    QTest::newRow("left of the client area") << 40 << 0 << QPoint(-1, 5) << false << -1;
    QTest::newRow("below the last item, existing only") << 3 << 0 << QPoint(5, 60) << true << -1;
    // Three rows end at y 48, so y 60 hits none. Without the existing-only flag the answer is the
    // item count, one past the last index; with the flag it is -1. An empty list gives 0 by the
    // same rule.
    QTest::newRow("below the last item, any") << 3 << 0 << QPoint(5, 60) << false << 3;
    QTest::newRow("empty list, existing only") << 0 << 0 << QPoint(5, 5) << true << -1;
    QTest::newRow("empty list, any") << 0 << 0 << QPoint(5, 5) << false << 0;
}

void FileListBoxTest::itemAtPos()
{
    QFETCH(int, files);
    QFETCH(int, top);
    QFETCH(QPoint, point);
    QFETCH(bool, existing);
    QFETCH(int, expected);

    m_list->setDirectory(folderWithFiles(files));
    m_list->setTopIndex(top);
    // Makes sure the scroll took effect, since the expected indexes of the scrolled rows depend on
    // it.
    QCOMPARE(m_list->TopIndex(), top);
    // The size is read only after the list is filled, because a scroll bar can take width from the
    // viewport.
    const QSize client = m_list->viewport()->size();
    if (point.x() <= kAtRightEdge)
        point.setX(client.width() + (point.x() - kAtRightEdge));
    if (point.y() <= kAtBottomEdge)
        point.setY(client.height() + (point.y() - kAtBottomEdge));

    QCOMPARE(m_list->ItemAtPos(point, existing), expected);
}

void FileListBoxTest::setItemIndexNeverClicks_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("after");

    QTest::newRow("select from none") << -1 << 2 << 2;
    QTest::newRow("move the selection") << 1 << 4 << 4;
    QTest::newRow("the selected index again") << 2 << 2 << 2;
    QTest::newRow("clear") << 2 << -1 << -1;
    // Five files have indexes 0 to 4. An index beyond them clears the selection and is not clamped
    // to the last item.
    QTest::newRow("one past the last item") << 2 << 5 << -1;
    QTest::newRow("far past the last item") << 2 << 1000 << -1;
}

void FileListBoxTest::setItemIndexNeverClicks()
{
    QFETCH(int, before);
    QFETCH(int, index);
    QFETCH(int, after);

    m_list->setDirectory(folderWithFiles(5));
    m_list->setItemIndex(before);
    QCOMPARE(m_list->ItemIndex(), before);
    // The spies are attached after the starting index is set, so they count only what the call
    // under test causes.
    QSignalSpy clicks(m_list.get(), &TFileListBox::Click);
    QSignalSpy selectionChanges(m_list->selectionModel(), &QItemSelectionModel::selectionChanged);

    m_list->setItemIndex(index);

    QCOMPARE(m_list->ItemIndex(), after);
    QCOMPARE(clicks.count(), 0);
    // Setting the index that is already selected must not even clear and restore the selection,
    // which would show up as selection changes.
    if (index == before)
        QCOMPARE(selectionChanges.count(), 0);
}

void FileListBoxTest::topIndexScrollsTheItemToTheTop()
{
    m_list->setDirectory(folderWithFiles(40));
    QCOMPARE(m_list->TopIndex(), 0);

    m_list->setTopIndex(10);

    QCOMPARE(m_list->TopIndex(), 10);
    // Checks the pixel position too, so that TopIndex() cannot merely return the number it was
    // given. The 40 rows take 640 pixels, enough to bring row 10 to the top.
    QCOMPARE(m_list->visualRect(m_list->model()->index(10, 0)).top(), 0);
}

void FileListBoxTest::updateRereadsAndResets()
{
    const QString folder = folderWithFiles(40);
    m_list->setDirectory(folder);
    m_list->setTopIndex(10);
    m_list->setItemIndex(12);
    // One file is added and one removed, so the count stays at 40 and proves nothing alone. The
    // new name sorts before f001.wav and must turn up as item 0.
    m_env->createFile(QStringLiteral("wavs/added.wav"));
    QFile::remove(folder + QStringLiteral("/f000.wav"));
    // Moves the process elsewhere, so the last check shows that rereadFolder() makes the listed
    // folder current again.
    QDir::setCurrent(m_env->path());

    m_list->rereadFolder();

    QCOMPARE(m_list->Count(), 40);
    QCOMPARE(m_list->Item(0), QStringLiteral("added.wav"));
    QCOMPARE(m_list->ItemIndex(), -1);
    QCOMPARE(m_list->TopIndex(), 0);
    QCOMPARE(FolderPath::current(), folder);
}

void FileListBoxTest::refusedRereadLeavesTheListAsItWas_data()
{
    QTest::addColumn<QString>("how");
    // The message depends on what is left of the path: a missing last folder gives a different one
    // from a missing parent or a file in the folder's place.
    QTest::addColumn<QString>("message");

    // clang-format off
    QTest::newRow("folder vanished") << "remove folder" << "File not found";
    QTest::newRow("folder above vanished") << "remove parent" << "Invalid filename";
    QTest::newRow("folder replaced by a file") << "replace by file" << "Invalid filename";
    // clang-format on
}

void FileListBoxTest::refusedRereadLeavesTheListAsItWas()
{
    QFETCH(QString, how);
    QFETCH(QString, message);

    const QString parent = m_env->createFolder(QStringLiteral("parent"));
    const QString folder = folderWithFiles(30, QStringLiteral("parent/wavs"));
    m_list->setDirectory(folder);
    m_list->setTopIndex(5);
    m_list->setItemIndex(7);
    // The current folder is set apart from the listed one, so a refused reread that still changed
    // it would be noticed.
    QDir::setCurrent(m_env->path());
    if (how == QLatin1String("remove folder")) {
        QVERIFY(QDir(folder).removeRecursively());
    } else if (how == QLatin1String("remove parent")) {
        QVERIFY(QDir(parent).removeRecursively());
    } else {
        QVERIFY(QDir(folder).removeRecursively());
        m_env->createFile(QStringLiteral("parent/wavs"));
    }

    // If nothing is thrown, the empty string stands in for the message and the comparison fails.
    QCOMPARE(
        thrownMessage<EInOutError>([&] { m_list->rereadFolder(); }).value_or(QString()), message);

    // Folder, rows, selection and scroll position must all survive, so the list may not be cleared
    // before the folder is known to be readable.
    QCOMPARE(m_list->Directory(), folder);
    QCOMPARE(m_list->Count(), 30);
    QCOMPARE(m_list->Item(29), QStringLiteral("f029.wav"));
    QCOMPARE(m_list->ItemIndex(), 7);
    QCOMPARE(m_list->TopIndex(), 5);
    QCOMPARE(FolderPath::current(), m_env->path());
}

void FileListBoxTest::sameFolderIsNotReread()
{
    const QString folder = folderWithFiles(3);
    m_list->setDirectory(folder);
    m_list->setItemIndex(1);
    m_env->createFile(QStringLiteral("wavs/late.wav"));

    // The trailing slash makes the text differ while the folder stays the same. late.wav must stay
    // out and the selection must stay put; picking up new files takes rereadFolder().
    m_list->setDirectory(folder + QStringLiteral("/"));

    QCOMPARE(m_list->Count(), 3);
    QCOMPARE(m_list->ItemIndex(), 1);
}

void FileListBoxTest::keyboardMoveClicksOncePerMove_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("after");

    // Down must land on row 0 although the focus may already have made that row current. Starting
    // from the current row would give 1.
    QTest::newRow("down from no selection") << -1 << int(Qt::Key_Down) << 1 << 0;
    QTest::newRow("down") << 3 << int(Qt::Key_Down) << 1 << 4;
    QTest::newRow("down three times") << 3 << int(Qt::Key_Down) << 3 << 6;
    QTest::newRow("up") << 3 << int(Qt::Key_Up) << 1 << 2;
    QTest::newRow("home") << 5 << int(Qt::Key_Home) << 1 << 0;
    QTest::newRow("end") << 5 << int(Qt::Key_End) << 1 << 39;
    // A key that cannot move the selection must not click either.
    QTest::newRow("up at the top goes nowhere") << 0 << int(Qt::Key_Up) << 1 << 0;
    QTest::newRow("end at the end goes nowhere") << 39 << int(Qt::Key_End) << 1 << 39;
}

void FileListBoxTest::keyboardMoveClicksOncePerMove()
{
    QFETCH(int, before);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(int, after);

    m_list->setDirectory(folderWithFiles(40));
    m_list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_list.get()));
    // Taking the focus (as by Tab) makes a row current without selecting it.
    m_list->clearFocus();
    // The focus is taken before the starting index is set, so that an index of -1 is tested with a
    // focused list.
    m_list->takeFocus();
    QTRY_VERIFY(m_list->hasFocus());
    m_list->setItemIndex(before);
    QSignalSpy clicks(m_list.get(), &TFileListBox::Click);
    int moves = 0;

    for (int i = 0; i < presses; ++i) {
        // Expected clicks are counted from real index changes, and the comparison runs after each
        // press, so a surplus click cannot make up for a missing one later.
        const int was = m_list->ItemIndex();
        QTest::keyClick(m_list.get(), Qt::Key(key));
        if (m_list->ItemIndex() != was)
            ++moves;
        QCOMPARE(clicks.count(), moves);
    }

    QCOMPARE(m_list->ItemIndex(), after);
}

void FileListBoxTest::leftPressSelectsAndClicksEvenTheSelectedItem()
{
    m_list->setDirectory(folderWithFiles(5));
    QSignalSpy clicks(m_list.get(), &TFileListBox::Click);

    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, rowCentre(2));
    QCOMPARE(m_list->ItemIndex(), 2);
    QCOMPARE(clicks.count(), 1);

    // The second press changes no selection, so the click has to come from the press itself and
    // not from a selection change.
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, rowCentre(2));
    QCOMPARE(m_list->ItemIndex(), 2);
    QCOMPARE(clicks.count(), 2);
}

void FileListBoxTest::selectionKeysKeepTheSelection_data()
{
    QTest::addColumn<int>("modifiers");

    // In a Qt item view, Space with Ctrl held can toggle the current item off, which would leave
    // nothing selected.
    QTest::newRow("Ctrl+Space") << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Space") << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Space") << int(Qt::NoModifier);
}

// The selected file is the one that plays: a key must not leave the list without one.
void FileListBoxTest::selectionKeysKeepTheSelection()
{
    QFETCH(int, modifiers);
    m_list->setDirectory(folderWithFiles(5));
    m_list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_list.get()));
    m_list->takeFocus();
    QTRY_VERIFY(m_list->hasFocus());
    m_list->setItemIndex(2);

    QTest::keyClick(m_list.get(), Qt::Key_Space, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(m_list->ItemIndex(), 2);
}

void FileListBoxTest::otherPressesLeaveTheSelection_data()
{
    QTest::addColumn<Qt::MouseButton>("button");

    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void FileListBoxTest::otherPressesLeaveTheSelection()
{
    QFETCH(Qt::MouseButton, button);

    m_list->setDirectory(folderWithFiles(5));
    m_list->setItemIndex(1);
    QSignalSpy clicks(m_list.get(), &TFileListBox::Click);

    // Only the press is sent before the checks, so they see its effect alone. The release follows
    // afterwards so that the button is not left held down.
    QTest::mousePress(m_list->viewport(), button, {}, rowCentre(4));

    // The right button's handler asks for the item under the pointer and selects it itself.
    QCOMPARE(m_list->ItemIndex(), 1);
    QCOMPARE(clicks.count(), 0);
    QTest::mouseRelease(m_list->viewport(), button, {}, rowCentre(4));
}

void FileListBoxTest::pressBelowTheItemsChangesNothing()
{
    m_list->setDirectory(folderWithFiles(3));
    m_list->setItemIndex(1);
    QSignalSpy clicks(m_list.get(), &TFileListBox::Click);

    // Three rows end at y 48, so y 100 is inside the viewport but on no item. Neither the
    // selection nor the click count may react.
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, QPoint(5, 100));

    QCOMPARE(m_list->ItemIndex(), 1);
    QCOMPARE(clicks.count(), 0);
}

void FileListBoxTest::mouseUpReportsEveryButton_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QPoint>("point");

    // clang-format off
    QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers() << QPoint(10, 20);
    QTest::newRow("right with shift") << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << QPoint(30, 40);
    QTest::newRow("middle with control") << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ControlModifier) << QPoint(7, 3);
    // Five rows end at y 80, so this release is over no item and must still be reported.
    QTest::newRow("right below the items") << Qt::RightButton << Qt::KeyboardModifiers() << QPoint(12, 200);
    // clang-format on
}

void FileListBoxTest::mouseUpReportsEveryButton()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QPoint, point);

    m_list->setDirectory(folderWithFiles(5));
    QSignalSpy ups(m_list.get(), &TFileListBox::MouseUp);

    QTest::mouseClick(m_list->viewport(), button, modifiers, point);

    QCOMPARE(ups.count(), 1);
    // The signal carries button, modifiers, x and y in that order. The coordinates are compared
    // with the point sent to the viewport, so they must not be converted to the list's own or to
    // screen coordinates.
    const QList<QVariant> up = ups.takeFirst();
    QCOMPARE(up.at(0).value<Qt::MouseButton>(), button);
    QCOMPARE(up.at(1).value<Qt::KeyboardModifiers>(), modifiers);
    QCOMPARE(up.at(2).toInt(), point.x());
    QCOMPARE(up.at(3).toInt(), point.y());
}

void FileListBoxTest::doubleClickFollowsTheFirstClick()
{
    m_list->setDirectory(folderWithFiles(5));
    QSignalSpy clicks(m_list.get(), &TFileListBox::Click);
    QSignalSpy doubleClicks(m_list.get(), &TFileListBox::DblClick);
    QSignalSpy ups(m_list.get(), &TFileListBox::MouseUp);

    // A window system delivers press, release, double click, release.
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, rowCentre(3));
    QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, rowCentre(3));
    QTest::mouseRelease(m_list->viewport(), Qt::LeftButton, {}, rowCentre(3));

    QCOMPARE(m_list->ItemIndex(), 3);
    // The second press arrives as a double click and reports DblClick alone, which keeps the click
    // count at one. Both releases are reported, hence two MouseUp signals.
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(doubleClicks.count(), 1);
    QCOMPARE(ups.count(), 2);
}

// Supplies main() with the application object that widgets need. The moc output has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FileListBoxTest)
#include "tst_filelistbox.moc"
