/*
 * Counts the entry-point calls that take part and fails the armed one: arming with n makes the nth
 * such call afterwards fail once, and 0 disarms.
 */
#include "fault_injection.h"

#include <string>

#include "api_support.h"
#include "vobex/vobex_testing.h"

namespace vobex {
namespace {

// Guarded by the library lock.
int armed = 0;
int counted = 0;

}  // namespace

void count_call() {
  ++counted;
  // Disarms before throwing, so only that one call fails.
  if (armed != 0 && counted == armed) {
    armed = 0;
    fail(VOBEX_E_IO, "injected failure of call " + std::to_string(counted));
  }
}

}  // namespace vobex

using namespace vobex;

VOBEX_EXPORT int vobex_test_fail_call(int n) {
  return guarded(
      [&] {
        if (n < 0) {
          fail(VOBEX_E_ARGUMENT, "call number " + std::to_string(n) + " is negative");
        }
        armed = n;
        counted = 0;
      },
      false);
}

VOBEX_EXPORT int vobex_test_calls_counted(void) {
  int result = 0;
  guarded([&] { result = counted; }, false);
  return result;
}
