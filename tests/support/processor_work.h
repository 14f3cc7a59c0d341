#pragma once
// Work of a known processor time, for tests of limits on work: however busy the machine, it ends once
// the calling thread has had that much processor time.

namespace test {

/// Spins on the calling thread until it has used `seconds` more of processor time.
void takeProcessorTime(double seconds);

} // namespace test
