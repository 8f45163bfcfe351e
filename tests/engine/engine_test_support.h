#ifndef TARNO_TESTS_ENGINE_ENGINE_TEST_SUPPORT_H_
#define TARNO_TESTS_ENGINE_ENGINE_TEST_SUPPORT_H_

#include <filesystem>
#include <memory>
#include <string>

#include "../model/tarno_model_test_support.h"
#include "model/tarno_model.h"

namespace engine_test {

// A small saved network: pipe "P P1" of 10 elements (Length 151 at the
// template's wave speed and time step), a control valve "V V2" with its
// upstream node, and a PID controller. Every test gets its own directory.
class small_network {
 public:
  explicit small_network(const std::string& name = "net.tri")
      : path_(dir_.copy_template(name)),
        model_(std::make_unique<tarno_model>(path_, TARNO_BIN_DIR)) {
    tarno_component& pipe = model_->add_component("Pipe", {0.0F, 0.0F});
    pipe.get_property("Length").set_scalar(151.0F);
    pipe.get_property("Local loss coefficient").set_scalar(2.5F);
    valve_ = &model_->add_component("Control valve", {1.0F, 0.0F});
    tarno_node& node = model_->add_node("Hydraulic node", {2.0F, 0.0F});
    model_->connect(*valve_, 1, node);
    model_->add_component("PID controller", {3.0F, 0.0F});
    model_->save_model_input();
    pipe_ = &model_->get_component("P P1");
  }

  tarno_model& model() { return *model_; }
  tarno_component& pipe() { return *pipe_; }
  tarno_component& valve() { return *valve_; }
  const std::string& path() const { return path_; }
  const std::string& dir() const { return dir_.path(); }
  // Destroys the case (its engine attachment with it).
  void destroy() { model_.reset(); }

 private:
  temp_case_dir dir_;
  std::string path_;
  std::unique_ptr<tarno_model> model_;
  tarno_component* pipe_ = nullptr;
  tarno_component* valve_ = nullptr;
};

}  // namespace engine_test

#endif  // TARNO_TESTS_ENGINE_ENGINE_TEST_SUPPORT_H_
