// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LargeWav.h"

#include "platform/posix/UniqueFd.h"
#include "support/WavChunkWriter.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

// Lets WavChunkWriter write the headers and an empty sound area, then reopens the file and puts
// the regions into it; the first failure returns false and leaves the file as it is.
bool LargeWav::write(const QString &path, Container container, qint64 frames, int channels,
    int rate, const std::vector<Region> &regions)
{
    WavChunkWriter writer(container == Container::Rf64 ? WavChunkWriter::Container::Rf64
                                                       : WavChunkWriter::Container::W64);
    writer.chunk("fmt ", WavChunkWriter::fmtBody(1, channels, rate, 16))
        .sparseData(frames * channels * 2);
    if (!writer.writeTo(path))
        return false;
    // Regions count from the first sound byte: in stereo, frame 1000 goes 4000 bytes after it.
    const qint64 dataStart = writer.sparseDataOffset();
    // Without O_TRUNC, which would empty the file just written.
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC));
    if (!fd.isOpen())
        return false;
    for (const Region &region : regions) {
        if (!WavChunkWriter::writeAt(fd.get(), WavChunkWriter::pcm16Body(region.samples),
                dataStart + region.frame * channels * 2))
            return false;
    }
    return true;
}
