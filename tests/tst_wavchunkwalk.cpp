// SPDX-License-Identifier: GPL-3.0-or-later
// The one walk along a WAV file's chunk list, taken by both the header check and the chunk
// reader. Each container steps in its own way (RIFX's sizes are big-endian, RF64 keeps big
// sizes in its `ds64` chunk, Wave64 aligns to 8 bytes and names chunks by GUID), and the
// readers above only see whether a chunk was found: a wrong step shows here as the wrong
// offset, where above it only loses a cue mark or the format description.
#include "platform/audio/wav/WavChunkWalk.h"
#include "platform/posix/UniqueFd.h"
#include "support/TestEnvironment.h"
#include "support/WavChunkWriter.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <utility>

Q_DECLARE_METATYPE(WavChunkWriter)

namespace {

using Writer = WavChunkWriter;

const char *containerName(WavChunkWalk::Container container)
{
    switch (container) {
    case WavChunkWalk::Container::Riff:
        return "RIFF";
    case WavChunkWalk::Container::Rifx:
        return "RIFX";
    case WavChunkWalk::Container::Rf64:
        return "RF64";
    case WavChunkWalk::Container::Bw64:
        return "BW64";
    case WavChunkWalk::Container::W64:
        return "W64";
    }
    return "?";
}

/// The container and every chunk the walk gives, as "id@body+size"; for the format, the
/// channels and the rate as the walk reads the file's numbers.
QString summary(std::optional<WavChunkWalk> walk)
{
    if (!walk)
        return QStringLiteral("none");
    QStringList chunks;
    while (const std::optional<WavChunk> chunk = walk->next()) {
        QString text = QStringLiteral("%1@%2+%3")
                           .arg(QString::fromLatin1(chunk->id))
                           .arg(chunk->bodyOffset)
                           .arg(chunk->size);
        const QByteArray format = walk->bytes(chunk->bodyOffset, 8);
        if (chunk->id == "fmt " && format.size() == 8)
            text += QStringLiteral(" %1ch/%2").arg(walk->u16(format, 2)).arg(walk->u32(format, 4));
        chunks << text;
    }
    return QStringLiteral("%1: %2").arg(
        QLatin1String(containerName(walk->container())), chunks.join(QStringLiteral(", ")));
}

QByteArray fmt()
{
    return Writer::fmtBody(1, 2, 44100, 16);
}

/// fmt() as a RIFX file stores it: every number big-endian.
QByteArray bigEndianFmt()
{
    const QByteArray little = fmt();
    QByteArray big;
    for (const auto &[at, size] :
        { std::pair { 0, 2 }, { 2, 2 }, { 4, 4 }, { 8, 4 }, { 12, 2 }, { 14, 2 } }) {
        QByteArray field = little.mid(at, size);
        std::reverse(field.begin(), field.end());
        big.append(field);
    }
    return big;
}

Writer riffWithOddChunk(Writer::Container container, const QByteArray &format)
{
    Writer writer(container);
    writer.chunk("fmt ", format).chunk("junk", "abc").chunk("data", QByteArray(4, '\0'));
    return writer;
}

} // namespace

class TestWavChunkWalk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void walksTheChunkList_data();
    void walksTheChunkList();
    void anEndlessListEnds();

private:
    QString walkOf(const QByteArray &bytes);

    std::unique_ptr<TestEnvironment> m_env;
};

void TestWavChunkWalk::init()
{
    m_env = std::make_unique<TestEnvironment>();
}

void TestWavChunkWalk::cleanup()
{
    m_env.reset();
}

QString TestWavChunkWalk::walkOf(const QByteArray &bytes)
{
    const QString path = m_env->createFile(QStringLiteral("sound.wav"), bytes);
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isOpen())
        return QStringLiteral("<not opened>");
    return summary(WavChunkWalk::start(fd.get()));
}

void TestWavChunkWalk::walksTheChunkList_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    const QByteArray riff = riffWithOddChunk(Writer::Container::Riff, fmt()).bytes();
    QByteArray notWave = riff;
    notWave.replace(8, 4, "AVI ");

    Writer rf64(Writer::Container::Rf64);
    rf64.chunk("fmt ", fmt())
        .chunk("data", QByteArray(10, '\0'))
        .chunk("cue ", Writer::cueBody({ 1 }));
    QByteArray bw64 = rf64.bytes();
    bw64.replace(0, 4, "BW64");

    Writer rf64Table(Writer::Container::Rf64);
    rf64Table.chunkSizedInDs64("LIST", "abcdef").chunk("fmt ", fmt()).chunk("data", "abcd");

    // libsndfile reads such a file; a walk that took "see ds64" for a size would never
    // reach the format after the sound.
    Writer rf64DataFirst(Writer::Container::Rf64);
    rf64DataFirst.chunk("data", QByteArray(10, '\0')).chunk("fmt ", fmt());

    Writer rf64NotInTable(Writer::Container::Rf64);
    rf64NotInTable.chunk("fmt ", fmt()).chunk("LIST", "abcd", 0xFFFFFFFF).chunk("data", "abcd");

    Writer w64(Writer::Container::W64);
    w64.chunk("fmt ", fmt())
        .chunk("data", QByteArray(6, '\0'))
        .chunk("cue ", Writer::cueBody({ 2 }));

    Writer w64Unknown(Writer::Container::W64);
    w64Unknown.chunk("junk", QByteArray(8, '\0')).chunk("fmt ", fmt());
    QByteArray unknownGuid = w64Unknown.bytes();
    unknownGuid[44] = 'X'; // the first byte of the junk chunk's GUID tail

    // clang-format off
    QTest::newRow("RIFF, odd body padded to even") << riff << "RIFF: fmt @20+16 2ch/44100, junk@44+3, data@56+4";
    QTest::newRow("RIFX, big-endian sizes and numbers") << riffWithOddChunk(Writer::Container::Rifx, bigEndianFmt()).bytes() << "RIFX: fmt @20+16 2ch/44100, junk@44+3, data@56+4";
    QTest::newRow("cut inside a chunk's head") << riff.left(40) << "RIFF: fmt @20+16 2ch/44100";
    QTest::newRow("RIFF of another form") << notWave << "none";
    QTest::newRow("RF64, data size from ds64") << rf64.bytes() << "RF64: ds64@20+28, fmt @56+16 2ch/44100, data@80+10, cue @98+28";
    QTest::newRow("BW64, read as RF64") << bw64 << "BW64: ds64@20+28, fmt @56+16 2ch/44100, data@80+10, cue @98+28";
    QTest::newRow("RF64, another chunk's size from ds64") << rf64Table.bytes() << "RF64: ds64@20+40, LIST@68+6, fmt @82+16 2ch/44100, data@106+4";
    QTest::newRow("RF64, format after the sound") << rf64DataFirst.bytes() << "RF64: ds64@20+28, data@56+10, fmt @74+16 2ch/44100";
    QTest::newRow("RF64, size not in ds64 ends the walk") << rf64NotInTable.bytes() << "RF64: ds64@20+28, fmt @56+16 2ch/44100, LIST@80+4294967295";
    QTest::newRow("Wave64, aligned to 8 bytes") << w64.bytes() << "W64: fmt @64+16 2ch/44100, data@104+6, cue @136+28";
    QTest::newRow("Wave64, unknown GUID stepped over") << unknownGuid << "W64: fmt @96+16 2ch/44100";
    // clang-format on
}

void TestWavChunkWalk::walksTheChunkList()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(walkOf(bytes), expected);
}

// Chunks of size 0 cost nothing to write and each is a read: a file of a hundred thousand
// of them must not keep the opening thread walking, nor the format behind them be found.
void TestWavChunkWalk::anEndlessListEnds()
{
    Writer writer;
    for (int i = 0; i < 100000; ++i)
        writer.chunk("junk", QByteArray());
    writer.chunk("fmt ", fmt());
    const QString walk = walkOf(writer.bytes());
    QVERIFY2(walk.startsWith(QLatin1String("RIFF: junk@20+0")), qPrintable(walk.left(80)));
    QVERIFY2(!walk.contains(QLatin1String("fmt ")), qPrintable(walk.right(80)));
}

QTEST_GUILESS_MAIN(TestWavChunkWalk)
#include "tst_wavchunkwalk.moc"
