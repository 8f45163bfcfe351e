// Splitting a pipe at a distance along it, and merging two pipes that meet
// at a node into the first. Both work out everything on scratch copies of
// the pipes first (profile brought up to date, halves or joined profile,
// lengths, sensor moves), so that a refusal comes before the case changes;
// only then do they add, connect, move and delete through the model's own
// members. Sensors keep measuring where they did: those beyond a cut follow
// the new pipe, and locations along a merged pipe count from its start.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "model/tarno_model.h"

namespace {

const std::string geometry_input = "Geometry input";
const std::string profile = "Profile";
const std::string length = "Length";
const std::string elevation = "Elevation";
const std::string meas_location = "Meas location";
const std::string s_distance = "S-distance";
const std::string height = "Height";

using column = std::vector<float>;
using named_columns = std::vector<std::pair<std::string, column>>;

std::invalid_argument refusal(const tarno_item& item, const std::string& cause) {
  return std::invalid_argument(item.get_complete_name_spec() + cause);
}

bool is_profile_mode(const std::string& mode) {
  return mode == "l-h" || mode == "xyz" || mode == "xyz dif";
}

// Columns that "l-h" neither reads nor derives: they would describe the
// pipe before the edit, so each edited "l-h" pipe has them emptied.
const std::vector<std::string> other_than_lh = {"X-abs",  "Y-abs",  "Z-abs",
                                                "X-diff", "Y-diff", "Z-diff"};

// The named columns, of equal length and at least two rows.
std::vector<column> profile_columns(tarno_component& pipe, const tarno_table& table,
                                    const std::vector<std::string>& names) {
  pipe.check_profile_lengths(names);
  std::vector<column> columns;
  for (const std::string& name : names) {
    columns.push_back(table.get_float_column(name));
  }
  if (columns.front().size() < 2) {
    throw refusal(pipe, " has a profile of fewer than two points");
  }
  return columns;
}

// What the setter would refuse, found before anything changes.
void check_input(const tarno_item& item, const tarno_property& property, float value) {
  if (!(value >= property.get_min_input_value()) && value != property.get_default_input_value()) {
    throw refusal(item, ": " + property.get_description() + " " + std::to_string(value) +
                            " would be below its minimum");
  }
}

void check_positions(const std::vector<const tarno_item*>& items) {
  for (const tarno_item* item : items) {
    if (item->get_position().size() < 2) {
      throw refusal(*item, " has a position of fewer than two values");
    }
  }
}

tarno_node* node_at(const tarno_component& component, int point) {
  for (const auto& [at, node] : component.get_node_records()) {
    if (at == point) {
      return node;
    }
  }
  return nullptr;
}

// A sensor line to move: the sensor takes a new line from the given point of
// the target pipe, at a new "Meas location" when relocate is set.
struct sensor_move {
  tarno_sig_line* line;
  int point;
  bool relocate;
  float location;
};

std::vector<tarno_sig_line*> sent_from(const tarno_component& component, int point) {
  std::vector<tarno_sig_line*> lines;
  for (const auto& [at, line] : component.get_sigline_records(false)) {
    if (at == point) {
      lines.push_back(line);
    }
  }
  return lines;
}

float location_of(const tarno_sig_line& line) {
  return line.get_input_component()->get_property(meas_location).get_scalar_float();
}

void move_sensor(tarno_model& model, const sensor_move& move, tarno_component& target) {
  tarno_component& sensor = *move.line->get_input_component();
  const int channel = move.line->get_input_connection_point();
  // Deletes the line through the model, then makes the new one.
  model.disconnect(sensor, channel, true);
  model.connect(target, move.point, sensor, channel);
  if (move.relocate) {
    sensor.get_property(meas_location).set_scalar(move.location);
  }
}

void write_columns(tarno_component& pipe, const named_columns& columns) {
  tarno_table& table = pipe.get_property(profile).get_table();
  for (const auto& [name, values] : columns) {
    table.set_float_column(name, values);
  }
}

named_columns emptied_other_columns() {
  named_columns columns;
  for (const std::string& name : other_than_lh) {
    columns.emplace_back(name, column{});
  }
  return columns;
}

// ---- Splitting ----

struct split_plan {
  tarno_node* end = nullptr;
  std::string mode;
  float length = 0.0F;
  float cut_elevation = 0.0F;
  named_columns first;
  named_columns second;
  std::vector<sensor_move> moves;
};

column head(const column& values, std::size_t n, float cut) {
  column result(values.begin(), values.begin() + static_cast<long>(n));
  result.push_back(cut);
  return result;
}

column tail(float cut, const column& values, std::size_t n) {
  column result{cut};
  result.insert(result.end(), values.begin() + static_cast<long>(n), values.end());
  return result;
}

// Heights of the two ends: the end nodes' elevations when both have one
// (the Height column follows them only after the length was edited), else
// a two-point Height column.
std::pair<float, float> end_heights(tarno_component& pipe, const tarno_table& table) {
  tarno_node* start = node_at(pipe, 1);
  tarno_node* end = node_at(pipe, 2);
  if (start != nullptr && end != nullptr && start->get_property(elevation).get_spec_status() &&
      end->get_property(elevation).get_spec_status()) {
    return {start->get_property(elevation).get_scalar_float(),
            end->get_property(elevation).get_scalar_float()};
  }
  const column h = table.get_float_column(height);
  if (h.size() != 2) {
    throw refusal(pipe, " has no heights of its ends to place the cut at");
  }
  return {h[0], h[1]};
}

void plan_length_cut(tarno_component& scratch, float x, split_plan& plan) {
  const auto [h1, h2] = end_heights(scratch, scratch.get_property(profile).get_table());
  plan.cut_elevation = (h2 - h1) / plan.length * x + h1;
}

void plan_profile_cut(tarno_component& scratch, float x, split_plan& plan) {
  const tarno_table& table = scratch.get_property(profile).get_table();
  std::vector<std::string> names = tarno_component::profile_input_columns(plan.mode);
  const std::size_t inputs = names.size();
  names.push_back(s_distance);
  // "xyz dif" takes the height at the cut from its derived Height column.
  names.push_back(height);
  const std::vector<column> c = profile_columns(scratch, table, names);
  const column& s = c[inputs];
  // The cut lies strictly inside the profile: a row before it and one at or
  // after it.
  if (!(x > s.front() && x < s.back())) {
    throw refusal(scratch, ": the split location lies outside its profile");
  }
  const auto n = static_cast<std::size_t>(std::lower_bound(s.begin(), s.end(), x) - s.begin());
  auto at_cut = [&](const column& v) {
    return (v[n] - v[n - 1]) / (s[n] - s[n - 1]) * (x - s[n - 1]) + v[n - 1];
  };
  if (plan.mode == "l-h") {
    plan.cut_elevation = at_cut(c[1]);
    plan.first = {{names[0], head(c[0], n, at_cut(c[0]))},
                  {names[1], head(c[1], n, plan.cut_elevation)},
                  {s_distance, head(s, n, x)}};
    plan.second = {{names[0], tail(at_cut(c[0]), c[0], n)},
                   {names[1], tail(plan.cut_elevation, c[1], n)},
                   {s_distance, tail(x, s, n)}};
    for (named_columns* half : {&plan.first, &plan.second}) {
      for (auto& emptied : emptied_other_columns()) {
        half->push_back(std::move(emptied));
      }
    }
  } else if (plan.mode == "xyz") {
    plan.cut_elevation = at_cut(c[2]);
    for (std::size_t k = 0; k < 3; ++k) {
      plan.first.emplace_back(names[k], head(c[k], n, at_cut(c[k])));
      plan.second.emplace_back(names[k], tail(at_cut(c[k]), c[k], n));
    }
  } else {
    const float f = (x - s[n - 1]) / (s[n] - s[n - 1]);
    plan.cut_elevation = at_cut(c[inputs + 1]);
    for (std::size_t k = 0; k < 3; ++k) {
      const float part = c[k][n] * f;
      plan.first.emplace_back(names[k], head(c[k], n, part));
      // The second pipe starts at the cut: its first row is its start point.
      column rest{k == 2 ? plan.cut_elevation : 0.0F, c[k][n] - part};
      rest.insert(rest.end(), c[k].begin() + static_cast<long>(n) + 1, c[k].end());
      plan.second.emplace_back(names[k], std::move(rest));
    }
  }
}

split_plan plan_split(tarno_component& pipe, float x) {
  split_plan plan;
  plan.end = &pipe.get_connected_node(2);
  // A script may have edited the input columns since the derived ones and
  // "Length" were last brought up to date.
  tarno_component scratch = pipe;
  scratch.fill_profile_table();
  plan.length = scratch.get_property(length).get_scalar_float();
  if (!(x < plan.length)) {
    throw std::invalid_argument("Pipe length smaller than given location cannot split pipes");
  }
  plan.mode = scratch.get_property(geometry_input).get_scalar_str();
  if (plan.mode == "Length") {
    plan_length_cut(scratch, x, plan);
  } else if (is_profile_mode(plan.mode)) {
    plan_profile_cut(scratch, x, plan);
  } else {
    throw refusal(pipe, " has no geometry input mode to split by");
  }
  // Every node class takes its elevation from one definition.
  check_input(*plan.end, plan.end->get_property(elevation), plan.cut_elevation);
  // Sensors at the far end, and along the pipe at or beyond the cut, follow
  // the new pipe.
  for (tarno_sig_line* line : sent_from(pipe, 2)) {
    plan.moves.push_back({line, 2, false, 0.0F});
  }
  const int along = pipe.get_number_of_connnect_points() + 1;
  for (tarno_sig_line* line : sent_from(pipe, along)) {
    const float location = location_of(*line);
    if (location >= x) {
      plan.moves.push_back({line, along, true, location - x});
    }
  }
  return plan;
}

}  // namespace

tarno_node& tarno_model::split_pipe(tarno_component& pipe, float location) {
  tarno_component& own = case_component(pipe);
  if (!own.is_pipe()) {
    throw std::invalid_argument(own.get_complete_name_spec() + " is not a pipe");
  }
  if (std::isnan(location)) {
    throw refusal(own, ": the split location is not a number");
  }
  if (location <= 0.0F) {
    throw refusal(own, ": the split location must lie above 0");
  }
  const split_plan plan = plan_split(own, location);
  node_type_for(own.get_core_quants(2));
  std::vector<const tarno_item*> placed{&own};
  for (const sensor_move& move : plan.moves) {
    placed.push_back(move.line->get_input_component());
  }
  check_positions(placed);

  std::vector<float> position = own.get_position();
  position[0] += 5.0F;
  // The copy keeps the pipe's texts and its disused flag: both halves are
  // what the pipe was.
  tarno_component& second = add_component(&own, position);
  connect(second, 2, *plan.end);
  disconnect(own, 2);
  auto& cut = static_cast<tarno_node&>(connect(own, 2, second, 1));
  if (plan.mode == "Length") {
    own.get_property(length).set_scalar(location);
    second.get_property(length).set_scalar(plan.length - location);
  } else {
    write_columns(own, plan.first);
    write_columns(second, plan.second);
  }
  cut.get_property(elevation).set_scalar(plan.cut_elevation);
  own.fill_profile_table();
  second.fill_profile_table();
  for (const sensor_move& move : plan.moves) {
    move_sensor(*this, move, second);
  }
  return cut;
}

namespace {

// ---- Merging ----

// Where the two pipes meet: first's point a and second's point b share the
// node; second's other point holds the far node.
struct junction {
  int a = 0;
  int b = 0;
  tarno_node* shared = nullptr;
  tarno_node* far = nullptr;
  std::vector<tarno_component*> node_sensors;
};

std::string both_names(const tarno_component& first, const tarno_component& second) {
  return first.get_complete_name_spec() + " and " + second.get_complete_name_spec();
}

// Nodes compared by identity: complete names may repeat.
junction find_junction(tarno_component& first, tarno_component& second) {
  junction j;
  int matches = 0;
  for (int i = 1; i <= 2; ++i) {
    for (int k = 1; k <= 2; ++k) {
      tarno_node* node = node_at(first, i);
      if (node != nullptr && node == node_at(second, k)) {
        j = {i, k, node, nullptr, {}};
        ++matches;
      }
    }
  }
  if (matches == 0) {
    throw std::invalid_argument(both_names(first, second) + " are not directly connected");
  }
  // Joined, the pipe would have to take a node it already holds.
  if (matches > 1) {
    throw std::invalid_argument(both_names(first, second) + " are connected at both ends");
  }
  for (tarno_component* component : j.shared->get_connected_components()) {
    if (component == &first || component == &second) {
      continue;
    }
    if (component->get_item_type() == tarno_type::physical) {
      throw std::invalid_argument(j.shared->get_complete_name_spec() +
                                  " is also connect to other components then " +
                                  both_names(first, second));
    }
    j.node_sensors.push_back(component);
  }
  j.far = &second.get_connected_node(j.b == 1 ? 2 : 1);
  return j;
}

// A profile as rows of points from the pipe's point 1 to its point 2: "l-h"
// as (horizontal distance, height), the xyz modes as absolute coordinates.
std::vector<column> read_path(tarno_component& pipe, const std::string& mode) {
  std::vector<column> path = profile_columns(pipe, pipe.get_property(profile).get_table(),
                                             tarno_component::profile_input_columns(mode));
  if (mode == "xyz dif") {
    for (column& values : path) {
      std::partial_sum(values.begin(), values.end(), values.begin());
    }
  }
  return path;
}

void write_path(tarno_component& pipe, const std::string& mode, std::vector<column> path) {
  if (mode == "xyz dif") {
    for (column& values : path) {
      std::adjacent_difference(values.begin(), values.end(), values.begin());
    }
  }
  named_columns columns;
  const std::vector<std::string> names = tarno_component::profile_input_columns(mode);
  for (std::size_t k = 0; k < names.size(); ++k) {
    columns.emplace_back(names[k], std::move(path[k]));
  }
  if (mode == "l-h") {
    for (auto& emptied : emptied_other_columns()) {
      columns.push_back(std::move(emptied));
    }
  }
  write_columns(pipe, columns);
}

// The same points walked from point 2 to point 1. A horizontal distance
// still grows along the walk.
void reverse_path(std::vector<column>& path, const std::string& mode) {
  for (column& values : path) {
    std::reverse(values.begin(), values.end());
  }
  if (mode == "l-h") {
    column& x = path[0];
    const float start = x.back();
    const float end = x.front();
    for (float& value : x) {
      value = start + (end - value);
    }
  }
}

// lead followed by follow, the shared point once. The path kept in place is
// lead when keep_lead is set, else follow; the other is shifted to meet it.
std::vector<column> join_paths(std::vector<column> lead, const std::vector<column>& follow,
                               bool keep_lead) {
  for (std::size_t k = 0; k < lead.size(); ++k) {
    column& values = lead[k];
    const column& more = follow[k];
    if (keep_lead) {
      const float shift = values.back() - more.front();
      for (std::size_t i = 1; i < more.size(); ++i) {
        values.push_back(shift + more[i]);
      }
    } else {
      const float shift = more.front() - values.back();
      for (float& value : values) {
        value += shift;
      }
      values.insert(values.end(), more.begin() + 1, more.end());
    }
  }
  return lead;
}

struct merge_values {
  float l1, l2, a1, a2, c1, c2;
};

// Converts both scratch pipes to the later of their two modes and joins
// second into first in the merged pipe's order: from first's free end when
// a is 2, else from second's far end.
void join_profiles(tarno_component& first, tarno_component& second, const junction& j,
                   const merge_values& v) {
  const auto later =
      static_cast<int>(std::max(first.get_property(geometry_input).get_scalar_float(),
                                second.get_property(geometry_input).get_scalar_float()));
  const std::string mode = first.get_property(geometry_input).get_list_item(later);
  first.change_profile_tab(mode);
  second.change_profile_tab(second.get_property(geometry_input).get_list_item(later));
  for (tarno_component* pipe : {&first, &second}) {
    if (pipe->get_property(geometry_input).get_scalar_str() != mode) {
      throw refusal(*pipe, " cannot take the geometry input mode " + mode);
    }
  }
  if (mode == "Length") {
    first.get_property(length).set_scalar(v.l2 + v.l1);
    return;
  }
  if (!is_profile_mode(mode)) {
    throw refusal(first, " has no geometry input mode to merge by");
  }
  std::vector<column> own = read_path(first, mode);
  std::vector<column> other = read_path(second, mode);
  // second runs away from the junction when first comes first, towards it
  // otherwise.
  if ((j.a == 2) == (j.b == 2)) {
    reverse_path(other, mode);
  }
  // The xyz modes keep first where it lies; an "l-h" profile starts at
  // distance 0 whichever pipe leads.
  write_path(first, mode,
             j.a == 2 ? join_paths(std::move(own), other, true)
                      : join_paths(std::move(other), own, mode == "l-h"));
  first.fill_profile_table();
}

// Distance along the merged pipe of a point that lies at location along
// second (from second's point 1).
float along_merged(const junction& j, const merge_values& v, float location) {
  const float from_junction = j.b == 1 ? location : v.l2 - location;
  return std::max(0.0F, j.a == 2 ? v.l1 + from_junction : v.l2 - from_junction);
}

std::vector<sensor_move> plan_merge_sensors(tarno_component& first, tarno_component& second,
                                            const junction& j, const merge_values& v,
                                            std::vector<sensor_move>& staying) {
  const int along = first.get_number_of_connnect_points() + 1;
  const float d = j.a == 2 ? v.l1 : v.l2;
  std::vector<sensor_move> moves;
  for (tarno_sig_line* line : sent_from(second, j.b == 1 ? 2 : 1)) {
    moves.push_back({line, j.a, false, 0.0F});
  }
  for (tarno_sig_line* line : sent_from(second, j.b)) {
    moves.push_back({line, along, true, d});
  }
  for (tarno_sig_line* line : sent_from(first, j.a)) {
    moves.push_back({line, along, true, d});
  }
  for (tarno_sig_line* line : sent_from(second, second.get_number_of_connnect_points() + 1)) {
    moves.push_back({line, along, true, along_merged(j, v, location_of(*line))});
  }
  // Sensors along first stay, measured from the merged pipe's start.
  if (j.a == 1) {
    for (tarno_sig_line* line : sent_from(first, along)) {
      staying.push_back({line, along, true, v.l2 + location_of(*line)});
    }
  }
  return moves;
}

}  // namespace

void tarno_model::merge_pipes(tarno_component& first_pipe, tarno_component& second_pipe,
                              int option) {
  tarno_component& first = case_component(first_pipe);
  tarno_component& second = case_component(second_pipe);
  if (&first == &second) {
    throw refusal(first, " cannot be merged with itself");
  }
  // Named with its columns, rather than as an input not filled in.
  for (tarno_component* pipe : {&first, &second}) {
    if (pipe->contains_property(profile) && pipe->contains_property(geometry_input)) {
      pipe->check_profile();
    }
  }
  const int mask = get_view_mask();
  for (tarno_component* pipe : {&first, &second}) {
    if (!pipe->validate_input(mask).empty()) {
      throw std::runtime_error(pipe->get_complete_name_spec() + " not all inputs are filled in");
    }
  }
  for (tarno_component* pipe : {&first, &second}) {
    if (!pipe->is_pipe()) {
      throw std::invalid_argument(pipe->get_complete_name_spec() + " is not a pipe");
    }
  }
  if (option != 0 && option != 1) {
    throw std::invalid_argument(std::to_string(option) + " is not a valid option");
  }
  const junction j = find_junction(first, second);
  // An obsolete class may lack what the merge writes.
  if (!first.contains_property("Wave speed mode") ||
      !first.contains_property("Specified wave speed")) {
    throw refusal(first, " cannot take a specified wave speed");
  }
  if (!first.contains_property("Inner diameter")) {
    throw refusal(first, " has no inner diameter");
  }
  tarno_property& wave_mode = first.get_property("Wave speed mode");
  const std::vector<std::string> modes = wave_mode.get_list();
  if (std::find(modes.begin(), modes.end(), "Specified") == modes.end()) {
    throw refusal(first, " cannot take a specified wave speed");
  }
  tarno_property& wave_speed = first.get_property("Specified wave speed");
  tarno_property& diameter = first.get_property("Inner diameter");
  // A rectangle ignores the diameter: the merged pipe becomes a circle of
  // the same mean area.
  const bool rectangle = first.contains_property("Cross section") &&
                         first.get_property("Cross section").get_scalar_str() == "Rectangle";

  const std::vector<float> case_values = get_globvar_hcs();
  tarno_component joined = first;
  tarno_component scratch = second;
  joined.recalculate_hcs(case_values);
  scratch.recalculate_hcs(case_values);
  const merge_values v{joined.get_property(length).get_scalar_float(),
                       scratch.get_property(length).get_scalar_float(),
                       joined.get_area(),
                       scratch.get_area(),
                       joined.get_property("Wave speed").get_scalar_float(),
                       scratch.get_property("Wave speed").get_scalar_float()};
  join_profiles(joined, scratch, j, v);

  const float area = (v.a2 * v.l2 + v.a1 * v.l1) / (v.l2 + v.l1);
  const float pi = static_cast<float>(std::acos(-1.0));
  const auto d = static_cast<float>(std::sqrt(static_cast<double>(area / pi * 4.0F)));
  const float l = joined.get_property(length).get_scalar_float();
  float c = 0.0F;
  if (option == 0) {
    // The gravitational acceleration cancels; it stands on both sides.
    const float g = get_property("Gravitational acceleration").get_scalar_float();
    const double stored = static_cast<double>(l) * static_cast<double>(area) * g;
    const float capacity = g * v.a2 * v.l2 / (v.c2 * v.c2) + g * v.a1 * v.l1 / (v.c1 * v.c1);
    c = static_cast<float>(std::sqrt(stored / capacity));
  } else {
    c = (l * 2.0F) / (v.l2 * 2.0F / v.c2 + v.l1 * 2.0F / v.c1);
  }
  check_input(first, diameter, d);
  check_input(first, wave_speed, c);
  std::vector<sensor_move> staying;
  const std::vector<sensor_move> moves = plan_merge_sensors(first, second, j, v, staying);
  std::vector<const tarno_item*> placed{&first};
  for (const sensor_move& move : moves) {
    placed.push_back(move.line->get_input_component());
  }
  placed.insert(placed.end(), j.node_sensors.begin(), j.node_sensors.end());
  check_positions(placed);

  delete_node(*j.shared);
  for (const std::string& name : {geometry_input, length, profile}) {
    first.get_property(name) = joined.get_property(name);
  }
  if (rectangle) {
    first.get_property("Cross section").set_scalar(std::string("Circle"));
  }
  diameter.set_scalar(d);
  wave_mode.set_scalar(std::string("Specified"));
  wave_speed.set_scalar(c);
  for (const sensor_move& move : moves) {
    move_sensor(*this, move, first);
  }
  for (const sensor_move& move : staying) {
    move.line->get_input_component()->get_property(meas_location).set_scalar(move.location);
  }
  delete_component(second);
  connect(first, j.a, *j.far);
  const float junction_at = j.a == 2 ? v.l1 : v.l2;
  for (tarno_component* sensor : j.node_sensors) {
    connect(first, first.get_number_of_connnect_points() + 1, *sensor, 1);
    sensor->get_property(meas_location).set_scalar(junction_at);
  }
  // Its calculated specifications read at once what the next save and a
  // reopen give the joined pipe, disused or not (this fills the profile too).
  first.recalculate_hcs(case_values);
}
