// The module entry, written out rather than made by pybind11's module macro,
// whose version check and messages differ: the interpreter must be the one
// the module was compiled for, and every failure becomes an ImportError.

#include "python/casters.h"
// casters.h first: every use of a caster below must see the module's own.
#include <stdexcept>

#include "python/bindings.h"
#include "python/constructor_guard.h"
#include "python/exception_translation.h"
#include "python/module_version.h"
#include "python/pickle_refusal.h"

namespace py = pybind11;

namespace {

void define_pytarno_module(py::module_& module) {
  pytarno::register_exception_translation();
  pytarno::init_tarno_type(module);
  pytarno::init_items(module);
  pytarno::init_model(module);
  pytarno::init_engine(module);
  pytarno::guard_constructors(module);
  pytarno::refuse_pickling(module);
  pytarno::guard_instance_base();
}

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, "pytarno", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

extern "C" PYBIND11_EXPORT PyObject* PyInit_pytarno() {
  const std::string refused =
      pytarno::version_refusal(Py_GetVersion(), PY_MAJOR_VERSION, PY_MINOR_VERSION);
  if (!refused.empty()) {
    PyErr_SetString(PyExc_ImportError, refused.c_str());
    return nullptr;
  }
  PyObject* made = PyModule_Create2(&module_definition, PYTHON_API_VERSION);
  if (made == nullptr) {
    PyErr_SetString(PyExc_ImportError, "Internal error in module::module()");
    return nullptr;
  }
  try {
    py::detail::get_internals();
    auto module = py::reinterpret_borrow<py::module_>(made);
    define_pytarno_module(module);
  } catch (py::error_already_set& error) {
    PyErr_SetString(PyExc_ImportError, error.what());
    Py_DECREF(made);
    return nullptr;
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_ImportError, error.what());
    Py_DECREF(made);
    return nullptr;
  } catch (...) {
    PyErr_SetString(PyExc_ImportError, "Caught an unknown exception!");
    Py_DECREF(made);
    return nullptr;
  }
  return made;
}
