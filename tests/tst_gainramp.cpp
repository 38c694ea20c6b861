// SPDX-License-Identifier: GPL-3.0-or-later
// The gain the audio callback applies: a change while sound goes on reaches its target
// frame by frame, never in a step larger than the ramp allows (a click), and lands exactly
// on it; a change after silence is taken at once; at full level the file's samples go out
// bit for bit.
#include "platform/audio/player/GainRamp.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

/// One period in a row's lead-in: the gain asked for and whether anything sounded.
struct Period {
    float target = 1.0f;
    bool sounded = true;
};

Period sounding(float target)
{
    return { target, true };
}

Period silent(float target)
{
    return { target, false };
}

/// A ramp fed periods whose samples are all 1, so that each sample comes out as the gain
/// its frame went out at.
class Trace {
public:
    Trace(int length, int channels)
        : m_channels(std::size_t(channels))
    {
        m_ramp.setLength(std::size_t(length));
    }

    /// The gain of each of @p frames frames of a sounding period heading for @p target.
    /// A frame whose channels went out at different gains is kept in problem().
    std::vector<float> period(float target, int frames)
    {
        std::vector<float> samples(std::size_t(frames) * m_channels, 1.0f);
        m_ramp.apply(samples.data(), std::size_t(frames), m_channels, target, true);
        std::vector<float> gains;
        for (std::size_t frame = 0; frame < std::size_t(frames); ++frame) {
            const float *at = samples.data() + frame * m_channels;
            if (std::any_of(at, at + m_channels, [&](float sample) { return sample != at[0]; }))
                m_problem = QStringLiteral("the channels of frame %1 differ").arg(frame);
            gains.push_back(at[0]);
        }
        return gains;
    }

    /// The periods of @p lead, what they gave left aside.
    void lead(const QList<Period> &lead, int frames)
    {
        for (const Period &period : lead) {
            std::vector<float> samples(std::size_t(frames) * m_channels, 1.0f);
            m_ramp.apply(
                samples.data(), std::size_t(frames), m_channels, period.target, period.sounded);
        }
    }

    /// Sounding periods of @p frames frames heading for @p target, until @p atLeast
    /// frames have gone out; their gains one after the other.
    std::vector<float> run(float target, int frames, int atLeast)
    {
        std::vector<float> gains;
        while (gains.size() < std::size_t(atLeast)) {
            const std::vector<float> next = period(target, frames);
            gains.insert(gains.end(), next.begin(), next.end());
        }
        return gains;
    }

    GainRamp &ramp() { return m_ramp; }
    QString problem() const { return m_problem; }

private:
    GainRamp m_ramp;
    std::size_t m_channels;
    QString m_problem;
};

/// What is wrong with @p gains as a ramp from @p from to @p to over @p length frames
/// (at least one): empty when nothing is. No step between two frames, nor from @p from to
/// the first, is larger than the ramp's (but for a float's rounding, far below a click);
/// none leaves the way from @p from to @p to; the target is reached after the ramp's length
/// (one frame more for the rounding of the steps), exactly, and kept.
QString rampProblem(const std::vector<float> &gains, float from, float to, int length)
{
    const int frames = std::max(1, length);
    const double largestStep = std::abs(double(to) - double(from)) / frames + 1e-6;
    const float low = std::min(from, to);
    const float high = std::max(from, to);
    float last = from;
    qsizetype arrival = -1;
    for (qsizetype i = 0; i < qsizetype(gains.size()); ++i) {
        const float gain = gains[std::size_t(i)];
        if (std::abs(double(gain) - double(last)) > largestStep)
            return QStringLiteral("a step of %1 at frame %2").arg(gain - last).arg(i);
        if (gain < low || gain > high)
            return QStringLiteral("gain %1 at frame %2, outside %3..%4")
                .arg(gain)
                .arg(i)
                .arg(from)
                .arg(to);
        if (arrival < 0 && gain == to)
            arrival = i;
        if (arrival >= 0 && gain != to)
            return QStringLiteral("gain %1 at frame %2, after the target").arg(gain).arg(i);
        last = gain;
    }
    if (arrival + 1 != frames && arrival + 1 != frames + 1)
        return QStringLiteral("the target after %1 frames, not %2").arg(arrival + 1).arg(frames);
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Period)

class TestGainRamp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changeWhileSoundingIsRamped_data();
    void changeWhileSoundingIsRamped();
    void changeInTheMiddleOfARampStartsAnew_data();
    void changeInTheMiddleOfARampStartsAnew();
    void changeAfterSilenceIsTakenAtOnce_data();
    void changeAfterSilenceIsTakenAtOnce();
    void fullLevelLeavesSamplesUntouched_data();
    void fullLevelLeavesSamplesUntouched();
};

void TestGainRamp::changeWhileSoundingIsRamped_data()
{
    QTest::addColumn<float>("from");
    QTest::addColumn<float>("to");
    QTest::addColumn<int>("length"); // of the ramp, in frames
    QTest::addColumn<int>("period"); // frames
    QTest::addColumn<int>("channels");

    // clang-format off
    QTest::newRow("step down") << 1.0f << 0.5f << 8 << 16 << 2;
    QTest::newRow("step up") << 0.25f << 1.0f << 8 << 16 << 2;
    QTest::newRow("down to silence") << 0.5f << 0.0f << 4 << 8 << 1;
    QTest::newRow("up from silence") << 0.0f << 0.75f << 4 << 8 << 1;
    QTest::newRow("ramp longer than one period") << 1.0f << 0.1f << 40 << 16 << 2;
    QTest::newRow("five milliseconds at 44.1 kHz") << 1.0f << 0.3f << 220 << 512 << 2;
    QTest::newRow("small step, uneven") << 0.7f << 0.6f << 220 << 100 << 2;
    QTest::newRow("six channels") << 0.8f << 0.2f << 10 << 32 << 6;
    QTest::newRow("to just below full") << 1.0f << 0.995f << 8 << 16 << 2;
    QTest::newRow("one-frame periods") << 1.0f << 0.0f << 5 << 1 << 2;
    QTest::newRow("a ramp shorter than a frame") << 1.0f << 0.5f << 0 << 4 << 2;
    // clang-format on
}

void TestGainRamp::changeWhileSoundingIsRamped()
{
    QFETCH(float, from);
    QFETCH(float, to);
    QFETCH(int, length);
    QFETCH(int, period);
    QFETCH(int, channels);

    Trace trace(length, channels);
    const std::vector<float> before = trace.period(from, period);
    QVERIFY(std::all_of(before.begin(), before.end(), [&](float gain) { return gain == from; }));
    const std::vector<float> gains = trace.run(to, period, length + 2 * period);
    const QString problem = rampProblem(gains, from, to, length);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY2(trace.problem().isEmpty(), qPrintable(trace.problem()));
}

void TestGainRamp::changeInTheMiddleOfARampStartsAnew_data()
{
    QTest::addColumn<float>("from");
    QTest::addColumn<float>("first"); // asked for while sounding at from
    QTest::addColumn<float>("second"); // asked for one period later, before first is reached
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("period");

    // clang-format off
    QTest::newRow("turned back up") << 1.0f << 0.0f << 1.0f << 8 << 4;
    QTest::newRow("turned further down") << 1.0f << 0.5f << 0.0f << 8 << 4;
    QTest::newRow("turned further up") << 0.2f << 0.6f << 1.0f << 220 << 64;
    QTest::newRow("turned back part of the way") << 0.9f << 0.1f << 0.7f << 220 << 150;
    // clang-format on
}

// The new ramp starts from the gain the frames went out at, not from the old target or the
// old start: anything else is a jump.
void TestGainRamp::changeInTheMiddleOfARampStartsAnew()
{
    QFETCH(float, from);
    QFETCH(float, first);
    QFETCH(float, second);
    QFETCH(int, length);
    QFETCH(int, period);

    Trace trace(length, 2);
    trace.period(from, period);
    const std::vector<float> towardsFirst = trace.period(first, period);
    const float reached = towardsFirst.back();
    QVERIFY2(reached != from && reached != first, "the first ramp was not under way");
    QString problem = rampProblem(towardsFirst, from, reached, period);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    const std::vector<float> gains = trace.run(second, period, length + 2 * period);
    problem = rampProblem(gains, reached, second, length);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY2(trace.problem().isEmpty(), qPrintable(trace.problem()));
}

void TestGainRamp::changeAfterSilenceIsTakenAtOnce_data()
{
    QTest::addColumn<QList<Period>>("lead");
    QTest::addColumn<float>("target"); // of the sounding period after the lead

    // clang-format off
    QTest::newRow("the first sound of all") << QList<Period> {} << 0.4f;
    QTest::newRow("the first sound after a silent start") << QList<Period> { silent(1.0f) } << 0.4f;
    QTest::newRow("changed with the sound after silence") << QList<Period> { sounding(1.0f), silent(1.0f) } << 0.4f;
    QTest::newRow("changed during the silence") << QList<Period> { sounding(1.0f), silent(0.4f) } << 0.4f;
    QTest::newRow("changed again after the silence") << QList<Period> { sounding(1.0f), silent(0.4f) } << 0.9f;
    QTest::newRow("silence in the middle of a ramp") << QList<Period> { sounding(1.0f), sounding(0.0f), silent(0.0f) } << 0.6f;
    // clang-format on
}

// Nobody heard the old gain, so a ramp from it would only make the start of a play softer
// (or louder) than asked.
void TestGainRamp::changeAfterSilenceIsTakenAtOnce()
{
    QFETCH(QList<Period>, lead);
    QFETCH(float, target);

    Trace trace(100, 2);
    trace.lead(lead, 10);
    const std::vector<float> gains = trace.period(target, 10);
    for (std::size_t i = 0; i < gains.size(); ++i)
        QVERIFY2(gains[i] == target,
            qPrintable(QStringLiteral("gain %1 at frame %2").arg(gains[i]).arg(i)));
    QVERIFY2(trace.problem().isEmpty(), qPrintable(trace.problem()));
}

void TestGainRamp::fullLevelLeavesSamplesUntouched_data()
{
    QTest::addColumn<QList<Period>>("lead");

    // A ramp of 220 frames in periods of 128: each ramp ends within its second period.
    // clang-format off
    QTest::newRow("full level from the first sound") << QList<Period> {};
    QTest::newRow("full level after silence at a lower one") << QList<Period> { sounding(0.3f), silent(1.0f) };
    QTest::newRow("full level ramped back up to") << QList<Period> { sounding(1.0f), sounding(0.3f), sounding(0.3f), sounding(1.0f), sounding(1.0f) };
    QTest::newRow("full level ramped up to from silence") << QList<Period> { sounding(0.0f), sounding(1.0f), sounding(1.0f) };
    // clang-format on
}

// A level left at 0 dB must not cost the file a bit: a gain that only rounds to 1 changes
// the samples near the top of their range.
void TestGainRamp::fullLevelLeavesSamplesUntouched()
{
    QFETCH(QList<Period>, lead);

    constexpr int kPeriod = 128;
    constexpr int kChannels = 2;
    Trace trace(220, kChannels);
    trace.lead(lead, kPeriod);
    const float pattern[] = { 0.1f, -0.7f, 0.99999994f, -1.0f, 1e-40f, -0.0f, 0.33333334f, -0.51f,
        0.999f, 1.9999999e-3f };
    std::vector<float> samples(std::size_t(kPeriod) * kChannels);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = pattern[i % std::size(pattern)] * (i % 3 == 0 ? 1.0f : 0.75f);
    const std::vector<float> file = samples;
    trace.ramp().apply(samples.data(), kPeriod, kChannels, 1.0f, true);
    for (std::size_t i = 0; i < samples.size(); ++i)
        QVERIFY2(std::memcmp(&samples[i], &file[i], sizeof(float)) == 0,
            qPrintable(
                QStringLiteral("sample %1: %2, not %3").arg(i).arg(samples[i]).arg(file[i])));
}

QTEST_APPLESS_MAIN(TestGainRamp)
#include "tst_gainramp.moc"
