#ifndef TARNO_ENGINE_TARNO_ENGINE_H_
#define TARNO_ENGINE_TARNO_ENGINE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class tarno_model;
class tarno_component;

// The engine handles of one component: its own and those of the quantities
// asked for since the engine was initialised.
struct comp_handle_entry {
  int handle = -1;
  std::unordered_map<std::string, int> prop_handles;
};

// The process-wide driver of the in-process computation engine: attaches one
// saved case, runs the steady computation, steps the transient one and reads
// and writes values between steps. One object per process, made by
// get_instance and never freed; it is not copyable. Every failure is a
// runtime_error (a component the case lacks: the case's invalid_argument).
class tarno_engine {
 public:
  static tarno_engine* get_instance();
  tarno_engine(const tarno_engine&) = delete;
  tarno_engine& operator=(const tarno_engine&) = delete;
  // Closes the engine (a failure is swallowed) and forgets the singleton.
  ~tarno_engine();

  // Saves the case, then initialises the engine on it; a running engine is
  // finalised first, so an attach always starts afresh. Another case while
  // one is attached and initialised is refused.
  void initialize_engine(tarno_model& model);
  void run_steady();
  // The first step finalises the steady computation and starts the transient one.
  void run_time_step();
  void finish_unsteady();
  // Finalises the engine: flags, step and handles are forgotten; the case
  // stays attached.
  void close_engine();

  // Values by complete name ("GENERAL" for the case-wide item) and engine
  // quantity name. runtime_error before any lookup when no case is attached
  // (except for "GENERAL").
  double get_value(std::string component, std::string quantity);
  double get_value(tarno_component& component, std::string quantity);
  void set_value(std::string& component, std::string& quantity, double value);
  void set_value(tarno_component& component, std::string& quantity, double value);
  // The values along a pipe: "Pipe element count" + 1 of them.
  std::vector<double> get_vector(std::string component, std::string quantity);
  std::vector<double> get_vector(tarno_component& component, std::string quantity);

  // The engine's times; 0 when the engine gives none.
  double get_start_time() const;
  double get_end_time() const;
  double get_current_time() const;
  double get_delta_t() const;

  std::uint64_t trn_get_hash() const { return type_tag; }

  static tarno_engine* _instance;
  static const std::string_view _object_name;

  // Told of a case being destroyed (the engine listens for it from its
  // construction): an engine attached to it lets it go (the computation
  // goes on; value calls by name then fail).
  static void model_destroyed(const tarno_model* model) noexcept;

 private:
  tarno_engine();
  friend class tarno_engine_test_peer;

  int get_comp_handle(std::string name) const;
  int get_prop_handle(int component_handle, std::string quantity) const;
  // The two cached handles of a value access, asked for on first use.
  comp_handle_entry& handles_for(const std::string& component, const std::string& quantity,
                                 int& property);
  void require_case(const std::string& component) const;
  static double engine_time(int (*entry)(double*));
  void reset_computation();

  std::uint64_t type_tag;
  bool initialised = false;
  bool steady_done = false;
  std::int32_t step = 0;
  std::string case_path;
  std::string bin_dir;
  bool steady_finalised = false;
  tarno_model* model = nullptr;
  std::unordered_map<std::string, comp_handle_entry> handle_cache;
};

#endif  // TARNO_ENGINE_TARNO_ENGINE_H_
