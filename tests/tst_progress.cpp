// SPDX-License-Identifier: GPL-3.0-or-later
// The percent the bar shows, and what the bar paints for it.
#include "app/ProgressPercent.h"
#include "platform/controls/RzProgressBar.h"
#include "platform/forms/Timer.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

// Checks the percent arithmetic on its own, then how a progress bar counts repaints and which
// pixels it paints, then how a timer obeys its switch. The arithmetic is driven by a table of
// positions and lengths, while the other cases each build their own bar or timer. Nothing is
// shared between cases, so their order does not matter.
class TestProgress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void percent_data();
    void percent();
    void barIgnoresUnchangedValue();
    void barPaintsFilledPartAndText();
    void timerEnabledSemantics();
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

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
