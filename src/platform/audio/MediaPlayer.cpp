// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/MediaPlayer.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavStream.h"
#include "platform/errors/Exception.h"

#include <QMetaObject>

class TMediaPlayer::Private {
public:
    TMPDeviceTypes deviceType = dtAutoSelect;
    QString fileName;
    bool open = false;
    bool looping = false;
    // Null while nothing is open, and while the device is open without a file.
    std::shared_ptr<AudioSource> source;
};

namespace {

[[noreturn]] void noDeviceOpen()
{
    throw EMCIDeviceError(QStringLiteral("No MCI device open"));
}

} // namespace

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
    // The notice is posted, never run, here: it reaches the user-interface thread as an
    // event of its own. The source drops this sink in close(), which ~TMediaPlayer runs,
    // so it never posts to a player that is gone.
    auto sink = [this] {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT Notify(); }, Qt::QueuedConnection);
    };
    auto passSink = [this] {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT PassEnded(); }, Qt::QueuedConnection);
    };
    auto source = std::make_shared<AudioSource>(
        WavStream::open(d->fileName), std::move(sink), std::move(passSink));
    source->setLooping(d->looping);
    source->prepare(output.deviceFormat(), d->fileName);
    output.attach(source);
    d->source = std::move(source);
    d->open = true;
}

void TMediaPlayer::Close()
{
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
    if (!d->source)
        return;
    AudioOutput &output = AudioOutput::instance();
    try {
        output.ensureDevice(); // released when idle since the open
    } catch (const EMCIDeviceError &) {
        return; // a play refused after a successful open raises nothing
    }
    d->source->play(output);
}

void TMediaPlayer::prepareDevice()
{
    AudioOutput::instance().openInBackground();
}

void TMediaPlayer::Stop()
{
    if (!d->open)
        noDeviceOpen();
    if (d->source)
        d->source->stop(AudioOutput::instance());
}

void TMediaPlayer::Rewind()
{
    if (!d->open)
        noDeviceOpen();
    if (d->source)
        d->source->rewind(AudioOutput::instance());
}

int TMediaPlayer::Mode() const
{
    if (!d->open)
        return mpNotReady;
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
