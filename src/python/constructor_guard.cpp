// The guard is a C function object of its own that carries the original's
// name and doc text: a pybind11 function named __init__ would be dispatched
// as a constructor again, and one of another name would show scripts another
// signature.

#include "python/constructor_guard.h"

#include <exception>
#include <memory>
#include <string>

namespace py = pybind11;

namespace pytarno {
namespace {

constexpr const char* capsule_name = "pytarno.constructor_guard";
// pybind11's own text for a self of another class.
constexpr const char* invalid_self =
    "__init__(self, ...) called with invalid or missing `self` argument";

// One guarded constructor. The function object points to definition, so it
// lives in the capsule that the function object holds.
struct guarded_constructor {
  std::string name;
  std::string doc;
  PyMethodDef definition{};
  py::object original;
  const py::detail::type_info* type = nullptr;
};

// False only where pybind11's holder lookup would throw: self is an object of
// the class (a subclass) whose layout has no holder of it. Any other wrong
// self the original refuses itself.
bool lookup_is_safe(PyObject* self, const py::detail::type_info& type) {
  if (!PyObject_TypeCheck(self, type.type)) {
    return true;
  }
  auto* instance = reinterpret_cast<py::detail::instance*>(self);
  return instance->get_value_and_holder(&type, false).inst != nullptr;
}

PyObject* call_guarded(PyObject* capsule, PyObject* args, PyObject* kwargs) {
  // Nothing may leave a C function: the lookup can fail to allocate.
  try {
    auto* guard = static_cast<guarded_constructor*>(PyCapsule_GetPointer(capsule, capsule_name));
    if (guard == nullptr) {
      return nullptr;
    }
    if (PyTuple_GET_SIZE(args) > 0 && !lookup_is_safe(PyTuple_GET_ITEM(args, 0), *guard->type)) {
      PyErr_SetString(PyExc_TypeError, invalid_self);
      return nullptr;
    }
    return PyObject_Call(guard->original.ptr(), args, kwargs);
  } catch (...) {
    py::detail::translate_exception(std::current_exception());
    return nullptr;
  }
}

void delete_guard(PyObject* capsule) {
  delete static_cast<guarded_constructor*>(PyCapsule_GetPointer(capsule, capsule_name));
}

py::object guarded_function(py::object original, const py::detail::type_info& type) {
  auto guard = std::make_unique<guarded_constructor>();
  guard->name = py::str(original.attr("__name__"));
  py::object doc = original.attr("__doc__");
  guard->doc = doc.is_none() ? std::string() : std::string(py::str(doc));
  guard->definition.ml_name = guard->name.c_str();
  guard->definition.ml_meth =
      reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&call_guarded));
  guard->definition.ml_flags = METH_VARARGS | METH_KEYWORDS;
  guard->definition.ml_doc = doc.is_none() ? nullptr : guard->doc.c_str();
  guard->type = &type;
  py::object module_name = original.attr("__module__");
  guard->original = std::move(original);
  PyMethodDef* definition = &guard->definition;
  py::capsule holder(guard.get(), capsule_name, &delete_guard);
  guard.release();
  PyObject* made = PyCFunction_NewEx(definition, holder.ptr(), module_name.ptr());
  if (made == nullptr) {
    throw py::error_already_set();
  }
  return py::reinterpret_steal<py::object>(made);
}

// Only the class's own pybind11 method is replaced; an inherited one is
// guarded on the class that defines it.
void guard_method(py::handle cls, const char* name, const py::detail::type_info& type) {
  auto own = py::reinterpret_borrow<py::dict>(reinterpret_cast<PyTypeObject*>(cls.ptr())->tp_dict);
  if (!own.contains(name)) {
    return;
  }
  py::object method = own[name];
  if (!PyInstanceMethod_Check(method.ptr())) {
    return;
  }
  auto original = py::reinterpret_borrow<py::object>(PyInstanceMethod_GET_FUNCTION(method.ptr()));
  py::object guarded = guarded_function(std::move(original), type);
  PyObject* wrapped = PyInstanceMethod_New(guarded.ptr());
  if (wrapped == nullptr) {
    throw py::error_already_set();
  }
  py::setattr(cls, name, py::reinterpret_steal<py::object>(wrapped));
}

}  // namespace

void guard_constructors(py::module_& module) {
  for (auto [name, value] : py::reinterpret_borrow<py::dict>(module.attr("__dict__"))) {
    if (!PyType_Check(value.ptr())) {
      continue;
    }
    const py::detail::type_info* type =
        py::detail::get_type_info(reinterpret_cast<PyTypeObject*>(value.ptr()));
    if (type == nullptr || type->type != reinterpret_cast<PyTypeObject*>(value.ptr())) {
      continue;
    }
    // pybind11 dispatches both names as constructors.
    guard_method(value, "__init__", *type);
    guard_method(value, "__setstate__", *type);
  }
}

}  // namespace pytarno
