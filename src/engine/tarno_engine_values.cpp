// Values of the running engine: handle lookups and their cache, single
// values, vectors along pipes and the engine's times.
#include <cmath>
#include <stdexcept>

#include "engine/tarno_engine.h"
#include "model/tarno_model.h"
#include "tarno_engine/trn_engine.h"

namespace {

const std::string general = "GENERAL";
// Largest element count a vector is sized by.
constexpr double max_elements = 1000000.0;

// The entry a value access made: each tells a few codes apart.
enum class value_entry { get, set, vector };

// The one ladder of the value entries' result codes: the single-value
// entries say "does not exists", the vector "does not exist"; only the
// vector knows a room too small, only a set a value refused.
void check_value_result(int result, value_entry entry, const std::string& component,
                        const std::string& quantity) {
  if (result == 0) {
    return;
  }
  const char* missing = entry == value_entry::vector ? " does not exist" : " does not exists";
  if (result == TRN_E_COMPONENT) {
    throw std::runtime_error(component + missing);
  }
  if (result == TRN_E_QUANTITY) {
    throw std::runtime_error(quantity + missing);
  }
  if (result == TRN_E_ROOM && entry == value_entry::vector) {
    throw std::runtime_error("Storage size to small for returning the vector");
  }
  if (result == TRN_E_NOT_FINITE && entry == value_entry::set) {
    throw std::runtime_error(component + ": " + quantity + " must be finite");
  }
  if (result == TRN_E_TIME_STEP && entry == value_entry::set) {
    throw std::runtime_error(component + ": " + quantity + " must be positive");
  }
  throw std::runtime_error("Unknown error");
}

}  // namespace

void tarno_engine::require_case(const std::string& component) const {
  if (model == nullptr && component != general) {
    throw std::runtime_error("No model associated with engine");
  }
}

int tarno_engine::get_comp_handle(std::string name) const {
  std::string prefix = general;
  std::string own = general;
  if (name != general) {
    tarno_component& component = model->get_component(name);
    prefix = component.get_name_prefix();
    own = component.get_name();
  }
  const int handle = TRN_GETCOMPONENTHANDLE(prefix.c_str(), own.c_str(), prefix.size(), own.size());
  if (handle == -1) {
    throw std::runtime_error(name + " does not exist");
  }
  return handle;
}

int tarno_engine::get_prop_handle(int component_handle, std::string quantity) const {
  const int handle = TRN_GETPROPERTYHANDLE(&component_handle, quantity.c_str(), quantity.size());
  if (handle == -1) {
    throw std::runtime_error(quantity + " does not exist");
  }
  if (handle == -3) {
    throw std::runtime_error(std::to_string(component_handle) + " does not exist");
  }
  return handle;
}

comp_handle_entry& tarno_engine::handles_for(const std::string& component,
                                             const std::string& quantity, int& property) {
  require_case(component);
  auto entry = handle_cache.find(component);
  if (entry == handle_cache.end()) {
    // Asked before anything is cached, so a failure caches nothing.
    const int handle = get_comp_handle(component);
    entry = handle_cache.emplace(component, comp_handle_entry{handle, {}}).first;
  }
  auto& known = entry->second.prop_handles;
  auto found = known.find(quantity);
  if (found == known.end()) {
    found = known.emplace(quantity, get_prop_handle(entry->second.handle, quantity)).first;
  }
  property = found->second;
  return entry->second;
}

double tarno_engine::get_value(std::string component, std::string quantity) {
  int property = 0;
  const int handle = handles_for(component, quantity, property).handle;
  const std::int32_t count = 1;
  double value = 0.0;
  check_value_result(TRN_GETVALUES(&handle, &property, &value, &count), value_entry::get, component,
                     quantity);
  return value;
}

double tarno_engine::get_value(tarno_component& component, std::string quantity) {
  return get_value(component.get_complete_name_spec(), std::move(quantity));
}

void tarno_engine::set_value(std::string& component, std::string& quantity, double value) {
  int property = 0;
  const int handle = handles_for(component, quantity, property).handle;
  const std::int32_t count = 1;
  check_value_result(TRN_SETVALUES(&handle, &property, &value, &count), value_entry::set, component,
                     quantity);
}

void tarno_engine::set_value(tarno_component& component, std::string& quantity, double value) {
  std::string name = component.get_complete_name_spec();
  set_value(name, quantity, value);
}

std::vector<double> tarno_engine::get_vector(std::string component, std::string quantity) {
  int property = 0;
  const int handle = handles_for(component, quantity, property).handle;
  const double elements = get_value(component, "Pipe element count");
  // The count sizes the array: refused unless it is a sane count.
  if (!std::isfinite(elements) || elements < 0.0 || elements > max_elements) {
    throw std::runtime_error(component + ": Pipe element count out of range");
  }
  const std::int32_t room = static_cast<std::int32_t>(elements) + 1;
  std::vector<double> values(static_cast<std::size_t>(room), 0.0);
  check_value_result(TRN_GETVECTOR(&handle, &property, values.data(), &room), value_entry::vector,
                     component, quantity);
  return values;
}

std::vector<double> tarno_engine::get_vector(tarno_component& component, std::string quantity) {
  return get_vector(component.get_complete_name_spec(), std::move(quantity));
}

// The result codes of the time entries are not looked at: an engine that
// writes nothing gives 0.
double tarno_engine::engine_time(int (*entry)(double*)) {
  double time = 0.0;
  entry(&time);
  return time;
}

double tarno_engine::get_start_time() const {
  return engine_time(TRN_GET_START_TIME);
}

double tarno_engine::get_end_time() const {
  return engine_time(TRN_GET_END_TIME);
}

double tarno_engine::get_current_time() const {
  return engine_time(TRN_GET_CURRENT_TIME);
}

double tarno_engine::get_delta_t() const {
  return engine_time(TRN_GET_DELTA_T);
}
