#ifndef TARNO_TESTS_MODEL_RUN_TEST_SUPPORT_H_
#define TARNO_TESTS_MODEL_RUN_TEST_SUPPORT_H_

#include <sys/stat.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/tarno_model.h"

namespace run_test {

// The text of the run's failure, or "no error".
inline std::string run_error(tarno_model& model, bool transient) {
  try {
    transient ? model.run_unsteady() : model.run_steady();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

// A shell script in place of a program of a test's bin directory.
inline void write_program(const std::string& path, const std::string& body) {
  std::filesystem::remove(path);
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  chmod(path.c_str(), 0755);
}

// Whether the process pid has ended: gone, or a zombie that no one reaps
// (a container's first process may not).
inline bool has_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) {
    return true;
  }
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

}  // namespace run_test

#endif  // TARNO_TESTS_MODEL_RUN_TEST_SUPPORT_H_
