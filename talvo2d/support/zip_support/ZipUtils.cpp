/*
 * Unpacks zlib and gzip data in memory, gzip files, CCZ textures and zip archive entries into
 * buffers the caller must free. Results of the memory functions and of ZipFile come from new[],
 * those of the gzip and CCZ file functions from malloc or calloc, so they need delete[] and free
 * respectively. One size cap, taken from the settings on first use or set by a call, is consulted
 * on all four paths. CCZp files also need the four key parts set beforehand; a word table derived
 * from them is kept until a part changes. ZipFile lists the entries when it is constructed and
 * later reads them by their recorded positions.
 */
#include "support/zip_support/ZipUtils.h"

#include "platform/CCCommon.h"
#include "platform/DebugTrace.h"
#include "platform/CCFileUtils.h"
#include "platform/PlatformServices.h"

#include <unzip.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <unistd.h>

NS_CC_BEGIN

namespace {

const char* const kInflateLimitKey = "talvo2d.inflate_size_limit";

std::atomic<unsigned int> s_inflateLimitValue{0};
std::atomic<bool> s_inflateLimitKnown{false};
std::mutex s_inflateLimitMutex;

// The settings file may lower or raise the cap (a device with little
// memory, a wallpaper with very large packed textures). Read once, on
// first use; its range (a byte count an unsigned int holds) and default
// are the settings table's.
unsigned int inflateLimitFromSettings() {
    return static_cast<unsigned int>(platform::wholeNumberSetting(kInflateLimitKey));
}

// The usual case reads the flag without a lock. The second test under the lock keeps two first
// callers from both reading the settings, and keeps a value just set by setInflateSizeLimit from
// being overwritten.
unsigned int inflateLimit() {
    if (!s_inflateLimitKnown.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(s_inflateLimitMutex);
        if (!s_inflateLimitKnown.load(std::memory_order_relaxed)) {
            s_inflateLimitValue = inflateLimitFromSettings();
            // Stored after the value with release order, so a thread that sees the flag also sees
            // the value.
            s_inflateLimitKnown.store(true, std::memory_order_release);
        }
    }
    return s_inflateLimitValue;
}

// The bytes 00 01 02 03 give 0x00010203. Each byte is made unsigned first, because shifting an int
// of 0x80 or more by 24 would reach the sign bit.
unsigned int readBE32(const unsigned char* p) {
    return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | unsigned(p[3]);
}

unsigned short readBE16(const unsigned char* p) { return static_cast<unsigned short>((p[0] << 8) | p[1]); }

}  // namespace

unsigned int ZipUtils::s_uEncryptedPvrKeyParts[4] = {0, 0, 0, 0};
unsigned int ZipUtils::s_uEncryptionKey[1024];
bool ZipUtils::s_bEncryptionKeyIsValid = false;

void ZipUtils::setInflateSizeLimit(unsigned int bytes) {
    std::lock_guard<std::mutex> lock(s_inflateLimitMutex);
    s_inflateLimitValue = bytes;
    s_inflateLimitKnown.store(true, std::memory_order_release);
}

// Drops the flag only; the next inflateLimit call reads the settings again. An inflation under way
// keeps the limit it fetched at its start.
void ZipUtils::resetInflateSizeLimit() {
    std::lock_guard<std::mutex> lock(s_inflateLimitMutex);
    s_inflateLimitKnown.store(false, std::memory_order_release);
}

unsigned int ZipUtils::inflateSizeLimit() { return inflateLimit(); }

// Inflates into a buffer that doubles until the stream ends or the limit is reached. After most
// errors *out still holds the buffer with what was inflated so far, so the caller must delete[] it
// on failure too; the overload below does that.
int ZipUtils::ccInflateMemoryWithHint(unsigned char* in, unsigned int inLength, unsigned char** out,
                                      unsigned int* outLength, unsigned int outLengthHint) {
    const unsigned int limit = inflateLimit();
    // A hint of 0 becomes 1, since doubling 0 would never give any room.
    unsigned int bufferSize = outLengthHint > 0 ? outLengthHint : 1;
    if (bufferSize > limit) bufferSize = limit > 0 ? limit : 1;
    *out = new (std::nothrow) unsigned char[bufferSize];
    *outLength = 0;
    if (*out == nullptr) return Z_MEM_ERROR;

    z_stream d;
    std::memset(&d, 0, sizeof d);
    d.next_in = in;
    d.avail_in = inLength;
    d.next_out = *out;
    d.avail_out = bufferSize;
    // 15 + 32: zlib and gzip headers are both recognised.
    int err = inflateInit2(&d, 15 + 32);
    if (err != Z_OK) return err;

    while (true) {
        err = inflate(&d, Z_NO_FLUSH);
        if (err == Z_STREAM_END) break;
        switch (err) {
        case Z_NEED_DICT:
            // No preset dictionary is ever supplied, so a stream that asks for one counts as bad
            // data.
            err = Z_DATA_ERROR;
            // fall through
        case Z_DATA_ERROR:
        case Z_MEM_ERROR:
            inflateEnd(&d);
            *outLength = static_cast<unsigned int>(d.total_out);
            return err;
        // Z_OK and Z_BUF_ERROR both arrive here; avail_out below tells whether the input or the
        // output room ran out.
        default:
            break;
        }
        if (d.avail_out != 0) {
            // Output room is left, so the input ran out before the stream
            // ended: truncated data.
            inflateEnd(&d);
            *outLength = static_cast<unsigned int>(d.total_out);
            return Z_DATA_ERROR;
        }
        if (bufferSize >= limit) {
            CCLog("talvo2d: ZipUtils: inflated data is larger than the limit of %u bytes", limit);
            inflateEnd(&d);
            *outLength = static_cast<unsigned int>(d.total_out);
            return Z_MEM_ERROR;
        }
        // Comparing with half the limit keeps the doubling from overflowing and lands the last
        // step on the limit itself. From 300 with a limit of 1000 the sizes are 300, 600 and 1000.
        unsigned int newSize = bufferSize > limit / 2 ? limit : bufferSize * 2;
        unsigned char* bigger = new (std::nothrow) unsigned char[newSize];
        if (bigger == nullptr) {
            CCLog("talvo2d: ZipUtils: realloc failed");
            inflateEnd(&d);
            return Z_MEM_ERROR;
        }
        // The old buffer is full at this point, so all of it is copied.
        std::memcpy(bigger, *out, bufferSize);
        delete[] *out;
        *out = bigger;
        // zlib still points into the freed buffer, so its output position must be moved to the new
        // one before the next inflate.
        d.next_out = *out + bufferSize;
        d.avail_out = newSize - bufferSize;
        bufferSize = newSize;
    }
    *outLength = static_cast<unsigned int>(d.total_out);
    return inflateEnd(&d);
}

// Answers the inflated length, and 0 with a null *out on any error. A valid but empty stream also
// answers 0, with *out not null, so *out is what tells the two apart.
int ZipUtils::ccInflateMemoryWithHint(unsigned char* in, unsigned int inLength, unsigned char** out,
                                      unsigned int outLengthHint) {
    unsigned int outLength = 0;
    int err = ccInflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint);
    if (err != Z_OK || *out == nullptr) {
        if (err == Z_MEM_ERROR) {
            CCLog("talvo2d: ZipUtils: Out of memory while decompressing map data!");
        } else if (err == Z_VERSION_ERROR) {
            CCLog("talvo2d: ZipUtils: Incompatible zlib version!");
        } else if (err == Z_DATA_ERROR) {
            CCLog("talvo2d: ZipUtils: Incorrect zlib compressed data!");
        } else {
            CCLog("talvo2d: ZipUtils: Unknown error while decompressing map data!");
        }
        // The other overload leaves its partial buffer in *out on failure; if its first allocation
        // failed this deletes null, which does nothing.
        delete[] *out;
        *out = nullptr;
        outLength = 0;
    }
    return static_cast<int>(outLength);
}

// The 256 KB is a starting size, not a bound; longer data makes the buffer grow.
int ZipUtils::ccInflateMemory(unsigned char* in, unsigned int inLength, unsigned char** out) {
    return ccInflateMemoryWithHint(in, inLength, out, 256 * 1024);
}

// Answers the length, or -1 on failure. A failure before the first read leaves *out untouched; a
// later one sets it to null. The buffer grows with realloc, so the caller releases it with free.
int ZipUtils::ccInflateGZipFile(const char* path, unsigned char** out) {
    // The file opened is the one the path policy resolved and let through.
    const std::string readable = path ? CCFileUtils::sharedFileUtils()->readablePath(path) : std::string();
    if (readable.empty()) {
        CCLog("talvo2d: ZipUtils: error open gzip file: %s", path ? path : "");
        return -1;
    }
    gzFile file = nullptr;
    if (FILE* stream = platform::openReadableStream(readable)) {
        // The gzip reader takes its own descriptor; the stream's is closed.
        const int fd = ::dup(fileno(stream));
        std::fclose(stream);
        // gzdopen does not close the descriptor when it fails, so that is done here; on success
        // gzclose closes it.
        if (fd >= 0 && (file = gzdopen(fd, "rb")) == nullptr) ::close(fd);
    }
    if (file == nullptr) {
        CCLog("talvo2d: ZipUtils: error open gzip file: %s", path);
        return -1;
    }
    const unsigned int limit = inflateLimit();
    unsigned int bufferSize = 512 * 1024;
    unsigned int chunk = bufferSize;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (buffer == nullptr) {
        CCLog("talvo2d: ZipUtils: out of memory");
        gzclose(file);
        return -1;
    }
    unsigned int total = 0;
    bool failed = false;
    while (true) {
        // At every read total + chunk equals bufferSize, so a read can never pass the end of the
        // buffer.
        int len = gzread(file, buffer + total, chunk);
        if (len < 0) {
            CCLog("talvo2d: ZipUtils: error in gzread");
            failed = true;
            break;
        }
        if (len == 0) break;
        total += static_cast<unsigned int>(len);
        // A short read means the data has ended or broken off; gzerror below tells which.
        if (static_cast<unsigned int>(len) < chunk) break;
        // Dividing the room left avoids overflow in chunk * 2 and in the new size. With a limit of
        // 4096 KB the buffer goes through 512, 1536 and 3584 KB; a full read at 3584 fails, as the
        // next chunk of 4096 KB does not fit the 512 KB left.
        if (bufferSize >= limit || chunk > (limit - bufferSize) / 2) {
            CCLog("talvo2d: ZipUtils: inflated data is larger than the limit of %u bytes", limit);
            failed = true;
            break;
        }
        chunk *= 2;
        bufferSize += chunk;
        // Kept in a separate pointer because a failed realloc leaves the old block alive, and it
        // must still be freed below.
        unsigned char* bigger = static_cast<unsigned char*>(std::realloc(buffer, bufferSize));
        if (bigger == nullptr) {
            CCLog("talvo2d: ZipUtils: out of memory");
            failed = true;
            break;
        }
        buffer = bigger;
    }
    // A file that ends before its stream does reads short without a
    // negative count; zlib records it as an error of the file.
    int gzErr = Z_OK;
    // Has to come before gzclose, which frees the state that holds the error.
    gzerror(file, &gzErr);
    if (!failed && gzErr != Z_OK && gzErr != Z_STREAM_END) {
        CCLog("talvo2d: ZipUtils: error in gzread");
        failed = true;
    }
    if (gzclose(file) != Z_OK) CCLog("talvo2d: ZipUtils: gzclose failed");
    if (failed) {
        std::free(buffer);
        *out = nullptr;
        return -1;
    }
    *out = buffer;
    return static_cast<int>(total);
}

// As read here, the header has four magic bytes, the compression at 4, the version at 6, the
// checksum at 8 and the inflated length at 12; the zlib data starts at 16. Answers the length
// given in the header, or -1. The caller releases *out with free.
int ZipUtils::ccInflateCCZFile(const char* path, unsigned char** out) {
    unsigned long fileLen = 0;
    unsigned char* compressed = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &fileLen);
    if (compressed == nullptr || fileLen == 0) {
        CCLog("talvo2d: Error loading CCZ compressed file");
        // A buffer that came back with length 0 still has to be freed.
        delete[] compressed;
        return -1;
    }
    // Frees the file buffer, so it may be used only while that buffer is still held; the failure
    // after uncompress is handled separately.
    auto fail = [&](const char* message) {
        CCLog("%s", message);
        delete[] compressed;
        return -1;
    };
    // Makes the header reads below valid and keeps fileLen - 12 and fileLen - 16 from wrapping
    // around.
    if (fileLen < 16) return fail("talvo2d: Invalid CCZ file");
    const unsigned short compression = readBE16(compressed + 4);
    const unsigned short version = readBE16(compressed + 6);
    if (std::memcmp(compressed, "CCZ!", 4) == 0) {
        if (version > 2) return fail("talvo2d: Unsupported CCZ header format");
        if (compression != CCZ_COMPRESSION_ZLIB) return fail("talvo2d: CCZ Unsupported compression method");
    } else if (std::memcmp(compressed, "CCZp", 4) == 0) {
        if (version != 0) return fail("talvo2d: Unsupported CCZ header format");
        if (compression != CCZ_COMPRESSION_ZLIB) return fail("talvo2d: CCZ Unsupported compression method");
        for (int i = 0; i < 4; ++i) {
            // A part equal to 0 counts as not set.
            if (s_uEncryptedPvrKeyParts[i] == 0) {
                CCLog("Talvo2D: CCZ file is encrypted but key part %d is not set. Did you call "
                      "ZipUtils::ccSetPvrEncryptionKeyPart(...)?", i);
                delete[] compressed;
                return -1;
            }
        }
        // The words from offset 12 on are decoded in place; the buffer is
        // copied so the words are aligned.
        const int words = static_cast<int>((fileLen - 12) / 4);
        unsigned int* ints = new unsigned int[words > 0 ? words : 1];
        std::memcpy(ints, compressed + 12, size_t(words) * 4);
        ccDecodeEncodedPvr(ints, words);
        std::memcpy(compressed + 12, ints, size_t(words) * 4);
        // Taken over the decoded words, so a wrong key normally shows up as a mismatch here,
        // before anything is inflated.
        unsigned int checksum = ccChecksumPvr(ints, words);
        delete[] ints;
        if (checksum != readBE32(compressed + 8)) {
            return fail("talvo2d: Can't decrypt image file. Is the decryption key valid?");
        }
    } else {
        return fail("talvo2d: Invalid CCZ file");
    }
    // For a CCZp file this field lies in the decoded range, so it can be read only after the
    // decoding above.
    const unsigned int len = readBE32(compressed + 12);
    if (len > inflateLimit()) return fail("talvo2d: CCZ: Failed to allocate memory for texture");
    // Zeroed, so a stream shorter than the header says leaves zeros, not
    // old memory, in the tail.
    *out = static_cast<unsigned char*>(std::calloc(len > 0 ? len : 1, 1));
    if (*out == nullptr) return fail("talvo2d: CCZ: Failed to allocate memory for texture");
    // Also the room uncompress may fill: a stream longer than the header says fails instead of
    // writing past the buffer.
    uLongf destLen = len;
    int ret = uncompress(*out, &destLen, compressed + 16, static_cast<uLong>(fileLen - 16));
    delete[] compressed;
    if (ret != Z_OK) {
        CCLog("talvo2d: CCZ: Failed to uncompress data");
        std::free(*out);
        *out = nullptr;
        return -1;
    }
    return static_cast<int>(len);
}

void ZipUtils::ccSetPvrEncryptionKeyPart(int index, unsigned int value) {
    CCAssert(index >= 0, "Talvo2d: key part index cannot be less than 0");
    CCAssert(index <= 3, "Talvo2d: key part index cannot be greater than 3");
    if (index < 0 || index > 3) return;
    // Setting the same value again keeps the derived table, which is costly to rebuild.
    if (s_uEncryptedPvrKeyParts[index] != value) {
        s_uEncryptedPvrKeyParts[index] = value;
        s_bEncryptionKeyIsValid = false;
    }
}

void ZipUtils::ccSetPvrEncryptionKey(unsigned int keyPart1, unsigned int keyPart2, unsigned int keyPart3,
                                     unsigned int keyPart4) {
    ccSetPvrEncryptionKeyPart(0, keyPart1);
    ccSetPvrEncryptionKeyPart(1, keyPart2);
    ccSetPvrEncryptionKeyPart(2, keyPart3);
    ccSetPvrEncryptionKeyPart(3, keyPart4);
}

// Decodes by XOR with the key table, so a second call with the same key would undo the first. The
// table is built on the first call after a key part has changed.
void ZipUtils::ccDecodeEncodedPvr(unsigned int* data, int len) {
    const int enclen = 1024;
    const int securelen = 512;
    const int distance = 64;
    if (!s_bEncryptionKeyIsValid) {
        // XXTEA mixing rounds over a zeroed block, keyed with the parts.
        const unsigned int delta = 0x9e3779b9;
        unsigned int y, p, e;
        unsigned int rounds = 6;
        unsigned int sum = 0;
        unsigned int z = 0;
        std::memset(s_uEncryptionKey, 0, sizeof s_uEncryptionKey);
        z = s_uEncryptionKey[enclen - 1];
        do {
            sum += delta;
            // Shifts the order of the key parts from round to round. In the first round e is 2, so
            // words 0 to 3 use parts 2, 3, 0 and 1.
            e = (sum >> 2) & 3;
            for (p = 0; p < enclen - 1; ++p) {
                y = s_uEncryptionKey[p + 1];
                s_uEncryptionKey[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                                       ((sum ^ y) + (s_uEncryptedPvrKeyParts[(p & 3) ^ e] ^ z));
                z = s_uEncryptionKey[p];
            }
            y = s_uEncryptionKey[0];
            // The loop leaves p at enclen - 1, which picks the key part for this last word; its
            // next neighbour wraps around to word 0.
            s_uEncryptionKey[enclen - 1] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^
                                            ((sum ^ y) + (s_uEncryptedPvrKeyParts[(p & 3) ^ e] ^ z));
            z = s_uEncryptionKey[enclen - 1];
        } while (--rounds);
        s_bEncryptionKeyIsValid = true;
    }
    int b = 0;
    int i = 0;
    for (; i < len && i < securelen; ++i) {
        data[i] ^= s_uEncryptionKey[b++];
        if (b >= enclen) b = 0;
    }
    // Past the first 512 words only every 64th is changed, while the table index runs on. With len
    // 1024 these are words 512, 576 and so on to 960, eight in all, using table words 512 to 519.
    for (; i < len; i += distance) {
        data[i] ^= s_uEncryptionKey[b++];
        if (b >= enclen) b = 0;
    }
}

// XORs at most the first 128 words, so changes further on go unnoticed. No words give 0.
unsigned int ZipUtils::ccChecksumPvr(const unsigned int* data, int len) {
    unsigned int cs = 0;
    const int cslen = 128;
    len = len < cslen ? len : cslen;
    for (int i = 0; i < len; ++i) cs ^= data[i];
    return cs;
}

// When the path is refused or the archive cannot be opened, m_zipFile stays null and the entry
// list empty; setFilter then answers false, fileExists false and getFileData null.
ZipFile::ZipFile(const std::string& zipFile, const std::string& filter) : m_zipFile(nullptr) {
    if (!CCFileUtils::sharedFileUtils()->isPathInsideRoots(zipFile)) {
        CCLog("talvo2d: ZipFile: refused archive outside the roots: %s", zipFile.c_str());
        return;
    }
    m_zipFile = ZipUtils::openReadableArchive(zipFile);
    if (m_zipFile) setFilter(filter);
}

namespace {

// minizip's stdio reads, on a stream the path policy opened read-only.
voidpf openArchiveStream(voidpf, const char* filename, int) {
    return filename ? platform::openReadableStream(filename) : nullptr;
}

}  // namespace

void* ZipUtils::openReadableArchive(const std::string& path) {
    zlib_filefunc_def functions;
    fill_fopen_filefunc(&functions);
    // Only the opening is replaced. The read, seek and close functions filled in above work on a
    // FILE*, so openArchiveStream has to return one as well.
    functions.zopen_file = openArchiveStream;
    return unzOpen2(path.c_str(), &functions);
}

ZipFile::~ZipFile() {
    if (m_zipFile) unzClose(m_zipFile);
}

// Rebuilds the list from the archive's directory, keeping entries whose full name starts with
// filter. "img/" keeps "img/a.png" but not "data/img/a.png". Answers true even when nothing
// matches.
bool ZipFile::setFilter(const std::string& filter) {
    if (!m_zipFile) return false;
    m_fileList.clear();
    char name[257];
    unz_file_info info;
    int err = unzGoToFirstFile(m_zipFile);
    while (err == UNZ_OK) {
        unz_file_pos pos;
        // An entry whose details cannot be read is left out and the walk goes on.
        if (unzGetCurrentFileInfo(m_zipFile, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) == UNZ_OK &&
            unzGetFilePos(m_zipFile, &pos) == UNZ_OK) {
            // minizip writes no terminator when a name fills the room it is given, so one byte was
            // held back for it.
            name[sizeof name - 1] = '\0';
            std::string entry = name;
            if (filter.empty() || entry.compare(0, filter.size(), filter) == 0) {
                m_fileList[entry] = ZipEntryInfo{pos.pos_in_zip_directory, pos.num_of_file, info.uncompressed_size};
            }
        }
        err = unzGoToNextFile(m_zipFile);
    }
    return true;
}

bool ZipFile::fileExists(const std::string& fileName) const { return m_fileList.count(fileName) != 0; }

// pSize is required, and it stays 0 on failure. Only entries that passed the last filter are
// found. The caller releases the result with delete[].
unsigned char* ZipFile::getFileData(const std::string& fileName, unsigned long* pSize) {
    if (pSize) *pSize = 0;
    if (!m_zipFile || fileName.empty() || pSize == nullptr) return nullptr;
    auto it = m_fileList.find(fileName);
    if (it == m_fileList.end()) return nullptr;
    const ZipEntryInfo& entry = it->second;
    // The size comes from the archive's directory, so it is held against the limit before any
    // memory is requested.
    if (entry.uncompressed_size > inflateLimit()) return nullptr;
    unz_file_pos pos{entry.pos_in_zip_directory, entry.num_of_file};
    if (unzGoToFilePos(m_zipFile, &pos) != UNZ_OK) return nullptr;
    if (unzOpenCurrentFile(m_zipFile) != UNZ_OK) return nullptr;
    // At least one byte, so an empty entry gives a real buffer with size 0 and null always means
    // failure.
    unsigned char* buffer = new unsigned char[entry.uncompressed_size > 0 ? entry.uncompressed_size : 1];
    int read = unzReadCurrentFile(m_zipFile, buffer, static_cast<unsigned>(entry.uncompressed_size));
    int closed = unzCloseCurrentFile(m_zipFile);
    // minizip reports a CRC mismatch only when a fully read entry is closed, so the result of
    // closing counts as much as the length.
    if (read != static_cast<int>(entry.uncompressed_size) || closed != UNZ_OK) {
        CCLog("the file size is wrong");
        delete[] buffer;
        return nullptr;
    }
    *pSize = entry.uncompressed_size;
    return buffer;
}

NS_CC_END
