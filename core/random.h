#pragma once
// Random numbers from the C library's single global generator (rand/srand). Main thread only.

namespace rnd {

/// Seeds the C library generator.
void seed(unsigned int n);
/// a + rand() * 2^-31 * (b - a) in single precision: in [a, b]; b only in the rare rounding case.
float randomf(float a, float b);
/// Uniform in [a, b], both included. With b < a the bounds are swapped.
int randomi(int a, int b);

} // namespace rnd
