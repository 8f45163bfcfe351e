// The Python class of the process-wide engine. Python never owns the engine,
// and the engine holds its case by pointer only: the module keeps the
// TarnoModel of the last attach alive until close_engine or the next attach,
// whatever becomes of the TarnoEngine wrappers.

#include "python/casters.h"
// casters.h first: every use of a caster below must see the module's own.
#include <exception>
#include <iostream>

#include "engine/tarno_engine.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace pytarno {
namespace {

using self_t = tarno_engine;

// The attached case's wrapper. Emptied at interpreter exit, while Python can
// still collect the case.
py::object& attached_case() {
  static py::object held;
  return held;
}

void attach(self_t& self, tarno_model& model) {
  // The argument's live wrapper: a case reaches Python only through one.
  py::object wrapper = py::cast(&model, py::return_value_policy::reference);
  self.initialize_engine(model);
  attached_case() = std::move(wrapper);
}

void close_and_release(self_t& self) {
  self.close_engine();
  attached_case() = py::object();
}

// Failures reported by a standard exception go to standard error and give
// None; the half-made case is destroyed on the way out.
std::unique_ptr<tarno_model> create_new_tarno_case(const std::string& case_path,
                                                   const std::string& bin_directory) {
  try {
    std::unique_ptr<tarno_model> model = open_case(case_path, bin_directory);
    model->new_tarno_case(case_path);
    return model;
  } catch (const std::exception& error) {
    std::cerr << error.what() << std::endl;
    return nullptr;
  }
}

void bind_computation(py::class_<tarno_engine>& engine) {
  // The interpreter lock stays held through every engine call.
  engine.def_static("get_instance", &self_t::get_instance, py::return_value_policy::reference)
      .def("initialize_engine", &attach)
      .def("run_steady", &self_t::run_steady)
      .def("run_time_step", &self_t::run_time_step)
      .def("finish_unsteady", &self_t::finish_unsteady)
      .def("close_engine", &close_and_release);
}

void bind_values(py::class_<tarno_engine>& engine) {
  using name = std::string;
  engine.def("get_value", py::overload_cast<name, name>(&self_t::get_value))
      .def("get_value", py::overload_cast<tarno_component&, name>(&self_t::get_value))
      .def("set_value", py::overload_cast<name&, name&, double>(&self_t::set_value))
      .def("set_value", py::overload_cast<tarno_component&, name&, double>(&self_t::set_value))
      .def("get_vector", py::overload_cast<name, name>(&self_t::get_vector))
      .def("get_vector", py::overload_cast<tarno_component&, name>(&self_t::get_vector));
}

void bind_times(py::class_<tarno_engine>& engine) {
  engine.def("get_start_time", &self_t::get_start_time)
      .def("get_end_time", &self_t::get_end_time)
      .def("get_current_time", &self_t::get_current_time)
      .def("get_delta_t", &self_t::get_delta_t)
      // A method that takes no engine: called on the class with two texts,
      // through an object it has one argument too many.
      .def("create_new_tarno_case", &create_new_tarno_case, "Creates a new Tarno case")
      .def("__repr__", [](const self_t&) { return "<TarnoEngine object>"; });
}

}  // namespace

void init_engine(py::module_& module) {
  py::class_<tarno_engine> engine(module, "TarnoEngine");
  bind_computation(engine);
  bind_values(engine);
  bind_times(engine);
  py::module_::import("atexit").attr("register")(
      py::cpp_function([] { attached_case() = py::object(); }));
}

}  // namespace pytarno
