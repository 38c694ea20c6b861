// SPDX-License-Identifier: GPL-3.0-or-later
// Every input the fuzzer ever found troublesome, kept in tests/data/fuzz-regressions, goes
// through the player again: through TMediaPlayer as the main window drives it, and through
// the decoding path to its end as the fuzz target drives it. Each must end in a clean
// refusal or a clean play. A file named "refused-…" must be refused, "plays-…" must play.
#include "../fuzz/HeadlessPlayback.h"

#include "platform/audio/player/MediaPlayer.h"
#include "platform/errors/Exception.h"
#include "support/ThrownMessage.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// Some inputs claim hours; a few seconds of output reach every state the file has.
constexpr std::size_t kMaxDeviceFrames = std::size_t(1) << 18;

QString regressionFolder()
{
    return qEnvironmentVariable("TUNEWREN_TEST_DATA") + QStringLiteral("/fuzz-regressions");
}

} // namespace

class TestFuzzRegressions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanRefusalOrCleanPlay_data();
    void cleanRefusalOrCleanPlay();
};

void TestFuzzRegressions::cleanRefusalOrCleanPlay_data()
{
    QTest::addColumn<QString>("path");
    const QDir folder(regressionFolder());
    QVERIFY2(folder.exists(), qPrintable(folder.path()));
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

void TestFuzzRegressions::cleanRefusalOrCleanPlay()
{
    QFETCH(QString, path);
    const QString name = QFileInfo(path).fileName();

    TMediaPlayer player;
    QSignalSpy notices(&player, &TMediaPlayer::Notify);
    player.setDeviceType(dtWaveAudio);
    player.setFileName(path);
    const std::optional<QString> refusal = thrownMessage<EMCIDeviceError>([&] { player.Open(); });
    if (name.startsWith(QLatin1String("refused-")))
        QVERIFY2(refusal, "opened a file that must be refused");
    if (name.startsWith(QLatin1String("plays-")))
        QVERIFY2(!refusal, qPrintable(refusal.value_or(QString())));

    if (refusal) {
        // The error box shows it with a full stop of its own.
        QVERIFY2(refusal->contains(name), qPrintable(*refusal));
        QVERIFY2(!refusal->endsWith(QLatin1Char('.')), qPrintable(*refusal));
        // The user hears what is wrong with the file, not what went wrong inside a library.
        for (const char *internal : { "internal", "struct", "pointer" })
            QVERIFY2(!refusal->contains(QLatin1String(internal), Qt::CaseInsensitive),
                qPrintable(*refusal));
        QCOMPARE(player.isOpen(), false);
        // The decoding path refuses it the same way.
        QVERIFY(
            thrownMessage<EMCIDeviceError>([&] { HeadlessPlayback::run(path, kMaxDeviceFrames); }));
        return;
    }

    QVERIFY(player.Length() >= 0);
    player.Play();
    QVERIFY(player.Position() >= 0 && player.Position() <= player.Length());
    player.Close();
    QCOMPARE(player.isOpen(), false);
    // Whatever was cut short has said so; nothing comes after the close.
    QTRY_VERIFY(notices.count() <= 1);

    const std::optional<QString> headless
        = thrownMessage<EMCIDeviceError>([&] { HeadlessPlayback::run(path, kMaxDeviceFrames); });
    QVERIFY2(!headless, qPrintable(headless.value_or(QString())));
}

QTEST_MAIN(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"
