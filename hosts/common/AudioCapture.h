#ifndef HOSTS_COMMON_AUDIOCAPTURE_H
#define HOSTS_COMMON_AUDIOCAPTURE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace host {

// What the wallpaper plays, written to a WAV file on the stepped clock.
// The process's audio goes to the loopback device, and after every
// display refresh the host mixes exactly that refresh's share of samples
// (44,100 / 60 = 735 stereo frames), so the file depends on the refreshes
// alone, never on the machine's speed. Until something opens the device
// the refreshes are silence. Closing writes, beside FILE.wav, FILE.png: a
// level plot, one column per refresh (the loudest channel's RMS in dB,
// -60 dB at the bottom).
class AudioCapture {
public:
    static constexpr int kRate = 44100;
    static constexpr int kFramesPerRefresh = kRate / 60;

    // Chooses the loopback device for everything opened from now on and
    // opens the WAV file; ok() says whether it could be opened.
    explicit AudioCapture(const std::string& wavPath);
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    bool ok() const { return m_file != nullptr; }
    // Mixes and writes one refresh's samples.
    void refresh();
    // Completes the WAV header and writes the level plot; false when
    // either could not be written.
    bool close();

    // The plot's file for a WAV path: the same name with ".png".
    static std::string plotPath(const std::string& wavPath);

private:
    std::string m_path;
    FILE* m_file = nullptr;
    bool m_writeFailed = false;  // a block the disk refused: the file is not whole
    uint32_t m_frames = 0;
    std::vector<float> m_levels;  // dB per refresh
};

// Before anything opens the audio device, on a machine with no sound
// card and no sound server (a container, a CI runner): OpenAL-soft would
// try its back ends one by one and print each one's failure ("AL lib:
// (EE) ALCplaybackAlsa_open: Could not open playback device") at every
// run. Its null back end is chosen instead, with one line that says so
// and where the sound can be heard. A device chosen by the settings, by
// TALVO_AUDIO_DEVICE or by OpenAL-soft's own ALSOFT_DRIVERS is left alone.
void useNullAudioWithoutDevice();

}  // namespace host

#endif
