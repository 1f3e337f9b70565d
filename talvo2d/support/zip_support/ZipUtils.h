#ifndef TALVO2D_SUPPORT_ZIP_SUPPORT_ZIPUTILS_H
#define TALVO2D_SUPPORT_ZIP_SUPPORT_ZIPUTILS_H

#include "platform/CCPlatformMacros.h"

#include <map>
#include <string>

NS_CC_BEGIN

// The CCZ container: a 16-byte big-endian header and zlib data.
struct CCZHeader {
    unsigned char sig[4];             // "CCZ!" plain, "CCZp" encrypted
    unsigned short compression_type;  // 0: zlib
    unsigned short version;           // "CCZ!": 0-2; "CCZp": 0
    unsigned int reserved;            // "CCZp": checksum of the decoded data
    unsigned int len;                 // uncompressed length
};

enum { CCZ_COMPRESSION_ZLIB = 0 };

// Static helpers for compressed data over zlib. Every inflation is held
// to a size limit (a process-wide setting) and stops on input that ends
// before its stream does.
class CC_DLL ZipUtils {
public:
    // zlib status; *out is a new[] array (the caller delete[]s it, also on
    // failure, when it is still set) of *outLength bytes.
    static int ccInflateMemoryWithHint(unsigned char* in, unsigned int inLength, unsigned char** out,
                                       unsigned int* outLength, unsigned int outLengthHint);
    // Length inflated, or 0 (logged; *out freed and null) on failure.
    static int ccInflateMemoryWithHint(unsigned char* in, unsigned int inLength, unsigned char** out,
                                       unsigned int outLengthHint);
    static int ccInflateMemory(unsigned char* in, unsigned int inLength, unsigned char** out);
    // Whole gzip file; *out from malloc (free it). -1 on failure.
    static int ccInflateGZipFile(const char* filename, unsigned char** out);
    // Whole CCZ file; *out from malloc (free it). -1 on failure.
    static int ccInflateCCZFile(const char* filename, unsigned char** out);
    // A zip archive (minizip's unzFile) opened read-only by the path
    // policy; nullptr when it refuses the path or the file is no archive.
    static void* openReadableArchive(const std::string& path);

    static void ccSetPvrEncryptionKeyPart(int index, unsigned int value);
    static void ccSetPvrEncryptionKey(unsigned int keyPart1, unsigned int keyPart2, unsigned int keyPart3,
                                      unsigned int keyPart4);
    static void ccDecodeEncodedPvr(unsigned int* data, int len);
    static unsigned int ccChecksumPvr(const unsigned int* data, int len);

    // The most bytes any inflation may produce: the settings key
    // "talvo2d.inflate_size_limit" (bytes), read at first use, else
    // 128 MiB. The setter overrides both.
    static void setInflateSizeLimit(unsigned int bytes);
    // Forgets the setter's value; the next use reads the settings again.
    static void resetInflateSizeLimit();
    static unsigned int inflateSizeLimit();

private:
    static unsigned int s_uEncryptedPvrKeyParts[4];
    static unsigned int s_uEncryptionKey[1024];
    static bool s_bEncryptionKeyIsValid;
};

// A zip archive read over minizip: entries by name, read whole.
class CC_DLL ZipFile {
public:
    ZipFile(const std::string& zipFile, const std::string& filter = std::string());
    virtual ~ZipFile();

    bool setFilter(const std::string& filter);
    bool fileExists(const std::string& fileName) const;
    // A new[] array of the entry's bytes (the caller delete[]s it), its
    // length in *pSize; null and 0 on any failure, a short read included.
    unsigned char* getFileData(const std::string& fileName, unsigned long* pSize);

private:
    struct ZipEntryInfo {
        unsigned long pos_in_zip_directory;
        unsigned long num_of_file;
        unsigned long uncompressed_size;
    };
    void* m_zipFile;  // minizip's unzFile
    std::map<std::string, ZipEntryInfo> m_fileList;
};

NS_CC_END

#endif
