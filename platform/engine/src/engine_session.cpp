/*
 * Keeps one computation's state machine and the live values of its loaded case. The states run
 * main_init, load_data, steady_data_init, steady_comp_init, steady_compute and steady_final, then
 * unsteady_init, unsteady_compute as often as needed, and unsteady_final; main_final returns to
 * idle from any other state. load_data copies each item's saved inputs into live_, where set_value
 * edits an input or holds a value for an output. recompute, run by every steady or unsteady
 * computation, turns changed inputs into new sums and drops held values, and outputs are derived
 * on read from an item's sum and the step.
 */
#include "engine_session.h"

#include <algorithm>
#include <cmath>

#include "flow_model/flow_values.h"
#include "tarno_engine/trn_engine.h"

namespace {

// A handle is (generation << 20) | index: generation 3 with index 5 gives 3 * 1048576 + 5 =
// 3145733, which item_of splits back with the shift and the mask 1048575.
constexpr int kIndexBits = 20;
constexpr int kIndexMask = (1 << kIndexBits) - 1;
// Generations count modulo 1024, so the largest handle stays below 2^30 and every issued handle is
// non-negative.
constexpr int kGenerations = 1 << 10;
constexpr const char* time_step = "Time step";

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
  // Loads into a local first, so a case that throws or is too large leaves case_ and live_ as they
  // were.
  std::unique_ptr<flow_model::flow_case> loaded;
  try {
    loaded = std::make_unique<flow_model::flow_case>(
        flow_model::flow_case::load(case_base_ + ".tri", bin_dir_));
  } catch (const std::exception&) {
    return TRN_E_LOAD;
  }
  // Refuses cases whose item indices would not fit the 20 index bits of a handle.
  if (loaded->items().size() > static_cast<std::size_t>(kIndexMask)) {
    return TRN_E_LOAD;
  }
  // set_value edits this live copy; the loaded case keeps its saved inputs.
  std::vector<live_item> live(loaded->items().size());
  for (std::size_t i = 0; i < live.size(); ++i) {
    live[i].inputs = loaded->items()[i].saved;
    live[i].input_sum = loaded->items()[i].saved_input_sum();
  }
  case_ = std::move(loaded);
  live_ = std::move(live);
  current_time_ = case_->times().start;
  state_ = state::loaded;
  return 0;
}

int engine_session::advance(std::initializer_list<state> from, state to) {
  if (std::find(from.begin(), from.end(), state_) == from.end()) {
    return TRN_E_STATE;
  }
  state_ = to;
  return 0;
}

int engine_session::steady_data_init() {
  return advance({state::loaded}, state::steady_data);
}

// A second steady computation starts over; one that failed may be retried.
int engine_session::steady_comp_init() {
  return advance({state::steady_data, state::steady_init, state::steady_done}, state::steady_init);
}

int engine_session::steady_compute() {
  if (state_ != state::steady_init) {
    return TRN_E_STATE;
  }
  // Recomputes first so values set before this call count, then moves the clock to the start time
  // in force, which set_value may have changed; unsteady_init later requires steady_computed_.
  recompute();
  current_time_ = general_value("Start time");
  steady_computed_ = true;
  state_ = state::steady_done;
  return 0;
}

int engine_session::steady_final() {
  // Reachable without a steady computation, after which unsteady_init refuses with TRN_E_STATE.
  return advance({state::steady_data, state::steady_init, state::steady_done}, state::steady_final);
}

int engine_session::unsteady_init() {
  if (state_ != state::steady_final || !steady_computed_) {
    return TRN_E_STATE;
  }
  // With step_ at 0 the first accepted step number is 1 or more.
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
  // After step 3, step 5 is accepted and moves the clock two time steps; 3 or 2 returns
  // TRN_E_ARGUMENT without recomputing.
  if (step <= step_) {
    return TRN_E_ARGUMENT;
  }
  recompute();
  advance_clock(step - step_);
  step_ = step;
  return 0;
}

// The clock moves by the time step in force per step number. A time that
// misses the end time only by the rounding of the case's 32-bit times is the
// end time, as the last output time of a transient run is: 1,000 steps of
// 0.01 then end at 10 and not just short of it.
void engine_session::advance_clock(int steps) {
  // Reads the time step from the live inputs, so one set mid-run applies from the next step.
  const double delta_t = general_value(time_step);
  current_time_ += delta_t * steps;
  const double end = general_value("Simulation time");
  // The snap tolerance is time_rounding's result times the time step; no snap when the step is not
  // positive or the end time not finite.
  if (delta_t > 0.0 && std::isfinite(end) &&
      std::fabs(end - current_time_) <=
          flow_model::time_rounding(general_value("Start time"), end, delta_t) * delta_t) {
    current_time_ = end;
  }
}

int engine_session::unsteady_final() {
  return advance({state::unsteady}, state::unsteady_final);
}

// Allowed in every state but idle, also mid-run; dropping the case and bumping generation_ makes
// every earlier handle fail.
int engine_session::main_final() {
  if (state_ == state::idle) {
    return TRN_E_STATE;
  }
  case_.reset();
  live_.clear();
  changed_items_.clear();
  held_items_.clear();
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

// Also -1 with no case loaded or a negative handle.
int engine_session::item_of(int handle) const {
  if (!has_data() || handle < 0 || (handle >> kIndexBits) != generation_) {
    return -1;
  }
  const int index = handle & kIndexMask;
  return index < static_cast<int>(live_.size()) ? index : -1;
}

// Expects item already checked by item_of; property handles carry the generation too.
int engine_session::quantity_of(int item, int handle) const {
  if (handle < 0 || (handle >> kIndexBits) != generation_) {
    return -1;
  }
  const int index = handle & kIndexMask;
  const auto count = case_->items()[static_cast<std::size_t>(item)].quantities().size();
  return index < static_cast<int>(count) ? index : -1;
}

int engine_session::component_handle(const std::string& prefix, const std::string& name) const {
  if (!has_data()) {
    return TRN_E_COMPONENT;
  }
  const int at = case_->find_component(prefix, name);
  return at < 0 ? TRN_E_COMPONENT : make_handle(generation_, at);
}

// A bad component handle gives TRN_E_ROOM and an unknown quantity TRN_E_COMPONENT, the codes the
// header lists for property handles.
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
  const flow_model::quantity& q = of.at(quantity);
  // Element counts come straight from the case; other outputs are computed on each read from the
  // input sum, ordinal, point (the given one for quantities along a pipe, else the quantity's
  // own), species and step_, so they change only after recompute or a new step.
  if (q.kind == flow_model::quantity_kind::element_count) {
    return of.elements;
  }
  return flow_model::output_value(live_[static_cast<std::size_t>(item)].input_sum, q.ordinal,
                                  q.along ? point : q.point, q.species, step_);
}

const double* engine_session::held(int item, int quantity) const {
  for (const auto& [q, value] : live_[static_cast<std::size_t>(item)].held) {
    if (q == quantity)
      return &value;
  }
  return nullptr;
}

int engine_session::resolve(int component, int property, value_target& target) const {
  target.item = item_of(component);
  if (target.item < 0) {
    return TRN_E_COMPONENT;
  }
  target.quantity = quantity_of(target.item, property);
  return target.quantity < 0 ? TRN_E_QUANTITY : 0;
}

// Order: an input in force, then a value held by set_value, else the computed output at point 1.
int engine_session::get_value(int component, int property, double& value) const {
  value_target target;
  if (const int result = resolve(component, property, target); result != 0) {
    return result;
  }
  const auto [item, q] = target;
  const int input = case_->items()[static_cast<std::size_t>(item)].at(q).input;
  if (input >= 0) {
    value = live_[static_cast<std::size_t>(item)].inputs[static_cast<std::size_t>(input)];
    return 0;
  }
  const double* set = held(item, q);
  value = set != nullptr ? *set : output(item, q, 1);
  return 0;
}

int engine_session::set_value(int component, int property, double value) {
  value_target target;
  if (const int result = resolve(component, property, target); result != 0) {
    return result;
  }
  const auto [item, q] = target;
  // Handles are checked before the value, so a bad handle wins over NaN.
  if (!std::isfinite(value)) {
    return TRN_E_NOT_FINITE;
  }
  // The clock moves by the time step: one not positive would never reach
  // the end time.
  if (value <= 0.0 && is_time_step(item, q)) {
    return TRN_E_TIME_STEP;
  }
  live_item& live = live_[static_cast<std::size_t>(item)];
  const int input = case_->items()[static_cast<std::size_t>(item)].at(q).input;
  // An item is queued in changed_items_ once however often its inputs change; its sum, and so its
  // outputs, keep the old inputs until the next recompute.
  if (input >= 0) {
    live.inputs[static_cast<std::size_t>(input)] = value;
    if (!live.inputs_changed) {
      live.inputs_changed = true;
      changed_items_.push_back(item);
    }
    return 0;
  }
  for (auto& [held_q, held_value] : live.held) {
    if (held_q == q) {
      held_value = value;
      return 0;
    }
  }
  // held_items_ takes the item only with its first held value, so it holds no duplicates.
  if (live.held.empty()) {
    held_items_.push_back(item);
  }
  live.held.emplace_back(q, value);
  return 0;
}

int engine_session::get_vector(int component, int property, double* values, int room) const {
  value_target target;
  if (const int result = resolve(component, property, target); result != 0) {
    return result;
  }
  const auto [item, q] = target;
  const flow_model::item& of = case_->items()[static_cast<std::size_t>(item)];
  const int count = flow_model::value_count(of, q);
  // Nothing is written unless room holds every value: a pipe output with 5 values and room 4
  // returns TRN_E_ROOM.
  if (room < count) {
    return TRN_E_ROOM;
  }
  if (of.at(q).input >= 0 || held(item, q) != nullptr) {
    double value = 0.0;
    // Its result is not checked since resolve has just accepted the same handles.
    get_value(component, property, value);
    std::fill(values, values + count, value);
    return 0;
  }
  for (int p = 1; p <= count; ++p) {
    values[p - 1] = output(item, q, p);
  }
  return 0;
}

void engine_session::recompute() {
  // NaN marks an input without value and is left out: inputs {2, NaN, 3} sum to 5.
  for (int item : changed_items_) {
    live_item& live = live_[static_cast<std::size_t>(item)];
    live.input_sum = 0.0;
    for (double value : live.inputs) {
      if (!std::isnan(value)) {
        live.input_sum += value;
      }
    }
    live.inputs_changed = false;
  }
  changed_items_.clear();
  for (int item : held_items_) {
    live_[static_cast<std::size_t>(item)].held.clear();
  }
  held_items_.clear();
}

bool engine_session::is_time_step(int item, int quantity) const {
  // Item 0 is the case-wide item; find gives -1 for a missing quantity, which no resolved quantity
  // equals.
  return item == 0 && quantity == case_->items()[0].find(time_step);
}

double engine_session::general_value(const char* name) const {
  const flow_model::item& general = case_->items()[0];
  const int q = general.find(name);
  // Reads the live input, so values set since loading apply at once; a missing name yields 0.0.
  return q < 0 ? 0.0 : live_[0].inputs[static_cast<std::size_t>(general.at(q).input)];
}

int engine_session::time(clock which, double& value) const {
  // The current time is the one kept by load_data and the computations.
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
      value = general_value(time_step);
      break;
  }
  return 0;
}
