#ifndef TARNO_PYTHON_CASTERS_H_
#define TARNO_PYTHON_CASTERS_H_

// Argument conversions where the module's rules differ from pybind11's:
// objects refuse None and detached wrappers, a float refuses a finite value
// beyond single precision, a bool takes True and False only. Every binding
// source includes this header before it binds anything, so all of them use
// the same casters.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>

#include "engine/tarno_engine.h"
#include "items/tarno_component.h"
#include "items/tarno_node.h"
#include "items/tarno_property.h"
#include "items/tarno_sig_line.h"
#include "items/tarno_table.h"
#include "items/tarno_type.h"
#include "model/tarno_model.h"
#include "python/stale_wrappers.h"

// A bool argument. pybind11's bool caster also takes None and any number.
struct strict_bool {
  bool value = false;
};

namespace pybind11::detail {

template <typename T>
class checked_caster : public type_caster_base<T> {
 public:
  bool load(handle src, bool convert) {
    // None would reach a reference as a null pointer.
    if (!src || src.is_none()) {
      return false;
    }
    pytarno::check_live(src, this->typeinfo);
    return type_caster_base<T>::load(src, convert);
  }
};

template <>
class type_caster<tarno_item> : public checked_caster<tarno_item> {};
template <>
class type_caster<tarno_component> : public checked_caster<tarno_component> {};
template <>
class type_caster<tarno_node> : public checked_caster<tarno_node> {};
template <>
class type_caster<tarno_sig_line> : public checked_caster<tarno_sig_line> {};
template <>
class type_caster<tarno_property> : public checked_caster<tarno_property> {};
template <>
class type_caster<tarno_table> : public checked_caster<tarno_table> {};
template <>
class type_caster<tarno_model> : public checked_caster<tarno_model> {};
template <>
class type_caster<tarno_type> : public checked_caster<tarno_type> {};
template <>
class type_caster<tarno_engine> : public checked_caster<tarno_engine> {};

template <>
class type_caster<float> {
 public:
  PYBIND11_TYPE_CASTER(float, const_name("float"));

  bool load(handle src, bool convert) {
    type_caster<double> wide;
    if (!wide.load(src, convert)) {
      return false;
    }
    const double number = static_cast<double>(wide);
    // Converting a finite double beyond the float range is undefined.
    if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
      return false;
    }
    value = static_cast<float>(number);
    return true;
  }
  static handle cast(float src, return_value_policy, handle) {
    return PyFloat_FromDouble(static_cast<double>(src));
  }
};

template <>
class type_caster<strict_bool> {
 public:
  PYBIND11_TYPE_CASTER(strict_bool, const_name("bool"));

  bool load(handle src, bool) {
    if (src.ptr() != Py_True && src.ptr() != Py_False) {
      return false;
    }
    value.value = src.ptr() == Py_True;
    return true;
  }
  static handle cast(strict_bool src, return_value_policy, handle) {
    return handle(src.value ? Py_True : Py_False).inc_ref();
  }
};

}  // namespace pybind11::detail

#endif  // TARNO_PYTHON_CASTERS_H_
