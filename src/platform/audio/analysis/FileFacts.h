// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audio/wav/WavChunks.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

/// What the file list tells about one sound file: how the decoder sees it, and what the
/// file says about itself in its chunks. Or, for a file the decoder refuses, only why.
struct FileFacts {
    /// The decoder's refusal, word for word as playing the file would give it; empty when
    /// the file opens.
    QString refusal;

    qint64 fileSize = 0;
    qint64 frames = 0;
    int sampleRate = 0;
    int channels = 0;
    /// libsndfile's encoding (SF_FORMAT_PCM_16, SF_FORMAT_FLOAT, ...).
    int encoding = 0;
    WavChunks::Container container = WavChunks::Container::Wav;

    QByteArray description;
    QByteArray originator;
    QByteArray originationDate;
    QByteArray originationTime;
    int loopCount = 0;
    int cueCount = 0;
};

/// Opens the file at @p path as the player would and reads its facts. Blocks for as long
/// as the file system does: for a worker thread, never the user-interface thread. Opens
/// only regular files, so a named pipe or a device refuses at once.
FileFacts gatherFileFacts(const QString &path);
