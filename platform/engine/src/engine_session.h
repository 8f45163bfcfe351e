#ifndef TARNO_ENGINE_ENGINE_SESSION_H_
#define TARNO_ENGINE_ENGINE_SESSION_H_

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "flow_model/flow_case.h"

// The engine's one computation: the state machine of the entry points and
// the live values of the loaded case. Every member returns 0 or a TRN_E_
// code and changes nothing when it fails.
class engine_session {
 public:
  enum class state {
    idle,
    main_init,
    loaded,
    steady_data,
    steady_init,
    steady_done,
    steady_final,
    unsteady,
    unsteady_final
  };

  int main_init(std::string case_base, std::string bin_dir);
  int load_data();
  int steady_data_init();
  int steady_comp_init();
  int steady_compute();
  int steady_final();
  int unsteady_init();
  int unsteady_compute(int step);
  int unsteady_final();
  int main_final();

  int component_handle(const std::string& prefix, const std::string& name) const;
  int property_handle(int component, const std::string& quantity) const;
  int get_value(int component, int property, double& value) const;
  int set_value(int component, int property, double value);
  int get_vector(int component, int property, double* values, int room) const;

  enum class clock { start, end, current, delta_t };
  int time(clock which, double& value) const;

  state current_state() const { return state_; }

 private:
  struct live_item {
    std::vector<double> inputs;                // in force, by quantity::input; NaN: no value
    std::vector<std::pair<int, double>> held;  // set outputs until the next computation
    double input_sum = 0.0;                    // the inputs as of the last computation
    bool inputs_changed = false;
  };

  // Moves to `to` from one of the states `from`; TRN_E_STATE otherwise.
  int advance(std::initializer_list<state> from, state to);
  bool has_data() const;
  // Item index of a handle of this computation, or -1.
  int item_of(int handle) const;
  int quantity_of(int item, int handle) const;
  // What a value entry's two handles address.
  struct value_target {
    int item = -1;
    int quantity = -1;
  };
  // The handles of a value entry: 0, TRN_E_COMPONENT or TRN_E_QUANTITY.
  int resolve(int component, int property, value_target& target) const;
  double output(int item, int quantity, int point) const;
  // A value set for a non-input quantity and not yet recomputed, or null.
  const double* held(int item, int quantity) const;
  // Recomputes from the inputs in force: sums of changed items, set outputs dropped.
  void recompute();
  // Moves the current time on by steps time steps, onto the end time when
  // it misses that only by the rounding of the case's times.
  void advance_clock(int steps);
  double general_value(const char* name) const;
  // The case-wide time step, which must stay positive.
  bool is_time_step(int item, int quantity) const;

  state state_ = state::idle;
  bool steady_computed_ = false;
  std::string case_base_, bin_dir_;
  std::unique_ptr<flow_model::flow_case> case_;
  std::vector<live_item> live_;
  std::vector<int> changed_items_;
  std::vector<int> held_items_;
  int step_ = 0;
  double current_time_ = 0.0;
  // Handles carry the computation they belong to, so those of an earlier one
  // are refused.
  int generation_ = 0;
};

#endif  // TARNO_ENGINE_ENGINE_SESSION_H_
