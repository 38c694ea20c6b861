// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the fuzzer's seed corpus: a small file of every WAV variant the player plays,
// and the damaged shapes the tests already know. Usage: make_seed_corpus <folder>
#include <sndfile.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using SndFile = std::unique_ptr<SNDFILE, decltype(&sf_close)>;

struct Variant {
    const char *name;
    int format;
    int channels;
    int rate;
};

// Few frames each: the fuzzer mutates small files much faster, and a few hundred
// frames still fill several blocks of the block codecs.
constexpr int kFrames = 400;

// The pcm16 entry is more than a seed: main reads pcm16.wav back and makes the damaged files from
// it, so its name, 16-bit encoding and plain WAV container must stay.
const Variant kVariants[] = {
    { "pcm8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 22050 },
    { "pcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100 },
    { "pcm24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000 },
    { "pcm32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, 44100 },
    { "float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100 },
    { "double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, 96000 },
    { "alaw", SF_FORMAT_WAV | SF_FORMAT_ALAW, 1, 8000 },
    { "ulaw", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 8000 },
    { "ima-adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 44100 },
    { "ms-adpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1, 22050 },
    { "gsm610", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000 },
    { "wavex-pcm16-6ch", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 6, 48000 },
    { "wavex-float", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 2, 44100 },
    { "rf64-pcm16", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2, 44100 },
    { "w64-float", SF_FORMAT_W64 | SF_FORMAT_FLOAT, 2, 44100 },
    { "w64-pcm16", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 1, 11025 },
    { "aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 44100 },
};

// Makes interleaved samples, kFrames for each channel, as a sawtooth that climbs by 37 and wraps
// at 16383. The values run from -8191/16384 to at most 8191/16384, just inside half of full scale,
// so no encoding has to clip them.
std::vector<float> signal(int channels)
{
    std::vector<float> samples(std::size_t(kFrames) * std::size_t(channels));
    // The cast to int comes before the subtraction because i is unsigned: at i = 0 the sum must
    // give -8191, not wrap to a huge number.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(int((i * 37) % 16383) - 8191) / 16384.0f;
    return samples;
}

bool writeVariant(const std::string &path, const Variant &variant)
{
    SF_INFO info {};
    info.format = variant.format;
    info.channels = variant.channels;
    info.samplerate = variant.rate;
    // A failed open leaves a null pointer, for which unique_ptr does not call sf_close.
    SndFile file(sf_open(path.c_str(), SFM_WRITE, &info), &sf_close);
    if (!file) {
        // With no handle to ask, sf_strerror(nullptr) gives the reason for the last failed open.
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    const std::vector<float> samples = signal(variant.channels);
    // The count is in frames, not samples: six channels hand over 2400 floats and still expect 400
    // back. Returning closes the file, which completes its header before main reads it.
    return sf_writef_float(file.get(), samples.data(), kFrames) == kFrames;
}

// A file that cannot be opened gives an empty string, which main catches by its length.
std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// Writes the low byte first, as RIFF stores numbers: 0x1234 with width 2 becomes 34 12. The caller
// must keep offset + width within bytes, since nothing is checked here.
void patch(std::string &bytes, std::size_t offset, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[offset + std::size_t(i)] = char((value >> (8 * i)) & 0xff);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    // The call stands before "&& ok" here and below, so one failure does not skip the remaining
    // files but still reaches the exit status.
    for (const Variant &variant : kVariants)
        ok = writeVariant(folder + "/" + variant.name + ".wav", variant) && ok;

    // The damaged shapes, made from the 16-bit file: offsets are those of its canonical
    // 44-byte header (20 encoding, 22 channels, 24 rate, 34 bits, 40 data size).
    const std::string wav = readAll(folder + "/pcm16.wav");
    // The furthest patch covers bytes 40 to 43, so 44 bytes are the least that patch can work on.
    if (wav.size() < 44)
        return 1;
    // Each call patches a fresh copy, so every file made this way carries a single defect.
    auto variantOf = [&](std::size_t offset, uint32_t value, int width) {
        std::string bytes = wav;
        patch(bytes, offset, value, width);
        return bytes;
    };
    ok = writeBytes(folder + "/zero-bytes.wav", "") && ok;
    ok = writeBytes(folder + "/not-a-wav.wav", "This is a text file with a .wav name.\n") && ok;
    // Byte 30 falls inside the format chunk's fields, which run from 20 to 35.
    ok = writeBytes(folder + "/header-cut-short.wav", wav.substr(0, 30)) && ok;
    // With 400 stereo 16-bit frames the file has 44 + 1600 = 1644 bytes; the cut at 823 leaves 779
    // data bytes, which ends in the middle of a frame.
    ok = writeBytes(folder + "/data-cut-short.wav", wav.substr(0, wav.size() / 2 + 1)) && ok;
    ok = writeBytes(folder + "/no-channels.wav", variantOf(22, 0, 2)) && ok;
    ok = writeBytes(folder + "/rate-zero.wav", variantOf(24, 0, 4)) && ok;
    ok = writeBytes(folder + "/rate-one.wav", variantOf(24, 1, 4)) && ok;
    ok = writeBytes(folder + "/unknown-encoding.wav", variantOf(20, 0x1234, 2)) && ok;
    ok = writeBytes(folder + "/odd-bits.wav", variantOf(34, 13, 2)) && ok;
    ok = writeBytes(folder + "/data-size-lies.wav", variantOf(40, 0x7fffffff, 4)) && ok;
    ok = writeBytes(folder + "/riff-size-lies.wav", variantOf(4, 12, 4)) && ok;
    return ok ? 0 : 1;
}
