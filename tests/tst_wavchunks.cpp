// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of a WAV file's own chunks: the container, the format as stored, the
// broadcast-WAV fields, the sampler's loops and the cue marks, from files built byte by
// byte so that every layout a program may write (and some no program should) is covered.
#include "platform/audio/wav/WavChunks.h"
#include "platform/posix/UniqueFd.h"
#include "support/TestEnvironment.h"
#include "support/WavChunkWriter.h"

#include <QFile>
#include <QTest>

#include <sndfile.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(WavChunkWriter)

namespace {

using Writer = WavChunkWriter;

const char *containerName(WavChunks::Container container)
{
    switch (container) {
    case WavChunks::Container::Wav:
        return "WAV";
    case WavChunks::Container::WavExtensible:
        return "WAV-extensible";
    case WavChunks::Container::Rf64:
        return "RF64";
    case WavChunks::Container::W64:
        return "W64";
    }
    return "?";
}

const char *kindName(WavLoop::Kind kind)
{
    switch (kind) {
    case WavLoop::Kind::Forward:
        return "fwd";
    case WavLoop::Kind::Alternating:
        return "alt";
    case WavLoop::Kind::Backward:
        return "back";
    case WavLoop::Kind::Other:
        return "other";
    }
    return "?";
}

/// Everything the reader found, on one line, so that a table row says it all and a
/// failure shows every field at once.
QString summary(const std::optional<WavChunks> &chunks)
{
    if (!chunks)
        return QStringLiteral("none");
    QString text = QStringLiteral("%1 %2%3 %4ch %5Hz %6f")
                       .arg(QLatin1String(containerName(chunks->container)))
                       .arg(chunks->bitsPerSample)
                       .arg(QLatin1String(chunks->floatingPoint ? "float" : "int"))
                       .arg(chunks->channels)
                       .arg(chunks->sampleRate)
                       .arg(chunks->frames);
    if (!chunks->description.isEmpty() || !chunks->originator.isEmpty()
        || !chunks->originationDate.isEmpty() || !chunks->originationTime.isEmpty())
        text += QStringLiteral(" bext[%1|%2|%3|%4]")
                    .arg(QString::fromLatin1(chunks->description),
                        QString::fromLatin1(chunks->originator),
                        QString::fromLatin1(chunks->originationDate),
                        QString::fromLatin1(chunks->originationTime));
    if (!chunks->loops.empty()) {
        QStringList loops;
        for (const WavLoop &loop : chunks->loops)
            loops << QStringLiteral("%1 %2-%3")
                         .arg(QLatin1String(kindName(loop.kind)))
                         .arg(loop.start)
                         .arg(loop.end);
        text += QStringLiteral(" loops[%1]").arg(loops.join(QStringLiteral(", ")));
    }
    if (!chunks->cues.empty()) {
        QStringList cues;
        for (qint64 cue : chunks->cues)
            cues << QString::number(cue);
        text += QStringLiteral(" cues[%1]").arg(cues.join(QStringLiteral(",")));
    }
    if (const std::optional<WavLoop> loop = chunks->forwardLoop())
        text += QStringLiteral(" play %1-%2").arg(loop->start).arg(loop->end);
    return text;
}

QByteArray silence(qsizetype size)
{
    return QByteArray(size, '\0');
}

/// 16-bit mono frames rising by one from 0, so that a frame's value is its number.
QByteArray ramp(int frames)
{
    QByteArray bytes;
    for (int i = 0; i < frames; ++i)
        Writer::append16(bytes, quint16(i));
    return bytes;
}

Writer pcm16(int frames, int channels = 2)
{
    Writer writer;
    writer.chunk("fmt ", Writer::fmtBody(1, channels, 44100, 16))
        .chunk("data", silence(frames * channels * 2));
    return writer;
}

} // namespace

class TestWavChunks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void readsTheChunkList_data();
    void readsTheChunkList();
    void leavesTheDescriptorWhereItWas();
    void loopEndIsTheLastFramePlayed();

private:
    std::optional<WavChunks> readFile(const QString &path);

    std::unique_ptr<TestEnvironment> m_env;
};

void TestWavChunks::init()
{
    m_env = std::make_unique<TestEnvironment>();
}

void TestWavChunks::cleanup()
{
    m_env.reset();
}

std::optional<WavChunks> TestWavChunks::readFile(const QString &path)
{
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen())
        return std::nullopt;
    return readWavChunks(fd.get());
}

void TestWavChunks::readsTheChunkList_data()
{
    QTest::addColumn<WavChunkWriter>("writer");
    // Where the file is cut, -1 for not at all.
    QTest::addColumn<int>("cutTo");
    QTest::addColumn<QString>("expected");

    QTest::newRow("16-bit stereo PCM") << pcm16(100) << -1 << "WAV 16int 2ch 44100Hz 100f";

    Writer floatExtensible;
    floatExtensible.chunk("fmt ", Writer::extensibleFmtBody(true, 2, 48000, 32))
        .chunk("data", silence(8 * 10));
    // clang-format off
    QTest::newRow("extensible float") << floatExtensible << -1 << "WAV-extensible 32float 2ch 48000Hz 10f";
    // clang-format on

    Writer pcmExtensible;
    pcmExtensible.chunk("fmt ", Writer::extensibleFmtBody(false, 6, 96000, 24))
        .chunk("data", silence(18 * 7));
    // clang-format off
    QTest::newRow("extensible 24-bit, 6 channels") << pcmExtensible << -1 << "WAV-extensible 24int 6ch 96000Hz 7f";
    // clang-format on

    Writer rf64(Writer::Container::Rf64);
    rf64.chunk("fmt ", Writer::fmtBody(3, 1, 48000, 32)).chunk("data", silence(4 * 25));
    QTest::newRow("RF64, data size in ds64") << rf64 << -1 << "RF64 32float 1ch 48000Hz 25f";

    // Six GiB of 24-bit stereo, a hole on the disk: the frame count needs 64 bits, and the
    // cue after the sound is found by stepping over it.
    const qint64 bigData = 6LL * 1024 * 1024 * 1024;
    Writer rf64Big(Writer::Container::Rf64);
    rf64Big.chunk("fmt ", Writer::fmtBody(1, 2, 48000, 24))
        .sparseData(bigData)
        .chunk("cue ", Writer::cueBody({ 700000000 }));
    // clang-format off
    QTest::newRow("RF64 past 4 GiB, cue after the sound") << rf64Big << -1 << QStringLiteral("RF64 24int 2ch 48000Hz %1f cues[700000000]").arg(bigData / 6);
    // clang-format on

    Writer w64(Writer::Container::W64);
    // 3 frames of 16-bit mono: the data's 6 bytes are padded to 8 before the cue.
    w64.chunk("fmt ", Writer::fmtBody(1, 1, 22050, 16))
        .chunk("bext", Writer::bextBody("Take 3", "Field rig", "2023-04-05", "17:30:00"))
        .chunk("data", silence(6))
        .chunk("cue ", Writer::cueBody({ 2 }));
    // clang-format off
    QTest::newRow("Wave64 with bext, cue after 8-byte padding") << w64 << -1 << "W64 16int 1ch 22050Hz 3f bext[Take 3|Field rig|2023-04-05|17:30:00] cues[2]";
    // clang-format on

    Writer w64Big(Writer::Container::W64);
    w64Big.chunk("fmt ", Writer::fmtBody(1, 1, 44100, 8)).sparseData(5000000001LL);
    // clang-format off
    QTest::newRow("Wave64 past 4 GiB, odd size") << w64Big << -1 << "W64 8int 1ch 44100Hz 5000000001f";
    // clang-format on

    Writer bext;
    bext.chunk("fmt ", Writer::fmtBody(1, 2, 44100, 16))
        .chunk(
            "bext", Writer::bextBody("Rain on tin roof   ", "Recorder", "2021-11-02", "08:15:59"))
        .chunk("data", silence(40));
    // clang-format off
    QTest::newRow("broadcast WAV, trailing spaces dropped") << bext << -1 << "WAV 16int 2ch 44100Hz 10f bext[Rain on tin roof|Recorder|2021-11-02|08:15:59]";
    // clang-format on

    Writer loops;
    loops.chunk("fmt ", Writer::fmtBody(1, 1, 44100, 16))
        .chunk("data", silence(200))
        .chunk("smpl", Writer::smplBody({ { 2, 10, 20 }, { 0, 30, 99 }, { 1, 5, 6 } }))
        .chunk("cue ", Writer::cueBody({ 50, 7, 50, 3 }));
    // clang-format off
    QTest::newRow("loops and cues after the sound") << loops << -1 << "WAV 16int 1ch 44100Hz 100f loops[back 10-20, fwd 30-99, alt 5-6] cues[3,7,50] " "play 30-99";
    // clang-format on

    // A forward loop that ends one past the sound is no loop to play; the next one is.
    Writer pastEnd;
    pastEnd.chunk("fmt ", Writer::fmtBody(1, 1, 44100, 16))
        .chunk("data", silence(200))
        .chunk("smpl", Writer::smplBody({ { 0, 0, 100 }, { 0, 40, 30 }, { 0, 1, 2 } }));
    // clang-format off
    QTest::newRow("forward loop past the end skipped") << pastEnd << -1 << "WAV 16int 1ch 44100Hz 100f loops[fwd 0-100, fwd 40-30, fwd 1-2] play 1-2";
    // clang-format on

    Writer odd;
    odd.chunk("fmt ", Writer::fmtBody(1, 1, 8000, 8))
        .chunk("junk", "abc")
        .chunk("data", silence(5))
        .chunk("cue ", Writer::cueBody({ 4 }));
    QTest::newRow("odd chunks padded to even") << odd << -1 << "WAV 8int 1ch 8000Hz 5f cues[4]";

    Writer dataLies;
    dataLies.chunk("fmt ", Writer::fmtBody(1, 2, 44100, 16))
        .chunk("data", silence(400), 0x7FFFFFF0);
    QTest::newRow("data larger than the file") << dataLies << -1 << "WAV 16int 2ch 44100Hz 100f";

    // A cue chunk that claims a million points but holds two, at the end of the file.
    Writer cueLies;
    cueLies.chunk("fmt ", Writer::fmtBody(1, 1, 44100, 16))
        .chunk("data", silence(20))
        .chunk("cue ", Writer::cueBody({ 1, 2 }).replace(0, 4, QByteArray("\x40\x42\x0f\x00", 4)));
    // clang-format off
    QTest::newRow("cue count larger than its chunk") << cueLies << -1 << "WAV 16int 1ch 44100Hz 10f cues[1,2]";
    // clang-format on

    // Cut in the middle of the smpl chunk's second loop: the first is kept.
    Writer cut;
    cut.chunk("fmt ", Writer::fmtBody(1, 1, 44100, 16))
        .chunk("data", silence(20))
        .chunk("smpl", Writer::smplBody({ { 0, 1, 5 }, { 0, 2, 6 } }));
    // clang-format off
    QTest::newRow("cut inside the loops") << cut << int(cut.bytes().size() - 10) << "WAV 16int 1ch 44100Hz 10f loops[fwd 1-5] play 1-5";
    // clang-format on

    QTest::newRow("cut inside the format") << pcm16(10) << 30 << "none";
    QTest::newRow("cut before any chunk") << pcm16(10) << 11 << "none";

    Writer noFormat;
    noFormat.chunk("data", silence(20));
    QTest::newRow("no format chunk") << noFormat << -1 << "none";

    // A chunk that claims more than the file holds ends the walk: nothing after it is real.
    Writer circle;
    circle.chunk("fmt ", Writer::fmtBody(1, 1, 44100, 16))
        .chunk("LIST", silence(4), 0xFFFFFFFE)
        .chunk("cue ", Writer::cueBody({ 1 }));
    // clang-format off
    QTest::newRow("chunk size past the end ends the walk") << circle << -1 << "WAV 16int 1ch 44100Hz 0f";
    // clang-format on

    Writer w64Zero(Writer::Container::W64);
    w64Zero.chunk("fmt ", Writer::fmtBody(1, 1, 44100, 16))
        .chunk("junk", silence(8), quint64(0) - 24);
    // clang-format off
    QTest::newRow("Wave64 chunk of size 0 ends the walk") << w64Zero << -1 << "W64 16int 1ch 44100Hz 0f";
    // clang-format on
}

void TestWavChunks::readsTheChunkList()
{
    QFETCH(WavChunkWriter, writer);
    QFETCH(int, cutTo);
    QFETCH(QString, expected);

    const QString path = m_env->path() + QStringLiteral("/sound.wav");
    if (cutTo >= 0)
        m_env->createFile(QStringLiteral("sound.wav"), writer.bytes().left(cutTo));
    else
        QVERIFY(writer.writeTo(path));
    QCOMPARE(summary(readFile(path)), expected);
}

void TestWavChunks::leavesTheDescriptorWhereItWas()
{
    const QString path = m_env->createFile(QStringLiteral("garbage.wav"), "not a sound at all");
    QCOMPARE(summary(readFile(path)), QStringLiteral("none"));
    QCOMPARE(
        summary(readFile(m_env->createFile(QStringLiteral("empty.wav")))), QStringLiteral("none"));

    const QString wav = m_env->createFile(QStringLiteral("a.wav"), pcm16(10).bytes());
    const UniqueFd fd(::open(QFile::encodeName(wav).constData(), O_RDONLY | O_CLOEXEC));
    QVERIFY(fd.isOpen());
    QCOMPARE(::lseek(fd.get(), 17, SEEK_SET), off_t(17));
    QVERIFY(readWavChunks(fd.get()));
    QCOMPARE(::lseek(fd.get(), 0, SEEK_CUR), off_t(17));
}

// The loop's end in the chunk is the last frame played, inclusive: a file whose sound is a
// ramp (frame n holds n) and whose loop covers the frames 40..59 must give end 59, read
// back as the sample value 59. libsndfile (1.0.29 and later) reports the same loop through
// SFC_GET_INSTRUMENT with end 60, one past the last frame: its end is exclusive, so code
// that takes loops from it must subtract one.
void TestWavChunks::loopEndIsTheLastFramePlayed()
{
    Writer writer;
    writer.chunk("fmt ", Writer::fmtBody(1, 1, 44100, 16))
        .chunk("data", ramp(100))
        .chunk("smpl", Writer::smplBody({ { 0, 40, 59 } }));
    const QString path = m_env->path() + QStringLiteral("/loop.wav");
    QVERIFY(writer.writeTo(path));

    const std::optional<WavChunks> chunks = readFile(path);
    QVERIFY(chunks);
    const std::optional<WavLoop> loop = chunks->forwardLoop();
    QVERIFY(loop);
    QCOMPARE(loop->start, qint64(40));
    QCOMPARE(loop->end, qint64(59));

    SF_INFO info {};
    std::unique_ptr<SNDFILE, decltype(&sf_close)> file(
        sf_open(QFile::encodeName(path).constData(), SFM_READ, &info), &sf_close);
    QVERIFY(file);
    short frame = -1;
    QCOMPARE(sf_seek(file.get(), loop->end, SEEK_SET), sf_count_t(loop->end));
    QCOMPARE(sf_read_short(file.get(), &frame, 1), sf_count_t(1));
    QCOMPARE(frame, short(59));

    SF_INSTRUMENT instrument {};
    QCOMPARE(sf_command(file.get(), SFC_GET_INSTRUMENT, &instrument, sizeof instrument), SF_TRUE);
    QCOMPARE(instrument.loop_count, 1);
    QCOMPARE(instrument.loops[0].start, 40u);
    QCOMPARE(instrument.loops[0].end, 60u);
}

QTEST_GUILESS_MAIN(TestWavChunks)
#include "tst_wavchunks.moc"
