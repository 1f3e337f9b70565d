#include "AESCipher.h"

#include "MD5.h"
#include "AESCipherLog.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>


const char* KEncryptPrefix = "08310109";

AESCipher::AESCipher() {
    std::memset(&m_keyInstance, 0, sizeof m_keyInstance);
    std::memset(&m_cipherInstance, 0, sizeof m_cipherInstance);
    m_cipherInstance.mode = MODE_CBC;
    std::memset(m_workBuffer, 0, sizeof m_workBuffer);
}

extern "C" AESCipher* sharedAESCipher() {
    static AESCipher* s_cipher = new AESCipher();
    return s_cipher;
}

void AESCipher::GetMsgDigestByMd5L(char* dest, const char* text) {
    if (text == nullptr || dest == nullptr) return;
    std::string digest = md5(text);
    std::memcpy(dest, digest.c_str(), 33);
}

void gen_iv(unsigned char* vector, int length) {
    for (int i = length - 1; i >= 0; --i) vector[i] = static_cast<unsigned char>(vector[i] + std::rand());
}

unsigned long AESCipher::Decrypt(const char* data, unsigned long size, const char* key, char*& out) {
    out = nullptr;
    char keyText[33] = {0};
    const size_t prefixLength = std::strlen(KEncryptPrefix);
    int error = 0;
    unsigned long result = 0;
    unsigned long written = 0;
    char* output = nullptr;

    do {
        if (data == nullptr || size == 0) {
            AESCipherLog(AESCipherLogLevel::Line, "Decrypt[input=null]");
            break;
        }
        if (key == nullptr) {
            AESCipherLog(AESCipherLogLevel::Line, "Decrypt[Nokey]");
            break;
        }
        GetMsgDigestByMd5L(keyText, key);
        if (size < 16 || size < prefixLength) {
            AESCipherLog(AESCipherLogLevel::Line, "Decrypt[size error!!]");
            break;
        }
        std::memcpy(m_cipherInstance.IV, data + size - 16, 16);
        if (std::memcmp(data, KEncryptPrefix, prefixLength) != 0) {
            AESCipherLog(AESCipherLogLevel::Line, "Decrypt[prefix error]");
            break;
        }
        // The body is held in a signed 32-bit count; larger files are
        // refused with the size error rather than wrapped.
        const unsigned long bodyLength = size - prefixLength;
        if (bodyLength < 32 || bodyLength % 16 != 0 || bodyLength > static_cast<unsigned long>(INT_MAX)) {
            AESCipherLog(AESCipherLogLevel::Line, "Decrypt[fsize < 32 || fsize %% 16]");
            error = BAD_CIPHER_STATE;
            break;
        }
        const int body = static_cast<int>(bodyLength);
        int rc = makeKey(&m_keyInstance, DIR_DECRYPT, 128, keyText);
        if (rc <= 0) {
            AESCipherLog(AESCipherLogLevel::Line, "Decrypt[makeKey=%d]", rc);
            error = rc;
            break;
        }
        m_cipherInstance.mode = MODE_CBC;
        output = static_cast<char*>(std::calloc(body - 16, 1));
        if (output == nullptr) {
            error = BAD_OTHER;
            break;
        }
        int remaining = body;
        const char* read = data + prefixLength;
        while (true) {
            int chunk = remaining < kWorkChunk ? remaining : kWorkChunk;
            std::memset(m_workBuffer, 0, sizeof m_workBuffer);
            std::memcpy(m_workBuffer, read, chunk);
            remaining -= chunk;
            read += chunk;
            if (chunk == kWorkChunk && remaining >= 32) {
                blockDecrypt(&m_cipherInstance, &m_keyInstance, m_workBuffer, chunk, m_workBuffer);
                std::memcpy(output + written, m_workBuffer, chunk);
                written += chunk;
                continue;
            }
            // Final chunk: only the vector can be left behind it.
            if (remaining > 0) {
                std::memcpy(m_workBuffer + chunk, read, remaining);
                chunk += remaining;
                remaining = 0;
            }
            int plain = padDecrypt(&m_cipherInstance, &m_keyInstance, m_workBuffer, chunk - 16, m_workBuffer);
            // A final chunk that is nothing but a padding block yields 0
            // bytes; that is the end of a text whose length is a multiple
            // of the chunk, not a failure, when earlier chunks produced
            // text. An empty text as a whole is refused, so the caller
            // never gets a buffer alongside a zero result.
            if (plain < 0 || (plain == 0 && written == 0)) {
                AESCipherLog(AESCipherLogLevel::Line, "=Decrypt[padDecrypt=%d]", plain);
                error = -4;
                break;
            }
            std::memcpy(output + written, m_workBuffer, plain);
            written += plain;
            break;
        }
    } while (false);

    std::memset(keyText, 0, sizeof keyText);
    if (error != 0) {
        std::free(output);
        output = nullptr;
    } else {
        out = output;
        if (written > 0) result = written + 1;
    }
    // A success is a step of reading a configuration, not news for a
    // plain log; a failure is.
    AESCipherLog(error == 0 ? AESCipherLogLevel::Trace : AESCipherLogLevel::Line, "Decrypt[err=%d][%d][%d]", error,
                 static_cast<int>(result), static_cast<int>(reinterpret_cast<intptr_t>(out)));
    return result;
}
