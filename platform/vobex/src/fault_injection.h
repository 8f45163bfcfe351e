// The countdown behind vobex_test_fail_call: every counted entry point asks
// it, under the library lock, whether this call is the one to fail.
#ifndef VOBEX_SRC_FAULT_INJECTION_H_
#define VOBEX_SRC_FAULT_INJECTION_H_

namespace vobex {

// Counts the call and throws Error(VOBEX_E_IO) when it is the armed one.
void count_call();

}  // namespace vobex

#endif  // VOBEX_SRC_FAULT_INJECTION_H_
