#include "python/exception_translation.h"

#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

namespace py = pybind11;

namespace {

PyObject* python_type_of(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return PyExc_MemoryError;
  }
  if (dynamic_cast<const std::invalid_argument*>(&error) != nullptr ||
      dynamic_cast<const std::domain_error*>(&error) != nullptr ||
      dynamic_cast<const std::length_error*>(&error) != nullptr ||
      dynamic_cast<const std::range_error*>(&error) != nullptr) {
    return PyExc_ValueError;
  }
  if (dynamic_cast<const std::out_of_range*>(&error) != nullptr) {
    return PyExc_IndexError;
  }
  return PyExc_RuntimeError;
}

// The message as a Python text: as it stands when it is UTF-8, else with
// each stray byte escaped. Null (no Python error set) only when no text can
// be made at all.
PyObject* message_text(const char* message) {
  const auto length = static_cast<Py_ssize_t>(std::strlen(message));
  if (PyObject* text = PyUnicode_DecodeUTF8(message, length, nullptr)) {
    return text;
  }
  PyErr_Clear();
  PyObject* escaped = PyUnicode_DecodeUTF8(message, length, "backslashreplace");
  if (escaped == nullptr) {
    PyErr_Clear();
  }
  return escaped;
}

void translate(std::exception_ptr pending) {
  try {
    if (pending) {
      std::rethrow_exception(pending);
    }
  } catch (const py::builtin_exception&) {
    throw;
  } catch (const py::error_already_set&) {
    throw;
  } catch (const std::exception& error) {
    // An error raised while another is pending is chained by pybind11.
    if (PyErr_Occurred() != nullptr) {
      throw;
    }
    PyObject* text = message_text(error.what());
    if (text == nullptr) {
      throw;
    }
    PyErr_SetObject(python_type_of(error), text);
    Py_DECREF(text);
  }
}

}  // namespace

namespace pytarno {

void register_exception_translation() {
  py::register_local_exception_translator(&translate);
}

}  // namespace pytarno
