// SPDX-License-Identifier: GPL-3.0-or-later
// Every file operation of the program, failing at every step it takes: the settings
// write, delete, rename, move within and across volumes, and copy. The faults come from
// tests/faultinject, which makes the Nth open, read, write, fsync, close, rename, link,
// unlink or ftruncate on the case's own folders fail with a chosen errno. After each:
// a failure is reported with its message, or the operation is wholly done; the source
// is whole; no temporary file is left; the settings file is old or new, never torn; no
// descriptor is left open.
#include "FaultInjection.h"

#include "app/mainform/MainForm.h"
#include "commands/ProgressForm.h"
#include "platform/browsers/FileListBox.h"
#include "platform/errors/EInOutError.h"
#include "platform/errors/SystemErrorText.h"
#include "platform/files/FileOperations.h"
#include "platform/forms/Application.h"
#include "platform/forms/BitBtn.h"
#include "platform/ini/IniFile.h"
#include "settings/Options.h"
#include "support/FileCommandAnswers.h"
#include "support/FileContents.h"
#include "support/ModalAnswerer.h"
#include "support/ScratchMount.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>

namespace {

enum Operation {
    SettingsUpdate, // tunewren.ini exists and gets a new value
    SettingsCreate, // the first write makes tunewren.ini
    Delete,
    Rename,
    RenameByLink, // a file system whose rename cannot refuse to replace
    MoveWithinVolume,
    MoveAcrossVolumes,
    Copy,
    CopyOverExisting, // the destination folder holds a file of that name
    CopyWithoutUnnamedFiles, // a file system that refuses O_TMPFILE: a hidden name instead
    CopyOverExistingWithoutUnnamedFiles,
};

const char *const kSettingsFile = "tunewren.ini";
const QByteArray kOldSettings = "[Options]\r\nEditor=/old/editor\r\nLoop=1\r\n";
const QByteArray kOldCopy = "an older recording of that name";

/// Bytes that differ from block to block, a little over two copy blocks and a partial one.
QByteArray sourceBytes()
{
    return pattern(FileOperations::kCopyBlockSize * 2 + 777);
}

QString errorName(int error)
{
    switch (error) {
    case FAULTINJECT_SHORT_WRITE:
        return QStringLiteral("short write");
    case EIO:
        return QStringLiteral("EIO");
    case EACCES:
        return QStringLiteral("EACCES");
    case ENOSPC:
        return QStringLiteral("ENOSPC");
    case EXDEV:
        return QStringLiteral("EXDEV");
    default:
        return QString::number(error);
    }
}

/// The message the error box shows (without its full stop) for an I/O error of @p error.
QString inOutMessage(int error)
{
    switch (error) {
    case FAULTINJECT_SHORT_WRITE:
        return QStringLiteral("Disk full");
    case EACCES:
        return QStringLiteral("File access denied");
    default:
        return QStringLiteral("I/O error %1").arg(error);
    }
}

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

/// Every file below @p folder, hidden ones too, with its bytes.
QMap<QString, QByteArray> filesBelow(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(QDir(folder).relativeFilePath(path),
            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

/// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

QString describe(const QMap<QString, QByteArray> &files)
{
    QStringList parts;
    for (auto it = files.begin(); it != files.end(); ++it)
        parts << QStringLiteral("%1 (%2 bytes)").arg(it.key()).arg(it.value().size());
    return parts.join(QStringLiteral(", "));
}

/// One run of one operation in folders of its own.
class Scene {
public:
    explicit Scene(Operation operation)
        : m_operation(operation)
    {
        switch (operation) {
        case SettingsUpdate:
            writeFile(m_env.configHome() + u'/' + QLatin1String(kSettingsFile), kOldSettings);
            break;
        case SettingsCreate:
            break;
        case MoveAcrossVolumes:
            m_env.createFolder(QStringLiteral("other"));
            m_mount = std::make_unique<ScratchMount>(path(QStringLiteral("other")), 1 << 20);
            m_env.createFile(QStringLiteral("a.wav"), sourceBytes());
            break;
        case CopyOverExisting:
        case CopyOverExistingWithoutUnnamedFiles:
            m_env.createFile(QStringLiteral("other/a.wav"), kOldCopy);
            m_env.createFile(QStringLiteral("a.wav"), sourceBytes());
            break;
        default:
            m_env.createFolder(QStringLiteral("other"));
            m_env.createFile(QStringLiteral("a.wav"), sourceBytes());
            break;
        }
    }

    /// Why the scene cannot be set up here; empty when it can.
    QString whyNot() const
    {
        return m_mount && !m_mount->isMounted() ? m_mount->whyNot() : QString();
    }

    /// The folder the operation works in: the faults count calls on it only.
    QString watched() const { return isSettings() ? m_env.configHome() : m_env.path(); }

    QMap<QString, QByteArray> files() const { return filesBelow(watched()); }

    /// Runs the operation: nothing when it succeeded, else the message it ends with.
    std::optional<QString> run()
    {
        const QString a = path(QStringLiteral("a.wav"));
        try {
            switch (m_operation) {
            case SettingsUpdate:
            case SettingsCreate:
                TIniFile(QLatin1String(kSettingsFile))
                    .WriteString(QStringLiteral("Options"), QStringLiteral("Editor"),
                        QStringLiteral("/new/editor"));
                return std::nullopt;
            case Delete:
                FileOperations::DeleteFile(a);
                return std::nullopt;
            case Rename:
            case RenameByLink:
                if (!FileOperations::MoveFile(a, path(QStringLiteral("b.wav"))))
                    return QStringLiteral("Couldn't rename file.");
                return std::nullopt;
            case MoveWithinVolume:
            case MoveAcrossVolumes:
                if (!FileOperations::MoveFile(a, path(QStringLiteral("other/a.wav"))))
                    return QStringLiteral("Couldn't move file!");
                return std::nullopt;
            case Copy:
            case CopyOverExisting:
            case CopyWithoutUnnamedFiles:
            case CopyOverExistingWithoutUnnamedFiles:
                if (!FileOperations::CopyFileInBlocks(a, path(QStringLiteral("other/a.wav"))))
                    return QStringLiteral("cancelled");
                return std::nullopt;
            }
        } catch (const Exception &error) {
            return error.message();
        }
        return std::nullopt;
    }

    bool isSettings() const
    {
        return m_operation == SettingsUpdate || m_operation == SettingsCreate;
    }

private:
    QString path(const QString &relative) const { return m_env.path() + u'/' + relative; }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    Operation m_operation;
    TestEnvironment m_env;
    std::unique_ptr<ScratchMount> m_mount;
};

/// Faults that stand for the file system the operation meets, not for the step tested.
void armSetting(Operation operation)
{
    if (operation == RenameByLink)
        faultinject_arm("rename", FAULTINJECT_EVERY_CALL, EINVAL);
    if (operation == CopyWithoutUnnamedFiles || operation == CopyOverExistingWithoutUnnamedFiles)
        faultinject_refuse_open_flags(O_TMPFILE, EOPNOTSUPP);
}

} // namespace

class TestFaultInjection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void faultAtEveryStep_data();
    void faultAtEveryStep();

    void commandShowsTheMessage_data();
    void commandShowsTheMessage();

    void longTransferCancelled_data();
    void longTransferCancelled();
};

void TestFaultInjection::cleanup()
{
    faultinject_reset();
    faultinject_watch(nullptr);
}

void TestFaultInjection::faultAtEveryStep_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("error");

    struct Steps {
        Operation operation;
        const char *name;
        QStringList steps;
    };
    const QList<Steps> operations = {
        { SettingsUpdate, "settings write",
            { "open", "read", "write", "fsync", "close", "link", "rename" } },
        { SettingsCreate, "first settings write",
            { "open", "write", "fsync", "close", "link", "rename" } },
        { Delete, "delete", { "unlink" } },
        { Rename, "rename", { "rename" } },
        { RenameByLink, "rename by link", { "link", "unlink" } },
        { MoveWithinVolume, "move", { "rename" } },
        { MoveAcrossVolumes, "move across volumes",
            { "rename", "open", "read", "write", "fsync", "close", "link", "unlink" } },
        { Copy, "copy", { "open", "read", "write", "fsync", "close", "link" } },
        { CopyOverExisting, "copy over a file",
            { "open", "read", "write", "fsync", "close", "link", "rename" } },
        { CopyWithoutUnnamedFiles, "copy without unnamed files",
            { "open", "read", "write", "fsync", "close", "rename" } },
        { CopyOverExistingWithoutUnnamedFiles, "copy over a file without unnamed files",
            { "open", "read", "write", "fsync", "close", "rename" } },
    };
    auto errorsFor = [](const QString &step) -> QList<int> {
        if (step == QLatin1String("write"))
            return { EIO, ENOSPC, FAULTINJECT_SHORT_WRITE };
        if (step == QLatin1String("read"))
            return { EIO };
        if (step == QLatin1String("fsync") || step == QLatin1String("close"))
            return { EIO, ENOSPC };
        if (step == QLatin1String("rename"))
            return { EIO, EACCES, EXDEV };
        return { EIO, EACCES, ENOSPC };
    };
    for (const Steps &entry : operations) {
        for (const QString &step : entry.steps) {
            for (int error : errorsFor(step)) {
                QTest::addRow(
                    "%s, %s, %s", entry.name, qPrintable(step), qPrintable(errorName(error)))
                    << int(entry.operation) << step << error;
            }
        }
    }
}

void TestFaultInjection::faultAtEveryStep()
{
    QFETCH(int, operation);
    QFETCH(QString, step);
    QFETCH(int, error);
    const auto op = Operation(operation);
    const QByteArray family = step.toLatin1();

    // A run without the fault: how often the step is taken, and what the folder then holds.
    int calls = 0;
    int firedBySetting = 0;
    QMap<QString, QByteArray> before;
    QMap<QString, QByteArray> after;
    {
        Scene scene(op);
        if (!scene.whyNot().isEmpty())
            QSKIP(qPrintable(scene.whyNot()));
        before = scene.files();
        faultinject_watch(QFile::encodeName(scene.watched()).constData());
        faultinject_reset();
        armSetting(op);
        const std::optional<QString> failure = scene.run();
        calls = faultinject_count(family.constData());
        firedBySetting = faultinject_fired();
        faultinject_reset();
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        after = scene.files();
    }
    QVERIFY2(calls > 0, "the operation no longer takes this step");

    for (int nth = 1; nth <= calls; ++nth) {
        const QString where = QStringLiteral("%1 #%2 of %3").arg(step).arg(nth).arg(calls);
        Scene scene(op);
        const int descriptors = openDescriptors();
        faultinject_watch(QFile::encodeName(scene.watched()).constData());
        faultinject_reset();
        armSetting(op);
        faultinject_arm(family.constData(), nth, error);
        const std::optional<QString> failure = scene.run();
        const int fired = faultinject_fired() - firedBySetting;
        faultinject_reset();
        faultinject_watch(nullptr);

        QVERIFY2(fired == 1, qPrintable(where + QStringLiteral(": the fault did not fire")));
        QVERIFY2(openDescriptors() == descriptors,
            qPrintable(where + QStringLiteral(": a descriptor was left open")));
        const QMap<QString, QByteArray> files = scene.files();
        if (!failure) {
            // Not reported, so it must be wholly done.
            QVERIFY2(files == after,
                qPrintable(where + QStringLiteral(": reported done, holds ") + describe(files)));
            continue;
        }

        // Reported: with the message the user is meant to see, and nothing lost.
        QString expected;
        switch (op) {
        case SettingsUpdate:
        case SettingsCreate:
            // The file's path, then the system's words; a write that gives nothing more
            // counts as a full disk.
            expected = QStringLiteral("Unable to write to %1: %2")
                           .arg(TIniFile(QLatin1String(kSettingsFile)).FullPath(),
                               systemReason(error == FAULTINJECT_SHORT_WRITE ? ENOSPC : error));
            break;
        case Delete:
        case Copy:
        case CopyOverExisting:
        case CopyWithoutUnnamedFiles:
        case CopyOverExistingWithoutUnnamedFiles:
            expected = inOutMessage(error);
            break;
        case Rename:
        case RenameByLink:
            expected = QStringLiteral("Couldn't rename file.");
            break;
        case MoveWithinVolume:
        case MoveAcrossVolumes:
            expected = QStringLiteral("Couldn't move file!");
            break;
        }
        QVERIFY2(*failure == expected, qPrintable(where + QStringLiteral(": ") + *failure));
        // A failed copy leaves neither a partial file nor a temporary one, and an older
        // file of that name whole.
        QVERIFY2(files == before,
            qPrintable(where + QStringLiteral(": reported failed, holds ") + describe(files)));
    }
}

void TestFaultInjection::commandShowsTheMessage_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // clang-format off
    QTest::newRow("Delete, move into the Trash refused") << "Delete" << "rename" << EACCES << "Tunewren" << "File access denied.";
    QTest::newRow("Delete, move into the Trash I/O error") << "Delete" << "rename" << EIO << "Tunewren" << "I/O error 5.";
    QTest::newRow("Rename, rename refused") << "Rename" << "rename" << EIO << "Error" << "Couldn't rename file.";
    QTest::newRow("Move, rename refused") << "Move" << "rename" << EACCES << "Error" << "Couldn't move file!";
    QTest::newRow("Copy, write fails") << "Copy" << "write" << ENOSPC << "Tunewren" << "I/O error 28.";
    QTest::newRow("Copy, short write") << "Copy" << "write" << FAULTINJECT_SHORT_WRITE << "Tunewren" << "Disk full.";
    QTest::newRow("Copy, link into place fails") << "Copy" << "link" << EIO << "Tunewren" << "I/O error 5.";
    QTest::newRow("Copy, close fails") << "Copy" << "close" << EIO << "Tunewren" << "I/O error 5.";
    // clang-format on
    // "<settings file>" stands for the path of the case's own settings file.
    const QString settingsRefused
        = QStringLiteral("Unable to write to <settings file>: %1.").arg(systemReason(EIO));
    // clang-format off
    QTest::newRow("Options, settings flush fails") << "Options" << "fsync" << EIO << "Tunewren" << settingsRefused;
    QTest::newRow("Options, settings rename fails") << "Options" << "rename" << EIO << "Tunewren" << settingsRefused;
    // clang-format on
}

void TestFaultInjection::commandShowsTheMessage()
{
    QFETCH(QString, command);
    QFETCH(QString, step);
    QFETCH(int, error);
    QFETCH(QString, title);
    QFETCH(QString, text);

    TestEnvironment env;
    QDir::setCurrent(env.path());
    text.replace(QStringLiteral("<settings file>"), env.settingsFile());
    const QString source = env.createFile(QStringLiteral("a.wav"), sourceBytes());
    const QString other = env.createFolder(QStringLiteral("other"));
    TMainForm form;
    TApplication::setMainForm(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.FileListBox1->rereadFolder();
    form.FileListBox1->setItemIndex(0);
    QCOMPARE(form.FileListBox1->FileName(), source);

    ModalAnswerer answerer;
    if (command == QLatin1String("Delete")) {
        answerer.answerButton(QStringLiteral("&Yes"));
    } else if (command == QLatin1String("Rename")) {
        answerer.answer(renameTo(QStringLiteral("b.wav")));
    } else if (command == QLatin1String("Options")) {
        answerer.answer([](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmOptions *>(modal);
            dialog->EditorPath->setText(QStringLiteral("/new/editor"));
            dialog->BitBtn1->click();
        });
    } else {
        answerer.answer(chooseFolder(other));
    }
    answerer.answerButton(QStringLiteral("OK"));

    const bool settings = command == QLatin1String("Options");
    faultinject_watch(QFile::encodeName(settings ? env.configHome() : env.path()).constData());
    faultinject_reset();
    faultinject_arm(step.toLatin1().constData(), 1, error);
    // Through the menu, as the user runs it: the error box is the application's own.
    QAction *item = command == QLatin1String("Delete") ? form.Delete1
        : command == QLatin1String("Rename")           ? form.Rename1
        : command == QLatin1String("Move")             ? form.Move1
        : command == QLatin1String("Copy")             ? form.Copy1
                                                       : form.Options1;
    item->trigger();
    QVERIFY(answerer.waitAllAnswered());
    const int fired = faultinject_fired();
    faultinject_reset();
    faultinject_watch(nullptr);

    QCOMPARE(fired, 1);
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).title, title);
    QCOMPARE(answerer.seen().at(1).text, text);
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), sourceBytes());
}

void TestFaultInjection::longTransferCancelled_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("existing");
    QTest::newRow("copy to a new name") << "Copy" << false;
    QTest::newRow("copy over a file of that name") << "Copy" << true;
    QTest::newRow("move to another volume") << "Move" << false;
    QTest::newRow("rename into a folder on another volume") << "Rename" << false;
}

// A stalled disk stands for a long copy: the window goes on being painted, the progress
// window comes up by itself, and its Cancel leaves both folders as they were.
void TestFaultInjection::longTransferCancelled()
{
    QFETCH(QString, command);
    QFETCH(bool, existing);

    TestEnvironment env;
    QDir::setCurrent(env.path());
    const QString source = env.createFile(QStringLiteral("a.wav"), sourceBytes());
    const QString other = env.createFolder(QStringLiteral("other"));
    std::unique_ptr<ScratchMount> mount;
    if (command != QLatin1String("Copy")) {
        mount = std::make_unique<ScratchMount>(other, 1 << 20);
        if (!mount->isMounted())
            QSKIP(qPrintable(mount->whyNot()));
    }
    if (existing)
        env.createFile(QStringLiteral("other/a.wav"), kOldCopy);
    const QMap<QString, QByteArray> before = filesBelow(env.path());
    TMainForm form;
    TApplication::setMainForm(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.FileListBox1->rereadFolder();
    form.FileListBox1->setItemIndex(0);
    PaintCounter paints(&form);

    ModalAnswerer answerer;
    if (command == QLatin1String("Rename")) {
        // A new name may hold a path, here into the folder on the other volume.
        answerer.answer(renameTo(QStringLiteral("other/a.wav")));
    } else {
        answerer.answer(chooseFolder(other));
    }
    if (existing)
        answerer.answerButton(QStringLiteral("&Yes"));
    bool heldMeanwhile = false;
    bool paintedMeanwhile = false;
    QString shownName;
    answerer.answerProgress([&](QWidget *modal) {
        heldMeanwhile = faultinject_holding() != 0;
        const int painted = paints.count();
        form.update();
        paintedMeanwhile = QTest::qWaitFor([&] { return paints.count() > painted; });
        auto *progress = qobject_cast<TProgressForm *>(modal);
        if (!progress)
            return faultinject_release();
        shownName = progress->Label1->text();
        progress->BitBtn1->click();
        faultinject_release();
    });

    faultinject_watch(QFile::encodeName(env.path()).constData());
    faultinject_reset();
    // The source's first read stalls until the progress window has been answered.
    faultinject_hold("read", 1);
    const QMap<QString, QAction *> actions { { QStringLiteral("Copy"), form.Copy1 },
        { QStringLiteral("Move"), form.Move1 }, { QStringLiteral("Rename"), form.Rename1 } };
    actions.value(command)->trigger();
    QVERIFY(answerer.waitAllAnswered());
    faultinject_reset();
    faultinject_watch(nullptr);

    QCOMPARE(answerer.seen().size(), existing ? 3 : 2);
    QCOMPARE(answerer.seen().last().className, QStringLiteral("TProgressForm"));
    QCOMPARE(answerer.seen().last().title, command);
    QCOMPARE(shownName, QStringLiteral("a.wav"));
    QVERIFY(heldMeanwhile);
    QVERIFY(paintedMeanwhile);
    const QMap<QString, QByteArray> after = filesBelow(env.path());
    QVERIFY2(after == before, qPrintable(describe(after)));
}

QTEST_MAIN(TestFaultInjection)
#include "tst_faultinjection.moc"
