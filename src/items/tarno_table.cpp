#include "items/tarno_table.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "items/tarno_object_names.h"
#include "items/tarno_stored_text.h"
#include "items/tarno_type_tag.h"

// Constant-initialised, so tables built by other static initialisers get
// their tag from a ready text.
constinit std::string_view tarno_table::_object_name = tarno_object_names::table;

namespace {

bool is_text(const tarno_table_data& data) {
  return data.table_type == 'S';
}

std::size_t row_count(const tarno_table_data& data) {
  return std::max(data.string_data.size(), data.float_data.size());
}

// Refused like the item texts over their fields, before anything changes.
void check_texts(const std::string& column, const std::vector<std::string>& values) {
  for (const std::string& value : values) {
    if (value.size() > tarno_table::text_value_width) {
      throw std::length_error("Text of column " + column + " is longer than " +
                              std::to_string(tarno_table::text_value_width) +
                              " characters: " + value);
    }
  }
}

std::vector<std::string> stored_texts(std::vector<std::string> values) {
  for (std::string& value : values) {
    value = tarno_stored_text(std::move(value));
  }
  return values;
}

}  // namespace

tarno_table::tarno_table() : type_tag(tarno_type_tag(_object_name)), modified(false) {}

bool tarno_table::is_modified() const {
  return modified;
}

void tarno_table::set_modified(bool modified_flag) {
  modified = modified_flag;
  if (modified_flag) {
    changes.note();
  }
}

std::uint64_t tarno_table::trn_get_hash() const {
  return type_tag;
}

tarno_table_data& tarno_table::column_of(const std::string& column) {
  auto found = columns.find(column);
  if (found == columns.end()) {
    throw std::invalid_argument(column + " not in table");
  }
  return found->second;
}

const tarno_table_data& tarno_table::column_of(const std::string& column) const {
  auto found = columns.find(column);
  if (found == columns.end()) {
    throw std::invalid_argument(column + " not in table");
  }
  return found->second;
}

void tarno_table::add_column(std::string description, std::string unit, std::string key,
                             char table_type, int index, int column_number,
                             std::string related_property, char spec_code) {
  auto found = columns.find(description);
  if (found != columns.end()) {
    found->second.related_properties.push_back(std::move(related_property));
    found->second.key = std::move(key);
    return;
  }
  tarno_table_data data{};
  data.unit = std::move(unit);
  data.key = std::move(key);
  data.table_type = table_type;
  data.index = index;
  data.column_number = column_number;
  data.spec_code = spec_code;
  if (!related_property.empty()) {
    data.related_properties.push_back(std::move(related_property));
  }
  // Reserve first so a failed insertion leaves the order list untouched.
  descriptions.reserve(descriptions.size() + 1);
  columns.emplace(description, std::move(data));
  descriptions.push_back(std::move(description));
}

std::vector<std::string> tarno_table::get_descriptions() const {
  return descriptions;
}

bool tarno_table::has_description(std::string column) const {
  return columns.count(column) != 0;
}

std::vector<char> tarno_table::get_table_types() const {
  std::vector<char> types;
  types.reserve(descriptions.size());
  for (const auto& name : descriptions) {
    types.push_back(is_text(columns.at(name)) ? 'S' : 'F');
  }
  return types;
}

bool tarno_table::is_string_column(std::string column) const {
  return is_text(column_of(column));
}

char tarno_table::get_table_type(std::string column) const {
  return column_of(column).table_type;
}

int tarno_table::get_index(std::string column) const {
  return column_of(column).index;
}

int tarno_table::get_col_num(std::string column) const {
  return column_of(column).column_number;
}

char tarno_table::get_spec_code(std::string column) const {
  return column_of(column).spec_code;
}

std::string tarno_table::get_unit(std::string column) const {
  return column_of(column).unit;
}

std::string tarno_table::get_key(std::string column) const {
  return column_of(column).key;
}

std::vector<std::string> tarno_table::get_related_prop(std::string column) const {
  return column_of(column).related_properties;
}

void tarno_table::set_key(std::string column, std::string key) {
  column_of(column).key = std::move(key);
}

void tarno_table::set_keys(std::string key) {
  for (auto& entry : columns) {
    entry.second.key = key;
  }
}

tarno_table_data* tarno_table::get_table_data(std::string column) {
  return &column_of(column);
}

const tarno_table_data* tarno_table::get_table_data(std::string column) const {
  return &column_of(column);
}

std::vector<float> tarno_table::get_float_column(std::string column) const {
  const tarno_table_data& data = column_of(column);
  if (is_text(data)) {
    throw std::runtime_error(column + " is not a float collumn");
  }
  return data.float_data;
}

void tarno_table::set_float_column(std::string column, std::vector<float> values) {
  tarno_table_data& data = column_of(column);
  if (is_text(data)) {
    throw std::runtime_error(column + " is not a float collumn");
  }
  data.float_data = std::move(values);
  mark_modified();
}

float* tarno_table::get_float_column_pnt(std::string column) {
  tarno_table_data& data = column_of(column);
  if (is_text(data)) {
    throw std::runtime_error(column + " is not a float column");
  }
  if (data.float_data.empty()) {
    throw std::runtime_error(column + " has no data");
  }
  return data.float_data.data();
}

std::vector<std::string> tarno_table::get_string_column(std::string column) const {
  const tarno_table_data& data = column_of(column);
  if (!is_text(data)) {
    throw std::runtime_error(column + " is not a string collumn");
  }
  return data.string_data;
}

void tarno_table::set_string_column(std::string column, std::vector<std::string> values) {
  tarno_table_data& data = column_of(column);
  if (!is_text(data)) {
    throw std::runtime_error(column + " is not a string collumn");
  }
  check_texts(column, values);
  data.string_data = stored_texts(std::move(values));
  mark_modified();
}

bool tarno_table::has_data(std::string column) const {
  const tarno_table_data& data = column_of(column);
  return is_text(data) ? !data.string_data.empty() : !data.float_data.empty();
}

bool tarno_table::has_data() const {
  return std::any_of(descriptions.begin(), descriptions.end(),
                     [this](const std::string& name) { return has_data(name); });
}

std::size_t tarno_table::count_columns(bool text_columns) const {
  return static_cast<std::size_t>(std::count_if(
      columns.begin(), columns.end(),
      [text_columns](const auto& entry) { return is_text(entry.second) == text_columns; }));
}

std::vector<std::vector<float>> tarno_table::get_float_data() const {
  std::vector<std::vector<float>> data;
  for (const auto& name : descriptions) {
    const tarno_table_data& column = columns.at(name);
    if (!is_text(column)) {
      data.push_back(column.float_data);
    }
  }
  return data;
}

void tarno_table::set_float_data(std::vector<std::vector<float>> data) {
  const std::size_t needed = count_columns(false);
  if (data.size() < needed) {
    throw std::invalid_argument("Table has " + std::to_string(needed) + " float columns, " +
                                std::to_string(data.size()) + " given");
  }
  std::size_t k = 0;
  for (const auto& name : descriptions) {
    tarno_table_data& column = columns.at(name);
    if (!is_text(column)) {
      column.float_data = std::move(data[k++]);
    }
  }
  mark_modified();
}

std::vector<std::vector<std::string>> tarno_table::get_string_data() const {
  std::vector<std::vector<std::string>> data;
  for (const auto& name : descriptions) {
    const tarno_table_data& column = columns.at(name);
    if (is_text(column)) {
      data.push_back(column.string_data);
    }
  }
  return data;
}

void tarno_table::set_string_data(std::vector<std::vector<std::string>> data) {
  const std::size_t needed = count_columns(true);
  if (data.size() < needed) {
    throw std::invalid_argument("Table has " + std::to_string(needed) + " string columns, " +
                                std::to_string(data.size()) + " given");
  }
  std::size_t k = 0;
  for (const auto& name : descriptions) {
    if (is_text(columns.at(name))) {
      check_texts(name, data[k++]);
    }
  }
  k = 0;
  for (const auto& name : descriptions) {
    tarno_table_data& column = columns.at(name);
    if (is_text(column)) {
      column.string_data = stored_texts(std::move(data[k++]));
    }
  }
  mark_modified();
}

void tarno_table::clear_table() {
  for (auto& entry : columns) {
    entry.second.string_data.clear();
    entry.second.float_data.clear();
  }
  mark_modified();
}

bool tarno_table::check_table() const {
  // Without a first column there is nothing that could pass.
  if (descriptions.empty()) {
    return false;
  }
  const tarno_table_data& first = columns.at(descriptions.front());
  const std::size_t rows = row_count(first);
  if (rows == 0) {
    return false;
  }
  for (const auto& name : descriptions) {
    if (row_count(columns.at(name)) != rows) {
      return false;
    }
  }
  if (first.table_type == 'T') {
    const std::vector<float>& x = first.float_data;
    for (std::size_t i = 1; i < x.size(); ++i) {
      if (x[i] < x[i - 1]) {
        return false;
      }
    }
  }
  return true;
}

void tarno_table::copy_table(tarno_table other) {
  for (const auto& name : descriptions) {
    if (!other.has_description(name)) {
      continue;
    }
    if (is_text(columns.at(name))) {
      set_string_column(name, other.get_string_column(name));
    } else {
      set_float_column(name, other.get_float_column(name));
    }
  }
}

void tarno_table::mark_modified() {
  modified = true;
  changes.note();
}
