// SPDX-License-Identifier: GPL-3.0-or-later
// A seek's fades, as the audio callback plays them: the fade-out to silence and its length
// when the ring holds less than a fade (a seek at the very end), the fade-in spread over
// the callback's periods, and a second seek during either fade, which must go on from the
// very sample the first had reached: any step larger than a fade's own is heard as a click.
#include "platform/audio/player/AudioRing.h"
#include "platform/audio/player/SeekFade.h"

#include <QList>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

constexpr std::size_t kFade = 8;
constexpr std::size_t kChannels = 2;
constexpr float kLevel = 1.0f;

/// Makes @p ring hold @p frames frames of kLevel, as the decoder leaves it after a refill.
void fill(AudioRing &ring, std::size_t frames)
{
    ring.clear();
    while (frames > 0) {
        std::size_t room = 0;
        float *span = ring.writeSpan(&room);
        room = std::min(room, frames);
        if (room == 0)
            QFAIL("the ring is too small for the case");
        std::fill(span, span + room * kChannels, kLevel);
        ring.commit(room);
        frames -= room;
    }
}

/// What the callback plays of @p frames frames: the fade-out, then the ring faded in;
/// the first channel of each frame.
QList<float> play(SeekFade &fade, AudioRing &ring, std::size_t frames)
{
    // Never an empty buffer: the callback's always exists, even for no frames.
    std::vector<float> out(std::max<std::size_t>(frames, 1) * kChannels, 0.0f);
    std::size_t done = fade.takeOut(out.data(), frames);
    if (!fade.holding()) {
        const std::size_t got = ring.read(out.data() + done * kChannels, frames - done);
        fade.fadeIn(out.data() + done * kChannels, got);
        done += got;
    }
    QList<float> firstChannel;
    for (std::size_t at = 0; at < done; ++at) {
        // Every channel is faded alike.
        if (out[at * kChannels] != out[at * kChannels + 1])
            return { -1.0f };
        firstChannel.append(out[at * kChannels]);
    }
    return firstChannel;
}

/// A seek as the source makes it: the fade-out taken from what @p ring held, the ring
/// refilled from the new place with @p frames frames, and the fade landed there.
void seek(SeekFade &fade, AudioRing &ring, std::size_t frames)
{
    fade.hold(ring);
    fill(ring, frames);
    fade.land();
}

QList<float> ramp(std::initializer_list<float> eighths)
{
    QList<float> samples;
    for (const float eighth : eighths)
        samples.append(eighth / float(kFade));
    return samples;
}

float largestStep(const QList<float> &samples)
{
    float largest = 0.0f;
    for (qsizetype at = 1; at < samples.size(); ++at)
        largest = std::max(largest, std::fabs(samples[at] - samples[at - 1]));
    return largest;
}

} // namespace

class TestSeekFade : public QObject {
    Q_OBJECT

private slots:
    void fadeOut_data();
    void fadeOut();
    void fadeIn_data();
    void fadeIn();
    void seekDuringFade_data();
    void seekDuringFade();
    void abandonedSeekIsSilent();
    void playStartsUnfaded();
};

void TestSeekFade::fadeOut_data()
{
    QTest::addColumn<int>("ringFrames");
    QTest::addColumn<QList<float>>("expected");
    // clang-format off
    QTest::newRow("a whole fade")      << 100 << ramp({ 7, 6, 5, 4, 3, 2, 1, 0 });
    QTest::newRow("exactly one fade")  << 8   << ramp({ 7, 6, 5, 4, 3, 2, 1, 0 });
    QTest::newRow("at the very end")   << 2   << QList<float> { 0.5f, 0.0f };
    QTest::newRow("nothing left")      << 0   << QList<float> {};
    // clang-format on
}

void TestSeekFade::fadeOut()
{
    QFETCH(int, ringFrames);
    QFETCH(QList<float>, expected);
    AudioRing ring(128, kChannels);
    fill(ring, std::size_t(ringFrames));
    SeekFade fade(kFade, kChannels);
    fade.hold(ring);
    QVERIFY(fade.holding());
    // The callback plays the fade-out and nothing of the ring, which is being refilled.
    QCOMPARE(play(fade, ring, 32), expected);
    QCOMPARE(ring.readable(), std::size_t(std::max(0, ringFrames - int(kFade))));
}

void TestSeekFade::fadeIn_data()
{
    QTest::addColumn<int>("period");
    // clang-format off
    QTest::newRow("all in one period")      << 12;
    QTest::newRow("three frames a period")  << 3;
    QTest::newRow("one frame a period")     << 1;
    // clang-format on
}

void TestSeekFade::fadeIn()
{
    QFETCH(int, period);
    AudioRing ring(128, kChannels);
    fill(ring, 12);
    SeekFade fade(kFade, kChannels);
    fade.hold(ring);
    QCOMPARE(play(fade, ring, 64).size(), qsizetype(kFade));
    fill(ring, 12); // the new place
    fade.land();
    QVERIFY(!fade.holding());
    QList<float> heard;
    while (ring.readable() > 0)
        heard += play(fade, ring, std::size_t(period));
    QCOMPARE(heard, ramp({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8 }));
}

void TestSeekFade::seekDuringFade_data()
{
    QTest::addColumn<int>("playedBeforeSecondSeek");
    // clang-format off
    QTest::newRow("before the fade-out sounds")   << 0;
    QTest::newRow("in the middle of the fade-out") << 3;
    QTest::newRow("in the middle of the fade-in")  << 11;
    QTest::newRow("after both fades")             << 30;
    // clang-format on
}

void TestSeekFade::seekDuringFade()
{
    QFETCH(int, playedBeforeSecondSeek);
    AudioRing ring(128, kChannels);
    fill(ring, 40);
    SeekFade fade(kFade, kChannels);
    seek(fade, ring, 40);
    QList<float> heard = play(fade, ring, std::size_t(playedBeforeSecondSeek));

    fade.hold(ring);
    const QList<float> secondFadeOut = play(fade, ring, 64);
    heard += secondFadeOut;
    QCOMPARE(secondFadeOut.size(), qsizetype(kFade));
    QCOMPARE(secondFadeOut.last(), 0.0f);
    // A fade moves a sample by at most one step of its ramp; two fades under way together
    // (the rest of one faded out again) by at most two.
    QVERIFY2(largestStep(heard) <= 2.0f / float(kFade) + 1e-6f, "a step larger than the fades");

    fill(ring, 40);
    fade.land();
    QCOMPARE(play(fade, ring, 3), ramp({ 0, 1, 2 }));
}

void TestSeekFade::abandonedSeekIsSilent()
{
    AudioRing ring(128, kChannels);
    fill(ring, 40);
    SeekFade fade(kFade, kChannels);
    fade.hold(ring);
    QCOMPARE(play(fade, ring, 3).size(), qsizetype(3));
    fade.abandon();
    QVERIFY(!fade.holding());
    std::vector<float> out(kFade * kChannels, 0.0f);
    QCOMPARE(fade.takeOut(out.data(), kFade), std::size_t(0));
}

void TestSeekFade::playStartsUnfaded()
{
    AudioRing ring(128, kChannels);
    fill(ring, 40);
    SeekFade fade(kFade, kChannels);
    seek(fade, ring, 40);
    // A new play while the seek's fades were still under way starts on the file's own
    // samples, with nothing of the fades left.
    fade.reset();
    QCOMPARE(play(fade, ring, 4), ramp({ 8, 8, 8, 8 }));
}

QTEST_GUILESS_MAIN(TestSeekFade)
#include "tst_seekfade.moc"
