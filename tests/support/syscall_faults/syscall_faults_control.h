#ifndef TARNO_TESTS_SUPPORT_SYSCALL_FAULTS_CONTROL_H_
#define TARNO_TESTS_SUPPORT_SYSCALL_FAULTS_CONTROL_H_

// The control calls of the system-call fault shim, looked up in the running
// process: present only when the shim was preloaded (the test's environment,
// set by CMake). Disarms when it goes, so a failed assertion cannot leave
// the file calls of the rest of the test failing.
#include <dlfcn.h>

#include <string>

#include "syscall_faults.h"

namespace syscall_faults {

class control {
 public:
  control()
      : arm_(find<decltype(arm_)>("syscall_faults_arm")),
        disarm_(find<decltype(disarm_)>("syscall_faults_disarm")),
        counted_(find<decltype(counted_)>("syscall_faults_counted")),
        call_name_(find<decltype(call_name_)>("syscall_faults_call_name")),
        time_tick_(find<decltype(time_tick_)>("syscall_faults_time_tick")) {}
  ~control() {
    disarm();
    time_tick(0);
  }
  control(const control&) = delete;
  control& operator=(const control&) = delete;

  // False when the shim is not loaded: nothing can be failed then.
  bool loaded() const {
    return arm_ != nullptr && disarm_ != nullptr && counted_ != nullptr && call_name_ != nullptr &&
           time_tick_ != nullptr;
  }
  // first 0 only counts; error 0 takes the call's typical errno.
  void arm(int mask, int first, bool lasting, int error = 0) { arm_(mask, first, lasting, error); }
  void count(int mask = SYSCALL_FAULTS_ALL) { arm(mask, 0, false); }
  void disarm() {
    if (disarm_ != nullptr) {
      disarm_();
    }
  }
  int counted() const { return counted_(); }
  // The stat calls' times in whole ticks of seconds; 0 as they are.
  void time_tick(long seconds) {
    if (time_tick_ != nullptr) {
      time_tick_(seconds);
    }
  }
  std::string call_name(int n) const { return call_name_(n); }

 private:
  template <typename Function>
  static Function find(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
  }

  void (*arm_)(int, int, int, int);
  void (*disarm_)();
  int (*counted_)();
  const char* (*call_name_)(int);
  void (*time_tick_)(long);
};

}  // namespace syscall_faults

#endif  // TARNO_TESTS_SUPPORT_SYSCALL_FAULTS_CONTROL_H_
