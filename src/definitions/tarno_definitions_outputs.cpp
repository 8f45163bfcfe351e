// Calculated and output specifications and the global output quantities of a
// class key, with their running indices.
#include <stdexcept>
#include <string>
#include <vector>

#include "definitions/tarno_definitions.h"

namespace {

// Upper bound of H_node_count; Glob_core_quant and Glob_rest_quant are read as this many texts.
constexpr int kMaxPoints = 4;
// Upper bound of N_output_chanl.
constexpr int kMaxChannels = 16;

char code_of(const std::string& text) {
  return text.empty() ? '\0' : text[0];
}

// Global quantities carry spec code '0', zero default, minimum and maximum, and no dependency,
// view list, input type or view mask.
tarno_property quantity_property(int index, const std::string& name, char field,
                                 const std::string& postfix, const std::string& dimension,
                                 const std::string& short_name) {
  return tarno_property(index, name, '0', field, postfix, dimension, GLOQUANT, short_name, 0.0f,
                        0.0f, 0.0f, "", 0, ' ', 0);
}

}  // namespace

struct tarno_definitions::quantity_list {
  std::vector<std::string> symbols, names, postfixes, dims;

  // Position of the first quantity of a symbol, or -1.
  int find(char symbol) const {
    for (size_t i = 0; i < symbols.size(); ++i) {
      if (symbols[i] == std::string(1, symbol))
        return static_cast<int>(i);
    }
    return -1;
  }
};

// Reads the parallel lists of GLOBAL_QUANTITIE, each n entries long, so a position from find
// indexes all four.
tarno_definitions::quantity_list tarno_definitions::read_quantities() {
  const std::string g = "GLOBAL_QUANTITIE";
  const int n = count_of(g, "N_avail_quants");
  return {read_texts(g, "Quantity_symbol", n, 1), read_texts(g, "Quantity_name", n, 30),
          read_texts(g, "TRO_postfix", n, 11), read_texts(g, "Unit_dimension", n, 12)};
}

// Adds one property per cell of an output group and overwrites an existing description. With
// running_index, indices continue from it, it advances, and the cell position becomes the hos
// index. Without it, the cell position is the index.
void tarno_definitions::read_output_list(property_map& into, const std::string& group,
                                         const std::string& count, const std::string& postfix,
                                         tarno_property_types type, int* running_index) {
  const int n = count_of(group, count);
  if (n <= 0)
    return;
  const auto descr = read_texts(group, "Spec_descr", n, 30);
  const auto short_name = read_texts(group, "Spec_descr_short", n, 3);
  const auto field = read_texts(group, "Comp_sp_inp_fld", n, 1);
  const auto dims = read_texts(group, "Unit_dimension", n, 12);
  for (size_t c = 0; c < descr.size(); ++c) {
    // Example: *running_index 5 with three cells gives indices 5, 6, 7 and leaves it at 8.
    const int index = running_index != nullptr ? (*running_index)++ : static_cast<int>(c);
    tarno_property made(index, descr[c], '0', code_of(field[c]), postfix, dims[c], type,
                        short_name[c], 0.0f, 0.0f, 0.0f, "", 0, ' ', 0);
    if (running_index != nullptr)
      made.set_hos_index(static_cast<int>(c));
    into.insert_or_assign(descr[c], std::move(made));
  }
}

tarno_definitions::property_map tarno_definitions::get_hcs_specs(const std::string& key) {
  property_map map;
  read_output_list(map, key + "_HCS", "N_hydr_calc_spec", "HCS", HCS, nullptr);
  return map;
}

const tarno_definitions::property_map& tarno_definitions::get_h_output_specs(
    const std::string& key) {
  auto cached = h_output_specs_cache.find(key);
  if (cached != h_output_specs_cache.end())
    return cached->second;
  const std::string gen = key + "_GEN";
  // Each of the four texts holds one point's quantity symbols, one character each.
  const auto core = read_cell_texts(gen, "Glob_core_quant", kMaxPoints, 8);
  const auto rest = read_cell_texts(gen, "Glob_rest_quant", kMaxPoints, 8);
  const bool pipe = read_text(gen, "Comp_type", 8) == "PIPE";
  const int points = read_int(gen, "H_node_count");
  // The file holds symbols for four points per class.
  if (points < 0 || points > kMaxPoints) {
    throw std::runtime_error(gen + ": H_node_count " + std::to_string(points) + " is not 0 to 4");
  }
  const quantity_list quantities = read_quantities();
  property_map map;
  // make and the later HOS and HOV reads share i, so all these indices form one run from 0.
  int i = 0;
  // point > 0 sets a zero-based connection point, point 0 marks a quantity bound to no point, and
  // species > 0 numbers a composition species.
  const auto make = [&](const std::string& name, size_t q, int point, int species) {
    tarno_property p = quantity_property(i++, name, 'G', quantities.postfixes[q],
                                         quantities.dims[q], quantities.symbols[q]);
    if (point > 0)
      p.set_connection_point(point - 1);
    if (point == 0)
      p.set_con_point_quant(false);
    if (species > 0)
      p.set_species_number(species);
    map.insert_or_assign(name, std::move(p));
  };
  for (int p = 1; p <= points; ++p) {
    const size_t slot = static_cast<size_t>(p - 1);
    // Core symbols first, then rest symbols, for each point.
    for (char s : core[slot] + rest[slot]) {
      const int found = quantities.find(s);
      if (found < 0) {
        throw std::out_of_range(std::string("Cannot find ") + s + " in global quantity list");
      }
      const size_t q = static_cast<size_t>(found);
      const std::string& name = quantities.names[q];
      const std::string at = " " + std::to_string(p);
      // Example: a quantity "X" at point 2 gives "X 2". A pipe also gets one pointless "X", made
      // only the first time any point lists it.
      if (name != "Composition") {
        make(name + at, q, p, 0);
        if (pipe && map.count(name) == 0)
          make(name, q, 0, 0);
        continue;
      }
      // Example: with max_species 3 at point 1 this gives "Composition 1 1", "Composition 2 1" and
      // "Composition 3 1".
      for (int k = 1; k <= max_species; ++k)
        make("Composition " + std::to_string(k) + at, q, p, k);
      if (!pipe)
        continue;
      for (int k = 1; k <= max_species; ++k) {
        const std::string pointless = "Composition " + std::to_string(k);
        if (map.count(pointless) == 0)
          make(pointless, q, 0, k);
      }
    }
  }
  // HOS and HOV each read N_hydr_out_specs from their own group.
  read_output_list(map, key + "_HOS", "N_hydr_out_specs", "HOS", HOS, &i);
  read_output_list(map, key + "_HOV", "N_hydr_out_specs", "HOV", HOV, &i);
  return h_output_specs_cache.emplace(key, std::move(map)).first->second;
}

tarno_definitions::property_map tarno_definitions::get_ctrl_output_specs(std::string key) {
  const std::string group = key + "_CTR";
  const int n = read_int(group, "N_output_chanl");
  if (n < 0 || n > kMaxChannels) {
    throw std::runtime_error(group + ": N_output_chanl " + std::to_string(n) + " is not 0 to 16");
  }
  property_map map;
  for (int c = 1; c <= n; ++c) {
    // A single channel is named "Output channel"; several are numbered 1 to n.
    const std::string name = n == 1 ? "Output channel" : "Output channel " + std::to_string(c);
    map.insert_or_assign(name, quantity_property(c - 1, name, 'R', "CHANNEL", "dimless", "OC"));
  }
  // COS and COV indices continue after the channel indices 0 to n-1.
  int i = n;
  read_output_list(map, key + "_COS", "N_ctr_out_specs", "COS", COS, &i);
  read_output_list(map, key + "_COV", "N_ctr_out_specs", "COV", COV, &i);
  return map;
}

tarno_definitions::property_map tarno_definitions::get_n_output_specs(const std::string& key) {
  const std::string symbols = read_text(key + "_NOD", "Node_outp_quant", 16);
  const quantity_list quantities = read_quantities();
  property_map map;
  int i = 0;
  // A repeated symbol replaces its property but still uses up an index.
  for (char s : symbols) {
    const int found = quantities.find(s);
    if (found < 0) {
      throw std::out_of_range(std::string("Cannot find ") + s + " in node output quantity list");
    }
    const size_t q = static_cast<size_t>(found);
    map.insert_or_assign(quantities.names[q],
                         quantity_property(i++, quantities.names[q], 'G', quantities.postfixes[q],
                                           quantities.dims[q], quantities.symbols[q]));
  }
  read_output_list(map, key + "_NOS", "N_hydr_out_specs", "NOS", NOS, &i);
  read_output_list(map, key + "_NOV", "N_hydr_out_specs", "NOV", NOV, &i);
  return map;
}

// Physical and node maps are cached per key, while control maps are rebuilt on each call. The
// result is always returned by value.
tarno_definitions::property_map tarno_definitions::get_spec_map(std::string key) {
  if (is_phys_comp(key)) {
    auto cached = h_spec_map_cache.find(key);
    if (cached == h_spec_map_cache.end()) {
      // Copied from the HIS cache, so the additions below leave the cached input map untouched.
      property_map map = get_his_specs(key);
      // An input property hides a calculated or output one of its description.
      for (auto& [descr, p] : get_hcs_specs(key))
        map.emplace(descr, std::move(p));
      // get_h_output_specs returns a cached reference, so its entries are copied, not moved.
      for (const auto& [descr, p] : get_h_output_specs(key))
        map.emplace(descr, p);
      cached = h_spec_map_cache.emplace(key, std::move(map)).first;
    }
    return cached->second;
  }
  if (is_ctrl_comp(key)) {
    property_map map = get_cis_specs(key);
    for (auto& [descr, p] : get_ctrl_output_specs(key))
      map.emplace(descr, std::move(p));
    return map;
  }
  if (is_node(key)) {
    auto cached = node_spec_map_cache.find(key);
    if (cached == node_spec_map_cache.end()) {
      property_map map = get_nis_specs(key);
      for (auto& [descr, p] : get_n_output_specs(key))
        map.emplace(descr, std::move(p));
      cached = node_spec_map_cache.emplace(key, std::move(map)).first;
    }
    return cached->second;
  }
  throw std::invalid_argument(key + " does not exist in Tarnodef");
}
