// The Python classes of network items and their parts, in registration
// order. A result that refers into a case keeps the object it came from
// alive (reference_internal adds that link once, when the wrapper is made),
// and through it the case: a case stays open while a script holds anything
// of it.

#include "python/casters.h"
// casters.h first: every use of a caster below must see the module's own.
#include "python/bindings.h"
#include "python/snapshot_iterator.h"
#include "python/split_copies.h"

namespace py = pybind11;

namespace pytarno {
namespace {

// Used below on members whose result refers into the case through self, such as an item's
// property, a property's table or a component's node, so the Python result keeps self alive;
// results returned by value keep pybind11's default policy.
constexpr auto internal = py::return_value_policy::reference_internal;

// Builds the repr of an item or a subclass: prefix carries the class name and the opening quote,
// and a quote and bracket close the spec, so a spec X under "<TarnoNode '" prints <TarnoNode 'X'>.
std::string named(const char* prefix, const tarno_item& item) {
  return std::string(prefix) + item.get_complete_name_spec() + "'>";
}

// TarnoComponent, TarnoNode and TarnoSignalLine name TarnoItem as their base, so each method bound
// here is theirs too, and any of them converts where an item is expected; the modified, disused
// and action-table setters take strict_bool, so 1, 0 or None raise TypeError.
void bind_item(py::class_<tarno_item>& item) {
  // Iteration is given the Python object rather than the bare item, and keep_alive<0, 1> ties the
  // item to the returned iterator, so the item and its case stay alive while a script still
  // iterates after dropping every other reference.
  item.def(py::init<int, std::string, std::string, std::string, std::string, tarno_type,
                    std::string>())
      .def(
          "__iter__",
          [](py::object self) { return make_snapshot_iterator<tarno_item, tarno_property>(self); },
          py::keep_alive<0, 1>())
      .def("get_key", &tarno_item::get_key)
      .def("get_key_as_string", &tarno_item::get_key_as_string)
      .def("get_name", &tarno_item::get_name)
      .def("get_name_prefix", &tarno_item::get_name_prefix)
      .def("get_complete_name_spec", &tarno_item::get_complete_name_spec)
      .def("get_class_sort_key", &tarno_item::get_class_sort_key)
      .def("get_comp_type", &tarno_item::get_comp_type)
      .def("get_keywords", &tarno_item::get_keywords)
      .def("get_comment", &tarno_item::get_comment)
      .def("set_comment", &tarno_item::set_comment)
      .def("get_position", &tarno_item::get_position)
      .def("has_keyword", &tarno_item::has_keyword)
      .def("add_keyword", &tarno_item::add_keyword)
      .def("remove_keyword", &tarno_item::remove_keyword)
      .def("clear_keywords", &tarno_item::clear_keywords)
      .def("is_modified", &tarno_item::is_modified)
      .def("set_modified",
           [](tarno_item& self, strict_bool flag) { self.set_modified(flag.value); })
      .def("is_disused", &tarno_item::is_disused)
      .def("set_disused", [](tarno_item& self, strict_bool flag) { self.set_disused(flag.value); })
      .def("contains_property", &tarno_item::contains_property)
      .def("get_property", &tarno_item::get_property, internal)
      .def("get_class_name", &tarno_item::get_class_name)
      .def("set_use_action_table",
           [](tarno_item& self, strict_bool flag) { self.set_use_action_table(flag.value); })
      .def("set_name", &tarno_item::set_name)
      .def("get_message_type", &tarno_item::get_message_type)
      .def("get_messages", &tarno_item::get_messages)
      .def("get_message_time", &tarno_item::get_message_time)
      .def("get_all_properties", &tarno_item::get_all_properties, internal)
      .def("__repr__", [](const tarno_item& self) { return named("<Tarnoitem '", self); });
}

// pybind11 tries overloads in the order given, using the module's float caster: set_scalar(2.5)
// and set_scalar(3) take the float overload, set_scalar("x") the text one, and set_scalar(1e39),
// finite but beyond single precision, fits neither and raises TypeError.
void bind_property(py::class_<tarno_property>& property) {
  using self_t = tarno_property;
  // Each extremum getter comes as a pair, with no argument or with an int, told apart by argument
  // count; get_table returns a reference into the property, so the table's wrapper keeps the
  // property alive.
  property.def(py::init<>())
      .def("get_scalar_float", &self_t::get_scalar_float)
      .def("get_scalar_str", &self_t::get_scalar_str)
      .def("get_description", &self_t::get_description)
      .def("get_unit_factor", py::overload_cast<>(&self_t::get_unit_factor, py::const_))
      .def("set_scalar", py::overload_cast<float>(&self_t::set_scalar))
      .def("set_scalar", py::overload_cast<std::string>(&self_t::set_scalar))
      .def("get_series", py::overload_cast<>(&self_t::get_series, py::const_))
      .def("get_series", py::overload_cast<int>(&self_t::get_series, py::const_))
      .def("get_series_pipe", &self_t::get_series_pipe)
      .def("has_scalar", &self_t::has_scalar)
      .def("has_table", &self_t::has_table)
      .def("has_series", &self_t::has_series)
      .def("is_glo_quant", &self_t::is_glo_quant)
      .def("get_list_item", &self_t::get_list_item)
      .def("get_number_of_elements", &self_t::get_number_of_elements)
      .def("get_table", py::overload_cast<>(&self_t::get_table), internal)
      .def("get_extr_min", py::overload_cast<>(&self_t::get_extr_min, py::const_))
      .def("get_extr_min", py::overload_cast<int>(&self_t::get_extr_min, py::const_))
      .def("get_extr_max", py::overload_cast<>(&self_t::get_extr_max, py::const_))
      .def("get_extr_max", py::overload_cast<int>(&self_t::get_extr_max, py::const_))
      .def("get_extr_tmin", py::overload_cast<>(&self_t::get_extr_tmin, py::const_))
      .def("get_extr_tmin", py::overload_cast<int>(&self_t::get_extr_tmin, py::const_))
      .def("get_extr_tmax", py::overload_cast<>(&self_t::get_extr_tmax, py::const_))
      .def("get_extr_tmax", py::overload_cast<int>(&self_t::get_extr_tmax, py::const_))
      .def("get_extr_min_pipe", &self_t::get_extr_min_pipe)
      .def("get_extr_max_pipe", &self_t::get_extr_max_pipe)
      .def("get_extr_tmin_pipe", &self_t::get_extr_tmin_pipe)
      .def("get_extr_tmax_pipe", &self_t::get_extr_tmax_pipe)
      .def("is_input", &self_t::is_input)
      .def("get_unit_dim", &self_t::get_unit_dim)
      .def("get_spec_status", &self_t::get_spec_status)
      .def("get_species_number", &self_t::get_species_number)
      .def("__repr__",
           [](const self_t& self) { return "<TarnoProperty '" + self.get_description() + "'>"; });
}

// The connection getters return references, bound with internal so that the result keeps the
// component, and through it the case, alive.
void bind_component(py::class_<tarno_component, tarno_item>& component) {
  // The native default constructor always throws: no object is made.
  component.def(py::init<>())
      .def("get_connected_node", &tarno_component::get_connected_node, internal)
      .def(
          "get_connected_sigline",
          [](tarno_component& self, int point, strict_bool input_side) {
            // The strict_bool is unwrapped here, so input_side must be exactly True or False;
            // point is passed on as given, with no range check in this binding.
            return self.get_connected_sigline(point, input_side.value);
          },
          internal)
      .def("get_physcomp_type", &tarno_component::get_physcomp_type)
      .def("get_num_elements", &tarno_component::get_num_elements)
      .def("is_pipe", &tarno_component::is_pipe)
      .def("set_angle", &tarno_component::set_angle)
      .def("__repr__",
           [](const tarno_component& self) { return named("<TarnoComponent '", self); });
}

// No constructor is bound, so a script cannot make a table and gets one from
// TarnoProperty.get_table; has_data with no argument and with one text are told apart by argument
// count, and every table prints the same repr.
void bind_table(py::class_<tarno_table>& table) {
  using self_t = tarno_table;
  table.def("clear_table", &self_t::clear_table)
      .def("get_float_data", &self_t::get_float_data)
      .def("set_float_data", &self_t::set_float_data)
      .def("get_string_data", &self_t::get_string_data)
      .def("set_string_data", &self_t::set_string_data)
      .def("get_descriptions", &self_t::get_descriptions)
      .def("get_table_types", &self_t::get_table_types)
      .def("get_key", &self_t::get_key)
      .def("get_float_column", &self_t::get_float_column)
      .def("set_float_column", &self_t::set_float_column)
      .def("get_string_column", &self_t::get_string_column)
      .def("set_string_column", &self_t::set_string_column)
      .def("get_index", &self_t::get_index)
      .def("has_data", py::overload_cast<>(&self_t::has_data, py::const_))
      .def("has_data", py::overload_cast<std::string>(&self_t::has_data, py::const_))
      .def("is_modified", &self_t::is_modified)
      .def("__repr__", [](const self_t&) { return "<TarnoTable>"; });
}

// get_connected_components is bound to a free function taking the node as its first argument
// rather than to a member; with internal its result still keeps the node alive.
void bind_node(py::class_<tarno_node, tarno_item>& node) {
  node.def(py::init<>())
      .def("get_core_quants", &tarno_node::get_core_quants)
      .def("get_connected_components", &connected_components, internal)
      .def("__repr__", [](const tarno_node& self) { return named("<TarnoNode '", self); });
}

// A signal line's two ends are components, returned with internal so each keeps the line, and
// through it the case, alive.
void bind_sig_line(py::class_<tarno_sig_line, tarno_item>& line) {
  line.def(py::init<>())
      .def("get_signal_line_type", &tarno_sig_line::get_signal_line_type)
      .def("get_input_component", &tarno_sig_line::get_input_component, internal)
      .def("get_output_component", &tarno_sig_line::get_output_component, internal)
      .def("__repr__",
           [](const tarno_sig_line& self) { return named("<TarnoSignalLine '", self); });
}

}  // namespace

// Each derived class names TarnoItem as its base, and pybind11 refuses a base that is not yet
// registered, so TarnoItem must stay first; TarnoProperty and TarnoTable are registered with no
// base.
void init_items(py::module_& module) {
  // Each class is made and given its methods before the next is made, so a
  // signature names the classes registered before it by their Python names.
  py::class_<tarno_item> item(module, "TarnoItem");
  bind_item(item);
  py::class_<tarno_property> property(module, "TarnoProperty");
  bind_property(property);
  py::class_<tarno_component, tarno_item> component(module, "TarnoComponent");
  bind_component(component);
  py::class_<tarno_table> table(module, "TarnoTable");
  bind_table(table);
  py::class_<tarno_node, tarno_item> node(module, "TarnoNode");
  bind_node(node);
  py::class_<tarno_sig_line, tarno_item> line(module, "TarnoSignalLine");
  bind_sig_line(line);
}

}  // namespace pytarno
