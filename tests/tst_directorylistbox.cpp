// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/browsers/FolderListDelegate.h"
#include "platform/errors/EInOutError.h"
#include "platform/files/FolderPath.h"
#include "platform/volumes/MountTable.h"
#include "support/ModalAnswerer.h"
#include "support/TestEnvironment.h"
#include "support/ThrownMessage.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/// What a user sees of both lists and the process, to tell that a refusal changed nothing.
struct Snapshot {
    QString folder;
    QStringList lines;
    int currentLine;
    QString fileFolder;
    QStringList files;
    int selectedFile;
    QString processFolder;

    // Compares member by member, so a field added to the struct counts in the comparison without
    // more work, while snapshotOf() and describe() must be extended by hand.
    bool operator==(const Snapshot &) const = default;
};

Snapshot snapshotOf(const TDirectoryListBox &folders, const TFileListBox &files)
{
    // The values follow the order of the fields; the two empty braces keep the places of the lists
    // that the loops below fill.
    Snapshot shot { folders.Directory(), {}, folders.currentRow(), files.Directory(), {},
        files.ItemIndex(), FolderPath::current() };
    for (int i = 0; i < folders.count(); ++i)
        shot.lines.append(folders.item(i)->text());
    for (int i = 0; i < files.Count(); ++i)
        shot.files.append(files.Item(i));
    return shot;
}

QString describe(const Snapshot &shot)
{
    // Each arg() call fills the lowest-numbered markers still left, so the calls must follow the
    // numbers: the first takes %1 and %2, the next %3, and the last %7.
    return QStringLiteral("%1 %2 line %3 | %4 %5 file %6 | cwd %7")
        .arg(shot.folder, shot.lines.join(QLatin1Char(',')))
        .arg(shot.currentLine)
        .arg(shot.fileFolder, shot.files.join(QLatin1Char(',')))
        .arg(shot.selectedFile)
        .arg(shot.processFolder);
}

// Finds the first line with exactly this text, or -1 if there is none. Lines are searched from the
// root down, so a folder on the path is found before a sub-folder of the same name.
int rowOf(const TDirectoryListBox &folders, const QString &text)
{
    for (int i = 0; i < folders.count(); ++i) {
        if (folders.item(i)->text() == text)
            return i;
    }
    return -1;
}

// Exit codes of the child that checks a refusal without root's privileges.
constexpr int kChildPassed = 0;
constexpr int kChildFailed = 1;
constexpr int kChildCannotDrop = 77;

} // namespace

// Each test runs against a folder list coupled to a file list in one window. Functions ending in
// _data supply the rows for the test of the same name, and init() and cleanup() surround each row,
// so a row starts with new widgets and a new environment.
class DirectoryListBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void linesRunFromTheRootToTheSubFolders();
    void theRootIsOneLine();
    void subFolderRules_data();
    void subFolderRules();

    void openingMovesTheFileListAndTheProcess();
    void openLine_data();
    void openLine();
    void singleClickOnlyHighlights();
    void doubleClickAndEnterOpen_data();
    void doubleClickAndEnterOpen();
    void enterInADialogIsLeftToTheDialog();

    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void refusedUserOpenShowsTheErrorBox();
    void lockedFoldersAreRefused_data();
    void lockedFoldersAreRefused();

private:
    // Declared before the window so that plain destruction, which runs in reverse order, also
    // removes the widgets first, as cleanup() does.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<QWidget> m_window;
    // Both lists belong to m_window as its children; the pointers are stale once cleanup() has
    // run, until init() sets them again.
    TDirectoryListBox *m_folders = nullptr;
    TFileListBox *m_files = nullptr;
};

void DirectoryListBoxTest::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_folders = new TDirectoryListBox(m_window.get());
    m_files = new TFileListBox(m_window.get());
    layout->addWidget(m_folders);
    layout->addWidget(m_files);
    // Couples the lists: from here on, opening a folder in m_folders moves m_files too, which
    // later tests check.
    m_folders->setFileList(m_files);
    m_window->resize(200, 500);
    m_window->show();
    // A failure here makes QTest leave out the test function for this row, so no test clicks on a
    // window that is not on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void DirectoryListBoxTest::cleanup()
{
    m_window.reset();
    m_env.reset();
}

void DirectoryListBoxTest::linesRunFromTheRootToTheSubFolders()
{
    const QString current = m_env->createFolder(QStringLiteral("music/drums"));
    m_env->createFolder(QStringLiteral("music/drums/toms"));
    m_env->createFolder(QStringLiteral("music/drums/Cymbals"));
    const QList<Volume> volumes = MountTable::read();
    // The list starts at the mount point of the volume that holds the folder, which differs
    // between machines, so the expected lines are worked out here. With the root "/" and the
    // folder /tmp/x/music/drums the rest splits into four names; with the root /tmp the rest
    // /x/music/drums starts with a slash, and SkipEmptyParts drops the empty name before it,
    // leaving three.
    const QString root = volumes.at(MountTable::indexHolding(volumes, current)).mountPoint;
    QStringList path = current.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);

    m_folders->setDirectory(current);

    // The folder toms was made first, so lines in the order of creation would not match: the
    // sub-folders must come sorted.
    QStringList expectedTexts = QStringList { root } + path + QStringList { "Cymbals", "toms" };
    QStringList texts, pictures;
    QList<int> depths;
    for (int i = 0; i < m_folders->count(); ++i) {
        texts.append(m_folders->item(i)->text());
        pictures.append(m_folders->item(i)->data(FolderListDelegate::PictureRole).toString());
        depths.append(m_folders->item(i)->data(FolderListDelegate::DepthRole).toInt());
    }
    QCOMPARE(texts, expectedTexts);
    // The root takes row 0 and is not in path, so the number of names below it is the row of the
    // open folder: four names put it on row 4.
    const int currentLine = int(path.size());
    QCOMPARE(m_folders->currentRow(), currentLine);
    QCOMPARE(m_folders->Directory(), current);
    for (int i = 0; i < texts.size(); ++i) {
        const QString picture = i < currentLine ? "folder-open"
            : i == currentLine                  ? "folder-current"
                                                : "folder-closed";
        QCOMPARE(pictures.at(i), picture);
        // Depth grows by one a line down to the open folder and then once more: with the open
        // folder on row 4, its sub-folders on rows 5 and 6 both have depth 5.
        QCOMPARE(depths.at(i), qMin(i, currentLine + 1));
    }
    QCOMPARE(m_folders->item(currentLine - 1)->data(FolderListDelegate::PathRole).toString(),
        m_env->path() + QStringLiteral("/music"));
    QCOMPARE(m_folders->item(currentLine + 1)->data(FolderListDelegate::PathRole).toString(),
        current + QStringLiteral("/Cymbals"));
}

void DirectoryListBoxTest::theRootIsOneLine()
{
    m_folders->setFileList(nullptr); // the root's files are none of this test's business

    m_folders->setDirectory(QStringLiteral("/"));

    QCOMPARE(m_folders->Directory(), QStringLiteral("/"));
    QCOMPARE(m_folders->item(0)->text(), QStringLiteral("/"));
    QCOMPARE(m_folders->item(0)->data(FolderListDelegate::PictureRole).toString(),
        QStringLiteral("folder-current"));
    QCOMPARE(m_folders->currentRow(), 0);
    // What lies in the root depends on the machine, so no names or counts are expected here, just
    // the depth and bare names without a slash.
    for (int i = 1; i < m_folders->count(); ++i) {
        QCOMPARE(m_folders->item(i)->data(FolderListDelegate::DepthRole).toInt(), 1);
        QVERIFY(!m_folders->item(i)->text().contains(QLatin1Char('/')));
    }
}

void DirectoryListBoxTest::subFolderRules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("listed");

    QTest::newRow("folder") << "folder" << true;
    QTest::newRow("hidden folder") << "hidden folder" << false;
    // A link is judged by what it points to, so this one is listed while those to a file or to
    // nothing are not.
    QTest::newRow("link to a folder") << "link to folder" << true;
    QTest::newRow("link to a file") << "link to file" << false;
    QTest::newRow("file") << "file" << false;
    QTest::newRow("broken link") << "broken link" << false;
}

void DirectoryListBoxTest::subFolderRules()
{
    QFETCH(QString, kind);
    QFETCH(bool, listed);

    const QString current = m_env->createFolder(QStringLiteral("here"));
    const QString targetFolder = m_env->createFolder(QStringLiteral("elsewhere"));
    const QString targetFile = m_env->createFile(QStringLiteral("elsewhere.txt"));
    const QString name = kind == QLatin1String("hidden folder") ? ".entry" : "entry";
    const QString entry = current + QLatin1Char('/') + name;
    // The kind "link to folder" also ends in "folder", so the second test keeps it for the branch
    // that makes a link.
    if (kind.endsWith(QLatin1String("folder")) && !kind.startsWith(QLatin1String("link")))
        m_env->createFolder(QStringLiteral("here/") + name);
    else if (kind == QLatin1String("link to folder"))
        QVERIFY(QFile::link(targetFolder, entry));
    else if (kind == QLatin1String("link to file"))
        QVERIFY(QFile::link(targetFile, entry));
    else if (kind == QLatin1String("file"))
        m_env->createFile(QStringLiteral("here/") + name);
    else
        QVERIFY(QFile::link(m_env->path() + QStringLiteral("/gone"), entry));

    m_folders->setDirectory(current);

    const int currentLine = m_folders->currentRow();
    // Counts the lines below the open folder: with it on row 3 and one sub-folder there are 5
    // lines, and 5 - 3 - 1 = 1. The link targets lie beside the folder, not in it, so they add
    // none.
    QCOMPARE(m_folders->count() - currentLine - 1, listed ? 1 : 0);
    if (listed)
        QCOMPARE(m_folders->item(currentLine + 1)->text(), name);
}

void DirectoryListBoxTest::openingMovesTheFileListAndTheProcess()
{
    const QString music = m_env->createFolder(QStringLiteral("music"));
    m_env->createFile(QStringLiteral("music/b.wav"));
    m_env->createFile(QStringLiteral("music/A.WAV"));
    QSignalSpy changes(m_folders, &TDirectoryListBox::Change);

    m_folders->setDirectory(music);

    QCOMPARE(changes.count(), 1);
    QCOMPARE(m_files->Directory(), music);
    // Both files count, so the match on the extension ignores case.
    QCOMPARE(m_files->Count(), 2);
    QCOMPARE(m_files->Item(0), QStringLiteral("A.WAV"));
    QCOMPARE(m_files->ItemIndex(), -1);
    QCOMPARE(FolderPath::current(), music);
}

void DirectoryListBoxTest::openLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("opens");

    // clang-format off
    QTest::newRow("sub-folder line") << "kicks" << "music/drums/kicks";
    QTest::newRow("line on the path") << "music" << "music";
    QTest::newRow("current line does nothing") << "drums" << "music/drums";
    // clang-format on
}

void DirectoryListBoxTest::openLine()
{
    QFETCH(QString, line);
    QFETCH(QString, opens);

    const QString drums = m_env->createFolder(QStringLiteral("music/drums"));
    m_env->createFolder(QStringLiteral("music/drums/kicks"));
    m_env->createFile(QStringLiteral("music/drums/a.wav"));
    m_folders->setDirectory(drums);
    // With file 0 selected, a real move shows as -1, and a call that did nothing leaves 0.
    m_files->setItemIndex(0);
    QSignalSpy changes(m_folders, &TDirectoryListBox::Change);

    m_folders->OpenLine(rowOf(*m_folders, line));

    const QString expected = m_env->path() + QLatin1Char('/') + opens;
    QCOMPARE(m_folders->Directory(), expected);
    QCOMPARE(m_files->Directory(), expected);
    QCOMPARE(FolderPath::current(), expected);
    // For the line drums the expected path equals the open one, so neither a signal nor a lost
    // selection may follow.
    const bool moved = expected != drums;
    QCOMPARE(changes.count(), moved ? 1 : 0);
    QCOMPARE(m_files->ItemIndex(), moved ? -1 : 0);
    QCOMPARE(m_folders->item(m_folders->currentRow())->text(), QFileInfo(expected).fileName());
}

void DirectoryListBoxTest::singleClickOnlyHighlights()
{
    const QString music = m_env->createFolder(QStringLiteral("music"));
    m_env->createFolder(QStringLiteral("music/drums"));
    m_folders->setDirectory(music);
    const int drums = rowOf(*m_folders, QStringLiteral("drums"));

    // visualItemRect() gives viewport coordinates and the view takes its mouse events there, so
    // the click goes to the viewport, not to the list.
    QTest::mouseClick(m_folders->viewport(), Qt::LeftButton, {},
        m_folders->visualItemRect(m_folders->item(drums)).center());

    QCOMPARE(m_folders->currentRow(), drums);
    QCOMPARE(m_folders->Directory(), music);
    QCOMPARE(FolderPath::current(), music);
}

void DirectoryListBoxTest::doubleClickAndEnterOpen_data()
{
    QTest::addColumn<bool>("byEnter");

    QTest::newRow("double click") << false;
    QTest::newRow("Enter") << true;
}

void DirectoryListBoxTest::doubleClickAndEnterOpen()
{
    QFETCH(bool, byEnter);

    const QString music = m_env->createFolder(QStringLiteral("music"));
    const QString drums = m_env->createFolder(QStringLiteral("music/drums"));
    m_folders->setDirectory(music);
    const QListWidgetItem *drumsLine = m_folders->item(rowOf(*m_folders, QStringLiteral("drums")));
    const QPoint line = m_folders->visualItemRect(drumsLine).center();

    QTest::mouseClick(m_folders->viewport(), Qt::LeftButton, {}, line);
    if (byEnter) {
        QTest::keyClick(m_folders, Qt::Key_Return);
    } else {
        QTest::mouseDClick(m_folders->viewport(), Qt::LeftButton, {}, line);
        QTest::mouseRelease(m_folders->viewport(), Qt::LeftButton, {}, line);
    }

    QCOMPARE(m_folders->Directory(), drums);
    QCOMPARE(m_files->Directory(), drums);
    QCOMPARE(m_folders->item(m_folders->currentRow())->text(), QStringLiteral("drums"));
}

void DirectoryListBoxTest::enterInADialogIsLeftToTheDialog()
{
    const QString music = m_env->createFolder(QStringLiteral("music"));
    m_env->createFolder(QStringLiteral("music/drums"));
    QDialog dialog;
    // A QDialog above the list is the difference that matters: in the plain window of the test
    // before, the same key opens the line. The dialog deletes the list as its child.
    auto *folders = new TDirectoryListBox(&dialog);
    folders->setDirectory(music);
    folders->setCurrentRow(rowOf(*folders, QStringLiteral("drums")));

    QTest::keyClick(folders, Qt::Key_Return);

    // The location dialog's OK button takes Enter; the open folder stays the destination.
    QCOMPARE(folders->Directory(), music);
}

void DirectoryListBoxTest::refusalsChangeNothing_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");

    // clang-format off
    QTest::newRow("vanished folder") << "music/gone" << "File not found";
    // The message tells where the path broke off: an absent last name gives "File not found", an
    // absent name before it gives "Invalid filename", and so does a last name that is a file.
    QTest::newRow("missing folder on the way") << "nowhere/deeper" << "Invalid filename";
    QTest::newRow("a file, not a folder") << "music/a.wav" << "Invalid filename";
    // clang-format on
}

void DirectoryListBoxTest::refusalsChangeNothing()
{
    QFETCH(QString, target);
    QFETCH(QString, message);

    const QString music = m_env->createFolder(QStringLiteral("music"));
    m_env->createFolder(QStringLiteral("music/gone"));
    m_env->createFile(QStringLiteral("music/a.wav"));
    m_env->createFile(QStringLiteral("music/b.wav"));
    m_folders->setDirectory(music);
    m_files->setItemIndex(1);
    // Removed after the listing, so the list still shows a line for a folder that is not there.
    QVERIFY(QDir(music + QStringLiteral("/gone")).removeRecursively());
    const Snapshot before = snapshotOf(*m_folders, *m_files);
    QSignalSpy changes(m_folders, &TDirectoryListBox::Change);

    const QString opened = m_env->path() + QLatin1Char('/') + target;
    QCOMPARE(
        thrownMessage<EInOutError>([&] { m_folders->setDirectory(opened); }).value_or(QString()),
        message);

    const Snapshot after = snapshotOf(*m_folders, *m_files);
    QVERIFY2(after == before, qPrintable(describe(after) + " != " + describe(before)));
    QCOMPARE(changes.count(), 0);
}

void DirectoryListBoxTest::refusedUserOpenShowsTheErrorBox()
{
    const QString music = m_env->createFolder(QStringLiteral("music"));
    m_env->createFolder(QStringLiteral("music/gone"));
    m_folders->setDirectory(music);
    const int gone = rowOf(*m_folders, QStringLiteral("gone"));
    QVERIFY(QDir(music + QStringLiteral("/gone")).removeRecursively());
    m_folders->setCurrentRow(gone);
    const Snapshot before = snapshotOf(*m_folders, *m_files);
    // Set up before the key press, because the error box is modal and the press does not return
    // until something answers it.
    ModalAnswerer answerer;
    answerer.answerButton(QStringLiteral("OK"));

    QTest::keyClick(m_folders, Qt::Key_Enter);

    QVERIFY(answerer.waitAllAnswered());
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("File not found."));
    QCOMPARE(snapshotOf(*m_folders, *m_files), before);
}

void DirectoryListBoxTest::lockedFoldersAreRefused_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("folder list opens a folder that cannot be entered") << "open locked";
    QTest::newRow("folder list opens a folder that cannot be listed") << "open unlistable";
    QTest::newRow("file list re-reads a folder locked since") << "reread locked";
}

void DirectoryListBoxTest::lockedFoldersAreRefused()
{
    QFETCH(QString, how);

    const QString music = m_env->createFolder(QStringLiteral("music"));
    m_env->createFile(QStringLiteral("music/a.wav"));
    const QString locked = m_env->createFolder(QStringLiteral("locked"));
    const QString unlistable = m_env->createFolder(QStringLiteral("unlistable"));
    m_folders->setDirectory(music);
    m_files->setItemIndex(0);
    // Opening music made it the working folder; the process steps out because one of the rows
    // closes music below.
    QDir::setCurrent(m_env->path());
    // Whoever runs the check must reach the folders but not into the locked ones.
    QVERIFY(::chmod(QFile::encodeName(m_env->path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);
    // Mode 0111 lets a process pass through the folder but not read its names.
    QVERIFY(::chmod(QFile::encodeName(unlistable).constData(), 0111) == 0);
    if (how == QLatin1String("reread locked"))
        QVERIFY(::chmod(QFile::encodeName(music).constData(), 0) == 0);

    // Answers an empty text when the refusal came and changed nothing, else what went wrong.
    const auto check = [&]() -> QString {
        // The check returns text instead of using QVERIFY, because it also runs in the child: a
        // failed QVERIFY there would return into the test runner and go on with the remaining
        // tests in a second process. The state is taken here, after a change of user.
        const Snapshot before = snapshotOf(*m_folders, *m_files);
        const QString message = thrownMessage<EInOutError>([&] {
            if (how == QLatin1String("open locked"))
                m_folders->setDirectory(locked);
            else if (how == QLatin1String("open unlistable"))
                m_folders->setDirectory(unlistable);
            else
                m_files->rereadFolder();
        }).value_or(QString());
        if (message != QLatin1String("File access denied"))
            return QStringLiteral("message '%1'").arg(message);
        const Snapshot after = snapshotOf(*m_folders, *m_files);
        return after == before ? QString() : describe(after) + " != " + describe(before);
    };

    if (::geteuid() != 0) {
        const QString problem = check();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Opens music again so that cleanup can remove what is in it.
        QVERIFY(::chmod(QFile::encodeName(music).constData(), 0755) == 0);
        return;
    }
    // Permission bits do not stop root: a child process gives up root and checks there.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The order matters: setuid() comes last because, once root is gone, the process may no
        // longer change its groups. A failure of one of the three ends the child with the skip
        // code.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(kChildCannotDrop);
        // The child leaves through _exit(), so neither exit handlers nor the fixture's cleanup run
        // a second time. stderr is unbuffered, so the message is out before that.
        const QString problem = check();
        if (!problem.isEmpty())
            ::fprintf(stderr, "child: %s\n", qPrintable(problem));
        ::_exit(problem.isEmpty() ? kChildPassed : kChildFailed);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Comes before the checks on the child, as a failed check or a skip returns at once and would
    // leave music closed.
    QVERIFY(::chmod(QFile::encodeName(music).constData(), 0755) == 0);
    // The exit code has a meaning only if the child ended by itself; one killed by a signal fails
    // here.
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == kChildCannotDrop)
        QSKIP("This process may not give up root, and root passes every permission check.");
    QCOMPARE(WEXITSTATUS(status), kChildPassed);
}

QTEST_MAIN(DirectoryListBoxTest)
#include "tst_directorylistbox.moc"
