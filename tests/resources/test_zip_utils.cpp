/*
 * Checks inflation of zlib and gzip data from memory and from files, CCZ containers with and
 * without encryption, and reading from zip archives. Small helpers build the compressed input with
 * zlib, so that the expected output is known byte for byte, and put() stores it as a file where a
 * path is needed. The size limit and the key are static state in ZipUtils, which the fixture
 * resets after each test. Buffers from ccInflateMemory and ZipFile are freed with delete[], those
 * from the file functions with free.
 */
#include "FileTestBase.h"

#include "support/zip_support/ZipUtils.h"

#include "Foundation/SDKSettings.h"

#include <zlib.h>

#include <cstring>

using namespace talvo2d;
using testsupport::LogCapture;
using testsupport::dataPath;
using testsupport::readFile;

namespace {

// Window bits of 15 give a zlib wrapper, and adding 16 makes zlib write a gzip one. The zeroed
// stream selects zlib's default allocators. deflateBound makes the buffer large enough for a
// single Z_FINISH call to complete, after which the result is cut to the bytes written.
std::vector<unsigned char> deflateBytes(const std::vector<unsigned char>& in, bool gzip) {
    z_stream s;
    std::memset(&s, 0, sizeof s);
    deflateInit2(&s, 6, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(deflateBound(&s, in.size()) + 64);
    s.next_in = const_cast<unsigned char*>(in.data());
    s.avail_in = static_cast<uInt>(in.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

std::vector<unsigned char> pattern(size_t n) {
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>((i * 31 + i / 7) & 0xff);
    return v;
}

// Each assignment keeps the low eight bits only. 5000 is 0x1388 and is stored as 00 00 13 88. The
// vector must already reach at + 4.
void putBE32(std::vector<unsigned char>& v, size_t at, unsigned int x) {
    v[at] = x >> 24;
    v[at + 1] = x >> 16;
    v[at + 2] = x >> 8;
    v[at + 3] = x;
}

// Builds a 16-byte big-endian header followed by a zlib stream: signature at 0, compression at 4,
// version at 6, length at 12. Bytes 8 to 11 stay zero until the encrypted test writes its checksum
// there. headerLen is separate from plain.size() so that a test can make the header disagree with
// the data.
std::vector<unsigned char> ccz(const char sig[4], unsigned short compression, unsigned short version,
                               const std::vector<unsigned char>& plain, unsigned int headerLen) {
    std::vector<unsigned char> file(16, 0);
    std::memcpy(file.data(), sig, 4);
    file[4] = compression >> 8;
    file[5] = compression & 0xff;
    file[6] = version >> 8;
    file[7] = version & 0xff;
    putBE32(file, 12, headerLen);
    std::vector<unsigned char> z = deflateBytes(plain, false);
    file.insert(file.end(), z.begin(), z.end());
    return file;
}

}  // namespace

class ZipUtilsTest : public FileTestBase {
protected:
    // Both settings outlive the fixture object, so a small limit or a key left by one test would
    // change the results of the next.
    void TearDown() override {
        ZipUtils::setInflateSizeLimit(128u << 20);
        ZipUtils::ccSetPvrEncryptionKey(0, 0, 0, 0);
        FileTestBase::TearDown();
    }
    // Goes through a string built from iterators, so zero bytes in the data do not cut it short.
    // Returns the full path.
    std::string put(const std::string& name, const std::vector<unsigned char>& bytes) {
        writeText(bundle + name, std::string(bytes.begin(), bytes.end()));
        return bundle + name;
    }
};

TEST_F(ZipUtilsTest, MemoryInflationOfBothFramings) {
    std::vector<unsigned char> plain = pattern(1000);
    for (bool gzip : {false, true}) {
        std::vector<unsigned char> z = deflateBytes(plain, gzip);
        unsigned char* out = nullptr;
        int n = ZipUtils::ccInflateMemory(z.data(), static_cast<unsigned>(z.size()), &out);
        ASSERT_EQ(n, 1000);
        EXPECT_EQ(0, std::memcmp(out, plain.data(), 1000));
        delete[] out;
    }
}

TEST_F(ZipUtilsTest, DebianGzipInflatesLikeZcat) {
    std::vector<unsigned char> gz = readFile(dataPath("images/sqlite-changelog.gz"));
    std::vector<unsigned char> expected = readFile(dataPath("images/sqlite-changelog.txt"));
    ASSERT_GT(expected.size(), 256u * 1024);  // the buffer has to grow
    unsigned char* out = nullptr;
    int n = ZipUtils::ccInflateMemory(gz.data(), static_cast<unsigned>(gz.size()), &out);
    ASSERT_EQ(n, static_cast<int>(expected.size()));
    EXPECT_EQ(0, std::memcmp(out, expected.data(), expected.size()));
    delete[] out;

    std::string path = put("news.gz", gz);
    unsigned char* fileOut = nullptr;
    n = ZipUtils::ccInflateGZipFile(path.c_str(), &fileOut);
    ASSERT_EQ(n, static_cast<int>(expected.size()));
    EXPECT_EQ(0, std::memcmp(fileOut, expected.data(), expected.size()));
    std::free(fileOut);
}

TEST_F(ZipUtilsTest, TruncatedInputFailsInsteadOfLooping) {
    std::vector<unsigned char> z = deflateBytes(pattern(300000), true);
    // Half a stream never reaches its end marker, so inflation runs out of input and has to give
    // up. The memory function reports this as 0 and the file function as -1, both with a null
    // buffer.
    z.resize(z.size() / 2);
    unsigned char* out = nullptr;
    LogCapture log;
    EXPECT_EQ(ZipUtils::ccInflateMemory(z.data(), static_cast<unsigned>(z.size()), &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(log.contains("talvo2d: ZipUtils: Incorrect zlib compressed data!"));
    std::string path = put("cut.gz", z);
    EXPECT_EQ(ZipUtils::ccInflateGZipFile(path.c_str(), &out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST_F(ZipUtilsTest, SizeLimitComesFromTheSettingsAtFirstUse) {
    const std::string key = "talvo2d.inflate_size_limit";
    sdk::Settings& settings = sdk::Settings::shared();
    struct Case {
        const char* value;
        unsigned int limit;
        bool logged;
    };
    // Whole numbers from 1 to 4294967295 (2^32 - 1) are expected to work. Zero, negative numbers,
    // trailing letters and values from 2^32 up fall back to 128 << 20 = 134217728 and are logged.
    // A null value stands for a missing key, which gives the default silently.
    const Case cases[] = {{nullptr, 128u << 20, false},  {"100000", 100000, false},   {"4294967295", 4294967295u, false},
                          {"0", 128u << 20, true},       {"-5", 128u << 20, true},    {"12MB", 128u << 20, true},
                          {"4294967296", 128u << 20, true}, {"99999999999999999999999", 128u << 20, true}};
    for (const Case& c : cases) {
        if (c.value) settings.setStringForKey(c.value, key);
        else settings.removeKey(key);
        // Makes the next inflateSizeLimit() read the settings again. That read also writes the log
        // line, so the capture has to start before it.
        ZipUtils::resetInflateSizeLimit();
        LogCapture log;
        EXPECT_EQ(ZipUtils::inflateSizeLimit(), c.limit) << (c.value ? c.value : "(none)");
        EXPECT_EQ(log.contains("talvo2d.inflate_size_limit"), c.logged) << (c.value ? c.value : "(none)");
    }
    // Read once: a later change of the settings does not move the cap.
    settings.setStringForKey("100000", key);
    ZipUtils::resetInflateSizeLimit();
    EXPECT_EQ(ZipUtils::inflateSizeLimit(), 100000u);
    settings.setStringForKey("200000", key);
    EXPECT_EQ(ZipUtils::inflateSizeLimit(), 100000u);
    // The cap read from the settings is the one inflation obeys.
    std::vector<unsigned char> z = deflateBytes(std::vector<unsigned char>(1 << 20, 'a'), true);
    unsigned char* out = nullptr;
    {
        LogCapture log;
        EXPECT_EQ(ZipUtils::ccInflateMemory(z.data(), static_cast<unsigned>(z.size()), &out), 0);
        EXPECT_TRUE(log.contains("larger than the limit"));
    }
    // The setter overrides the settings.
    ZipUtils::setInflateSizeLimit(2u << 20);
    EXPECT_EQ(ZipUtils::inflateSizeLimit(), 2u << 20);
    int n = ZipUtils::ccInflateMemory(z.data(), static_cast<unsigned>(z.size()), &out);
    EXPECT_EQ(n, 1 << 20);
    delete[] out;
    settings.removeKey(key);
    ZipUtils::resetInflateSizeLimit();
}

TEST_F(ZipUtilsTest, InflationStopsAtTheSizeLimit) {
    ZipUtils::setInflateSizeLimit(100000);
    std::vector<unsigned char> z = deflateBytes(std::vector<unsigned char>(1 << 20, 'a'), true);
    unsigned char* out = nullptr;
    LogCapture log;
    EXPECT_EQ(ZipUtils::ccInflateMemory(z.data(), static_cast<unsigned>(z.size()), &out), 0);
    EXPECT_TRUE(log.contains("larger than the limit"));
    std::string path = put("bomb.gz", z);
    EXPECT_EQ(ZipUtils::ccInflateGZipFile(path.c_str(), &out), -1);
}

TEST_F(ZipUtilsTest, GzipFileOfExactlyTheFirstChunk) {
    std::vector<unsigned char> plain = pattern(524288);
    std::string path = put("exact.gz", deflateBytes(plain, true));
    unsigned char* out = nullptr;
    ASSERT_EQ(ZipUtils::ccInflateGZipFile(path.c_str(), &out), 524288);
    EXPECT_EQ(0, std::memcmp(out, plain.data(), plain.size()));
    std::free(out);
    LogCapture log;
    EXPECT_EQ(ZipUtils::ccInflateGZipFile((bundle + "none.gz").c_str(), &out), -1);
    EXPECT_TRUE(log.contains("talvo2d: ZipUtils: error open gzip file: " + bundle + "none.gz"));
    // Content that is not gzip has to fail. zlib's own gzread would hand such bytes through
    // unchanged.
    EXPECT_EQ(ZipUtils::ccInflateGZipFile("/etc/hostname", &out), -1);
}

TEST_F(ZipUtilsTest, CczHeadersAndRefusals) {
    std::vector<unsigned char> plain = pattern(5000);
    struct Case {
        std::vector<unsigned char> file;
        int result;
        const char* line;
    };
    std::vector<unsigned char> sigX = ccz("CCZx", 0, 0, plain, 5000);
    std::vector<unsigned char> tooLong = ccz("CCZ!", 0, 0, plain, 4000);
    // Plain files pass with version 2 and fail with 3; encrypted ones already fail with 1. The
    // length cases are 4000 for data that inflates to 5000, which does not fit, and 0xFFFFFFF0 =
    // 4294967280, which cannot be allocated. The ten-byte file is shorter than the header itself.
    const Case cases[] = {
        {ccz("CCZ!", 0, 2, plain, 5000), 5000, nullptr},
        {ccz("CCZ!", 0, 3, plain, 5000), -1, "talvo2d: Unsupported CCZ header format"},
        {ccz("CCZ!", 1, 0, plain, 5000), -1, "talvo2d: CCZ Unsupported compression method"},
        {sigX, -1, "talvo2d: Invalid CCZ file"},
        {ccz("CCZp", 0, 1, plain, 5000), -1, "talvo2d: Unsupported CCZ header format"},
        {ccz("CCZp", 0, 0, plain, 5000), -1, "key part 0 is not set"},
        {tooLong, -1, "talvo2d: CCZ: Failed to uncompress data"},
        {std::vector<unsigned char>(sigX.begin(), sigX.begin() + 10), -1, "talvo2d: Invalid CCZ file"},
        {ccz("CCZ!", 0, 0, plain, 0xFFFFFFF0u), -1, "talvo2d: CCZ: Failed to allocate memory for texture"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // i is raised here, before the checks print it, so a failure reported as 1 belongs to the
        // first case and to c0.ccz.
        std::string path = put("c" + std::to_string(i++) + ".ccz", c.file);
        unsigned char* out = nullptr;
        LogCapture log;
        int n = ZipUtils::ccInflateCCZFile(path.c_str(), &out);
        EXPECT_EQ(n, c.result) << i;
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line)) << i << "\n" << log.all();
        }
        if (n > 0) {
            EXPECT_EQ(0, std::memcmp(out, plain.data(), plain.size()));
        }
        // Refused cases leave the pointer null, which free accepts.
        std::free(out);
    }
    // Shorter data than the header says: the header's length, zero tail.
    std::string path = put("short.ccz", ccz("CCZ!", 0, 0, plain, 6000));
    unsigned char* out = nullptr;
    ASSERT_EQ(ZipUtils::ccInflateCCZFile(path.c_str(), &out), 6000);
    EXPECT_EQ(out[5999], 0);
    std::free(out);
}

TEST_F(ZipUtilsTest, EncryptedCczWithAKey) {
    ZipUtils::ccSetPvrEncryptionKey(0x12345678, 0x9abcdef0, 0x0fedcba9, 0x87654321);
    std::vector<unsigned char> plain = pattern(20000);
    std::vector<unsigned char> file = ccz("CCZp", 0, 0, plain, 20000);
    // Encoding is the same exclusive-or as decoding; the checksum covers
    // the plain words.
    const int words = static_cast<int>((file.size() - 12) / 4);
    std::vector<unsigned int> ints(words);
    std::memcpy(ints.data(), file.data() + 12, ints.size() * 4);
    // Has to come before the words are encoded in place. The field at offset 8 lies outside the
    // encoded range, so it is not scrambled afterwards.
    putBE32(file, 8, ZipUtils::ccChecksumPvr(ints.data(), words));
    ZipUtils::ccDecodeEncodedPvr(ints.data(), words);
    std::memcpy(file.data() + 12, ints.data(), ints.size() * 4);
    std::string path = put("enc.ccz", file);
    unsigned char* out = nullptr;
    ASSERT_EQ(ZipUtils::ccInflateCCZFile(path.c_str(), &out), 20000);
    EXPECT_EQ(0, std::memcmp(out, plain.data(), plain.size()));
    std::free(out);
    // Another key fails the checksum.
    ZipUtils::ccSetPvrEncryptionKeyPart(3, 1);
    LogCapture log;
    EXPECT_EQ(ZipUtils::ccInflateCCZFile(path.c_str(), &out), -1);
    EXPECT_TRUE(log.contains("talvo2d: Can't decrypt image file. Is the decryption key valid?"));
}

TEST_F(ZipUtilsTest, ZipFileFiltersAndReads) {
    copyFile(dataPath("zip/ok.zip"), bundle + "ok.zip");
    copyFile(dataPath("zip/short.zip"), bundle + "short.zip");
    ZipFile all(bundle + "ok.zip");
    EXPECT_TRUE(all.fileExists("a.txt"));
    EXPECT_TRUE(all.fileExists("dir/b.txt"));
    ZipFile dir(bundle + "ok.zip", "dir/");
    EXPECT_FALSE(dir.fileExists("a.txt"));
    EXPECT_TRUE(dir.fileExists("dir/c.txt"));
    // Starts at a non-zero value so that the reset to 0 on a failed read can be seen.
    unsigned long size = 5;
    EXPECT_EQ(dir.getFileData("a.txt", &size), nullptr);
    EXPECT_EQ(size, 0u);
    unsigned char* data = dir.getFileData("dir/b.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "bee");
    delete[] data;
    // An empty entry gives a real buffer with size 0, which tells it apart from a missing one. It
    // still has to be deleted.
    data = dir.getFileData("dir/c.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] data;
    ZipFile shortZip(bundle + "short.zip");
    // Being listed does not mean being readable: the entry is found, yet reading its data gives
    // null.
    EXPECT_TRUE(shortZip.fileExists("a.txt"));
    EXPECT_EQ(shortZip.getFileData("a.txt", &size), nullptr);
    ZipFile missing(bundle + "none.zip");
    EXPECT_FALSE(missing.setFilter(""));
    EXPECT_EQ(missing.getFileData("a.txt", &size), nullptr);
}

TEST_F(ZipUtilsTest, ChecksumCoversAtMost128Words) {
    std::vector<unsigned int> w(200, 0);
    // Words 0 and 127 count and combine to 3. If word 150 counted as well, its 4 would make the
    // result 7.
    w[0] = 1;
    w[127] = 2;
    w[150] = 4;
    EXPECT_EQ(ZipUtils::ccChecksumPvr(w.data(), 200), 3u);
    EXPECT_EQ(ZipUtils::ccChecksumPvr(w.data(), 1), 1u);
}
