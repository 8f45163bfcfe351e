#include "class_reader.h"

#include <algorithm>

namespace flow_model {

namespace {

constexpr int kMaxPoints = 4;
constexpr int kMaxChannels = 16;

bool scalar_field(const std::string& field) {
  return field == "R" || field == "I" || field == "C";
}

bool has_name(const class_data& data, const std::string& name) {
  for (const input_slot& in : data.inputs) {
    if (in.name == name)
      return true;
  }
  return std::any_of(data.outputs.begin(), data.outputs.end(),
                     [&](const quantity& q) { return q.name == name; });
}

}  // namespace

void class_reader::require(const std::string& group) const {
  if (!file_.has_group(group)) {
    throw flow_error("Class group " + group + " is not in tarnodef.dat");
  }
}

template <typename Reader>
static const class_data& cached(std::unordered_map<std::string, class_data>& cache,
                                const std::string& key, Reader read) {
  auto found = cache.find(key);
  if (found == cache.end()) {
    found = cache.emplace(key, read(key)).first;
  }
  return found->second;
}

const class_data& class_reader::physical(const std::string& key) {
  return cached(physical_, key, [this](const std::string& k) { return read_physical(k); });
}

const class_data& class_reader::control(const std::string& key) {
  return cached(control_, key, [this](const std::string& k) { return read_control(k); });
}

const class_data& class_reader::node(const std::string& key) {
  return cached(node_, key, [this](const std::string& k) { return read_node(k); });
}

const class_reader::symbol_names& class_reader::quantities() {
  if (quantities_.empty()) {
    const std::string g = "GLOBAL_QUANTITIE";
    const int n = std::min(file_.int_attribute(g, "N_avail_quants"), file_.cells(g));
    quantities_.push_back(
        {file_.texts(g, "Quantity_symbol", n), file_.texts(g, "Quantity_name", n)});
  }
  return quantities_.front();
}

// Repeated descriptions (the columns of one table) and descriptions that an
// input already has are one quantity: the first stays, as in the case model.
void class_reader::add_output(class_data& into, quantity made) {
  if (has_name(into, made.name)) {
    return;
  }
  if (made.kind == quantity_kind::output) {
    made.ordinal = 1 + static_cast<int>(std::count_if(
                           into.outputs.begin(), into.outputs.end(),
                           [](const quantity& q) { return q.kind == quantity_kind::output; }));
  }
  into.outputs.push_back(std::move(made));
}

void class_reader::add_inputs(class_data& into, const std::string& group, int count,
                              int common_count, bool with_code) {
  count = std::min(count, file_.cells(group));
  const auto names = file_.texts(group, "Spec_descr", count);
  const auto fields = file_.texts(group, "Comp_sp_inp_fld", count);
  const auto codes = with_code ? file_.texts(group, "Comp_spec_code", count)
                               : std::vector<std::string>(static_cast<std::size_t>(count));
  for (int c = 0; c < count; ++c) {
    const std::size_t i = static_cast<std::size_t>(c);
    if (!scalar_field(fields[i]) || has_name(into, names[i])) {
      continue;
    }
    const bool common = with_code ? codes[i] == "C" : false;
    const int position = with_code && c >= common_count ? c - common_count : c;
    into.inputs.push_back({names[i], common, position});
  }
}

void class_reader::add_outputs(class_data& into, const std::string& group,
                               const std::string& attribute) {
  const int n = std::min(file_.int_attribute(group, attribute), file_.cells(group));
  for (const std::string& name : file_.texts(group, "Spec_descr", std::max(n, 0))) {
    quantity made;
    made.name = name;
    if (name == "Pipe element count") {
      made.kind = quantity_kind::element_count;
    }
    add_output(into, std::move(made));
  }
}

// Per symbol the quantity at the point; a pipe also carries it without a
// point, along its elements.
void class_reader::add_point_quantities(class_data& into, const std::string& symbols, int point) {
  const symbol_names& known = quantities();
  for (char symbol : symbols) {
    const auto at = std::find(known.symbols.begin(), known.symbols.end(), std::string(1, symbol));
    if (at == known.symbols.end()) {
      throw flow_error(std::string("Cannot find ") + symbol + " in global quantity list");
    }
    const std::string& name = known.names[static_cast<std::size_t>(at - known.symbols.begin())];
    const bool composition = name == "Composition";
    for (int k = composition ? 1 : 0; k <= (composition ? max_species : 0); ++k) {
      const std::string base = composition ? name + " " + std::to_string(k) : name;
      quantity here;
      here.name = base + " " + std::to_string(point);
      here.point = point;
      here.species = k;
      add_output(into, here);
      if (into.pipe) {
        quantity along = here;
        along.name = base;
        along.point = 0;
        along.along = true;
        add_output(into, along);
      }
    }
  }
}

class_data class_reader::read_physical(const std::string& key) {
  const std::string gen = key + "_GEN";
  require(gen);
  class_data data;
  data.prefix = file_.texts(gen, "Name_prefix", 1)[0];
  data.pipe = file_.texts(gen, "Comp_type", 1)[0] == "PIPE";
  const int points = file_.ints(gen, "H_node_count", 1)[0];
  if (points < 0 || points > kMaxPoints) {
    throw flow_error(gen + ": H_node_count " + std::to_string(points) + " is not 0 to 4");
  }
  const std::string his = key + "_HIS";
  const int n_com = file_.int_attribute(his, "N_his_com");
  add_inputs(data, his, n_com + file_.int_attribute(his, "N_his_ope"), n_com, true);
  add_outputs(data, key + "_HCS", "N_hydr_calc_spec");
  const auto core = file_.texts(gen, "Glob_core_quant", 1, kMaxPoints);
  const auto rest = file_.texts(gen, "Glob_rest_quant", 1, kMaxPoints);
  for (int p = 1; p <= points; ++p) {
    const std::size_t slot = static_cast<std::size_t>(p - 1);
    add_point_quantities(data, core[slot] + rest[slot], p);
  }
  add_outputs(data, key + "_HOS", "N_hydr_out_specs");
  add_outputs(data, key + "_HOV", "N_hydr_out_specs");
  return data;
}

class_data class_reader::read_control(const std::string& key) {
  const std::string ctr = key + "_CTR";
  require(ctr);
  class_data data;
  data.prefix = file_.texts(ctr, "Name_prefix", 1)[0];
  add_inputs(data, ctr, file_.int_attribute(ctr, "N_ctr_specs"), 0, false);
  const int channels = file_.ints(ctr, "N_output_chanl", 1)[0];
  if (channels < 0 || channels > kMaxChannels) {
    throw flow_error(ctr + ": N_output_chanl " + std::to_string(channels) + " is not 0 to 16");
  }
  for (int c = 1; c <= channels; ++c) {
    quantity made;
    made.name = channels == 1 ? "Output channel" : "Output channel " + std::to_string(c);
    add_output(data, made);
  }
  add_outputs(data, key + "_COS", "N_ctr_out_specs");
  add_outputs(data, key + "_COV", "N_ctr_out_specs");
  return data;
}

class_data class_reader::read_node(const std::string& key) {
  const std::string nod = key + "_NOD";
  require(nod);
  class_data data;
  data.prefix = file_.texts(nod, "Name_prefix", 1)[0];
  add_inputs(data, nod, file_.int_attribute(nod, "N_hydr_inp_specs"), 0, false);
  const symbol_names& known = quantities();
  const std::string symbols = file_.texts(nod, "Node_outp_quant", 1)[0];
  for (char symbol : symbols) {
    const auto at = std::find(known.symbols.begin(), known.symbols.end(), std::string(1, symbol));
    if (at == known.symbols.end()) {
      throw flow_error(std::string("Cannot find ") + symbol + " in node output quantity list");
    }
    quantity made;
    made.name = known.names[static_cast<std::size_t>(at - known.symbols.begin())];
    add_output(data, made);
  }
  add_outputs(data, key + "_NOS", "N_hydr_out_specs");
  add_outputs(data, key + "_NOV", "N_hydr_out_specs");
  return data;
}

}  // namespace flow_model
