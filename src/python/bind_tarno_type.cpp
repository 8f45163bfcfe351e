// The enumeration TarnoType. pybind11 2.10 gives enumerations another text
// form ("<TarnoType.node: 2>"), compares a non-arithmetic enumeration with an
// int as unequal and pickles it as a bare int; the module's own behaviour is
// set here over those members.

#include "python/casters.h"
// casters.h first: every use of a caster below must see the module's own.
#include "python/bindings.h"

namespace py = pybind11;

namespace pytarno {
namespace {

// Another TarnoType or an int compares by number; anything else is left to
// Python (so None is unequal).
py::object equal_by_number(const py::object& self, const py::object& other,
                           py::handle enumeration) {
  if (py::isinstance(other, enumeration)) {
    return py::bool_(py::int_(self).equal(py::int_(other)));
  }
  if (PyLong_Check(other.ptr())) {
    return py::bool_(py::int_(self).equal(other));
  }
  return py::reinterpret_borrow<py::object>(Py_NotImplemented);
}

}  // namespace

void init_tarno_type(py::module_& module) {
  py::enum_<tarno_type> type(module, "TarnoType");
  type.value("physical", tarno_type::physical)
      .value("control", tarno_type::control)
      .value("node", tarno_type::node)
      .value("signal_line", tarno_type::signal_line)
      .export_values();

  py::handle enumeration = type;
  type.attr("__repr__") = py::cpp_function(
      [](const py::object& self) {
        return py::str("{}.{}").format(py::type::handle_of(self).attr("__name__"),
                                       self.attr("name"));
      },
      py::name("__repr__"), py::is_method(type));
  type.attr("__eq__") = py::cpp_function(
      [enumeration](const py::object& self, const py::object& other) {
        return equal_by_number(self, other, enumeration);
      },
      py::name("__eq__"), py::is_method(type));
  type.attr("__ne__") = py::cpp_function(
      [enumeration](const py::object& self, const py::object& other) -> py::object {
        py::object equal = equal_by_number(self, other, enumeration);
        if (equal.is(py::handle(Py_NotImplemented))) {
          return equal;
        }
        return py::bool_(!equal.cast<bool>());
      },
      py::name("__ne__"), py::is_method(type));
  // Assigning __eq__ leaves the hash as it was; set it again all the same.
  type.attr("__hash__") = py::cpp_function([](const py::object& self) { return py::int_(self); },
                                           py::name("__hash__"), py::is_method(type));

  type.attr("__getstate__") =
      py::cpp_function([](const py::object& self) { return py::make_tuple(py::int_(self)); },
                       py::name("__getstate__"), py::is_method(type));
  type.attr("__setstate__") = py::cpp_function(
      [](py::detail::value_and_holder& holder, const py::tuple& state) {
        if (state.size() != 1) {
          throw py::value_error("TarnoType state must be a tuple of one int");
        }
        py::detail::initimpl::setstate<py::class_<tarno_type>>(
            holder, static_cast<tarno_type>(state[0].cast<int>()),
            Py_TYPE(holder.inst) != holder.type->type);
      },
      py::detail::is_new_style_constructor(), py::name("__setstate__"), py::is_method(type));
}

}  // namespace pytarno
