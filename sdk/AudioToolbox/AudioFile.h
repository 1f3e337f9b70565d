#ifndef SDK_AUDIOTOOLBOX_AUDIOFILE_H
#define SDK_AUDIOTOOLBOX_AUDIOFILE_H

// The platform's audio-file readers over libsndfile: AudioFile gives the
// samples as they are stored (uncompressed files), ExtAudioFile decodes
// any format libsndfile reads (WAV, AIFF, CAF, FLAC, Ogg Vorbis, Opus,
// MP3) into the 16-bit integer client format that the caller sets. The
// file's kind is found from its content, never from its name, since
// packages disguise extensions. A file whose header promises more audio
// data than the file holds (truncated, or a forged size) does not open.
// Files are named by the path of their file URL.

#include <cstdint>
#include <string>

typedef int32_t OSStatus;
typedef uint32_t UInt32;
typedef int64_t SInt64;
typedef double Float64;
typedef uint32_t AudioFilePropertyID;
typedef uint32_t ExtAudioFilePropertyID;
typedef struct OpaqueAudioFileID* AudioFileID;
typedef struct OpaqueExtAudioFile* ExtAudioFileRef;

struct AudioStreamBasicDescription {
    Float64 mSampleRate;
    UInt32 mFormatID;
    UInt32 mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
};

struct AudioBuffer {
    UInt32 mNumberChannels;
    UInt32 mDataByteSize;
    void* mData;
};

struct AudioBufferList {
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[1];
};

constexpr UInt32 audioFourCC(const char (&c)[5]) {
    return (UInt32(uint8_t(c[0])) << 24) | (UInt32(uint8_t(c[1])) << 16) | (UInt32(uint8_t(c[2])) << 8) |
           UInt32(uint8_t(c[3]));
}

enum : UInt32 {
    kAudioFormatLinearPCM = audioFourCC("lpcm"),
    kAudioFormatULaw = audioFourCC("ulaw"),
    kAudioFormatALaw = audioFourCC("alaw"),
    kAudioFormatMPEGLayer3 = audioFourCC(".mp3"),
    kAudioFormatFLAC = audioFourCC("flac"),
    kAudioFormatOpus = audioFourCC("opus"),
    kAudioFormatVorbis = audioFourCC("vorb"),
    kAudioFormatOther = audioFourCC("????"),
};

enum : UInt32 {
    kAudioFormatFlagIsFloat = 1u << 0,
    kAudioFormatFlagIsBigEndian = 1u << 1,
    kAudioFormatFlagIsSignedInteger = 1u << 2,
    kAudioFormatFlagIsPacked = 1u << 3,
    kAudioFormatFlagsNativeEndian = 0,
};

enum : UInt32 {
    kAudioFilePropertyDataFormat = audioFourCC("dfmt"),
    kAudioFilePropertyAudioDataByteCount = audioFourCC("bcnt"),
    kExtAudioFileProperty_FileDataFormat = audioFourCC("ffmt"),
    kExtAudioFileProperty_ClientDataFormat = audioFourCC("cfmt"),
    kExtAudioFileProperty_FileLengthFrames = audioFourCC("#frm"),
};

enum : OSStatus {
    noErr = 0,
    kAudioFileUnspecifiedError = 0x7768743f,         // 'wht?'
    kAudioFileUnsupportedFileTypeError = 0x7479703f,  // 'typ?'
    kAudioFileUnsupportedPropertyError = 0x7074793f,  // 'pty?'
    kAudioFileBadPropertySizeError = 0x2173697a,      // '!siz'
    kAudioFileInvalidFileError = 0x64746121,          // 'dta!'
    kAudioFileEndOfFileError = -39,
    kAudioFileFileNotFoundError = -43,
    kAudioFilePositionError = -40,
    kExtAudioFileError_InvalidProperty = -66561,
    kExtAudioFileError_InvalidDataFormat = -66566,
};

enum : int8_t { kAudioFileReadPermission = 1 };

OSStatus AudioFileOpenURL(const std::string& path, int8_t permissions, UInt32 fileTypeHint, AudioFileID* outFile);
OSStatus AudioFileGetProperty(AudioFileID file, AudioFilePropertyID property, UInt32* ioDataSize, void* outData);
// Reads stored bytes of the audio data from startingByte on; *ioNumBytes
// gives the room and returns what was read (fewer at the end of the data).
OSStatus AudioFileReadBytes(AudioFileID file, bool useCache, SInt64 startingByte, UInt32* ioNumBytes,
                            void* outBuffer);
OSStatus AudioFileClose(AudioFileID file);

OSStatus ExtAudioFileOpenURL(const std::string& path, ExtAudioFileRef* outFile);
OSStatus ExtAudioFileGetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID property, UInt32* ioDataSize,
                                 void* outData);
// The client format must be 16-bit signed packed integer PCM at the
// file's rate and with its channel count; anything else is refused.
OSStatus ExtAudioFileSetProperty(ExtAudioFileRef file, ExtAudioFilePropertyID property, UInt32 dataSize,
                                 const void* data);
// Reads up to *ioNumberFrames frames in the client format into the first
// buffer of the list; *ioNumberFrames returns the frames read, 0 at the end.
OSStatus ExtAudioFileRead(ExtAudioFileRef file, UInt32* ioNumberFrames, AudioBufferList* ioData);
OSStatus ExtAudioFileSeek(ExtAudioFileRef file, SInt64 frameOffset);
OSStatus ExtAudioFileDispose(ExtAudioFileRef file);

#endif
