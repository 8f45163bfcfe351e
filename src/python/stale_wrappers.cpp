// Detaching the wrappers of objects that leave their case. pybind11 keeps one
// registry of live wrappers by native address; a wrapper left there after its
// object is freed would be handed out again for whatever is made at that
// address next, and its calls would reach freed memory.

#include "python/stale_wrappers.h"

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace py = pybind11;

namespace pytarno {
namespace {

// What each detached wrapper referred to, for the message of a later use.
// An entry goes when its wrapper is collected.
std::unordered_map<PyObject*, std::string>& detached_texts() {
  static std::unordered_map<PyObject*, std::string> texts;
  return texts;
}

void remember(PyObject* wrapper, std::string text) {
  detached_texts()[wrapper] = std::move(text);
  when_collected(wrapper, [wrapper] { detached_texts().erase(wrapper); });
}

PyTypeObject* python_type_of(const std::type_info& native) {
  const py::detail::type_info* type = py::detail::get_type_info(native);
  return type != nullptr ? type->type : nullptr;
}

// Detaches the wrappers of type (or a subclass) at address; text_of is asked
// for the message only when there is one, as a case drops thousands of
// objects that have none.
template <typename Text>
void detach(const void* address, const std::type_info& native, const Text& text_of) {
  auto& registry = py::detail::get_internals().registered_instances;
  auto range = registry.equal_range(address);
  if (range.first == range.second) {
    return;
  }
  PyTypeObject* type = python_type_of(native);
  std::vector<py::detail::instance*> found;
  for (auto at = range.first; at != range.second; ++at) {
    if (type != nullptr && PyType_IsSubtype(Py_TYPE(at->second), type)) {
      found.push_back(at->second);
    }
  }
  for (py::detail::instance* wrapper : found) {
    // Emptied first: this cannot fail, the message below can.
    py::detail::value_and_holder held =
        wrapper->get_value_and_holder(py::detail::get_type_info(Py_TYPE(wrapper)));
    py::detail::deregister_instance(wrapper, held.value_ptr(), held.type);
    held.set_instance_registered(false);
    held.value_ptr() = nullptr;
    try {
      remember(reinterpret_cast<PyObject*>(wrapper), text_of());
    } catch (...) {
      // Without its text a later use still fails, with the general message.
      PyErr_Clear();
    }
  }
}

void detach_property(tarno_property& property, const std::string& owner) {
  auto what = [&] {
    return "Property " + property.get_description() + (owner.empty() ? "" : " of " + owner);
  };
  detach(&property, typeid(tarno_property), [&] { return what() + " is no longer in its case"; });
  if (property.has_table()) {
    detach(&property.get_table(), typeid(tarno_table),
           [&] { return "Table of " + what() + " is no longer in its case"; });
  }
}

class retirer final : public tarno_model::removal_listener {
 public:
  void item_removed(tarno_item& item) noexcept override {
    try {
      const std::string name = item.get_complete_name_spec();
      detach(&item, typeid(tarno_item), [&] { return name + " is no longer in its case"; });
      for (auto& [description, property] : item) {
        detach_property(property, name);
      }
    } catch (...) {
      PyErr_Clear();
    }
  }
  void property_removed(tarno_property& property) noexcept override {
    try {
      detach_property(property, "");
    } catch (...) {
      PyErr_Clear();
    }
  }
};

}  // namespace

void when_collected(py::handle wrapper, std::function<void()> action) {
  py::cpp_function callback([action = std::move(action)](py::handle reference) {
    action();
    reference.dec_ref();
  });
  // The weak reference lives until its callback runs, which drops it.
  py::weakref(wrapper, callback).release();
}

tarno_model::removal_listener& wrapper_retirer() {
  static retirer instance;
  return instance;
}

void check_live(py::handle src, const py::detail::type_info* type) {
  if (type == nullptr || !PyType_IsSubtype(Py_TYPE(src.ptr()), type->type)) {
    return;
  }
  auto* wrapper = reinterpret_cast<py::detail::instance*>(src.ptr());
  if (wrapper->get_value_and_holder().value_ptr() != nullptr) {
    return;
  }
  auto found = detached_texts().find(src.ptr());
  if (found != detached_texts().end()) {
    throw std::runtime_error(found->second);
  }
  // Made by __new__ without __init__: pybind11 would hand out raw memory.
  throw std::runtime_error(std::string(Py_TYPE(src.ptr())->tp_name) +
                           " object holds no native object");
}

}  // namespace pytarno
