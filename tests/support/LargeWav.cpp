// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LargeWav.h"

#include "platform/posix/UniqueFd.h"
#include "support/WavChunkWriter.h"

#include <QFile>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

bool LargeWav::write(const QString &path, Container container, qint64 frames, int channels,
    int rate, const std::vector<Region> &regions)
{
    WavChunkWriter writer(container == Container::Rf64 ? WavChunkWriter::Container::Rf64
                                                       : WavChunkWriter::Container::W64);
    writer.chunk("fmt ", WavChunkWriter::fmtBody(1, channels, rate, 16))
        .sparseData(frames * channels * 2);
    if (!writer.writeTo(path))
        return false;
    const qint64 dataStart = writer.sparseDataOffset();
    const UniqueFd fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC));
    if (!fd.isOpen())
        return false;
    for (const Region &region : regions) {
        QByteArray sound;
        for (float sample : region.samples)
            WavChunkWriter::append16(sound,
                quint16(qint16(std::clamp(std::lround(sample * 32768.0f), -32768L, 32767L))));
        const qint64 offset = dataStart + region.frame * channels * 2;
        for (qsizetype done = 0; done < sound.size();) {
            const ssize_t wrote = ::pwrite(fd.get(), sound.constData() + done,
                size_t(sound.size() - done), off_t(offset + done));
            if (wrote <= 0)
                return false;
            done += wrote;
        }
    }
    return true;
}
