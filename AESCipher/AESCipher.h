#ifndef AESCIPHER_AESCIPHER_H
#define AESCIPHER_AESCIPHER_H

#include "RijndaelApi.h"

// Decryptor of encrypted package configuration files: the tag
// "08310109", AES-128-CBC cipher text, and the 16-byte initialisation
// vector at the end. The key is the MD5 digest of a key text; PKCS #7
// padding is removed.

extern const char* KEncryptPrefix;

class IAESCipherInterface {
public:
    // On success out receives a calloc'd, zero-terminated plain text
    // (free it with free) and the result is its length + 1; the result
    // is 0 when nothing was decrypted.
    virtual unsigned long Decrypt(const char* data, unsigned long size, const char* key, char*& out) = 0;
};

class AESCipher : public IAESCipherInterface {
public:
    AESCipher();
    unsigned long Decrypt(const char* data, unsigned long size, const char* key, char*& out) override;
    // Writes the 32 lower-case digits of the text's MD5 digest and a
    // terminating zero into dest (at least 33 bytes); nothing for null.
    static void GetMsgDigestByMd5L(char* dest, const char* text);

    static const int kWorkChunk = 4096;

private:
    keyInstance m_keyInstance;
    cipherInstance m_cipherInstance;
    unsigned char m_workBuffer[kWorkChunk + 32];
};

extern "C" AESCipher* sharedAESCipher();

// Adds a pseudo-random value to each byte of a vector, last byte first.
void gen_iv(unsigned char* vector, int length);

#endif
