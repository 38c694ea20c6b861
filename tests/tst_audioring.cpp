// SPDX-License-Identifier: GPL-3.0-or-later
// The ring between the decoder and the audio callback: what it takes and gives at each fill
// level, where it wraps, what clear() leaves, and a long run with its two sides on two
// threads, where ThreadSanitizer watches the hand-over of every frame.
#include "platform/audio/player/AudioRing.h"

#include <QList>
#include <QString>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <deque>
#include <thread>
#include <vector>

namespace {

// In a table row's steps: more than zero writes that many frames, less than zero reads that
// many, and this clears the ring.
constexpr int kClear = 0;

// Fills read buffers beyond what a read may touch; every sample written is 1 or more.
constexpr float kUntouched = -1.0f;

/// The decoder's side of a table row. Writes span by span and checks each span: it starts
/// where the last write ended and ends before the end of the storage or of the free room.
class Producer {
public:
    /// On a fresh ring, whose first span begins its storage.
    explicit Producer(AudioRing &ring)
        : m_ring(ring)
    {
        std::size_t frames = 0;
        m_storage = ring.writeSpan(&frames);
    }

    /// Writes up to @p frames frames of the next samples, which it appends to @p written;
    /// returns how many frames went in.
    std::size_t write(std::size_t frames, std::deque<float> &written)
    {
        const std::size_t channels = std::size_t(m_ring.channels());
        std::size_t done = 0;
        while (done < frames && m_problem.isEmpty()) {
            std::size_t room = 0;
            float *span = m_ring.writeSpan(&room);
            const std::size_t at = m_framesWritten % m_ring.capacity();
            if (span != m_storage + at * channels)
                m_problem = QStringLiteral("a span starts at frame %1, not %2")
                                .arg((span - m_storage) / qsizetype(channels))
                                .arg(at);
            else if (room > m_ring.capacity() - at || room > m_ring.writable())
                m_problem = QStringLiteral("a span of %1 frames at frame %2").arg(room).arg(at);
            if (room == 0 || !m_problem.isEmpty())
                break;
            const std::size_t now = std::min(room, frames - done);
            for (std::size_t i = 0; i < now * channels; ++i) {
                span[i] = m_next;
                written.push_back(m_next);
                m_next += 1.0f;
            }
            m_ring.commit(now);
            m_framesWritten += now;
            done += now;
        }
        return done;
    }

    /// What was wrong with a span, empty while nothing was.
    QString problem() const { return m_problem; }

private:
    AudioRing &m_ring;
    float *m_storage = nullptr;
    std::size_t m_framesWritten = 0;
    float m_next = 1.0f;
    QString m_problem;
};

/// The next step size of a run that cycles through @p sizes, so that the two threads take
/// and give in chunks that rarely line up with each other or with the ring's end.
std::size_t cycle(const std::vector<std::size_t> &sizes, std::size_t &turn)
{
    return sizes[turn++ % sizes.size()];
}

} // namespace

class TestAudioRing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stepByStep_data();
    void stepByStep();
    void producerAndConsumerOnTwoThreads_data();
    void producerAndConsumerOnTwoThreads();
};

void TestAudioRing::stepByStep_data()
{
    QTest::addColumn<int>("frames"); // the size asked for
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QList<int>>("done"); // frames moved, or dropped by a clear
    QTest::addColumn<QList<int>>("readable"); // after each step

    // clang-format off
    QTest::newRow("empty ring gives nothing") << 8 << 2 << 8 << QList<int> { -1, -8 } << QList<int> { 0, 0 } << QList<int> { 0, 0 };
    QTest::newRow("partial write, then partial reads") << 8 << 2 << 8 << QList<int> { 3, -2, -5 } << QList<int> { 3, 2, 1 } << QList<int> { 3, 1, 0 };
    QTest::newRow("full ring takes no more") << 8 << 1 << 8 << QList<int> { 8, 1, -3, 5 } << QList<int> { 8, 0, 3, 3 } << QList<int> { 8, 8, 5, 8 };
    QTest::newRow("write larger than the ring fills it") << 8 << 2 << 8 << QList<int> { 20, -20 } << QList<int> { 8, 8 } << QList<int> { 8, 0 };
    QTest::newRow("write wraps around the end") << 8 << 2 << 8 << QList<int> { 6, -6, 5, -5 } << QList<int> { 6, 6, 5, 5 } << QList<int> { 6, 0, 5, 0 };
    QTest::newRow("read wraps around the end") << 8 << 2 << 8 << QList<int> { 6, -4, 6, -8 } << QList<int> { 6, 4, 6, 8 } << QList<int> { 6, 2, 8, 0 };
    QTest::newRow("many laps in uneven steps") << 4 << 2 << 4 << QList<int> { 3, -2, 3, -4, 3, -1, 2, -4 } << QList<int> { 3, 2, 3, 4, 3, 1, 2, 4 } << QList<int> { 3, 1, 4, 0, 3, 2, 4, 0 };
    QTest::newRow("size rounds up to a power of two") << 5 << 1 << 8 << QList<int> { 10, -10 } << QList<int> { 8, 8 } << QList<int> { 8, 0 };
    QTest::newRow("power of two is kept") << 16 << 1 << 16 << QList<int> { 17, -3 } << QList<int> { 16, 3 } << QList<int> { 16, 13 };
    QTest::newRow("one-frame ring") << 1 << 3 << 1 << QList<int> { 2, -2, 1, -1 } << QList<int> { 1, 1, 1, 1 } << QList<int> { 1, 0, 1, 0 };
    QTest::newRow("six channels keep their frames whole") << 4 << 6 << 4 << QList<int> { 3, -2, 3, -4 } << QList<int> { 3, 2, 3, 4 } << QList<int> { 3, 1, 4, 0 };
    // After a clear the next write goes on where the last one ended, across the end.
    QTest::newRow("clear drops what was not read") << 8 << 2 << 8 << QList<int> { 5, -1, kClear, 8, -8 } << QList<int> { 5, 1, 4, 8, 8 } << QList<int> { 5, 4, 0, 8, 0 };
    // clang-format on
}

// Each read must give exactly the oldest samples not yet read, and touch nothing past them.
void TestAudioRing::stepByStep()
{
    QFETCH(int, frames);
    QFETCH(int, channels);
    QFETCH(int, capacity);
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, done);
    QFETCH(QList<int>, readable);

    AudioRing ring(std::size_t(frames), channels);
    QCOMPARE(ring.capacity(), std::size_t(capacity));
    QCOMPARE(ring.channels(), channels);
    QCOMPARE(ring.readable(), std::size_t(0));
    QCOMPARE(ring.writable(), std::size_t(capacity));

    Producer producer(ring);
    std::deque<float> inRing; // what a read must give, oldest first
    for (qsizetype step = 0; step < steps.size(); ++step) {
        const int request = steps.at(step);
        std::size_t moved = 0;
        if (request == kClear) {
            moved = ring.readable();
            ring.clear();
            inRing.clear();
        } else if (request > 0) {
            moved = producer.write(std::size_t(request), inRing);
            QVERIFY2(producer.problem().isEmpty(), qPrintable(producer.problem()));
        } else {
            const std::size_t wanted = std::size_t(-request);
            std::vector<float> out((wanted + 2) * std::size_t(channels), kUntouched);
            moved = ring.read(out.data(), wanted);
            const std::size_t samples = std::min(moved * std::size_t(channels), inRing.size());
            const std::vector<float> expected(inRing.begin(), inRing.begin() + qsizetype(samples));
            inRing.erase(inRing.begin(), inRing.begin() + qsizetype(samples));
            QCOMPARE(std::vector<float>(out.begin(), out.begin() + qsizetype(samples)), expected);
            QVERIFY(std::all_of(out.begin() + qsizetype(samples), out.end(),
                [](float sample) { return sample == kUntouched; }));
        }
        QVERIFY2(moved == std::size_t(done.at(step)),
            qPrintable(QStringLiteral("step %1 moved %2").arg(step).arg(moved)));
        QCOMPARE(ring.readable(), std::size_t(readable.at(step)));
        QCOMPARE(ring.writable(), std::size_t(capacity - readable.at(step)));
        QCOMPARE(inRing.size(), ring.readable() * std::size_t(channels));
    }
}

void TestAudioRing::producerAndConsumerOnTwoThreads_data()
{
    QTest::addColumn<int>("frames"); // the ring's size
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("total"); // frames sent through it

    QTest::newRow("stereo through 64 frames") << 64 << 2 << 200000;
    QTest::newRow("six channels through 8 frames") << 8 << 6 << 50000;
}

// The decoder fills the ring while the callback empties it, neither waiting for the other:
// every sample must come out once and in order, whatever the two chunk sizes. Plain threads
// rather than QThread: a race whose stack ran through Qt would fall under the sanitizer's
// suppressions for Qt's uninstrumented code and go unreported.
void TestAudioRing::producerAndConsumerOnTwoThreads()
{
    QFETCH(int, frames);
    QFETCH(int, channels);
    QFETCH(int, total);

    AudioRing ring(std::size_t(frames), channels);
    const std::size_t width = std::size_t(channels);
    const std::size_t all = std::size_t(total);
    // Each side stops once the other has stopped and nothing is left to move, so that a
    // ring that loses, repeats or holds back frames fails the run instead of hanging it.
    std::atomic<bool> producerDone { false };
    std::atomic<bool> consumerDone { false };

    std::size_t sent = 0;
    std::thread producer([&] {
        const std::vector<std::size_t> chunks { 1, 7, 3, 64, 13, 2, 29 };
        std::size_t turn = 0;
        while (sent < all) {
            std::size_t room = 0;
            float *span = ring.writeSpan(&room);
            if (room == 0) {
                if (consumerDone.load(std::memory_order_acquire))
                    break;
                std::this_thread::yield();
                continue;
            }
            const std::size_t now = std::min({ room, cycle(chunks, turn), all - sent });
            for (std::size_t i = 0; i < now * width; ++i)
                span[i] = float(sent * width + i + 1);
            ring.commit(now);
            sent += now;
        }
        producerDone.store(true, std::memory_order_release);
    });

    std::size_t received = 0;
    std::size_t wrong = 0;
    QString firstWrong;
    std::thread consumer([&] {
        const std::vector<std::size_t> chunks { 5, 2, 11, 1, 37, 4 };
        // Room for twice the largest chunk, should a read give more than it was asked for.
        std::vector<float> out(2 * *std::max_element(chunks.begin(), chunks.end()) * width);
        std::size_t turn = 0;
        while (received < all) {
            const std::size_t asked = std::min(cycle(chunks, turn), all - received);
            const std::size_t got = ring.read(out.data(), asked);
            if (got > asked) {
                firstWrong = QStringLiteral("%1 frames read for %2 asked").arg(got).arg(asked);
                ++wrong;
                break;
            }
            if (got == 0) {
                if (producerDone.load(std::memory_order_acquire) && ring.readable() == 0)
                    break;
                std::this_thread::yield();
                continue;
            }
            for (std::size_t i = 0; i < got * width; ++i) {
                const float expected = float(received * width + i + 1);
                if (out[i] != expected && wrong++ == 0)
                    firstWrong
                        = QStringLiteral("sample %1 is %2").arg(received * width + i).arg(out[i]);
            }
            received += got;
        }
        consumerDone.store(true, std::memory_order_release);
    });

    producer.join();
    consumer.join();
    QVERIFY2(
        wrong == 0, qPrintable(QStringLiteral("%1 wrong, first: %2").arg(wrong).arg(firstWrong)));
    QCOMPARE(sent, all);
    QCOMPARE(received, all);
    QCOMPARE(ring.readable(), std::size_t(0));
}

QTEST_GUILESS_MAIN(TestAudioRing)
#include "tst_audioring.moc"
