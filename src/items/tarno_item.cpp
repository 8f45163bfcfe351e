/*
 * Holds one item's identity (key, names, class sort key, kind) together with its text fields,
 * keywords, messages and property map. Texts are checked against fixed widths and stored as
 * tarno_stored_text. Most setters of stored fields raise the item's own modified flag; is_modified
 * also asks the properties, but only when the map reports it may have changed. reset_modified
 * clears the item's flag, the properties' flags and the map's change record together. The key text
 * is the kind letter followed by a zero-padded number, and keywords are checked against the length
 * of the list text the case file stores.
 */
#include "items/tarno_item.h"

#include <stdexcept>
#include <utility>

#include "items/tarno_object_names.h"
#include "items/tarno_stored_text.h"
#include "items/tarno_type_tag.h"

// Constant-initialised, so items built by other static initialisers get their
// tag from a ready text.
constinit const std::string_view tarno_item::_object_name = tarno_object_names::item;

namespace {

// Key of an item built by the second constructor; get_key_as_string writes it as "Unrefrnc"
// instead of digits.
constexpr int no_key = -999;
// Compared with the list text length plus one, so the joined keyword text may be at most 49
// characters.
constexpr std::size_t keyword_budget = 50;

// Limits equal the widths of the case file elements that store the texts.
void check_length(const std::string& text, std::size_t limit, const std::string& message) {
  if (text.size() > limit) {
    throw std::length_error(message);
  }
}

std::string longer_than(std::size_t limit) {
  return "String is longer than " + std::to_string(limit) + " characters";
}

// The first character of the key text; 'X' is reached only by a value outside the four
// enumerators.
char kind_letter(tarno_type kind) {
  switch (kind) {
    case tarno_type::physical:
      return 'H';
    case tarno_type::control:
      return 'C';
    case tarno_type::node:
      return 'N';
    case tarno_type::signal_line:
      return 'S';
  }
  return 'X';
}

bool is_table_field(char field) {
  return field == 'N' || field == 'S' || field == 'T';
}

// Length of the keyword list text of the case file: the keywords joined by
// single blanks, each in double quotes when any holds a blank.
std::size_t keyword_text_length(const std::vector<std::string>& keywords) {
  if (keywords.empty()) {
    return 0;
  }
  bool quoted = false;
  // Starts with one blank between each pair of keywords. Example: "a b" and "c" give 1 + 3 + 1 =
  // 5; the blank in "a b" quotes both, adding 2 * 2 for 9, the length of "a b" and "c" each in
  // quotes with a blank between.
  std::size_t length = keywords.size() - 1;
  for (const std::string& keyword : keywords) {
    quoted = quoted || keyword.find(' ') != std::string::npos;
    length += keyword.size();
  }
  return quoted ? length + 2 * keywords.size() : length;
}

}  // namespace

// Keyed item: default_mask and convert2component stay default-constructed.
tarno_item::tarno_item(int key, std::string class_name, std::string class_sort_key,
                       std::string name_prefix, std::string name, tarno_type item_type,
                       std::string type_name)
    : type_tag(tarno_type_tag(_object_name)),
      item_type(item_type),
      name(std::move(name)),
      key(key),
      class_sort_key(std::move(class_sort_key)),
      class_name(std::move(class_name)),
      name_prefix(std::move(name_prefix)),
      type_name(std::move(type_name)) {}

// Unkeyed item: key is no_key, and name and class_name stay empty until set.
tarno_item::tarno_item(std::string class_sort_key, std::string name_prefix, tarno_type item_type,
                       std::string default_mask, std::string convert2component,
                       std::string type_name)
    : type_tag(tarno_type_tag(_object_name)),
      item_type(item_type),
      key(no_key),
      class_sort_key(std::move(class_sort_key)),
      name_prefix(std::move(name_prefix)),
      default_mask(std::move(default_mask)),
      convert2component(std::move(convert2component)),
      type_name(std::move(type_name)) {}

tarno_type tarno_item::get_item_type() const {
  return item_type;
}

void tarno_item::set_name(std::string new_name) {
  // The length is checked before anything changes, so a rejected name leaves the item untouched
  // and unmarked.
  check_length(new_name, 128, "String is longer than 128 characters: " + new_name);
  // Held as stored, the name a script set is the one lookups find before and
  // after a reopen.
  name = tarno_stored_text(std::move(new_name));
  modified = true;
}

void tarno_item::set_class_name(const std::string& new_class_name) {
  class_name = new_class_name;
}

void tarno_item::set_comp_key(int new_key) {
  key = new_key;
}

int tarno_item::get_key() const {
  return key;
}

int tarno_item::get_sequence_number() const {
  return sequence_number;
}

int tarno_item::get_group_index() {
  return group_index;
}

int tarno_item::get_com_index() {
  return com_index;
}

int tarno_item::get_oper_index() {
  return oper_index;
}

bool tarno_item::is_disused() const {
  return disused;
}

// Compares the text as given; the trailing NULs that add_keyword strips are not stripped here, so
// such a text finds no match.
bool tarno_item::has_keyword(std::string keyword) const {
  for (const std::string& present : keywords) {
    if (present == keyword) {
      return true;
    }
  }
  return false;
}

// Only the first equal keyword is erased; when none is equal, invalid_argument names the item and
// the list stays unchanged.
void tarno_item::remove_keyword(std::string keyword) {
  for (auto it = keywords.begin(); it != keywords.end(); ++it) {
    if (*it == keyword) {
      keywords.erase(it);
      modified = true;
      return;
    }
  }
  throw std::invalid_argument(get_complete_name_spec() + " has no keyword " + keyword);
}

void tarno_item::clear_keywords() {
  if (!keywords.empty()) {
    keywords.clear();
    modified = true;
  }
}

// The item's own flag answers first. Property flags count only for HIS properties, and table flags
// only for properties whose input field is a table kind.
bool tarno_item::is_modified() {
  if (modified) {
    return true;
  }
  if (!properties.may_have_changed()) {
    return false;
  }
  for (auto& [description, property] : properties) {
    if (property.get_property_type() == HIS && property.is_modified()) {
      return true;
    }
    if (is_table_field(property.get_property_spec_inp_fld()) &&
        property.get_table().is_modified()) {
      return true;
    }
  }
  return false;
}

bool tarno_item::is_new() const {
  return new_flag;
}

bool tarno_item::is_action_table_used() {
  if (!has_action_table()) {
    throw std::runtime_error("Component has no action table");
  }
  return use_action_table;
}

bool tarno_item::has_action_table() const {
  return properties.contains("Action table");
}

// Marks the item modified even when the flag already has this value.
void tarno_item::set_disused(bool flag) {
  disused = flag;
  modified = true;
  // Only these kinds carry result series.
  for (auto& [description, property] : properties) {
    tarno_property_types type = property.get_property_type();
    if (type == GLOQUANT || type == HOS || type == COS || type == NOS) {
      property.set_disused(flag);
    }
  }
}

void tarno_item::add_keyword(std::string keyword) {
  // Trailing NULs are padding: the last keyword of an unquoted list text
  // loses them in the case file. Blanks force the quotes, which keep them.
  // The list text splits at quotes (or blanks) and drops empty and one-blank
  // pieces: such keywords would not come back from the case file.
  std::string held = keyword.substr(0, keyword.find_last_not_of('\0') + 1);
  if (held.find_first_not_of(' ') == std::string::npos || held.find('"') != std::string::npos) {
    throw std::invalid_argument(get_complete_name_spec() + ": keyword \"" + keyword +
                                "\" is empty, blank or holds a double quote");
  }
  // Measured on a copy, so a keyword over the budget leaves the list and the modified flag
  // unchanged.
  std::vector<std::string> grown = keywords;
  grown.push_back(held);
  if (keyword_text_length(grown) + 1 > keyword_budget) {
    throw std::runtime_error("size of keywords exceeds limit of 50 characters");
  }
  keywords.push_back(std::move(held));
  modified = true;
}

void tarno_item::set_modified(bool flag) {
  modified = flag;
}

// The change record is cleared only after every property's flag is reset, so a later is_modified
// call skips the scan.
void tarno_item::reset_modified() {
  if (properties.may_have_changed()) {
    // A table kind's flag clears its table's too; a table never made has
    // no flag to clear.
    for (auto& [description, property] : properties) {
      property.set_modified(false);
    }
    properties.clear_changes();
  }
  modified = false;
}

// Clears only the map's change record; property flags and the item's own flag stay as they are.
void tarno_item::note_properties_reset() {
  // Asked first: the question links properties the store has not linked yet.
  if (properties.may_have_changed()) {
    properties.clear_changes();
  }
}

void tarno_item::set_new(bool flag) {
  new_flag = flag;
}

void tarno_item::set_use_action_table(bool flag) {
  if (!has_action_table()) {
    throw std::runtime_error("Component has no action table");
  }
  use_action_table = flag;
  modified = true;
}

void tarno_item::set_comment(std::string text) {
  // Each limit equals the width of the case file element that stores that text.
  check_length(text, 50, "Comment is longer than 50 characters: " + text);
  comment = tarno_stored_text(std::move(text));
  modified = true;
}

void tarno_item::set_user_name(std::string text) {
  check_length(text, 24, "String is longer than 24 characters: " + text);
  user_name = tarno_stored_text(std::move(text));
  modified = true;
}

void tarno_item::set_date_mod(std::string text) {
  check_length(text, 17, longer_than(17));
  date_mod = tarno_stored_text(std::move(text));
  modified = true;
}

void tarno_item::set_model_name(std::string text) {
  // Checked before the length, so a non-physical item always gets the runtime_error.
  if (item_type != tarno_type::physical) {
    throw std::runtime_error("Only physical components have a model name field");
  }
  check_length(text, 24, longer_than(24));
  model_name = tarno_stored_text(std::move(text));
  modified = true;
}

void tarno_item::set_ref_id(std::string text) {
  check_length(text, 120, longer_than(120));
  ref_id = tarno_stored_text(std::move(text));
  modified = true;
}

// The item refuses every material name; get_material_name still returns the stored field.
void tarno_item::set_material_name(std::string /*text*/) {
  throw std::runtime_error(get_complete_name_spec() + " is not a pipe");
}

void tarno_item::set_sequence_number(int number) {
  sequence_number = number;
  modified = true;
}

void tarno_item::set_group_index(int index) {
  group_index = index;
}

void tarno_item::set_com_index(int index) {
  com_index = index;
}

void tarno_item::set_oper_index(int index) {
  oper_index = index;
}

std::string tarno_item::get_key_as_string() const {
  if (key == no_key) {
    return "Unrefrnc";
  }
  // The key is widened before negation so that INT_MIN negates without overflow. Example: key 42
  // on a physical item gives "0000042" and then "H0000042".
  std::string digits = std::to_string(key < 0 ? -static_cast<long long>(key) : key);
  // Negative keys leave one position for the sign: -5 pads to "000005" and becomes "H-000005".
  // Longer numbers are never cut, so 12345678 gives "H12345678".
  const std::size_t room = key < 0 ? 6 : 7;
  if (digits.size() < room) {
    digits.insert(0, room - digits.size(), '0');
  }
  // The sign takes the first of the seven positions, as in the keys formed
  // from the counter; a longer negative key is written whole.
  if (key < 0) {
    digits.insert(0, 1, '-');
  }
  return kind_letter(item_type) + digits;
}

std::string tarno_item::get_name() const {
  return name;
}

std::string tarno_item::get_name_prefix() const {
  return name_prefix;
}

std::string tarno_item::get_complete_name_spec() const {
  return name_prefix + " " + name;
}

std::string tarno_item::get_class_sort_key() const {
  return class_sort_key;
}

std::string tarno_item::get_comp_type() const {
  return comp_type;
}

std::string tarno_item::get_comment() const {
  return comment;
}

std::string tarno_item::get_user_name() const {
  return user_name;
}

std::string tarno_item::get_date_mod() const {
  return date_mod;
}

std::string tarno_item::get_model_name() const {
  return model_name;
}

std::string tarno_item::get_ref_id() const {
  return ref_id;
}

std::string tarno_item::get_material_name() const {
  return material_name;
}

std::vector<std::string> tarno_item::get_keywords() const {
  return keywords;
}

std::vector<float> tarno_item::get_position() const {
  return position;
}

void tarno_item::set_position(const std::vector<float>& new_position) {
  position = new_position;
  modified = true;
}

std::string tarno_item::get_class_name() {
  return class_name;
}

void tarno_item::add_message(std::string text, char type, float time) {
  messages.push_back(tarno_message{std::move(text), type, time});
}

// This vector and those from get_message_time and get_message_type follow the same order, so equal
// indexes describe the same message.
std::vector<std::string> tarno_item::get_messages() {
  std::vector<std::string> texts;
  texts.reserve(messages.size());
  for (const tarno_message& message : messages) {
    texts.push_back(message.text);
  }
  return texts;
}

std::vector<float> tarno_item::get_message_time() {
  std::vector<float> times;
  times.reserve(messages.size());
  for (const tarno_message& message : messages) {
    times.push_back(message.time);
  }
  return times;
}

std::vector<char> tarno_item::get_message_type() {
  std::vector<char> types;
  types.reserve(messages.size());
  for (const tarno_message& message : messages) {
    types.push_back(message.type);
  }
  return types;
}

std::vector<tarno_message> tarno_item::get_all_messages() const {
  return messages;
}

void tarno_item::clear_messages() {
  messages.clear();
}

std::string tarno_item::get_default_mask() const {
  return default_mask;
}

void tarno_item::set_default_mask(std::string mask) {
  default_mask = std::move(mask);
}

void tarno_item::set_convert2component(std::string target) {
  convert2component = std::move(target);
}

std::string tarno_item::get_type_name() const {
  return type_name;
}

int tarno_item::get_number_of_species() const {
  // Reads through the pointer given to set_number_of_species each time it is called, so the result
  // follows that int; 0 while no pointer is set.
  return number_of_species != nullptr ? *number_of_species : 0;
}

void tarno_item::set_number_of_species(int* count) {
  number_of_species = count;
}

// Counts only HOS, COS and NOS properties; GLOQUANT properties, which set_disused also marks, are
// not counted.
int tarno_item::get_number_of_outputs() {
  int count = 0;
  for (const auto& [description, property] : properties) {
    tarno_property_types type = property.get_property_type();
    if (type == HOS || type == COS || type == NOS) {
      ++count;
    }
  }
  return count;
}

std::string tarno_item::get_convert2component() const {
  return convert2component;
}

std::uint64_t tarno_item::trn_get_hash() const {
  // The tag built in both constructors from _object_name.
  return type_tag;
}

std::vector<tarno_property*> tarno_item::get_all_properties() {
  // Holds pointers to the map's own properties in map order, so changes made through them change
  // this item's properties.
  std::vector<tarno_property*> all;
  all.reserve(properties.size());
  for (auto& [description, property] : properties) {
    all.push_back(&property);
  }
  return all;
}
