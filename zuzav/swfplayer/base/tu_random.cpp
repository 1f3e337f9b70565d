/*
 * Steps a ring of eight words and a carry, so a number depends on the seed and on how many were
 * drawn since. The free functions share one generator, with no lock around it.
 */
#include "base/tu_random.h"

namespace tu_random {

generator::generator() { seed_random(987654321); }

void generator::seed_random(unsigned int seed) {
    // The shifts and xors below turn 0 into 0, which would fill the whole ring with zeros.
    if (seed == 0) seed = 12345;
    for (int i = 0; i < kLag; i++) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        m_q[i] = seed;
    }
    m_c = 362436;
    m_i = kLag - 1;
}

unsigned int generator::next_random() {
    const unsigned long long a = 716514398ULL;
    m_i = (m_i + 1) & (kLag - 1);
    const unsigned long long t = a * m_q[m_i] + m_c;
    m_c = static_cast<unsigned int>(t >> 32);
    unsigned int x = static_cast<unsigned int>(t) + m_c;
    // x below m_c means the 32-bit addition wrapped, so the lost carry goes back into both.
    if (x < m_c) {
        x++;
        m_c++;
    }
    const unsigned int value = 0xFFFFFFFEu - x;
    m_q[m_i] = value;
    return value;
}

float generator::get_unit_float() { return static_cast<float>(next_random() >> 8) / 16777215.0f; }

namespace {
generator s_generator;
}

unsigned int next_random() { return s_generator.next_random(); }
void seed_random(unsigned int seed) { s_generator.seed_random(seed); }
float get_unit_float() { return s_generator.get_unit_float(); }

}  // namespace tu_random
