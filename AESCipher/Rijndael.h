#ifndef AESCIPHER_RIJNDAEL_H
#define AESCIPHER_RIJNDAEL_H

#include <cstdint>

// AES (FIPS-197) block primitives in the table-driven form: the four
// round tables combine SubBytes, ShiftRows and MixColumns so that a
// round is sixteen look-ups and exclusive-ors.

#define MAXKC (256 / 32)
#define MAXKB (256 / 8)
#define MAXNR 14

typedef uint8_t u8;
typedef uint32_t u32;

// Key expansion for 128, 192 or 256 bits; returns the round count
// (10, 12, 14), or 0 for any other key length.
int rijndaelKeySetupEnc(u32 rk[/*4*(Nr + 1)*/], const u8 cipherKey[], int keyBits);
// The schedule of the equivalent inverse cipher: the encryption
// schedule in reverse round order with InvMixColumns applied to the
// inner round keys.
int rijndaelKeySetupDec(u32 rk[/*4*(Nr + 1)*/], const u8 cipherKey[], int keyBits);
void rijndaelEncrypt(const u32 rk[], int Nr, const u8 pt[16], u8 ct[16]);
void rijndaelDecrypt(const u32 rk[], int Nr, const u8 ct[16], u8 pt[16]);

#endif
