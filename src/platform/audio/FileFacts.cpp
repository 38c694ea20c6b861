// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/FileFacts.h"

#include "platform/audio/WavStream.h"
#include "platform/errors/Exception.h"
#include "platform/names/NativeName.h"
#include "platform/posix/RegularFile.h"
#include "platform/posix/UniqueFd.h"

#include <sndfile.h>

#include <sys/stat.h>

namespace {

WavChunks::Container containerOf(int format)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAVEX:
        return WavChunks::Container::WavExtensible;
    case SF_FORMAT_RF64:
        return WavChunks::Container::Rf64;
    case SF_FORMAT_W64:
        return WavChunks::Container::W64;
    default:
        return WavChunks::Container::Wav;
    }
}

} // namespace

FileFacts gatherFileFacts(const QString &path)
{
    FileFacts facts;
    try {
        const std::unique_ptr<WavStream> stream = WavStream::open(path);
        facts.frames = stream->frames();
        facts.sampleRate = stream->sampleRate();
        facts.channels = stream->channels();
        facts.encoding = stream->format() & SF_FORMAT_SUBMASK;
        facts.container = containerOf(stream->format());
    } catch (const EMCIDeviceError &error) {
        facts.refusal = error.message();
        return facts;
    }

    // The decoder keeps its descriptor to itself; the chunks are read through one of our
    // own, opened the same careful way.
    UniqueFd fd;
    struct stat status { };
    if (RegularFile::openForReading(
            NativeName::toNative(path), RegularFile::FollowLinks, fd, status)
        != 0)
        return facts;
    facts.fileSize = qint64(status.st_size);
    const std::optional<WavChunks> chunks = readWavChunks(fd.get());
    if (!chunks)
        return facts;
    // libsndfile calls a plain RIFF file with an extensible format "WAV"; the chunks know.
    facts.container = chunks->container;
    facts.description = chunks->description;
    facts.originator = chunks->originator;
    facts.originationDate = chunks->originationDate;
    facts.originationTime = chunks->originationTime;
    facts.loopCount = int(chunks->loops.size());
    facts.cueCount = int(chunks->cues.size());
    return facts;
}
