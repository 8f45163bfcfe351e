#ifndef TARNO_MODEL_TARNO_MODEL_H_
#define TARNO_MODEL_TARNO_MODEL_H_

#include <cstdint>
#include <memory>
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
class unit_factors;
class spec_table;
struct spec_arrays;
struct spec_positions;
class case_write_batch;
class held_case;
class upgrade_scratch;

// One case: a network held whole in memory, read from its input file (.tri)
// and bound to its output file (.tro). The model owns its items by value in
// the four key maps; the name indexes and every link between items are
// non-owning pointers into those maps, valid until the item leaves its map.
//
// A case path must end in ".tri": the companion files are named by replacing
// its last three characters, so any other path would let a save or a new case
// delete the case's own input. Such a path, one holding a NUL and one naming
// an entry that is not a regular file (a directory, a FIFO) are refused with
// invalid_argument before anything changes.
//
// Not copyable or movable: the model owns the descriptors of its open files
// and its items point at the model's own members, so neither can be shared.
// Nothing is saved implicitly; destruction closes the files and never throws.
class tarno_model {
 public:
  using component_map = std::unordered_map<std::string, tarno_component>;

  // Opens the case (a missing one is made from the template). invalid_argument
  // for a case path not ending in ".tri", for a NUL in either path and for a
  // bin directory without tarnodef.dat; a failed load of the definitions is written to standard
  // output and construction goes on.
  tarno_model(const std::string& case_path, const std::string& bin_directory);
  tarno_model(const tarno_model&) = delete;
  tarno_model& operator=(const tarno_model&) = delete;
  ~tarno_model();

  // Reads the case at path into a clean model: files of a case loaded before
  // are closed and its items, indexes, settings and results forgotten. A
  // missing path (no such entry) makes a new case there, without deleting
  // the case file; a path whose lookup fails raises vobex_exception naming
  // it, with nothing changed. An open: the path is looked up as it stands
  // now and the case's location fixed anew. File failures raise
  // vobex_exception and leave the model as far as it got, not initialised.
  void initialize(std::string case_path);
  // Re-reads the case file at the case's location (the path is not looked up
  // again), reopening it when closed: the input values of the items in
  // memory, the items another save added, and the removal of the unchanged
  // items it deleted. Items made here and never saved stay new, with their
  // values (one whose key the file holds takes the next free key). All or
  // nothing: the file is read whole before the model changes, and a failure
  // (a read, an item deleted there and changed here, a new item whose name
  // the file holds) leaves the model as it was, a refused save still
  // refused. Success lifts that refusal.
  void reload_input();
  // Closes the input, then the output file. A failed close throws
  // vobex_exception and stops there. Items and settings stay in memory.
  void close();
  // Turns the model into a new, empty case at case_path, made from the
  // template of the bin directory; every file of the case family at that path
  // is deleted first. The new case file gets the mode of any new file of the
  // process (0666 less the umask).
  void new_tarno_case(std::string case_path);

  // The model's own flag or any item's (physical, control, node, signal line),
  // a changed case-wide variable or mode, or a physical component whose
  // element count differs from the one its file holds: whatever a run must
  // save before a program reads the case.
  bool is_modified();
  // The model's own flag only.
  void set_modified(bool flag) { modified = flag; }
  // The bin directory as found at the open (absolute, links resolved, with
  // its trailing '/'): the runs and the engine use it whatever the working
  // directory becomes.
  std::string get_tarnobin() const { return bin_dir; }
  // The case path as last given to initialize (or the constructor).
  std::string get_case_path() const { return given_case_path; }
  // The case file as it was found when the case was opened: the case path
  // made absolute with its links resolved. Every file operation of the model
  // names it (and its companions), whatever the working directory or the
  // link become later.
  std::string get_case_location() const { return case_location; }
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
  // in TarnoModel object" (case-wide properties). Components and signal
  // lines are looked up in the name indexes first, then scanned: an item
  // renamed through its own set_name keeps its old name in the index.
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

  // Sets the case-wide mode "Control" / "Cavitation" to 1 or 0; the case then
  // counts as changed. invalid_argument when the case lacks the flag.
  void switch_control(bool on);
  void switch_cavitation(bool on);

  // Units of a case. A dimension or unit the unit table lacks is refused with
  // invalid_argument and changes nothing. Every change recomputes the unit
  // factors of the items' properties and makes the case count as changed.
  std::vector<std::vector<std::string>> get_case_units() const;
  // Unit names possible for the dimension.
  std::vector<std::string> get_possible_dimensions(std::string dimension) const;
  // The current unit of the dimension, "" when the case has none.
  std::string get_current_dim(std::string dimension);
  // Sets one unit; the case's unit group becomes "UNIT_GROUP_USER".
  void set_unit(std::string dimension, std::string unit);
  // Replace every unit by those of a predefined group.
  void switch_to_unit_SI();
  void switch_to_unit_UK();
  void switch_to_unit_US();
  void switch_to_unit_Tarno();
  // The user units stored in the case file (the definitions' user group when
  // none is stored). A failed read changes nothing.
  void switch_to_unit_user();

  // Modes and calculated specifications.
  // Density, gravitational acceleration, 0, time step, 0, 0, 0, bulk modulus,
  // transient mode (1 or 0). invalid_argument for a missing variable or mode,
  // runtime_error for one without a value.
  std::vector<float> get_globvar_hcs();
  // Recalculates the physical components with calculated specifications that
  // are modified, or in use while a case-wide calculation value changed.
  void re_calculate_hcs();
  // Set "Engineering mode", "Transient mode" and "Cavitation" together; the
  // case then counts as changed. A missing flag changes nothing.
  void switch_to_transient_mode();
  void switch_to_engineering_mode();

  // Property templates applied to the case-wide variables and the modes and
  // options (entries naming neither are skipped). Each property that takes a
  // value is marked modified, and the case counts as changed.
  void add_data_from_template_file(std::string path);
  void add_data_from_template(std::unordered_map<std::string, tarno_prop_template> entries);

  // Editing the network: adding, copying, connecting, disconnecting, deleting.
  // Every check runs before the first change, so a refused edit leaves the
  // case as it was. An item given as argument is matched to the case by key
  // and the case's own item is the one acted on (an item of another case
  // that carries a key of this one stands for that key's item). Returned
  // references point into the case's maps, valid until the item is deleted.
  //
  // A new item takes a key from the case's counter, a default name free in
  // the case and the flags new and modified. invalid_argument for a type name
  // of no such class, an obsolete class, a name in use and a position of
  // fewer than two values; runtime_error beyond the case's number of species.
  // The first control component switches the case to transient mode with
  // control and cavitation; a case lacking those modes (invalid_argument) or
  // without a value of "Control" (runtime_error) refuses it.
  tarno_component& add_component(std::string type_name, std::vector<float> position);
  tarno_component& add_component(std::string type_name, std::vector<float> position,
                                 std::string name);
  // A copy of the inputs of a component of this or another case, named after
  // it ("_0", "_1", ... appended while the name is taken, to a stem of at
  // most 125 bytes and fewer where the name field of 128 needs it, cut on a
  // UTF-8 character boundary). A failed copy changes nothing.
  tarno_component& add_component(tarno_component* source, std::vector<float> position);
  tarno_node& add_node(std::string type_name, std::vector<float> position);
  // Named after the source with "_1", "_2", ... appended, the name cut on a
  // character boundary where it would not fit. A failed copy changes nothing.
  tarno_node& add_node(tarno_node* source, std::vector<float> position);
  // Copies every component, node and signal line of other, placed 10 below
  // this case's lowest physical component; other is not changed. Its whole
  // network is checked first (out_of_range for a link to a component it
  // lacks); a copy that fails later takes every copy out again, so the case
  // is as it was.
  void copy_all_from_model(tarno_model& other);

  // Joins first (the sending side) to second: physical components through a
  // node (made when neither point has one), control components, a
  // controller and a physical component's control point, or a measured
  // physical component and a sensor, through a new signal line. Returns the
  // joining node or line; the existing one when the two are joined there.
  tarno_item& connect(tarno_component& first, int first_point, tarno_component& second,
                      int second_point);
  // Puts a physical component's point (a sensor's point 1) on the node; a
  // node the point held before lets it go.
  void connect(tarno_component& component, int point, tarno_node& node);
  // Moves every component of merged to kept at the same points, then deletes
  // merged. invalid_argument for one node given twice.
  void merge_nodes(tarno_node& kept, tarno_node& merged);
  // A physical component's hydraulic point leaves its node (none: nothing
  // happens); at its control point every line received is deleted.
  void disconnect(tarno_component& component, int point);
  // Deletes every line at a control component's channel on that side.
  void disconnect(tarno_component& component, int channel, bool input_side);
  // Undo every connection of the item (lines at it are deleted), queue its
  // key number for a "Free" cell at the next save and destroy it.
  // invalid_argument "<complete name> does not exist in Tarno model" when
  // its key is not the case's.
  void delete_component(tarno_component& component);
  void delete_node(tarno_node& node);
  void delete_sig_line(tarno_sig_line& line);

  // Saving the case input: writes what changed in memory into the input file
  // and flushes it, so that the case is on disk when the call returns. The
  // output file is closed and deleted first, with any output a run set aside;
  // one that cannot be deleted (another user's in a sticky directory) fails
  // the save with vobex_exception naming it, before the input is written and
  // with memory unchanged. All or nothing: a failure drops every write of the
  // save from the file's image and puts back the flags, keys and cells the
  // save changed in memory, so the case on disk is the one before and a later
  // save writes everything again. A counter at INT_MAX is
  // refused before anything is written.
  void save_model_input();

  // Computation runs through lomar.exe (steady) and unlomar.exe (transient) of
  // the bin directory: save when the case counts as changed, release both case
  // files, start the program, wait, reopen the files and reload the results and
  // messages. A failure of the program (path or line too long, start, exit
  // code, killed) is a tarno_text_exception with the runner's text, both case
  // files closed; a later run starts again from there. run_unsteady needs the
  // case in transient mode and no steady message of type 'E' or 'T'.
  void run_steady();
  void run_unsteady();

  // Removal notification. The listener hears of every item just before it
  // leaves the case (deleted, merged away, lines a disconnect deletes, every
  // item and case-wide property that initialize or a new case drops), while
  // the object is still whole, so that holders of references can let go.
  // Every removal path of the model goes through retire_item and
  // retire_properties. The listener is not owned and must not throw.
  class removal_listener {
   public:
    virtual void item_removed(tarno_item& item) noexcept = 0;
    virtual void property_removed(tarno_property& property) noexcept = 0;

   protected:
    ~removal_listener() = default;
  };
  void set_removal_listener(removal_listener* listener) { removal = listener; }

  // Results of the output file and the run messages. Properties of the case's
  // items link into a cache of the file's arrays; every link is dropped before
  // the cache changes (reload_output, close), so none outlives its block.
  // Reads a missing group or element raise vobex_exception; a row outside its
  // block a runtime_error naming property, group and row.
  // runtime_error "Tarno output file doesn't exist, ..." without an output
  // file. Binds the output times and every output of every item not disused.
  // An output file whose open failed before is opened again first (with its
  // indices and messages, as at load); that open's error is the one raised.
  // Outputs of items the output indices lack, and of species beyond those
  // the file holds rows for, stay unbound.
  void reload_output();
  // invalid_argument "<complete name> does not exist in Tarno model" for an
  // item that is not the case's; binds the case's own item of that key.
  void read_component_output(tarno_component& component);
  void read_node_output(tarno_node& node);
  // Binds one property of an item of the case (invalid_argument for any other
  // property); one without rows in the file stays unbound.
  void read_prop_output(tarno_property& property);
  // runtime_error "Output data not loaded" before output times were read.
  std::vector<float> get_time_steps() const;
  // Each loads its message group into the items once per model object.
  void load_steady_messages();
  void load_unsteady_messages();
  // The version text of the computation programs, without trailing blanks.
  std::string get_tarno_version();

  // Queries and pipe editing: routes by keyword, validation, splitting and
  // merging pipes.
  //
  // The physical components carrying keyword, chained from one end through
  // shared nodes; one direction per component after the first (+1 when the
  // route enters it at point 1) is appended to directions, and the route is
  // reversed when all of directions sums below 0. invalid_argument when no
  // component carries it, runtime_error when they form no chain or ring.
  std::vector<tarno_component*> get_route(std::string keyword, std::vector<int>& directions);
  // Complete name to the descriptions of required inputs without a value;
  // items with nothing missing and disused items are left out. A failure of
  // an item's check ends the query with a message naming the item.
  std::unordered_map<std::string, std::vector<std::string>> validate_model_input();
  // Complete name to the open hydraulic points of a physical component, the
  // required input channels without a line of a control component, or [0]
  // for a node without components. Disused items are left out.
  std::unordered_map<std::string, std::vector<int>> validate_connectivity();
  // Cuts the pipe at location (above 0, below its length) into the pipe and
  // a copy that takes the rest, with a new node between them; sensors beyond
  // the cut follow the copy. Returns the case's new node. Every check runs
  // first: a refused split changes nothing (invalid_argument).
  tarno_node& split_pipe(tarno_component& pipe, float location);
  // Joins second into first at their shared node, which must carry no other
  // physical component; the node and second are deleted and their sensors
  // moved onto first. option 0 gives the wave speed by storage capacity, 1
  // by travel time. Every check runs first: a refused merge changes nothing.
  void merge_pipes(tarno_component& first, tarno_component& second, int option);

  // Replacing items: type and name changes, upgrade of old cases.
  // A type change puts a new item of the named class in the old one's place:
  // input values of the descriptions both classes have (into the new item's
  // own properties), texts and flags, nodes, lines, name and name index; the
  // old item is deleted. Checked whole first: invalid_argument for an unknown
  // name or type, physical to control or back ("Cannot convert control
  // component to physical component or visa versa"), a node whose core
  // quantity the new point lacks, or a complete name another item holds; a
  // refusal changes nothing. Lines and nodes the new class cannot take are
  // deleted with the old item. Exported; not for Python.
  void change_comp_type(std::string name, std::string type_name);
  void change_node_type(std::string name, std::string type_name);
  // Renames the case's own component (by key) and keeps the name index in
  // step; clashes are allowed. invalid_argument "<complete name> does not
  // exist in model", length_error over 128 characters, both before any change.
  void change_component_name(tarno_component& component, std::string name);
  // Replaces every item of an obsolete class by its successor and saves; a
  // case whose layout stamp is older than the template's is rebuilt on the
  // template beside the case, with every item carried over whole, and renamed
  // into place once saved. Backups "<case>_old_version.tri/.tro/.trx" hold the
  // files as they were. A failure leaves the case files as they were and the
  // model open on them. Once the rebuilt case is in place the model reopens
  // it; when that fails, the upgraded case stays and the model is left closed,
  // holding no items and no claim on the case: "The upgrade of <case> is
  // complete, but reopening the upgraded case failed and the model is closed:
  // <cause>", a vobex_exception when the cause is one, else runtime_error.
  // A reopened case whose directory could not be synced after the rename:
  // vobex_durability_exception "The upgrade of <case> is complete: file
  // '<case>' is written, but ...: the new file may not survive a power loss".
  // The upgraded case keeps the mode (and, where allowed, the group) of the
  // case; backups replace whatever entry stands at their names.
  void upgrade_model();

 private:
  friend class tarno_model_test_peer;

  using meta_map = std::unordered_map<std::string, tabcol_meta_record>;

  // Life cycle steps.
  static void check_case_path(const std::string& case_path);
  // The case file case_path names now, absolute, links resolved;
  // invalid_argument when that file's name does not end in ".tri" (its
  // companions would be named over it).
  static std::string locate_case(const std::string& case_path);
  // Closes both files without dropping result links: for a model about to go,
  // whose properties go with it.
  void close_quietly() noexcept;
  // Closes the files, forgets the case and gives up the claim on it; for a
  // model whose case could not be read.
  void abandon_case() noexcept;
  void close_files();
  void clear_case();

  // Computation runs. run_process starts program (an absolute path) with the
  // arguments, each passed whole, and waits; runtime_error for a path or line
  // too long, a failed start, a non-zero exit code or a death by signal
  // (negative code).
  static void run_process(const std::string& program, const std::vector<std::string>& arguments);
  std::vector<std::string> run_arguments() const;
  void release_case_files();
  // Starts the program of the bin directory and waits, then reopens the input
  // and opens the output that the program wrote. An output it did not write
  // (none, or the one it found, untouched) is the failure of a missing output:
  // vobex_exception "Error: <output path> does not exist", input open, output
  // closed, and at the output path the output from before the run, or none
  // when there was none.
  void run_program(const std::string& program_name);
  void start_program(const std::string& program_name);
  // written: the program wrote the file at the output path.
  void reopen_case_files(bool written);
  void refuse_after_steady_errors();
  // Messages of a newly opened output file: every component's and node's
  // old messages go, then both groups are read.
  void load_run_messages();

  // Loading a case: the creation readers of the items, then the input pass.
  void read_physical_comp();
  void read_nodes();
  void read_control_comp();
  void read_signal_lines();
  // Each sets the unit factors of every item it reads.
  void read_phys_node_input(unit_factors& factors);
  void read_phys_component_input(unit_factors& factors);
  void read_ctrl_component_input(unit_factors& factors);
  // Clears the case's flag and those of its components, nodes and case-wide
  // variables (with their tables); signal lines and modes keep theirs.
  void reset_modified();

  // Loading and saving a case: reader steps, writers of new items and of
  // item input, the version record of the engine library.
  // C_comp_hcomp_con of a control component linked to a node. Frozen: it is
  // stored in case files.
  static constexpr int node_link_code = 1;
  tarno_component* find_any_component(const std::string& key);
  bool attach_loaded_line(tarno_sig_line& line, const std::string& sender_key,
                          const std::string& receiver_key);
  void detach_line(tarno_sig_line& line);
  void drop_loaded_line(const std::string& key);
  // Both walk every property of the item once: each gets its unit factor and
  // is read, then its flags are cleared (tarno_item::note_properties_reset).
  void read_item_inputs(tarno_item& item, tarno_property_types kind, const spec_table& specs,
                        int cell, unit_factors& factors);
  void read_item_input(tarno_item& item, const tarno_description& description,
                       tarno_property& property, const spec_table& specs, int cell);
  void connect_loaded_nodes(tarno_component& component, const std::string_view* node_keys);
  void read_phys_inputs(tarno_component& component, int cell, const spec_table& common,
                        int com_cell, const spec_table& operational, int ope_cell,
                        unit_factors& factors);
  void read_phys_input(tarno_component& component, const tarno_description& description,
                       tarno_property& property, const spec_table& common, int com_cell,
                       const spec_table& operational, int ope_cell);
  void read_action_table(tarno_component& component, const std::string& key, bool in_use);
  void connect_loaded_sensor(tarno_component& sensor, tarno_node& node);
  void fill_loaded_sensor_list(tarno_component& sensor);
  // Declared here for the steps below; see capture_save_state. A touched
  // item is one a save looks at: new, or its flags or properties may have
  // changed; the list holds the map entries in map order.
  struct save_state;
  template <typename Item>
  using touched_items = std::vector<std::pair<const std::string, Item>*>;
  // New items: each takes a "Free" cell of its group first, else the cell
  // after the highest; an item whose key is already stored keeps its cell.
  // save_new_node returns the keys of the nodes it placed, whose input the
  // save then writes from empty arrays.
  bool save_new_phys_comp(const touched_items<tarno_component>& touched);
  void save_new_ctrl_comp(tarno_component& component);
  std::unordered_set<std::string> save_new_node(const touched_items<tarno_node>& touched);
  void save_new_sig_line(tarno_sig_line& line);
  void write_new_phys_identity(tarno_component& component, int h);
  void write_new_phys_records(tarno_component& component, int h, int o, int c);
  void write_new_node(tarno_node& node, int cell);
  static std::vector<float> position_pair(const tarno_item& item);
  // Input of items: descriptive elements of a modified or new item, the
  // specification arrays when an input property changed.
  void save_phys_comp_input(const save_state& state);
  void save_ctrl_comp_input(tarno_component& component);
  void save_node_input(tarno_node& node, bool placed_now);
  void save_sig_line_input(tarno_sig_line& line);
  // These two put a stored component's cells into batch, written after the
  // last component.
  void write_phys_descriptive(tarno_component& component, int cell, case_write_batch& batch);
  void write_phys_specs(tarno_component& component, int h, bool was_new, case_write_batch& batch);
  void write_phys_arrays(const spec_arrays& operational, int o, const spec_arrays& common, int c);
  void save_action_table(tarno_component& component, tarno_property& property, int h);
  // Notes in set (when given) which positions it put.
  static void put_scalar(tarno_property& property, spec_arrays& arrays,
                         spec_positions* set = nullptr);
  static void write_set_positions(const spec_arrays& operational,
                                  const spec_positions& operational_set, int o,
                                  const spec_arrays& common, const spec_positions& common_set,
                                  int c, case_write_batch& batch);
  void put_table(tarno_property& property, spec_arrays& arrays, const std::string& owner,
                 bool visible);
  std::pair<std::string, int> ctrl_link(tarno_component& component);
  void write_ctrl_specs(tarno_component& component, int m, bool was_new);
  std::string ctrl_choice_text(tarno_component& component, tarno_property& property);
  // Steps of save_model_input; they visit only the items the state lists as
  // touched (new, or flags or properties that may have changed).
  bool write_case_input(save_state& state);
  void recalculate_touched_hcs(save_state& state);
  // Refuses, before a save or a recalculation changes anything, a pipe whose
  // profile would be rebuilt from input columns of different lengths
  // (tarno_component::check_profile).
  void check_profiles();
  // The same for the components a save writes: a profile no one changed
  // since the last read or save is not rebuilt.
  void check_profiles(const touched_items<tarno_component>& touched);
  // Lists the stored components whose element count the file does not hold.
  void note_unstored_counts(save_state& state);
  void reset_saved_flags(const save_state& state);
  bool free_deleted_cells();
  void free_deleted(std::vector<int>& numbers, char letter, const char* group,
                    const char* key_element, bool& structural);
  // The engine library's version text (product major, file minor, build,
  // revision). 0 on success; 1 when the library cannot be loaded or exports
  // no version query, 2 when the query fails, 3 when it returns no valid
  // version block. version is changed only on success.
  int GetFileVersion(const char* file_name, std::string& version);
  static std::string format_file_version(std::uint32_t product_ms, std::uint32_t file_ms,
                                         std::uint32_t file_ls);

  // Replacing items (type changes and upgrades). The upgrade refuses what a
  // type change deletes: a line or node the successor cannot take.
  enum class replace_rule { type_change, upgrade };
  // Removes the entry under name when it points to item: for items only the
  // model named, without a scan of the whole index.
  template <typename Item>
  static bool erase_name_entry(std::unordered_map<std::string, Item*>& index,
                               const std::string& name, const Item* item) {
    auto entry = index.find(name);
    if (entry == index.end() || entry->second != item) {
      return false;
    }
    index.erase(entry);
    return true;
  }
  // Every entry of an item that leaves the case. The model indexes an item
  // under its current complete name and drops its other entries whenever it
  // indexes it again, so an entry under an earlier name (left by the item's
  // own set_name) exists only when the current name does not lead to it:
  // only then is the index scanned.
  template <typename Item>
  static void forget_name(std::unordered_map<std::string, Item*>& index, const Item* item) {
    if (!erase_name_entry(index, item->get_complete_name_spec(), item)) {
      erase_name_entries(index, item);
    }
  }
  struct replace_plan;
  void replace_component(tarno_component& old, const std::string& type_name, replace_rule rule,
                         bool apply);
  void replace_node(tarno_node& old, const std::string& type_name, replace_rule rule, bool apply);
  replace_plan plan_component(tarno_component& old, tarno_component& fresh, replace_rule rule);
  void apply_plan(const replace_plan& plan, tarno_component& old, tarno_component& fresh);
  void check_free_name(const tarno_item& old, const tarno_item& fresh);
  void rename_replacement(tarno_component& fresh, const std::string& name);
  tarno_node& add_node_of_class(const std::string& class_key, const std::vector<float>& position);
  void upgrade_components();
  // Replaces every obsolete item, all checked before the first is replaced.
  void replace_obsolete();
  void upgrade_tri();
  // Rebuilds the case in the scratch directory, gives it the case's mode and
  // renames it over the case; the model's files are closed then.
  void rebuild_in_place(const std::string& case_path, const upgrade_scratch& scratch);
  // Opens again what a failed upgrade had closed of the case's files.
  void reopen_after_failed_upgrade() noexcept;
  void reopen_upgraded_case(const std::string& case_path);
  // Year, month (13 for an unknown text), day, hour, minute of a layout stamp.
  static std::vector<int> pars_date_time(std::string text);
  bool layout_is_older();
  // Copies made in the scratch directory, renamed over the backup names.
  void back_up_case_files(const upgrade_scratch& scratch);
  // The items, case-wide variables and modes of source, carried over whole
  // (keys, names, texts, flags, connections) into this empty case.
  void carry_case_from(tarno_model& source);
  void carry_connections_from(tarno_model& source);
  static void remove_case_family(const std::string& case_path, bool with_input);
  // The checks of a new case before anything is deleted; the template path.
  std::string check_new_case(const std::string& case_path);
  // The new case of an open whose case path names nothing: made without
  // deleting the case file. False, with the model's files closed and nothing
  // else changed, when a case appeared at the path meanwhile.
  bool new_case_at_missing_path(const std::string& case_path);
  // Reads the template copy at case_path and gives it the new-case settings.
  void finish_new_case(const std::string& case_path);

  // Case-wide settings: unit group, case-wide variables, modes and options.
  // Each reader builds its part whole before it replaces what memory holds,
  // so a failed read leaves the part as it was; a second read refreshes the
  // properties in place (references to them stay valid). The items' unit
  // factors are left to the caller: the input pass sets them item by item
  // as it reads each, while the item's properties are at hand.
  void read_general_items();
  void get_globvar_data();
  void read_mode_and_options();
  // Bits of the modes and options whose value is exactly 1.
  int get_view_mask() const;
  // Writers of the settings. A value that cannot be stored is refused before
  // anything is written; what a writer stored no longer counts as modified.
  void save_unit_system();
  // The user unit lists of CASE_INFORMATION from units, checked whole before writing.
  void write_user_units(const tarno_property::unit_selection& units);
  void save_mode_and_options();
  void save_glob_vars();
  // Units and, with_factors, the unit factors of the items' properties.
  void take_unit_group(const std::string& group, bool with_factors = true);
  void take_user_units(bool with_factors = true);
  void set_unit_factors();
  // Case-wide variables or modes changed since they were last read or saved.
  bool settings_modified() const;
  bool calc_values_modified();

  // Output indices and run messages of a case with results. Indices are
  // computed for every item (disused ones too) and stored only when all three
  // index groups were read; an item its index group lacks gets group index 0,
  // which binds nothing.
  void reload_component_indices();
  void load_message(std::string group);
  std::string to_lower(std::string text) const;
  // Results binding helpers. Every link into output_cache is dropped before a
  // block leaves it.
  void drop_results() noexcept;
  static void drop_result(tarno_property& property) noexcept;
  void read_output_times();
  // One walk over the properties of every component and node: each drops its
  // links and, when its item is not disused, is bound again. After a failure
  // the walk only drops, then the failure is thrown.
  void rebind_results();
  void bind_item_outputs(tarno_item& item, bool species_test);
  void bind_output(tarno_property& property);
  // The block of a postfix, read on a miss; null when the file has no rows or
  // no output times for it.
  output_block* cached_block(const std::string& postfix, bool scalar);
  output_block read_scalar_block(const std::string& values, int n);
  output_block read_series_block(const std::string& postfix, int n, int times);
  // Whether the output holds rows of the property's species (always for
  // outputs without species).
  bool species_in_output(const tarno_property& property, const output_block& block) const;
  bool owns_property(const tarno_property& property);

  // Lookups used by the editing operations, through the four name indexes:
  // constant time. The complete name is compared whole.
  bool check_name(std::string name, std::string own_key);
  bool check_name(std::string name);
  bool glob_var_modified();

  // Editing helpers.
  static void check_position(const std::vector<float>& position);
  template <typename Item>
  static void erase_name_entries(std::unordered_map<std::string, Item*>& index, const Item* item) {
    std::erase_if(index, [item](const auto& entry) { return entry.second == item; });
  }
  std::string default_name(const std::string& letter, const std::string& prefix,
                           const std::string& own_key);
  std::string copy_name(const tarno_item& source, const std::string& prefix,
                        const std::string& own_key);
  std::string component_class_key(const std::string& type_name);
  tarno_component& add_physical(const std::string& class_key, const std::string& type_name,
                                const std::vector<float>& position);
  tarno_component& add_control(const std::string& class_key, const std::string& type_name,
                               const std::vector<float>& position);
  void switch_to_control_modes();
  void rename_new_component(tarno_component& component, const std::string& name);
  // The name index of the component's kind.
  std::unordered_map<std::string, tarno_component*>& names_of(const tarno_component& component);
  void discard_new_component(const std::string& key);
  // Copies either complete or change nothing: the case-wide state they
  // change besides their items is marked first and put back on a failure.
  struct edit_mark;
  edit_mark mark_edit(bool with_modes) const;
  void restore_mark(const edit_mark& mark);
  // Takes the items a failed copy of a whole case made out again, lines,
  // nodes, then components, and puts the marked state back. Never throws.
  void undo_case_copy(const edit_mark& mark, const std::vector<std::string>& component_keys,
                      const std::vector<std::string>& node_keys) noexcept;
  // A line for the connection operations; it has no ends yet.
  tarno_sig_line& add_sigline(std::string line_type, std::vector<float> position);
  tarno_component& case_component(tarno_component& component);
  tarno_node& case_node(tarno_node& node);
  std::string node_type_for(const std::string& core_quant);
  tarno_node& connect_phys_comps(tarno_component& first, int first_point, tarno_component& second,
                                 int second_point);
  tarno_sig_line& connect_ctrl_comps(tarno_component& sender, int output_channel,
                                     tarno_component& receiver, int input_channel);
  tarno_sig_line& connect_ctrl2phys_comps(tarno_component& controller, int output_channel,
                                          tarno_component& controlled, int point);
  tarno_item& connect_sensor(tarno_component& measured, int point, tarno_component& sensor,
                             int sensor_point);
  void connect_sensor(tarno_node& node, tarno_component& sensor);
  tarno_sig_line& make_line(const std::string& type, tarno_component& sender, int output_point,
                            tarno_component& receiver, int input_point);
  void delete_lines(const std::vector<tarno_sig_line*>& lines);
  void detach_everything(tarno_component& component);
  void delete_physical(tarno_component& component);
  void delete_control(tarno_component& component);

  // Removal notification: erase or clear through these only.
  void notify_removed(tarno_item& item) noexcept {
    if (removal != nullptr) {
      removal->item_removed(item);
    }
  }
  template <typename Map>
  void retire_item(Map& map, typename Map::iterator at) {
    notify_removed(at->second);
    map.erase(at);
  }
  template <typename Map>
  void retire_items(Map& map) {
    for (auto& entry : map) {
      notify_removed(entry.second);
    }
    map.clear();
  }
  void retire_properties(std::unordered_map<std::string, tarno_property>& map) {
    for (auto& entry : map) {
      if (removal != nullptr) {
        removal->property_removed(entry.second);
      }
    }
    map.clear();
  }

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
  // A column keeps its values when its chain cannot be read. A damaged
  // chain (one that loops, ends early, changes its total or leads into
  // another group) raises runtime_error naming whose ("<table> of <item>")
  // and the record.
  void read_table(tarno_table& table, const std::string& whose);
  void load_table_data(tarno_table_data* column, std::string group, std::string element,
                       const std::string& whose);
  // Table storage helpers.
  struct chain_values {
    // First column of a two-column table: its related columns joined.
    std::vector<float> first;
    const tarno_table_data* column;
    std::string first_description;
    std::string first_unit;
    // The column's own unit.
    std::string unit;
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
  std::vector<std::string> read_chain_texts(const std::string& key, const std::string& whose);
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
  // The case path as given, reported by get_case_path, and the case file it
  // named at the open: both files are named from case_location.
  std::string given_case_path;
  std::string case_location;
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
  // Name indexes of the control components and signal lines, kept like the
  // two above, so that choosing a free name does not scan the case.
  std::unordered_map<std::string, tarno_component*> ctrl_comp_names;
  std::unordered_map<std::string, tarno_sig_line*> sig_line_names;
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
  // The species count and the rows of one species over the components when
  // the output indices were last read: a later species has no offset, and
  // the file holds rows for as many species as whole strides of its
  // composition block.
  int indexed_species = 0;
  int indexed_species_stride = 0;
  // Case-wide settings: bits of View_mask that no mode or option names, kept
  // so that a save writes them back.
  int unnamed_view_bits = 0;
  // Removal notification: the listener, not owned.
  removal_listener* removal = nullptr;

  // All-or-nothing save: what a save changes in memory, taken before it
  // writes and put back when it fails (tarno_model_save_state.cpp).
  save_state capture_save_state();
  // Drops the save's writes from the input file's image, then restores.
  void restore_save_state(save_state& state);
  // The state of the save under way: save_table keeps each table it changes
  // there first. Not owned; null outside a save.
  save_state* saving = nullptr;
  // A failed save could not read the input file again to drop its writes:
  // the file library dropped them with its image, which must be read again
  // before the file is used (ready_input_file).
  bool input_image_lost = false;

  // Batched save of components: while set (by save_phys_comp_input), table
  // storage records go into this batch instead of the file, and the storage
  // groups' counts are set once after it is written. Not owned.
  case_write_batch* record_batch = nullptr;
  bool table_counts_pending = false;

  // Files of a case. The model holds its case (held_case) from the open of
  // its input file until close or destruction; a second model of the process
  // on that case is refused. A damaged output file does not keep the case
  // from opening: its error is kept, and the results calls report it until
  // the next open of the output (by a run or by reload_output) replaces it
  // with its own outcome, or a save removes the file.
  // Claims the case, then opens the input file for update.
  void open_input_file();
  // The input file open, and read again when a failed save lost its image;
  // a file that still cannot be read fails with vobex_exception naming it.
  void ready_input_file();
  // Opens the output file when it exists and reads its indices and messages;
  // a failure closes it and keeps its text in output_error.
  void open_output_file();
  // vobex_exception with output_error when the output file could not be read.
  void require_output_file() const;
  // A model coming back to its case (a save, a run, the engine's attach, the
  // upgrade, reload_output after close) takes the case again: its claim, and
  // only while the path names the file this model last read or wrote (its own
  // programs' writes count as its own). Else the call is refused with the
  // file library's "replaced on disk" error and nothing changes; the refusal
  // stays until the case is read again (initialize, reload_input).
  // True when a copy of the file noted stands at the path (another inode):
  // an input image held open must be read again.
  bool reclaim_case();
  // reclaim_case, then the input file open as ready_input_file leaves it.
  void reclaim_input_file();
  // The file now at the case path is the one this model read or wrote.
  void note_case_file() noexcept;
  // Keeps a failed save's "replaced on disk" refusal, so that a retry, which
  // would write over the file its image now holds, is refused too.
  void note_failed_save() noexcept;
  void refuse_replaced_case();
  // The input of the items just created, read at an open: the storage index,
  // the case-wide settings, the items' inputs; then the marks cleared.
  void read_input_pass();
  // The input file open on the file now at the case path, read afresh when
  // the open image is of a file replaced since. Returns whether that file is
  // another than the one last read or written; notes nothing: the caller
  // notes the file once it has read it whole.
  bool reread_input_file();
  // The case file read whole apart from the model (tarno_model_reload.cpp):
  // a model that claims nothing, reading through a read-only descriptor;
  // the merge then changes the model only once every group was read.
  struct staged_read {};
  tarno_model(const staged_read&, const tarno_model& live);
  class reload_merge;
  // Clears the modified marks as a load does, except those of items made
  // here and never saved.
  void reset_read_items();
  // The highest key number of the items in memory, 0 when there are none.
  int highest_item_number() const;
  // runtime_error for a new item whose key the case file already holds (a
  // file another model saved, read again by reload_input after the item was
  // made): saved, two cells would have one key.
  void refuse_keys_stored_by_another();
  // runtime_error "<place> names table storage <key> that the case file
  // lacks" for a stored column key the storage index does not hold.
  void check_stored_key(const std::string& key, const std::string& place);
  // The same for the key at a cell and position of a specification table; the
  // place is only spelt out for the message.
  void check_stored_key(const spec_table& specs, int cell, int position);
  std::string output_error;
  // Which file this model holds: its claim, the file it last read or wrote
  // and the refusal that stands while the path names another one.
  std::unique_ptr<held_case> held;
  // The highest key number this model's file held when it last read or saved
  // it (its counter or an item's key): keys numbered above it were made since
  // and this model stored them nowhere.
  int saved_counter = 0;
};

#endif  // TARNO_MODEL_TARNO_MODEL_H_
