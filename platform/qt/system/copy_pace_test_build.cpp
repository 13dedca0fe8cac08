// Debug builds only, which are the tests' builds: KESTROVANE_TEST_COPY_RATE (bytes a second) slows
// every copy down to that rate, as a slow disk or network drive would.

#include <chrono>
#include <cstdlib>
#include <thread>

#include "system/copy_pace.h"

namespace kestrovane::qt {

void PaceCopy(std::size_t bytesCopied) {
  static const double bytesPerSecond = [] {
    const char* rate = std::getenv("KESTROVANE_TEST_COPY_RATE");
    return rate ? std::strtod(rate, nullptr) : 0.0;
  }();
  if (bytesPerSecond <= 0) return;
  std::this_thread::sleep_for(
      std::chrono::duration<double>(static_cast<double>(bytesCopied) / bytesPerSecond));
}

}  // namespace kestrovane::qt
