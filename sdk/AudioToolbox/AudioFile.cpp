/*
 * Reads sound files through libsndfile behind two sets of C-style calls. Both open through
 * openFile, which refuses unreadable or inconsistent files and fills the shared state: the
 * libsndfile handle, its info, the derived format and the current frame. The AudioFile calls then
 * hand out stored PCM bytes by byte offset, while the ExtAudioFile calls decode to 16-bit frames
 * and need an accepted client format before the first read. Each handle that was opened must be
 * given to its own close call, which closes the sound file and frees the state.
 */
#include "AudioToolbox/AudioFile.h"

#include "Foundation/NSLog.h"
#include "Foundation/PathPolicy.h"

#include <sndfile.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// One open sound file, shared by both reader kinds.
struct OpaqueAudioFileID {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    AudioStreamBasicDescription format{};
    SInt64 position = 0;  // the next frame libsndfile will read
};

// Wraps the same open-file state and adds the caller's output format. Until clientSet is true,
// client holds only zeros, and reading or querying it is refused.
struct OpaqueExtAudioFile {
    OpaqueAudioFileID base;
    bool clientSet = false;
    AudioStreamBasicDescription client{};
};

namespace {

// The file as libsndfile understands it, described the platform's way.
AudioStreamBasicDescription describe(SNDFILE* file, const SF_INFO& info) {
    AudioStreamBasicDescription d{};
    d.mSampleRate = info.samplerate;
    d.mChannelsPerFrame = UInt32(info.channels);
    d.mFramesPerPacket = 1;
    // Stays 0 for encodings that are not plain samples, which sends them to the second switch
    // below.
    UInt32 bits = 0;
    UInt32 flags = kAudioFormatFlagIsPacked;
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8: bits = 8; flags |= kAudioFormatFlagIsSignedInteger; break;
    case SF_FORMAT_PCM_U8: bits = 8; break;
    case SF_FORMAT_PCM_16: bits = 16; flags |= kAudioFormatFlagIsSignedInteger; break;
    case SF_FORMAT_PCM_24: bits = 24; flags |= kAudioFormatFlagIsSignedInteger; break;
    case SF_FORMAT_PCM_32: bits = 32; flags |= kAudioFormatFlagIsSignedInteger; break;
    case SF_FORMAT_FLOAT: bits = 32; flags |= kAudioFormatFlagIsFloat; break;
    case SF_FORMAT_DOUBLE: bits = 64; flags |= kAudioFormatFlagIsFloat; break;
    default: break;
    }
    // A FLAC file holds compressed data whatever its samples' depth: the
    // platform names its format FLAC, never linear PCM, so a reader of raw
    // PCM bytes turns it down at its format rather than failing its read.
    const bool flac = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
    if (bits && !flac) {
        d.mFormatID = kAudioFormatLinearPCM;
        // The native-endian flag is 0, meaning little-endian, so raw samples that need swapping on
        // such a host are stored big-endian. Samples of 8 bits have no byte order and are not
        // asked about.
        if (bits > 8 && sf_command(file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE)
            flags |= kAudioFormatFlagIsBigEndian;
        d.mFormatFlags = flags;
        d.mBitsPerChannel = bits;
        // Samples are interleaved, so a frame covers all channels: 16-bit stereo gives 16 / 8 * 2
        // = 4 bytes.
        d.mBytesPerFrame = bits / 8 * d.mChannelsPerFrame;
        d.mBytesPerPacket = d.mBytesPerFrame;
        return d;
    }
    // These formats keep zero bytes per frame and bits per channel, which is why the byte-based
    // calls test for linear PCM first. FLAC has a PCM subformat, so it lands in the default case
    // and is told apart by its container type.
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_ULAW: d.mFormatID = kAudioFormatULaw; break;
    case SF_FORMAT_ALAW: d.mFormatID = kAudioFormatALaw; break;
    case SF_FORMAT_VORBIS: d.mFormatID = kAudioFormatVorbis; break;
    case SF_FORMAT_OPUS: d.mFormatID = kAudioFormatOpus; break;
    case SF_FORMAT_MPEG_LAYER_III: d.mFormatID = kAudioFormatMPEGLayer3; break;
    default:
        d.mFormatID = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? kAudioFormatFLAC : kAudioFormatOther;
        break;
    }
    return d;
}

OSStatus openFile(const std::string& path, OpaqueAudioFileID& out) {
    // Opened by the path policy, read-only, the checks made on what was
    // opened: only ordinary files (a FIFO or a device would block or never
    // end) inside the roots the host fixed.
    const sdk::ReadableFile opened = sdk::openReadable(path);
    // Tested before the descriptor so that a folder is reported as an invalid file and not as a
    // missing one.
    if (opened.folder) {
        NSLog("AudioFile: %s is not a regular file", path.c_str());
        return kAudioFileInvalidFileError;
    }
    if (opened.fd < 0) return kAudioFileFileNotFoundError;
    const int fd = opened.fd;
    SF_INFO info{};
    // SF_TRUE hands the descriptor to libsndfile, so sf_close closes it too and nothing here
    // closes it separately.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file) {
        NSLog("AudioFile: %s is not a sound file that can be read: %s", path.c_str(), sf_strerror(nullptr));
        return kAudioFileUnsupportedFileTypeError;
    }
    // libsndfile trims an audio data size that runs past the end of the
    // file and notes it in its header log ("data : N (should be M)"):
    // such a file is truncated or forged.
    char log[4096] = {0};
    // One byte is held back so that the zero-filled buffer stays terminated for the string
    // searches below.
    sf_command(file, SFC_GET_LOG_INFO, log, sizeof log - 1);
    bool forged = false;
    // Walks the log line by line, skipping indentation. A line such as "data : 1000 (should be
    // 500)" marks the file; "data" covers WAV-style chunks and "SSND" the AIFF one. Both parts
    // must be on the same line, so a remark about another chunk does not count.
    for (const char* line = log; line && *line; line = std::strchr(line, '\n') ? std::strchr(line, '\n') + 1 : nullptr) {
        while (*line == ' ') ++line;
        const char* end = std::strchr(line, '\n');
        const std::string text(line, end ? size_t(end - line) : std::strlen(line));
        if ((text.compare(0, 4, "data") == 0 || text.compare(0, 4, "SSND") == 0) &&
            text.find("should be") != std::string::npos)
            forged = true;
    }
    // Zero frames is accepted as an empty sound. A positive channel count matters later, because
    // ExtAudioFileRead divides by a frame size built from it.
    if (forged || info.frames < 0 || info.channels <= 0 || info.samplerate <= 0) {
        NSLog("AudioFile: %s: the header's sizes disagree with the file; refused", path.c_str());
        sf_close(file);
        return kAudioFileInvalidFileError;
    }
    // out is filled only once all checks have passed; on failure the caller just deletes its
    // untouched state.
    out.file = file;
    out.info = info;
    out.format = describe(file, info);
    out.position = 0;
    return noErr;
}

// Copies one property into the caller's untyped buffer. The size goes in as the room available and
// comes back as the bytes written, so a larger buffer is fine; on a size error both the buffer and
// the size are left alone.
template <class T>
OSStatus putProperty(const T& value, UInt32* ioDataSize, void* outData) {
    if (!ioDataSize || !outData || *ioDataSize < sizeof(T)) return kAudioFileBadPropertySizeError;
    std::memcpy(outData, &value, sizeof(T));
    *ioDataSize = sizeof(T);
    return noErr;
}

}  // namespace

// Only read permission is accepted and the type hint is ignored. *outFile is cleared first, so it
// stays null after any later failure.
OSStatus AudioFileOpenURL(const std::string& path, int8_t permissions, UInt32, AudioFileID* outFile) {
    if (!outFile) return kAudioFileUnspecifiedError;
    *outFile = nullptr;
    if (permissions != kAudioFileReadPermission) return kAudioFileUnspecifiedError;
    AudioFileID file = new OpaqueAudioFileID;
    OSStatus status = openFile(path, *file);
    if (status != noErr) {
        delete file;
        return status;
    }
    *outFile = file;
    return noErr;
}

OSStatus AudioFileGetProperty(AudioFileID file, AudioFilePropertyID property, UInt32* ioDataSize, void* outData) {
    if (!file) return kAudioFileUnspecifiedError;
    if (property == kAudioFilePropertyDataFormat) return putProperty(file->format, ioDataSize, outData);
    if (property == kAudioFilePropertyAudioDataByteCount) {
        if (file->format.mFormatID != kAudioFormatLinearPCM) return kAudioFileUnsupportedPropertyError;
        // The size is computed from the frame count: 44100 frames of 16-bit stereo give 44100 * 4
        // = 176400 bytes. The widening to 64 bits comes before the multiplication.
        uint64_t count = uint64_t(file->info.frames) * file->format.mBytesPerFrame;
        return putProperty(count, ioDataSize, outData);
    }
    return kAudioFileUnsupportedPropertyError;
}

// Works in whole frames although the interface counts bytes. With 4-byte frames, startingByte 400
// means frame 100, while 402 is refused as a position error.
OSStatus AudioFileReadBytes(AudioFileID file, bool, SInt64 startingByte, UInt32* ioNumBytes, void* outBuffer) {
    if (!file || !ioNumBytes || (!outBuffer && *ioNumBytes)) return kAudioFileUnspecifiedError;
    const UInt32 frameBytes = file->format.mBytesPerFrame;
    // The zero test also protects the remainder and division by frameBytes below.
    if (file->format.mFormatID != kAudioFormatLinearPCM || frameBytes == 0) return kAudioFileUnsupportedPropertyError;
    if (startingByte < 0 || startingByte % frameBytes != 0) return kAudioFilePositionError;
    const SInt64 frame = startingByte / frameBytes;
    if (frame > file->info.frames) return kAudioFilePositionError;
    // A read that continues where the last one ended needs no seek; position must therefore follow
    // every read and seek.
    if (frame != file->position) {
        if (sf_seek(file->file, frame, SEEK_SET) < 0) return kAudioFilePositionError;
        file->position = frame;
    }
    // libsndfile's raw read takes only whole frames, so a request for 4098 bytes with 4-byte
    // frames becomes 4096. A request smaller than one frame becomes 0 and returns noErr with no
    // bytes.
    const UInt32 wanted = *ioNumBytes - *ioNumBytes % frameBytes;
    sf_count_t got = wanted ? sf_read_raw(file->file, outBuffer, wanted) : 0;
    if (got < 0) got = 0;
    got -= got % frameBytes;
    file->position += got / frameBytes;
    *ioNumBytes = UInt32(got);
    // A partial read still succeeds with the smaller count; the end-of-file error appears only
    // when nothing at all could be read, as when starting exactly at the last frame's end.
    if (got == 0 && wanted > 0) return kAudioFileEndOfFileError;
    return noErr;
}

OSStatus AudioFileClose(AudioFileID file) {
    if (!file) return kAudioFileUnspecifiedError;
    sf_close(file->file);
    delete file;
    return noErr;
}

OSStatus ExtAudioFileOpenURL(const std::string& path, ExtAudioFileRef* outFile) {
    if (!outFile) return kAudioFileUnspecifiedError;
    *outFile = nullptr;
    ExtAudioFileRef file = new OpaqueExtAudioFile;
    OSStatus status = openFile(path, file->base);
    if (status != noErr) {
        delete file;
        return status;
    }
    *outFile = file;
    return noErr;
}

OSStatus ExtAudioFileGetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID property, UInt32* ioDataSize,
                                 void* outData) {
    if (!file) return kAudioFileUnspecifiedError;
    switch (property) {
    case kExtAudioFileProperty_FileDataFormat: return putProperty(file->base.format, ioDataSize, outData);
    case kExtAudioFileProperty_ClientDataFormat:
        if (!file->clientSet) return kExtAudioFileError_InvalidProperty;
        return putProperty(file->client, ioDataSize, outData);
    case kExtAudioFileProperty_FileLengthFrames: return putProperty(SInt64(file->base.info.frames), ioDataSize, outData);
    default: return kExtAudioFileError_InvalidProperty;
    }
}

// Only the client format can be set. A refused format leaves an earlier accepted one in force.
OSStatus ExtAudioFileSetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID property, UInt32 dataSize,
                                 const void* data) {
    if (!file) return kAudioFileUnspecifiedError;
    if (property != kExtAudioFileProperty_ClientDataFormat) return kExtAudioFileError_InvalidProperty;
    if (!data || dataSize < sizeof(AudioStreamBasicDescription)) return kAudioFileBadPropertySizeError;
    AudioStreamBasicDescription c;
    std::memcpy(&c, data, sizeof c);
    // libsndfile converts to 16-bit integers itself; resampling and
    // channel mixing are not offered.
    const UInt32 channels = file->base.format.mChannelsPerFrame;
    // The rate and channel count must equal the file's because the read passes decoded samples
    // straight through. For stereo, mBytesPerFrame must be 2 * 2 = 4.
    if (c.mFormatID != kAudioFormatLinearPCM || c.mBitsPerChannel != 16 || (c.mFormatFlags & kAudioFormatFlagIsFloat) ||
        (c.mFormatFlags & kAudioFormatFlagIsBigEndian) || c.mChannelsPerFrame != channels ||
        c.mBytesPerFrame != 2 * channels || c.mSampleRate != file->base.format.mSampleRate)
        return kExtAudioFileError_InvalidDataFormat;
    file->client = c;
    file->clientSet = true;
    return noErr;
}

// Fills only the first buffer, with interleaved samples. Unlike AudioFileReadBytes, reaching the
// end is no error: it returns noErr with 0 frames.
OSStatus ExtAudioFileRead(ExtAudioFileRef file, UInt32* ioNumberFrames, AudioBufferList* ioData) {
    if (!file || !ioNumberFrames || !ioData || ioData->mNumberBuffers < 1) return kAudioFileUnspecifiedError;
    if (!file->clientSet) return kExtAudioFileError_InvalidDataFormat;
    AudioBuffer& buffer = ioData->mBuffers[0];
    const UInt32 frameBytes = file->client.mBytesPerFrame;
    UInt32 frames = *ioNumberFrames;
    // The buffer's room caps the request: 4096 bytes at 4 bytes a frame allow 1024 frames, even if
    // 2000 were asked for.
    if (buffer.mDataByteSize / frameBytes < frames) frames = buffer.mDataByteSize / frameBytes;
    if (frames && !buffer.mData) return kAudioFileUnspecifiedError;
    sf_count_t got = frames ? sf_readf_short(file->base.file, static_cast<short*>(buffer.mData), frames) : 0;
    if (got < 0) return kAudioFileInvalidFileError;
    // A decoding failure can look like a short read, so the handle's error state is checked before
    // the count is believed.
    if (sf_error(file->base.file) != SF_ERR_NO_ERROR) {
        NSLog("AudioFile: decoding failed: %s", sf_strerror(file->base.file));
        return kAudioFileInvalidFileError;
    }
    file->base.position += got;
    *ioNumberFrames = UInt32(got);
    // The field that gave the room now gives the bytes filled. A caller reusing the list must set
    // it back to the full size before the next read, or that read is capped at the previous
    // result.
    buffer.mDataByteSize = UInt32(got) * frameBytes;
    return noErr;
}

OSStatus ExtAudioFileSeek(ExtAudioFileRef file, SInt64 frameOffset) {
    if (!file) return kAudioFileUnspecifiedError;
    // An offset equal to the frame count is allowed and places the reader at the end, where the
    // next read returns 0 frames.
    if (frameOffset < 0 || frameOffset > file->base.info.frames) return kAudioFilePositionError;
    if (sf_seek(file->base.file, frameOffset, SEEK_SET) < 0) return kAudioFilePositionError;
    file->base.position = frameOffset;
    return noErr;
}

OSStatus ExtAudioFileDispose(ExtAudioFileRef file) {
    if (!file) return kAudioFileUnspecifiedError;
    // The sound file must be closed before the delete, since the libsndfile handle is kept inside
    // the freed struct. The reference is invalid afterwards.
    sf_close(file->base.file);
    delete file;
    return noErr;
}
