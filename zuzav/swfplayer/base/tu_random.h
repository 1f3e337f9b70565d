#ifndef ZUZAV_BASE_TU_RANDOM_H
#define ZUZAV_BASE_TU_RANDOM_H

// Pseudo-random numbers: a lag-8 complementary multiply-with-carry
// generator of 32-bit numbers, deterministic for a seed, and one shared
// instance behind the free functions.

namespace tu_random {

class generator {
public:
    generator();
    void seed_random(unsigned int seed);
    unsigned int next_random();
    // The next number's top 24 bits over 2^24 - 1: 0 to 1, both ends
    // possible.
    float get_unit_float();

private:
    static const int kLag = 8;
    unsigned int m_q[kLag];
    unsigned int m_c;
    unsigned int m_i;
};

unsigned int next_random();
void seed_random(unsigned int seed);
float get_unit_float();

}  // namespace tu_random

#endif
