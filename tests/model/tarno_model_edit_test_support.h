#ifndef TARNO_TESTS_MODEL_TARNO_MODEL_EDIT_TEST_SUPPORT_H_
#define TARNO_TESTS_MODEL_TARNO_MODEL_EDIT_TEST_SUPPORT_H_

// A fixture for the editing tests: a new, empty case (its counter at 0, its
// modes and options those of a new case) and a second case beside it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tarno_model_test_support.h"

namespace edit_test {

class edit_case : public ::testing::Test {
 protected:
  // Each call makes a new case under a name of its own.
  void SetUp() override {
    peer.reset();
    model.reset();
    const std::string path = dir.path() + "net" + std::to_string(++cases_made) + ".tri";
    model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
    peer = std::make_unique<tarno_model_test_peer>(*model);
  }

  // A second new case in the same directory.
  std::unique_ptr<tarno_model> other_case(const std::string& name = "other.tri") {
    return std::make_unique<tarno_model>(dir.path() + name, TARNO_BIN_DIR);
  }

  tarno_component& add(const std::string& type, float x = 0.0F, float y = 0.0F) {
    return model->add_component(type, {x, y});
  }

  float mode(const std::string& name) { return model->get_property(name).get_scalar_float(); }

  temp_case_dir dir;
  int cases_made = 0;
  std::unique_ptr<tarno_model> model;
  std::unique_ptr<tarno_model_test_peer> peer;
};

// The text of the exception of the given type, or a note that none came.
template <typename Exception>
std::string message_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& error) {
    return error.what();
  } catch (const std::exception& error) {
    return std::string("<other exception> ") + error.what();
  }
  return "<no exception>";
}

}  // namespace edit_test

#endif  // TARNO_TESTS_MODEL_TARNO_MODEL_EDIT_TEST_SUPPORT_H_
