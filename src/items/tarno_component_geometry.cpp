/*
 * Derives a pipe's profile table and length from whichever input columns the "Geometry input" mode
 * selects, converts the profile between modes, and computes flow area. In "l-h" the inputs are
 * X-distance and Height, in "xyz" absolute coordinates, and in "xyz dif" row increments.
 * fill_profile_table checks that the inputs have equal length, then rebuilds S-distance, the other
 * modes' columns and "Length" from them. In "Length" mode, only an edited length between two end
 * nodes of known elevation gives a profile, a straight two-point one. change_profile_tab fills,
 * converts the columns and switches the mode, then fills again from the new mode.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "items/tarno_component.h"
#include "items/tarno_node.h"

// All profile arithmetic is single precision (the library is built without
// floating-point contraction), so stored profiles compare equal across builds.

namespace {

const std::string geometry_input = "Geometry input";
const std::string profile = "Profile";

using column = std::vector<float>;

// The row count that every input column can supply, used as the loop bound.
std::size_t shortest(const column& a, const column& b) {
  return std::min(a.size(), b.size());
}

std::size_t shortest(const column& a, const column& b, const column& c) {
  return std::min({a.size(), b.size(), c.size()});
}

// First value followed by the row-to-row increments, over the first n rows.
column increments(const column& values, std::size_t n) {
  // Example: {2, 5, 9} with n 3 gives {2, 3, 4}. n must not exceed values.size(), since values[i]
  // is read unchecked.
  column result;
  result.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    result.push_back(i == 0 ? values[0] : values[i] - values[i - 1]);
  }
  return result;
}

float horizontal(float dx, float dy) {
  // Example: steps 3 and 4 give 5. In fill_lh_profile the arguments are a distance step and a
  // height step, so the result is the slope length of that segment.
  return std::sqrt(dy * dy + dx * dx);
}

float spatial(float dx, float dy, float dz) {
  // Example: steps 3, 4 and 12 give 13.
  return std::sqrt(dy * dy + dx * dx + dz * dz);
}

}  // namespace

std::vector<std::string> tarno_component::profile_input_columns(const std::string& mode) {
  if (mode == "l-h") {
    return {"X-distance", "Height"};
  }
  if (mode == "xyz") {
    return {"X-abs", "Y-abs", "Z-abs"};
  }
  if (mode == "xyz dif") {
    return {"X-diff", "Y-diff", "Z-diff"};
  }
  // "Length" and any unknown mode have no input columns, so check_profile_lengths then compares
  // nothing and passes.
  return {};
}

void tarno_component::check_profile_lengths(const std::vector<std::string>& columns) {
  const tarno_table& table = get_property(profile).get_table();
  std::vector<std::size_t> rows;
  for (const std::string& column_name : columns) {
    rows.push_back(table.get_float_column(column_name).size());
  }
  // adjacent_find with not_equal_to finds the first pair of neighbours that differ, so no pair
  // means all lengths are equal. Zero or one column always passes. Example: rows {4, 3} stop at
  // the first pair.
  if (std::adjacent_find(rows.begin(), rows.end(), std::not_equal_to<>()) == rows.end()) {
    return;
  }
  std::string listed;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    listed += (i == 0 ? "" : ", ") + columns[i] + " " + std::to_string(rows[i]);
  }
  throw std::runtime_error(get_complete_name_spec() +
                           " has profile columns of unequal length: " + listed);
}

// A length just edited between two end nodes of known elevation gives the
// profile; the columns are not read then.
bool tarno_component::two_point_profile_due() {
  tarno_node* first = node_at(1);
  tarno_node* second = node_at(2);
  // All of these must hold: both end nodes connected, "Length" mode, the length specified and just
  // modified, and both elevations specified.
  if (first == nullptr || second == nullptr ||
      get_property(geometry_input).get_scalar_str() != "Length") {
    return false;
  }
  tarno_property& length = get_property("Length");
  return length.get_spec_status() && length.is_modified() &&
         first->get_property("Elevation").get_spec_status() &&
         second->get_property("Elevation").get_spec_status();
}

void tarno_component::check_profile() {
  const tarno_table& table = get_property(profile).get_table();
  // The same early returns as fill_profile_table, so this refuses exactly the profiles that a fill
  // would refuse.
  if (two_point_profile_due() || !table.is_modified()) {
    return;
  }
  check_profile_lengths(profile_input_columns(get_property(geometry_input).get_scalar_str()));
}

void tarno_component::fill_profile_table() {
  tarno_table& table = get_property(profile).get_table();
  if (two_point_profile_due()) {
    fill_two_point_profile();
    return;
  }
  // An unmodified table keeps its derived columns as they are.
  if (!table.is_modified()) {
    return;
  }
  const std::string mode = get_property(geometry_input).get_scalar_str();
  // Read short, the rebuild would make a shorter pipe without a word.
  check_profile_lengths(profile_input_columns(mode));
  // "Length" and unknown modes match no branch, so outside the two-point case nothing is rebuilt.
  if (mode == "l-h") {
    fill_lh_profile(table);
  } else if (mode == "xyz") {
    fill_xyz_profile(table);
  } else if (mode == "xyz dif") {
    fill_xyz_dif_profile(table);
  }
}

// A length just edited between two end nodes of known elevation.
void tarno_component::fill_two_point_profile() {
  const float h1 = node_at(1)->get_property("Elevation").get_scalar_float();
  const float h2 = node_at(2)->get_property("Elevation").get_scalar_float();
  const float length = get_property("Length").get_scalar_float();
  const float rise = h2 - h1;
  tarno_table& table = get_property(profile).get_table();
  // X-distance is the horizontal run of the sloped length. Example: elevations 10 and 13 and
  // length 5 give a rise of 3 and a run of 4.
  table.set_float_column("X-distance", {0.0F, std::sqrt(length * length - rise * rise)});
  table.set_float_column("Height", {h1, h2});
  table.set_float_column("S-distance", {0.0F, length});
}

void tarno_component::fill_lh_profile(tarno_table& table) {
  const column x = table.get_float_column("X-distance");
  const column h = table.get_float_column("Height");
  // An empty profile still has its first point at distance 0.
  column s{0.0F};
  for (std::size_t i = 1; i < shortest(x, h); ++i) {
    s.push_back(s.back() + horizontal(x[i] - x[i - 1], h[i] - h[i - 1]));
  }
  table.set_float_column("S-distance", s);
  get_property("Length").set_scalar(s.back());
}

void tarno_component::fill_xyz_profile(tarno_table& table) {
  const column x = table.get_float_column("X-abs");
  const column y = table.get_float_column("Y-abs");
  const column z = table.get_float_column("Z-abs");
  const std::size_t n = shortest(x, y, z);
  // A profile of fewer than two points leaves every column and "Length" unchanged.
  if (n < 2) {
    return;
  }
  column s{0.0F};
  column d{0.0F};
  for (std::size_t i = 1; i < n; ++i) {
    const float dx = x[i] - x[i - 1];
    const float dy = y[i] - y[i - 1];
    const float dz = z[i] - z[i - 1];
    s.push_back(s.back() + spatial(dx, dy, dz));
    d.push_back(d.back() + horizontal(dx, dy));
  }
  table.set_float_column("X-distance", d);
  // Height is the first n Z values, so all the written columns have n rows.
  table.set_float_column("Height", column(z.begin(), z.begin() + static_cast<long>(n)));
  table.set_float_column("S-distance", s);
  // The first row of each diff column is the absolute start, so the xyz dif mode can rebuild the
  // same coordinates. Example: points (0, 0, 0) and (3, 4, 12) give S {0, 13}, X-distance {0, 5}
  // and X-diff {0, 3}.
  table.set_float_column("X-diff", increments(x, n));
  table.set_float_column("Y-diff", increments(y, n));
  table.set_float_column("Z-diff", increments(z, n));
  get_property("Length").set_scalar(s.back());
}

void tarno_component::fill_xyz_dif_profile(tarno_table& table) {
  const column dx = table.get_float_column("X-diff");
  const column dy = table.get_float_column("Y-diff");
  const column dz = table.get_float_column("Z-diff");
  const std::size_t n = shortest(dx, dy, dz);
  if (n == 0) {
    return;
  }
  // Row 0 holds the absolute start point, which enters the coordinates and Height but not the
  // distances. Example: dx {1, 3}, dy {2, 4}, dz {5, 12} give X-abs {1, 4}, Y-abs {2, 6}, Height
  // {5, 17}, X-distance {0, 5} and S {0, 13}.
  column d{0.0F}, height{dz[0]}, s{0.0F}, xa{dx[0]}, ya{dy[0]}, za{dz[0]};
  for (std::size_t i = 1; i < n; ++i) {
    d.push_back(d.back() + horizontal(dx[i], dy[i]));
    height.push_back(height.back() + dz[i]);
    s.push_back(s.back() + spatial(dx[i], dy[i], dz[i]));
    xa.push_back(xa.back() + dx[i]);
    ya.push_back(ya.back() + dy[i]);
    za.push_back(za.back() + dz[i]);
  }
  table.set_float_column("X-distance", d);
  table.set_float_column("Height", height);
  table.set_float_column("S-distance", s);
  table.set_float_column("X-abs", xa);
  table.set_float_column("Y-abs", ya);
  table.set_float_column("Z-abs", za);
  get_property("Length").set_scalar(s.back());
}

// Writes the new mode's input columns from the old mode's; false when the
// old mode has no profile to convert, which abandons the change.
bool tarno_component::convert_profile(const std::string& current, const std::string& new_mode) {
  tarno_table& table = get_property(profile).get_table();
  // A "Length" profile is stored in the l-h columns, so it converts like one.
  const bool from_lh = current == "Length" || current == "l-h";
  if (from_lh && new_mode == "xyz") {
    const column x = table.get_float_column("X-distance");
    table.set_float_column("X-abs", x);
    // The l-h profile lies in one vertical plane, so Y is 0 throughout and Z takes the heights.
    table.set_float_column("Y-abs", column(x.size(), 0.0F));
    table.set_float_column("Z-abs", table.get_float_column("Height"));
  } else if (from_lh && new_mode == "xyz dif") {
    const column x = table.get_float_column("X-distance");
    const column h = table.get_float_column("Height");
    const std::size_t n = shortest(x, h);
    if (n == 0) {
      return false;
    }
    table.set_float_column("X-diff", increments(x, n));
    table.set_float_column("Y-diff", column(n, 0.0F));
    table.set_float_column("Z-diff", increments(h, n));
  } else if (current == "xyz" && new_mode == "xyz dif") {
    const column x = table.get_float_column("X-abs");
    const column y = table.get_float_column("Y-abs");
    const column z = table.get_float_column("Z-abs");
    const std::size_t n = shortest(x, y, z);
    if (n == 0) {
      return false;
    }
    table.set_float_column("X-diff", increments(x, n));
    table.set_float_column("Y-diff", increments(y, n));
    table.set_float_column("Z-diff", increments(z, n));
  }
  return true;
}

void tarno_component::change_profile_tab(std::string new_mode) {
  if (!is_pipe()) {
    throw std::runtime_error(get_complete_name_spec() + " is not a pipe");
  }
  const std::string current = get_property(geometry_input).get_scalar_str();
  if (current == new_mode) {
    return;
  }
  // This first fill brings every mode's columns up to date from the old inputs. Example: leaving
  // xyz for l-h, X-distance and Height are already written, so the new mode has its inputs.
  fill_profile_table();
  if (!convert_profile(current, new_mode)) {
    return;
  }
  // The mode changes only after a successful conversion, so a refused check or an empty profile
  // leaves the old mode selected.
  get_property(geometry_input).set_scalar(new_mode);
  fill_profile_table();
}

float tarno_component::get_area() {
  // A "Rectangle" cross-section is tested before the diameter, so it wins even if an inner
  // diameter exists; any other cross-section falls through to the diameter.
  if (contains_property("Cross section") &&
      get_property("Cross section").get_scalar_str() == "Rectangle") {
    for (const char* dimension : {"Inner width", "Inner height", "Fillet size"}) {
      if (!get_property(dimension).get_spec_status()) {
        throw std::runtime_error(std::string(dimension) + " of component " +
                                 get_complete_name_spec() + " not filled in yet");
      }
    }
    const float width_by_height = get_property("Inner width").get_scalar_float() *
                                  get_property("Inner height").get_scalar_float();
    const float fillet = get_property("Fillet size").get_scalar_float();
    const float fillet_square = fillet * fillet;
    // The subtraction is done in double and then narrowed. Example: 10 by 4 with a fillet of 1
    // gives 40 - 2 = 38.
    return static_cast<float>(static_cast<double>(width_by_height) -
                              2.0 * static_cast<double>(fillet_square));
  }
  if (contains_property("Inner diameter")) {
    tarno_property& diameter = get_property("Inner diameter");
    if (!diameter.get_spec_status()) {
      throw std::runtime_error("Inner diameter of component " + get_complete_name_spec() +
                               " not filled in yet");
    }
    const float pi = static_cast<float>(std::acos(-1.0));
    const float d = diameter.get_scalar_float();
    const float d_square_pi = d * d * pi;
    // This is the circle area d squared times pi over 4. Example: a diameter of 2 gives about
    // 3.1415927.
    return d_square_pi * 0.25F;
  }
  throw std::runtime_error(get_complete_name_spec() + " has no area");
}
