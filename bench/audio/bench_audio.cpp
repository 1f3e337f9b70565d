// bench_audio [seconds]: figures of the audio layer.
//  - decode throughput (MB of 16-bit PCM per second) of the sound-file
//    readers for WAV, FLAC, Ogg Vorbis and MP3, beside sndfile-convert and
//    sox doing the same decode (when installed);
//  - the first playEffect of a file (decode and upload) against later ones
//    (cached buffer);
//  - CPU time per second of audio with 32 sources mixed by the loopback
//    device.

#include "OpenAL/AudioOutput.h"
#include "ios/CDOpenALSupport.h"
#include "ios/SimpleAudioEngine_objc.h"

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor time of the whole process, all threads together. Waiting does not count, which suits
// the mixing figure, where only the work matters.
double cpuNow() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Asks the shell, whose exit status is 0 when the tool is on the path. The name goes into the
// command unquoted, so it must be a plain word.
bool have(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Writes a stereo tone, 440 Hz left and 660 Hz right, at 0.4 of full scale. False means libsndfile
// could not open the file in that format, for instance because it was built without the encoder.
bool writeTone(const std::string& path, int format, double seconds) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const sf_count_t frames = sf_count_t(seconds * info.samplerate);
    std::vector<float> block(2 * 4096);
    for (sf_count_t done = 0; done < frames; done += 4096) {
        // The last block is usually short: 30 s are 1,323,000 frames, which is 322 full blocks and
        // one of 4,088.
        const sf_count_t n = std::min<sf_count_t>(4096, frames - done);
        for (sf_count_t i = 0; i < n; ++i) {
            // Time is counted from the start of the file, not of the block, so the wave runs on
            // without a jump at block borders.
            const double t = double(done + i) / info.samplerate;
            block[size_t(2 * i)] = float(0.4 * std::sin(2 * M_PI * 440 * t));
            block[size_t(2 * i + 1)] = float(0.4 * std::sin(2 * M_PI * 660 * t));
        }
        sf_writef_float(f, block.data(), n);
    }
    sf_close(f);
    return true;
}

// Wall time of the whole command, including the start of the shell and the tool and the writing of
// its output. A failed command gives -1, which the table shows as a dash.
double timeCommand(const std::string& command) {
    const double start = now();
    if (std::system(command.c_str()) != 0) return -1;
    return now() - start;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    // The process id keeps two runs at the same time out of each other's files.
    const std::string dir = "/tmp/bench_audio." + std::to_string(getpid());
    if (std::system(("mkdir -p " + dir).c_str()) != 0) return 1;
    // Four bytes a frame, two channels of 16 bits: 30 s come to 5.292 MB. The rates of the outside
    // tools are worked out from this size.
    const double pcmMB = seconds * 44100 * 4 / 1e6;
    std::printf("decode of %.0f s of stereo 44.1 kHz (%.1f MB of 16-bit PCM), MB/s of PCM out:\n", seconds, pcmMB);
    std::printf("%-6s %12s %16s %10s\n", "format", "our reader", "sndfile-convert", "sox");
    // The name is also the file's extension, by which sox tells the format.
    struct Kind {
        const char* name;
        int format;
    } kinds[] = {{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                 {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                 {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                 {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}};
    const bool haveConvert = have("sndfile-convert"), haveSox = have("sox");
    for (const Kind& k : kinds) {
        const std::string path = dir + "/tone." + k.name;
        if (!writeTone(path, k.format, seconds)) {
            std::printf("%-6s (cannot be written here)\n", k.name);
            continue;
        }
        ALsizei size = 0, rate = 0;
        ALenum format = 0;
        const double start = now();
        void* data = CDGetOpenALAudioData(path, &size, &format, &rate);
        // Read before the buffer is freed, so only the reader's work is timed. The buffer is the
        // caller's to free.
        const double ours = now() - start;
        std::free(data);
        // A rate is only a figure when the reader gave back the sound: no
        // data, or much less than was written, is a failed decode.
        const double decodedMB = data ? double(size) / 1e6 : 0.0;
        // For 30 s more than about 4.76 MB must come back; the slack leaves room for a lossy
        // format returning a slightly different length.
        const bool decoded = decodedMB > 0.9 * pcmMB;
        // Stays -1 for a tool that is not installed, the same value as for one that failed.
        double convert = -1, sox = -1;
        if (haveConvert) convert = timeCommand("sndfile-convert -pcm16 " + path + " " + dir + "/out.wav >/dev/null 2>&1");
        if (haveSox) sox = timeCommand("sox " + path + " -b 16 " + dir + "/out2.wav >/dev/null 2>&1");
        // Adding 0.5 before the cut to int rounds the printed rate: 5.292 MB in 0.02 s is 264.6,
        // shown as 265.
        auto rateOf = [&](double t) { return t > 0 ? pcmMB / t : 0.0; };
        char ourText[64];
        if (decoded)
            std::snprintf(ourText, sizeof ourText, "%.1f", decodedMB / ours);
        else
            std::snprintf(ourText, sizeof ourText, "failed (%.1f MB)", decodedMB);
        std::printf("%-6s %12s %16s %10s\n", k.name, ourText,
                    convert > 0 ? std::to_string(int(rateOf(convert) + 0.5)).c_str() : "-",
                    sox > 0 ? std::to_string(int(rateOf(sox) + 0.5)).c_str() : "-");
    }
    if (!haveConvert || !haveSox) std::printf("(- : tool not installed)\n");

    // The rest plays through the loopback device.
    sdk::AudioOutput::setDeviceKind("loopback");
    SimpleAudioEngine* audio = SimpleAudioEngine::sharedEngine();
    const std::string effect = dir + "/effect.wav";
    writeTone(effect, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0);
    double start = now();
    // Must be the first play of this file in the process, as it is the one that pays for decoding
    // and upload.
    audio->playEffect(effect);
    const double first = now() - start;
    const int repeats = 200;
    start = now();
    for (int i = 0; i < repeats; ++i) audio->playEffect(effect);
    // One cached play is too short to time well alone, so the mean of 200 is taken.
    const double cached = (now() - start) / repeats;
    std::printf("playEffect of a 1 s stereo WAV: first %.3f ms (decode and upload), cached %.4f ms\n", first * 1e3,
                cached * 1e3);

    // Clears what the 200 plays left sounding, so that the mix below holds the looping sources
    // alone.
    audio->stopAllEffects();
    // Pitch runs from 0.5 to 2.05 and pan from -1 to 0.9375, so no two sources ask the mixer for
    // the same work. They loop because the effect lasts 1 s and the rendering 10 s.
    for (int i = 0; i < 32; ++i) audio->playEffectLoopPitchPanGain(effect, true, 0.5f + 0.05f * i, -1.0f + i / 16.0f, 0.5f);
    const int renderSeconds = 10;
    // Room for 4,410 stereo frames, a tenth of a second at 44.1 kHz; the loop below renders 100
    // such blocks for its 10 s.
    std::vector<int16_t> block(2 * 4410);
    const double cpuStart = cpuNow();
    for (int i = 0; i < renderSeconds * 10; ++i) sdk::AudioOutput::renderSamples(block.data(), 4410);
    // Processor seconds per second of audio, so 0.02 prints as 20 ms and as 2 % of one core.
    const double cpu = (cpuNow() - cpuStart) / renderSeconds;
    std::printf("32 looping sources through the loopback device: %.2f ms of CPU per second of audio (%.2f %%)\n",
                cpu * 1e3, cpu * 100);
    // The engine is shut down before the directory with its effect file is removed.
    SimpleAudioEngine::end();
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
