#ifndef TARNO_MODEL_TARNO_MODEL_H_
#define TARNO_MODEL_TARNO_MODEL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "file_access/vobex_file.h"
#include "items/tarno_component.h"
#include "items/tarno_node.h"
#include "items/tarno_property.h"
#include "items/tarno_sig_line.h"
#include "items/tarno_table.h"
#include "model/output_block.h"
#include "model/tabcol_meta_record.h"

class tarno_definitions;

// One case: a network held whole in memory, read from its input file (.tri)
// and bound to its output file (.tro). The model owns its items by value in
// the four key maps; the name indexes and every link between items are
// non-owning pointers into those maps, valid until the item leaves its map.
//
// A case path must end in ".tri": the companion files are named by replacing
// its last three characters, so any other path would let a save or a new case
// delete the case's own input. Such a path is refused with invalid_argument
// before anything changes.
//
// Not copyable or movable: the model owns the descriptors of its open files
// and its items point at the model's own members, so neither can be shared.
// Nothing is saved implicitly; destruction closes the files and never throws.
class tarno_model {
 public:
  using component_map = std::unordered_map<std::string, tarno_component>;

  // Opens the case (a missing one is made from the template). invalid_argument
  // for a case path not ending in ".tri" and for a bin directory without
  // tarnodef.dat; a failed load of the definitions is written to standard
  // output and construction goes on.
  tarno_model(const std::string& case_path, const std::string& bin_directory);
  tarno_model(const tarno_model&) = delete;
  tarno_model& operator=(const tarno_model&) = delete;
  ~tarno_model();

  // Reads the case at path into a clean model: files of a case loaded before
  // are closed and its items, indexes, settings and results forgotten. A
  // missing path makes a new case there. File failures raise vobex_exception
  // and leave the model as far as it got, not initialised.
  void initialize(std::string case_path);
  // Re-reads the input values of the items in memory from the input file,
  // reopening it when closed. Creates and removes no item.
  void reload_input();
  // Closes the input, then the output file. A failed close throws
  // vobex_exception and stops there. Items and settings stay in memory.
  void close();
  // Turns the model into a new, empty case at case_path, made from the
  // template of the bin directory; every file of the case family at that path
  // is deleted first.
  void new_tarno_case(std::string case_path);

  // The model's own flag or any item's (physical, control, node, signal line).
  bool is_modified();
  // The model's own flag only.
  void set_modified(bool flag) { modified = flag; }
  std::string get_tarnobin() const { return bin_dir; }
  std::string get_case_path() const { return input_file.get_filename(); }
  std::uint64_t trn_get_hash() const { return type_tag; }
  int get_number_of_species() const { return species_count; }

  // Iteration over the physical components (key text, component).
  component_map::iterator begin() { return phys_comps.begin(); }
  component_map::iterator end() { return phys_comps.end(); }
  component_map::const_iterator begin() const { return phys_comps.begin(); }
  component_map::const_iterator end() const { return phys_comps.end(); }
  component_map::iterator find(const std::string& key) { return phys_comps.find(key); }
  // The physical component of that key; an unknown key fails in the default
  // construction of a component (runtime_error) and inserts nothing.
  tarno_component& operator[](const std::string& key) { return phys_comps[key]; }

  // Type names the definitions offer for new items.
  std::vector<std::string> get_possible_phys_comp_type();
  std::vector<std::string> get_possible_ctrl_comp_type();
  std::vector<std::string> get_possible_node_type();

  // The keyword list text of the case file and its parsing.
  std::string keywords2_list(std::vector<std::string> keywords);
  std::vector<std::string> split_keyword_list(std::string text);

  // The seven digits of a key: right-aligned, zero-padded, the last seven of
  // a longer number; a short negative number carries '-' first.
  static std::string format_sequence_number(int number);

  // Lookups by complete name. invalid_argument when nothing is found: the
  // name followed by "does not exist in TarnoModel object" (components and
  // nodes, no blank between), " not found" (signal lines) or " does not exist
  // in TarnoModel object" (case-wide properties).
  tarno_component& get_component(const std::string& name);
  tarno_node& get_node(const std::string& name);
  tarno_sig_line& get_signal_line(const std::string& name);
  // Case-wide calculation variables first, then modes and options.
  tarno_property& get_property(std::string name);
  bool has_property(std::string name);

  // Membership: a name is compared with complete names, an item by its key.
  bool component_exists(std::string name);
  bool component_exists(tarno_component& component);
  bool node_exists(tarno_node node);
  bool sig_line_exists(tarno_sig_line line);

  // Lists in map order; pointers into the case's maps.
  std::vector<tarno_component*> get_all_components();
  std::vector<std::string> get_all_components_str();
  std::vector<tarno_component*> get_all_pipes();
  std::vector<tarno_node*> get_all_nodes();
  std::vector<std::string> get_all_nodes_str();
  std::vector<tarno_sig_line*> get_all_signal_lines();
  std::vector<tarno_component*> get_components_with_keyword(std::string keyword);
  std::vector<std::string> get_components_name_with_keyword(std::string keyword);
  std::vector<tarno_node*> get_nodes_with_keyword(std::string keyword);
  std::vector<std::string> get_node_names_with_keyword(std::string keyword);

  // Simulation time / Time step / Output increment in single precision,
  // floor + 1. A variable the case lacks is added as a default property (and
  // then has no input). runtime_error naming the variable for a time step or
  // output increment of 0, and for a quotient that is not finite or does not
  // fit an int.
  int get_num_time_steps();

  // Sets the case-wide mode "Control" / "Cavitation" to 1 or 0.
  void switch_control(bool on);
  void switch_cavitation(bool on);

 private:
  friend class tarno_model_test_peer;

  using meta_map = std::unordered_map<std::string, tabcol_meta_record>;

  // Life cycle steps.
  static void check_case_path(const std::string& case_path);
  void close_quietly() noexcept;
  void clear_case();
  void open_output_if_present();

  // Loading a case: the creation readers of the items, then the input pass.
  void read_physical_comp();
  void read_nodes();
  void read_control_comp();
  void read_signal_lines();
  void read_phys_node_input();
  void read_phys_component_input();
  void read_ctrl_component_input();
  // Clears the case's flag and those of its components, nodes and case-wide
  // variables (with their tables); signal lines and modes keep theirs.
  void reset_modified();

  // Case-wide settings: unit group, case-wide variables, modes and options.
  void read_general_items();

  // Output indices and run messages of a case with results.
  void reload_component_indices();
  void load_steady_messages();
  void load_unsteady_messages();
  void load_message(std::string group);

  // Lookups used by the editing operations.
  bool check_name(std::string name, std::string own_key);
  bool check_name(std::string name);
  bool glob_var_modified();

  // Position of the first element equal to key, -1 when none.
  static int get_key_index_array(std::vector<std::string> keys, std::string key);

  // A key of letter and seven digits from counter, raised until the key is
  // not among the existing ones; counter is left at the number returned.
  // runtime_error when the counter cannot grow any further.
  std::string get_unique_key(std::vector<std::string> keys, char letter, int& counter);
  template <typename V>
  std::string get_unique_key(std::unordered_map<std::string, V>* map, char letter, int& counter);

  // Table storage: chains of records of 100 values in TABLES, NUMCOLUMNS and
  // CHARCOLUMNS. A key that the index lacks raises out_of_range.
  void load_table();
  std::string get_new_table_key(std::string description, tarno_table& table);
  // Validates the whole table first (equal column lengths of a two-column
  // table, text widths), so a refused table writes nothing.
  void save_table(tarno_table& table);
  // A column keeps its values when its chain cannot be read.
  void read_table(tarno_table& table);
  void load_table_data(tarno_table_data* column, std::string group, std::string element);
  // Table storage helpers.
  struct chain_values {
    // First column of a two-column table: its related columns joined.
    std::vector<float> first;
    const tarno_table_data* column;
    std::string first_description;
    std::string first_unit;
  };
  void validate_table(tarno_table& table);
  void assign_column_key(const std::string& description, tarno_table& table);
  void write_column_chain(const std::string& description, tarno_table& table);
  std::string append_record(char type, const std::string& description, tarno_table& table,
                            const std::string& previous, int record, int total,
                            const chain_values& values);
  void write_record(char type, const std::string& key, int record, int total,
                    const chain_values& values, const std::string& description);
  void link_record(char type, const std::string& previous, const std::string& next);
  void free_column_storage(const std::string& description, tarno_table& table,
                           std::unordered_set<std::string>& freed);
  void free_chain(char type, const std::string& key);
  std::vector<std::string> read_chain_texts(const std::string& key);
  tabcol_meta_record& meta_at(const std::string& key);
  // Null for a table type without a storage group.
  int* group_cell_count(char table_type);
  void set_table_group_counts();

  static std::string_view _object_name;

  std::string unref_key = "Unrefrnc";
  std::uint64_t type_tag;
  std::string bin_dir;
  bool initialised = false;
  bool modified = false;
  tarno_definitions* definitions = nullptr;
  vobex_file input_file;
  vobex_file output_file;
  int num_phys_comps = 0;
  int num_ctrl_comps = 0;
  int num_nodes = 0;
  int num_sig_lines = 0;
  int next_seq_nr = 0;
  std::vector<std::string> node_type_names;
  std::unordered_map<std::string, tarno_property> glob_vars;
  std::unordered_map<std::string, tarno_property> mode_options;
  std::unordered_map<std::string, tarno_node> nodes;
  component_map ctrl_comps;
  component_map phys_comps;
  std::unordered_map<std::string, tarno_sig_line> sig_lines;
  std::unordered_map<std::string, tarno_component*> phys_comp_names;
  std::unordered_map<std::string, tarno_node*> node_names;
  std::vector<std::string> sig_line_keys;
  std::vector<int> free_node_numbers;
  std::vector<int> free_ctrl_numbers;
  std::vector<int> free_phys_numbers;
  std::vector<int> free_line_numbers;
  tarno_property::unit_table possible_units;
  tarno_property::unit_selection case_units;
  std::string unit_group;
  bool tables_indexed = false;
  bool numcolumns_indexed = false;
  bool charcolumns_indexed = false;
  int table_cell_count = 0;
  int numcolumn_cell_count = 0;
  int charcolumn_cell_count = 0;
  meta_map table_meta;
  std::unordered_map<std::string, output_block> output_cache;
  std::unordered_map<std::string, std::vector<int>> output_indices;
  std::vector<float> output_times;
  bool steady_messages_pending = true;
  bool unsteady_messages_pending = true;
  bool new_case = false;
  int num_timesteps = 0;
  int species_count = 0;
  int max_species = 0;
  int species_stride = 0;
};

#endif  // TARNO_MODEL_TARNO_MODEL_H_
