/*
 * Expands AES keys and transforms single 16-byte blocks, using look-up tables built once and
 * shared by all calls. A caller first runs one of the key setups, which fills rk and returns the
 * round count, then passes both to the matching block function: the Enc schedule to
 * rijndaelEncrypt, the Dec schedule to rijndaelDecrypt. State columns are held as 32-bit words
 * with the first byte on top, and the tables, the key schedule and the load and store helpers
 * depend on that layout.
 */
#include "Rijndael.h"

namespace {

// The round tables are derived from the S-box when first needed rather
// than typed in: the derivation is short and leaves no room for a
// mistyped constant.
struct Tables {
    u8 sbox[256];
    u8 inv[256];
    u32 Te[4][256];
    u32 Td[4][256];
    u32 rcon[10];

    // Doubles x in GF(2^8): when the top bit is shifted out, 0x1b is folded back in, so 0x80
    // becomes 0x1b.
    static u8 xtime(u8 x) { return static_cast<u8>((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00)); }
    // Adds up doublings of a for the set bits of b, with exclusive-or as addition: mul(0x57, 3) is
    // 0x57 ^ 0xae = 0xf9.
    static u8 mul(u8 a, u8 b) {
        u8 r = 0;
        while (b) {
            if (b & 1) r ^= a;
            a = xtime(a);
            b >>= 1;
        }
        return r;
    }
    static u32 ror8(u32 w) { return (w >> 8) | (w << 24); }

    Tables() {
        // S-box: multiplicative inverse in GF(2^8) followed by the affine map.
        for (int x = 0; x < 256; ++x) {
            // Zero has no inverse and keeps 0 here, which makes sbox[0] equal to 0x63.
            u8 inverse = 0;
            if (x != 0) {
                for (int y = 1; y < 256; ++y) {
                    if (mul(static_cast<u8>(x), static_cast<u8>(y)) == 1) {
                        inverse = static_cast<u8>(y);
                        break;
                    }
                }
            }
            u8 s = inverse;
            u8 r = s;
            // Combines the inverse with its four left rotations. For x = 1 the inverse is 1, the
            // sum 1 ^ 2 ^ 4 ^ 8 ^ 16 is 0x1f, and 0x1f ^ 0x63 gives 0x7c.
            for (int i = 0; i < 4; ++i) {
                r = static_cast<u8>((r << 1) | (r >> 7));
                s ^= r;
            }
            s ^= 0x63;
            sbox[x] = s;
            inv[s] = static_cast<u8>(x);
        }
        for (int x = 0; x < 256; ++x) {
            u8 s = sbox[x];
            // One entry holds a substituted byte already multiplied by its MixColumns column (2,
            // 1, 1, 3). For x = 1 it is 0xf87c7c84; the tables for the other three rows are the
            // same word rotated by a byte each.
            u32 te = (u32(mul(s, 2)) << 24) | (u32(s) << 16) | (u32(s) << 8) | u32(mul(s, 3));
            u8 si = inv[x];
            u32 td = (u32(mul(si, 14)) << 24) | (u32(mul(si, 9)) << 16) |
                     (u32(mul(si, 13)) << 8) | u32(mul(si, 11));
            for (int t = 0; t < 4; ++t) {
                Te[t][x] = te;
                Td[t][x] = td;
                te = ror8(te);
                td = ror8(td);
            }
        }
        u8 rc = 1;
        for (int i = 0; i < 10; ++i) {
            // The constants sit in the top byte to line up with the first byte of a word. They
            // double from 0x01 to 0x80, then reduce to 0x1b and 0x36.
            rcon[i] = u32(rc) << 24;
            rc = xtime(rc);
        }
    }
};

const Tables& tables() {
    // A function-local static is built on the first call, and the language makes concurrent first
    // calls wait for it.
    static const Tables t;
    return t;
}

u32 load32(const u8* p) {
    return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]);
}

void store32(u8* p, u32 v) {
    p[0] = u8(v >> 24);
    p[1] = u8(v >> 16);
    p[2] = u8(v >> 8);
    p[3] = u8(v);
}

u32 subWord(const Tables& T, u32 w) {
    return (u32(T.sbox[(w >> 24) & 0xff]) << 24) | (u32(T.sbox[(w >> 16) & 0xff]) << 16) |
           (u32(T.sbox[(w >> 8) & 0xff]) << 8) | u32(T.sbox[w & 0xff]);
}

}  // namespace

int rijndaelKeySetupEnc(u32 rk[], const u8 cipherKey[], int keyBits) {
    const Tables& T = tables();
    int nk;
    int nr;
    switch (keyBits) {
    case 128: nk = 4; nr = 10; break;
    case 192: nk = 6; nr = 12; break;
    case 256: nk = 8; nr = 14; break;
    default: return 0;
    }
    // rk must hold this many words: 44, 52 or 60 for 10, 12 or 14 rounds.
    const int total = 4 * (nr + 1);
    for (int i = 0; i < nk; ++i) rk[i] = load32(cipherKey + 4 * i);
    for (int i = nk; i < total; ++i) {
        u32 temp = rk[i - 1];
        if (i % nk == 0) {
            // The first word of each key-sized group is rotated left by a byte, substituted and
            // mixed with a round constant. A 128-bit key uses all ten constants, the last at i =
            // 40.
            temp = subWord(T, (temp << 8) | (temp >> 24)) ^ T.rcon[i / nk - 1];
        } else if (nk > 6 && i % nk == 4) {
            // Only 256-bit keys get this extra substitution, halfway through each group of eight
            // words.
            temp = subWord(T, temp);
        }
        rk[i] = rk[i - nk] ^ temp;
    }
    return nr;
}

int rijndaelKeySetupDec(u32 rk[], const u8 cipherKey[], int keyBits) {
    const Tables& T = tables();
    int nr = rijndaelKeySetupEnc(rk, cipherKey, keyBits);
    if (nr == 0) return 0;
    // Reverse the order of the round keys.
    for (int i = 0, j = 4 * nr; i < j; i += 4, j -= 4) {
        // Whole groups of four words swap, and the words inside a group keep their order. With ten
        // rounds, offsets 0 and 40 swap first and 16 and 24 last; the group at 20 stays.
        for (int k = 0; k < 4; ++k) {
            u32 tmp = rk[i + k];
            rk[i + k] = rk[j + k];
            rk[j + k] = tmp;
        }
    }
    // InvMixColumns on every round key but the first and the last:
    // Td[n][sbox[b]] is InvMixColumns of b placed in column byte n.
    for (int i = 1; i < nr; ++i) {
        // The Td look-ups in rijndaelDecrypt apply InvMixColumns before the round key is added, so
        // the inner keys need the same transform. The outer two are added without it and stay as
        // they are.
        u32* w = rk + 4 * i;
        for (int k = 0; k < 4; ++k) {
            u32 v = w[k];
            w[k] = T.Td[0][T.sbox[(v >> 24) & 0xff]] ^ T.Td[1][T.sbox[(v >> 16) & 0xff]] ^
                   T.Td[2][T.sbox[(v >> 8) & 0xff]] ^ T.Td[3][T.sbox[v & 0xff]];
        }
    }
    return nr;
}

void rijndaelEncrypt(const u32 rk[], int Nr, const u8 pt[16], u8 ct[16]) {
    const Tables& T = tables();
    // The whole input is loaded before anything is stored, so pt and ct may be the same block.
    u32 s0 = load32(pt) ^ rk[0];
    u32 s1 = load32(pt + 4) ^ rk[1];
    u32 s2 = load32(pt + 8) ^ rk[2];
    u32 s3 = load32(pt + 12) ^ rk[3];
    for (int r = 1; r < Nr; ++r) {
        const u32* k = rk + 4 * r;
        // Taking each byte from the next column along performs ShiftRows. All four results are
        // computed from the old columns before any column is replaced.
        u32 t0 = T.Te[0][s0 >> 24] ^ T.Te[1][(s1 >> 16) & 0xff] ^ T.Te[2][(s2 >> 8) & 0xff] ^ T.Te[3][s3 & 0xff] ^ k[0];
        u32 t1 = T.Te[0][s1 >> 24] ^ T.Te[1][(s2 >> 16) & 0xff] ^ T.Te[2][(s3 >> 8) & 0xff] ^ T.Te[3][s0 & 0xff] ^ k[1];
        u32 t2 = T.Te[0][s2 >> 24] ^ T.Te[1][(s3 >> 16) & 0xff] ^ T.Te[2][(s0 >> 8) & 0xff] ^ T.Te[3][s1 & 0xff] ^ k[2];
        u32 t3 = T.Te[0][s3 >> 24] ^ T.Te[1][(s0 >> 16) & 0xff] ^ T.Te[2][(s1 >> 8) & 0xff] ^ T.Te[3][s2 & 0xff] ^ k[3];
        s0 = t0; s1 = t1; s2 = t2; s3 = t3;
    }
    const u32* k = rk + 4 * Nr;
    // The last round has no MixColumns, so it uses the plain S-box rather than Te.
    auto last = [&](u32 a, u32 b, u32 c, u32 d, u32 key) {
        return ((u32(T.sbox[a >> 24]) << 24) | (u32(T.sbox[(b >> 16) & 0xff]) << 16) |
                (u32(T.sbox[(c >> 8) & 0xff]) << 8) | u32(T.sbox[d & 0xff])) ^ key;
    };
    store32(ct, last(s0, s1, s2, s3, k[0]));
    store32(ct + 4, last(s1, s2, s3, s0, k[1]));
    store32(ct + 8, last(s2, s3, s0, s1, k[2]));
    store32(ct + 12, last(s3, s0, s1, s2, k[3]));
}

void rijndaelDecrypt(const u32 rk[], int Nr, const u8 ct[16], u8 pt[16]) {
    const Tables& T = tables();
    // With the reversed schedule, rk[0] to rk[3] are the words that encryption added last.
    u32 s0 = load32(ct) ^ rk[0];
    u32 s1 = load32(ct + 4) ^ rk[1];
    u32 s2 = load32(ct + 8) ^ rk[2];
    u32 s3 = load32(ct + 12) ^ rk[3];
    for (int r = 1; r < Nr; ++r) {
        const u32* k = rk + 4 * r;
        // The columns are taken in the opposite direction to encryption (0, 3, 2, 1), which undoes
        // ShiftRows.
        u32 t0 = T.Td[0][s0 >> 24] ^ T.Td[1][(s3 >> 16) & 0xff] ^ T.Td[2][(s2 >> 8) & 0xff] ^ T.Td[3][s1 & 0xff] ^ k[0];
        u32 t1 = T.Td[0][s1 >> 24] ^ T.Td[1][(s0 >> 16) & 0xff] ^ T.Td[2][(s3 >> 8) & 0xff] ^ T.Td[3][s2 & 0xff] ^ k[1];
        u32 t2 = T.Td[0][s2 >> 24] ^ T.Td[1][(s1 >> 16) & 0xff] ^ T.Td[2][(s0 >> 8) & 0xff] ^ T.Td[3][s3 & 0xff] ^ k[2];
        u32 t3 = T.Td[0][s3 >> 24] ^ T.Td[1][(s2 >> 16) & 0xff] ^ T.Td[2][(s1 >> 8) & 0xff] ^ T.Td[3][s0 & 0xff] ^ k[3];
        s0 = t0; s1 = t1; s2 = t2; s3 = t3;
    }
    const u32* k = rk + 4 * Nr;
    // As in encryption, the final round skips the column mix and reads the plain inverse S-box.
    auto last = [&](u32 a, u32 b, u32 c, u32 d, u32 key) {
        return ((u32(T.inv[a >> 24]) << 24) | (u32(T.inv[(b >> 16) & 0xff]) << 16) |
                (u32(T.inv[(c >> 8) & 0xff]) << 8) | u32(T.inv[d & 0xff])) ^ key;
    };
    store32(pt, last(s0, s3, s2, s1, k[0]));
    store32(pt + 4, last(s1, s0, s3, s2, k[1]));
    store32(pt + 8, last(s2, s1, s0, s3, k[2]));
    store32(pt + 12, last(s3, s2, s1, s0, k[3]));
}
