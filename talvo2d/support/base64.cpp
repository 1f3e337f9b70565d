#include "support/base64.h"

#include <new>

NS_CC_BEGIN

static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int _base64Decode(unsigned char* input, unsigned int input_len, unsigned char* output, unsigned int* output_len) {
    // Membership and value per byte, for the 64 alphabet characters only.
    signed char value[256];
    for (int i = 0; i < 256; ++i) value[i] = -1;
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);

    unsigned long acc = 0;
    unsigned int inGroup = 0;
    unsigned int out = 0;
    int errors = 0;
    bool sawPad = false;
    for (unsigned int i = 0; i < input_len; ++i) {
        unsigned char c = input[i];
        if (c == '=') {
            sawPad = true;
            break;
        }
        if (value[c] < 0) continue;
        acc = (acc << 6) | static_cast<unsigned long>(value[c]);
        if (++inGroup == 4) {
            output[out++] = static_cast<unsigned char>((acc >> 16) & 0xff);
            output[out++] = static_cast<unsigned char>((acc >> 8) & 0xff);
            output[out++] = static_cast<unsigned char>(acc & 0xff);
            acc = 0;
            inGroup = 0;
        }
    }
    // Text that ends without '=' drops an unfinished group quietly.
    if (sawPad) {
        switch (inGroup) {
            case 3:  // 18 bits: two bytes and 2 spare bits
                output[out++] = static_cast<unsigned char>((acc >> 10) & 0xff);
                output[out++] = static_cast<unsigned char>((acc >> 2) & 0xff);
                break;
            case 2:  // 12 bits: one byte and 4 spare bits
                output[out++] = static_cast<unsigned char>((acc >> 4) & 0xff);
                break;
            case 1:  // 6 bits cannot make a byte
                errors = 1;
                break;
            default:
                break;
        }
    }
    *output_len = out;
    return errors;
}

extern "C" {

int base64Decode(unsigned char* in, unsigned int inLength, unsigned char** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!in && inLength > 0) return 0;
    // Worked out in integers: three bytes per four characters at most,
    // plus one spare byte.
    unsigned long long size = static_cast<unsigned long long>(inLength) * 3 / 4 + 1;
    unsigned char* buffer = new (std::nothrow) unsigned char[size];
    if (!buffer) return 0;
    unsigned int outLength = 0;
    if (_base64Decode(in, inLength, buffer, &outLength) > 0) {
        delete[] buffer;
        return 0;
    }
    *out = buffer;
    return static_cast<int>(outLength);
}

}  // extern "C"

NS_CC_END
