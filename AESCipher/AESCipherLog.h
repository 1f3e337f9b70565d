#ifndef AESCIPHER_AESCIPHERLOG_H
#define AESCIPHER_AESCIPHERLOG_H

// The cipher reports its refusals, and the steps of padded decryption,
// through a function its user installs: it knows no logger of its own, so
// it links nothing above it. With no function installed it is silent.

enum class AESCipherLogLevel {
    Line,   // a refusal or a result, logged in every flavour
    Trace,  // a step of decryption, for debugging hosts only
};

using AESCipherLogFunction = void (*)(AESCipherLogLevel level, const char* line);

void AESCipherSetLogFunction(AESCipherLogFunction function);

// Formats one line and hands it to the installed function.
void AESCipherLog(AESCipherLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

#endif
