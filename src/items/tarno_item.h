#ifndef TARNO_ITEMS_TARNO_ITEM_H_
#define TARNO_ITEMS_TARNO_ITEM_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "items/tarno_message.h"
#include "items/tarno_prop_template.h"
#include "items/tarno_property.h"
#include "items/tarno_property_store.h"
#include "items/tarno_type.h"

// The polymorphic base of every network element of a case: kind, key and
// names, editing metadata with fixed text limits (the widths of the case file
// elements that store them), keywords, position, the properties keyed by
// description (owned by value), run messages and core quantities, and the
// flags that tell the case model what to write at the next save.
//
// Setters check first: a refused text or keyword changes nothing, not even
// the modified flag. Texts over their limit raise length_error, requests the
// item's kind or state forbids runtime_error, absent names invalid_argument.
// The species-count pointer is not owned; the case model that attaches it
// must outlive the item's use of it.
class tarno_item {
 public:
  // Iterates over pair<const tarno_description, tarno_property> like any map;
  // the description reads as a const std::string&.
  using property_map = tarno_property_store::map_type;

  // Case form: an item read from a case file or made by the case model.
  tarno_item(int key, std::string class_name, std::string class_sort_key, std::string name_prefix,
             std::string name, tarno_type item_type, std::string type_name);
  // Definition form: a prototype built from the definitions (key -999, no name).
  tarno_item(std::string class_sort_key, std::string name_prefix, tarno_type item_type,
             std::string default_mask, std::string convert2component, std::string type_name);
  // Member-wise; result links of the properties are copied as links and the
  // species-count pointer is shared.
  tarno_item(const tarno_item&) = default;
  tarno_item(tarno_item&&) = default;
  tarno_item& operator=(const tarno_item&) = default;
  tarno_item& operator=(tarno_item&&) = default;
  virtual ~tarno_item() = default;

  virtual tarno_type get_item_type() const;
  // Limit 128 on the text given; stored without trailing blanks and NULs, as
  // the case file gives a name back.
  virtual void set_name(std::string new_name);
  virtual void set_class_name(const std::string& new_class_name);
  virtual void set_comp_key(int new_key);
  virtual int get_key() const;
  virtual int get_sequence_number() const;
  virtual int get_group_index();
  virtual int get_com_index();
  virtual int get_oper_index();
  virtual bool is_disused() const;
  virtual bool has_keyword(std::string keyword) const;
  // invalid_argument "<complete name> has no keyword <keyword>" when absent.
  virtual void remove_keyword(std::string keyword);
  virtual void clear_keywords();
  // The own flag, or a modified HIS property, or a modified table of a
  // table-kind property (of any type).
  virtual bool is_modified();
  virtual bool is_new() const;
  // runtime_error "Component has no action table" without one.
  virtual bool is_action_table_used();
  virtual bool has_action_table() const;
  // Also switches the result series of the item's output properties.
  virtual void set_disused(bool flag);
  // runtime_error "size of keywords exceeds limit of 50 characters" when the
  // keyword list text (quotes included) and one separator would pass 50;
  // invalid_argument for a keyword that text cannot give back (empty, only
  // blanks and NULs, or holding a double quote). Held without trailing NULs,
  // as the case file gives it back; its blanks the file keeps in quotes.
  virtual void add_keyword(std::string keyword);
  virtual void set_modified(bool flag);
  // Clears the own flag and those of every property and table.
  virtual void reset_modified();
  // For a walk that has cleared every property's flag itself (set_modified
  // false), with no change since: the item's next reset then need not walk
  // the properties again.
  void note_properties_reset();
  virtual void set_new(bool flag);
  virtual void set_use_action_table(bool flag);
  // Text setters: the limit applies to the text given, which is held without
  // its trailing blanks and NULs (tarno_stored_text).
  virtual void set_comment(std::string text);
  virtual void set_user_name(std::string text);
  virtual void set_date_mod(std::string text);
  // Physical components only.
  virtual void set_model_name(std::string text);
  virtual void set_ref_id(std::string text);
  // Only pipes have a material: runtime_error "<complete name> is not a pipe".
  virtual void set_material_name(std::string text);
  virtual void set_sequence_number(int number);
  virtual void set_group_index(int index);
  virtual void set_com_index(int index);
  virtual void set_oper_index(int index);
  // "Unrefrnc" for key -999, else the kind letter (H, C, N, S; X for an
  // unknown kind) and the key zero-padded to seven digits, longer ones whole;
  // a negative key of fewer than seven digits carries its sign first
  // ("-000002"), as the keys the case model forms from its counter.
  virtual std::string get_key_as_string() const;
  virtual std::string get_name() const;
  virtual std::string get_name_prefix() const;
  // Name prefix, one blank, name.
  virtual std::string get_complete_name_spec() const;
  virtual std::string get_class_sort_key() const;
  virtual std::string get_comp_type() const;
  virtual std::string get_comment() const;
  virtual std::string get_user_name() const;
  virtual std::string get_date_mod() const;
  virtual std::string get_model_name() const;
  virtual std::string get_ref_id() const;
  virtual std::string get_material_name() const;
  virtual std::vector<std::string> get_keywords() const;
  virtual std::vector<float> get_position() const;
  virtual void set_position(const std::vector<float>& new_position);
  virtual std::string get_class_name();
  virtual bool contains_property(const std::string& description);
  // invalid_argument "Property doesn't exist: <description>", or "Tarno case
  // only has <n> <description> is not existing in this case" for a species
  // beyond the attached count.
  virtual tarno_property& get_property(std::string description);
  virtual void add_message(std::string text, char type, float time);
  virtual std::vector<std::string> get_messages();
  virtual std::vector<float> get_message_time();
  virtual std::vector<char> get_message_type();
  virtual std::vector<tarno_message> get_all_messages() const;
  // Forgets every run message (a new output file brings its own).
  void clear_messages();
  // Applies each entry that names a property of the item; others are ignored.
  // A failing entry stops the walk; entries applied before it stay applied.
  virtual void add_data_from_template(
      std::unordered_map<std::string, tarno_prop_template> templates);
  virtual std::string get_default_mask() const;
  virtual void set_default_mask(std::string mask);
  virtual void set_convert2component(std::string target);
  virtual std::string get_type_name() const;
  // 0 while no species count is attached.
  virtual int get_number_of_species() const;
  virtual void set_number_of_species(int* count);
  // Takes every given input of source (a specified value, a table holding
  // rows) that this item has too; table values go into this item's columns,
  // which keep their own storage keys.
  virtual void copy_input(tarno_item& source);
  // Properties of type HOS, COS or NOS.
  virtual int get_number_of_outputs();

  property_map::iterator begin() { return properties.begin(); }
  property_map::iterator end() { return properties.end(); }
  property_map::const_iterator begin() const { return properties.begin(); }
  property_map::const_iterator end() const { return properties.end(); }
  property_map::iterator find(const std::string& description) {
    return properties.find(description);
  }
  // Inserts a default-constructed property when the description is absent.
  tarno_property& operator[](const std::string& description) { return properties[description]; }
  tarno_property& operator[](std::string&& description) { return properties[description]; }

  std::string get_convert2component() const;
  std::uint64_t trn_get_hash() const;
  // Descriptions of the input properties visible under view_filter that still
  // lack a required value, in map order. A list-dependency chain that comes
  // back to a property already visited reports the property as not valid.
  std::vector<std::string> validate_input(int view_filter);
  // Pointers into the item's map, valid while the map is not changed.
  std::vector<tarno_property*> get_all_properties();

 protected:
  // The case file writers skip the properties of items the store reports
  // unchanged.
  friend class tarno_model;

  static const std::string_view _object_name;

  enum class requirement { not_required, required, loops };
  // Follows the list dependencies of an input to tell whether the current
  // configuration asks for it.
  requirement input_requirement(const std::string& description, const tarno_property& input);
  // A scalar input counts as given when specified, a table input also when it
  // holds rows; an emptied table counts as not given.
  static bool is_given(const tarno_property& input);
  // The table check of a required table input; a pipe's profile is checked
  // over the columns its geometry input mode takes from the script.
  bool table_complete(const std::string& description, const tarno_property& input);

  std::uint64_t type_tag;
  tarno_type item_type;
  bool disused = false;
  bool modified = false;
  bool use_action_table = false;
  std::string name;
  int key;
  std::string class_sort_key;
  std::string class_name;
  std::string comp_type;
  std::string name_prefix;
  std::vector<float> position{0.0F, 0.0F};
  std::string comment;
  std::vector<std::string> keywords;
  std::string user_name;
  std::string date_mod;
  std::string model_name;
  int sequence_number = 0;
  std::string ref_id;
  std::string material_name;
  tarno_property_store properties;
  bool new_flag = false;
  int group_index = 0;
  // Set by the case reader and the writer of new items before any use.
  int oper_index = 0;
  int com_index = 0;
  std::vector<std::string> core_quants;
  std::vector<tarno_message> messages;
  std::string default_mask;
  std::string convert2component;
  std::string type_name;
  int* number_of_species = nullptr;
};

#endif  // TARNO_ITEMS_TARNO_ITEM_H_
