#ifndef TALVOAUDIO_IOS_CDOPENALSUPPORT_H
#define TALVOAUDIO_IOS_CDOPENALSUPPORT_H

// Sound files to 8- or 16-bit PCM for OpenAL, over the platform's
// audio-file readers. Each returns malloc'ed samples that the caller
// frees, or null; sizes are checked in 64 bits against the file and the
// setting "audio.decoded_byte_limit" (bytes of one decoded sound, default
// 64 MiB), and the data is read in chunks.

#include <AL/al.h>

#include <cstdint>
#include <string>

void* CDGetOpenALAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                           ALsizei* outSampleRate);
void* CDloadWaveAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                          ALsizei* outSampleRate);
void* CDloadCafAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                         ALsizei* outSampleRate);

// Why the last load on this thread refused a file that is a sound (a
// 24-bit WAV), in an author's words; "" when none said; cleared as read.
std::string CDTakeRefusal();

// The byte limit of one decoded sound, from the settings.
uint64_t CDDecodedByteLimit();

// The platform's OpenAL extensions, looked up by name once; null here.
typedef ALvoid (*alcMacOSXMixerOutputRateProcPtr)(const ALdouble value);
typedef ALvoid (*alBufferDataStaticProcPtr)(const ALint bid, ALenum format, ALvoid* data, ALsizei size,
                                             ALsizei freq);
ALvoid alcMacOSXMixerOutputRateProc(const ALdouble value);
ALvoid alBufferDataStaticProc(const ALint bid, ALenum format, ALvoid* data, ALsizei size, ALsizei freq);

#endif
