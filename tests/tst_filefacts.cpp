// SPDX-License-Identifier: GPL-3.0-or-later
// The facts the file list shows when the pointer rests on a file: their text for every
// kind of file, the refusal in the player's own words, the cache that reads them off the
// user-interface thread, and the tooltip and accessible description of the row.
#include "platform/audio/analysis/FileFacts.h"
#include "platform/audio/analysis/FileFactsText.h"
#include "platform/audio/wav/WavStream.h"
#include "platform/browsers/FileFactsCache.h"
#include "platform/browsers/FileListBox.h"
#include "platform/errors/Exception.h"
#include "support/StallingMount.h"
#include "support/TestEnvironment.h"
#include "support/ThrownMessage.h"
#include "support/WavChunkWriter.h"

#include <QCursor>
#include <QFile>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

Q_DECLARE_METATYPE(WavChunkWriter)

namespace {

using Writer = WavChunkWriter;

Writer plain(quint16 tag, int channels, int rate, int bits, int frames)
{
    Writer writer;
    writer.chunk("fmt ", Writer::fmtBody(tag, channels, rate, bits))
        .chunk("data", QByteArray(qsizetype(frames) * channels * (bits / 8), '\x01'));
    return writer;
}

/// What playing the file at @p path would say, when the player refuses it.
QString refusalOf(const QString &path)
{
    return thrownMessage<EMCIDeviceError>([&] {
        (void)WavStream::open(path);
    }).value_or(QStringLiteral("<the player opens it>"));
}

QString lines(const QStringList &facts)
{
    return facts.join(QLatin1Char('\n'));
}

} // namespace

class TestFileFacts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void textOfEachKindOfFile_data();
    void textOfEachKindOfFile();
    void refusedFileGivesThePlayersWords_data();
    void refusedFileGivesThePlayersWords();
    void numbersInWords_data();
    void numbersInWords();

    void changedFileGetsNewFacts();
    void hungFileHoldsUpOnlyItself();
    void restingOnARowShowsItsFactsWhenTheyCome();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

void TestFileFacts::init()
{
    m_env = std::make_unique<TestEnvironment>();
}

void TestFileFacts::cleanup()
{
    m_env.reset();
}

void TestFileFacts::textOfEachKindOfFile_data()
{
    QTest::addColumn<WavChunkWriter>("writer");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("16-bit stereo") << plain(1, 2, 44100, 16, 11025) << lines({ "Length: 0:00.250", "Sample rate: 44.1 kHz", "Sample format: 16-bit integer", "Channels: stereo", "File size: 44.1 KB", "Container: WAV" });
    QTest::newRow("24-bit mono") << plain(1, 1, 48000, 24, 4800) << lines({ "Length: 0:00.100", "Sample rate: 48 kHz", "Sample format: 24-bit integer", "Channels: mono", "File size: 14.4 KB", "Container: WAV" });
    QTest::newRow("32-bit float") << plain(3, 2, 96000, 32, 9600) << lines({ "Length: 0:00.100", "Sample rate: 96 kHz", "Sample format: 32-bit float", "Channels: stereo", "File size: 76.8 KB", "Container: WAV" });
    QTest::newRow("64-bit float") << plain(3, 1, 44100, 64, 441) << lines({ "Length: 0:00.010", "Sample rate: 44.1 kHz", "Sample format: 64-bit float", "Channels: mono", "File size: 3.6 KB", "Container: WAV" });
    QTest::newRow("8-bit") << plain(1, 1, 22050, 8, 2210) << lines({ "Length: 0:00.100", "Sample rate: 22.05 kHz", "Sample format: 8-bit integer", "Channels: mono", "File size: 2.3 KB", "Container: WAV" });
    QTest::newRow("32-bit integer, 6 channels") << plain(1, 6, 48000, 32, 480) << lines({ "Length: 0:00.010", "Sample rate: 48 kHz", "Sample format: 32-bit integer", "Channels: 6 channels", "File size: 11.6 KB", "Container: WAV" });
    // clang-format on

    Writer extensible;
    extensible.chunk("fmt ", Writer::extensibleFmtBody(false, 2, 44100, 24))
        .chunk("data", QByteArray(441 * 6, '\x02'));
    // clang-format off
    QTest::newRow("extensible 24-bit") << extensible << lines({ "Length: 0:00.010", "Sample rate: 44.1 kHz", "Sample format: 24-bit integer", "Channels: stereo", "File size: 2.7 KB", "Container: WAV (extensible format)" });
    // clang-format on

    // Five GB of sound that is a hole on the disk: 1.25 billion frames, over seven hours.
    Writer rf64(Writer::Container::Rf64);
    rf64.chunk("fmt ", Writer::fmtBody(1, 2, 48000, 16)).sparseData(5000000000LL);
    // clang-format off
    QTest::newRow("RF64 past 4 GiB") << rf64 << lines({ "Length: 7:14:01", "Sample rate: 48 kHz", "Sample format: 16-bit integer", "Channels: stereo", "File size: 5.0 GB", "Container: RF64" });
    // clang-format on

    Writer w64(Writer::Container::W64);
    w64.chunk("fmt ", Writer::fmtBody(1, 2, 44100, 16)).chunk("data", QByteArray(17640, '\x03'));
    // clang-format off
    QTest::newRow("Wave64") << w64 << lines({ "Length: 0:00.100", "Sample rate: 44.1 kHz", "Sample format: 16-bit integer", "Channels: stereo", "File size: 17.7 KB", "Container: W64" });
    // clang-format on

    Writer broadcast;
    broadcast.chunk("fmt ", Writer::fmtBody(1, 1, 8000, 16))
        .chunk("bext",
            Writer::bextBody(
                "Rain on a tin roof\r\nsecond take", "Field recorder", "2021-11-02", "08:15:59"))
        .chunk("data", QByteArray(16000, '\x04'));
    // clang-format off
    QTest::newRow("broadcast WAV") << broadcast << lines({ "Length: 0:01.000", "Sample rate: 8 kHz", "Sample format: 16-bit integer", "Channels: mono", "File size: 16.7 KB", "Container: WAV", "Description: Rain on a tin roof second take", "Originator: Field recorder", "Origination date: 2021-11-02", "Origination time: 08:15:59" });
    // clang-format on

    Writer marked;
    marked.chunk("fmt ", Writer::fmtBody(1, 1, 8000, 16))
        .chunk("data", QByteArray(200, '\x05'))
        .chunk("smpl", Writer::smplBody({ { 0, 10, 49 }, { 1, 50, 99 } }))
        .chunk("cue ", Writer::cueBody({ 0, 25, 75 }));
    // clang-format off
    QTest::newRow("loops and cues after the sound") << marked << lines({ "Length: 0:00.012", "Sample rate: 8 kHz", "Sample format: 16-bit integer", "Channels: mono", "File size: 420 bytes", "Container: WAV", "Loops: 2 loop points", "Cues: 3 cue marks" });
    // clang-format on

    // An hour of 8-bit mono at 8 kHz and five seconds more, the sound a hole.
    Writer hour(Writer::Container::W64);
    hour.chunk("fmt ", Writer::fmtBody(1, 1, 8000, 8)).sparseData(3605LL * 8000);
    // clang-format off
    QTest::newRow("an hour and more") << hour << lines({ "Length: 1:00:05", "Sample rate: 8 kHz", "Sample format: 8-bit integer", "Channels: mono", "File size: 28.8 MB", "Container: W64" });
    // clang-format on
}

void TestFileFacts::textOfEachKindOfFile()
{
    QFETCH(WavChunkWriter, writer);
    QFETCH(QString, expected);

    const QString path = m_env->path() + QStringLiteral("/sound.wav");
    QVERIFY(writer.writeTo(path));
    QCOMPARE(fileFactsText(gatherFileFacts(path)), expected);
}

void TestFileFacts::refusedFileGivesThePlayersWords_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("not a sound") << "garbage";
    QTest::newRow("sample rate of 0") << "no rate";
    QTest::newRow("empty") << "empty";
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("missing") << "missing";
}

void TestFileFacts::refusedFileGivesThePlayersWords()
{
    QFETCH(QString, kind);

    const QString path = m_env->path() + QStringLiteral("/x.wav");
    if (kind == "garbage")
        m_env->createFile(QStringLiteral("x.wav"), QByteArray(300, 'g'));
    else if (kind == "no rate")
        QVERIFY(plain(1, 1, 0, 16, 100).writeTo(path));
    else if (kind == "empty")
        m_env->createFile(QStringLiteral("x.wav"));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    const QString text = fileFactsText(gatherFileFacts(path));
    QVERIFY2(text.startsWith(QStringLiteral("Cannot play \"x.wav\": ")), qPrintable(text));
    QCOMPARE(text, refusalOf(path));
}

void TestFileFacts::numbersInWords_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no sound") << lengthText(0, 44100) << "0:00.000";
    QTest::newRow("milliseconds rounded down") << lengthText(44099, 44100) << "0:00.999";
    QTest::newRow("just under an hour") << lengthText(3599LL * 48000 + 47999, 48000) << "59:59.999";
    QTest::newRow("an hour") << lengthText(3600LL * 48000, 48000) << "1:00:00";
    QTest::newRow("beyond a day") << lengthText(100000LL * 8000, 8000) << "27:46:40";
    QTest::newRow("11.025 kHz") << sampleRateText(11025) << "11.025 kHz";
    QTest::newRow("192 kHz") << sampleRateText(192000) << "192 kHz";
    QTest::newRow("one byte") << fileSizeText(1) << "1 byte";
    QTest::newRow("999 bytes") << fileSizeText(999) << "999 bytes";
    QTest::newRow("1000 bytes") << fileSizeText(1000) << "1.0 KB";
    QTest::newRow("rounds into the next unit") << fileSizeText(999960) << "1.0 MB";
    QTest::newRow("5.2 MB") << fileSizeText(5200000) << "5.2 MB";
}

void TestFileFacts::numbersInWords()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestFileFacts::changedFileGetsNewFacts()
{
    const QString path = m_env->path() + QStringLiteral("/a.wav");
    QVERIFY(plain(1, 1, 8000, 16, 8000).writeTo(path));
    FileFactsCache cache;
    QSignalSpy arrived(&cache, &FileFactsCache::factsChanged);
    QCOMPARE(cache.text(path), QString()); // nothing known, nothing waited for
    QTRY_VERIFY(cache.text(path).startsWith(QStringLiteral("Length: 0:01.000\n")));
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(arrived.at(0).at(0).toString(), path);

    // Same name, another length and size: the next look sees the change.
    QVERIFY(plain(1, 1, 8000, 16, 16000).writeTo(path));
    QTRY_VERIFY(cache.text(path).startsWith(QStringLiteral("Length: 0:02.000\n")));
    QCOMPARE(arrived.count(), 2);

    // Rewritten in place to the same size, the modification time put back as a copy
    // that keeps times does: only the status change time tells.
    struct stat before { };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QVERIFY(plain(1, 1, 16000, 16, 16000).writeTo(path));
    const timespec times[2] = { before.st_atim, before.st_mtim };
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    QTRY_VERIFY(cache.text(path).startsWith(QStringLiteral("Length: 0:01.000\n")));
    QCOMPARE(arrived.count(), 3);
}

void TestFileFacts::hungFileHoldsUpOnlyItself()
{
    QTemporaryDir source;
    QVERIFY(source.isValid());
    QVERIFY(plain(1, 1, 8000, 16, 800).writeTo(source.filePath(QStringLiteral("hung.wav"))));
    const QString mountPoint = m_env->createFolder(QStringLiteral("share"));
    // Every read stalls, from the header on, as on a share whose server went away.
    StallingMount mount(source.path(), mountPoint, 0);
    if (!mount.isMounted())
        QSKIP(qPrintable(mount.whyNot()));
    const QString fine = m_env->path() + QStringLiteral("/fine.wav");
    QVERIFY(plain(1, 1, 8000, 16, 4000).writeTo(fine));

    {
        FileFactsCache cache;
        QCOMPARE(cache.text(mount.path(QStringLiteral("hung.wav"))), QString());
        QTRY_VERIFY(mount.readBlocked());
        QCOMPARE(cache.text(fine), QString());
        QTRY_VERIFY(cache.text(fine).startsWith(QStringLiteral("Length: 0:00.500\n")));
        QCOMPARE(cache.text(mount.path(QStringLiteral("hung.wav"))), QString());
    }
    // The cache has gone; the thread still reading lets go of the file once released.
    mount.release();
}

void TestFileFacts::restingOnARowShowsItsFactsWhenTheyCome()
{
    QVERIFY(plain(1, 2, 44100, 16, 4410).writeTo(m_env->path() + QStringLiteral("/a.wav")));
    const QString pipe = m_env->path() + QStringLiteral("/x.wav");
    QVERIFY(plain(1, 2, 44100, 16, 10).writeTo(pipe));

    TFileListBox list;
    list.resize(200, 100);
    list.setDirectory(m_env->path());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.Count(), 2);
    // The list shows only regular files; one may become a named pipe after it was read,
    // whose open for reading would wait for a writer for ever.
    QCOMPARE(::unlink(QFile::encodeName(pipe).constData()), 0);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    for (int row : { 1, 0 }) {
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        const QPoint global = list.viewport()->mapToGlobal(rect.center());
        QCursor::setPos(global);
        QHelpEvent rest(QEvent::ToolTip, rect.center(), global);
        // The first rest finds nothing known: the event returns without a tip, and the
        // tip comes by itself once the facts are read.
        QApplication::sendEvent(list.viewport(), &rest);
        QTRY_VERIFY(QToolTip::isVisible());
        const QString path = m_env->path() + QLatin1Char('/') + list.Item(row);
        const QString expected = row == 1 ? refusalOf(path) : fileFactsText(gatherFileFacts(path));
        QCOMPARE(QToolTip::text(), expected);
        QCOMPARE(
            list.model()->index(row, 0).data(Qt::AccessibleDescriptionRole).toString(), expected);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }
    QVERIFY(QToolTip::text().isEmpty() || !QToolTip::isVisible());
}

QTEST_MAIN(TestFileFacts)
#include "tst_filefacts.moc"
