// The refusal is a __reduce__ rather than a __reduce_ex__: object's
// __reduce_ex__ calls an overridden __reduce__ for every protocol, and a
// script's subclass that defines its own __reduce__ still gets its way.

#include "python/pickle_refusal.h"

#include <exception>
#include <stdexcept>
#include <string>

namespace py = pybind11;

namespace pytarno {
namespace {

std::string qualified_name(py::handle type) {
  return std::string(py::str(type.attr("__module__"))) + "." +
         std::string(py::str(type.attr("__qualname__")));
}

[[noreturn]] void cannot_pickle(const py::object& self) {
  throw py::type_error("cannot pickle '" + qualified_name(py::type::handle_of(self)) + "' object");
}

// What object.__reduce_ex__ gives from protocol 2 on, which it would no
// longer reach past the overridden __reduce__.
py::object reduce_by_state(const py::object& self, int protocol) {
  if (protocol < 2) {
    cannot_pickle(self);
  }
  py::object new_object = py::module_::import("copyreg").attr("__newobj__");
  return py::make_tuple(new_object, py::make_tuple(py::type::handle_of(self)),
                        self.attr("__getstate__")(), py::none(), py::none());
}

bool has_own(py::handle cls, const char* name) {
  auto own = py::reinterpret_borrow<py::dict>(reinterpret_cast<PyTypeObject*>(cls.ptr())->tp_dict);
  return own.contains(name);
}

void refuse_class(py::handle cls) {
  py::setattr(cls, "__reduce__",
              py::cpp_function([](const py::object& self) { cannot_pickle(self); },
                               py::name("__reduce__"), py::is_method(cls)));
  if (has_own(cls, "__getstate__")) {
    py::setattr(cls, "__reduce_ex__",
                py::cpp_function(&reduce_by_state, py::name("__reduce_ex__"), py::is_method(cls)));
  }
}

// Both kept for the life of the process, as the types they came from.
ternaryfunc original_meta_call = nullptr;
PyObject* original_base_new = nullptr;

// Only a type with a registered class has a layout to allocate; pybind11
// throws for any other.
bool unallocatable(PyObject* type) {
  return PyType_Check(type) &&
         py::detail::all_type_info(reinterpret_cast<PyTypeObject*>(type)).empty();
}

PyObject* no_constructor(PyObject* type) {
  PyErr_Format(PyExc_TypeError, "%s: No constructor defined!",
               reinterpret_cast<PyTypeObject*>(type)->tp_name);
  return nullptr;
}

// Calling a type (copyreg calls the base on the object) goes through the
// metaclass.
PyObject* guarded_call(PyObject* type, PyObject* args, PyObject* kwargs) {
  // Nothing may leave a C function.
  try {
    if (unallocatable(type)) {
      return no_constructor(type);
    }
    return original_meta_call(type, args, kwargs);
  } catch (...) {
    py::detail::translate_exception(std::current_exception());
    return nullptr;
  }
}

// The base's __new__, found by every class that has none of its own. Its
// slot stays as it is: the interpreter's check that X.__new__(X) is safe
// compares it with the slots the classes copied.
PyObject* guarded_new(PyObject* /*base*/, PyObject* args, PyObject* kwargs) {
  try {
    if (PyTuple_GET_SIZE(args) > 0 && unallocatable(PyTuple_GET_ITEM(args, 0))) {
      return no_constructor(PyTuple_GET_ITEM(args, 0));
    }
    return PyObject_Call(original_base_new, args, kwargs);
  } catch (...) {
    py::detail::translate_exception(std::current_exception());
    return nullptr;
  }
}

PyMethodDef guarded_new_definition = {
    "__new__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&guarded_new)),
    METH_VARARGS | METH_KEYWORDS,
    "Create and return a new object.  See help(type) for accurate signature."};

}  // namespace

void refuse_pickling(py::module_& module) {
  for (auto [name, value] : py::reinterpret_borrow<py::dict>(module.attr("__dict__"))) {
    if (!PyType_Check(value.ptr())) {
      continue;
    }
    const py::detail::type_info* type =
        py::detail::get_type_info(reinterpret_cast<PyTypeObject*>(value.ptr()));
    if (type != nullptr && type->type == reinterpret_cast<PyTypeObject*>(value.ptr())) {
      refuse_class(value);
    }
  }
}

void guard_instance_base() {
  py::detail::internals& internals = py::detail::get_internals();
  PyTypeObject* metaclass = internals.default_metaclass;
  if (metaclass->tp_call != &guarded_call) {
    original_meta_call = metaclass->tp_call;
    metaclass->tp_call = &guarded_call;
  }
  auto* base = reinterpret_cast<PyTypeObject*>(internals.instance_base);
  PyObject* current = PyDict_GetItemString(base->tp_dict, "__new__");
  if (current == nullptr) {
    throw std::runtime_error("pybind11_object has no __new__");
  }
  if (PyCFunction_Check(current) && PyCFunction_GET_SELF(current) == internals.instance_base &&
      PyCFunction_GET_FUNCTION(current) == guarded_new_definition.ml_meth) {
    return;
  }
  // Bound to the base, as the interpreter's own: copyreg takes the base for
  // the one whose __new__ is bound to it.
  auto guarded = py::reinterpret_steal<py::object>(
      PyCFunction_NewEx(&guarded_new_definition, internals.instance_base, nullptr));
  if (!guarded) {
    throw py::error_already_set();
  }
  Py_INCREF(current);
  original_base_new = current;
  // Into the dictionary itself: setting the attribute would give every class
  // a slot that looks __new__ up anew.
  if (PyDict_SetItemString(base->tp_dict, "__new__", guarded.ptr()) != 0) {
    throw py::error_already_set();
  }
  PyType_Modified(base);
}

}  // namespace pytarno
