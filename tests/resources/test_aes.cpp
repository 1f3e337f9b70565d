/*
 * Checks the AES block functions, the padded CBC layer above them, MD5, and the Decrypt call that
 * joins prefix checks, key and padding into one result. Known vectors and round trips cover the
 * lower layers; Decrypt runs on encrypted files under data/aes that have plain copies beside them.
 * Many refusals show just as a log line, so the cipher's log function is routed to the engine log
 * during static initialisation, before a test runs. That function and the plugin flavour are
 * shared by the whole process, and a test that changes them has to put them back.
 */
#include "AESCipher.h"
#include "AESCipherLog.h"
#include "CipherLog.h"
#include "MD5.h"
#include "platform/CCPlatformMacros.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

using testsupport::LogCapture;
using testsupport::dataPath;
using testsupport::readFile;

namespace {

// The data/aes files decrypt with this key. The fixture also searches the log for it, so it must
// stay a text that no ordinary log line would contain.
const char* kTestKey = "talvo test key 7";

// The cipher's lines reach the engine log the way the configuration
// reader routes them.
const bool kCipherLogRouted = (routeCipherLogToEngine(), true);

// Takes two digits at a time, so "2b7e" gives 0x2b, 0x7e. An odd last digit is dropped and empty
// text gives no bytes.
std::vector<unsigned char> hexBytes(const std::string& hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
    return out;
}

// Always writes two lower-case digits per byte, which is what lets the result be compared with the
// vectors as text.
std::string hexText(const unsigned char* p, size_t n) {
    std::string s;
    char b[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s;
}

// One known answer, in hex. The length of the key text selects the key size: 32 digits are 16
// bytes, or 128 bits.
struct BlockVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

}  // namespace

TEST(AESBlock, FipsVectorsEncryptAndDecrypt) {
    const BlockVector vectors[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const BlockVector& v : vectors) {
        std::vector<unsigned char> key = hexBytes(v.key);
        std::vector<unsigned char> plain = hexBytes(v.plain);
        // Four words for each round key, plus one key used before the first round. Sized for MAXNR
        // so that one array serves 128, 192 and 256 bit keys.
        u32 rk[4 * (MAXNR + 1)];
        int nr = rijndaelKeySetupEnc(rk, key.data(), int(key.size() * 8));
        unsigned char out[16];
        rijndaelEncrypt(rk, nr, plain.data(), out);
        EXPECT_EQ(hexText(out, 16), v.cipher) << v.key;
        // Decryption needs its own schedule, which overwrites the encryption one in rk. It then
        // runs on the block just produced, so both directions must agree.
        nr = rijndaelKeySetupDec(rk, key.data(), int(key.size() * 8));
        unsigned char back[16];
        rijndaelDecrypt(rk, nr, out, back);
        EXPECT_EQ(hexText(back, 16), v.plain) << v.key;
    }
}

// Each refused call has one wrong argument, so the code returned points at that argument: no
// instance, an unknown direction, a length of 100 bits, a digit that is not hex, too little key
// text. The last call shows that upper-case digits are accepted and that 128 bits mean ten rounds.
TEST(AESBlock, MakeKeyRefusals) {
    keyInstance key;
    EXPECT_EQ(makeKey(nullptr, DIR_DECRYPT, 128, "00000000000000000000000000000000"), BAD_KEY_INSTANCE);
    EXPECT_EQ(makeKey(&key, 2, 128, "00000000000000000000000000000000"), BAD_KEY_DIR);
    EXPECT_EQ(makeKey(&key, DIR_DECRYPT, 100, "00000000000000000000000000000000"), BAD_KEY_MAT);
    EXPECT_EQ(makeKey(&key, DIR_DECRYPT, 128, "0000000000000000000000000000000g"), BAD_KEY_MAT);
    EXPECT_EQ(makeKey(&key, DIR_DECRYPT, 128, "0123"), BAD_KEY_MAT);  // too short: no read past the end
    EXPECT_EQ(makeKey(&key, DIR_DECRYPT, 128, "000102030405060708090A0B0C0D0E0F"), 1);
    EXPECT_EQ(key.Nr, 10);
}

TEST(AESBlock, PaddedRoundTripAndPadChecks) {
    keyInstance enc, dec;
    cipherInstance c;
    ASSERT_EQ(makeKey(&enc, DIR_ENCRYPT, 128, "000102030405060708090a0b0c0d0e0f"), 1);
    ASSERT_EQ(makeKey(&dec, DIR_DECRYPT, 128, "000102030405060708090a0b0c0d0e0f"), 1);
    for (int n : {0, 1, 15, 16, 17, 100}) {
        std::vector<unsigned char> plain(n);
        for (int i = 0; i < n; ++i) plain[i] = static_cast<unsigned char>(i * 13);
        // Padding adds between 1 and 16 bytes, so n + 16 is enough for each length.
        std::vector<unsigned char> cipher(n + 16), back(n + 16);
        cipherInit(&c, MODE_CBC, "00112233445566778899aabbccddeeff");
        int len = padEncrypt(&c, &enc, plain.data(), n, cipher.data());
        // A full block of padding is added when the text already fills its last block: 15 bytes
        // become 16, 16 become 32, and 100 become 112.
        EXPECT_EQ(len, (n / 16 + 1) * 16);
        // CBC chains from the initial vector, so decryption has to begin with the same one that
        // encryption began with.
        cipherInit(&c, MODE_CBC, "00112233445566778899aabbccddeeff");
        EXPECT_EQ(padDecrypt(&c, &dec, cipher.data(), len, back.data()), n);
        // For n = 0 the vectors' data() may be null, which memcmp must not be given.
        if (n > 0) {
            EXPECT_EQ(0, std::memcmp(plain.data(), back.data(), n));
        }
    }
    LogCapture log;
    cipherInit(&c, MODE_CBC, nullptr);
    unsigned char block[16] = {0};
    // A key made for encrypting is refused, then a length that is not whole blocks. A null input
    // counts as nothing to do and gives 0, not an error code.
    EXPECT_EQ(padDecrypt(&c, &enc, block, 16, block), BAD_CIPHER_STATE);
    EXPECT_EQ(padDecrypt(&c, &dec, block, 15, block), BAD_DATA);
    EXPECT_EQ(padDecrypt(&c, &dec, nullptr, 16, block), 0);
    // The number in this line follows the input length: 16 here, 15 in the CipherLog test below.
    EXPECT_TRUE(log.contains("padDecrypt[makeKey=16]"));
}

TEST(MD5Digest, Rfc1321Suite) {
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& v : suite) EXPECT_EQ(md5(v.first), v.second) << v.first;
}

TEST(MD5Digest, IncrementalUnfinalisedAndStream) {
    MD5 m;
    // Before finalize there is no digest to show, so the text is empty.
    EXPECT_EQ(m.hexdigest(), "");
    std::string text(1000, 'x');
    // Pieces of 37 bytes do not line up with MD5's 64-byte blocks, so update has to carry partial
    // blocks over. 1000 bytes make 27 full pieces and a last one of a single byte.
    for (size_t i = 0; i < text.size(); i += 37) m.update(text.c_str() + i, MD5::size_type(std::min<size_t>(37, text.size() - i)));
    m.finalize();
    EXPECT_EQ(m.hexdigest(), md5(text));
    std::ostringstream os;
    os << m;
    EXPECT_EQ(os.str(), md5(text));
    // 32 hex digits and the terminating zero.
    char dest[33];
    AESCipher::GetMsgDigestByMd5L(dest, "abc");
    EXPECT_STREQ(dest, "900150983cd24fb0d6963f7d28e17f72");
}

// The parameter is the plain text's length in bytes, which also names the pair of data files.
class DecryptFixture : public ::testing::TestWithParam<int> {};

TEST_P(DecryptFixture, OpensslFilesDecryptToTheirPlainText) {
    const int n = GetParam();
    std::vector<unsigned char> enc = readFile(dataPath("aes/enc_" + std::to_string(n) + ".bin"));
    std::vector<unsigned char> plain = readFile(dataPath("aes/plain_" + std::to_string(n) + ".bin"));
    ASSERT_FALSE(enc.empty());
    ASSERT_EQ(plain.size(), size_t(n));
    // Starts as a non-null marker, so the null expected for n = 0 proves that Decrypt set it.
    char* out = reinterpret_cast<char*>(0x1);
    LogCapture log;
    unsigned long result = sharedAESCipher()->Decrypt(reinterpret_cast<const char*>(enc.data()), enc.size(), kTestKey, out);
    if (n == 0) {
        // Nothing but padding: no text and no buffer.
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(out, nullptr);
        return;
    }
    // The result is one more than the text's length: 4097 for 4096 bytes.
    ASSERT_EQ(result, static_cast<unsigned long>(n + 1)) << log.all();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(0, std::memcmp(out, plain.data(), n));
    // The buffer is the cipher text's length and zero behind the text.
    for (size_t i = n; i < enc.size() - 24; ++i) EXPECT_EQ(out[i], 0) << i;
    // The err line is written on success too, with 0.
    EXPECT_TRUE(log.contains("Decrypt[err=0]"));
    EXPECT_FALSE(log.contains(kTestKey));
    std::free(out);
}

// Lengths on and beside block edges: 15 pads to 16 and 16 to 32, while 4080 pads to exactly 4096
// and 4096 goes one block past it.
INSTANTIATE_TEST_SUITE_P(Sizes, DecryptFixture, ::testing::Values(0, 15, 16, 4080, 4096, 8192));

// Spoils one thing per row, starting from a file that decrypts, and expects the line of the check
// that catches it. Cutting one byte breaks the multiple of 16; keeping 8 + 16 bytes leaves 16
// behind the first eight, below the minimum of 32. The wrong key passes these checks and fails at
// the padding.
TEST(Decrypt, RefusalsLogTheirLine) {
    std::vector<unsigned char> good = readFile(dataPath("aes/enc_4096.bin"));
    std::string goodText(good.begin(), good.end());
    struct Case {
        std::string data;
        const char* key;
        const char* line;
    };
    std::string badPrefix = goodText;
    badPrefix[0] = '9';
    const Case cases[] = {
        {"", kTestKey, "Decrypt[input=null]"},
        {goodText, nullptr, "Decrypt[Nokey]"},
        {"08310109abc", kTestKey, "Decrypt[size error!!]"},
        {badPrefix, kTestKey, "Decrypt[prefix error]"},
        {goodText.substr(0, goodText.size() - 1), kTestKey, "Decrypt[fsize < 32 || fsize % 16]"},
        {goodText.substr(0, 8 + 16), kTestKey, "Decrypt[fsize < 32 || fsize % 16]"},
        {goodText, "another key", "=Decrypt[padDecrypt="},
    };
    for (const Case& c : cases) {
        LogCapture log;
        char* out = nullptr;
        // The empty row is passed as a null pointer, which is the case its log line names.
        unsigned long r = sharedAESCipher()->Decrypt(c.data.empty() ? nullptr : c.data.data(), c.data.size(), c.key, out);
        EXPECT_EQ(r, 0u) << c.line;
        EXPECT_EQ(out, nullptr) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << c.line << "\n" << log.all();
        EXPECT_TRUE(log.contains("Decrypt[err=")) << c.line;
    }
}

TEST(Decrypt, CallsAreIndependent) {
    std::vector<unsigned char> a = readFile(dataPath("aes/enc_16.bin"));
    std::vector<unsigned char> plain = readFile(dataPath("aes/plain_16.bin"));
    char* out = nullptr;
    // The shared cipher is used for a failing call first, then for two good ones, so state left
    // behind by either kind would show in a later result.
    sharedAESCipher()->Decrypt("garbage-garbage-garbage-garbage-garbage!", 40, kTestKey, out);
    EXPECT_EQ(out, nullptr);
    for (int i = 0; i < 2; ++i) {
        unsigned long r = sharedAESCipher()->Decrypt(reinterpret_cast<const char*>(a.data()), a.size(), kTestKey, out);
        ASSERT_EQ(r, 17u);
        EXPECT_EQ(0, std::memcmp(out, plain.data(), 16));
        std::free(out);
    }
}

// Rows combine a log function with the plugin flavour. The refusal line needs just the function;
// the step lines, recognised by "++++++", need both.
TEST(CipherLog, StepsOnlyInThePluginFlavourAndNothingWithoutAFunction) {
    const bool wasPlugin = talvo2d::isPluginFlavour();
    struct Case {
        bool routed;
        bool plugin;
        bool refusal;
        bool steps;
    } cases[] = {{true, true, true, true}, {true, false, true, false}, {false, true, false, false}};
    for (const Case& c : cases) {
        if (c.routed) {
            routeCipherLogToEngine();
        } else {
            AESCipherSetLogFunction(nullptr);
        }
        talvo2d::setPluginFlavour(c.plugin);
        LogCapture log;
        keyInstance key;
        cipherInstance cipher;
        makeKey(&key, DIR_DECRYPT, 128, "00112233445566778899aabbccddeeff");
        cipherInit(&cipher, MODE_CBC, "00112233445566778899aabbccddeeff");
        unsigned char block[16] = {0};
        // 15 bytes are not a whole block, which provokes the refusal line.
        padDecrypt(&cipher, &key, block, 15, block);
        EXPECT_EQ(log.contains("padDecrypt[makeKey=15]"), c.refusal) << log.all();
        EXPECT_EQ(log.contains("++++++"), c.steps) << log.all();
    }
    // Later tests read cipher lines from the engine log, so both process-wide settings are put
    // back.
    routeCipherLogToEngine();
    talvo2d::setPluginFlavour(wasPlugin);
}
