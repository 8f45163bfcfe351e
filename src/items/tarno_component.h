#ifndef TARNO_ITEMS_TARNO_COMPONENT_H_
#define TARNO_ITEMS_TARNO_COMPONENT_H_

#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "items/tarno_item.h"

class tarno_node;
class tarno_sig_line;

// A physical (hydraulic) or control component of a case. Both constructors
// take the class data from the process-wide definitions database, which a
// case must have loaded; a class sort key it knows as neither physical nor
// control class is refused with invalid_argument.
//
// Connection points run from 1: hydraulic points 1 to the point count, the
// control connection point at count + 1, and for a control component its
// input and output channels. The connection records hold non-owning pointers
// to nodes and lines of the same case; copies point to the same items. The case
// model decides which connections to make; the operations here keep the
// records and refuse what one component can tell is wrong.
class tarno_component : public tarno_item {
 public:
  // (point, node), by increasing point, one per point.
  using node_records = std::vector<std::pair<int, tarno_node*>>;
  using sigline_map = std::multimap<int, tarno_sig_line*>;

  // Largest pipe element count the element lists are sized for; a larger
  // count would take gigabytes per component.
  static constexpr int max_pipe_elements = 1000000;

  // Always runtime_error "Invalid call to default constructor of tarno_component".
  tarno_component();
  // Case form: every component the case model reads or adds.
  tarno_component(int key, std::string class_name, std::string class_sort_key,
                  std::string name_prefix, std::string name, tarno_type item_type,
                  std::string physcomp_type, std::string type_name);
  // Definition form: a class prototype. For a physical class the given
  // property map is replaced by the class's definitions.
  tarno_component(std::string class_sort_key, std::string name_prefix, tarno_type item_type,
                  std::string physcomp_type, int num_common_specs, int num_oper_specs, int num_hcs,
                  int number_of_connect_points, bool controlable,
                  std::vector<std::string> core_quants,
                  std::unordered_map<std::string, tarno_property> properties,
                  std::string ctrl_input_type, std::string type_name, std::string default_mask,
                  std::string convert2component);
  tarno_component(const tarno_component&) = default;
  tarno_component(tarno_component&&) = default;
  tarno_component& operator=(const tarno_component&) = default;
  tarno_component& operator=(tarno_component&&) = default;
  ~tarno_component() override = default;

  std::string get_physcomp_type() const { return physcomp_type; }
  void set_physcomp_type(std::string type) { physcomp_type = std::move(type); }
  int get_num_common_specs() const { return num_common_specs; }
  int get_num_oper_specs() const { return num_oper_specs; }
  int get_num_hcs() const { return num_hcs; }
  int get_num_elements() const { return num_elements; }
  // Radians, as the case file stores them. A change marks the item modified,
  // so that the next save writes it.
  void set_angle(float radians);
  float get_angle_rad() const { return angle; }
  // Degrees, in single precision.
  float get_angle() const;
  // A change marks the item modified.
  void set_flipped(bool flag);
  bool get_is_flipped() const { return flipped; }
  void set_comp_num(int number) { comp_num = number; }
  int get_comp_num() const { return comp_num; }
  void set_ctrl_input_type(std::string type) { ctrl_input_type = std::move(type); }
  std::string get_ctrl_input_type() const { return ctrl_input_type; }
  int get_number_of_connnect_points() const { return number_of_connect_points; }
  bool is_controlable() const { return controlable; }
  int get_num_input_channels() const { return num_input_channels; }
  int get_num_output_channels() const { return num_output_channels; }
  void set_max_input_channels(std::vector<int> limits) { max_input_channels = std::move(limits); }
  void set_min_input_channels(std::vector<int> limits) { min_input_channels = std::move(limits); }
  void set_input_channel_type(std::vector<std::string> types) {
    input_channel_types = std::move(types);
  }
  void set_output_channel_type(std::vector<std::string> types) {
    output_channel_types = std::move(types);
  }

  bool is_pipe() const;
  // Stores n and sizes the element lists of the point-less global quantities.
  // n below 0 or above max_pipe_elements is refused (runtime_error) before
  // anything changes.
  void set_num_elements(int n);
  // The element count that the case file holds for this component, kept by
  // the case model; 0, as the count itself, until the model reads or writes
  // one. A count recalculated from case-wide values differs from it until a
  // save stores the new one.
  int get_stored_num_elements() const { return stored_num_elements; }
  void set_stored_num_elements(int n) { stored_num_elements = n; }
  bool is_num_elements_stored() const { return num_elements == stored_num_elements; }
  // Code of a connection point; a point outside the codes is refused with the
  // "greater then" message of get_connected_node.
  std::string get_core_quants(int point) const;
  // Channels run from 1 to the channel count (and the filled limits);
  // invalid_argument "<complete name> has only <count>" otherwise.
  int get_min_input_channels(int channel) const;
  int get_max_input_channels(int channel) const;
  // invalid_argument "<complete name> has only <count> and not <channel>".
  std::string get_input_channel_type(int channel);
  std::string get_output_channel_type(int channel);
  // Pipes only; at most 24 characters.
  void set_material_name(std::string text) override;

  // Records a node at a point; a point that has one keeps it. Marks modified
  // even then. invalid_argument "Invalid connection: ..." for a node of
  // another kind or a control component other than a sensor.
  void connect(tarno_node& node, int point);
  // Records a line at a point, receiving side when input_side. Marks modified.
  void connect(tarno_sig_line& line, int point, bool input_side);
  void disconnect(int point);
  // invalid_argument "Node is not connected to this component".
  void disconnect(tarno_node& node);
  void disconnect(int point, bool input_side);
  // Removes that line's record only. invalid_argument "signal line <complete
  // name> is not connected to this component".
  void disconnect(tarno_sig_line& line);
  bool is_node_connected(int point);
  bool is_sigline_connected(int point, bool input_side);
  tarno_node& get_connected_node(int point);
  std::vector<tarno_sig_line*> get_connected_sigline(int point, bool input_side);
  // The point at which the item (matched by complete name) is recorded:
  // nodes first, then receiving lines, then sending lines. runtime_error
  // "<item> not connected to component <this>" when none.
  int get_connect_point(tarno_item& item);
  // Every node record (point, node), by increasing point, and every line
  // record of one side in point and recorded order: for callers that must
  // find or undo all of them.
  std::vector<std::pair<int, tarno_node*>> get_node_records() const;
  std::vector<std::pair<int, tarno_sig_line*>> get_sigline_records(bool input_side) const;
  // Sets the choice list of this sensor's "Quantity" (created when missing)
  // to what it can measure at that point of the measured component or node.
  void fill_sensor_list(tarno_component measured, int point);
  void fill_sensor_list(tarno_node measured);

  // Pipe geometry: derived profile columns and "Length" brought up to date
  // for the selected "Geometry input". A profile whose input columns differ
  // in length is refused as check_profile refuses it, before any change.
  void fill_profile_table();
  // What fill_profile_table checks before it rebuilds the profile from the
  // input columns of the selected mode: runtime_error (see
  // check_profile_lengths) when they differ in length. Columns may differ
  // while a script sets them one by one; only their use is refused.
  void check_profile();
  // runtime_error "<complete name> has profile columns of unequal length: "
  // followed by each column and its number of rows ("X-distance 4, Height
  // 3") when the named "Profile" columns differ in length; changes nothing.
  void check_profile_lengths(const std::vector<std::string>& columns);
  // The input columns of "Profile" in a geometry input mode: none in
  // "Length" mode (its profile is derived) and in any other mode.
  static std::vector<std::string> profile_input_columns(const std::string& mode);
  // Converts the profile for a new geometry input mode and selects it.
  // runtime_error "<complete name> is not a pipe" for other components.
  void change_profile_tab(std::string new_mode);
  // Flow area of the rectangle or circle; runtime_error when a dimension is
  // not filled in or the component has no cross-section.
  float get_area();
  // Computes the calculated specifications through calc_hcs_c from the
  // inputs and the case-wide calculation values (9 values; fewer is
  // invalid_argument). Results above 0 are stored; others leave the value.
  // mark_changes false: the results are stored as values read (a load), so
  // their modified flags stay as they are.
  void recalculate_hcs(const std::vector<float>& case_values, bool mark_changes = true);

 private:
  void initialize();
  void initialize_physical();
  void initialize_control();
  void size_pointless_quantities(int n);
  int channel_count(int count, std::size_t filled) const;
  // Inline: a route or a save asks for the nodes of every component.
  tarno_node* node_at(int point) const {
    if (point == 1 || point == 2) {
      return end_nodes[point - 1];
    }
    for (const auto& [at, node] : further_nodes) {
      if (at == point) {
        return node;
      }
    }
    return nullptr;
  }
  // Visits (point, node) by increasing point until visit returns true;
  // whether it did.
  template <class Visit>
  bool visit_nodes(Visit visit) const {
    for (int point = 1; point <= 2; ++point) {
      if (end_nodes[point - 1] != nullptr && visit(point, end_nodes[point - 1])) {
        return true;
      }
    }
    for (const auto& [point, node] : further_nodes) {
      if (visit(point, node)) {
        return true;
      }
    }
    return false;
  }
  void check_point(int point) const;
  bool two_point_profile_due();
  void fill_two_point_profile();
  void fill_lh_profile(tarno_table& table);
  void fill_xyz_profile(tarno_table& table);
  void fill_xyz_dif_profile(tarno_table& table);
  bool convert_profile(const std::string& current, const std::string& new_mode);

  std::string physcomp_type;
  int num_common_specs = 0;
  int num_oper_specs = 0;
  int num_hcs = 0;
  float angle = 0.0F;
  int num_elements = 0;
  int stored_num_elements = 0;
  std::vector<int> max_input_channels;
  std::vector<int> min_input_channels;
  std::vector<std::string> input_channel_types;
  std::vector<std::string> output_channel_types;
  sigline_map input_siglines;
  sigline_map output_siglines;
  std::string ctrl_input_type;
  int number_of_connect_points = 1;
  // The nodes at points 1 and 2, which most components have, held beside
  // the point count, so that looking them up touches no other memory (a
  // route or a save asks for them on every component); those of further
  // points by increasing point.
  std::array<tarno_node*, 2> end_nodes{};
  node_records further_nodes;
  bool controlable = false;
  int comp_num = -999;
  int num_input_channels = 0;
  int num_output_channels = 0;
  bool flipped = false;
};

#endif  // TARNO_ITEMS_TARNO_COMPONENT_H_
