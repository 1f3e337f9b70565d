#ifndef SDK_AUDIOTOOLBOX_AUDIOSESSION_H
#define SDK_AUDIOTOOLBOX_AUDIOSESSION_H

// The audio session's property reader. Values come from the session
// stand-in (AVFoundation/AVAudioSession.h), where tests and hosts inject
// them.

#include "AudioToolbox/AudioFile.h"

enum : UInt32 {
    // UInt32: non-zero while another application plays audio.
    kAudioSessionProperty_OtherAudioIsPlaying = audioFourCC("othr"),
    // The route's name; here outData points to a std::string and
    // *ioDataSize must be sizeof(std::string).
    kAudioSessionProperty_AudioRoute = audioFourCC("rout"),
};

enum : OSStatus { kAudioSessionUnsupportedPropertyError = 0x3f707479 };

OSStatus AudioSessionGetProperty(UInt32 property, UInt32* ioDataSize, void* outData);

#endif
