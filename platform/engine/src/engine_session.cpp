#include "engine_session.h"

#include <cmath>

#include "flow_model/flow_values.h"
#include "tarno_engine/trn_engine.h"

namespace {

constexpr int kIndexBits = 20;
constexpr int kIndexMask = (1 << kIndexBits) - 1;
constexpr int kGenerations = 1 << 10;

int make_handle(int generation, int index) {
  return (generation << kIndexBits) | index;
}

}  // namespace

int engine_session::main_init(std::string case_base, std::string bin_dir) {
  if (state_ != state::idle) {
    return TRN_E_STATE;
  }
  case_base_ = std::move(case_base);
  bin_dir_ = std::move(bin_dir);
  state_ = state::main_init;
  return 0;
}

int engine_session::load_data() {
  if (state_ != state::main_init) {
    return TRN_E_STATE;
  }
  std::unique_ptr<flow_model::flow_case> loaded;
  try {
    loaded = std::make_unique<flow_model::flow_case>(
        flow_model::flow_case::load(case_base_ + ".tri", bin_dir_));
  } catch (const std::exception&) {
    return TRN_E_LOAD;
  }
  if (loaded->items().size() > static_cast<std::size_t>(kIndexMask)) {
    return TRN_E_LOAD;
  }
  std::vector<live_item> live(loaded->items().size());
  for (std::size_t i = 0; i < live.size(); ++i) {
    const flow_model::item& of = loaded->items()[i];
    live[i].values.reserve(of.quantities.size());
    for (const flow_model::quantity& q : of.quantities) {
      live[i].values.push_back(q.kind == flow_model::quantity_kind::input ? q.saved : std::nan(""));
    }
    live[i].input_sum = of.saved_input_sum();
  }
  case_ = std::move(loaded);
  live_ = std::move(live);
  current_time_ = case_->times().start;
  state_ = state::loaded;
  return 0;
}

int engine_session::steady_data_init() {
  if (state_ != state::loaded) {
    return TRN_E_STATE;
  }
  state_ = state::steady_data;
  return 0;
}

// A second steady computation starts over; one that failed may be retried.
int engine_session::steady_comp_init() {
  if (state_ != state::steady_data && state_ != state::steady_init &&
      state_ != state::steady_done) {
    return TRN_E_STATE;
  }
  state_ = state::steady_init;
  return 0;
}

int engine_session::steady_compute() {
  if (state_ != state::steady_init) {
    return TRN_E_STATE;
  }
  recompute();
  current_time_ = general_value("Start time");
  steady_computed_ = true;
  state_ = state::steady_done;
  return 0;
}

int engine_session::steady_final() {
  if (state_ != state::steady_data && state_ != state::steady_init &&
      state_ != state::steady_done) {
    return TRN_E_STATE;
  }
  state_ = state::steady_final;
  return 0;
}

int engine_session::unsteady_init() {
  if (state_ != state::steady_final || !steady_computed_) {
    return TRN_E_STATE;
  }
  step_ = 0;
  state_ = state::unsteady;
  return 0;
}

// Step numbers increase; one may be skipped, since the driver counts a step
// that failed. The clock advances by the time step per step number.
int engine_session::unsteady_compute(int step) {
  if (state_ != state::unsteady) {
    return TRN_E_STATE;
  }
  if (step <= step_) {
    return TRN_E_ARGUMENT;
  }
  recompute();
  current_time_ += general_value("Time step") * (step - step_);
  step_ = step;
  return 0;
}

int engine_session::unsteady_final() {
  if (state_ != state::unsteady) {
    return TRN_E_STATE;
  }
  state_ = state::unsteady_final;
  return 0;
}

int engine_session::main_final() {
  if (state_ == state::idle) {
    return TRN_E_STATE;
  }
  case_.reset();
  live_.clear();
  changed_items_.clear();
  held_outputs_.clear();
  step_ = 0;
  steady_computed_ = false;
  current_time_ = 0.0;
  generation_ = (generation_ + 1) % kGenerations;
  state_ = state::idle;
  return 0;
}

bool engine_session::has_data() const {
  return case_ != nullptr;
}

int engine_session::item_of(int handle) const {
  if (!has_data() || handle < 0 || (handle >> kIndexBits) != generation_) {
    return -1;
  }
  const int index = handle & kIndexMask;
  return index < static_cast<int>(live_.size()) ? index : -1;
}

int engine_session::quantity_of(int item, int handle) const {
  if (handle < 0 || (handle >> kIndexBits) != generation_) {
    return -1;
  }
  const int index = handle & kIndexMask;
  const auto count = live_[static_cast<std::size_t>(item)].values.size();
  return index < static_cast<int>(count) ? index : -1;
}

int engine_session::component_handle(const std::string& prefix, const std::string& name) const {
  if (!has_data()) {
    return TRN_E_COMPONENT;
  }
  const int at = case_->find_component(prefix, name);
  return at < 0 ? TRN_E_COMPONENT : make_handle(generation_, at);
}

int engine_session::property_handle(int component, const std::string& quantity) const {
  const int item = item_of(component);
  if (item < 0) {
    return TRN_E_ROOM;
  }
  const int at = case_->items()[static_cast<std::size_t>(item)].find(quantity);
  return at < 0 ? TRN_E_COMPONENT : make_handle(generation_, at);
}

double engine_session::output(int item, int quantity, int point) const {
  const flow_model::item& of = case_->items()[static_cast<std::size_t>(item)];
  const flow_model::quantity& q = of.quantities[static_cast<std::size_t>(quantity)];
  if (q.kind == flow_model::quantity_kind::element_count) {
    return of.elements;
  }
  return flow_model::output_value(live_[static_cast<std::size_t>(item)].input_sum, q.ordinal,
                                  q.along ? point : q.point, q.species, step_);
}

int engine_session::get_value(int component, int property, double& value) const {
  const int item = item_of(component);
  if (item < 0) {
    return TRN_E_COMPONENT;
  }
  const int q = quantity_of(item, property);
  if (q < 0) {
    return TRN_E_QUANTITY;
  }
  const double held = live_[static_cast<std::size_t>(item)].values[static_cast<std::size_t>(q)];
  value = std::isnan(held) && case_->items()[static_cast<std::size_t>(item)]
                                      .quantities[static_cast<std::size_t>(q)]
                                      .kind != flow_model::quantity_kind::input
              ? output(item, q, 1)
              : held;
  return 0;
}

int engine_session::set_value(int component, int property, double value) {
  const int item = item_of(component);
  if (item < 0) {
    return TRN_E_COMPONENT;
  }
  const int q = quantity_of(item, property);
  if (q < 0) {
    return TRN_E_QUANTITY;
  }
  if (!std::isfinite(value)) {
    return TRN_E_NOT_FINITE;
  }
  live_item& live = live_[static_cast<std::size_t>(item)];
  const bool input =
      case_->items()[static_cast<std::size_t>(item)].quantities[static_cast<std::size_t>(q)].kind ==
      flow_model::quantity_kind::input;
  const bool was_held = !std::isnan(live.values[static_cast<std::size_t>(q)]);
  live.values[static_cast<std::size_t>(q)] = value;
  if (input && !live.inputs_changed) {
    live.inputs_changed = true;
    changed_items_.push_back(item);
  }
  if (!input && !was_held) {
    held_outputs_.emplace_back(item, q);
  }
  return 0;
}

int engine_session::get_vector(int component, int property, double* values, int room) const {
  const int item = item_of(component);
  if (item < 0) {
    return TRN_E_COMPONENT;
  }
  const int q = quantity_of(item, property);
  if (q < 0) {
    return TRN_E_QUANTITY;
  }
  const flow_model::item& of = case_->items()[static_cast<std::size_t>(item)];
  const int count = flow_model::value_count(of, q);
  if (room < count) {
    return TRN_E_ROOM;
  }
  const double held = live_[static_cast<std::size_t>(item)].values[static_cast<std::size_t>(q)];
  const bool input =
      of.quantities[static_cast<std::size_t>(q)].kind == flow_model::quantity_kind::input;
  for (int p = 1; p <= count; ++p) {
    values[p - 1] = input || !std::isnan(held) ? held : output(item, q, p);
  }
  return 0;
}

void engine_session::recompute() {
  for (int item : changed_items_) {
    live_item& live = live_[static_cast<std::size_t>(item)];
    const auto& quantities = case_->items()[static_cast<std::size_t>(item)].quantities;
    live.input_sum = 0.0;
    for (std::size_t q = 0; q < quantities.size(); ++q) {
      if (quantities[q].kind == flow_model::quantity_kind::input && !std::isnan(live.values[q])) {
        live.input_sum += live.values[q];
      }
    }
    live.inputs_changed = false;
  }
  changed_items_.clear();
  for (const auto& [item, q] : held_outputs_) {
    live_[static_cast<std::size_t>(item)].values[static_cast<std::size_t>(q)] = std::nan("");
  }
  held_outputs_.clear();
}

double engine_session::general_value(const char* name) const {
  const int q = case_->items()[0].find(name);
  return q < 0 ? 0.0 : live_[0].values[static_cast<std::size_t>(q)];
}

int engine_session::time(clock which, double& value) const {
  if (!has_data()) {
    return TRN_E_STATE;
  }
  switch (which) {
    case clock::start:
      value = general_value("Start time");
      break;
    case clock::end:
      value = general_value("Simulation time");
      break;
    case clock::current:
      value = current_time_;
      break;
    case clock::delta_t:
      value = general_value("Time step");
      break;
  }
  return 0;
}
