// Putting a case's memory back after a failed save. A save clears the new
// and modified flags of what it wrote, gives new items cells and new table
// columns storage keys, and frees the cells of deleted items; when it fails,
// the file's image forgets its writes, so memory must forget them too, or the
// retry would skip what never reached the file.

#include "model/tarno_model_save_state.h"

#include <type_traits>

namespace {

bool is_table_field(const tarno_property& property) {
  const char field = property.get_property_spec_inp_fld();
  return field == 'N' || field == 'S' || field == 'T';
}

}  // namespace

void tarno_model::save_state::keep_property(tarno_property& property, bool always) {
  const bool table = is_table_field(property);
  if (!always && !property.is_modified()) {
    return;
  }
  property_flags flags{&property, property.is_modified(), false, {}};
  if (table) {
    const tarno_table& values = property.get_table();
    flags.table_modified = values.is_modified();
    for (const std::string& column : values.get_descriptions()) {
      flags.column_keys.emplace_back(column, values.get_key(column));
    }
  }
  properties.push_back(std::move(flags));
}

void tarno_model::save_state::restore_property(const property_flags& flags) {
  // A table property's own flag cannot be read apart from its table's; the
  // writers only ask for the two together, which this keeps.
  flags.property->set_modified(flags.modified);
  if (!is_table_field(*flags.property)) {
    return;
  }
  tarno_table& table = flags.property->get_table();
  table.set_modified(flags.table_modified);
  for (const auto& [column, key] : flags.column_keys) {
    table.set_key(column, key);
  }
}

void tarno_model::save_state::keep_table(tarno_table& table) {
  if (!kept_tables.insert(&table).second) {
    return;
  }
  table_flags flags{&table, table.is_modified(), {}};
  for (const std::string& column : table.get_descriptions()) {
    flags.column_keys.emplace_back(column, table.get_key(column));
  }
  tables.push_back(std::move(flags));
}

bool tarno_model::save_state::touched(tarno_item& item) {
  return touched(item, item.is_new(), item.is_modified());
}

bool tarno_model::save_state::touched(tarno_item& item, bool is_new, bool modified) {
  return is_new || modified || item.properties.may_have_changed();
}

template <typename Map>
void tarno_model::save_state::keep_items(Map& map,
                                         std::vector<typename Map::value_type*>* touched_list,
                                         std::vector<bool>* modified_list) {
  for (auto& entry : map) {
    auto& item = entry.second;
    const bool is_new = item.is_new();
    // Asked once: the test walks the properties of a changed item.
    const bool modified = item.is_modified();
    if (touched_list != nullptr && touched(item, is_new, modified)) {
      touched_list->push_back(&entry);
      if (modified_list != nullptr) {
        modified_list->push_back(modified);
      }
    } else if constexpr (std::is_same_v<typename Map::mapped_type, tarno_component>) {
      if (touched_list != nullptr && !item.is_num_elements_stored()) {
        untouched_unstored_counts.push_back(&item);
      }
    }
    if (!is_new && !modified) {
      continue;
    }
    tarno_component* component = dynamic_cast<tarno_component*>(&item);
    items.push_back({&item, component, is_new, modified, item.get_group_index(),
                     item.get_oper_index(), item.get_com_index(),
                     component != nullptr ? component->get_comp_num() : 0});
    for (auto& [description, property] : item) {
      keep_property(property, false);
    }
  }
}

tarno_model::save_state tarno_model::capture_save_state() {
  save_state state;
  state.keep_items(phys_comps, &state.touched_phys, &state.phys_modified);
  state.keep_items(ctrl_comps, nullptr);
  state.keep_items(nodes, &state.touched_nodes);
  state.keep_items(sig_lines, nullptr);
  for (auto* settings : {&glob_vars, &mode_options}) {
    for (auto& [description, property] : *settings) {
      state.keep_property(property, true);
    }
  }
  state.next_seq_nr = next_seq_nr;
  state.modified = modified;
  state.free_node_numbers = free_node_numbers;
  state.free_ctrl_numbers = free_ctrl_numbers;
  state.free_phys_numbers = free_phys_numbers;
  state.free_line_numbers = free_line_numbers;
  return state;
}

void tarno_model::restore_save_state(save_state& state) {
  try {
    input_file.discard_changes();
  } catch (const std::exception&) {
    // The save's own failure is the one to report. The library dropped the
    // writes with the image; it is read again before the file is used.
    input_image_lost = true;
  }
  for (const save_state::item_flags& kept : state.items) {
    kept.item->set_new(kept.is_new);
    kept.item->set_modified(kept.modified);
    kept.item->set_group_index(kept.group_index);
    kept.item->set_oper_index(kept.oper_index);
    kept.item->set_com_index(kept.com_index);
    if (kept.component != nullptr) {
      kept.component->set_comp_num(kept.comp_num);
    }
  }
  for (const save_state::property_flags& kept : state.properties) {
    save_state::restore_property(kept);
  }
  for (const save_state::table_flags& kept : state.tables) {
    kept.table->set_modified(kept.modified);
    for (const auto& [column, key] : kept.column_keys) {
      kept.table->set_key(column, key);
    }
  }
  next_seq_nr = state.next_seq_nr;
  modified = state.modified;
  free_node_numbers = std::move(state.free_node_numbers);
  free_ctrl_numbers = std::move(state.free_ctrl_numbers);
  free_phys_numbers = std::move(state.free_phys_numbers);
  free_line_numbers = std::move(state.free_line_numbers);
  // Indexed again from the file at the next use, as after a close.
  tables_indexed = numcolumns_indexed = charcolumns_indexed = false;
  table_meta.clear();
}
