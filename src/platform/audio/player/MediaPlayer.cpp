// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/player/MediaPlayer.h"

#include "platform/audio/player/AudioOutput.h"
#include "platform/audio/player/AudioSource.h"
#include "platform/audio/player/OpeningFile.h"
#include "platform/errors/Exception.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <utility>

class TMediaPlayer::Private {
public:
    TMPDeviceTypes deviceType = dtAutoSelect;
    QString fileName;
    bool open = false;
    bool looping = false;
    // Null while nothing is open, while the device is open without a file and while the
    // file is opening.
    std::shared_ptr<AudioSource> source;
    // The file Open() left opening, and what tells this thread it is done.
    std::shared_ptr<OpeningFile> opening;
    QPointer<QSocketNotifier> openingDone;
    bool playWhenOpen = false;
};

namespace {

std::atomic<int> g_openWait { TMediaPlayer::kOpenWait };
std::atomic<int> g_level { 0 };

[[noreturn]] void noDeviceOpen()
{
    throw EMCIDeviceError(QStringLiteral("No MCI device open"));
}

} // namespace

// --- User-interface thread: every member; the opening thread reaches it only through
// the eventfd that says its open has finished

void TMediaPlayer::setOpenWait(int milliseconds)
{
    g_openWait.store(milliseconds, std::memory_order_relaxed);
}

TMediaPlayer::TMediaPlayer(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    // Made now, so that the output outlives every player, even a static one.
    AudioOutput::instance();
}

TMediaPlayer::~TMediaPlayer()
{
    Close();
}

TMPDeviceTypes TMediaPlayer::DeviceType() const
{
    return d->deviceType;
}

void TMediaPlayer::setDeviceType(TMPDeviceTypes type)
{
    d->deviceType = type;
}

QString TMediaPlayer::FileName() const
{
    return d->fileName;
}

void TMediaPlayer::setFileName(const QString &fileName)
{
    d->fileName = fileName;
}

bool TMediaPlayer::Looping() const
{
    return d->looping;
}

void TMediaPlayer::setLooping(bool looping)
{
    d->looping = looping;
    if (d->source)
        d->source->setLooping(looping);
}

void TMediaPlayer::Open()
{
    Close();
    AudioOutput &output = AudioOutput::instance();
    output.ensureDevice();
    if (d->fileName.isEmpty()) {
        // The device alone: open, silent, with nothing to play.
        d->open = true;
        return;
    }
    // The source drops these sinks in close(), which ~TMediaPlayer runs, so they never
    // reach a player that is gone; a source never adopted sends nothing.
    AudioSource::Sinks sinks;
    sinks.ended
        = [this](AudioSource::Delivery delivery) { notify(delivery, &TMediaPlayer::Notify); };
    sinks.passEnded
        = [this](AudioSource::Delivery delivery) { notify(delivery, &TMediaPlayer::PassEnded); };
    auto opening = OpeningFile::start(
        { d->fileName, &output, output.deviceFormat(), d->looping, std::move(sinks) });
    if (opening->waitFor(std::chrono::milliseconds(g_openWait.load(std::memory_order_relaxed)))) {
        adopt(opening->take());
        return;
    }
    d->opening = std::move(opening);
    d->openingDone = new QSocketNotifier(d->opening->finishedFd(), QSocketNotifier::Read, this);
    connect(d->openingDone.data(), &QSocketNotifier::activated, this, [this] { openFinished(); });
    d->playWhenOpen = false;
    d->open = true;
}

void TMediaPlayer::notify(SourceNotices::Delivery delivery, void (TMediaPlayer::*signal)())
{
    // From the event loop the signal goes out now; from inside a call of ours (a stop, a
    // close, a play) it goes as an event of its own, so that the caller never sees its
    // own notice run in the middle of it.
    if (delivery == SourceNotices::Delivery::Now) {
        (this->*signal)();
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, signal] { (this->*signal)(); }, Qt::QueuedConnection);
}

void TMediaPlayer::adopt(std::shared_ptr<AudioSource> source)
{
    source->setLooping(d->looping);
    AudioOutput::instance().attach(source);
    d->source = std::move(source);
    d->open = true;
}

void TMediaPlayer::openFinished()
{
    const std::shared_ptr<OpeningFile> opening = std::exchange(d->opening, nullptr);
    const bool play = std::exchange(d->playWhenOpen, false);
    dropOpening();
    if (!opening)
        return;
    std::shared_ptr<AudioSource> source;
    try {
        source = opening->take();
    } catch (const Exception &error) {
        d->open = false;
        Q_EMIT OpenFailed(error.message());
        return;
    } catch (const std::exception &error) {
        d->open = false;
        Q_EMIT OpenFailed(QString::fromLocal8Bit(error.what()));
        return;
    }
    adopt(std::move(source));
    if (play)
        Play();
}

void TMediaPlayer::dropOpening()
{
    if (QSocketNotifier *notifier = d->openingDone.data()) {
        // Possibly from its own signal: it goes once that has returned.
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    d->openingDone.clear();
    d->playWhenOpen = false;
    if (const std::shared_ptr<OpeningFile> opening = std::exchange(d->opening, nullptr)) {
        // Opened just now: its file goes to the decoder, which closes files.
        if (std::shared_ptr<AudioSource> source = opening->abandon())
            AudioOutput::instance().detach(source);
    }
}

void TMediaPlayer::Close()
{
    dropOpening();
    if (!d->open)
        return;
    if (d->source)
        AudioOutput::instance().detach(d->source);
    d->source.reset();
    d->open = false;
}

void TMediaPlayer::Play()
{
    if (!d->open)
        noDeviceOpen();
    if (d->opening) {
        d->playWhenOpen = true;
        return;
    }
    if (!d->source)
        return;
    AudioOutput &output = AudioOutput::instance();
    try {
        output.ensureDevice(); // released when idle since the open
    } catch (const EMCIDeviceError &) {
        return; // a play refused after a successful open raises nothing
    }
    d->source->play();
}

void TMediaPlayer::prepareDevice()
{
    AudioOutput::instance().openInBackground();
}

void TMediaPlayer::Stop()
{
    if (!d->open)
        noDeviceOpen();
    d->playWhenOpen = false;
    if (d->source)
        d->source->stop();
}

void TMediaPlayer::Rewind()
{
    if (!d->open)
        noDeviceOpen();
    d->playWhenOpen = false;
    if (d->source)
        d->source->rewind();
}

int TMediaPlayer::Mode() const
{
    if (!d->open)
        return mpNotReady;
    if (d->opening)
        return mpOpen;
    return d->source && d->source->isPlaying() ? mpPlaying : mpStopped;
}

qint32 TMediaPlayer::Length() const
{
    if (!d->open)
        noDeviceOpen();
    return d->source ? d->source->lengthMs() : 0;
}

qint32 TMediaPlayer::Position() const
{
    return d->open && d->source ? d->source->positionMs() : 0;
}

bool TMediaPlayer::isOpen() const
{
    return d->open;
}

quint32 TMediaPlayer::Passes() const
{
    return d->source ? d->source->passes() : 0;
}

void TMediaPlayer::setLevel(int decibels)
{
    const int level = std::clamp(decibels, kLowestLevel, 0);
    g_level.store(level, std::memory_order_relaxed);
    AudioOutput::instance().setGain(level == 0 ? 1.0f : float(std::pow(10.0, level / 20.0)));
}

int TMediaPlayer::Level()
{
    return g_level.load(std::memory_order_relaxed);
}

qint64 TMediaPlayer::Frames() const
{
    return d->open && d->source ? qint64(d->source->frames()) : 0;
}

qint64 TMediaPlayer::PositionFrame() const
{
    return d->open && d->source ? qint64(d->source->positionFrame()) : 0;
}

void TMediaPlayer::SeekToFrame(qint64 frame)
{
    if (d->open && d->source)
        d->source->seek(sf_count_t(frame));
}

std::vector<qint64> TMediaPlayer::CueFrames() const
{
    return d->open && d->source ? d->source->cues() : std::vector<qint64>();
}
