#ifndef TARNO_DEFINITIONS_TARNO_DEFINITIONS_H_
#define TARNO_DEFINITIONS_TARNO_DEFINITIONS_H_

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "definitions/table_type.h"
#include "file_access/vobex_file.h"
#include "items/tarno_component.h"
#include "items/tarno_node.h"
#include "items/tarno_property.h"

// The process-wide database of class definitions, read from "tarnodef.dat" in
// the bin directory. get_instance() makes it unloaded; the first case loads it
// (load), once per process. Class data are read from the open file on every
// request; only the property maps of physical and node classes and the control
// input types are cached per key, never rebuilt or evicted.
//
// Errors: a group, attribute or element that the file lacks gives the file
// layer's vobex_exception, unchanged; so does any read before a successful
// load. A count or table type in the file that would make a reader step past
// what a cell holds gives runtime_error naming the class and the field. Not
// thread safe: one caller thread.
class tarno_definitions {
 public:
  using property_map = std::unordered_map<std::string, tarno_property>;

  // The one instance; the first call creates it, not loaded. Never destroyed.
  static tarno_definitions& get_instance();

  tarno_definitions(const tarno_definitions&) = delete;
  tarno_definitions& operator=(const tarno_definitions&) = delete;

  // Opens directory + "tarnodef.dat" read-only ('/' appended when missing) and
  // reads the class lists and type tables. Returns at once once a load has
  // completed. A failed load closes the file, keeps what it read and stays
  // unloaded, so a later load starts again.
  void load(std::string directory);
  // The bin directory of the load, ending in '/'; "./tarnodef.dat" before.
  std::string get_directory() const;
  // Largest number of species of a case (20).
  int get_max_species() const;

  // Key tests and type names (answered from the loaded sets).
  bool is_phys_comp(std::string key);
  bool is_ctrl_comp(std::string key);
  bool is_node(std::string key);
  // Physical, else node, else control key of a type name; "" when none.
  std::string get_key_of_type(std::string type_name);
  // Type names offered for new items: read from the file on every call, in
  // cell order, without obsolete classes and those masked 'P' or 'S'.
  std::vector<std::string> get_possible_phys_comp_type();
  std::vector<std::string> get_possible_ctrl_comp_type();
  std::vector<std::string> get_possible_node_type();
  bool is_obsolete(std::string key);

  // Class data, read from cell 1 of the key's group on every call.
  std::string get_phys_name_prefix(std::string key);
  std::string get_node_name_prefix(std::string key);
  std::string get_ctrl_name_prefix(std::string key);
  std::string get_phys_class_name(std::string key);
  std::string get_node_class_name(std::string key);
  std::string get_ctrl_class_name(std::string key);
  std::string get_physcomp_type(std::string key);
  std::string get_phys_type_name(std::string key);
  std::string get_node_type_name(std::string key);
  std::string get_ctrl_type_name(std::string key);
  // Four codes, entry p for connection point p + 1.
  std::vector<std::string> get_core_quants(std::string key);
  std::string get_node_core_quant(std::string key);
  std::vector<int> get_num_input_channels(std::string key);
  std::vector<int> get_num_output_channels(std::string key);
  // Sixteen entries each, entry c for channel c + 1.
  std::vector<int> get_max_input_channels(std::string key);
  std::vector<int> get_min_input_channels(std::string key);
  std::vector<std::string> get_input_channel_type(std::string key);
  std::vector<std::string> get_output_channel_type(std::string key);
  int get_h_node_count(std::string key);
  bool is_controlable(std::string key);

  // From the group of the key's kind (a later kind test wins); a key of no
  // kind reads the group with the empty name, which fails in the file layer.
  std::string get_convert2key(std::string key);
  std::string get_default_mask(std::string key);
  // Read once per key, then from the cache.
  std::string get_ctrl_input_type(std::string key);
  // Physical: {common, operational, calculated}; control: {N_cis}; node:
  // {N_nis}; other keys: empty.
  std::vector<int> get_spec_counts(std::string key);
  // Input-field codes of a control class's input specifications, at least one
  // (cell 1 when there are none); invalid_argument for other keys.
  void get_ctrl_input_fields(std::string key, std::vector<std::string>& codes);
  // Input-field codes of a control or node class, padded with " " to 36;
  // invalid_argument "<key> is not a control component or node" otherwise.
  std::vector<std::string> get_input_fields(std::string key);
  // Names of the quantities a sensor can measure on a physical or node class,
  // one per symbol in order; empty for other keys. A symbol the quantity list
  // lacks: out_of_range "Cannot find <s> in global quantity list".
  std::vector<std::string> get_sensor_quantities(std::string key);

  // Property definitions of a class key, each keyed by its description, with
  // choice lists and table columns set up. Results are copies.
  // invalid_argument "<key> does not exist in Tarnodef" for a key of no kind.
  property_map get_spec_map(std::string key);
  // Built on every call.
  property_map get_cis_specs(std::string key);
  property_map get_ctrl_output_specs(std::string key);

  // Unit table: dimension -> (unit name -> factor), read on every call.
  tarno_property::unit_table get_unit_table();
  // A predefined unit group ("UNIT_GROUP_SI" ... "UNIT_GROUP_USER"):
  // dimension -> unit name, the first cell of a dimension winning. A unit key
  // the unit table lacks: runtime_error naming the group and the key.
  tarno_property::unit_selection get_unit_group(std::string group);

  // Prototype of a physical or control class key (a sensor has one point),
  // or of a node class key, with its property definitions. Built once per key
  // and kept; a failure stores nothing. Items are made as copies of these.
  tarno_component& get_component_template(std::string key);
  tarno_node& get_node_template(std::string key);

 private:
  tarno_definitions();

  void read_catalogues();
  void read_table_types();
  void read_numcolumn_types();
  void read_charcolumn_types();
  bool has_default_mask_flag(const std::string& key, char flag);
  bool has_default_mask_p(const std::string& key);
  bool has_default_mask_s(const std::string& key);
  std::string kind_group(const std::string& key);
  std::vector<std::string> possible_types(const std::string& group, const std::string& count,
                                          const std::string& suffix);

  // Property maps (one file per concept: input lists, output lists).
  const property_map& get_his_specs(const std::string& key);
  property_map get_hcs_specs(const std::string& key);
  const property_map& get_h_output_specs(const std::string& key);
  property_map get_nis_specs(const std::string& key);
  property_map get_n_output_specs(const std::string& key);
  struct input_cells;
  input_cells read_input_cells(const std::string& group, int n, bool with_spec_code);
  property_map read_plain_inputs(const std::string& group, const std::string& count, char spec_code,
                                 const char* postfix, tarno_property_types type,
                                 bool with_output_index);
  void add_choices_or_columns(const std::string& group, const input_cells& cells, int cell,
                              tarno_property& stored, int index, char spec_code);
  void add_columns(const std::string& owner, tarno_property& property, char field, int index,
                   const std::string& type_key, char spec_code);
  // Makes one output property per cell and stores it, replacing a property
  // of the same description. With running_index the indices run on from it
  // and the output index is the cell's position; without, the index is.
  void read_output_list(property_map& into, const std::string& group, const std::string& count,
                        const std::string& postfix, tarno_property_types type, int* running_index);
  struct quantity_list;
  quantity_list read_quantities();

  // Reads through the open file; a closed file refuses every read.
  vobex_file& file();
  int count_of(const std::string& group, const std::string& attribute);
  std::string read_text(const std::string& group, const std::string& element, int width);
  std::vector<std::string> read_texts(const std::string& group, const std::string& element,
                                      int cells, int width);
  std::vector<std::string> read_cell_texts(const std::string& group, const std::string& element,
                                           int values, int width);
  std::vector<std::vector<std::string>> read_text_rows(const std::string& group,
                                                       const std::string& element, int cells,
                                                       int values, int width);
  int read_int(const std::string& group, const std::string& element);
  std::vector<int> read_ints(const std::string& group, const std::string& element, int cells);
  std::vector<int> read_cell_ints(const std::string& group, const std::string& element, int values);
  std::vector<float> read_reals(const std::string& group, const std::string& element, int cells);
  std::vector<std::vector<float>> read_real_rows(const std::string& group,
                                                 const std::string& element, int cells, int values);

  bool loaded = false;
  vobex_file def_file;
  std::unordered_set<std::string> h_sort_keys;
  std::unordered_set<std::string> node_class_keys;
  std::unordered_set<std::string> ctrl_class_keys;
  std::unordered_map<std::string, std::string> h_type_to_key;
  std::unordered_map<std::string, std::string> node_type_to_key;
  std::unordered_map<std::string, std::string> ctrl_type_to_key;
  std::unordered_map<std::string, property_map> his_specs_cache;
  std::unordered_map<std::string, property_map> h_output_specs_cache;
  std::unordered_map<std::string, property_map> h_spec_map_cache;
  std::unordered_map<std::string, property_map> node_spec_map_cache;
  // Prototypes per class key, built at the first request, never evicted.
  std::unordered_map<std::string, tarno_component> component_templates;
  std::unordered_map<std::string, tarno_node> node_templates;
  std::unordered_map<std::string, table_type> table_types;
  std::unordered_map<std::string, table_type> numcolumn_types;
  std::unordered_map<std::string, table_type> charcolumn_types;
  std::unordered_map<std::string, std::string> ctrl_input_types;
  std::string directory;
  int max_species = 20;
};

#endif  // TARNO_DEFINITIONS_TARNO_DEFINITIONS_H_
