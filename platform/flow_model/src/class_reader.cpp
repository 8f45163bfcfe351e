/*
 * Builds, per class key, the class_data a flow model needs: the class's scalar inputs, then its
 * output quantities. class_reader takes class_lists from the definitions reader and starts each
 * class with its prefix and inputs. It then adds outputs by kind: point quantities for physical
 * classes, channels for control classes and node quantities for nodes, followed by series and
 * values. Every output passes through add_output, which drops a name already held by an input or
 * output, so the first one stays. Results are cached per kind and returned by reference, made only
 * on first request.
 */
#include "class_reader.h"

#include <algorithm>

namespace flow_model {

namespace {

bool scalar_field(const std::string& field) {
  // Only these three field letters count as scalar; add_inputs skips an input with any other
  // field.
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

// Repeated descriptions (the columns of one table) and descriptions that an
// input already has are one quantity: the first stays, as in the case model.
void add_output(class_data& into, quantity made) {
  if (has_name(into, made.name)) {
    return;
  }
  if (made.kind == quantity_kind::output) {
    // The ordinal is one more than the number of output-kind quantities already present. With
    // "Pipe element count" and two outputs already held, count_if gives 2, so this one gets
    // ordinal 3.
    made.ordinal = 1 + static_cast<int>(std::count_if(
                           into.outputs.begin(), into.outputs.end(),
                           [](const quantity& q) { return q.kind == quantity_kind::output; }));
  }
  into.outputs.push_back(std::move(made));
}

void add_inputs(class_data& into, const std::vector<input_spec>& inputs) {
  for (const input_spec& in : inputs) {
    // An input whose name is already present is skipped, so it keeps its first position.
    if (scalar_field(in.field) && !has_name(into, in.name)) {
      into.inputs.push_back({in.name, in.common, in.position});
    }
  }
}

void add_outputs(class_data& into, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    quantity made;
    made.name = name;
    // Only this exact name becomes an element count, which add_output leaves without an ordinal.
    if (name == "Pipe element count") {
      made.kind = quantity_kind::element_count;
    }
    add_output(into, std::move(made));
  }
}

// Every class: its prefix and inputs first, its output series and values last.
class_data with_inputs(const class_lists& lists) {
  class_data data;
  data.prefix = lists.prefix;
  data.pipe = lists.pipe;
  add_inputs(data, lists.inputs);
  return data;
}

void add_series_and_values(class_data& into, const class_lists& lists) {
  add_outputs(into, lists.series);
  add_outputs(into, lists.values);
}

}  // namespace

template <typename Maker>
static const class_data& cached(std::unordered_map<std::string, class_data>& cache,
                                const std::string& key, Maker make) {
  auto found = cache.find(key);
  if (found == cache.end()) {
    // make runs only on a miss. unordered_map references survive rehashing, so references returned
    // earlier stay valid while the reader lives.
    found = cache.emplace(key, make(key)).first;
  }
  return found->second;
}

const class_data& class_reader::physical(const std::string& key) {
  return cached(physical_, key, [this](const std::string& k) { return make_physical(k); });
}

const class_data& class_reader::control(const std::string& key) {
  return cached(control_, key, [this](const std::string& k) { return make_control(k); });
}

const class_data& class_reader::node(const std::string& key) {
  return cached(node_, key, [this](const std::string& k) { return make_node(k); });
}

// Per symbol the quantity at the point; a pipe also carries it without a
// point, along its elements.
void class_reader::add_point_quantities(class_data& into, const std::string& symbols, int point) {
  for (char symbol : symbols) {
    const std::string& name = lists_.quantity(symbol).name;
    const bool composition = name == "Composition";
    // For "Composition", k runs from 1 to max_species, giving one quantity per species; for any
    // other name the loop runs once with k = 0. At point 2 a composition gives "Composition 1 2",
    // "Composition 2 2", and so on.
    for (int k = composition ? 1 : 0; k <= (composition ? max_species : 0); ++k) {
      const std::string base = composition ? name + " " + std::to_string(k) : name;
      quantity here;
      here.name = base + " " + std::to_string(point);
      here.point = point;
      here.species = k;
      add_output(into, here);
      // The along copy has the same name at every point. add_output therefore keeps only the copy
      // from the first point that carries the symbol and drops the later ones.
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

class_data class_reader::make_physical(const std::string& key) {
  const class_lists& lists = lists_.physical(key);
  class_data data = with_inputs(lists);
  add_outputs(data, lists.calculated);
  // The first string of point_quantities belongs to connection point 1.
  for (std::size_t p = 0; p < lists.point_quantities.size(); ++p) {
    add_point_quantities(data, lists.point_quantities[p], static_cast<int>(p) + 1);
  }
  // Series and values come last, so their ordinals follow all calculated and point quantities.
  add_series_and_values(data, lists);
  return data;
}

class_data class_reader::make_control(const std::string& key) {
  const class_lists& lists = lists_.control(key);
  class_data data = with_inputs(lists);
  for (int c = 1; c <= lists.channels; ++c) {
    quantity made;
    // A single channel gets the bare name; with three channels the names are "Output channel 1" to
    // "Output channel 3".
    made.name = lists.channels == 1 ? "Output channel" : "Output channel " + std::to_string(c);
    add_output(data, made);
  }
  add_series_and_values(data, lists);
  return data;
}

class_data class_reader::make_node(const std::string& key) {
  const class_lists& lists = lists_.node(key);
  class_data data = with_inputs(lists);
  for (char symbol : lists.node_quantities) {
    quantity made;
    // Node quantities have no point, so they carry the bare name.
    made.name = lists_.quantity(symbol).name;
    add_output(data, made);
  }
  add_series_and_values(data, lists);
  return data;
}

}  // namespace flow_model
