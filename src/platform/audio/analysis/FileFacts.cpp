// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/analysis/FileFacts.h"

#include "platform/audio/wav/WavStream.h"
#include "platform/errors/Exception.h"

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
    std::unique_ptr<WavStream> stream;
    try {
        stream = WavStream::open(path);
    } catch (const EMCIDeviceError &error) {
        facts.refusal = error.message();
        return facts;
    }
    facts.frames = stream->frames();
    facts.sampleRate = stream->sampleRate();
    facts.channels = stream->channels();
    facts.encoding = stream->format() & SF_FORMAT_SUBMASK;
    facts.container = containerOf(stream->format());

    // The chunks are read with positioned reads on the decoder's own descriptor, which
    // leave its place in the file alone: the file is opened once.
    struct stat status { };
    if (::fstat(stream->descriptor(), &status) == 0)
        facts.fileSize = qint64(status.st_size);
    const std::optional<WavChunks> chunks = readWavChunks(stream->descriptor());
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
