// The engine's life cycle: the singleton, attaching a case, the steady and
// transient computations and finalisation.
#include "engine/tarno_engine.h"

#include <stdexcept>
#include <type_traits>

#include "items/tarno_object_names.h"
#include "items/tarno_type_tag.h"
#include "model/case_destruction.h"
#include "model/tarno_model.h"
#include "model/time_step_check.h"
#include "tarno_engine/trn_engine.h"

tarno_engine* tarno_engine::_instance = nullptr;
const std::string_view tarno_engine::_object_name = tarno_object_names::engine;

namespace {

struct split_path {
  std::string without_extension;
  std::string name;
};

// The case name is the file name without its last extension; the path
// without extension keeps the directory. A path without '/' is its name alone.
split_path split_case_path(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    name.resize(dot);
  }
  if (slash == std::string::npos) {
    return {name, name};
  }
  return {path.substr(0, slash) + "/" + name, name};
}

// Lets the engine forget its case when the case is destroyed. Trivially
// destructible, so it stays usable for cases destroyed during exit.
class case_forgetter final : public case_destruction::listener {
 public:
  void case_destroyed(const tarno_model& model) noexcept override {
    tarno_engine::model_destroyed(&model);
  }
};

static_assert(std::is_trivially_destructible_v<case_forgetter>);
case_forgetter forgetter;

}  // namespace

tarno_engine::tarno_engine() : type_tag(tarno_type_tag(_object_name)) {
  case_destruction::set_listener(&forgetter);
}

tarno_engine* tarno_engine::get_instance() {
  if (_instance == nullptr) {
    // Lives until the process ends: destroying it at exit would finalise the
    // engine library after it may have been torn down.
    _instance = new tarno_engine();
  }
  return _instance;
}

tarno_engine::~tarno_engine() {
  try {
    close_engine();
  } catch (...) {
    // A destructor reports nothing; an engine never initialised fails here.
  }
  if (_instance == this) {
    _instance = nullptr;
    if (case_destruction::get_listener() == &forgetter) {
      case_destruction::set_listener(nullptr);
    }
  }
}

void tarno_engine::model_destroyed(const tarno_model* gone) noexcept {
  if (_instance != nullptr && _instance->model == gone) {
    _instance->model = nullptr;
  }
}

void tarno_engine::reset_computation() {
  initialised = false;
  steady_done = false;
  steady_finalised = false;
  step = 0;
  handle_cache.clear();
}

void tarno_engine::initialize_engine(tarno_model& m) {
  if (model != nullptr && model != &m && initialised) {
    throw std::runtime_error(
        "Other model associated with engine, please finalize that model first");
  }
  // Refused before anything changes: the engine's clock would stand still
  // and a loop up to the end time never end.
  time_step_check::require_usable(m);
  // The attach saves the case: refused for a case file its user may not
  // write before a running engine is finalised.
  vobex_file::check_writable(m.get_case_location());
  // A new attach starts afresh: a running engine is finalised first, or the
  // next step would skip the steady final with stale handles.
  if (initialised) {
    close_engine();
  }
  m.save_model_input();
  model = &m;
  // The engine library opens the files itself: it gets where the case is,
  // not a path relative to a working directory that may have changed.
  case_path = m.get_case_location();
  bin_dir = m.get_tarnobin();
  reset_computation();
  const split_path split = split_case_path(case_path);
  if (TRN_MAIN_INIT(split.without_extension.c_str(), bin_dir.c_str(), bin_dir.c_str(),
                    split.name.c_str(), split.without_extension.size(), bin_dir.size(),
                    bin_dir.size(), split.name.size()) != 0) {
    throw std::runtime_error("Error in initializing Tarno engine");
  }
  // Past the main init a failure finalises again, so that a later attach
  // finds the engine library idle.
  if (TRN_LOAD_DATA() != 0) {
    TRN_MAIN_FINAL();
    throw std::runtime_error("Error in loading data in Tarno engine");
  }
  if (TRN_STEADY_DATA_INIT() != 0) {
    TRN_MAIN_FINAL();
    throw std::runtime_error("Error in initializing steady calculation in Tarno engine");
  }
  initialised = true;
}

void tarno_engine::run_steady() {
  if (!initialised) {
    throw std::runtime_error("Model not initialized");
  }
  if (TRN_STEADY_COMP_INIT() != 0) {
    throw std::runtime_error("Error in initiliazing steady computation in Tarno engine");
  }
  if (TRN_STEADY_COMPUTE() != 0) {
    throw std::runtime_error("Error in steady computation in Tarno engine");
  }
  steady_done = true;
}

void tarno_engine::run_time_step() {
  if (!initialised) {
    throw std::runtime_error("Model not initiliased");
  }
  if (!steady_done) {
    throw std::runtime_error("Steady not run");
  }
  if (step == 0) {
    // After a failed transient start the steady computation is final
    // already; finalising it again would fail.
    if (!steady_finalised) {
      const int result = TRN_STEADY_FINAL();
      steady_finalised = true;
      if (result != 0) {
        throw std::runtime_error("Error in finalisation of steady computation in Tarno engine");
      }
    }
    if (TRN_UNSTEADY_INIT() != 0) {
      throw std::runtime_error("Error in finalisation of Tarno engine");
    }
  }
  ++step;
  const std::int32_t number = step;
  if (TRN_UNSTEADY_COMPUTE(&number) != 0) {
    throw std::runtime_error("Error in finalisation of Tarno engine");
  }
}

void tarno_engine::finish_unsteady() {
  if (TRN_UNSTEADY_FINAL() != 0) {
    throw std::runtime_error("Error in finalisation of unsteady");
  }
}

void tarno_engine::close_engine() {
  if (!steady_finalised && TRN_STEADY_FINAL() != 0) {
    throw std::runtime_error("Error in finalisation of case");
  }
  const int result = TRN_MAIN_FINAL();
  reset_computation();
  if (result != 0) {
    throw std::runtime_error("Error in finalisation of case");
  }
}
