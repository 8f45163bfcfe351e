// The engine driver over the engine library stand-in: call sequences and
// their state, failures of every entry, values, paths and a destroyed case.
#include "engine/tarno_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "flow_model/flow_case.h"
#include "flow_model/flow_values.h"
#include "items/tarno_type_tag.h"
#include "tarno_engine/trn_engine.h"
#include "tarno_engine/trn_test_hook.h"

// Reads the engine's private state so a test can compare it as a whole; it uses the engine's
// members directly, so it depends on the access tarno_engine grants it.
class tarno_engine_test_peer {
 public:
  // One snapshot of the engine: the three stage flags, the step counter and the number of cached
  // handles. The defaulted == lets EXPECT_EQ compare whole snapshots from the case tables.
  struct flags {
    bool initialised, steady_done, steady_finalised;
    int step;
    std::size_t cached;
    bool operator==(const flags&) const = default;
  };
  // The last field is the handle cache's size. The cases expect 1 once "P P1" has been looked up,
  // even when the property lookup that followed failed.
  static flags of(const tarno_engine& e) {
    return {e.initialised, e.steady_done, e.steady_finalised, e.step, e.handle_cache.size()};
  }
  static const tarno_model* model(const tarno_engine& e) { return e.model; }
  static std::string case_path(const tarno_engine& e) { return e.case_path; }
};

namespace {

using flags = tarno_engine_test_peer::flags;

// Names of the journaled engine library entries in call order, without their arguments, so whole
// call sequences can be compared with EXPECT_EQ.
std::vector<std::string> entries() {
  std::vector<std::string> names;
  for (const trn_call& call : trn_test_journal())
    names.push_back(call.entry);
  return names;
}

// Gives the what() text of a std::exception thrown by the call, or "" when the call returns
// normally. An expected error of "" therefore means success. Exceptions not derived from
// std::exception are not caught here.
std::string message_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

// The engine is a singleton shared by every test, so each test must leave it idle. SetUp and
// TearDown reset the journal, any armed failures and the engine's attachment.
class TarnoEngine : public ::testing::Test {
 public:
  // The journal is switched on and emptied so that a test sees only the entries its own calls
  // make.
  void SetUp() override {
    trn_test_journal_enable(true);
    trn_test_clear_journal();
  }
  // Armed failures are cleared before closing, so a failure left unconsumed cannot make the close
  // fail. Close errors are swallowed because the test may leave the engine in any stage, and a
  // fresh engine's close throws. TearDown runs before the fixture's members are destroyed, so the
  // case still exists while the engine is closed.
  void TearDown() override {
    trn_test_clear_failures();
    try {
      engine->close_engine();
    } catch (const std::exception&) {
    }
    TRN_MAIN_FINAL();  // idle for the next test, whatever happened
    trn_test_journal_enable(false);
    trn_test_clear_journal();
  }
  // Attaches the fixture's case. As AttachSavesTheCaseFirst shows, initialize_engine saves the
  // case before the library loads it.
  void attach() { engine->initialize_engine(net.model()); }
  // The same instance in every test, so state from earlier tests persists unless TearDown closes
  // it.
  tarno_engine* engine = tarno_engine::get_instance();
  // A fresh case in its own directory for each test, built and saved by small_network's
  // constructor.
  engine_test::small_network net;
};

// The library entries of one successful attach, in order. kSteady holds those of one run_steady.
const std::vector<std::string> kAttach = {"TRN_MAIN_INIT", "TRN_LOAD_DATA", "TRN_STEADY_DATA_INIT"};
const std::vector<std::string> kSteady = {"TRN_STEADY_COMP_INIT", "TRN_STEADY_COMPUTE"};

// Concatenation that takes a by value and appends b, used to build expected journals from the
// pieces above.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One row: calls run against a just-closed engine. error is the text of the first exception thrown
// ("" for none), after is the final snapshot, and journal lists every entry the calls made.
struct sequence_case {
  const char* name;
  std::function<void(TarnoEngine&)> calls;
  std::string error;
  flags after;
  std::vector<std::string> journal;
};

// The rows chain calls with the comma operator, so a throw skips the rest of a row. In "step
// before steady" the step throws after the attach, leaving kAttach alone in the journal. "second
// steady" shows that run_steady repeats both steady entries without finalising. The first step of
// "two steps" adds TRN_STEADY_FINAL and TRN_UNSTEADY_INIT once, then one TRN_UNSTEADY_COMPUTE per
// step, so step ends at 2.
TEST_F(TarnoEngine, CallSequencesFromAFreshEngine) {
  auto& e = *engine;
  auto step = [&] { e.run_time_step(); };
  const std::vector<sequence_case> cases = {
      {"steady before attach",
       [&](TarnoEngine&) { e.run_steady(); },
       "Model not initialized",
       {false, false, false, 0, 0},
       {}},
      {"step before attach",
       [&](TarnoEngine&) { step(); },
       "Model not initiliased",
       {false, false, false, 0, 0},
       {}},
      {"attach", [](TarnoEngine& t) { t.attach(); }, "", {true, false, false, 0, 0}, kAttach},
      {"step before steady",
       [&](TarnoEngine& t) { t.attach(), step(); },
       "Steady not run",
       {true, false, false, 0, 0},
       kAttach},
      {"two steps",
       [&](TarnoEngine& t) { t.attach(), e.run_steady(), step(), step(); },
       "",
       {true, true, true, 2, 0},
       kAttach + kSteady +
           std::vector<std::string>{"TRN_STEADY_FINAL", "TRN_UNSTEADY_INIT", "TRN_UNSTEADY_COMPUTE",
                                    "TRN_UNSTEADY_COMPUTE"}},
      {"second steady",
       [&](TarnoEngine& t) { t.attach(), e.run_steady(), e.run_steady(); },
       "",
       {true, true, false, 0, 0},
       kAttach + kSteady + kSteady},
      {"close after attach",
       [&](TarnoEngine& t) { t.attach(), e.close_engine(); },
       "",
       {false, false, false, 0, 0},
       kAttach + std::vector<std::string>{"TRN_STEADY_FINAL", "TRN_MAIN_FINAL"}},
      {"close after a step",
       [&](TarnoEngine& t) {
         // Steady was already finalised by the step, so the close journals only TRN_UNSTEADY_FINAL
         // from finish_unsteady and then TRN_MAIN_FINAL, with no second TRN_STEADY_FINAL.
         t.attach(), e.run_steady(), step(), e.finish_unsteady(), e.close_engine();
       },
       "",
       {false, false, false, 0, 0},
       kAttach + kSteady +
           std::vector<std::string>{"TRN_STEADY_FINAL", "TRN_UNSTEADY_INIT", "TRN_UNSTEADY_COMPUTE",
                                    "TRN_UNSTEADY_FINAL", "TRN_MAIN_FINAL"}},
      {"close of a fresh engine",
       [&](TarnoEngine&) { e.close_engine(); },
       "Error in finalisation of case",
       {false, false, false, 0, 0},
       {"TRN_STEADY_FINAL"}},
      // A new attach while stepping finalises first and starts at step 1
      // with handles asked anew.
      {"attach again while stepping",
       [&](TarnoEngine& t) {
         // One get_value asks the component handle and the property handle once each, then reads
         // with TRN_GETVALUES; the cache then holds 1.
         t.attach(), e.run_steady(), e.get_value("P P1", "Head 1"), step();
         // The second attach journals TRN_MAIN_FINAL and then kAttach, with no TRN_UNSTEADY_FINAL.
         // It empties the cache, so the read asks both handles again, and the step counter starts
         // over at 1.
         t.attach(), e.run_steady(), e.get_value("P P1", "Head 1"), step();
       },
       "",
       {true, true, true, 1, 1},
       kAttach + kSteady +
           std::vector<std::string>{"TRN_GETCOMPONENTHANDLE", "TRN_GETPROPERTYHANDLE",
                                    "TRN_GETVALUES", "TRN_STEADY_FINAL", "TRN_UNSTEADY_INIT",
                                    "TRN_UNSTEADY_COMPUTE", "TRN_MAIN_FINAL"} +
           kAttach + kSteady +
           std::vector<std::string>{"TRN_GETCOMPONENTHANDLE", "TRN_GETPROPERTYHANDLE",
                                    "TRN_GETVALUES", "TRN_STEADY_FINAL", "TRN_UNSTEADY_INIT",
                                    "TRN_UNSTEADY_COMPUTE"}},
  };
  // Each row starts from a close with any error ignored and from an empty journal, so the rows do
  // not depend on one another.
  for (const sequence_case& c : cases) {
    try {
      e.close_engine();
    } catch (const std::exception&) {
    }
    trn_test_clear_journal();
    EXPECT_EQ(message_of([&] { c.calls(*this); }), c.error) << c.name;
    EXPECT_EQ(tarno_engine_test_peer::of(e), c.after) << c.name;
    EXPECT_EQ(entries(), c.journal) << c.name;
  }
}

// before runs on a clean engine; then entry is armed to fail once with code, and call is expected
// to throw error and leave the engine in state after.
struct failure_case {
  const char* entry;
  int code;
  std::function<void(tarno_engine&)> before;  // runs before the failure is set
  std::function<void(tarno_engine&)> call;
  std::string error;
  flags after;
};

// Positive codes fail the stage entries and negative codes fail the lookups and value transfers;
// each code maps to its own message.
TEST_F(TarnoEngine, EachEntryMadeToFail) {
  // attach and do_attach have the same body; one is used as the setup and the other as the call
  // that fails.
  auto attach = [this](tarno_engine&) { this->attach(); };
  auto steady = [this](tarno_engine& e) { this->attach(), e.run_steady(); };
  auto stepping = [this](tarno_engine& e) { this->attach(), e.run_steady(), e.run_time_step(); };
  auto none = [](tarno_engine&) {};
  auto do_attach = [this](tarno_engine&) { this->attach(); };
  auto head = [](tarno_engine& e) { e.get_value("P P1", "Head 1"); };
  auto set_head = [](tarno_engine& e) {
    std::string c = "P P1", q = "Head 1";
    e.set_value(c, q, 1.0);
  };
  auto vector = [](tarno_engine& e) { e.get_vector("P P1", "Head"); };
  // attached is the state after a clean attach, and steady_flags the state after run_steady before
  // any step.
  const flags attached{true, false, false, 0, 0};
  const flags steady_flags{true, true, false, 0, 0};
  // The rows show which flags survive each failure. A failed TRN_STEADY_FINAL still leaves
  // steady_finalised true with step 0. A failed TRN_UNSTEADY_COMPUTE leaves step at 1, because the
  // step is counted before the compute. A failed component lookup caches nothing, while a failed
  // property lookup keeps the component's cache entry (cached 1).
  const std::vector<failure_case> cases = {
      {"TRN_MAIN_INIT",
       1,
       none,
       do_attach,
       "Error in initializing Tarno engine",
       {false, false, false, 0, 0}},
      {"TRN_LOAD_DATA",
       1,
       none,
       do_attach,
       "Error in loading data in Tarno engine",
       {false, false, false, 0, 0}},
      {"TRN_STEADY_DATA_INIT",
       1,
       none,
       do_attach,
       "Error in initializing steady calculation in Tarno engine",
       {false, false, false, 0, 0}},
      {"TRN_STEADY_COMP_INIT", 1, attach, [](tarno_engine& e) { e.run_steady(); },
       "Error in initiliazing steady computation in Tarno engine", attached},
      {"TRN_STEADY_COMPUTE", 1, attach, [](tarno_engine& e) { e.run_steady(); },
       "Error in steady computation in Tarno engine", attached},
      {"TRN_STEADY_FINAL",
       1,
       steady,
       [](tarno_engine& e) { e.run_time_step(); },
       "Error in finalisation of steady computation in Tarno engine",
       {true, true, true, 0, 0}},
      {"TRN_UNSTEADY_INIT",
       1,
       steady,
       [](tarno_engine& e) { e.run_time_step(); },
       "Error in finalisation of Tarno engine",
       {true, true, true, 0, 0}},
      {"TRN_UNSTEADY_COMPUTE",
       1,
       steady,
       [](tarno_engine& e) { e.run_time_step(); },
       "Error in finalisation of Tarno engine",
       {true, true, true, 1, 0}},
      {"TRN_UNSTEADY_FINAL",
       1,
       stepping,
       [](tarno_engine& e) { e.finish_unsteady(); },
       "Error in finalisation of unsteady",
       {true, true, true, 1, 0}},
      {"TRN_STEADY_FINAL", 1, attach, [](tarno_engine& e) { e.close_engine(); },
       "Error in finalisation of case", attached},
      {"TRN_MAIN_FINAL",
       1,
       attach,
       [](tarno_engine& e) { e.close_engine(); },
       "Error in finalisation of case",
       {false, false, false, 0, 0}},
      {"TRN_GETCOMPONENTHANDLE", -1, steady, head, "P P1 does not exist", steady_flags},
      {"TRN_GETPROPERTYHANDLE",
       -1,
       steady,
       head,
       "Head 1 does not exist",
       {true, true, false, 0, 1}},
      {"TRN_GETVALUES", -1, steady, head, "P P1 does not exists", {true, true, false, 0, 1}},
      {"TRN_GETVALUES", -2, steady, head, "Head 1 does not exists", {true, true, false, 0, 1}},
      {"TRN_GETVALUES", -9, steady, head, "Unknown error", {true, true, false, 0, 1}},
      {"TRN_SETVALUES", -1, steady, set_head, "P P1 does not exists", {true, true, false, 0, 1}},
      {"TRN_SETVALUES", -2, steady, set_head, "Head 1 does not exists", {true, true, false, 0, 1}},
      {"TRN_SETVALUES", -4, steady, set_head, "Unknown error", {true, true, false, 0, 1}},
      {"TRN_GETVECTOR", -1, steady, vector, "P P1 does not exist", {true, true, false, 0, 1}},
      {"TRN_GETVECTOR", -2, steady, vector, "Head does not exist", {true, true, false, 0, 1}},
      {"TRN_GETVECTOR",
       -3,
       steady,
       vector,
       "Storage size to small for returning the vector",
       {true, true, false, 0, 1}},
      {"TRN_GETVECTOR", -9, steady, vector, "Unknown error", {true, true, false, 0, 1}},
  };
  // The close puts every row on an idle engine; a close of a fresh engine throws, which is
  // ignored.
  for (const failure_case& c : cases) {
    try {
      engine->close_engine();
    } catch (const std::exception&) {
    }
    // before runs first, so its own calls of the same entry (the run_steady in steady, for
    // example) are not hit by the one-shot failure armed on the next line.
    c.before(*engine);
    trn_test_fail_once(c.entry, c.code);
    EXPECT_EQ(message_of([&] { c.call(*engine); }), c.error) << c.entry << " " << c.code;
    EXPECT_EQ(tarno_engine_test_peer::of(*engine), c.after) << c.entry << " " << c.code;
    // A failure armed on an entry the call never reached would otherwise strike the re-attach
    // below.
    trn_test_clear_failures();
    // A failed main final leaves the library running: the driver cannot
    // tell, so the next attach would fail in the main init.
    if (std::string(c.entry) == "TRN_MAIN_FINAL")
      TRN_MAIN_FINAL();
    // The case stays attached and a new attach works.
    EXPECT_EQ(tarno_engine_test_peer::model(*engine), &net.model()) << c.entry;
    // After every kind of failure, attaching the same case again succeeds.
    EXPECT_EQ(message_of([&] { attach(*engine); }), "") << c.entry;
  }
}

// After run_time_step fails in TRN_UNSTEADY_INIT, the retry journals only TRN_UNSTEADY_INIT and
// TRN_UNSTEADY_COMPUTE, because steady_finalised stayed true.
TEST_F(TarnoEngine, FailedTransientStartDoesNotFinaliseSteadyAgain) {
  attach();
  engine->run_steady();
  trn_test_fail_once("TRN_UNSTEADY_INIT", 1);
  EXPECT_THROW(engine->run_time_step(), std::runtime_error);
  trn_test_clear_journal();
  engine->run_time_step();
  EXPECT_EQ(entries(), (std::vector<std::string>{"TRN_UNSTEADY_INIT", "TRN_UNSTEADY_COMPUTE"}));
  EXPECT_EQ(tarno_engine_test_peer::of(*engine).step, 1);
  // A failed step counts; the next one goes on from it.
  trn_test_fail_once("TRN_UNSTEADY_COMPUTE", 1);
  EXPECT_THROW(engine->run_time_step(), std::runtime_error);
  engine->run_time_step();
  // Step 1 succeeded and the failed compute counted as step 2, so the next compute is passed "3".
  EXPECT_EQ(trn_test_journal().back().arguments, "3");
}

// Before any attach, the start and current times read 0. The end time 10 and time step 0.01 come
// from the saved template case, so three steps bring the current time to 0.03.
TEST_F(TarnoEngine, TimeGettersGiveZeroWhenTheEngineWritesNone) {
  EXPECT_EQ(engine->get_start_time(), 0.0);
  EXPECT_EQ(engine->get_current_time(), 0.0);
  attach();
  engine->run_steady();
  EXPECT_EQ(engine->get_end_time(), 10.0);
  EXPECT_NEAR(engine->get_delta_t(), 0.01, 1e-9);
  for (int i = 0; i < 3; ++i)
    engine->run_time_step();
  EXPECT_NEAR(engine->get_current_time(), 0.03, 1e-9);
  // The engine's hash is the type tag of its object name.
  EXPECT_EQ(engine->trn_get_hash(), tarno_type_tag("TarnoEngine Object"));
}

// The engine library returns values derived from the case: saved_input_sum plus the quantity's
// ordinal, plus 0.1 times the point number. Point 2 of "Head 2" therefore adds 0.2, and the point
// p of "Head" adds 0.1·p.
TEST_F(TarnoEngine, ValuesFollowTheFlowModel) {
  attach();
  engine->run_steady();
  // The saved case is loaded on its own to compute the expected values independently of the
  // driver.
  const flow_model::flow_case model = flow_model::flow_case::load(net.path(), TARNO_BIN_DIR);
  const auto& pipe = model.items()[static_cast<std::size_t>(model.find_component("P", "P1"))];
  const double sum = pipe.saved_input_sum();
  const int ordinal = pipe.at(pipe.find("Head 2")).ordinal;
  const int along = pipe.at(pipe.find("Head")).ordinal;
  EXPECT_DOUBLE_EQ(engine->get_value("P P1", "Head 2"), sum + ordinal + 0.2);
  EXPECT_DOUBLE_EQ(engine->get_value(net.pipe(), "Head 2"), sum + ordinal + 0.2);
  EXPECT_DOUBLE_EQ(engine->get_value("GENERAL", "Simulation time"), 10.0);
  EXPECT_DOUBLE_EQ(engine->get_value("P P1", "Pipe element count"), 10.0);
  const std::vector<double> values = engine->get_vector(net.pipe(), "Head");
  // 10 pipe elements give 11 points, numbered 1 to 11 in the formula below.
  ASSERT_EQ(values.size(), 11u);
  for (int p = 1; p <= 11; ++p)
    EXPECT_DOUBLE_EQ(values[static_cast<std::size_t>(p - 1)], sum + along + 0.1 * p) << p;
  // A set output reads back and holds until the next step.
  std::string c = "P P1", head = "Head 2", loss = "Local loss coefficient";
  // An output that is set reads back unchanged until the next step recomputes it.
  engine->set_value(c, head, 7.5);
  EXPECT_EQ(engine->get_value(c, head), 7.5);
  // A set input reads back at once and acts from the next step only.
  engine->set_value(net.pipe(), loss, 4.5);
  EXPECT_EQ(engine->get_value(c, loss), 4.5);
  engine->run_time_step();
  // The loss went from the saved 2.5 to 4.5, so the input sum grows by 2.0. One step adds 0.001 on
  // top of the point-2 offset of 0.2.
  EXPECT_DOUBLE_EQ(engine->get_value(c, head), sum + 2.0 + ordinal + 0.2 + 0.001);
  // Reads of two quantities asked each handle once.
  int components = 0, properties = 0;
  for (const trn_call& call : trn_test_journal()) {
    components += call.entry == "TRN_GETCOMPONENTHANDLE";
    properties += call.entry == "TRN_GETPROPERTYHANDLE";
  }
  EXPECT_EQ(components, 2);  // P P1 and GENERAL
  EXPECT_EQ(properties, 5);  // Head 2, Simulation time, element count, Head, the loss
}

// True when the property holds a scalar that can be read. A runtime_error means the run gave it no
// value, and the test then skips it.
bool bound(const tarno_property& result) {
  try {
    result.get_scalar_float();
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

// A steady run (the programs of the bin directory) and the engine give one
// value for every output quantity of the saved case, but for a pipe's point
// quantities: the output file keeps them in the rows along the pipe, so a run
// gives "Head 1" the value of "Head" at element point 1.
TEST_F(TarnoEngine, ARunAndTheEngineAgreeButOnAPipesPoints) {
  // run_steady on the model runs the bin directory's programs and stores their results in the
  // case's properties. The engine then computes the same case so the two can be compared.
  net.model().run_steady();
  attach();
  engine->run_steady();
  const flow_model::flow_case flow = flow_model::flow_case::load(net.path(), TARNO_BIN_DIR);
  std::vector<std::string> compared;
  // Only physical and control items carry outputs to compare; every other kind is skipped.
  for (const flow_model::item& item : flow.items()) {
    if (item.kind != flow_model::item_kind::physical &&
        item.kind != flow_model::item_kind::control) {
      continue;
    }
    const std::string name = item.prefix + " " + item.name;
    tarno_component& component = net.model().get_component(name);
    const bool pipe = name == "P P1";
    for (const flow_model::quantity& q : item.quantities()) {
      // The case has no species: no composition is a property of its items.
      if (q.kind != flow_model::quantity_kind::output || q.species > 0) {
        continue;
      }
      // The property filled by the run, compared below with what the engine returns for the same
      // quantity.
      tarno_property& run = component.get_property(q.name);
      // Calculated specifications come from the calculation library, not a run.
      if (run.get_property_type() == HCS) {
        continue;
      }
      SCOPED_TRACE(name + ": " + q.name);
      // Quantities along a pipe are compared at every point, from 0 to the element count, against
      // the first row of the run's series.
      if (q.along) {
        const std::vector<double> along = engine->get_vector(component, q.name);
        for (int k = 0; k <= component.get_num_elements(); ++k) {
          EXPECT_FLOAT_EQ(run.get_series(k).at(0), static_cast<float>(along.at(k))) << k;
        }
      } else if (bound(run)) {
        const double own = engine->get_value(component, q.name);
        // For a pipe point quantity the base name drops the last word ("Head 1" gives "Head").
        // Point 1 takes the vector's first value and any other point its last. The run's value
        // must equal that end and differ from the engine's own scalar.
        if (pipe && q.point > 0) {
          const std::string base = q.name.substr(0, q.name.rfind(' '));
          const std::vector<double> along = engine->get_vector(component, base);
          const double end = q.point == 1 ? along.front() : along.back();
          EXPECT_FLOAT_EQ(run.get_scalar_float(), static_cast<float>(end));
          EXPECT_NE(run.get_scalar_float(), static_cast<float>(own));
        } else {
          EXPECT_FLOAT_EQ(run.get_scalar_float(), static_cast<float>(own));
        }
      } else {
        continue;
      }
      // Each compared quantity is recorded, so the check below can prove that every branch above
      // ran at least once.
      compared.push_back(name + ": " + q.name);
    }
  }
  // These names cover the valve, the pipe's along quantity, a pipe point and the PID output.
  for (const char* wanted : {"CV C2: Head 2", "CV C2: Discharge 2", "P P1: Head", "P P1: Head 1",
                             "PID P4: Output channel 2"}) {
    EXPECT_NE(std::find(compared.begin(), compared.end(), wanted), compared.end())
        << wanted << " among " << ::testing::PrintToString(compared);
  }
}

TEST_F(TarnoEngine, UnknownNamesAndBadElementCounts) {
  attach();
  engine->run_steady();
  // An unknown component name throws std::invalid_argument, while the unknown quantity below gives
  // a named message.
  EXPECT_THROW(engine->get_value("P P9", "Head 1"), std::invalid_argument);
  EXPECT_EQ(message_of([&] { engine->get_value("P P1", "Nope"); }), "Nope does not exist");
  // A component added after the attach is not in the case the engine loaded, so its complete name
  // is reported as unknown.
  tarno_component& later = net.model().add_component("Pipe", {9.0F, 9.0F});
  EXPECT_EQ(message_of([&] { engine->get_value(later, "Head 1"); }),
            later.get_complete_name_spec() + " does not exist");
  // A vector read needs the component's "Pipe element count", which a valve lacks.
  EXPECT_EQ(message_of([&] { engine->get_vector(net.valve(), "Head 1"); }),
            "Pipe element count does not exist");
  std::string c = "P P1", count = "Pipe element count";
  // A NaN count is refused when set, while the counts below are accepted by set_value and only
  // rejected when get_vector uses them.
  EXPECT_EQ(message_of([&] { engine->set_value(c, count, std::nan("")); }),
            "P P1: Pipe element count must be finite");
  for (double bad : {-1.0, 2e6}) {
    engine->set_value(c, count, bad);
    EXPECT_EQ(message_of([&] { engine->get_vector(c, "Head"); }),
              "P P1: Pipe element count out of range")
        << bad;
  }
  // 5 is in range but below the pipe's 10 elements, so the library reports the storage too small
  // for the vector.
  engine->set_value(c, count, 5.0);
  EXPECT_EQ(message_of([&] { engine->get_vector(c, "Head"); }),
            "Storage size to small for returning the vector");
}

// While one case is attached, attaching another is refused, but attaching the same case again
// works. After close_engine the other case attaches and its path becomes the engine's case path.
TEST_F(TarnoEngine, OtherCaseWhileAttached) {
  engine_test::small_network other("other.tri");
  attach();
  EXPECT_EQ(message_of([&] { engine->initialize_engine(other.model()); }),
            "Other model associated with engine, please finalize that model first");
  EXPECT_EQ(message_of([&] { attach(); }), "");
  engine->close_engine();
  EXPECT_EQ(message_of([&] { engine->initialize_engine(other.model()); }), "");
  EXPECT_EQ(tarno_engine_test_peer::case_path(*engine), other.path());
}

TEST_F(TarnoEngine, AttachSavesTheCaseFirst) {
  // Doubling the length from 151 to 302 doubles the element count from 10 to 20. The engine sees
  // it because the attach saves first, which also clears is_modified.
  net.pipe().get_property("Length").set_scalar(302.0F);
  attach();
  EXPECT_FALSE(net.model().is_modified());
  EXPECT_DOUBLE_EQ(engine->get_value("P P1", "Pipe element count"), 20.0);
}

// A case-wide value that changes the pipe's element count reaches the engine
// with the attach's save, a higher count and a lower one alike.
TEST_F(TarnoEngine, AttachAfterACaseWideChangeSeesTheNewElementCount) {
  struct row {
    float time_step;
    int count;
  };
  // With the pipe's length fixed, halving the time step to 0.005 gives 20 elements and doubling it
  // to 0.02 gives 5. Each pass closes the engine, so the next attach starts fresh and saves the
  // new step.
  for (const row& r : {row{0.005F, 20}, row{0.02F, 5}}) {
    SCOPED_TRACE(r.time_step);
    net.model().get_property("Time step").set_scalar(r.time_step);
    attach();
    ASSERT_EQ(net.pipe().get_num_elements(), r.count);
    EXPECT_DOUBLE_EQ(engine->get_value("P P1", "Pipe element count"), r.count);
    engine->run_steady();
    // A count of n elements gives n + 1 points along the pipe.
    EXPECT_EQ(engine->get_vector(net.pipe(), "Head").size(), static_cast<std::size_t>(r.count + 1));
    engine->close_engine();
  }
}

// Destroying the attached case clears the engine's model pointer. Reads that need the model then
// fail, while "GENERAL" reads and time steps still go to the library.
TEST_F(TarnoEngine, CaseDestroyedWhileAttached) {
  attach();
  engine->run_steady();
  engine->get_value("P P1", "Head 1");
  net.destroy();
  EXPECT_EQ(tarno_engine_test_peer::model(*engine), nullptr);
  EXPECT_EQ(message_of([&] { engine->get_value("P P1", "Head 1"); }),
            "No model associated with engine");
  EXPECT_EQ(message_of([&] { engine->get_vector("P P1", "Head"); }),
            "No model associated with engine");
  EXPECT_DOUBLE_EQ(engine->get_value("GENERAL", "Start time"), 0.0);
  engine->run_time_step();  // the computation goes on
}

// The case path as the engine library gets it: without extension, and the
// case name.
TEST_F(TarnoEngine, CasePathSplitting) {
  struct row {
    std::string file, base, name;
  };
  // The base is the path minus its final four characters (".tri"), so "net.v2.tri" keeps "net.v2".
  // The name must appear between ", " separators in the arguments.
  const std::vector<row> rows = {
      {"net.tri", net.dir() + "net", "net"},
      {"net.v2.tri", net.dir() + "net.v2", "net.v2"},
  };
  for (const row& r : rows) {
    engine_test::small_network other(r.file);
    const std::string in_dir = other.dir();
    // The case is closed and opened again from its file, so the attach uses a case loaded from
    // disk.
    other.model().close();
    tarno_model m(other.path(), TARNO_BIN_DIR);
    trn_test_clear_journal();
    engine->initialize_engine(m);
    // The first journaled entry is TRN_MAIN_INIT (see kAttach). Its arguments begin with the base
    // path, up to the first comma.
    const std::string args = trn_test_journal().front().arguments;
    const std::string base = other.path().substr(0, other.path().size() - 4);
    EXPECT_EQ(args.substr(0, args.find(',')), base) << r.file;
    EXPECT_NE(args.find(", " + r.name + ", "), std::string::npos) << args;
    engine->close_engine();
  }
  // A relative case path: the engine library gets where the case is, also
  // once the working directory holds another case of that name (an empty
  // one, without the pipe).
  engine_test::small_network here("here.tri");
  // A second directory with a template copy named "here.tri" that lacks the pipe, to show that the
  // engine does not resolve the name against the current directory.
  temp_case_dir elsewhere;
  elsewhere.copy_template("here.tri");
  // The starting working directory, saved so it can be restored at the end.
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // From here.dir() the relative name "here.tri" resolves to the case with the pipe.
  ASSERT_EQ(chdir(here.dir().c_str()), 0);
  here.model().close();
  {
    tarno_model m("here.tri", TARNO_BIN_DIR);
    // Moving to the other directory before the attach: the engine still gets here's full base and
    // full case path, while the model keeps its relative name. Head 1 > 0 shows that the case with
    // the pipe was loaded.
    ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
    trn_test_clear_journal();
    engine->initialize_engine(m);
    const std::string args = trn_test_journal().front().arguments;
    EXPECT_EQ(args.substr(0, args.find(',')), here.dir() + "here");
    EXPECT_EQ(tarno_engine_test_peer::case_path(*engine), here.path());
    EXPECT_EQ(m.get_case_path(), "here.tri");
    engine->run_steady();
    EXPECT_GT(engine->get_value("P P1", "Head 1"), 0.0);
    engine->close_engine();
  }
  // Restores the starting directory so later tests resolve paths as before.
  ASSERT_EQ(chdir(old), 0);
}

}  // namespace

namespace {

// The engine holds no descriptor of the case: a new case made on the
// attached path mid-run is what the next attach reads.
TEST_F(TarnoEngine, NewCaseOnTheAttachedPathMidRunGivesATemplateCase) {
  // new_tarno_case writes a template case without "P P1" over the attached path, and the next
  // attach reads that file.
  attach();
  engine->run_steady();
  engine->run_time_step();
  net.model().new_tarno_case(net.path());
  attach();
  // A direct library lookup returns -1, because the reloaded case has no such pipe.
  EXPECT_EQ(TRN_GETCOMPONENTHANDLE("P", "P1", 1, 2), -1);
  EXPECT_EQ(message_of([&] { engine->get_value("P P1", "Head 1"); }),
            "P P1does not exist in TarnoModel object");
  // General values still come from the template, and the step counter starts over at 1 after the
  // new attach.
  EXPECT_DOUBLE_EQ(engine->get_value("GENERAL", "Simulation time"), 10.0);
  engine->run_steady();
  engine->run_time_step();
  EXPECT_EQ(tarno_engine_test_peer::of(*engine).step, 1);
}

}  // namespace

namespace {

// -3 from the property lookup names the component handle.
TEST_F(TarnoEngine, PropertyLookupOfAnUnknownHandleNamesIt) {
  attach();
  // The handle the library gives for "P P1"; the driver's error message is expected to carry this
  // number when the property lookup fails with -3.
  const int handle = TRN_GETCOMPONENTHANDLE("P", "P1", 1, 2);
  trn_test_fail_once("TRN_GETPROPERTYHANDLE", -3);
  EXPECT_EQ(message_of([&] { engine->get_value("P P1", "Head 1"); }),
            std::to_string(handle) + " does not exist");
  // The component handle stays cached; the quantity is asked again.
  EXPECT_GT(engine->get_value("P P1", "Head 1"), 0.0);
  int components = 0;
  for (const trn_call& call : trn_test_journal())
    components += call.entry == "TRN_GETCOMPONENTHANDLE";
  EXPECT_EQ(components, 2);  // the test's own and the driver's one
}

}  // namespace

namespace {

// A value the engine refuses names what was set; the engine stays usable
// and the value in force is kept.
TEST_F(TarnoEngine, RefusedValuesNameTheComponentAndQuantity) {
  // The rows try non-finite values on a pipe input, a valve output and the time step, plus zero
  // and negative time steps. Each must be refused twice with the same message, leave the old value
  // in force, and still let a step advance the clock by 0.01.
  attach();
  engine->run_steady();
  engine->run_time_step();
  struct row {
    std::string component, quantity;
    double value;
    std::string error;
  };
  const std::string loss = "Local loss coefficient";
  // Rows for the valve use its complete name, which is also what the message is expected to start
  // with.
  const std::string valve = net.valve().get_complete_name_spec();
  const std::vector<row> rows = {
      {"P P1", loss, std::nan(""), "P P1: Local loss coefficient must be finite"},
      {"P P1", loss, INFINITY, "P P1: Local loss coefficient must be finite"},
      {valve, "Head 1", -INFINITY, valve + ": Head 1 must be finite"},
      {"GENERAL", "Time step", std::nan(""), "GENERAL: Time step must be finite"},
      {"GENERAL", "Time step", 0.0, "GENERAL: Time step must be positive"},
      {"GENERAL", "Time step", -0.01, "GENERAL: Time step must be positive"},
  };
  for (const row& r : rows) {
    std::string c = r.component, q = r.quantity;
    const double before = engine->get_value(c, q);
    const double clock = engine->get_current_time();
    EXPECT_EQ(message_of([&] { engine->set_value(c, q, r.value); }), r.error) << r.error;
    // Again: the second call after a failure fails the same way.
    EXPECT_EQ(message_of([&] { engine->set_value(c, q, r.value); }), r.error) << r.error;
    EXPECT_EQ(engine->get_value(c, q), before) << r.error;
    engine->run_time_step();
    EXPECT_NEAR(engine->get_current_time() - clock, 0.01, 1e-9) << r.error;
    // Setting back the value read before is accepted and leaves the next row a clean start.
    engine->set_value(c, q, before);
  }
  // By component as by name.
  std::string q = loss;
  // The overload that takes a component applies the same finiteness check.
  EXPECT_EQ(message_of([&] { engine->set_value(net.pipe(), q, std::nan("")); }),
            "P P1: Local loss coefficient must be finite");
  engine->set_value(net.pipe(), q, 3.0);
  EXPECT_EQ(engine->get_value(net.pipe(), q), 3.0);
}

// A loop to the end time ends although a time step of 0 was asked for.
TEST_F(TarnoEngine, LoopToTheEndTimeEndsAfterARefusedTimeStep) {
  attach();
  engine->run_steady();
  std::string general = "GENERAL", time_step = "Time step", end = "Simulation time";
  // With an end time of 0.05 and a time step of 0.01, about five steps remain. The refused 0
  // leaves the time step at 0.01.
  engine->set_value(general, end, 0.05);
  EXPECT_THROW(engine->set_value(general, time_step, 0.0), std::runtime_error);
  // Five steps of the saved time step, a sixth for its rounding.
  int steps = 0;
  // The cap of 100 ends the loop even if the clock stops, so a stuck engine fails the test instead
  // of hanging it.
  while (engine->get_current_time() < engine->get_end_time() && steps < 100) {
    engine->run_time_step();
    ++steps;
  }
  EXPECT_GE(steps, 5);
  EXPECT_LE(steps, 6);
}

}  // namespace

namespace {

// Only the attached case's destruction lets it go.
TEST_F(TarnoEngine, DestroyingAnotherCaseKeepsTheAttachedOne) {
  // The other case is built and destroyed inside the block without ever being attached; only
  // destroying net clears the engine's model.
  attach();
  engine->run_steady();
  { engine_test::small_network other("other.tri"); }
  EXPECT_EQ(tarno_engine_test_peer::model(*engine), &net.model());
  EXPECT_GT(engine->get_value("P P1", "Head 1"), 0.0);
  net.destroy();
  EXPECT_EQ(tarno_engine_test_peer::model(*engine), nullptr);
}

}  // namespace

namespace {

// A case-wide time step that is not positive and finite would stop the
// engine's clock: the attach refuses it, naming it, before it saves or
// finalises anything, and attaches once it is mended.
TEST_F(TarnoEngine, AttachRefusesATimeStepThatIsNotPositiveAndFinite) {
  struct refused {
    float time_step;
    const char* text;
  };
  const refused cases[] = {{0.0F, "0"},
                           {-0.01F, "-0.01"},
                           {std::numeric_limits<float>::quiet_NaN(), "nan"},
                           {std::numeric_limits<float>::infinity(), "inf"}};
  // Each bad value is set on the case. The attach must throw with the value printed, call no
  // library entry, leave the case unsaved (is_modified) and leave the engine detached.
  tarno_property& time_step = net.model().get_property("Time step");
  for (const refused& c : cases) {
    SCOPED_TRACE(c.text);
    time_step.set_scalar(c.time_step);
    trn_test_clear_journal();
    EXPECT_EQ(message_of([&] { attach(); }),
              std::string("Time step must be positive and finite: ") + c.text);
    EXPECT_TRUE(entries().empty());
    EXPECT_TRUE(net.model().is_modified());
    EXPECT_EQ(tarno_engine_test_peer::of(*engine), (flags{false, false, false, 0, 0}));
  }
  // Once a valid step is set, the attach goes through as usual.
  time_step.set_scalar(0.01F);
  attach();
  engine->run_steady();
  engine->run_time_step();
  // Refused while attached: the running computation stays as it was.
  time_step.set_scalar(0.0F);
  EXPECT_EQ(message_of([&] { attach(); }), "Time step must be positive and finite: 0");
  EXPECT_EQ(tarno_engine_test_peer::of(*engine).step, 1);
  EXPECT_NO_THROW(engine->run_time_step());
}

// The loop of the engine's documentation ends where the transient run ends:
// the engine's time reaches the end time within the case's rounding, as the
// last output time of the run does.
TEST_F(TarnoEngine, ALoopToTheEndTimeEndsWhereTheTransientRunEnds) {
  struct timing {
    float start, end, time_step;
    int steps;
  };
  // steps is (end − start) / time_step: 10 / 0.01 gives 1000, 0.05 / 0.01 gives 5, 0.3 / 0.1 gives
  // 3 and 1.0 / 0.25 gives 4.
  const timing cases[] = {
      {0.0F, 10.0F, 0.01F, 1000},
      {1.0F, 1.05F, 0.01F, 5},
      {0.0F, 0.3F, 0.1F, 3},
      {0.0F, 1.0F, 0.25F, 4},
  };
  for (const timing& c : cases) {
    SCOPED_TRACE(std::to_string(c.end) + " by " + std::to_string(c.time_step));
    tarno_model& model = net.model();
    model.get_property("Start time").set_scalar(c.start);
    model.get_property("Simulation time").set_scalar(c.end);
    model.get_property("Time step").set_scalar(c.time_step);
    model.get_property("Output increment").set_scalar(1.0F);
    // A transient run of the case gives its output times; the last one must be the end time
    // exactly.
    model.switch_to_transient_mode();
    model.run_unsteady();
    const std::vector<float> times = model.get_time_steps();
    ASSERT_FALSE(times.empty());
    ASSERT_EQ(times.back(), c.end);

    // The attach saves the changed timing, so the engine's clock starts and stops as the run did.
    attach();
    engine->run_steady();
    int steps = 0;
    // The cap of ten times the expected steps stops a clock that never reaches the end time.
    while (engine->get_current_time() < engine->get_end_time() && steps < 10 * c.steps) {
      engine->run_time_step();
      ++steps;
    }
    EXPECT_EQ(steps, c.steps);
    // The engine's time, cast to float, equals the run's last output time, so the two agree
    // despite rounding.
    EXPECT_EQ(static_cast<float>(engine->get_current_time()), times.back());
    engine->close_engine();
  }
}

}  // namespace
