#ifndef AESCIPHER_RIJNDAELAPI_H
#define AESCIPHER_RIJNDAELAPI_H

#include "Rijndael.h"

// The block-cipher interface the configuration decryptor drives: a key
// instance, a cipher instance, whole-block and padded operations.
// Lengths are counted in bytes.

#define DIR_ENCRYPT 0
#define DIR_DECRYPT 1
#define MODE_ECB 1
#define MODE_CBC 2
#define MODE_CFB1 3

#define BAD_KEY_DIR -1
#define BAD_KEY_MAT -2
#define BAD_KEY_INSTANCE -3
#define BAD_CIPHER_MODE -4
#define BAD_CIPHER_STATE -5
#define BAD_BLOCK_LENGTH -6
#define BAD_CIPHER_INSTANCE -7
#define BAD_DATA -8
#define BAD_OTHER -9

#define MAX_KEY_SIZE 64
#define MAX_IV_SIZE 16

typedef unsigned char BYTE;

struct keyInstance {
    BYTE direction;                      // DIR_ENCRYPT or DIR_DECRYPT
    int keyLen;                          // bits
    char keyMaterial[MAX_KEY_SIZE + 1];  // hexadecimal text as given
    int Nr;                              // rounds
    u32 rk[4 * (MAXNR + 1)];             // schedule for the direction
    u32 ek[4 * (MAXNR + 1)];             // encryption schedule (CFB-1)
};

struct cipherInstance {
    int mode;
    BYTE IV[MAX_IV_SIZE];  // advances along the chain
};

int makeKey(keyInstance* key, BYTE direction, int keyLen, const char* keyMaterial);
// Sets the mode and takes the vector from 32 hexadecimal digits (zeros
// when IV is null).
int cipherInit(cipherInstance* cipher, BYTE mode, const char* IV);
int blockEncrypt(cipherInstance* cipher, keyInstance* key, const BYTE* input, int inputLen, BYTE* outBuffer);
int padEncrypt(cipherInstance* cipher, keyInstance* key, const BYTE* input, int inputOctets, BYTE* outBuffer);
int blockDecrypt(cipherInstance* cipher, keyInstance* key, const BYTE* input, int inputLen, BYTE* outBuffer);
int padDecrypt(cipherInstance* cipher, keyInstance* key, const BYTE* input, int inputOctets, BYTE* outBuffer);

#endif
