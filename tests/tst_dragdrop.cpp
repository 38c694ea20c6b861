// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainform/MainForm.h"
#include "platform/audio/player/MediaPlayer.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/DriveComboBox.h"
#include "platform/browsers/FileDragData.h"
#include "platform/browsers/FileListBox.h"
#include "platform/controls/SpeedButton.h"
#include "platform/files/FolderPath.h"
#include "platform/names/NativeName.h"
#include "support/DroppedFileRights.h"
#include "support/MainFormFixture.h"
#include "support/ModalAnswerer.h"
#include "support/NativeFiles.h"
#include "support/WavFixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

// The list goes in as raw bytes, not through setUrls(), so a malformed or unusual list reaches the
// reader exactly as another program would send it.
std::unique_ptr<QMimeData> uriListData(const QByteArray &list)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(kUriList, list);
    return data;
}

/// The names the drag must carry unchanged, as the system stores them.
/// Drag data that counts how often its contents are fetched, as each fetch of another
/// program's drag asks that program for the whole list again.
class CountingMimeData : public QMimeData {
public:
    int reads() const { return m_reads; }

protected:
    // QMimeData's getters fetch contents through this function, while asking which formats are
    // there does not. The count serves to compare one moment with another, not to tell how many
    // getters were called.
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        ++m_reads;
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    mutable int m_reads = 0;
};

// Adds one row a name, as bytes, since a file name here is a byte string without a slash or a NUL,
// not text. It adds the "name" column itself, so a _data function that calls it may add further
// rows but not that column again.
void addAwkwardNames()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("blanks") << QByteArray(" two  blanks .wav");
    QTest::newRow("hash") << QByteArray("take#2.wav");
    // Left unescaped in a URL, %41 would be decoded to the letter A and name another file,
    // 100A.wav; the percent sign itself must become %25.
    QTest::newRow("percent") << QByteArray("100%41.wav");
    QTest::newRow("question mark") << QByteArray("why?.wav");
    QTest::newRow("invalid UTF-8") << QByteArray("bad\xff.wav");
    // The byte 0xe9 is é in Latin-1; in UTF-8 it would open a longer sequence, which the dot after
    // it breaks off. The next row has the same letter as valid UTF-8.
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.wav");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.wav");
    // A line end separates the entries of a uri-list, so unescaped this name would read as two.
    QTest::newRow("newline") << QByteArray("two\nlines.wav");
    QTest::newRow("carriage return") << QByteArray("ret\r.wav");
    QTest::newRow("reserved characters") << QByteArray("a+b&c;d=e,f@g:h[i].wav");
}

/// A file list whose drags are recorded instead of run: QDrag::exec waits for a drop.
class RecordingFileList : public TFileListBox {
public:
    QStringList dragged;
    bool draggingDuringDrag = false;

protected:
    // Returns at once, as a drag that has ended would, so the test goes on to send further moves
    // and the release itself.
    void startFileDrag(const QString &path) override
    {
        dragged.append(path);
        draggingDuringDrag = dragging();
    }
};

} // namespace

// The tests follow files in both directions: out of the file list as drag data, and into the main
// window as drops. Mouse and drag events are sent straight to the widgets, so no second program is
// needed. Names that may not decode are compared as bytes, because equal text on screen does not
// prove the same file.
class DragDropTest : public MainFormFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void dragDataCarriesTheExactPath_data();
    void dragDataCarriesTheExactPath();
    void dropDataFromOtherPrograms_data();
    void dropDataFromOtherPrograms();

    void moveBeyondTheDragDistanceDragsThePressedFileOnce_data();
    void moveBeyondTheDragDistanceDragsThePressedFileOnce();
    void otherPressesDragNothing_data();
    void otherPressesDragNothing();
    void dragOutOfTheWindowPlaysOnceAndLoopsNothing_data();
    void dragOutOfTheWindowPlaysOnceAndLoopsNothing();

    void dropsAnywhereReachTheWindow();
    void dragMovesReadTheDataOnce_data();
    void dragMovesReadTheDataOnce();
    void droppedFolderIsOpened_data();
    void droppedFolderIsOpened();
    void droppedWavIsSelectedWithoutTouchingPlayback_data();
    void droppedWavIsSelectedWithoutTouchingPlayback();
    void droppedWavWrittenAfterTheListWasReadIsSelected();
    void everythingElseIsRefused_data();
    void everythingElseIsRefused();
    void refusedFolderShowsTheErrorBox_data();
    void refusedFolderShowsTheErrorBox();

private:
    /// Makes the folder @p name (bytes) in the scratch folder; returns its path.
    QString makeFolder(const QByteArray &name);
    /// Writes a short WAV file at @p relative (bytes) in the scratch folder.
    QString makeWav(const QByteArray &relative);
    QByteArray scratchBytes() const { return NativeName::toNative(m_env->path()); }
    /// Sends a drag's enter and move and then its drop to the main window, as Qt does for
    /// a drop on it; returns whether the drag was accepted, all three times.
    bool dropOnWindow(const QMimeData *data, Qt::DropActions actions = Qt::CopyAction,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::DropAction *taken = nullptr);
    /// Whether the window would take a drag of @p data (its enter and move events).
    bool windowTakesDrag(const QMimeData *data, Qt::DropActions actions = Qt::CopyAction);

    std::unique_ptr<RecordingFileList> m_list;
};

void DragDropTest::init()
{
    createEnvironment();
    openMainForm();
    QVERIFY(showMainForm());
}

void DragDropTest::cleanup()
{
    // The widgets go before the files they show, and the files before tearDown() ends the
    // environment.
    m_list.reset();
    m_form.reset();
    // QTemporaryDir removes by decoded names, which do not reach these files.
    NativeFiles::removeContents(scratchBytes());
    tearDown();
}

// mkdir() makes one level, so the parent must exist, and a name already there is an error.
// qFatal() ends the whole test program, so callers need not check the result.
QString DragDropTest::makeFolder(const QByteArray &name)
{
    const QByteArray path = scratchBytes() + '/' + name;
    if (::mkdir(path.constData(), 0755) != 0)
        qFatal("cannot make the folder %s", path.constData());
    return NativeName::fromNative(path);
}

// Writes WAV bytes whatever the name ends in; one caller uses it for names that must be refused,
// such as notes.txt.
QString DragDropTest::makeWav(const QByteArray &relative)
{
    const QByteArray path = scratchBytes() + '/' + relative;
    if (!NativeFiles::write(path, WavFixture::shortWavBytes()))
        qFatal("cannot write %s", path.constData());
    return NativeName::fromNative(path);
}

// Sends no drop, so the drag is left hanging. Drag events start out ignored, so one that no
// handler accepts counts as a refusal. QApplication passes a move on to the widget that took the
// enter, so the enter has to come first.
bool DragDropTest::windowTakesDrag(const QMimeData *data, Qt::DropActions actions)
{
    const QPoint point = m_form->rect().center();
    QDragEnterEvent enter(point, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    QDragMoveEvent move(point, actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &move);
    return enter.isAccepted() && move.isAccepted();
}

bool DragDropTest::dropOnWindow(const QMimeData *data, Qt::DropActions actions,
    Qt::KeyboardModifiers modifiers, Qt::DropAction *taken)
{
    const QPoint point = m_form->rect().center();
    QDragEnterEvent enter(point, actions, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(m_form.get(), &enter);
    QDragMoveEvent move(point, actions, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(m_form.get(), &move);
    QDropEvent drop(point, actions, data, Qt::NoButton, modifiers);
    QApplication::sendEvent(m_form.get(), &drop);
    // Read after the handlers have run, as they may change the action Qt proposed.
    if (taken)
        *taken = drop.dropAction();
    return enter.isAccepted() && move.isAccepted() && drop.isAccepted();
}

void DragDropTest::dragDataCarriesTheExactPath_data()
{
    addAwkwardNames();
}

void DragDropTest::dragDataCarriesTheExactPath()
{
    QFETCH(QByteArray, name);
    // None of this is created on disk: the data is built from the path alone. The folder part has
    // awkward bytes too, so the escaping must cover the whole path.
    const QByteArray bytes = scratchBytes() + "/dir\xfe #%/" + name;
    const QString path = NativeName::fromNative(bytes);

    const std::unique_ptr<QMimeData> data(fileDragData(path));

    const QByteArray list = data->data(kUriList);
    QVERIFY2(list.startsWith("file:///"), list.constData());
    // Exactly one entry with its line end. A bare line feed or carriage return from the name would
    // pass here; the loop below catches it.
    QVERIFY2(list.endsWith("\r\n") && list.count("\r\n") == 1, list.constData());
    const QByteArray url = list.chopped(2);
    for (const char byte : url)
        QVERIFY2(byte > ' ' && byte < 127, list.constData()); // printable ASCII, no blank
    // Decoded by hand, as any other program reads it.
    QCOMPARE(QByteArray::fromPercentEncoding(url.mid(int(sizeof "file://") - 1)), bytes);
    // And as this program reads a drop.
    const QList<QString> paths = pathsFromDropData(data.get());
    QCOMPARE(paths.size(), 1);
    QCOMPARE(NativeName::toNative(paths.first()), bytes);
    QCOMPARE(data->data(QStringLiteral("text/plain")), bytes);
}

void DragDropTest::dropDataFromOtherPrograms_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QList<QByteArray>>("paths");

    using Paths = QList<QByteArray>;
    // clang-format off
    QTest::newRow("file URL") << QByteArray("file:///tmp/a%20b.wav\r\n") << Paths { "/tmp/a b.wav" };
    QTest::newRow("without the last line end") << QByteArray("file:///x.wav") << Paths { "/x.wav" };
    QTest::newRow("line feeds only") << QByteArray("file:///x.wav\nfile:///y.wav\n") << Paths { "/x.wav", "/y.wav" };
    // localhost names this computer, like an empty host. %FF decodes to a single byte that is not
    // UTF-8 and must survive as it is.
    QTest::newRow("localhost") << QByteArray("file://localhost/x%FF.wav\r\n") << Paths { "/x\xff.wav" };
    QTest::newRow("scheme in capitals") << QByteArray("FILE:///x.wav\r\n") << Paths { "/x.wav" };
    QTest::newRow("short form") << QByteArray("file:/x.wav\r\n") << Paths { "/x.wav" };
    QTest::newRow("comment line") << QByteArray("# from a file manager\r\nfile:///x.wav\r\n") << Paths { "/x.wav" };
    // An unescaped # starts a fragment, which is cut off; a # that belongs to a file name arrives
    // as %23.
    QTest::newRow("fragment is not part of the path") << QByteArray("file:///x.wav#t=3\r\n") << Paths { "/x.wav" };
    QTest::newRow("web address") << QByteArray("http://example.org/x.wav\r\n") << Paths {};
    QTest::newRow("another computer") << QByteArray("file://far.example.org/x.wav\r\n") << Paths {};
    // One entry that is not a local file empties the whole result, so a caller cannot take half a
    // drop for all of it.
    QTest::newRow("one of two remote") << QByteArray("file:///x.wav\r\nsftp://far/y.wav\r\n") << Paths {};
    // A NUL would end the path early in system calls, which would then see just /x, so the entry
    // yields no path.
    QTest::newRow("escaped NUL") << QByteArray("file:///x%00.wav\r\n") << Paths {};
    QTest::newRow("empty list") << QByteArray("\r\n") << Paths {};
    // clang-format on
}

void DragDropTest::dropDataFromOtherPrograms()
{
    QFETCH(QByteArray, list);
    QFETCH(QList<QByteArray>, paths);
    const auto data = uriListData(list);
    QList<QByteArray> found;
    for (const QString &path : pathsFromDropData(data.get()))
        found.append(NativeName::toNative(path));
    QCOMPARE(found, paths);
}

void DragDropTest::moveBeyondTheDragDistanceDragsThePressedFileOnce_data()
{
    QTest::addColumn<int>("distance"); // in steps of the platform's drag distance, per mille
    QTest::addColumn<int>("drags");

    // Counted in whole pixels: with a drag distance of 10, 999 gives 10 * 999 / 1000 = 9, one
    // pixel short, and 8000 gives 80.
    QTest::newRow("just short of the drag distance") << 999 << 0;
    QTest::newRow("the drag distance") << 1000 << 1;
    QTest::newRow("across other rows") << 8000 << 1;
}

void DragDropTest::moveBeyondTheDragDistanceDragsThePressedFileOnce()
{
    QFETCH(int, distance);
    QFETCH(int, drags);
    const QByteArray name("bad\xff #1.wav");
    makeWav(name);
    makeWav("b.wav");
    makeWav("c.wav");
    m_list = std::make_unique<RecordingFileList>();
    m_list->resize(200, 240);
    m_list->setDirectory(m_env->path());
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    QWidget *viewport = m_list->viewport();
    QSignalSpy clicks(m_list.get(), &TFileListBox::Click);
    QSignalSpy mouseUps(m_list.get(), &TFileListBox::MouseUp);

    // The middle row, "bad…" between "b.wav" and "c.wav".
    const QPoint start = m_list->visualRect(m_list->model()->index(1, 0)).center();
    const QString pressed = FolderPath::child(m_env->path(), m_list->Item(1));
    QCOMPARE(NativeName::toNative(m_list->Item(1)), name);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // The press alone counts as the click, before any movement.
    QCOMPARE(clicks.count(), 1);
    // Straight down, in two steps, the button held all the way.
    const int total = QApplication::startDragDistance() * distance / 1000;
    // With a drag distance of 10 the steps are 5 and 10 in the second row, so the drag starts at
    // the last step. In the third they are 40 and 80, both far enough, so a second drag would show
    // up here.
    for (const int step : { total / 2, total }) {
        const QPoint at = start + QPoint(0, step);
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    const QPoint end = start + QPoint(0, total);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);

    QCOMPARE(m_list->dragged.size(), drags);
    if (drags > 0) {
        // The file under the press is the one dragged, even if the pointer has crossed other rows
        // by then.
        QCOMPARE(NativeName::toNative(m_list->dragged.first()), NativeName::toNative(pressed));
        QVERIFY(m_list->draggingDuringDrag);
    }
    QVERIFY(!m_list->dragging());
    // The press played the file; neither the drag nor the release starts anything more.
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(m_list->ItemIndex(), 1);
    QCOMPARE(mouseUps.count(), 1);
    QCOMPARE(mouseUps.first().at(0).value<Qt::MouseButton>(), Qt::LeftButton);
}

void DragDropTest::otherPressesDragNothing_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("onRow");

    QTest::newRow("right button on a row") << Qt::RightButton << true;
    QTest::newRow("middle button on a row") << Qt::MiddleButton << true;
    QTest::newRow("left button below the rows") << Qt::LeftButton << false;
}

void DragDropTest::otherPressesDragNothing()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, onRow);
    makeWav("a.wav");
    m_list = std::make_unique<RecordingFileList>();
    m_list->resize(200, 240);
    m_list->setDirectory(m_env->path());
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    QWidget *viewport = m_list->viewport();
    QSignalSpy clicks(m_list.get(), &TFileListBox::Click);

    // With one file the list has a single row at the top, so the point at y = 200 in a height of
    // 240 lies on none.
    const QPoint start
        = onRow ? m_list->visualRect(m_list->model()->index(0, 0)).center() : QPoint(20, 200);
    QTest::mousePress(viewport, button, {}, start);
    // Four times the drag distance, so the button or the empty spot, not a short move, is what
    // prevents the drag.
    const QPoint at = start + QPoint(QApplication::startDragDistance() * 4, 0);
    QMouseEvent move(
        QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, button, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, button, {}, at);

    QVERIFY(m_list->dragged.isEmpty());
    QCOMPARE(clicks.count(), 0);
}

void DragDropTest::dragOutOfTheWindowPlaysOnceAndLoopsNothing_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("looping");

    QTest::newRow("left: plays once at the press") << Qt::LeftButton << 1 << false;
    QTest::newRow("right: loops at the release, as a right click") << Qt::RightButton << 0 << true;
}

// The whole window, its own handlers and a real drag: the offscreen platform ends a drag at
// once, as if it were dropped nowhere.
void DragDropTest::dragOutOfTheWindowPlaysOnceAndLoopsNothing()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, clicks);
    QFETCH(bool, looping);
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("a real drag waits for the user's drop here");
    showFiles(5);
    TFileListBox *list = m_form->FileListBox1;
    QWidget *viewport = list->viewport();
    QSignalSpy clickSpy(list, &TFileListBox::Click);

    const QPoint start = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mousePress(viewport, button, {}, start);
    const QPoint at = start + QPoint(0, QApplication::startDragDistance() * 3);
    QMouseEvent move(
        QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, button, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // The drag has already come and gone inside sendEvent(), as its exec() returns at once on this
    // platform.
    QVERIFY(!list->dragging());
    QTest::mouseRelease(viewport, button, {}, at);

    QCOMPARE(clickSpy.count(), clicks);
    QCOMPARE(m_form->LoopMode, looping);
    QVERIFY(m_form->MediaPlayer1->isOpen());
    // The right button's release picks the row under the pointer, as a right click does.
    const int played = looping ? 3 : 1;
    // Confirms that the pointer ended two rows below the press, on row 3. The left button keeps
    // the file of the press, row 1, while the right one takes the row under the release. If the
    // row height changes, the distance above needs adjusting.
    QCOMPARE(list->ItemAtPos(at, true), 3);
    QCOMPARE(m_form->MediaPlayer1->FileName(), path(fileName(played)));
}

// Qt hands a drag to the innermost widget under it that takes drops, else to none: every
// part of the window must leave it to the window.
void DragDropTest::dropsAnywhereReachTheWindow()
{
    QVERIFY(m_form->acceptDrops());
    const QWidget *parts[] = { m_form->FileListBox1->viewport(),
        m_form->DirectoryListBox1->viewport(), m_form->DriveComboBox1, m_form->SBRename };
    for (const QWidget *part : parts) {
        const QPoint point = part->mapTo(m_form.get(), part->rect().center());
        // Repeats by hand how Qt picks the target: start at the innermost widget under the point
        // and climb until one accepts drops or the window is reached. A child that accepts drops
        // would be found first and fail the comparison.
        QWidget *target = m_form->childAt(point);
        while (target && !target->isWindow() && !target->acceptDrops())
            target = target->parentWidget();
        if (target && !target->acceptDrops())
            target = nullptr;
        QCOMPARE(target, m_form.get());
    }
}

void DragDropTest::dragMovesReadTheDataOnce_data()
{
    QTest::addColumn<QByteArray>("list"); // the drag's uri-list; "@" the scratch folder
    QTest::addColumn<bool>("taken");
    QTest::newRow("a folder") << QByteArray("file://@/takes\r\n") << true;
    QTest::newRow("a WAV file") << QByteArray("file://@/a.wav\r\n") << true;
    QTest::newRow("a text file") << QByteArray("file://@/notes.txt\r\n") << false;
    QTest::newRow("two folders") << QByteArray("file://@/takes\r\nfile://@/takes\r\n") << false;
}

// Another program's drag may carry a list of a million lines, fetched from that program
// on each read: it is read as the drag enters, not again on each move of the mouse. The
// next drag, which may come in the same data object, is read afresh.
void DragDropTest::dragMovesReadTheDataOnce()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, taken);
    makeFolder("takes");
    makeWav("a.wav");
    QVERIFY(NativeFiles::write(scratchBytes() + "/notes.txt", "text"));
    CountingMimeData data;
    data.setData(QStringLiteral("text/uri-list"), list.replace('@', scratchBytes()));

    const QPoint centre = m_form->rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &enter);
    QCOMPARE(enter.isAccepted(), taken);
    // How often one enter reads is left open; what counts is that it reads at all, and that the
    // moves add nothing.
    const int readsOnEnter = data.reads();
    QVERIFY(readsOnEnter > 0);
    for (int i = 0; i < 50; ++i) {
        // The offsets i % 7 and i % 5 repeat after 35 moves, but two moves in a row differ in
        // position, so none can pass for a pointer standing still.
        QDragMoveEvent move(
            centre + QPoint(i % 7, i % 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_form.get(), &move);
        QCOMPARE(move.isAccepted(), taken);
    }
    QCOMPARE(data.reads(), readsOnEnter);
    // Ends the drag, as Qt does for the target it last accepted.
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_form.get(), &drop);
    QCOMPARE(drop.isAccepted(), taken);

    // The next drag: the same object, now holding the folder.
    data.setData(QStringLiteral("text/uri-list"), "file://" + scratchBytes() + "/takes\r\n");
    // In the refused rows a remembered answer would refuse this drag as well, and in the WAV row
    // it would open the wrong folder, so the enter must read anew although the object's address is
    // the same.
    QVERIFY(dropOnWindow(&data));
    QCOMPARE(NativeName::toNative(m_form->FileListBox1->Directory()), scratchBytes() + "/takes");
}

void DragDropTest::droppedFolderIsOpened_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("takes");
    QTest::newRow("blanks and hash") << QByteArray("best #1 takes");
    QTest::newRow("invalid UTF-8") << QByteArray("dir\xff");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9");
    QTest::newRow("newline") << QByteArray("two\nlines");
}

void DragDropTest::droppedFolderIsOpened()
{
    QFETCH(QByteArray, name);
    const QString folder = makeFolder(name);
    makeWav(name + "/inside.wav");
    makeWav("outside.wav");
    // The form read the scratch folder before these files were made. After this its list holds
    // outside.wav alone, as the new folder is no file.
    m_form->FileListBox1->rereadFolder();
    QCOMPARE(m_form->FileListBox1->Count(), 1);

    const std::unique_ptr<QMimeData> data(fileDragData(folder));
    Qt::DropAction taken = Qt::IgnoreAction;
    QVERIFY(dropOnWindow(data.get(), Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, &taken));

    QCOMPARE(taken, Qt::CopyAction);
    QCOMPARE(m_form->DirectoryListBox1->Directory(), folder);
    QCOMPARE(m_form->FileListBox1->Directory(), folder);
    QCOMPARE(m_form->FileListBox1->Count(), 1);
    QCOMPARE(m_form->FileListBox1->Item(0), QStringLiteral("inside.wav"));
    QCOMPARE(m_form->FileListBox1->ItemIndex(), -1);
    QCOMPARE(NativeName::toNative(FolderPath::current()), NativeName::toNative(folder));
    QVERIFY(playbackHalted());
}

void DragDropTest::droppedWavIsSelectedWithoutTouchingPlayback_data()
{
    addAwkwardNames();
    // The extension is matched without regard to case.
    QTest::newRow("capitals") << QByteArray("LOUD.WAV");
}

void DragDropTest::droppedWavIsSelectedWithoutTouchingPlayback()
{
    QFETCH(QByteArray, name);
    showFiles(2);
    // A right click loops the first file; the drop must leave it looping.
    const QPoint row
        = m_form->FileListBox1->visualRect(m_form->FileListBox1->model()->index(0, 0)).center();
    m_form->FileListBox1MouseUp(m_form->FileListBox1, Qt::RightButton, {}, row.x(), row.y());
    QVERIFY(m_form->LoopMode);
    QVERIFY(m_form->MediaPlayer1->isOpen());
    const QString playing = m_form->MediaPlayer1->FileName();
    QCOMPARE(playing, path(fileName(0)));

    const QString folder = makeFolder("sub");
    // The neighbours make a list of three, so the dropped file has to be found by name; in a list
    // of one it could be right by chance.
    makeWav("sub/a.wav");
    const QString dropped = makeWav("sub/" + name);
    makeWav("sub/z.wav");
    const std::unique_ptr<QMimeData> data(fileDragData(dropped));
    // Shift asks for a move: the window takes a copy, so the other program keeps its file.
    Qt::DropAction taken = Qt::IgnoreAction;
    QVERIFY(dropOnWindow(data.get(), Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, &taken));

    QCOMPARE(taken, Qt::CopyAction);
    QCOMPARE(m_form->DirectoryListBox1->Directory(), folder);
    QCOMPARE(m_form->FileListBox1->Count(), 3);
    QCOMPARE(NativeName::toNative(m_form->FileListBox1->FileName()), NativeName::toNative(dropped));
    QVERIFY(m_form->LoopMode);
    QVERIFY(m_form->MediaPlayer1->isOpen());
    QCOMPARE(m_form->MediaPlayer1->FileName(), playing);
}

void DragDropTest::droppedWavWrittenAfterTheListWasReadIsSelected()
{
    showFiles(3);
    const QString late = makeWav("late.wav");
    // The list on screen does not know the new file yet; the drop has to read the folder again to
    // find it.
    QCOMPARE(m_form->FileListBox1->Count(), 3);
    const std::unique_ptr<QMimeData> data(fileDragData(late));

    QVERIFY(dropOnWindow(data.get()));

    QCOMPARE(m_form->FileListBox1->Count(), 4);
    QCOMPARE(m_form->FileListBox1->FileName(), late);
    QVERIFY(playbackHalted());
}

void DragDropTest::everythingElseIsRefused_data()
{
    QTest::addColumn<QByteArray>("list"); // "@" stands for the scratch folder
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("actions");

    const int copy = Qt::CopyAction;
    // clang-format off
    QTest::newRow("not a WAV file") << QByteArray("file://@/notes.txt\r\n") << QString() << copy;
    QTest::newRow("WAV only inside the name") << QByteArray("file://@/x.wav.txt\r\n") << QString() << copy;
    QTest::newRow("two WAV files") << QByteArray("file://@/a.wav\r\nfile://@/b.wav\r\n") << QString() << copy;
    QTest::newRow("a folder and a file") << QByteArray("file://@/sub\r\nfile://@/a.wav\r\n") << QString() << copy;
    QTest::newRow("missing WAV file") << QByteArray("file://@/gone.wav\r\n") << QString() << copy;
    // The name fits, but it is no regular file; opening a pipe to read would block until some
    // program opens it to write.
    QTest::newRow("pipe named like a WAV file") << QByteArray("file://@/pipe.wav\r\n") << QString() << copy;
    QTest::newRow("web address") << QByteArray("https://example.org/a.wav\r\n") << QString() << copy;
    // After the placeholder is filled in, the path names a file that is really here, a.wav; the
    // host alone makes the entry remote.
    QTest::newRow("another computer's file") << QByteArray("file://far.example.org@/a.wav\r\n") << QString() << copy;
    // A path as plain text without a uri-list is not a file drop, though the file exists.
    QTest::newRow("text only") << QByteArray() << QStringLiteral("@/a.wav") << copy;
    // A good file, refused for its action: the window takes copies, and the source offers none.
    QTest::newRow("move only") << QByteArray("file://@/a.wav\r\n") << QString() << int(Qt::MoveAction);
    // clang-format on
}

void DragDropTest::everythingElseIsRefused()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, text);
    QFETCH(int, actions);
    showFiles(2, 1);
    // Made after the list was read, so it still shows two files. The Count() check at the end
    // would give more if a refused drop had read the folder again.
    makeWav("a.wav");
    makeWav("b.wav");
    makeWav("x.wav.txt");
    makeWav("notes.txt");
    makeFolder("sub");
    QCOMPARE(::mkfifo((scratchBytes() + "/pipe.wav").constData(), 0644), 0);
    const QString folder = m_form->FileListBox1->Directory();
    QMimeData data;
    // The placeholder becomes the percent-encoded scratch path with its slashes kept. An empty
    // list sets no data, so the text row carries no uri-list at all.
    if (!list.isEmpty())
        data.setData(kUriList, list.replace('@', QUrl::toPercentEncoding(m_env->path(), "/")));
    if (!text.isEmpty())
        data.setText(text.replace(u'@', m_env->path()));

    ModalAnswerer answerer;
    QVERIFY(!windowTakesDrag(&data, Qt::DropActions(actions)));
    QVERIFY(!dropOnWindow(&data, Qt::DropActions(actions)));
    // Gives a box that was put off to the event loop the chance to open before the check.
    QCoreApplication::processEvents();

    QVERIFY(answerer.seen().isEmpty());
    QCOMPARE(m_form->DirectoryListBox1->Directory(), folder);
    QCOMPARE(m_form->FileListBox1->Count(), 2);
    QCOMPARE(m_form->FileListBox1->ItemIndex(), 1);
    QVERIFY(playbackHalted());
}

void DragDropTest::refusedFolderShowsTheErrorBox_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("removed after the drag came in") << "vanished" << "File not found.";
    QTest::newRow("closed to the user") << "protected" << "File access denied.";
    // clang-format on
}

void DragDropTest::refusedFolderShowsTheErrorBox()
{
    QFETCH(QString, cause);
    QFETCH(QString, message);
    showFiles(2, 1);
    const QString folder = makeFolder("sub");
    const QByteArray folderBytes = NativeName::toNative(folder);
    const std::unique_ptr<QMimeData> data(fileDragData(folder));
    std::unique_ptr<DroppedFileRights> rights;
    if (cause == QLatin1String("protected")) {
        // The folder is in plain sight, only closed.
        ::chmod(scratchBytes().constData(), 0755);
        ::chmod(folderBytes.constData(), 0);
        // Held over the drag and the drop, which must run without the rights that let root into a
        // closed folder.
        rights = std::make_unique<DroppedFileRights>();
        // Tries the folder first: if it opens in spite of mode 0, the refusal cannot be brought
        // about and the row is skipped.
        const int probe = ::open(folderBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (probe >= 0) {
            ::close(probe);
            QSKIP("permission bits do not apply to this process");
        }
    }
    // A closed folder is still accepted while it is dragged over; the error comes with the drop.
    QVERIFY(windowTakesDrag(data.get()));
    if (cause == QLatin1String("vanished"))
        QCOMPARE(::rmdir(folderBytes.constData()), 0);

    ModalAnswerer answerer;
    answerer.answerKey(Qt::Key_Return);
    QVERIFY(!dropOnWindow(data.get()));
    QVERIFY(answerer.waitAllAnswered());
    // The rights return before the folder is opened again, so that cleanup can empty it.
    rights.reset();
    ::chmod(folderBytes.constData(), 0755);

    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().at(0).title, QStringLiteral("Tunewren"));
    QCOMPARE(answerer.seen().at(0).text, message);
    // A refused folder leaves both lists, the selection and the working folder as showFiles() left
    // them.
    QCOMPARE(m_form->DirectoryListBox1->Directory(), m_env->path());
    QCOMPARE(m_form->FileListBox1->Count(), 2);
    QCOMPARE(m_form->FileListBox1->ItemIndex(), 1);
    QCOMPARE(FolderPath::current(), m_env->path());
}

QTEST_MAIN(DragDropTest)
#include "tst_dragdrop.moc"
