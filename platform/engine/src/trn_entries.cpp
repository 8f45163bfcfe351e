// The entry points: argument checks, the test hooks, then the session.
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "engine_session.h"
#include "tarno_engine/trn_engine.h"
#include "tarno_engine/trn_test_hook.h"
#include "trn_journal.h"

// Marks each entry for export from the shared library even where other symbols are hidden by
// default.
#define TRN_EXPORT __attribute__((visibility("default")))

namespace {

// One session for the whole process, created at first use; every entry works on it.
engine_session& session() {
  static engine_session instance;
  return instance;
}

// A text passed with its length: the length must be the text's own.
bool text_of(const char* text, size_t length, std::string& out) {
  // The length must equal strlen: "abc" with length 4 fails, as does a null text.
  if (text == nullptr || std::strlen(text) != length) {
    return false;
  }
  out.assign(text, length);
  return true;
}

void add(std::ostringstream& out, const std::string& text) {
  // An empty first part leaves the position at 0, so joined("", "x") gives "x" with no separator.
  if (out.tellp() > 0)
    out << ", ";
  out << text;
}

template <typename... Parts>
std::string joined(const Parts&... parts) {
  std::ostringstream out;
  (add(out, parts), ...);
  return out.str();
}

// Null pointers show as "null" in the journal instead of being read.
std::string number(const int* value) {
  return value == nullptr ? "null" : std::to_string(*value);
}

std::string number(const double* value) {
  if (value == nullptr)
    return "null";
  std::ostringstream out;
  out << *value;
  return out.str();
}

std::string text(const char* value) {
  return value == nullptr ? "null" : value;
}

// Runs one entry: a failure asked for by a test wins, else the call. The
// arguments are formatted only while the journal is on.
template <typename Call, typename Arguments>
int run(const char* entry, Call call, Arguments arguments) {
  // take_failure consumes a failure asked for by trn_test_fail_once; when one is pending the call
  // never runs, so the session stays as it was, and the journal records the forced code.
  const int failure = trn_journal::take_failure(entry);
  const int result = failure != 0 ? failure : call();
  // arguments is invoked only here, so nothing is formatted while the journal is off.
  if (trn_journal::enabled()) {
    trn_journal::record(entry, arguments(), result);
  }
  return result;
}

// Binds a session member without arguments; its journal line has empty arguments.
int no_arguments(const char* entry, int (engine_session::*member)()) {
  return run(
      entry, [&] { return (session().*member)(); }, [] { return std::string(); });
}

int time_entry(const char* entry, engine_session::clock which, double* time) {
  return run(
      entry,
      [&] {
        // A null time is refused before the session is asked, and *time is written only on
        // success.
        if (time == nullptr)
          return TRN_E_ARGUMENT;
        double value = 0.0;
        const int result = session().time(which, value);
        if (result == 0)
          *time = value;
        return result;
      },
      [&] { return number(time); });
}

// Names match the list trn_test_state documents; "unknown" only for a value outside the
// enumeration.
const char* state_name(engine_session::state s) {
  using state = engine_session::state;
  switch (s) {
    case state::idle:
      return "idle";
    case state::main_init:
      return "main init";
    case state::loaded:
      return "loaded";
    case state::steady_data:
      return "steady data";
    case state::steady_init:
      return "steady init";
    case state::steady_done:
      return "steady done";
    case state::steady_final:
      return "steady final";
    case state::unsteady:
      return "unsteady";
    case state::unsteady_final:
      return "unsteady final";
  }
  return "unknown";
}

}  // namespace

TRN_EXPORT std::string trn_test_state() {
  return state_name(session().current_state());
}

extern "C" {

TRN_EXPORT int TRN_MAIN_INIT(const char* case_base, const char* bin_dir, const char* bin_dir_again,
                             const char* case_name, size_t case_base_length, size_t bin_dir_length,
                             size_t bin_dir_again_length, size_t case_name_length) {
  return run(
      "TRN_MAIN_INIT",
      [&] {
        std::string base, bin, bin_again, name;
        // All four texts must match their lengths and the case base must be non-empty before the
        // session sees anything; main_init then receives the base and the binary directory.
        if (!text_of(case_base, case_base_length, base) || !text_of(bin_dir, bin_dir_length, bin) ||
            !text_of(bin_dir_again, bin_dir_again_length, bin_again) ||
            !text_of(case_name, case_name_length, name) || base.empty()) {
          return TRN_E_ARGUMENT;
        }
        return session().main_init(base, bin);
      },
      [&] {
        // Logs the texts as passed, followed by the four lengths.
        return joined(text(case_base), text(bin_dir), text(bin_dir_again), text(case_name),
                      std::to_string(case_base_length), std::to_string(bin_dir_length),
                      std::to_string(bin_dir_again_length), std::to_string(case_name_length));
      });
}

TRN_EXPORT int TRN_LOAD_DATA(void) {
  return no_arguments("TRN_LOAD_DATA", &engine_session::load_data);
}

TRN_EXPORT int TRN_STEADY_DATA_INIT(void) {
  return no_arguments("TRN_STEADY_DATA_INIT", &engine_session::steady_data_init);
}

TRN_EXPORT int TRN_STEADY_COMP_INIT(void) {
  return no_arguments("TRN_STEADY_COMP_INIT", &engine_session::steady_comp_init);
}

TRN_EXPORT int TRN_STEADY_COMPUTE(void) {
  return no_arguments("TRN_STEADY_COMPUTE", &engine_session::steady_compute);
}

TRN_EXPORT int TRN_STEADY_FINAL(void) {
  return no_arguments("TRN_STEADY_FINAL", &engine_session::steady_final);
}

TRN_EXPORT int TRN_UNSTEADY_INIT(void) {
  return no_arguments("TRN_UNSTEADY_INIT", &engine_session::unsteady_init);
}

TRN_EXPORT int TRN_UNSTEADY_COMPUTE(const int* step) {
  // A null step is TRN_E_ARGUMENT; otherwise the session checks the state and the order of steps.
  return run(
      "TRN_UNSTEADY_COMPUTE",
      [&] { return step == nullptr ? TRN_E_ARGUMENT : session().unsteady_compute(*step); },
      [&] { return number(step); });
}

TRN_EXPORT int TRN_UNSTEADY_FINAL(void) {
  return no_arguments("TRN_UNSTEADY_FINAL", &engine_session::unsteady_final);
}

TRN_EXPORT int TRN_MAIN_FINAL(void) {
  return no_arguments("TRN_MAIN_FINAL", &engine_session::main_final);
}

TRN_EXPORT int TRN_GETCOMPONENTHANDLE(const char* prefix, const char* name, size_t prefix_length,
                                      size_t name_length) {
  return run(
      "TRN_GETCOMPONENTHANDLE",
      [&] {
        std::string p, n;
        // Malformed texts give TRN_E_COMPONENT, since this entry returns a handle or one of the
        // component, quantity and room codes the header names.
        if (!text_of(prefix, prefix_length, p) || !text_of(name, name_length, n))
          return TRN_E_COMPONENT;
        return session().component_handle(p, n);
      },
      [&] {
        return joined(text(prefix), text(name), std::to_string(prefix_length),
                      std::to_string(name_length));
      });
}

TRN_EXPORT int TRN_GETPROPERTYHANDLE(const int* component, const char* quantity,
                                     size_t quantity_length) {
  return run(
      "TRN_GETPROPERTYHANDLE",
      [&] {
        std::string q;
        // Same codes as property_handle: a missing component is TRN_E_ROOM, a malformed quantity
        // TRN_E_COMPONENT.
        if (component == nullptr)
          return TRN_E_ROOM;
        if (!text_of(quantity, quantity_length, q))
          return TRN_E_COMPONENT;
        return session().property_handle(*component, q);
      },
      [&] { return joined(number(component), text(quantity), std::to_string(quantity_length)); });
}

TRN_EXPORT int TRN_GETVALUES(const int* component, const int* property, double* value,
                             const int* count) {
  return run(
      "TRN_GETVALUES",
      [&] {
        if (component == nullptr || property == nullptr || value == nullptr || count == nullptr)
          return TRN_E_ARGUMENT;
        // The count must be exactly 1; the journal keeps the arguments but not the value read.
        if (*count != 1)
          return TRN_E_COUNT;
        double got = 0.0;
        const int result = session().get_value(*component, *property, got);
        if (result == 0)
          *value = got;
        return result;
      },
      [&] { return joined(number(component), number(property), number(count)); });
}

TRN_EXPORT int TRN_SETVALUES(const int* component, const int* property, const double* value,
                             const int* count) {
  return run(
      "TRN_SETVALUES",
      [&] {
        if (component == nullptr || property == nullptr || value == nullptr || count == nullptr)
          return TRN_E_ARGUMENT;
        if (*count != 1)
          return TRN_E_COUNT;
        // NaN, infinity and a non-positive time step are refused inside the session, after the
        // handles.
        return session().set_value(*component, *property, *value);
      },
      [&] { return joined(number(component), number(property), number(value), number(count)); });
}

TRN_EXPORT int TRN_GETVECTOR(const int* component, const int* property, double* values,
                             const int* room) {
  return run(
      "TRN_GETVECTOR",
      [&] {
        // values may be null only when room is 0 or less; the session then returns TRN_E_ROOM,
        // since by the header every quantity has one value or more.
        if (component == nullptr || property == nullptr || room == nullptr ||
            (values == nullptr && *room > 0))
          return TRN_E_ARGUMENT;
        return session().get_vector(*component, *property, values, *room);
      },
      [&] { return joined(number(component), number(property), number(room)); });
}

// The four time entries share time_entry and differ only in the clock they read.
TRN_EXPORT int TRN_GET_START_TIME(double* time) {
  return time_entry("TRN_GET_START_TIME", engine_session::clock::start, time);
}

TRN_EXPORT int TRN_GET_END_TIME(double* time) {
  return time_entry("TRN_GET_END_TIME", engine_session::clock::end, time);
}

TRN_EXPORT int TRN_GET_CURRENT_TIME(double* time) {
  return time_entry("TRN_GET_CURRENT_TIME", engine_session::clock::current, time);
}

TRN_EXPORT int TRN_GET_DELTA_T(double* time) {
  return time_entry("TRN_GET_DELTA_T", engine_session::clock::delta_t, time);
}

}  // extern "C"
