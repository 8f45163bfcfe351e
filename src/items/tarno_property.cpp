/*
 * Holds one property of an item. The definition part (description, postfix, limits, choices, view
 * bits, codes) sits in a shared fixed_part, while the value, flags, unit factor and an on-demand
 * table belong to each property. Writes to the fixed part go through own_fixed, which clones the
 * part while it is shared. Scalar setters apply the minimum check of input types and set the
 * specified flag. set_scalar and the modified setters also note the change mark, which own_table
 * and bind_changes pass on to the table.
 */
#include "items/tarno_property.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "items/tarno_object_names.h"
#include "items/tarno_text_to_float.h"
#include "items/tarno_type_tag.h"

// Constant-initialised, so properties built by other static initialisers get
// their tag from a ready text.
constinit std::string_view tarno_property::_object_name = tarno_object_names::property;

namespace {

// Marks a numeric input without a value: a definition whose default equals it starts unspecified.
constexpr float no_value = -999.0F;

struct postfix_type {
  std::string_view postfix;
  tarno_property_types type;
};

// Postfix texts that settype maps to types; a postfix not listed here leaves the type GLOQUANT.
constexpr postfix_type postfix_types[] = {
    {"HIS", HIS}, {"HCS", HCS}, {"HOS", HOS}, {"HOV", HOV}, {"CIS", CIS},   {"COS", COS},
    {"COV", COV}, {"NIS", NIS}, {"NOS", NOS}, {"NOV", NOV}, {"GLOV", GLOV}, {"MAO", MAO},
};

bool is_table_code(char field) {
  return field == 'N' || field == 'S' || field == 'T';
}

}  // namespace

// One empty fixed part shared by every default-constructed property; own_fixed clones it before
// any write, so it stays unchanged.
const std::shared_ptr<tarno_property::fixed_part>& tarno_property::default_fixed() {
  // Every default-constructed property starts from this one.
  static const std::shared_ptr<fixed_part> shared = std::make_shared<fixed_part>();
  return shared;
}

tarno_property::fixed_part& tarno_property::own_fixed() {
  // A use count above one means other properties share this part; cloning first keeps their
  // definition unchanged by this write.
  if (fixed.use_count() != 1) {
    fixed = std::make_shared<fixed_part>(*fixed);
  }
  return *fixed;
}

tarno_property::tarno_property()
    : fixed(default_fixed()),
      value(no_value),
      unit_factor(0.0F),
      group_index(0),
      number_of_elements(0),
      modified(0),
      specified(0),
      disused(0) {}

// A choice field ('C') counts as specified when its default is nonzero, since 0 names no choice;
// any other field counts as specified when its default differs from no_value. Example: a choice
// default of 2 is specified, a numeric default of -999 is not, and a numeric default of 0.0 is.
tarno_property::tarno_property(int index, std::string description, char spec_code, char input_field,
                               std::string tro_postfix, std::string unit_dim,
                               tarno_property_types type, std::string short_quant_name,
                               float default_value, float min_value, float max_value,
                               std::string list_dependency, int view_list_bits,
                               char input_type_code, int view_mask)
    : fixed(std::make_shared<fixed_part>(fixed_part{
          .choice_list = {},
          .description = std::move(description),
          .tro_postfix = std::move(tro_postfix),
          .unit_dim = std::move(unit_dim),
          .short_quant_name = std::move(short_quant_name),
          .list_dependency = std::move(list_dependency),
          .default_value = default_value,
          .min_value = min_value,
          .max_value = max_value,
          .index = index,
          .view_list_bits = view_list_bits,
          .view_mask = view_mask,
          .type = type,
          .spec_code = spec_code,
          .input_field = input_field,
          .input_type_code = input_type_code,
      })),
      value(default_value),
      unit_factor(0.0F),
      group_index(0),
      number_of_elements(0),
      modified(0),
      specified(input_field == 'C' ? default_value != 0.0F : default_value != no_value),
      disused(0) {}

std::uint64_t tarno_property::trn_get_hash() const {
  // The same for every property: not worth a member in each.
  return tarno_type_tag(_object_name);
}

bool tarno_property::is_table_field() const {
  return is_table_code(fixed->input_field);
}

bool tarno_property::is_checked_input() const {
  return fixed->type == HIS || fixed->type == CIS || fixed->type == NIS;
}

bool tarno_property::is_input() const {
  return is_checked_input();
}

bool tarno_property::is_output() const {
  return fixed->type == HOS || fixed->type == COS || fixed->type == NOS;
}

bool tarno_property::has_series() const {
  return fixed->type == GLOQUANT || is_output();
}

// Scalar types without a table field; a table-field HIS input holds a table and no scalar, and
// HCS, HOS, COS and NOS hold none.
bool tarno_property::has_scalar() const {
  switch (fixed->type) {
    case HIS:
    case HOV:
    case CIS:
    case COV:
    case NIS:
    case NOV:
    case GLOV:
    case MAO:
      return !is_table_field();
    default:
      return false;
  }
}

bool tarno_property::has_table() const {
  return is_table_field();
}

bool tarno_property::has_string() const {
  return fixed->input_field == 'C' || fixed->input_field == 'S';
}

bool tarno_property::is_glo_quant() const {
  return fixed->type == GLOQUANT;
}

void tarno_property::settype() {
  // Taken through own_fixed before the loop, so the postfix read below already comes from this
  // property's own part; the type stays GLOQUANT unless a listed postfix matches.
  tarno_property_types& kind = own_fixed().type;
  kind = GLOQUANT;
  for (const auto& entry : postfix_types) {
    if (fixed->tro_postfix == entry.postfix) {
      kind = entry.type;
      return;
    }
  }
}

float tarno_property::get_scalar_float() const {
  // Reading an unset value raises runtime_error rather than returning the no-value marker.
  if (!specified) {
    throw std::runtime_error(fixed->description + " has no input yet");
  }
  return value;
}

void tarno_property::set_scalar(float v) {
  load_scalar(v);
  mark_modified();
}

void tarno_property::load_scalar(float v) {
  // The default may sit below the minimum, so it stays accepted: with minimum 0 and default -999,
  // -999 is taken and -1 is refused. This path leaves the modified flag alone.
  if (is_checked_input() && v < fixed->min_value && v != fixed->default_value) {
    throw std::runtime_error(fixed->description + " value below minimum value");
  }
  value = v;
  specified = true;
}

void tarno_property::set_scalar_by_ref(float& v) {
  // Unlike load_scalar, this check makes no exception for the default value.
  if (is_checked_input() && v < fixed->min_value) {
    throw std::runtime_error("Value below minimum value");
  }
  value = v;
  specified = true;
  mark_modified();
}

void tarno_property::set_scalar(std::string text) {
  // Only checked inputs and GLOV properties with a choice field take text; for any other property
  // the call does nothing.
  if (!(is_checked_input() || fixed->type == GLOV) || fixed->input_field != 'C') {
    return;
  }
  const std::vector<std::string>& choice_list = fixed->choice_list;
  auto found = std::find(choice_list.begin(), choice_list.end(), text);
  // Positions are 1-based, and unknown text selects the first choice. With choices a, b, c: "c"
  // stores 3 and "z" stores 1.
  const auto position = found == choice_list.end() ? 1 : (found - choice_list.begin()) + 1;
  value = static_cast<float>(position);
  specified = true;
  mark_modified();
}

std::string tarno_property::get_selected_item() const {
  // Compared as a double before any integer conversion: NaN, infinities and
  // huge values name no choice.
  const std::vector<std::string>& choice_list = fixed->choice_list;
  // With at least two choices, a value of 2.7 gives trunc(1.7) = 1, the second choice; 0 and
  // values outside the list give an empty text.
  const double position = std::trunc(static_cast<double>(value) - 1.0);
  if (value == 0.0F || !(position >= 0.0 && position < static_cast<double>(choice_list.size()))) {
    return "";
  }
  return choice_list[static_cast<std::size_t>(position)];
}

std::string tarno_property::get_scalar_str() const {
  // Non-positive or NaN values and an empty choice list give an empty text before the choice
  // lookup.
  if (fixed->choice_list.empty() || !(value > 0.0F)) {
    return "";
  }
  return get_selected_item();
}

std::string tarno_property::get_list_item(int position) const {
  const std::vector<std::string>& choice_list = fixed->choice_list;
  if (position < 1 || static_cast<std::size_t>(position) > choice_list.size()) {
    return "";
  }
  return choice_list[static_cast<std::size_t>(position) - 1];
}

std::vector<int> tarno_property::get_view_list_numbers() const {
  std::vector<int> numbers;
  const auto bits = static_cast<std::uint32_t>(fixed->view_list_bits);
  // Bit i stands for list number i + 1: view bits 5 (binary 101) give {1, 3}.
  for (int bit = 0; bit < 32; ++bit) {
    if ((bits >> bit) & 1U) {
      numbers.push_back(bit + 1);
    }
  }
  return numbers;
}

tarno_table& tarno_property::get_table() {
  if (!is_table_field()) {
    throw std::runtime_error(fixed->description + " is not a table");
  }
  // Makes an empty table on first non-const access.
  return own_table();
}

const tarno_table& tarno_property::get_table() const {
  if (!is_table_field()) {
    throw std::runtime_error(fixed->description + " is not a table");
  }
  if (!table) {
    // A table never made is an empty one.
    static const tarno_table empty;
    return empty;
  }
  return *table;
}

bool tarno_property::is_modified() const {
  // A table edit counts as a change of the property even while its own flag is clear.
  return modified || (is_table_field() && table && table->is_modified());
}

void tarno_property::set_modified(bool flag) {
  // Clearing a clear flag writes nothing: the resets after a load or save
  // would otherwise dirty every property of the case.
  if (modified != flag) {
    modified = flag;
  }
  // Setting the flag notes the change mark; only setting makes a missing table, while clearing
  // reaches only an existing one.
  if (flag) {
    changes.note();
  }
  if (is_table_field() && (flag || table)) {
    own_table().set_modified(flag);
  }
}

void tarno_property::mark_modified() {
  modified = true;
  changes.note();
}

tarno_table& tarno_property::own_table() {
  // Linked on every use: an assignment may have brought an unlinked one.
  tarno_table& own = table.ensure();
  own.changes.bind(changes.get());
  return own;
}

void tarno_property::bind_changes(tarno_change_mark* mark) {
  changes.bind(mark);
  // An existing table is rebound too; a table made later is bound by own_table.
  if (table) {
    table->changes.bind(mark);
  }
}

void tarno_property::set_unit_factor(const unit_table& units, const unit_selection& selected) {
  unit_factor = unit_factor_of(units, selected, fixed->unit_dim);
}

float tarno_property::unit_factor_of(const unit_table& units, const unit_selection& selected,
                                     const std::string& dimension) {
  // No unit selected for the dimension means a factor of 1; a selected unit missing from the unit
  // table gives 0.
  auto unit = selected.find(dimension);
  if (unit == selected.end()) {
    return 1.0F;
  }
  auto table = units.find(dimension);
  if (table == units.end()) {
    return 0.0F;
  }
  auto factor = table->second.find(unit->second);
  return factor == table->second.end() ? 0.0F : factor->second;
}

void tarno_property::set_value_from_template(
    const std::pair<const std::string, tarno_prop_template>& entry) {
  const std::string& text = entry.second.value;
  // The table rows of the entry are not applied here: only properties with a scalar and a nonempty
  // value text take anything.
  if (!has_scalar() || text.empty()) {
    return;
  }
  if (fixed->input_field == 'C') {
    set_scalar(text);
    return;
  }
  // Only a number as a whole: "0,005" read as its prefix would set 0.
  std::optional<float> number = tarno_whole_text_to_float(text);
  if (!number) {
    // The one recoverable template fault: reported and skipped.
    std::cout << "invalid stof argument" << std::flush;
    return;
  }
  // set_scalar can still raise runtime_error for a value below the minimum.
  set_scalar(*number);
}

void tarno_property::copy_data(tarno_property source) {
  // get_scalar_float raises runtime_error for an unspecified source; copy_input passes only given
  // ones.
  if (source.has_scalar()) {
    set_scalar(source.get_scalar_float());
  } else if (source.fixed->input_field == 'C') {
    set_scalar(source.get_scalar_float());
    set_scalar(source.get_scalar_str());
  } else if (source.is_table_field()) {
    // A text column is a table like the numeric kinds: taking it through the
    // choice path would drop its rows from every copied item.
    own_table().copy_table(source.table ? std::move(*source.table) : tarno_table());
  }
}
