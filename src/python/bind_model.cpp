// The Python class of a case. A TarnoModel always owns its case; every item,
// property and table it hands out refers into the case and keeps the
// TarnoModel alive. Items that leave the case are detached from their
// wrappers by the case's removal listener (stale_wrappers.h).

#include "python/casters.h"
// casters.h first: every use of a caster below must see the module's own.
#include "python/bindings.h"
#include "python/snapshot_iterator.h"
#include "python/split_copies.h"

namespace py = pybind11;

namespace pytarno {
namespace {

constexpr auto internal = py::return_value_policy::reference_internal;
using self_t = tarno_model;

void bind_life_cycle(py::class_<tarno_model>& model) {
  model.def(py::init(&open_case))
      .def(
          "__iter__",
          [](py::object self) {
            return make_snapshot_iterator<tarno_model, tarno_component>(self);
          },
          py::keep_alive<0, 1>())
      .def("initialize", &self_t::initialize)
      .def("close", &self_t::close)
      .def("save_model_input", &self_t::save_model_input)
      .def("reload_input", &self_t::reload_input)
      // The member binds the case's own item of the argument's key, and
      // refuses a property no item of the case holds: no link of this case's
      // results is left in an object the case does not clear.
      .def("read_component_output", &self_t::read_component_output)
      .def("read_prop_output", &self_t::read_prop_output)
      .def("read_node_output", &self_t::read_node_output)
      .def("reload_output", &self_t::reload_output)
      .def("set_modified", [](self_t& self, strict_bool flag) { self.set_modified(flag.value); })
      .def("is_modified", &self_t::is_modified);
}

void bind_lookups(py::class_<tarno_model>& model) {
  model.def("get_component", &self_t::get_component, internal)
      .def("get_property", &self_t::get_property, internal)
      .def("get_node", &self_t::get_node, internal)
      .def("get_components_name_with_keyword", &self_t::get_components_name_with_keyword)
      .def("get_components_with_keyword", &self_t::get_components_with_keyword, internal)
      .def("get_nodes_with_keyword", &self_t::get_nodes_with_keyword, internal)
      .def("get_node_names_with_keyword", &self_t::get_node_names_with_keyword)
      .def("get_num_time_steps", &self_t::get_num_time_steps)
      // The member appends to its directions; the script's list stays as it was.
      .def(
          "get_route",
          [](self_t& self, std::string keyword, std::vector<int> directions) {
            return self.get_route(std::move(keyword), directions);
          },
          internal)
      .def("get_all_pipes", &self_t::get_all_pipes, internal)
      .def("get_all_components", &self_t::get_all_components, internal)
      .def("get_all_components_str", &self_t::get_all_components_str)
      .def("get_all_nodes", &self_t::get_all_nodes, internal)
      .def("get_all_nodes_str", &self_t::get_all_nodes_str);
}

void bind_editing(py::class_<tarno_model>& model) {
  using position = std::vector<float>;
  model.def("new_tarno_case", &self_t::new_tarno_case)
      .def("add_component", py::overload_cast<std::string, position>(&self_t::add_component),
           internal)
      .def("add_component",
           py::overload_cast<std::string, position, std::string>(&self_t::add_component), internal)
      // By reference, so that the member never receives a null pointer.
      .def(
          "add_component",
          [](self_t& self, tarno_component& source, position at) -> tarno_component& {
            return self.add_component(&source, std::move(at));
          },
          internal)
      .def("add_node", py::overload_cast<std::string, position>(&self_t::add_node), internal)
      .def("delete_component", &self_t::delete_component)
      .def("delete_node", &self_t::delete_node)
      .def("delete_sig_line", &self_t::delete_sig_line)
      .def("connect",
           py::overload_cast<tarno_component&, int, tarno_component&, int>(&self_t::connect),
           internal)
      .def("connect", py::overload_cast<tarno_component&, int, tarno_node&>(&self_t::connect))
      .def("merge_nodes", &self_t::merge_nodes)
      .def("disconnect", py::overload_cast<tarno_component&, int>(&self_t::disconnect))
      .def("disconnect",
           [](self_t& self, tarno_component& component, int channel, strict_bool input_side) {
             self.disconnect(component, channel, input_side.value);
           });
}

void bind_case_data(py::class_<tarno_model>& model) {
  model.def("get_tarnobin", &self_t::get_tarnobin)
      .def("get_case_path", &self_t::get_case_path)
      .def("re_calculate_hcs", &self_t::re_calculate_hcs)
      // The interpreter lock stays held while a program runs.
      .def("run_steady", &self_t::run_steady)
      .def("run_unsteady", &self_t::run_unsteady)
      .def("get_time_steps", &self_t::get_time_steps)
      .def("copy_all_from_model", &self_t::copy_all_from_model)
      .def("load_steady_messages", &self_t::load_steady_messages)
      .def("load_unsteady_messages", &self_t::load_unsteady_messages)
      .def("get_tarno_version", &self_t::get_tarno_version)
      .def("add_data_from_template_file", &self_t::add_data_from_template_file)
      .def("upgrade_model", &self_t::upgrade_model)
      .def("get_current_dim", &self_t::get_current_dim)
      .def("validate_model_input", &self_t::validate_model_input)
      .def("validate_connectivity", &self_t::validate_connectivity)
      // A copy by value: pybind11's copy rule would hand back the live
      // wrapper of the case's node instead. The copy's component links point
      // into the case, so it keeps the case alive.
      .def(
          "split_pipe",
          [](self_t& self, tarno_component& pipe, float location) {
            return split_node_copy(self, self.split_pipe(pipe, location));
          },
          py::keep_alive<0, 1>())
      .def("merge_pipes", &self_t::merge_pipes)
      .def("get_number_of_species", &self_t::get_number_of_species)
      .def("get_possible_ctrl_comp_type", &self_t::get_possible_ctrl_comp_type)
      .def("get_possible_node_type", &self_t::get_possible_node_type)
      .def("get_possible_phys_comp_type", &self_t::get_possible_phys_comp_type)
      .def("__repr__",
           [](const self_t& self) { return "<TarnoModel object: " + self.get_case_path() + ">"; });
}

}  // namespace

std::unique_ptr<tarno_model> open_case(const std::string& case_path,
                                       const std::string& bin_directory) {
  auto model = std::make_unique<tarno_model>(case_path, bin_directory);
  model->set_removal_listener(&wrapper_retirer());
  return model;
}

void init_model(py::module_& module) {
  // Methods in the order scripts see them listed.
  py::class_<tarno_model> model(module, "TarnoModel");
  bind_life_cycle(model);
  bind_lookups(model);
  bind_editing(model);
  bind_case_data(model);
}

}  // namespace pytarno
