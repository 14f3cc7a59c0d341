#include "core/random.h"

#include <cstdlib>
#include <utility>

namespace rnd {

void seed(unsigned int n) {
    std::srand(n);
}

float randomf(float a, float b) {
    const float r = static_cast<float>(std::rand());
    return a + r * 4.656612873077393e-10f * (b - a);
}

int randomi(int a, int b) {
    if (b < a) {
        std::swap(a, b);
    }
    // In 64 bits: b - a + 1 overflows int for the widest ranges.
    const long long span = static_cast<long long>(b) - a + 1;
    return static_cast<int>(a + static_cast<long long>(std::rand()) % span);
}

} // namespace rnd
