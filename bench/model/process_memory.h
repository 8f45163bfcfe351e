#ifndef TARNO_BENCH_MODEL_PROCESS_MEMORY_H_
#define TARNO_BENCH_MODEL_PROCESS_MEMORY_H_

#include <fstream>
#include <sstream>
#include <string>

// A field of /proc/self/status in bytes (VmRSS resident, VmHWM peak
// resident; Linux), 0 when the field is not there.
inline long status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) {
      std::istringstream value(line.substr(field.size() + 1));
      long kib = 0;
      value >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

#endif  // TARNO_BENCH_MODEL_PROCESS_MEMORY_H_
