#ifndef TARNO_ITEMS_TARNO_PROPERTY_H_
#define TARNO_ITEMS_TARNO_PROPERTY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "items/tarno_copied_ptr.h"
#include "items/tarno_prop_template.h"
#include "items/tarno_property_types.h"
#include "items/tarno_table.h"

// One quantity of an item or of a case: a scalar value or selected choice with
// its limits, default and units, a choice list, an owned table for the table
// kinds (input field 'N', 'S' or 'T') and non-owning links to results that the
// case model binds from the output file. Copies share those links; the owner
// of the results must call clear_result_links() on every property that may
// still point at results it drops. Every error raised here is a runtime_error
// (the template reader's range error excepted) and leaves the object as it was.
//
// Input-field codes: 'C' choice (value = 1-based position, 0 = none), 'R' real,
// 'I' integer, 'N' one numeric column, 'T' two numeric columns, 'S' one text
// column, ' ' default-constructed.
class tarno_property {
 public:
  // The most elements a property along a pipe can have.
  static constexpr int max_elements = (1 << 29) - 1;

  // dimension -> (unit name -> factor), and dimension -> selected unit name.
  using unit_table = std::unordered_map<std::string, std::unordered_map<std::string, float>>;
  using unit_selection = std::unordered_map<std::string, std::string>;

  // Value -999 (none), type NOT_AVAILABLE, description "not available".
  tarno_property();
  // The default is also the initial value. Specified when the default is not
  // -999 (NaN counts as specified); for input field 'C' when it is not 0.
  tarno_property(int index, std::string description, char spec_code, char input_field,
                 std::string tro_postfix, std::string unit_dim, tarno_property_types type,
                 std::string short_quant_name, float default_value, float min_value,
                 float max_value, std::string list_dependency, int view_list_bits,
                 char input_type_code, int view_mask);
  tarno_property(const tarno_property&) = default;
  tarno_property(tarno_property&&) = default;
  tarno_property& operator=(const tarno_property&) = default;
  tarno_property& operator=(tarno_property&&) = default;
  ~tarno_property() = default;

  std::string get_description() const { return fixed->description; }
  void set_description(std::string text) { own_fixed().description = std::move(text); }
  std::string get_tro_postfix() const { return fixed->tro_postfix; }
  // Does not re-derive the type; settype() does.
  void set_tro_postfix(std::string postfix) { own_fixed().tro_postfix = std::move(postfix); }
  int get_index() const { return fixed->index; }
  void set_index(int new_index) { own_fixed().index = new_index; }
  int get_group_index() const { return group_index; }
  void set_group_index(int new_index) { group_index = new_index; }
  int get_hos_index() const { return fixed->hos_index; }
  void set_hos_index(int new_index) { own_fixed().hos_index = new_index; }
  char get_property_spec_inp_fld() const { return fixed->input_field; }
  void set_property_spec_inp_fld(char field) { own_fixed().input_field = field; }
  char get_property_spec_code() const { return fixed->spec_code; }
  float get_unit_factor() const { return unit_factor; }
  void set_unit_factor(float factor) { unit_factor = factor; }
  const std::string& get_unit_dim() const { return fixed->unit_dim; }
  void set_unit_dim(std::string dimension) { own_fixed().unit_dim = std::move(dimension); }
  tarno_property_types get_property_type() const { return fixed->type; }
  int get_number_of_elements() const { return number_of_elements; }
  float get_default_input_value() const { return fixed->default_value; }
  float get_min_input_value() const { return fixed->min_value; }
  float get_max_input_value() const { return fixed->max_value; }
  bool get_spec_status() const { return specified != 0; }
  void set_spec_status(bool status) { specified = status; }
  std::string get_short_quant_name() const { return fixed->short_quant_name; }
  bool is_con_point_quant() const { return fixed->con_point_quant; }
  void set_con_point_quant(bool flag) { own_fixed().con_point_quant = flag; }
  std::string get_list_dependency() const { return fixed->list_dependency; }
  char get_input_type_code() const { return fixed->input_type_code; }
  int get_view_mask() const { return fixed->view_mask; }
  void set_disused(bool flag) { disused = flag; }
  int get_species_number() const { return fixed->species_number; }
  void set_species_number(int number) { own_fixed().species_number = number; }
  int get_connection_point() const { return fixed->connection_point; }
  void set_connection_point(int point) { own_fixed().connection_point = point; }
  std::vector<std::string> get_list() const { return fixed->choice_list; }
  void set_list(std::vector<std::string> choices) { own_fixed().choice_list = std::move(choices); }
  std::uint64_t trn_get_hash() const;

  bool is_input() const;
  bool is_output() const;
  bool has_series() const;
  bool has_scalar() const;
  bool has_table() const;
  bool has_string() const;
  bool is_glo_quant() const;

  // Type from the postfix text ("HIS" 1 ... "MAO" 12), any other text 0.
  void settype();

  // runtime_error "<description> has no input yet" while unspecified.
  float get_scalar_float() const;
  // Inputs (HIS, CIS, NIS) refuse a value strictly below the minimum unless it
  // equals the default: "<description> value below minimum value".
  void set_scalar(float v);
  // A value as the case file holds it: the checks of set_scalar(float), but
  // the modified flag stays as it is, since a value just read is no change.
  void load_scalar(float v);
  // For bound results: the minimum check of inputs has no default exemption
  // ("Value below minimum value").
  void set_scalar_by_ref(float& v);
  // Choice inputs (HIS, CIS, NIS, GLOV with field 'C') only: selects the first
  // equal choice, the first choice when none is equal. Others: no effect.
  void set_scalar(std::string text);
  // The selected choice; "" for value 0 or a value naming no choice.
  std::string get_selected_item() const;
  // The selected choice when there is a list and a value above 0, else "".
  std::string get_scalar_str() const;
  // The choice at a 1-based position, "" outside the list.
  std::string get_list_item(int position) const;
  // 1-based numbers of the set view-list bits, ascending.
  std::vector<int> get_view_list_numbers() const;

  // Table kinds only, else runtime_error "<description> is not a table".
  tarno_table& get_table();
  const tarno_table& get_table() const;
  // Table kinds also report (and set) their table's flag.
  bool is_modified() const;
  void set_modified(bool flag);

  // Result links. The pointers are not owned and must outlive their use here
  // or be dropped with clear_result_links(). Elements run from 0 to the number
  // of elements; a number outside that range is refused.
  void set_series_by_ref(std::vector<float>* series_values);
  void set_series_pipe_by_ref(int element, std::vector<float>* series_values);
  void set_extremes(float* min, float* max, float* time_of_min, float* time_of_max);
  void set_extremes(int element, float* min, float* max, float* time_of_min, float* time_of_max);
  // Resizes the element lists to n + 1, keeping links; n < 0 and n above
  // max_elements are refused.
  void set_number_of_elements(int n);
  // Nulls every result link (the element lists keep their length).
  void clear_result_links();

  std::vector<float> get_series() const;
  std::vector<float> get_series(int element) const;
  std::vector<std::vector<float>> get_series_pipe() const;
  float get_extr_min() const;
  float get_extr_max() const;
  float get_extr_tmin() const;
  float get_extr_tmax() const;
  float get_extr_min(int element) const;
  float get_extr_max(int element) const;
  float get_extr_tmin(int element) const;
  float get_extr_tmax(int element) const;
  std::vector<float> get_extr_min_pipe() const;
  std::vector<float> get_extr_max_pipe() const;
  std::vector<float> get_extr_tmin_pipe() const;
  std::vector<float> get_extr_tmax_pipe() const;

  // Factor of the selected unit of this property's dimension: 1 when none is
  // selected, 0 when the table lacks the dimension or the unit.
  void set_unit_factor(const unit_table& units, const unit_selection& selected);
  // That factor for a dimension.
  static float unit_factor_of(const unit_table& units, const unit_selection& selected,
                              const std::string& dimension);
  // Scalar kinds only, and only a non-empty value text: a choice takes the
  // text, any other field reads it as one float (tarno_whole_text_to_float). A
  // text that is not wholly a number ("abc", "0,005") writes "invalid stof
  // argument" to standard output and changes nothing; out_of_range and
  // set_scalar's error reach the caller.
  void set_value_from_template(const std::pair<const std::string, tarno_prop_template>& entry);
  // Takes the value (scalar, choice) or the shared table columns of a like
  // property; an unspecified source raises its "has no input yet".
  void copy_data(tarno_property source);

 private:
  // What every property of one class and description holds alike. Shared by
  // copies and never changed while shared: a setter of one of these fields
  // gives its property its own copy first (own_fixed).
  struct fixed_part {
    std::vector<std::string> choice_list;
    std::string description = "not available";
    std::string tro_postfix = "-";
    std::string unit_dim = ".";
    std::string short_quant_name;
    std::string list_dependency;
    float default_value = 0.0F;
    float min_value = 0.0F;
    float max_value = 0.0F;
    int index = 0;
    int view_list_bits = 0;
    int view_mask = 0;
    // Set by the definitions for each property of a class, not per item.
    int hos_index = 0;
    int species_number = 0;
    int connection_point = 0;
    tarno_property_types type = NOT_AVAILABLE;
    char spec_code = ' ';
    char input_field = ' ';
    char input_type_code = ' ';
    bool con_point_quant = true;
  };
  // The links of one pipe element point (entry 0 also off a pipe).
  struct element_links {
    std::vector<float>* series = nullptr;
    float* min = nullptr;
    float* max = nullptr;
    float* time_of_min = nullptr;
    float* time_of_max = nullptr;
  };
  // Made when the first result is bound: most properties never get one.
  struct result_links {
    std::vector<float>* series = nullptr;
    std::vector<element_links> elements;
  };

  // The item's property map links its properties to the item's change mark.
  friend class tarno_property_store;

  static const std::shared_ptr<fixed_part>& default_fixed();
  void mark_modified();
  // The table, made (and linked) on first use.
  tarno_table& own_table();
  void bind_changes(tarno_change_mark* mark);
  fixed_part& own_fixed();
  bool is_table_field() const;
  bool is_checked_input() const;
  // The element's links, the list made number_of_elements + 1 long first.
  element_links& links_of(std::size_t element);
  const element_links* links_at(int element) const;
  float extreme(float* element_links::*link, int element) const;
  std::vector<float> extremes_pipe(float* element_links::*link) const;
  void check_not_disused() const;

  static std::string_view _object_name;

  std::shared_ptr<fixed_part> fixed;
  tarno_copied_ptr<result_links> links;
  // Only the table kinds have one; made on first use.
  tarno_copied_ptr<tarno_table> table;
  float value;
  float unit_factor;
  int group_index;
  // Packed: an item has many properties, and these are its own.
  std::uint32_t number_of_elements : 29;
  std::uint32_t modified : 1;
  std::uint32_t specified : 1;
  std::uint32_t disused : 1;
  tarno_change_link changes;
};

#endif  // TARNO_ITEMS_TARNO_PROPERTY_H_
