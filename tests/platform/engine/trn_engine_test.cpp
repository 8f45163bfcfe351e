// The engine library stand-in on its own: its states, codes, handles and
// that a run leaves the case file alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../../engine/engine_test_support.h"
#include "tarno_engine/trn_engine.h"
#include "tarno_engine/trn_test_hook.h"

namespace {

// The case name is the text after the last '/' in base; with no '/' in it, rfind gives npos and
// npos + 1 wraps to 0, so the name is the whole base. The bin directory fills both directory
// slots, and the four lengths follow in the same order as the strings. For example, "/tmp/a/net"
// gives the name "net" and the lengths 10, bin.size(), bin.size() and 3.
int main_init(const std::string& base, const std::string& bin = TARNO_BIN_DIR) {
  const std::string name = base.substr(base.rfind('/') + 1);
  return TRN_MAIN_INIT(base.c_str(), bin.c_str(), bin.c_str(), name.c_str(), base.size(),
                       bin.size(), bin.size(), name.size());
}

// Drops the last four characters, so "/tmp/a/net.tri" becomes "/tmp/a/net"; it expects a path
// ending in a dot and a three-letter extension.
std::string base_of(const std::string& path) {
  return path.substr(0, path.size() - 4);
}

// Each test gets its own small_network case in net.
class TrnEngine : public ::testing::Test {
 protected:
  void TearDown() override {
    // Returns the engine to idle whatever state the test stopped in; the result is not checked
    // because the call is refused when already idle.
    TRN_MAIN_FINAL();
    // Clears any one-shot failure still pending, so it cannot fire in the next test.
    trn_test_clear_failures();
  }
  engine_test::small_network net;
};

using entry = std::function<int()>;

// The state entries by name; a step is the next one.
std::map<std::string, entry> state_entries() {
  // Static, so it is shared by every map this returns and survives across tests; only the
  // TRN_UNSTEADY_INIT entry resets it.
  static int next_step = 1;
  // The key "TRN_MAIN_INIT", used in kPaths, is not in this map; callers must add it (as 160 and
  // 315 do), or calling calls["TRN_MAIN_INIT"] invokes an empty std::function.
  return {
      {"main init", [] { return 0; }},
      {"TRN_LOAD_DATA", TRN_LOAD_DATA},
      {"TRN_STEADY_DATA_INIT", TRN_STEADY_DATA_INIT},
      {"TRN_STEADY_COMP_INIT", TRN_STEADY_COMP_INIT},
      {"TRN_STEADY_COMPUTE", TRN_STEADY_COMPUTE},
      {"TRN_STEADY_FINAL", TRN_STEADY_FINAL},
      {"TRN_UNSTEADY_INIT",
       [] {
         // A fresh unsteady run starts numbering its computes at 1 again.
         next_step = 1;
         return TRN_UNSTEADY_INIT();
       }},
      {"TRN_UNSTEADY_COMPUTE",
       [] {
         // The entry takes a pointer, so the step is copied into a local whose address can be
         // passed.
         const int s = next_step;
         const int r = TRN_UNSTEADY_COMPUTE(&s);
         // The count moves on only when the compute succeeds, so a refused call is retried later
         // with the same number: 1, then 2, then 3.
         if (r == 0)
           ++next_step;
         return r;
       }},
      {"TRN_UNSTEADY_FINAL", TRN_UNSTEADY_FINAL},
      {"TRN_MAIN_FINAL", TRN_MAIN_FINAL},
  };
}

// The calls that lead from idle to each state.
const std::vector<std::pair<std::string, std::vector<std::string>>> kPaths = {
    {"idle", {}},
    {"main init", {"TRN_MAIN_INIT"}},
    {"loaded", {"TRN_MAIN_INIT", "TRN_LOAD_DATA"}},
    {"steady data", {"TRN_MAIN_INIT", "TRN_LOAD_DATA", "TRN_STEADY_DATA_INIT"}},
    {"steady init",
     {"TRN_MAIN_INIT", "TRN_LOAD_DATA", "TRN_STEADY_DATA_INIT", "TRN_STEADY_COMP_INIT"}},
    {"steady done",
     {"TRN_MAIN_INIT", "TRN_LOAD_DATA", "TRN_STEADY_DATA_INIT", "TRN_STEADY_COMP_INIT",
      "TRN_STEADY_COMPUTE"}},
    {"steady final",
     {"TRN_MAIN_INIT", "TRN_LOAD_DATA", "TRN_STEADY_DATA_INIT", "TRN_STEADY_COMP_INIT",
      "TRN_STEADY_COMPUTE", "TRN_STEADY_FINAL"}},
    {"unsteady",
     {"TRN_MAIN_INIT", "TRN_LOAD_DATA", "TRN_STEADY_DATA_INIT", "TRN_STEADY_COMP_INIT",
      "TRN_STEADY_COMPUTE", "TRN_STEADY_FINAL", "TRN_UNSTEADY_INIT"}},
    {"unsteady final",
     {"TRN_MAIN_INIT", "TRN_LOAD_DATA", "TRN_STEADY_DATA_INIT", "TRN_STEADY_COMP_INIT",
      "TRN_STEADY_COMPUTE", "TRN_STEADY_FINAL", "TRN_UNSTEADY_INIT", "TRN_UNSTEADY_FINAL"}},
};

// Per state, the entries it accepts and the state each leads to; every
// other entry fails with TRN_E_STATE and leaves the state as it was.
const std::map<std::string, std::map<std::string, std::string>> kAccepted = {
    {"idle", {{"TRN_MAIN_INIT", "main init"}}},
    {"main init", {{"TRN_LOAD_DATA", "loaded"}, {"TRN_MAIN_FINAL", "idle"}}},
    {"loaded", {{"TRN_STEADY_DATA_INIT", "steady data"}, {"TRN_MAIN_FINAL", "idle"}}},
    {"steady data",
     {{"TRN_STEADY_COMP_INIT", "steady init"},
      {"TRN_STEADY_FINAL", "steady final"},
      {"TRN_MAIN_FINAL", "idle"}}},
    {"steady init",
     {{"TRN_STEADY_COMP_INIT", "steady init"},
      {"TRN_STEADY_COMPUTE", "steady done"},
      {"TRN_STEADY_FINAL", "steady final"},
      {"TRN_MAIN_FINAL", "idle"}}},
    {"steady done",
     {{"TRN_STEADY_COMP_INIT", "steady init"},
      {"TRN_STEADY_FINAL", "steady final"},
      {"TRN_MAIN_FINAL", "idle"}}},
    {"steady final", {{"TRN_UNSTEADY_INIT", "unsteady"}, {"TRN_MAIN_FINAL", "idle"}}},
    {"unsteady",
     {{"TRN_UNSTEADY_COMPUTE", "unsteady"},
      {"TRN_UNSTEADY_FINAL", "unsteady final"},
      {"TRN_MAIN_FINAL", "idle"}}},
    {"unsteady final", {{"TRN_MAIN_FINAL", "idle"}}},
};

// Covers 9 states times 10 entries, which is 90 runs. Each run starts from idle, replays the
// state's path, calls one entry and checks both the code and the resulting state against
// kAccepted.
TEST_F(TrnEngine, EveryEntryInEveryState) {
  const std::vector<std::string> entries = {
      "TRN_MAIN_INIT",      "TRN_LOAD_DATA",    "TRN_STEADY_DATA_INIT", "TRN_STEADY_COMP_INIT",
      "TRN_STEADY_COMPUTE", "TRN_STEADY_FINAL", "TRN_UNSTEADY_INIT",    "TRN_UNSTEADY_COMPUTE",
      "TRN_UNSTEADY_FINAL", "TRN_MAIN_FINAL"};
  auto calls = state_entries();
  // Captures the fixture through this, so every call uses this test's own case.
  calls["TRN_MAIN_INIT"] = [&] { return main_init(base_of(net.path())); };
  for (const auto& [state, path] : kPaths) {
    for (const std::string& e : entries) {
      // Resets to idle before each run, so no run sees state left by the one before; the result is
      // ignored because the call fails with TRN_E_STATE when already idle.
      TRN_MAIN_FINAL();
      for (const std::string& step : path) {
        // ASSERT ends the whole test, because once a path step fails the later checks would test
        // the wrong state.
        ASSERT_EQ(calls[step](), 0) << state << " via " << step;
      }
      ASSERT_EQ(trn_test_state(), state);
      // at() throws if a state in kPaths has no row in kAccepted, which keeps the two tables in
      // step.
      const auto& accepted = kAccepted.at(state);
      const auto next = accepted.find(e);
      const int result = calls[e]();
      if (next == accepted.end()) {
        EXPECT_EQ(result, TRN_E_STATE) << e << " in " << state;
        // A refused entry must leave the state exactly as it was, not partly advanced.
        EXPECT_EQ(trn_test_state(), state) << e << " in " << state;
      } else {
        EXPECT_EQ(result, 0) << e << " in " << state;
        EXPECT_EQ(trn_test_state(), next->second) << e << " in " << state;
      }
    }
  }
}

// Values of a run: every step a few values of the pipe.
std::vector<double> run_once(const std::string& base) {
  // Holds 12 values per step (11 heads and then the current time), 60 in all. Step k's heads start
  // at index 12·(k−1).
  std::vector<double> seen;
  EXPECT_EQ(main_init(base), 0);
  EXPECT_EQ(TRN_LOAD_DATA(), 0);
  EXPECT_EQ(TRN_STEADY_DATA_INIT(), 0);
  EXPECT_EQ(TRN_STEADY_COMP_INIT(), 0);
  EXPECT_EQ(TRN_STEADY_COMPUTE(), 0);
  // Lengths are passed beside the names: 1 for "P", 2 for "P1", 4 for "Head" and 22 for "Local
  // loss coefficient".
  const int pipe = TRN_GETCOMPONENTHANDLE("P", "P1", 1, 2);
  const int head = TRN_GETPROPERTYHANDLE(&pipe, "Head", 4);
  const int loss = TRN_GETPROPERTYHANDLE(&pipe, "Local loss coefficient", 22);
  EXPECT_EQ(TRN_STEADY_FINAL(), 0);
  EXPECT_EQ(TRN_UNSTEADY_INIT(), 0);
  // Before each compute the loss coefficient is set to the step number: 1, 2, … 5.
  for (int step = 1; step <= 5; ++step) {
    const double v = step;
    const int one = 1;
    EXPECT_EQ(TRN_SETVALUES(&pipe, &loss, &v, &one), 0);
    EXPECT_EQ(TRN_UNSTEADY_COMPUTE(&step), 0);
    // The pipe has 10 elements, so "Head" along it has 11 values.
    std::vector<double> along(11);
    const int room = 11;
    EXPECT_EQ(TRN_GETVECTOR(&pipe, &head, along.data(), &room), 0);
    seen.insert(seen.end(), along.begin(), along.end());
    double t = 0.0;
    // The return code is not checked here; t stays 0.0 if the call writes nothing.
    TRN_GET_CURRENT_TIME(&t);
    seen.push_back(t);
  }
  EXPECT_EQ(TRN_UNSTEADY_FINAL(), 0);
  EXPECT_EQ(TRN_MAIN_FINAL(), 0);
  return seen;
}

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(TrnEngine, TwoRunsAlikeAndTheCaseFileUntouched) {
  const std::string before = bytes_of(net.path());
  const auto first = run_once(base_of(net.path()));
  const auto second = run_once(base_of(net.path()));
  // Two runs from the same case must give the same values exactly, not merely within a tolerance.
  EXPECT_EQ(first, second);
  // The case file must be byte for byte the same after two full runs.
  EXPECT_EQ(bytes_of(net.path()), before);
  // The inputs set before step n act at step n: the sum moves by one a step.
  EXPECT_NEAR(first[11 + 1] - first[0], 1.0 + 0.001, 1e-9);
  // first[11] is the time after step 1: start 0 plus the 0.01 time step.
  EXPECT_NEAR(first[11], 0.01, 1e-9);
}

TEST_F(TrnEngine, HandlesCodesAndRefusals) {
  const std::string base = base_of(net.path());
  // Nothing is loaded yet, so no component can be found.
  EXPECT_EQ(TRN_GETCOMPONENTHANDLE("P", "P1", 1, 2), TRN_E_COMPONENT);  // nothing loaded
  double t = -1.0;
  EXPECT_NE(TRN_GET_START_TIME(&t), 0);
  EXPECT_EQ(t, -1.0);  // a failing getter writes nothing
  ASSERT_EQ(main_init(base), 0);
  ASSERT_EQ(TRN_LOAD_DATA(), 0);
  const int pipe = TRN_GETCOMPONENTHANDLE("P", "P1", 1, 2);
  const int general = TRN_GETCOMPONENTHANDLE("GENERAL", "GENERAL", 7, 7);
  EXPECT_GE(pipe, 0);
  EXPECT_GE(general, 0);
  EXPECT_EQ(TRN_GETCOMPONENTHANDLE("P", "P9", 1, 2), TRN_E_COMPONENT);
  EXPECT_EQ(TRN_GETCOMPONENTHANDLE("N", "N3", 1, 2), TRN_E_COMPONENT);  // a node
  // The length 5 does not match "P1", which has 2 characters, so even a known name is refused.
  EXPECT_EQ(TRN_GETCOMPONENTHANDLE("P", "P1", 1, 5), TRN_E_COMPONENT);  // wrong length
  // An unknown property on a valid component is refused with TRN_E_COMPONENT.
  EXPECT_EQ(TRN_GETPROPERTYHANDLE(&pipe, "Nope", 4), TRN_E_COMPONENT);
  const int bad = 123456;
  // An unknown component handle is refused here with TRN_E_ROOM.
  EXPECT_EQ(TRN_GETPROPERTYHANDLE(&bad, "Head", 4), TRN_E_ROOM);
  // "Head 1" is 6 characters and names a single-point quantity.
  const int head = TRN_GETPROPERTYHANDLE(&pipe, "Head 1", 6);
  double v = -1.0;
  const int one = 1;
  const int two = 2;
  EXPECT_EQ(TRN_GETVALUES(&bad, &head, &v, &one), TRN_E_COMPONENT);
  EXPECT_EQ(TRN_GETVALUES(&pipe, &bad, &v, &one), TRN_E_QUANTITY);
  // A count of 2 for a one-value quantity is refused with TRN_E_COUNT. None of the three refusals
  // wrote to v.
  EXPECT_EQ(TRN_GETVALUES(&pipe, &head, &v, &two), TRN_E_COUNT);
  EXPECT_EQ(v, -1.0);
  const double nan = std::nan("");
  EXPECT_EQ(TRN_SETVALUES(&pipe, &head, &nan, &one), TRN_E_NOT_FINITE);
  const double inf = INFINITY;
  EXPECT_EQ(TRN_SETVALUES(&pipe, &head, &inf, &one), TRN_E_NOT_FINITE);
  std::vector<double> along(11, -1.0);
  const int ten = 10;
  const int along_handle = TRN_GETPROPERTYHANDLE(&pipe, "Head", 4);
  // Room for 10 values is too small for 11, so nothing is written and along[0] stays −1.
  EXPECT_EQ(TRN_GETVECTOR(&pipe, &along_handle, along.data(), &ten), TRN_E_ROOM);
  EXPECT_EQ(along[0], -1.0);
  EXPECT_EQ(TRN_GET_START_TIME(&t), 0);
  EXPECT_EQ(t, 0.0);
  // After the main final a new computation refuses the old handles.
  ASSERT_EQ(TRN_MAIN_FINAL(), 0);
  ASSERT_EQ(main_init(base), 0);
  ASSERT_EQ(TRN_LOAD_DATA(), 0);
  // The handle numbers are the same as in the earlier computation, but the new computation refuses
  // them.
  EXPECT_EQ(TRN_GETVALUES(&pipe, &head, &v, &one), TRN_E_COMPONENT);
  EXPECT_EQ(TRN_GETPROPERTYHANDLE(&pipe, "Head 1", 6), TRN_E_ROOM);
  // A case that cannot be read fails the load and stays in main init.
  ASSERT_EQ(TRN_MAIN_FINAL(), 0);
  // Init accepts a case path that does not exist; the failure only shows at the load.
  ASSERT_EQ(main_init(net.dir() + "missing"), 0);
  EXPECT_EQ(TRN_LOAD_DATA(), TRN_E_LOAD);
  EXPECT_EQ(trn_test_state(), "main init");
}

TEST_F(TrnEngine, JournalAndOneShotFailure) {
  // Journaling is switched on and the journal emptied, so the four entries below are the only
  // ones.
  trn_test_journal_enable(true);
  trn_test_clear_journal();
  ASSERT_EQ(main_init(base_of(net.path())), 0);
  // Only the next TRN_LOAD_DATA fails, with 42; the retry at 286 runs normally.
  trn_test_fail_once("TRN_LOAD_DATA", 42);
  EXPECT_EQ(TRN_LOAD_DATA(), 42);
  EXPECT_EQ(trn_test_state(), "main init");
  EXPECT_EQ(TRN_LOAD_DATA(), 0);
  const int step = 3;
  // An unsteady compute in the loaded state is refused, but it is still journaled as the fourth
  // entry.
  EXPECT_EQ(TRN_UNSTEADY_COMPUTE(&step), TRN_E_STATE);
  const auto journal = trn_test_journal();
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_EQ(journal[0].entry, "TRN_MAIN_INIT");
  const std::string base = base_of(net.path());
  const std::string name = base.substr(base.rfind('/') + 1);
  const std::string bin = TARNO_BIN_DIR;
  // The arguments are journaled joined by ", ", with the lengths in decimal.
  EXPECT_EQ(journal[0].arguments,
            base + ", " + bin + ", " + bin + ", " + name + ", " + std::to_string(base.size()) +
                ", " + std::to_string(bin.size()) + ", " + std::to_string(bin.size()) + ", " +
                std::to_string(name.size()));
  EXPECT_EQ(journal[1].entry, "TRN_LOAD_DATA");
  EXPECT_EQ(journal[1].result, 42);
  EXPECT_EQ(journal[2].result, 0);
  EXPECT_EQ(journal[3].arguments, "3");
  // Switched off and cleared so later tests start with an empty journal.
  trn_test_journal_enable(false);
  trn_test_clear_journal();
}

}  // namespace

namespace {

// A value to set that the engine cannot compute with is refused with a code
// of its own; the value in force and the clock stay as they were.
TEST_F(TrnEngine, RefusedValuesLeaveTheValueInForce) {
  auto calls = state_entries();
  calls["TRN_MAIN_INIT"] = [&] { return main_init(base_of(net.path())); };
  // The result is dereferenced without a check, so kPaths must keep its "unsteady" row.
  const auto unsteady = std::find_if(kPaths.begin(), kPaths.end(),
                                     [](const auto& path) { return path.first == "unsteady"; });
  for (const std::string& call : unsteady->second) {
    ASSERT_EQ(calls[call](), 0) << call;
  }
  const int general = TRN_GETCOMPONENTHANDLE("GENERAL", "GENERAL", 7, 7);
  // 9 is the length of "Time step".
  const int time_step = TRN_GETPROPERTYHANDLE(&general, "Time step", 9);
  const int pipe = TRN_GETCOMPONENTHANDLE("P", "P1", 1, 2);
  const int loss = TRN_GETPROPERTYHANDLE(&pipe, "Local loss coefficient", 22);
  // A label, the handles to set, the value, and the code TRN_SETVALUES must return.
  struct row {
    const char* what;
    int component, quantity;
    double value;
    int code;
  };
  // −0.0 compares equal to 0.0, so it is refused as a time step too.
  const std::vector<row> rows = {
      {"time step 0", general, time_step, 0.0, TRN_E_TIME_STEP},
      {"time step -0", general, time_step, -0.0, TRN_E_TIME_STEP},
      {"time step below 0", general, time_step, -0.01, TRN_E_TIME_STEP},
      {"time step NaN", general, time_step, std::nan(""), TRN_E_NOT_FINITE},
      {"time step infinite", general, time_step, INFINITY, TRN_E_NOT_FINITE},
      {"input NaN", pipe, loss, std::nan(""), TRN_E_NOT_FINITE},
      {"input -infinite", pipe, loss, -INFINITY, TRN_E_NOT_FINITE},
      // Only the time step must be positive.
      {"input 0", pipe, loss, 0.0, 0},
      {"input below 0", pipe, loss, -1.0, 0},
  };
  const int one = 1;
  // Starts at 0 and is incremented before each compute, so the 9 computes are numbered 1 to 9.
  int step = 0;
  for (const row& r : rows) {
    double before = 0.0, dt = 0.0, t0 = 0.0, t1 = 0.0;
    ASSERT_EQ(TRN_GETVALUES(&r.component, &r.quantity, &before, &one), 0) << r.what;
    // dt is read before the set, so it is the time step that should stay in force when the set is
    // refused.
    ASSERT_EQ(TRN_GET_DELTA_T(&dt), 0);
    EXPECT_EQ(TRN_SETVALUES(&r.component, &r.quantity, &r.value, &one), r.code) << r.what;
    double after = 0.0;
    ASSERT_EQ(TRN_GETVALUES(&r.component, &r.quantity, &after, &one), 0) << r.what;
    // An accepted value takes effect at once; a refused one leaves the earlier value. The NaN rows
    // are refused, so they compare against before and never against NaN.
    EXPECT_EQ(after, r.code == 0 ? r.value : before) << r.what;
    // The clock moves on by the time step in force.
    TRN_GET_CURRENT_TIME(&t0);
    ++step;
    ASSERT_EQ(TRN_UNSTEADY_COMPUTE(&step), 0) << r.what;
    TRN_GET_CURRENT_TIME(&t1);
    // Every time-step row is refused, so each compute must advance the clock by the unchanged dt.
    EXPECT_NEAR(t1 - t0, dt, 1e-12) << r.what;
    EXPECT_GT(t1, t0) << r.what;
  }
  // A positive time step is taken at once.
  const double finer = 0.005;
  EXPECT_EQ(TRN_SETVALUES(&general, &time_step, &finer, &one), 0);
  double dt = 0.0;
  ASSERT_EQ(TRN_GET_DELTA_T(&dt), 0);
  // The new step is read back exactly, with no rounding.
  EXPECT_EQ(dt, finer);
}

}  // namespace
