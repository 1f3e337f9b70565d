// The sound-file readers, from bytes: every input is decoded whole, as
// sound effects are (WAV, AIFF, CAF, FLAC, Ogg Vorbis, Opus, MP3, chosen
// by content), then played by the audio player, as background music is,
// on the loopback output: looping, rendered block by block, sought back
// and rendered again, so that the player's decode-and-loop path meets
// damaged streams.
//
// The player loops forever, as background music does: a stream that
// stops giving frames must end the loop by itself, and a hang here is a
// finding.
#include "AVFoundation/AVAudioPlayer.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSRunLoop.h"
#include "OpenAL/AudioOutput.h"
#include "ios/CDOpenALSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sdk::setLogSink([](const std::string&) {});
    sdk::AudioOutput::setDeviceKind("loopback");
    // Held for the whole run, so each player's open finds the device
    // there instead of making it anew.
    sdk::AudioOutput::openDevice();
    const char* tmp = std::getenv("TALVO_TEST_TMP");
    const std::string dir = std::string(tmp ? tmp : "/tmp") + "/fuzz-sound-" + std::to_string(getpid());
    if (std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()) != 0) std::abort();
    // No extension: the readers go by content.
    g_path = dir + "/input";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    ALsizei bytes = 0, rate = 0;
    ALenum format = 0;
    if (void* pcm = CDGetOpenALAudioData(g_path, &bytes, &format, &rate)) {
        // Every byte claimed is there to read.
        volatile unsigned char sum = 0;
        for (ALsizei i = 0; i < bytes; i += 512) sum = sum + static_cast<unsigned char*>(pcm)[i];
        if (bytes < 0 || rate <= 0) __builtin_trap();
        std::free(pcm);
    }

    AVAudioPlayer* player = new AVAudioPlayer();
    std::string error;
    if (player->initWithContentsOfURLError(g_path, &error)) {
        player->setNumberOfLoops(-1);
        player->play();
        std::vector<int16_t> block(2 * 2048);
        for (int i = 0; i < 6; ++i) sdk::AudioOutput::renderSamples(block.data(), 2048);
        player->setCurrentTime(player->duration() / 2);
        for (int i = 0; i < 3; ++i) sdk::AudioOutput::renderSamples(block.data(), 2048);
        player->stop();
    }
    player->release();
    // Delegate calls the player posted.
    NSRunLoop::mainRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    return 0;
}
