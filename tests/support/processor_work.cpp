#include "support/processor_work.h"

#include "platform/clock.h"

namespace test {

void takeProcessorTime(double seconds) {
    const double end = platform::threadProcessorSeconds() + seconds;
    while (platform::threadProcessorSeconds() < end) {
    }
}

} // namespace test
