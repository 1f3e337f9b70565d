#include "AudioCapture.h"

#include "HostLog.h"
#include "ImageIO/SDKPNGWriter.h"
#include "OpenAL/AudioOutput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <glob.h>
#include <sys/stat.h>

namespace host {

namespace {

void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// A canonical 44-byte header of 16-bit stereo PCM for the given frames.
void header(uint8_t* h, uint32_t frames) {
    const uint32_t bytes = frames * 4;
    std::copy_n("RIFF", 4, h);
    put32(h + 4, 36 + bytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, 2);
    put32(h + 24, AudioCapture::kRate);
    put32(h + 28, AudioCapture::kRate * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    put32(h + 40, bytes);
}

}  // namespace

AudioCapture::AudioCapture(const std::string& wavPath) : m_path(wavPath) {
    static_assert(sdk::AudioOutput::kLoopbackRate == kRate, "the capture writes at the loopback device's rate");
    sdk::AudioOutput::setDeviceKind("loopback");
    m_file = std::fopen(wavPath.c_str(), "wb");
    if (!m_file) {
        hostLog("cannot write the audio to %s: %s", wavPath.c_str(), std::strerror(errno));
        return;
    }
    uint8_t h[44];
    header(h, 0);
    std::fwrite(h, 1, sizeof h, m_file);
}

AudioCapture::~AudioCapture() { close(); }

std::string AudioCapture::plotPath(const std::string& wavPath) {
    const size_t slash = wavPath.rfind('/');
    const size_t dot = wavPath.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? wavPath.substr(0, dot) : wavPath) + ".png";
}

void AudioCapture::refresh() {
    if (!m_file) return;
    int16_t block[2 * kFramesPerRefresh] = {};
    // Nothing opened the device yet: the refresh is silence.
    if (!sdk::AudioOutput::renderSamples(block, kFramesPerRefresh)) std::fill(std::begin(block), std::end(block), 0);
    // The file is little-endian; so is every machine this runs on.
    if (std::fwrite(block, sizeof(int16_t), 2 * kFramesPerRefresh, m_file) != 2 * kFramesPerRefresh)
        m_writeFailed = true;
    m_frames += kFramesPerRefresh;
    double sum[2] = {0, 0};
    for (int i = 0; i < kFramesPerRefresh; ++i)
        for (int c = 0; c < 2; ++c) sum[c] += double(block[2 * i + c]) * block[2 * i + c];
    const double rms = std::sqrt(std::max(sum[0], sum[1]) / kFramesPerRefresh) / 32768.0;
    m_levels.push_back(rms > 0 ? float(20 * std::log10(rms)) : -200.0f);
}

bool AudioCapture::close() {
    if (!m_file) return false;
    uint8_t h[44];
    header(h, m_frames);
    bool ok = !m_writeFailed && std::fflush(m_file) == 0 && std::fseek(m_file, 0, SEEK_SET) == 0 &&
              std::fwrite(h, 1, sizeof h, m_file) == sizeof h;
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    if (!ok) hostLog("the audio file %s could not be completed", m_path.c_str());

    // The level plot: a column per refresh, dark blue background, bars in
    // green, a grey line every 10 dB and a tick every second.
    const int width = std::max<int>(1, int(m_levels.size()));
    const int height = 200;
    const float floorDb = -60.0f;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int x = 0; x < width; ++x) {
        const float db = x < int(m_levels.size()) ? m_levels[size_t(x)] : floorDb;
        const int bar = int(std::lround(std::clamp((db - floorDb) / -floorDb, 0.0f, 1.0f) * (height - 1)));
        for (int y = 0; y < height; ++y) {
            const int up = height - 1 - y;  // 0 at the bottom
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            uint8_t r = 16, g = 24, b = 48;
            if (up % (height / 6) == 0 || (x % 60 == 0 && up < 8)) r = g = b = 90;
            if (up <= bar && db > floorDb) {
                r = 60;
                g = 200;
                b = 90;
            }
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    }
    const std::string plot = plotPath(m_path);
    const bool plotted = sdk::writeRGBAPNG(plot, width, height, rgba);
    if (!plotted) hostLog("the level plot %s could not be written", plot.c_str());
    // The summary claims only what is on the disk.
    const std::string plotNote = plotted ? ", level plot " + plot : ", no level plot";
    if (ok)
        hostLog("audio: %.2f s written to %s%s", double(m_frames) / kRate, m_path.c_str(), plotNote.c_str());
    else
        hostLog("audio: %s is not complete (%.2f s were mixed)%s", m_path.c_str(), double(m_frames) / kRate,
                plotNote.c_str());
    return ok && plotted;
}

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

// A playback device of a sound card, or a sound server's socket, that a
// back end of OpenAL-soft could open.
bool soundDeviceHere() {
    glob_t found{};
    const bool card = glob("/dev/snd/pcmC*D*p", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    if (card || std::getenv("PULSE_SERVER") || exists("/dev/dsp") || exists("/run/pulse/native")) return true;
    const char* pulse = std::getenv("PULSE_RUNTIME_PATH");
    if (pulse && exists(std::string(pulse) + "/native")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string dir = runtime ? runtime : "";
    return !dir.empty() && (exists(dir + "/pulse/native") || exists(dir + "/pipewire-0"));
}

// Set beside ALSOFT_DRIVERS when the host chose the null device, so that
// the host started again (a restart in place inherits the environment)
// looks for a device anew: a sound server may be up by then.
const char kChoseNullAudio[] = "TALVO_CHOSE_NULL_AUDIO";

}  // namespace

void useNullAudioWithoutDevice() {
    if (std::getenv(kChoseNullAudio)) {
        unsetenv("ALSOFT_DRIVERS");
        unsetenv(kChoseNullAudio);
    }
    if (std::getenv("ALSOFT_DRIVERS") || !sdk::AudioOutput::deviceKind().empty() || soundDeviceHere()) return;
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv(kChoseNullAudio, "1", 1);
    hostLog("no sound card or sound server here: the wallpaper's sounds play on OpenAL-soft's null device, "
            "unheard (--audio-out FILE writes them; docs/sound.md)");
}

}  // namespace host
