// SPDX-License-Identifier: GPL-3.0-or-later
// The percent the bar shows, and what the bar paints for it: the plain bar, the waveform
// behind the percent, cue ticks, a note in place of the percent, and presses to seek.
#include "app/ProgressPercent.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/forms/Timer.h"

#include "support/TestEnvironment.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The bar as the main window has it: a 382 by 17 interior from (2, 2), whose middle row,
// where silence is drawn, is y = 10.
constexpr int kWidth = 386;
constexpr int kHeight = 21;
constexpr int kInteriorWidth = 382;
constexpr int kLeft = 2;
constexpr int kTop = 2;
constexpr int kBottom = 18;
constexpr int kMiddle = 10;

/// A waveform of @p total columns spread over the bar's pixels: full scale up to pixel 250
/// but for silence from 100 to 150, silence after. With more columns than pixels, only the
/// last column of each pixel is loud, so the bar must show every column's peak.
std::vector<WaveformColumn> testWaveform(int total)
{
    std::vector<WaveformColumn> columns;
    for (int c = 0; c < total; ++c) {
        const int pixel = int(qint64(c) * kInteriorWidth / total);
        const bool lastOfPixel = int(qint64(c + 1) * kInteriorWidth / total) != pixel;
        const bool loud = pixel < 250 && (pixel < 100 || pixel >= 150)
            && (total <= kInteriorWidth || lastOfPixel);
        columns.push_back(loud ? WaveformColumn { -1.0F, 1.0F } : WaveformColumn {});
    }
    return columns;
}

/// The colour a test expects, as a pixel of the bar's image holds it (a palette's colour may
/// carry a finer colour model that compares unequal to the same pixel).
QRgb colourNamed(const QString &name, const QWidget &bar)
{
    if (name == QLatin1String("highlight"))
        return bar.palette().color(QPalette::Highlight).rgb();
    if (name == QLatin1String("quiet"))
        return bar.palette().color(QPalette::Mid).rgb();
    if (name == QLatin1String("tick"))
        return bar.palette().color(QPalette::WindowText).rgb();
    return QColor(Qt::white).rgb();
}

/// The bar's pixels between x = 100 and 280, where the text is and no fill reaches.
QImage middleOf(TRzProgressBar &bar)
{
    return bar.grab().toImage().copy(100, 0, 180, kHeight);
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void percent_data();
    void percent();
    void barIgnoresUnchangedValue();
    void barPaintsFilledPartAndText();
    void timerEnabledSemantics();
    void waveformDrawing_data();
    void waveformDrawing();
    void waveformRepaintsAreThrottled();
    void noteReplacesPercent_data();
    void noteReplacesPercent();
    void marksAreTicksOnBothEdges_data();
    void marksAreTicksOnBothEdges();
    void pressAndDragRequestSeeks_data();
    void pressAndDragRequestSeeks();

private:
    std::unique_ptr<TestEnvironment> m_env = std::make_unique<TestEnvironment>();
};

void TestProgress::percent_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");
    QTest::newRow("1 of 8, tie to even down") << 1 << 8 << 12;
    QTest::newRow("3 of 8, tie to even up") << 3 << 8 << 38;
    QTest::newRow("23 of 40") << 23 << 40 << 58;
    // The exact quotient is 29.5, which ties to even would make 30; the row pins 29, so exact
    // integer arithmetic with that rounding would fail here.
    QTest::newRow("59 of 200 is 29, not 30") << 59 << 200 << 29;
    QTest::newRow("1 of 2") << 1 << 2 << 50;
    QTest::newRow("start") << 0 << 1000 << 0;
    QTest::newRow("end") << 1000 << 1000 << 100;
    // A zero length must give 0 instead of a division by zero.
    QTest::newRow("no samples") << 0 << 0 << 0;
    // Multiplying this position by 100 in 32-bit int would overflow.
    QTest::newRow("longest file") << 2147483646 << 2147483647 << 100;
}

void TestProgress::percent()
{
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(int, expected);
    QCOMPARE(int(progressPercent(position, length)), expected);
}

void TestProgress::barIgnoresUnchangedValue()
{
    TRzProgressBar bar(nullptr);
    bar.resize(386, 21);
    bar.setPercent(0);
    // A new bar already stands at 0, so setting 0 counts as no change.
    QCOMPARE(bar.valueRepaints(), 0);
    bar.setPercent(40);
    bar.setPercent(40);
    QCOMPARE(bar.valueRepaints(), 1);
    QCOMPARE(int(bar.Percent()), 40);
}

void TestProgress::barPaintsFilledPartAndText()
{
    TRzProgressBar bar(nullptr);
    bar.resize(386, 21);
    bar.setPercent(50);
    const QImage image = bar.grab().toImage();
    const QColor highlight = bar.palette().color(QPalette::Highlight);
    // Interior is 382 wide from x = 2; half of it is filled.
    QCOMPARE(bar.filledWidth(), 191);
    // The fill covers columns 2 to 192: 2 + 190 is the last highlighted one, 2 + 191 the first
    // white one, and 383 the last of the interior.
    QCOMPARE(image.pixelColor(3, 4), highlight);
    QCOMPARE(image.pixelColor(2 + 190, 4), highlight);
    QCOMPARE(image.pixelColor(2 + 191, 4), QColor(Qt::white));
    QCOMPARE(image.pixelColor(383, 4), QColor(Qt::white));

    // The text straddles the edge: white over the bar, highlight over the white part.
    bool whiteOverBar = false;
    bool highlightOverWhite = false;
    for (int y = 3; y < 18; ++y) {
        for (int x = 160; x < 230; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (x < 193 && c != highlight)
                whiteOverBar = true;
            if (x >= 193 && c != QColor(Qt::white))
                highlightOverWhite = true;
        }
    }
    QVERIFY(whiteOverBar);
    QVERIFY(highlightOverWhite);
}

void TestProgress::timerEnabledSemantics()
{
    TTimer timer;
    QSignalSpy ticks(&timer, &TTimer::Timer);
    timer.setInterval(100);
    QVERIFY(!timer.Enabled());
    timer.setEnabled(true);
    QVERIFY(timer.Enabled());
    QVERIFY(ticks.wait(1000));
    timer.setEnabled(false);
    // Counted after the timer is switched off, so ticks that came before do not matter.
    const int seen = int(ticks.size());
    QTest::qWait(250); // two and a half intervals, in which no tick may come
    QCOMPARE(int(ticks.size()), seen);
}

void TestProgress::waveformDrawing_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("known");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("pixel");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("colour");
    // percent 25 fills 96 pixels, 50 fills 191.
    // clang-format off
    QTest::newRow("played sound reaches the top")          << 382 << 382 << 25 << 10  << kTop    << "highlight";
    QTest::newRow("played sound reaches the bottom")       << 382 << 382 << 25 << 10  << kBottom << "highlight";
    QTest::newRow("last played pixel")                     << 382 << 382 << 25 << 95  << kTop    << "highlight";
    QTest::newRow("first pixel ahead")                     << 382 << 382 << 25 << 96  << kTop    << "quiet";
    QTest::newRow("sound ahead, quiet tone")               << 382 << 382 << 25 << 230 << kTop    << "quiet";
    QTest::newRow("silence ahead is a line")               << 382 << 382 << 25 << 120 << kMiddle << "quiet";
    QTest::newRow("silence ahead, white above its line")   << 382 << 382 << 25 << 120 << kTop    << "white";
    QTest::newRow("silence played is a line")              << 382 << 382 << 50 << 120 << kMiddle << "highlight";
    QTest::newRow("silence played, white below its line")  << 382 << 382 << 50 << 120 << kBottom << "white";
    QTest::newRow("column not known yet is white")         << 382 << 300 << 25 << 320 << kMiddle << "white";
    QTest::newRow("last known column is drawn")            << 382 << 300 << 25 << 299 << kMiddle << "quiet";
    QTest::newRow("twice the columns, every peak kept")    << 764 << 764 << 25 << 230 << kTop    << "quiet";
    QTest::newRow("half the columns, stretched")           << 191 << 191 << 25 << 231 << kTop    << "quiet";
    QTest::newRow("half the columns, silence stretched")   << 191 << 191 << 25 << 301 << kTop    << "white";
    // clang-format on
}

void TestProgress::waveformDrawing()
{
    QFETCH(int, total);
    QFETCH(int, known);
    QFETCH(int, percent);
    QFETCH(int, pixel);
    QFETCH(int, y);
    QFETCH(QString, colour);
    TRzProgressBar bar(nullptr);
    bar.resize(kWidth, kHeight);
    bar.setPercent(quint8(percent));
    std::vector<WaveformColumn> columns = testWaveform(total);
    columns.resize(std::size_t(known));
    bar.setWaveform(columns, total);
    const QImage image = bar.grab().toImage();
    QCOMPARE(image.pixel(kLeft + pixel, y), colourNamed(colour, bar));

    // Without it, the plain bar again: filled, white only past the percent.
    bar.clearWaveform();
    const QImage plain = bar.grab().toImage();
    QCOMPARE(plain.pixel(kLeft + pixel, y),
        colourNamed(pixel < bar.filledWidth() ? "highlight" : "white", bar));
}

void TestProgress::waveformRepaintsAreThrottled()
{
    // A scan adds columns hundreds of times a second; the bar must not repaint for each.
    TRzProgressBar bar(nullptr);
    bar.resize(kWidth, kHeight);
    std::vector<WaveformColumn> columns;
    QElapsedTimer burst;
    burst.start();
    for (int c = 0; c < 50; ++c) {
        columns.push_back({ -0.5F, 0.5F });
        bar.setWaveform(columns, kInteriorWidth);
    }
    const qint64 elapsed = burst.elapsed();
    const int inBurst = bar.waveformRepaints();
    QVERIFY(inBurst >= 1);
    QVERIFY2(inBurst <= 1 + elapsed / TRzProgressBar::kWaveformRepaintMs,
        qPrintable(QStringLiteral("%1 repaints in %2 ms").arg(inBurst).arg(elapsed)));
    if (elapsed < TRzProgressBar::kWaveformRepaintMs) {
        // The columns added after the first repaint reach the screen with one more.
        QTRY_COMPARE(bar.waveformRepaints(), inBurst + 1);
    }
    const int settled = bar.waveformRepaints();
    bar.setWaveform(columns, kInteriorWidth);
    QCOMPARE(bar.waveformRepaints(), settled);
    QCOMPARE(bar.valueRepaints(), 0);
}

void TestProgress::noteReplacesPercent_data()
{
    QTest::addColumn<bool>("withWaveform");
    QTest::newRow("plain bar") << false;
    QTest::newRow("over a waveform") << true;
}

void TestProgress::noteReplacesPercent()
{
    QFETCH(bool, withWaveform);
    TRzProgressBar bar(nullptr);
    bar.resize(kWidth, kHeight);
    if (withWaveform)
        bar.setWaveform(testWaveform(kInteriorWidth), kInteriorWidth);
    bar.setPercent(7);
    const QImage percentShown = middleOf(bar);

    // A note reading "7%" at 0 % is drawn exactly where and as the percent itself was.
    bar.setPercent(0);
    bar.setNote(QStringLiteral("7%"));
    QCOMPARE(middleOf(bar), percentShown);

    bar.setPercent(7);
    bar.setNote(QStringLiteral("\u22129 dB"));
    QVERIFY(middleOf(bar) != percentShown);
    bar.setAccessibleDescription(QStringLiteral("Level \u22129 dB"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&bar);
    QVERIFY(accessible);
    QCOMPARE(accessible->valueInterface()->currentValue().toInt(), 7);
    QCOMPARE(accessible->text(QAccessible::Value), QStringLiteral("7%"));
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("Level \u22129 dB"));

    bar.setNote(QString());
    QCOMPARE(middleOf(bar), percentShown);
}

void TestProgress::marksAreTicksOnBothEdges_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("pixel");
    // clang-format off
    QTest::newRow("start")             << 0.0  << 0;
    QTest::newRow("a quarter")         << 0.25 << 95;
    QTest::newRow("end")               << 1.0  << 381;
    QTest::newRow("past the end")      << 1.5  << 381;
    QTest::newRow("before the start")  << -0.1 << 0;
    // clang-format on
}

void TestProgress::marksAreTicksOnBothEdges()
{
    QFETCH(double, fraction);
    QFETCH(int, pixel);
    TRzProgressBar bar(nullptr);
    bar.resize(kWidth, kHeight);
    bar.setMarks({ fraction, 0.75 });
    const int x = kLeft + pixel;
    const QImage image = bar.grab().toImage();
    for (const int y : { kTop, kTop + 2, kBottom - 2, kBottom })
        QCOMPARE(image.pixel(x, y), colourNamed("tick", bar));
    // A tick, not a line across the bar, one pixel wide.
    QCOMPARE(image.pixelColor(x, kMiddle), QColor(Qt::white));
    const int beside = pixel == 0 ? x + 1 : x - 1;
    QCOMPARE(image.pixelColor(beside, kTop), QColor(Qt::white));

    bar.setMarks({});
    QCOMPARE(bar.grab().toImage().pixelColor(x, kTop), QColor(Qt::white));
}

void TestProgress::pressAndDragRequestSeeks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QList<int>>("path");
    QTest::addColumn<QList<double>>("fractions");
    const double atNinetySeven = 95.0 / kInteriorWidth;
    const double atThreeHundred = 298.0 / kInteriorWidth;
    const int left = int(Qt::LeftButton);
    // clang-format off
    QTest::newRow("press at the interior's left edge")  << left << QList<int> { 2 }          << QList<double> { 0.0 };
    QTest::newRow("press in the middle")                << left << QList<int> { 193 }        << QList<double> { 0.5 };
    QTest::newRow("press on the frame")                 << left << QList<int> { 0 }          << QList<double> { 0.0 };
    QTest::newRow("drag past the right end")            << left << QList<int> { 97, 600 }    << QList<double> { atNinetySeven, 1.0 };
    QTest::newRow("drag back past the left end")        << left << QList<int> { 300, -50 }   << QList<double> { atThreeHundred, 0.0 };
    QTest::newRow("right button does nothing")          << int(Qt::RightButton) << QList<int> { 193, 300 } << QList<double> {};
    // clang-format on
}

void TestProgress::pressAndDragRequestSeeks()
{
    QFETCH(int, button);
    QFETCH(QList<int>, path);
    QFETCH(QList<double>, fractions);
    TRzProgressBar bar(nullptr);
    bar.resize(kWidth, kHeight);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy seeks(&bar, &TRzProgressBar::seekRequested);

    const Qt::MouseButton pressed = Qt::MouseButton(button);
    QTest::mousePress(&bar, pressed, {}, QPoint(path.first(), kMiddle));
    for (qsizetype i = 1; i < path.size(); ++i)
        QTest::mouseMove(&bar, QPoint(path.at(i), kMiddle));
    QTest::mouseRelease(&bar, pressed, {}, QPoint(path.last(), kMiddle));

    QCOMPARE(seeks.size(), fractions.size());
    for (qsizetype i = 0; i < fractions.size(); ++i)
        QCOMPARE(seeks.at(i).at(0).toDouble(), fractions.at(i));
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
