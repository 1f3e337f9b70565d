/*
 * Turns a sound file into a block of PCM samples that can be handed to alBufferData.
 * CDGetOpenALAudioData chooses between two readers by the file's extension: one passes plain PCM
 * through unchanged, the other has the platform decode whatever the file holds into 16-bit
 * samples. Both check the size against the limit before they allocate, fill the block piece by
 * piece, and write the three output values only on success. When the PCM reader turns a file down
 * it can leave a sentence in a per-thread string, which the caller fetches with CDTakeRefusal
 * after the load.
 */
#include "ios/CDOpenALSupport.h"

#include "AudioToolbox/AudioFile.h"
#include "Foundation/NSLog.h"
#include "Foundation/SDKSettings.h"

#include <AL/alc.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Reads go in pieces of this many bytes, so a reader never needs one
// huge request.
const uint32_t kChunkBytes = 1u << 20;

// The OpenAL upload takes a signed 32-bit size as well.
const uint64_t kMostUploadBytes = 0x7fffffffull;

// Checks a byte count that the file itself announces, before any memory is taken for it. Zero is
// refused too, so a file without samples yields no sound instead of an empty buffer.
bool withinLimit(uint64_t bytes, const std::string& path) {
    const uint64_t limit = CDDecodedByteLimit();
    if (bytes == 0 || bytes > limit || bytes > kMostUploadBytes) {
        NSLog("CDSoundEngine: %s would decode to %llu bytes (limit %llu); refused", path.c_str(),
              static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(limit));
        return false;
    }
    return true;
}

// The same for a positive count of frames from a decoder, checked
// before their size is formed: a stream that does not know its length (a
// damaged Ogg) answers the largest count there is, whose size in bytes
// wraps.
bool framesWithinLimit(int64_t frames, uint32_t frameBytes, const std::string& path) {
    // Dividing the limit keeps the test free of overflow. With a limit of 64 MiB and 4-byte stereo
    // frames, 67108864 / 4 lets 16777216 frames through and refuses one more.
    const uint64_t limit = CDDecodedByteLimit();
    const uint64_t most = limit < kMostUploadBytes ? limit : kMostUploadBytes;
    if (frameBytes == 0 || uint64_t(frames) > most / frameBytes) {
        NSLog("CDSoundEngine: %s announces %lld frames of %u bytes, more than the limit of %llu bytes; refused",
              path.c_str(), static_cast<long long>(frames), static_cast<unsigned>(frameBytes),
              static_cast<unsigned long long>(most));
        return false;
    }
    return true;
}

}  // namespace

namespace {
// One string for each thread, so a load on a background thread cannot overwrite the reason that
// another thread is about to read.
thread_local std::string t_soundRefusal;
}  // namespace

std::string CDTakeRefusal() {
    // The swap leaves the stored string empty, so a reason is handed out once and cannot be
    // attached to a later file.
    std::string why;
    why.swap(t_soundRefusal);
    return why;
}

uint64_t CDDecodedByteLimit() {
    // The setting is asked for on each call and not kept here.
    return sdk::Settings::shared().wholeNumberForKey("audio.decoded_byte_limit");
}

void* CDloadWaveAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                          ALsizei* outSampleRate) {
    // Both start as null so that the single exit at the end can close the file and return the
    // result, whether the load worked or was refused.
    AudioFileID file = nullptr;
    void* data = nullptr;
    if (AudioFileOpenURL(path, kAudioFileReadPermission, 0, &file) != noErr) return nullptr;
    AudioStreamBasicDescription format{};
    // The property call takes this size by pointer, as capacity and as answer, so it is set again
    // before the next property is read.
    UInt32 size = sizeof format;
    uint64_t byteCount = 0;
    // Nothing is converted in this reader. A layout for which it has no OpenAL format must be
    // turned away here, since its bytes would otherwise be played as noise.
    if (AudioFileGetProperty(file, kAudioFilePropertyDataFormat, &size, &format) != noErr ||
        format.mChannelsPerFrame > 2 || format.mFormatID != kAudioFormatLinearPCM ||
        (format.mFormatFlags & kAudioFormatFlagIsBigEndian) ||
        (format.mBitsPerChannel != 8 && format.mBitsPerChannel != 16)) {
        NSLog("CDSoundEngine: %s is not 8- or 16-bit little-endian PCM in one or two channels; refused", path.c_str());
        // Why, in the words its author reads on the run's last line.
        std::string what;
        std::string plays = "; it plays 8- or 16-bit little-endian PCM in one or two channels";
        if (format.mFormatID != kAudioFormatLinearPCM) {
            // The name chose this reader: said, with the name that would
            // have the sound decoded.
            what = std::string(format.mFormatID == kAudioFormatFLAC ? "a FLAC sound" : "a compressed sound") +
                   ", not PCM: a name that ends in .wav (or has no extension) is read as 8- or 16-bit PCM, and a "
                   "sound under another name (tap.flac) by what it holds";
            // The sentence above already says what is accepted, so the general ending would repeat
            // it.
            plays.clear();
        } else if (format.mChannelsPerFrame > 2) {
            what = "a sound of " + std::to_string(format.mChannelsPerFrame) + " channels";
        } else if (format.mFormatFlags & kAudioFormatFlagIsBigEndian) {
            what = "a big-endian sound";
        } else {
            what = "a " + std::to_string(format.mBitsPerChannel) + "-bit sound";
        }
        t_soundRefusal = what + plays;
    } else if ((size = sizeof byteCount, AudioFileGetProperty(file, kAudioFilePropertyAudioDataByteCount, &size,
                                                              &byteCount)) == noErr &&
               withinLimit(byteCount, path)) {
        data = std::calloc(1, size_t(byteCount));
        uint64_t done = 0;
        // Runs until the announced count has arrived. A file of 2.5 MiB takes three rounds of 1
        // MiB, 1 MiB and 0.5 MiB, and a short read merely makes the next round start earlier.
        while (data && done < byteCount) {
            // Goes in as the number of bytes wanted and comes back as the number read, which is
            // why it is set afresh in each round.
            UInt32 n = byteCount - done < kChunkBytes ? UInt32(byteCount - done) : kChunkBytes;
            if (AudioFileReadBytes(file, false, SInt64(done), &n, static_cast<char*>(data) + done) != noErr ||
                n == 0)
                break;
            done += n;
        }
        // This also catches a loop that broke off early. Part of a sound counts as a failure here,
        // unlike in the decoding reader, which accepts missing frames.
        if (!data || done != byteCount) {
            NSLog("CDSoundEngine: %s could not be read", path.c_str());
            t_soundRefusal = "its sound data could not be read";
            std::free(data);
            data = nullptr;
        } else {
            *outDataSize = ALsizei(done);
            const bool stereo = format.mChannelsPerFrame > 1;
            if (format.mBitsPerChannel == 16)
                *outDataFormat = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
            else
                *outDataFormat = stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
            *outSampleRate = ALsizei(format.mSampleRate);
        }
    }
    AudioFileClose(file);
    return data;
}

void* CDloadCafAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                         ALsizei* outSampleRate) {
    ExtAudioFileRef file = nullptr;
    void* data = nullptr;
    if (ExtAudioFileOpenURL(path, &file) != noErr) return nullptr;
    AudioStreamBasicDescription fileFormat{};
    UInt32 size = sizeof fileFormat;
    if (ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileDataFormat, &size, &fileFormat) != noErr ||
        fileFormat.mChannelsPerFrame > 2 || fileFormat.mChannelsPerFrame < 1) {
        NSLog("CDSoundEngine: %s has more than two channels; refused", path.c_str());
        ExtAudioFileDispose(file);
        return nullptr;
    }
    // Describes the samples wanted from the decoder: signed 16-bit, packed, in the machine's byte
    // order. Rate and channel count stay those of the file, so the file's frame count can size the
    // output. A stereo frame takes 2 * 2 = 4 bytes.
    AudioStreamBasicDescription client{};
    client.mSampleRate = fileFormat.mSampleRate;
    client.mFormatID = kAudioFormatLinearPCM;
    client.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagsNativeEndian;
    client.mBytesPerPacket = 2 * fileFormat.mChannelsPerFrame;
    client.mFramesPerPacket = 1;
    client.mBytesPerFrame = 2 * fileFormat.mChannelsPerFrame;
    client.mChannelsPerFrame = fileFormat.mChannelsPerFrame;
    client.mBitsPerChannel = 16;
    SInt64 frames = 0;
    if (ExtAudioFileSetProperty(file, kExtAudioFileProperty_ClientDataFormat, sizeof client, &client) == noErr &&
        (size = sizeof frames, ExtAudioFileGetProperty(file, kExtAudioFileProperty_FileLengthFrames, &size, &frames)) ==
            noErr &&
        frames > 0 && framesWithinLimit(frames, client.mBytesPerFrame, path)) {
        // Cannot overflow, because framesWithinLimit has already held the product to the limit.
        const uint64_t bytes = uint64_t(frames) * client.mBytesPerFrame;
        // Zeroed memory matters here: the loop may end before the block is full, and the rest must
        // be silence.
        data = std::calloc(1, size_t(bytes));
        uint64_t done = 0;
        bool failed = data == nullptr;
        while (!failed && done < bytes) {
            const uint64_t left = bytes - done;
            UInt32 chunk = left < kChunkBytes ? UInt32(left) : kChunkBytes;
            // A read must cover whole frames, since the request is made in frames. The present
            // chunk of 1048576 bytes divides evenly by 2 and by 4, so this takes effect only if
            // the chunk size changes.
            chunk -= chunk % client.mBytesPerFrame;
            AudioBufferList list;
            list.mNumberBuffers = 1;
            list.mBuffers[0].mNumberChannels = client.mChannelsPerFrame;
            list.mBuffers[0].mDataByteSize = chunk;
            list.mBuffers[0].mData = static_cast<char*>(data) + done;
            // Counted in frames, not bytes: a full chunk of stereo asks for 1048576 / 4 = 262144
            // frames.
            UInt32 n = chunk / client.mBytesPerFrame;
            // The error is noted before the test for zero frames; otherwise a failed read that
            // delivered nothing would pass for an early end of the sound.
            if (ExtAudioFileRead(file, &n, &list) != noErr) failed = true;
            if (n == 0) break;  // a decoder may give fewer frames than announced
            done += uint64_t(n) * client.mBytesPerFrame;
        }
        if (failed) {
            NSLog("CDSoundEngine: %s could not be decoded", path.c_str());
            std::free(data);
            data = nullptr;
        } else {
            // Frames the decoder did not deliver stay silent (zeroed).
            *outDataSize = ALsizei(bytes);
            *outDataFormat = client.mChannelsPerFrame > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
            *outSampleRate = ALsizei(fileFormat.mSampleRate);
        }
    }
    ExtAudioFileDispose(file);
    return data;
}

void* CDGetOpenALAudioData(const std::string& path, ALsizei* outDataSize, ALenum* outDataFormat,
                           ALsizei* outSampleRate) {
    // The directory part is cut off first, so that a dot in a folder name is not taken for the
    // start of an extension.
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A name that merely begins with a dot has no extension. So "tap", ".tap" and "tap.WAV" go to
    // the PCM reader, while "tap.flac" goes to the decoder.
    const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
    if (extension.empty() || strcasecmp(extension.c_str(), "wav") == 0)
        return CDloadWaveAudioData(path, outDataSize, outDataFormat, outSampleRate);
    return CDloadCafAudioData(path, outDataSize, outDataFormat, outSampleRate);
}

ALvoid alcMacOSXMixerOutputRateProc(const ALdouble value) {
    // The static keeps the first answer, null included. Where the extension does not exist, the
    // call quietly does nothing.
    static alcMacOSXMixerOutputRateProcPtr proc = reinterpret_cast<alcMacOSXMixerOutputRateProcPtr>(
        alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate"));
    if (proc) proc(value);
}

ALvoid alBufferDataStaticProc(const ALint bid, ALenum format, ALvoid* data, ALsizei size, ALsizei freq) {
    static alBufferDataStaticProcPtr proc =
        reinterpret_cast<alBufferDataStaticProcPtr>(alcGetProcAddress(nullptr, "alBufferDataStatic"));
    // Does nothing without the extension, so a caller cannot rely on the buffer having been
    // filled.
    if (proc) proc(bid, format, data, size, freq);
}
