#ifndef AESCIPHER_MD5_H
#define AESCIPHER_MD5_H

#include <cstdint>
#include <iosfwd>
#include <string>

// MD5 message digest (RFC 1321). Feed bytes with update, close with
// finalize, read the digest as 32 lower-case hexadecimal digits.
class MD5 {
public:
    typedef unsigned int size_type;

    MD5();
    explicit MD5(const std::string& text);
    void update(const unsigned char* input, size_type length);
    void update(const char* input, size_type length);
    MD5& finalize();
    // Empty until finalize has run.
    std::string hexdigest() const;
    friend std::ostream& operator<<(std::ostream& out, MD5 md5);

private:
    void init();
    void transform(const uint8_t block[64]);

    bool finalized;
    uint8_t buffer[64];  // bytes not yet hashed
    uint32_t count[2];   // number of bits hashed, low word first
    uint32_t state[4];
    uint8_t digest[16];
};

// The digest of a text's bytes as 32 lower-case hexadecimal digits.
std::string md5(const std::string& text);

#endif
