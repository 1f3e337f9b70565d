/*
 * Applies the block primitives to whole buffers in ECB, CBC and one-bit CFB modes, with optional
 * padding in the first two. makeKey must succeed before a key is used, and the cipher instance
 * needs a mode and a vector, from cipherInit or set directly as AESCipher does. CBC and CFB calls
 * advance the vector inside the cipher instance, so consecutive calls continue one chain and a new
 * message needs a fresh vector. Results are byte counts, with negative codes for refused states or
 * data.
 */
#include "RijndaelApi.h"

#include "AESCipherLog.h"

#include <cstring>


namespace {

// Returns -1 for anything that is not a hexadecimal digit, including the terminating zero; the
// callers use that to stop at the end of a short text.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void xorBlock(BYTE* out, const BYTE* a, const BYTE* b) {
    for (int i = 0; i < 16; ++i) out[i] = a[i] ^ b[i];
}


// CFB with one-bit feedback: the vector shifts by a bit per bit.
void cfb1(cipherInstance* cipher, keyInstance* key, const BYTE* input, int len, BYTE* out, bool decrypt) {
    // This points into the cipher instance, so the shifted vector carries over to the next call.
    BYTE* iv = cipher->IV;
    for (int i = 0; i < len; ++i) {
        // The input byte is copied before out[i] is written, so input and out may be the same
        // buffer.
        BYTE in = input[i];
        BYTE result = 0;
        for (int bit = 7; bit >= 0; --bit) {
            BYTE block[16];
            // Each bit costs a full block encryption, and decryption also runs the forward cipher;
            // that is why the ek schedule is used in both directions.
            rijndaelEncrypt(key->ek, key->Nr, iv, block);
            BYTE inBit = (in >> bit) & 1;
            // Only the top bit of the encrypted vector serves as key stream, and bits are taken
            // from the most significant down.
            BYTE outBit = inBit ^ (block[0] >> 7);
            result |= BYTE(outBit << bit);
            // The bit fed back is the cipher text bit in both directions: the output when
            // encrypting, the input when decrypting. Feeding back anything else would put the two
            // sides out of step.
            BYTE feedback = decrypt ? inBit : outBit;
            // Going upwards, each byte takes the top bit of its right neighbour before that
            // neighbour is shifted.
            for (int k = 0; k < 15; ++k) iv[k] = BYTE((iv[k] << 1) | (iv[k + 1] >> 7));
            iv[15] = BYTE((iv[15] << 1) | feedback);
        }
        out[i] = result;
    }
}

}  // namespace

int makeKey(keyInstance* key, BYTE direction, int keyLen, const char* keyMaterial) {
    if (key == nullptr) return BAD_KEY_INSTANCE;
    if (direction != DIR_ENCRYPT && direction != DIR_DECRYPT) return BAD_KEY_DIR;
    if (keyLen != 128 && keyLen != 192 && keyLen != 256) return BAD_KEY_MAT;
    if (keyMaterial == nullptr) return BAD_KEY_MAT;
    key->direction = direction;
    key->keyLen = keyLen;
    // Check every digit before copying, so a short text is refused
    // rather than read past its end.
    const int digits = keyLen / 4;
    // Two digits make a byte, so a 128-bit key needs 32 digits, exactly what the MD5 text
    // supplies. Digits after the required number are ignored.
    for (int i = 0; i < digits; ++i) {
        if (hexValue(keyMaterial[i]) < 0) return BAD_KEY_MAT;
    }
    // At most 64 digits are copied into 65 bytes, so the cleared field stays zero-terminated.
    std::memset(key->keyMaterial, 0, sizeof key->keyMaterial);
    std::memcpy(key->keyMaterial, keyMaterial, digits);
    u8 cipherKey[MAXKB];
    for (int i = 0; i < keyLen / 8; ++i) {
        // Both digits were checked above, so no -1 can enter the shift; "1f" gives 0x1f.
        cipherKey[i] = u8((hexValue(keyMaterial[2 * i]) << 4) | hexValue(keyMaterial[2 * i + 1]));
    }
    if (direction == DIR_ENCRYPT) {
        key->Nr = rijndaelKeySetupEnc(key->rk, cipherKey, keyLen);
    } else {
        key->Nr = rijndaelKeySetupDec(key->rk, cipherKey, keyLen);
    }
    // Filled for either direction, because CFB-1 needs the encryption schedule even with a
    // decryption key.
    rijndaelKeySetupEnc(key->ek, cipherKey, keyLen);
    std::memset(cipherKey, 0, sizeof cipherKey);
    return 1;
}

int cipherInit(cipherInstance* cipher, BYTE mode, const char* IV) {
    if (cipher == nullptr) return BAD_CIPHER_INSTANCE;
    if (mode != MODE_ECB && mode != MODE_CBC && mode != MODE_CFB1) return BAD_CIPHER_MODE;
    cipher->mode = mode;
    if (IV != nullptr) {
        for (int i = 0; i < MAX_IV_SIZE; ++i) {
            // The first digit is checked before the second is read, so a text that ends early is
            // not read beyond its terminator.
            int hi = hexValue(IV[2 * i]);
            if (hi < 0) return BAD_CIPHER_INSTANCE;
            int lo = hexValue(IV[2 * i + 1]);
            if (lo < 0) return BAD_CIPHER_INSTANCE;
            cipher->IV[i] = BYTE((hi << 4) | lo);
        }
    } else {
        std::memset(cipher->IV, 0, MAX_IV_SIZE);
    }
    return 1;
}

int blockEncrypt(cipherInstance* cipher, keyInstance* key, const BYTE* input, int inputLen, BYTE* outBuffer) {
    // A decryption key is refused because its rk is reversed and transformed, which the forward
    // cipher cannot use.
    if (cipher == nullptr || key == nullptr || key->direction == DIR_DECRYPT) return BAD_CIPHER_STATE;
    if (input == nullptr || inputLen <= 0) return 0;
    // Only whole blocks are processed: 40 bytes give 2 blocks and a result of 32. padEncrypt is
    // the call that takes a partial tail.
    const int numBlocks = inputLen / 16;
    switch (cipher->mode) {
    case MODE_ECB:
        for (int i = 0; i < numBlocks; ++i) rijndaelEncrypt(key->rk, key->Nr, input + 16 * i, outBuffer + 16 * i);
        break;
    case MODE_CBC:
        for (int i = 0; i < numBlocks; ++i) {
            BYTE block[16];
            // Each plain block is mixed with the previous cipher block, or with the starting
            // vector for the first one.
            xorBlock(block, input + 16 * i, cipher->IV);
            rijndaelEncrypt(key->rk, key->Nr, block, outBuffer + 16 * i);
            std::memcpy(cipher->IV, outBuffer + 16 * i, 16);
        }
        break;
    case MODE_CFB1:
        cfb1(cipher, key, input, 16 * numBlocks, outBuffer, false);
        break;
    default:
        return BAD_CIPHER_STATE;
    }
    return 16 * numBlocks;
}

int padEncrypt(cipherInstance* cipher, keyInstance* key, const BYTE* input, int inputOctets, BYTE* outBuffer) {
    if (cipher == nullptr || key == nullptr || key->direction == DIR_DECRYPT) return BAD_CIPHER_STATE;
    if (input == nullptr && inputOctets > 0) return 0;
    if (inputOctets < 0) return 0;
    if (cipher->mode != MODE_ECB && cipher->mode != MODE_CBC) return BAD_CIPHER_STATE;
    const int numBlocks = inputOctets / 16;
    // Padding is 1 to 16 bytes and is added even when the input is a whole number of blocks. 20
    // bytes leave a tail of 4 and get 12 bytes of padding; 16 bytes get a full extra block.
    const int padLen = 16 - (inputOctets - 16 * numBlocks);
    BYTE block[16];
    for (int i = 0; i < numBlocks; ++i) {
        if (cipher->mode == MODE_CBC) {
            xorBlock(block, input + 16 * i, cipher->IV);
        } else {
            std::memcpy(block, input + 16 * i, 16);
        }
        rijndaelEncrypt(key->rk, key->Nr, block, outBuffer + 16 * i);
        if (cipher->mode == MODE_CBC) std::memcpy(cipher->IV, outBuffer + 16 * i, 16);
    }
    const int tail = 16 - padLen;
    if (tail > 0) std::memcpy(block, input + 16 * numBlocks, tail);
    // Every padding byte holds the padding length, which is how padDecrypt finds and checks it.
    std::memset(block + tail, padLen, padLen);
    if (cipher->mode == MODE_CBC) xorBlock(block, block, cipher->IV);
    rijndaelEncrypt(key->rk, key->Nr, block, outBuffer + 16 * numBlocks);
    if (cipher->mode == MODE_CBC) std::memcpy(cipher->IV, outBuffer + 16 * numBlocks, 16);
    // The output is larger than the input by the padding, so outBuffer needs room for it: both 16
    // and 20 input bytes produce 32.
    return 16 * (numBlocks + 1);
}

int blockDecrypt(cipherInstance* cipher, keyInstance* key, const BYTE* input, int inputLen, BYTE* outBuffer) {
    // CFB-1 is exempt from the direction check because it reads ek, which makeKey fills for both
    // directions.
    if (cipher == nullptr || key == nullptr ||
        (cipher->mode != MODE_CFB1 && key->direction == DIR_ENCRYPT)) {
        return BAD_CIPHER_STATE;
    }
    if (input == nullptr || inputLen <= 0) return 0;
    const int numBlocks = inputLen / 16;
    BYTE block[16];
    switch (cipher->mode) {
    case MODE_ECB:
        for (int i = 0; i < numBlocks; ++i) rijndaelDecrypt(key->rk, key->Nr, input + 16 * i, outBuffer + 16 * i);
        break;
    case MODE_CBC:
        for (int i = 0; i < numBlocks; ++i) {
            BYTE next[16];
            std::memcpy(next, input + 16 * i, 16);  // input and output may overlap
            rijndaelDecrypt(key->rk, key->Nr, next, block);
            xorBlock(outBuffer + 16 * i, block, cipher->IV);
            // The saved cipher block becomes the vector for the next one. AESCipher relies on this
            // to decrypt a long body in chunks of 4096 bytes with a single chain.
            std::memcpy(cipher->IV, next, 16);
        }
        break;
    case MODE_CFB1:
        cfb1(cipher, key, input, 16 * numBlocks, outBuffer, true);
        break;
    default:
        return BAD_CIPHER_STATE;
    }
    return 16 * numBlocks;
}

int padDecrypt(cipherInstance* cipher, keyInstance* key, const BYTE* input, int inputOctets, BYTE* outBuffer) {
    AESCipherLog(AESCipherLogLevel::Trace, "1 ++++++ numBlocks %d padLen %d", 0, 0);
    if (cipher == nullptr || key == nullptr || key->direction == DIR_ENCRYPT) {
        AESCipherLog(AESCipherLogLevel::Line, "padDecrypt[makeKey=%d]", inputOctets);
        return BAD_CIPHER_STATE;
    }
    if (input == nullptr || inputOctets <= 0) {
        AESCipherLog(AESCipherLogLevel::Line, "padDecrypt[makeKey=%d]", inputOctets);
        return 0;
    }
    // Padded cipher text is always whole blocks, so another length is refused before anything is
    // decrypted.
    if (inputOctets % 16 != 0) {
        AESCipherLog(AESCipherLogLevel::Line, "padDecrypt[makeKey=%d]", inputOctets);
        return BAD_DATA;
    }
    AESCipherLog(AESCipherLogLevel::Trace, "2 ++++++ numBlocks %d padLen %d", 0, 0);
    const int numBlocks = inputOctets / 16;
    AESCipherLog(AESCipherLogLevel::Trace, "3 ++++++ numBlocks %d padLen %d", numBlocks, 0);
    BYTE block[16];
    int padLen = 0;
    switch (cipher->mode) {
    case MODE_ECB:
    case MODE_CBC: {
        // All blocks but the last go straight to the output; the last is held back until its
        // padding has been checked. If that check fails, these earlier blocks have already been
        // written and the vector has moved on.
        for (int i = 0; i < numBlocks - 1; ++i) {
            BYTE next[16];
            std::memcpy(next, input + 16 * i, 16);
            rijndaelDecrypt(key->rk, key->Nr, next, block);
            if (cipher->mode == MODE_CBC) {
                xorBlock(outBuffer + 16 * i, block, cipher->IV);
                std::memcpy(cipher->IV, next, 16);
            } else {
                std::memcpy(outBuffer + 16 * i, block, 16);
            }
        }
        // Copied first because the cipher block is still needed as the next vector after
        // decryption.
        BYTE last[16];
        std::memcpy(last, input + 16 * (numBlocks - 1), 16);
        rijndaelDecrypt(key->rk, key->Nr, last, block);
        if (cipher->mode == MODE_CBC) {
            xorBlock(block, block, cipher->IV);
            std::memcpy(cipher->IV, last, 16);
        }
        // The last plain byte gives the padding length, and values outside 1 to 16 are refused.
        padLen = block[15];
        if (padLen <= 0 || padLen > 16) {
            AESCipherLog(AESCipherLogLevel::Line, "padDecrypt3[makeKey=%d][%d]", inputOctets, padLen);
            return BAD_DATA;
        }
        // All padLen bytes must agree: with padLen 3, bytes 13, 14 and 15 must each be 3.
        for (int i = 16 - padLen; i < 16; ++i) {
            if (block[i] != padLen) {
                AESCipherLog(AESCipherLogLevel::Line, "padDecrypt4[makeKey=%d]", inputOctets);
                return BAD_DATA;
            }
        }
        // Only text bytes are copied, none when padLen is 16, so the caller must use the returned
        // count to find the end.
        std::memcpy(outBuffer + 16 * (numBlocks - 1), block, 16 - padLen);
        break;
    }
    default:
        AESCipherLog(AESCipherLogLevel::Line, "padDecrypt[makeKey=%d]", inputOctets);
        return BAD_CIPHER_STATE;
    }
    AESCipherLog(AESCipherLogLevel::Trace, "1 ++++++ numBlocks %d padLen %d", numBlocks, padLen);
    AESCipherLog(AESCipherLogLevel::Trace, "1 ++++++ 16*numBlocks - padLen %d", 16 * numBlocks - padLen);
    // 32 bytes with 12 of padding give 20. A lone padding block gives 0, which AESCipher accepts
    // only when earlier chunks produced text.
    return 16 * numBlocks - padLen;
}
