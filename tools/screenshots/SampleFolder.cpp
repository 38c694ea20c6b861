// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleFolder.h"

#include <QDir>

#include <sndfile.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

/// Writes a mono 16-bit tone of @p seconds that fades out, like a struck note.
bool writeTone(const QString &path, double frequency, double seconds)
{
    constexpr int rate = 22050;
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // The pointer closes the file on each way out, and a null handle from a failed open is never
    // passed to sf_close.
    std::unique_ptr<SNDFILE, decltype(&sf_close)> file(
        sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info), &sf_close);
    if (!file)
        return false;
    // Mono, so one frame is one sample: 1.5 s gives 33075 frames.
    const auto frames = static_cast<sf_count_t>(seconds * rate);
    std::vector<short> samples(static_cast<size_t>(frames));
    for (sf_count_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // Dividing by the length makes each tone fade by the same ratio: the peak falls from 12000
        // to about 600 (e^-3) at the end, whatever its duration. 12000 also stays well inside the
        // range of a short.
        const double envelope = std::exp(-3.0 * t / seconds);
        samples[size_t(i)] = static_cast<short>(
            12000.0 * envelope * std::sin(2.0 * std::numbers::pi * frequency * t));
    }
    return sf_writef_short(file.get(), samples.data(), frames) == frames;
}

} // namespace

// Construct this before anything looks up the configuration folder, since the redirection works
// through the process environment; main() creates it ahead of QApplication.
SampleFolder::SampleFolder()
    : m_folder(QDir::tempPath() + QStringLiteral("/tunewren-XXXXXX"))
    , m_oldConfigHome(qgetenv("XDG_CONFIG_HOME"))
{
    // On failure the environment stays as it was, and callers find out through isValid().
    if (!isValid())
        return;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QDir(m_folder.path()).mkpath(QStringLiteral("Sounds"));
    const QDir folder(path());
    folder.mkpath(QStringLiteral("Loops"));
    folder.mkpath(QStringLiteral("One-shots"));
    const struct {
        const char *name;
        double frequency;
        double seconds;
    } tones[] = {
        { "bell A4.wav", 440.0, 3.0 },
        { "chime E5.wav", 659.3, 2.5 },
        { "drone C2.wav", 65.4, 6.0 },
        { "low tom.wav", 98.0, 1.5 },
        { "pluck G3.wav", 196.0, 2.0 },
        { "whistle B5.wav", 987.8, 1.0 },
    };
    for (const auto &tone : tones)
        writeTone(folder.filePath(QString::fromLatin1(tone.name)), tone.frequency, tone.seconds);
    QFile notes(folder.filePath(QStringLiteral("notes.txt")));
    if (notes.open(QIODevice::WriteOnly))
        notes.write("Not a sound; the list leaves it out.\n");
}

QString SampleFolder::path() const
{
    return m_folder.path() + QStringLiteral("/Sounds");
}

// The body runs before the members are destroyed, so the variable stops pointing at m_config
// before that folder is removed.
SampleFolder::~SampleFolder()
{
    // A null array means the variable was unset, so it is removed again rather than set to an
    // empty value.
    if (m_oldConfigHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
}
