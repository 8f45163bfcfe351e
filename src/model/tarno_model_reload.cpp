// Reading the case input again, all or nothing. The file is read whole into a
// staged model first, so that every read that can fail (a system call, a
// damaged group, an item the file names wrongly) fails before this model
// changes; the checks of the merge come next, and only then is anything
// taken over. A reload after another writer's save is how a script goes on
// after its save was refused: the items that save added come in, the
// unchanged items it deleted go, and the items this model made and never
// saved stay new. The refusal is lifted only once all of that is done. The
// file library reads whole columns from the file at every call, so the merge
// takes what it needs from the staged model's items, never from the file.

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "items/tarno_type_tag.h"
#include "model/case_life/case_claims.h"
#include "model/case_life/held_case.h"
#include "model/tarno_model.h"

namespace {

const std::string species_tank_key = "TNK1_MS2";

bool is_species_tank(const tarno_component& component) {
  return component.get_class_sort_key() == species_tank_key;
}

int stride_of(tarno_component& component) {
  return component.contains_property("Composition 1 1")
             ? component.get_number_of_connnect_points() + component.get_num_elements() - 1
             : 0;
}

bool any_new_node(const tarno_component& component) {
  const auto records = component.get_node_records();
  return std::any_of(records.begin(), records.end(),
                     [](const auto& record) { return record.second->is_new(); });
}

bool any_new_line(const tarno_component& component) {
  for (bool input_side : {true, false}) {
    const auto records = component.get_sigline_records(input_side);
    if (std::any_of(records.begin(), records.end(),
                    [](const auto& record) { return record.second->is_new(); })) {
      return true;
    }
  }
  return false;
}

// A link to an item made here is an edit of this model as much as a value is.
bool linked_to_new(const tarno_component& component) {
  return any_new_node(component) || any_new_line(component);
}

bool linked_to_new(const tarno_node& node) {
  const auto components = node.get_connected_components();
  return std::any_of(components.begin(), components.end(),
                     [](const tarno_component* component) { return component->is_new(); });
}

bool linked_to_new(const tarno_sig_line& line) {
  for (const tarno_component* end : {line.get_output_component(), line.get_input_component()}) {
    if (end != nullptr && end->is_new()) {
      return true;
    }
  }
  return false;
}

// A loaded signal line always counts as modified: only a link to an item made
// here tells that this model changed it.
bool changed_here(tarno_sig_line& line) {
  return linked_to_new(line);
}

template <typename Item>
bool changed_here(Item& item) {
  return item.is_modified() || linked_to_new(item);
}

bool same_class(const tarno_item& a, const tarno_item& b) {
  return a.get_class_sort_key() == b.get_class_sort_key();
}

}  // namespace

tarno_model::tarno_model(const staged_read&, const tarno_model& live)
    : type_tag(tarno_type_tag(_object_name)), held(std::make_unique<held_case>(this)) {
  bin_dir = live.bin_dir;
  definitions = live.definitions;
  max_species = live.max_species;
  given_case_path = live.given_case_path;
  case_location = live.case_location;
  input_file = vobex_file(live.input_file.get_filename());
  output_file = vobex_file(live.output_file.get_filename());
  // Shares the image of the live model's open input file: what it reads
  // here is in memory for the live model's own readers afterwards.
  input_file.open('r');
  try {
    std::vector<int> counter(1);
    input_file.get_int_element("CASE_INFORMATION", "Next_seq_nr", 1, 1, 1, counter);
    next_seq_nr = counter[0];
    read_physical_comp();
    read_nodes();
    read_control_comp();
    read_signal_lines();
    saved_counter = std::max(next_seq_nr, highest_item_number());
    read_input_pass();
  } catch (...) {
    close_quietly();
    throw;
  }
}

// What the merge of a staged reading does to the live model, planned and
// checked in full before the first change.
class tarno_model::reload_merge {
 public:
  reload_merge(tarno_model& live, tarno_model& staged, bool another_file)
      : live_(live), staged_(staged), another_file_(another_file) {
    plan(live.ctrl_comps, staged.ctrl_comps, live.free_ctrl_numbers, ctrl_);
    plan(live.phys_comps, staged.phys_comps, live.free_phys_numbers, phys_);
    plan(live.nodes, staged.nodes, live.free_node_numbers, nodes_);
    plan(live.sig_lines, staged.sig_lines, live.free_line_numbers, lines_);
    check_names(phys_, staged.phys_comps, live.phys_comp_names);
    check_names(nodes_, staged.nodes, live.node_names);
    check_species();
    check_counter();
    note_node_links();
  }

  static void release_input_file(tarno_model& model) noexcept {
    try {
      if (model.input_file.is_open()) {
        model.input_file.close();
      }
    } catch (...) {
      // Only read through: nothing of the model was written to it.
    }
    case_claims::release(&model);
  }

  // Nothing here reads the file or checks anything the plan did not.
  void apply() {
    if (another_file_) {
      forget_unstored_deletions();
    }
    rekey_new_items();
    remove_lines();
    remove_components(live_.ctrl_comps, ctrl_.gone, false);
    remove_components(live_.phys_comps, phys_.gone, true);
    remove_nodes();
    take_components(live_.ctrl_comps, staged_.ctrl_comps, ctrl_.added, false);
    take_components(live_.phys_comps, staged_.phys_comps, phys_.added, true);
    take_nodes();
    take_lines();
    take_settings();
    take_node_inputs();
    take_phys_inputs();
    take_ctrl_inputs();
    connect_nodes();
    fill_sensor_lists();
    if (another_file_) {
      // Keys the other writer handed out are in the file: new keys start
      // beyond them, as they would after an open of that file.
      live_.next_seq_nr = std::max(live_.next_seq_nr, staged_.next_seq_nr);
      live_.saved_counter = std::max(live_.saved_counter, staged_.saved_counter);
    }
  }

 private:
  struct kind_plan {
    std::vector<std::string> gone;     // live items the file no longer holds
    std::vector<std::string> added;    // items of the file this model lacks
    std::vector<std::string> rekeyed;  // new items whose key the file holds
  };

  template <typename Map>
  void plan(Map& live, Map& staged, const std::vector<int>& deleted_here, kind_plan& out) {
    for (auto& [key, item] : live) {
      auto found = staged.find(key);
      if (item.is_new()) {
        // Its key was this model's next one, and the other's too: never
        // stored, it takes one beyond the other's keys.
        if (found != staged.end()) {
          out.rekeyed.push_back(key);
        }
        continue;
      }
      if (found != staged.end() && same_class(item, found->second) && !at_gone_end(item)) {
        continue;
      }
      if (changed_here(item)) {
        throw std::runtime_error(item.get_complete_name_spec() + " - " + key +
                                 " was changed in this model and deleted from " + path() +
                                 " by another save since this model read it");
      }
      out.gone.push_back(key);
    }
    for (auto& [key, item] : staged) {
      auto found = live.find(key);
      const bool kept = found != live.end() && !found->second.is_new() &&
                        same_class(found->second, item) && !at_gone_end(found->second);
      // Only a number this model had stored names the file's item: one made
      // and deleted here since may be the other's key for its own item.
      const bool deleted =
          item.get_key() <= live_.saved_counter &&
          std::find(deleted_here.begin(), deleted_here.end(), item.get_key()) != deleted_here.end();
      if (!kept && !deleted) {
        out.added.push_back(key);
      }
    }
  }

  // A line whose end goes (its component of another class now) goes too: it
  // is read again from the file, attached to the component that took over.
  bool at_gone_end(const tarno_sig_line& line) const {
    for (const tarno_component* end : {line.get_output_component(), line.get_input_component()}) {
      if (end != nullptr && (is_gone(ctrl_, *end) || is_gone(phys_, *end))) {
        return true;
      }
    }
    return false;
  }
  bool at_gone_end(const tarno_item&) const { return false; }
  static bool is_gone(const kind_plan& kind, const tarno_item& item) {
    return std::find(kind.gone.begin(), kind.gone.end(), item.get_key_as_string()) !=
           kind.gone.end();
  }

  // Two items of one name would make lookups by name find either.
  template <typename Map, typename Names>
  void check_names(const kind_plan& kind, Map& staged, const Names& names) const {
    for (const std::string& key : kind.added) {
      const std::string name = staged.at(key).get_complete_name_spec();
      auto held = names.find(name);
      if (held == names.end()) {
        continue;
      }
      const std::string holder = held->second->get_key_as_string();
      if (std::find(kind.gone.begin(), kind.gone.end(), holder) == kind.gone.end()) {
        throw std::runtime_error(name + " - " + holder +
                                 " has the name of an item that another save stored in " + path() +
                                 " since this model read it");
      }
    }
  }

  void check_species() const {
    int count = live_.species_count;
    for (const std::string& key : phys_.gone) {
      count -= is_species_tank(live_.phys_comps.at(key)) ? 1 : 0;
    }
    for (const std::string& key : phys_.added) {
      count += is_species_tank(staged_.phys_comps.at(key)) ? 1 : 0;
    }
    if (count > live_.max_species) {
      throw std::runtime_error("Number of different species is greater than the maximum which is " +
                               std::to_string(live_.max_species));
    }
  }

  // The first number a new item may take: beyond every key of both.
  int first_free_number() const {
    return std::max({live_.next_seq_nr, live_.highest_item_number(), staged_.saved_counter});
  }

  void check_counter() const {
    const std::size_t items = live_.phys_comps.size() + live_.ctrl_comps.size() +
                              live_.nodes.size() + live_.sig_lines.size();
    if (static_cast<long long>(first_free_number()) + static_cast<long long>(items) >= INT_MAX) {
      throw std::runtime_error("Key counter of the case cannot grow beyond " +
                               std::to_string(INT_MAX));
    }
  }

  std::string path() const { return live_.input_file.get_filename(); }

  void rekey_new_items() {
    int counter = first_free_number();
    rekey(live_.phys_comps, phys_.rekeyed, 'H', counter);
    rekey(live_.ctrl_comps, ctrl_.rekeyed, 'C', counter);
    rekey(live_.nodes, nodes_.rekeyed, 'N', counter);
    rekey(live_.sig_lines, lines_.rekeyed, 'S', counter);
    live_.next_seq_nr = std::max(live_.next_seq_nr, counter);
  }

  // The object stays where it is (links and script references hold it); only
  // its key and map entry change.
  template <typename Map>
  void rekey(Map& map, const std::vector<std::string>& keys, char letter, int& counter) {
    for (const std::string& key : keys) {
      std::string fresh;
      do {
        ++counter;
        fresh = letter + format_sequence_number(counter);
      } while (map.contains(fresh));
      auto entry = map.extract(key);
      entry.mapped().set_comp_key(counter);
      entry.key() = fresh;
      map.insert(std::move(entry));
      if (letter == 'S') {
        std::replace(live_.sig_line_keys.begin(), live_.sig_line_keys.end(), key, fresh);
      }
    }
  }

  void remove_lines() {
    for (const std::string& key : lines_.gone) {
      auto found = live_.sig_lines.find(key);
      live_.detach_line(found->second);
      std::erase(live_.sig_line_keys, key);
      live_.retire_item(live_.sig_lines, found);
      --live_.num_sig_lines;
    }
  }

  void remove_components(component_map& map, const std::vector<std::string>& gone, bool physical) {
    for (const std::string& key : gone) {
      auto found = map.find(key);
      tarno_component& component = found->second;
      for (const auto& [point, node] : component.get_node_records()) {
        node->disconnect(component);
      }
      // Its lines went with it in the file, and were removed above.
      if (physical) {
        live_.phys_comp_names.erase(component.get_complete_name_spec());
        live_.species_count -= is_species_tank(component) ? 1 : 0;
        live_.species_stride -= stride_of(component);
        --live_.num_phys_comps;
      } else {
        --live_.num_ctrl_comps;
      }
      live_.retire_item(map, found);
    }
  }

  void remove_nodes() {
    for (const std::string& key : nodes_.gone) {
      auto found = live_.nodes.find(key);
      tarno_node& node = found->second;
      for (tarno_component* component : node.get_connected_components()) {
        try {
          component->disconnect(node);
        } catch (const std::invalid_argument&) {
          // Listed at the node only: nothing to undo at the component.
        }
      }
      live_.node_names.erase(node.get_complete_name_spec());
      --live_.num_nodes;
      live_.retire_item(live_.nodes, found);
    }
  }

  // The staged objects move over whole; their links into the staged model
  // are dropped and made again by connect_nodes and take_lines.
  void take_components(component_map& map, component_map& staged,
                       const std::vector<std::string>& added, bool physical) {
    for (const std::string& key : added) {
      auto taken = map.insert(staged.extract(key)).position;
      tarno_component& component = taken->second;
      for (const auto& [point, node] : component.get_node_records()) {
        component.disconnect(point);
      }
      for (bool input_side : {true, false}) {
        for (const auto& [point, line] : component.get_sigline_records(input_side)) {
          component.disconnect(point, input_side);
        }
      }
      if (physical) {
        component.set_number_of_species(&live_.species_count);
        live_.phys_comp_names.emplace(component.get_complete_name_spec(), &component);
        live_.species_count += is_species_tank(component) ? 1 : 0;
        live_.species_stride += stride_of(component);
        ++live_.num_phys_comps;
      } else {
        ++live_.num_ctrl_comps;
      }
    }
  }

  void take_nodes() {
    for (const std::string& key : nodes_.added) {
      tarno_node& node = live_.nodes.insert(staged_.nodes.extract(key)).position->second;
      node.disconnect();
      live_.node_names.emplace(node.get_complete_name_spec(), &node);
      ++live_.num_nodes;
    }
  }

  void take_lines() {
    for (const std::string& key : lines_.added) {
      const tarno_sig_line& staged = staged_.sig_lines.at(key);
      const std::string sender = staged.get_output_component()->get_key_as_string();
      const std::string receiver = staged.get_input_component()->get_key_as_string();
      tarno_sig_line& line =
          live_.sig_lines.insert(staged_.sig_lines.extract(key)).position->second;
      ++live_.num_sig_lines;
      if (live_.attach_loaded_line(line, sender, receiver)) {
        live_.sig_line_keys.push_back(key);
      } else {
        // An end this model deleted: the line goes too, its cell freed at
        // the next save.
        live_.drop_loaded_line(key);
      }
    }
  }

  // The file's node of each point of each component, by key, noted before
  // the staged objects move.
  void note_node_links() {
    for (auto* map : {&staged_.phys_comps, &staged_.ctrl_comps}) {
      for (const auto& [key, component] : *map) {
        for (const auto& [point, node] : component.get_node_records()) {
          node_links_[key].emplace_back(point, node->get_key_as_string());
        }
      }
    }
  }

  // Units, case-wide variables, modes and options, and the storage index as
  // the file holds them; in place, so that references to them stay valid.
  void take_settings() {
    live_.possible_units = staged_.possible_units;
    live_.case_units = staged_.case_units;
    live_.unit_group = staged_.unit_group;
    live_.set_unit_factors();
    for (auto& [description, variable] : staged_.glob_vars) {
      live_.glob_vars[description] = std::move(variable);
    }
    for (auto& [name, flag] : staged_.mode_options) {
      live_.mode_options[name] = std::move(flag);
    }
    live_.unnamed_view_bits = staged_.unnamed_view_bits;
    live_.table_meta = std::move(staged_.table_meta);
    live_.table_cell_count = staged_.table_cell_count;
    live_.numcolumn_cell_count = staged_.numcolumn_cell_count;
    live_.charcolumn_cell_count = staged_.charcolumn_cell_count;
    live_.tables_indexed = staged_.tables_indexed;
    live_.numcolumns_indexed = staged_.numcolumns_indexed;
    live_.charcolumns_indexed = staged_.charcolumns_indexed;
  }

  static void take_table(tarno_table& to, tarno_table& from) {
    for (const std::string& description : to.get_descriptions()) {
      tarno_table_data* column = to.get_table_data(description);
      const tarno_table_data* read = from.get_table_data(description);
      if (column == nullptr || read == nullptr) {
        continue;
      }
      column->key = read->key;
      column->float_data = read->float_data;
      column->string_data = read->string_data;
    }
    to.set_modified(false);
  }

  // The input properties of one kind as the loader read them into from;
  // for components (HIS) only the values of the common and operational
  // records, and the action table apart.
  static void take_properties(tarno_item& to, tarno_item& from, tarno_property_types kind) {
    for (auto& [description, property] : to) {
      if (property.get_property_type() != kind || !from.contains_property(description)) {
        continue;
      }
      tarno_property& read = from.get_property(description);
      property.set_group_index(read.get_group_index());
      const char field = property.get_property_spec_inp_fld();
      if (field == 'C' || field == 'I' || field == 'R') {
        const char code = property.get_property_spec_code();
        if (kind != HIS || code == 'C' || code == 'O') {
          property.set_spec_status(read.get_spec_status());
          if (read.get_spec_status()) {
            property.set_scalar(read.get_scalar_float());
          }
        }
        if (kind == HIS) {
          property.set_modified(false);
        }
        continue;
      }
      if (kind == HIS && description == "Action table") {
        continue;
      }
      take_table(property.get_table(), read.get_table());
    }
  }

  static void take_texts(tarno_item& to, tarno_item& from) {
    to.set_comment(from.get_comment());
    to.set_date_mod(from.get_date_mod());
    to.set_sequence_number(from.get_sequence_number());
    to.set_user_name(from.get_user_name());
  }

  void take_node_inputs() {
    for (auto& [key, node] : live_.nodes) {
      auto read = staged_.nodes.find(key);
      if (node.is_new() || read == staged_.nodes.end()) {
        continue;
      }
      take_texts(node, read->second);
      node.set_group_index(read->second.get_group_index());
      take_properties(node, read->second, NIS);
    }
  }

  void take_phys_inputs() {
    const std::vector<float> case_values =
        live_.phys_comps.empty() ? std::vector<float>() : live_.get_globvar_hcs();
    for (auto& [key, component] : live_.phys_comps) {
      component.set_number_of_species(&live_.species_count);
      auto found = staged_.phys_comps.find(key);
      if (component.is_new() || found == staged_.phys_comps.end()) {
        continue;
      }
      tarno_component& read = found->second;
      component.set_oper_index(read.get_oper_index());
      component.set_com_index(read.get_com_index());
      take_texts(component, read);
      if (component.is_pipe()) {
        component.set_material_name(read.get_material_name());
      }
      component.set_model_name(read.get_model_name());
      component.set_ref_id(read.get_ref_id());
      component.set_angle(read.get_angle_rad());
      component.set_flipped(read.get_is_flipped());
      component.set_comp_num(read.get_comp_num());
      component.set_group_index(read.get_group_index());
      take_properties(component, read, HIS);
      if (component.has_action_table() && read.has_action_table()) {
        take_table(component.get_property("Action table").get_table(),
                   read.get_property("Action table").get_table());
        component.set_use_action_table(read.is_action_table_used());
      }
      take_element_count(component, read, case_values);
    }
  }

  // As the loader: a disused pipe keeps the stored count, another one is
  // recalculated from its inputs just taken.
  static void take_element_count(tarno_component& component, tarno_component& read,
                                 const std::vector<float>& case_values) {
    const int stored = read.get_stored_num_elements();
    component.set_stored_num_elements(stored);
    if (component.is_pipe() && component.is_disused()) {
      component.set_num_elements(stored);
    } else if (component.is_pipe()) {
      component.recalculate_hcs(case_values);
      if (component.get_num_elements() == 0) {
        component.set_num_elements(stored);
      }
    }
  }

  void take_ctrl_inputs() {
    for (auto& [key, component] : live_.ctrl_comps) {
      auto found = staged_.ctrl_comps.find(key);
      if (component.is_new() || found == staged_.ctrl_comps.end()) {
        continue;
      }
      tarno_component& read = found->second;
      take_texts(component, read);
      component.set_ref_id(read.get_ref_id());
      component.set_angle(read.get_angle_rad());
      component.set_flipped(read.get_is_flipped());
      component.set_comp_num(read.get_comp_num());
      component.set_group_index(read.get_group_index());
      take_properties(component, read, CIS);
    }
  }

  // A point that holds a node in memory keeps it, as at a second input pass
  // of the loader; the components taken over are joined to their nodes here.
  void connect_nodes() {
    for (auto& [key, links] : node_links_) {
      tarno_component* component = live_.find_any_component(key);
      if (component == nullptr || component->is_new()) {
        continue;
      }
      for (const auto& [point, node_key] : links) {
        auto node = live_.nodes.find(node_key);
        if (node == live_.nodes.end() || component->is_node_connected(point)) {
          continue;
        }
        component->connect(node->second, point);
        node->second.connect(*component);
      }
    }
  }

  void fill_sensor_lists() {
    for (auto& [key, component] : live_.ctrl_comps) {
      if (!component.is_new() && component.get_class_sort_key() == "SENSOR") {
        live_.fill_loaded_sensor_list(component);
      }
    }
  }

  // Numbers of items made and deleted here since the last read or save were
  // never stored: under the other's counter they may be its items' keys,
  // whose cells the next save must not free.
  void forget_unstored_deletions() {
    for (auto* numbers : {&live_.free_phys_numbers, &live_.free_ctrl_numbers,
                          &live_.free_node_numbers, &live_.free_line_numbers}) {
      std::erase_if(*numbers, [this](int number) { return number > live_.saved_counter; });
    }
  }

  tarno_model& live_;
  tarno_model& staged_;
  const bool another_file_;
  kind_plan lines_, ctrl_, phys_, nodes_;
  std::unordered_map<std::string, std::vector<std::pair<int, std::string>>> node_links_;
};

void tarno_model::reload_input() {
  const bool was_open = input_file.is_open();
  case_identity read;
  try {
    // Taken here, kept only below: a reload that fails notes nothing.
    read = held->take_note(input_file.get_filename());
    const bool another_file = reread_input_file();
    tarno_model staged(staged_read{}, *this);
    reload_merge merge(*this, staged, another_file);
    merge.apply();
  } catch (...) {
    // A closed model stays closed: it holds no claim on the case either.
    if (!was_open) {
      reload_merge::release_input_file(*this);
    }
    throw;
  }
  reset_read_items();
  // The file is this model's only now that all of it was read.
  held->keep_note(read);
  held->forget_refusal();
}

void tarno_model::reset_read_items() {
  modified = false;
  // Items made here keep their marks: the next save writes them whole.
  for (auto* map : {&phys_comps, &ctrl_comps}) {
    for (auto& [key, component] : *map) {
      if (!component.is_new()) {
        component.reset_modified();
      }
    }
  }
  for (auto& [key, node] : nodes) {
    if (!node.is_new()) {
      node.reset_modified();
    }
  }
  for (auto& [description, variable] : glob_vars) {
    variable.set_modified(false);
  }
}
