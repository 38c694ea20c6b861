// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/wav/WavStream.h"

#include "platform/audio/libraries/SndfileLibrary.h"
#include "platform/audio/wav/WavHeader.h"
#include "platform/errors/Exception.h"
#include "platform/errors/SystemErrorText.h"
#include "platform/names/NativeName.h"
#include "platform/posix/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Beyond these the header is taken for damaged: no real recording has them, and a
// converter built for them would be absurd.
constexpr int kMaxSampleRate = 1'536'000;
// Below this, SDL's converter swells each block it holds by the ratio to the device's
// rate: a header saying 1 Hz took a gigabyte and seconds per block.
constexpr int kMinSampleRate = 1000;
constexpr int kMaxChannels = 8; // what SDL's converter can mix down

[[noreturn]] void refuse(const QString &path, const QString &reason)
{
    // A path that ends in a slash has an empty file name, so the whole path is shown instead.
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        name = path;
    name = NativeName::forDisplay(name);
    // Both texts go into one arg() call, which fills the places in a single pass: a file name that
    // itself contains "%2" is left as it is.
    throw EMCIDeviceError(QStringLiteral("Cannot play \"%1\": %2").arg(name, reason));
}

QString reasonForErrno(int err)
{
    // ENOTDIR comes when a step in the middle of the path is a file, so for the user the file is
    // just as missing as with ENOENT.
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the file does not exist");
    case EACCES:
    case EPERM:
        return QStringLiteral("no permission to read the file");
    case EISDIR:
        return QStringLiteral("it is a folder, not a WAV file");
    default:
        return QStringLiteral("the file cannot be opened (%1)").arg(systemErrorText(err));
    }
}

bool isWavFamily(int format)
{
    // The format word also holds the encoding and byte order; the mask leaves the major format
    // alone, so 16-bit and float WAV files compare equal here.
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
        return true;
    default:
        return false;
    }
}

// Asks the library itself, so no open file is needed. The result is empty when the library has no
// name for the format, and open() then words its message without one.
QString majorFormatName(int format)
{
    SF_FORMAT_INFO info {};
    info.format = format & SF_FORMAT_TYPEMASK;
    if (SndfileLibrary::get().sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0
        || !info.name)
        return QString();
    return QString::fromUtf8(info.name);
}

} // namespace

// Takes over both the descriptor and the SNDFILE; the caller must have released them from its own
// owners.
WavStream::WavStream(const QString &path, int fd, SNDFILE *file, const SF_INFO &info)
    : m_fd(fd)
    , m_file(file, SndfileLibrary::get().sf_close)
    , m_info(info)
    , m_path(path)
{
}

WavStream::~WavStream() = default;

std::unique_ptr<WavStream> WavStream::open(const QString &path)
{
    UniqueFd fd;
    struct stat st { };
    const int opened
        = RegularFile::openForReading(NativeName::toNative(path), RegularFile::FollowLinks, fd, st);
    // This result is tested first because it is no errno value; other non-zero results are worded
    // as one below.
    if (opened == RegularFile::kNotRegular)
        refuse(path,
            S_ISDIR(st.st_mode) ? reasonForErrno(EISDIR)
                                : QStringLiteral("it is not a regular file"));
    if (opened != 0)
        refuse(path, reasonForErrno(opened));
    if (st.st_size == 0)
        refuse(path, QStringLiteral("the file is empty"));

    // libsndfile closes the descriptor itself when it refuses a file, whatever close_desc
    // says (since 1.0.30), so the header is looked at through a second one.
    const UniqueFd probe(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    // libsndfile expects the format field to be zero when it opens a file for reading, unless the
    // file is raw.
    SF_INFO info {};
    SNDFILE *file = SndfileLibrary::get().sf_open_fd(fd.get(), SFM_READ, &info, SF_FALSE);
    if (!file) {
        // Closing it again could close a descriptor another thread has just been given.
        (void)fd.release();
        // With no handle to ask, the code and the words come from the library's record of the last
        // failed open, so they are fetched before it is called for anything else.
        const int code = SndfileLibrary::get().sf_error(nullptr);
        const QString words
            = withoutFullStop(QString::fromUtf8(SndfileLibrary::get().sf_strerror(nullptr)));
        // Words about the library's own insides tell the user nothing; the header does.
        if (isLibraryInternalWording(words)) {
            const QString fault = wavHeaderFault(probe.get());
            refuse(path,
                fault.isEmpty() ? QStringLiteral("the file is damaged (its header makes no sense)")
                                : fault);
        }
        // No case needs a break, because refuse() always throws.
        switch (code) {
        case SF_ERR_UNRECOGNISED_FORMAT:
            refuse(path, QStringLiteral("it is not a WAV file"));
        case SF_ERR_SYSTEM:
            refuse(path, QStringLiteral("the file cannot be read (%1)").arg(words));
        case SF_ERR_UNSUPPORTED_ENCODING:
            refuse(path, QStringLiteral("its sound encoding is not supported (%1)").arg(words));
        default:
            refuse(path, QStringLiteral("the file is damaged or cut short (%1)").arg(words));
        }
    }
    // From here on a refusal throws past an open SNDFILE. This owner is declared after fd, so it
    // closes the SNDFILE first and the descriptor second.
    std::unique_ptr<SNDFILE, decltype(&sf_close)> owner(file, SndfileLibrary::get().sf_close);

    // libsndfile opens many other kinds of sound file without complaint, so a successful open does
    // not yet mean a WAV file.
    if (!isWavFamily(info.format)) {
        const QString name = majorFormatName(info.format);
        refuse(path,
            name.isEmpty() ? QStringLiteral("it is not a WAV file")
                           : QStringLiteral("it is not a WAV file but %1").arg(name));
    }
    if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate)
        refuse(path,
            QStringLiteral("the file is damaged (sample rate of %1 Hz)").arg(info.samplerate));
    if (info.channels <= 0 || info.channels > kMaxChannels)
        refuse(path,
            QStringLiteral("it has %1 channels, at most %2 can be played")
                .arg(info.channels)
                .arg(kMaxChannels));
    if (info.frames < 0)
        info.frames = 0;

    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<WavStream>(new WavStream(path, fd.release(), owner.release(), info));
}

qint32 WavStream::framesToMs(sf_count_t frames) const
{
    if (frames <= 0 || m_info.samplerate <= 0)
        return 0;
    constexpr sf_count_t limit = std::numeric_limits<qint32>::max();
    // frames * 1000 could overflow for absurd headers; divide first when it would.
    const sf_count_t rate = m_info.samplerate;
    const sf_count_t seconds = frames / rate;
    // The limit is 2147483 whole seconds; beyond that the multiplication by 1000 is not even
    // tried.
    if (seconds > limit / 1000)
        return std::numeric_limits<qint32>::max();
    // For 100000 frames at 44100 Hz: 2 whole seconds, 11800 frames left over, which make 267 ms,
    // so 2267 in all. The remainder is less than the rate, so its product stays small.
    const sf_count_t ms = seconds * 1000 + (frames % rate) * 1000 / rate;
    // Still needed after the check on the seconds: 2147483 seconds and 900 ms pass that check but
    // exceed the 32-bit limit of 2147483647.
    return ms > limit ? std::numeric_limits<qint32>::max() : qint32(ms);
}

// The buffer must have room for frames times channels() floats. The position moves by what was
// really read, so it stays right after a short read, and stays put at the end or on an error.
sf_count_t WavStream::read(float *buffer, sf_count_t frames)
{
    const sf_count_t got = SndfileLibrary::get().sf_readf_float(m_file.get(), buffer, frames);
    if (got <= 0)
        return 0;
    m_position += got;
    return got;
}

bool WavStream::seek(sf_count_t frame)
{
    if (frame == m_position)
        return true;
    // A seek counts only when the library lands exactly on the frame asked for; otherwise the
    // frame is reached by decoding below.
    if (m_info.seekable && SndfileLibrary::get().sf_seek(m_file.get(), frame, SEEK_SET) == frame) {
        m_position = frame;
        return true;
    }
    // Decoding only goes forward, so a frame behind the position needs a fresh start, while one
    // ahead is reached from here. From 5000 back to 3000, the file is reopened and 1024, 1024 and
    // 952 frames are thrown away.
    if (frame < m_position && !reopenAtStart())
        return false;
    std::vector<float> skipped(std::size_t(1024) * std::size_t(m_info.channels));
    while (m_position < frame) {
        // read() itself moves m_position, which is what ends the loop. A result of 0 means the
        // file stops before the frame, and without this exit the loop would never end.
        if (read(skipped.data(), std::min<sf_count_t>(1024, frame - m_position)) == 0)
            return false;
    }
    return true;
}

bool WavStream::reopenAtStart()
{
    // The library takes the descriptor's current position as the start of the file, so it must be
    // back at 0 before the open.
    if (::lseek(m_fd.get(), 0, SEEK_SET) != 0)
        return false;
    SF_INFO info {};
    SNDFILE *file = SndfileLibrary::get().sf_open_fd(m_fd.get(), SFM_READ, &info, SF_FALSE);
    if (!file) {
        (void)m_fd.release(); // the library has closed it (see open())
        return false;
    }
    // This closes the old SNDFILE only. Having been opened with SF_FALSE, it leaves the shared
    // descriptor open for the new one.
    m_file.reset(file);
    m_position = 0;
    return true;
}
