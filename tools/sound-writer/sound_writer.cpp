// sound-writer OUT FORMAT RATE CHANNELS FREQUENCY SECONDS [AMPLITUDE]
//
// Writes a sine tone of FREQUENCY Hz, SECONDS long, in every channel, at
// AMPLITUDE (0..1, default 0.5) of full scale. FORMAT is one of wav16,
// wav8, aiff16, caf16, flac, ogg (Vorbis), opus, mp3. The file's kind
// comes from FORMAT, never from OUT's name, so that fixtures with
// disguised extensions can be written.

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const char* const kUsage =
        "usage: sound-writer OUT FORMAT RATE CHANNELS FREQUENCY SECONDS [AMPLITUDE]\n"
        "  writes a tone; FORMAT is wav16, wav8, aiff16, caf16, flac, ogg, opus or mp3\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 7 || argc > 8) {
        std::fprintf(stderr, "sound-writer: %s arguments, not %d\n%s", argc < 7 ? "6 or 7" : "at most 7", argc - 1,
                     kUsage);
        return 2;
    }
    auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "sound-writer: %s\n%s", why.c_str(), kUsage);
        return 2;
    };
    // Each number is read whole: "abc" or "10x" is refused by its name.
    auto whole = [](const char* text, long* out) {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(text, &end, 10);
        if (errno || end == text || *end) return false;
        *out = v;
        return true;
    };
    auto real = [](const char* text, double* out) {
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        if (end == text || *end || !std::isfinite(v)) return false;
        *out = v;
        return true;
    };
    const std::string out = argv[1], kind = argv[2];
    long rate = 0, channels = 0;
    double frequency = 0, seconds = 0, amplitude = 0.5;
    if (!whole(argv[3], &rate) || rate < 1 || rate > 768000)
        return refuse(std::string("RATE wants a whole number from 1 to 768000, not '") + argv[3] + "'");
    if (!whole(argv[4], &channels) || channels < 1 || channels > 8)
        return refuse(std::string("CHANNELS wants a whole number from 1 to 8, not '") + argv[4] + "'");
    // Above half the rate a tone is written as a lower one (or as
    // silence at exactly half): not what was asked for.
    const double highest = double(rate) / 2;
    char half[32];
    std::snprintf(half, sizeof half, "%g", highest);
    if (!real(argv[5], &frequency) || frequency < 0 || frequency >= highest)
        return refuse(std::string("FREQUENCY wants hertz from 0 to below ") + half + " (half of RATE), not '" + argv[5] +
                      "'");
    if (!real(argv[6], &seconds) || seconds <= 0 || seconds > 3600)
        return refuse(std::string("SECONDS wants a number above 0 and at most 3600, not '") + argv[6] + "'");
    if (argc > 7 && (!real(argv[7], &amplitude) || amplitude < 0 || amplitude > 1))
        return refuse(std::string("AMPLITUDE wants a number from 0 to 1, not '") + argv[7] + "'");
    struct Kind {
        const char* name;
        int format;
    } kinds[] = {
        {"wav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},   {"wav8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        {"aiff16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}, {"caf16", SF_FORMAT_CAF | SF_FORMAT_PCM_16},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},   {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},      {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    SF_INFO info{};
    for (const Kind& k : kinds)
        if (kind == k.name) info.format = k.format;
    if (!info.format) return refuse("unknown FORMAT '" + kind + "'");
    info.samplerate = int(rate);
    info.channels = int(channels);
    SNDFILE* file = sf_open(out.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "sound-writer: %s: %s\n", out.c_str(), sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t frames = sf_count_t(seconds * rate);
    std::vector<float> data(size_t(frames) * size_t(channels));
    for (sf_count_t i = 0; i < frames; ++i) {
        const float v = float(amplitude * std::sin(2.0 * M_PI * frequency * double(i) / rate));
        for (int c = 0; c < channels; ++c) data[size_t(i) * size_t(channels) + size_t(c)] = v;
    }
    if (sf_writef_float(file, data.data(), frames) != frames) {
        std::fprintf(stderr, "sound-writer: %s: %s\n", out.c_str(), sf_strerror(file));
        sf_close(file);
        return 1;
    }
    sf_close(file);
    return 0;
}
