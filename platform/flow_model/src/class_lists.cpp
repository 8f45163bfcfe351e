/*
 * Reads class descriptions from the definitions database when they are first needed. Physical,
 * control and node lookups share one cache keyed by kind and class key, so each class is read at
 * most once per reader, and the global quantity list is read on the first quantity() call. A
 * physical class combines its _GEN, _HIS, _HCS and output groups; control and node classes start
 * from one _CTR or _NOD group through read_head and add their output groups. Counts that size
 * output rows are checked against fixed bounds, and the list counts are clipped to the cells a
 * group holds.
 */
#include "flow_model/class_lists.h"

#include <algorithm>

#include "flow_errors.h"

namespace flow_model {

namespace {

// The most connection points a physical class may have, and also the width of the core and rest
// quantity elements.
constexpr int kMaxPoints = 4;
constexpr int kMaxChannels = 16;

// A count the rows of the output file are sized by: a damaged one is refused
// before anything is made of it.
int bounded(int count, int most, const std::string& where) {
  // An H_node_count of 5 against a bound of 4 gives "<group>: H_node_count 5 is not 0 to 4".
  if (count < 0 || count > most) {
    throw flow_error(where + " " + std::to_string(count) + " is not 0 to " + std::to_string(most));
  }
  return count;
}

}  // namespace

// file_ keeps the file open for the reader's life, and a failure to open it surfaces from the
// constructor.
class_list_reader::class_list_reader(const std::string& definitions_path)
    : file_(as_flow_error([&] { return vobex_io::handle::open_read(definitions_path); })) {}

void class_list_reader::require(const std::string& group) const {
  if (!file_.has_group(group)) {
    throw flow_error("Class group " + group + " is not in tarnodef.dat");
  }
}

// The class is read only on a cache miss. std::map keeps references stable across later inserts,
// so each returned reference stays valid while the reader lives.
template <typename Reader>
static const class_lists& cached(std::map<std::pair<item_kind, std::string>, class_lists>& cache,
                                 item_kind kind, const std::string& key, Reader read) {
  auto found = cache.find({kind, key});
  if (found == cache.end()) {
    // read runs before emplace, so a read that throws inserts nothing, and a later lookup tries
    // again.
    found = cache.emplace(std::make_pair(kind, key), read(key)).first;
  }
  return found->second;
}

const class_lists& class_list_reader::physical(const std::string& key) {
  return as_flow_error([&]() -> const class_lists& {
    return cached(classes_, item_kind::physical, key,
                  [this](const std::string& k) { return read_physical(k); });
  });
}

const class_lists& class_list_reader::control(const std::string& key) {
  return as_flow_error([&]() -> const class_lists& {
    return cached(classes_, item_kind::control, key,
                  [this](const std::string& k) { return read_control(k); });
  });
}

const class_lists& class_list_reader::node(const std::string& key) {
  return as_flow_error([&]() -> const class_lists& {
    return cached(classes_, item_kind::node, key,
                  [this](const std::string& k) { return read_node(k); });
  });
}

std::vector<global_quantity> class_list_reader::read_quantities() const {
  const std::string g = "GLOBAL_QUANTITIE";
  // The declared count is clipped to the group's highest cell, so a larger N_avail_quants never
  // reads past the stored cells.
  const int n = std::min(file_.int_attribute(g, "N_avail_quants"), file_.max_cell(g));
  const auto symbols = file_.texts(g, "Quantity_symbol", n);
  const auto names = file_.texts(g, "Quantity_name", n);
  const auto postfixes = file_.texts(g, "TRO_postfix", n);
  std::vector<global_quantity> quantities;
  for (std::size_t q = 0; q < symbols.size(); ++q) {
    quantities.push_back({symbols[q], names[q], postfixes[q]});
  }
  return quantities;
}

const global_quantity& class_list_reader::quantity(char symbol) {
  if (!quantities_read_) {
    // If the read throws, quantities_read_ stays false and the next call retries it.
    quantities_ = as_flow_error([this] { return read_quantities(); });
    quantities_read_ = true;
  }
  const auto at =
      std::find_if(quantities_.begin(), quantities_.end(),
                   [&](const global_quantity& q) { return q.symbol == std::string(1, symbol); });
  if (at == quantities_.end()) {
    throw flow_error(std::string("Cannot find ") + symbol + " in global quantity list");
  }
  return *at;
}

std::vector<input_spec> class_list_reader::read_inputs(const std::string& group, int count,
                                                       int common_count, bool with_code) const {
  // The declared count is clipped to the cells the group holds.
  count = std::min(count, file_.max_cell(group));
  const auto names = file_.texts(group, "Spec_descr", count);
  const auto fields = file_.texts(group, "Comp_sp_inp_fld", count);
  const auto codes = with_code ? file_.texts(group, "Comp_spec_code", count)
                               : std::vector<std::string>(names.size());
  std::vector<input_spec> inputs;
  for (int c = 0; c < count; ++c) {
    const std::size_t i = static_cast<std::size_t>(c);
    // The common and the operational records number their positions apart.
    const int position = with_code && c >= common_count ? c - common_count : c;
    // Only a code of exactly "C" makes an input common, so inputs read without codes are never
    // common.
    inputs.push_back({names[i], fields[i], with_code && codes[i] == "C", position});
  }
  return inputs;
}

std::vector<std::string> class_list_reader::read_outputs(const std::string& group,
                                                         const std::string& attribute) const {
  const int n = std::min(file_.int_attribute(group, attribute), file_.max_cell(group));
  // A negative count reads no descriptions.
  return file_.texts(group, "Spec_descr", std::max(n, 0));
}

// Output series and values: groups key + "_" + letter + "OS" and "OV".
void class_list_reader::read_series_and_values(class_lists& into, const std::string& key,
                                               char letter, const std::string& attribute) const {
  into.series = read_outputs(key + "_" + letter + "OS", attribute);
  into.values = read_outputs(key + "_" + letter + "OV", attribute);
}

class_lists class_list_reader::read_physical(const std::string& key) const {
  const std::string gen = key + "_GEN";
  require(gen);
  class_lists lists;
  lists.prefix = file_.texts(gen, "Name_prefix", 1)[0];
  lists.pipe = file_.texts(gen, "Comp_type", 1)[0] == "PIPE";
  const int points =
      bounded(file_.ints(gen, "H_node_count", 1)[0], kMaxPoints, gen + ": H_node_count");
  const std::string his = key + "_HIS";
  const int n_com = file_.int_attribute(his, "N_his_com");
  // Common specifications come first in the _HIS group, so the total is the common count plus the
  // operational count, and n_com marks where the operational positions restart.
  lists.inputs = read_inputs(his, n_com + file_.int_attribute(his, "N_his_ope"), n_com, true);
  lists.calculated = read_outputs(key + "_HCS", "N_hydr_calc_spec");
  // Both elements are read at the full width of 4, and only the first H_node_count slots are used;
  // point p's symbols are its core symbols followed by its rest.
  const auto core = file_.texts(gen, "Glob_core_quant", 1, kMaxPoints);
  const auto rest = file_.texts(gen, "Glob_rest_quant", 1, kMaxPoints);
  for (int p = 0; p < points; ++p) {
    const std::size_t slot = static_cast<std::size_t>(p);
    lists.point_quantities.push_back(core[slot] + rest[slot]);
  }
  read_series_and_values(lists, key, 'H', "N_hydr_out_specs");
  return lists;
}

// Control and node classes: one group holds the prefix and the inputs.
class_lists class_list_reader::read_head(const std::string& group,
                                         const std::string& input_count) const {
  require(group);
  class_lists lists;
  lists.prefix = file_.texts(group, "Name_prefix", 1)[0];
  // Read without codes, every input belongs to the one record and keeps its position from 0
  // upward.
  lists.inputs = read_inputs(group, file_.int_attribute(group, input_count), 0, false);
  return lists;
}

class_lists class_list_reader::read_control(const std::string& key) const {
  const std::string ctr = key + "_CTR";
  class_lists lists = read_head(ctr, "N_ctr_specs");
  lists.channels =
      bounded(file_.ints(ctr, "N_output_chanl", 1)[0], kMaxChannels, ctr + ": N_output_chanl");
  read_series_and_values(lists, key, 'C', "N_ctr_out_specs");
  return lists;
}

class_lists class_list_reader::read_node(const std::string& key) const {
  const std::string nod = key + "_NOD";
  class_lists lists = read_head(nod, "N_hydr_inp_specs");
  // Only the first cell's text is kept, as the node's output quantity symbols.
  lists.node_quantities = file_.texts(nod, "Node_outp_quant", 1)[0];
  read_series_and_values(lists, key, 'N', "N_hydr_out_specs");
  return lists;
}

}  // namespace flow_model
