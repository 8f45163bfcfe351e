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

}  // namespace run_test

#endif  // TARNO_TESTS_MODEL_RUN_TEST_SUPPORT_H_
