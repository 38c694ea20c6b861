// SPDX-License-Identifier: GPL-3.0-or-later
// Soak run of the real main window: a folder of 500 mixed WAV files (valid, broken and
// empty), thousands of plays in quick succession by arrow keys, loop mode switched by
// right and left clicks, and a delete, a rename and a copy every hundred steps, their
// dialogs answered here. Reports open descriptors, threads and resident memory at the
// start, after a warm-up and at the end, and every window that was not expected.
// Usage: soak_driver [plays, default 10000]. Runs on the offscreen platform with SDL's
// dummy driver (bench/soak.sh sets both).
#include "app/mainform/MainForm.h"
#include "commands/Copyform.h"
#include "commands/Rename.h"
#include "platform/browsers/DirectoryListBox.h"
#include "platform/browsers/FileListBox.h"
#include "platform/forms/Application.h"
#include "platform/forms/BitBtn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sndfile.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kFiles = 500;

struct Usage {
    int descriptors = 0;
    int threads = 0;
    long residentKb = 0;
};

Usage usageNow()
{
    Usage usage;
    usage.descriptors = int(QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                .size());
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Threads:"))
                usage.threads = line.mid(8).trimmed().toInt();
            else if (line.startsWith("VmRSS:"))
                usage.residentKb = line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return usage;
}

void report(const char *when, const Usage &usage)
{
    std::printf("%-22s descriptors %4d   threads %3d   resident %7.1f MB\n", when,
        usage.descriptors, usage.threads, double(usage.residentKb) / 1024.0);
    std::fflush(stdout);
}

bool writeWav(const QString &path, int format, int channels, int rate, int frames)
{
    SF_INFO info {};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    std::unique_ptr<SNDFILE, decltype(&sf_close)> file(
        sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info), &sf_close);
    if (!file)
        return false;
    std::vector<float> samples(std::size_t(frames) * std::size_t(channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(int((i * 37) % 16383) - 8191) / 32768.0f;
    return sf_writef_float(file.get(), samples.data(), frames) == frames;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

/// Of every ten files: six valid ones of several encodings and lengths, three broken in
/// different ways, one empty.
void makeFolder(const QString &folder)
{
    const int formats[] = { SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_U8,
        SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
        SF_FORMAT_WAV | SF_FORMAT_GSM610, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24 };
    const int rates[] = { 44100, 22050, 44100, 48000, 8000, 96000 };
    for (int i = 0; i < kFiles; ++i) {
        const QString path
            = QStringLiteral("%1/%2.wav").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
        const int kind = i % 10;
        if (kind < 6) {
            const int channels = kind == 4 ? 1 : 1 + i % 2;
            // 20 to 400 ms: many end while the run goes on, so loops restart too.
            const int frames = rates[kind] * (20 + (i * 7) % 380) / 1000;
            writeWav(path, formats[kind], channels, rates[kind], frames);
        } else if (kind == 6) {
            writeWav(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 4410);
            QFile file(path);
            file.resize(30); // header cut short
        } else if (kind == 7) {
            writeBytes(path, QByteArray("Not a sound at all, only text.\n").repeated(8));
        } else if (kind == 8) {
            writeWav(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 4410);
            QFile file(path);
            if (file.open(QIODevice::ReadWrite)) {
                file.seek(22);
                file.write(QByteArray("\0\0", 2)); // no channels
            }
        } else {
            writeBytes(path, QByteArray());
        }
    }
}

/// Answers every modal window as it is shown and records what it was.
class Answerer : public QObject {
public:
    QString renameTo;
    QString copyFolder;
    int badFileBoxes = 0;
    int expectedDialogs = 0;
    QStringList unexpected;

    Answerer() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isModal()) {
                QPointer<QDialog> guard(dialog);
                // From a fresh event, so that the modal loop is running when it is answered.
                QTimer::singleShot(0, this, [this, guard] {
                    if (guard)
                        answer(guard);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void answer(QDialog *dialog)
    {
        if (auto *rename = qobject_cast<TRenameForm *>(dialog)) {
            ++expectedDialogs;
            rename->ToName->setText(renameTo);
            rename->BitBtn1->click();
            return;
        }
        if (auto *location = qobject_cast<TMoveForm *>(dialog)) {
            ++expectedDialogs;
            location->DirectoryListBox1->setDirectory(copyFolder);
            location->BitBtn1->click();
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            if (box->windowTitle() == QLatin1String("Tunewren")
                && box->text().startsWith(QLatin1String("Cannot play ")))
                ++badFileBoxes;
            else
                unexpected << box->windowTitle() + QStringLiteral(": ") + box->text();
            box->accept();
            return;
        }
        // The message dialogs: the delete question is the one expected.
        const QString text = dialog->findChild<QWidget *>(QStringLiteral("MessageText"))
            ? dialog->findChild<QWidget *>(QStringLiteral("MessageText"))
                  ->property("text")
                  .toString()
            : QString();
        if (dialog->windowTitle() == QLatin1String("Confirm")
            && text.startsWith(QLatin1String("Delete "))) {
            ++expectedDialogs;
            for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
                if (button->text() == QLatin1String("&Yes")) {
                    button->click();
                    return;
                }
            }
        }
        unexpected << dialog->windowTitle() + QStringLiteral(": ") + text;
        dialog->reject();
    }
};

void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // The offscreen platform says this for every dialog shown; it tells nothing here.
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    TApplication::initializeLook();
    TApplication::setTitle(QStringLiteral("Tunewren"));
    const int plays = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;

    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QTemporaryDir scratch;
    const QString folder = scratch.path() + QStringLiteral("/sounds");
    const QString copies = scratch.path() + QStringLiteral("/copies");
    QDir().mkpath(folder);
    QDir().mkpath(copies);
    makeFolder(folder);
    QDir::setCurrent(folder);

    Answerer answerer;
    answerer.copyFolder = copies;
    const Usage atStart = usageNow();
    report("start", atStart);

    TMainForm form;
    TApplication::setMainForm(&form);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    TFileListBox *list = form.FileListBox1;
    list->rereadFolder();
    list->setFocus();
    list->setItemIndex(0);

    QElapsedTimer clock;
    clock.start();
    Usage afterWarmUp;
    int direction = 1;
    int deletes = 0;
    int renames = 0;
    int copied = 0;
    for (int step = 1; step <= plays; ++step) {
        if (step % 100 == 0) {
            form.Delete1->trigger();
            ++deletes;
        } else if (step % 100 == 33) {
            answerer.renameTo = QStringLiteral("renamed-%1.wav").arg(step);
            form.Rename1->trigger();
            ++renames;
        } else if (step % 100 == 66) {
            form.Copy1->trigger();
            ++copied;
        }

        // Up and down the list, bouncing at its ends; every 25th play by the mouse, right
        // (loop on) or left (loop off) in turn.
        const int index = list->ItemIndex();
        if ((index >= list->Count() - 1 && direction > 0) || (index <= 0 && direction < 0))
            direction = -direction;
        if (step % 25 == 0) {
            const QRect item = list->visualRect(list->model()->index(qMax(index, 0), 0));
            QTest::mouseClick(list->viewport(), step % 50 == 0 ? Qt::RightButton : Qt::LeftButton,
                {}, item.center());
        } else {
            QTest::keyClick(list, direction > 0 ? Qt::Key_Down : Qt::Key_Up);
        }
        // Let notices and ticks run between two plays; after each right click long enough
        // for a short file to end and loop a few times.
        QTest::qWait(step % 50 == 0 ? 300 : 1); // the soak's own pace, like a user's
        if (step == 500) {
            afterWarmUp = usageNow();
            report("after 500 plays", afterWarmUp);
        }
        if (step % 2000 == 0) {
            std::printf("%6d plays, %5.1f s\n", step, clock.elapsed() / 1000.0);
            std::fflush(stdout);
        }
    }
    const double seconds = clock.elapsed() / 1000.0;
    const Usage atEnd = usageNow();
    report("end", atEnd);
    form.HaltPlayback();
    QTest::qWait(200); // a while for the threads to go quiet before the usage is read
    const Usage halted = usageNow();
    report("end, playback halted", halted);

    std::printf("%d plays in %.1f s (%.2f ms each); %d deletes, %d renames, %d copies; "
                "%d files left, %d copies made\n",
        plays, seconds, seconds * 1000.0 / plays, deletes, renames, copied,
        int(QDir(folder).entryList(QDir::Files).size()),
        int(QDir(copies).entryList(QDir::Files).size()));
    std::printf("bad-file boxes %d, expected dialogs %d, unexpected windows %d\n",
        answerer.badFileBoxes, answerer.expectedDialogs, int(answerer.unexpected.size()));
    for (const QString &text : answerer.unexpected)
        std::printf("  unexpected: %s\n", qPrintable(text));
    const bool grew
        = halted.descriptors > afterWarmUp.descriptors || halted.threads > afterWarmUp.threads;
    if (grew)
        std::printf("descriptors or threads grew\n");
    return answerer.unexpected.isEmpty() && !grew ? 0 : 1;
}
