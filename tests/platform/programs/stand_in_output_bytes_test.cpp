// The stand-in programs and the flow model give what they gave before: each
// case below is saved by the case model, run through lomar.exe and then
// unlomar.exe, and the output file after each run, the input file after the
// steady run (its unsteady status) and the flow model's items, quantities and
// values are compared with digests taken from earlier code. A changed digest
// is a change of every output file those programs write; make it only on
// purpose (the output digests changed last when the first row of a quantity of
// a pipe without elements got the value of the quantity along the pipe, which
// owns every row it shares with a point quantity).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "../../model/case_network_support.h"
#include "../../model/tarno_model_test_support.h"
#include "chain_case.h"
#include "flow_model/flow_case.h"
#include "flow_model/flow_values.h"
#include "model/tarno_model.h"
#include "output_kinds_case.h"

namespace {

// FNV-1a: small and stable across platforms.
std::uint64_t digest_of(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (char c : bytes) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  }
  return hash;
}

std::uint64_t file_digest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return digest_of(std::string(std::istreambuf_iterator<char>(in), {}));
}

// Everything the flow model makes of the case, values at the first output
// times and the last, in a text that shows every bit of each number.
std::uint64_t flow_digest(const std::string& case_path) {
  const flow_model::flow_case flow = flow_model::flow_case::load(case_path, TARNO_BIN_DIR);
  const flow_model::case_times& t = flow.times();
  std::ostringstream text;
  text << std::hexfloat << t.start << ' ' << t.end << ' ' << t.delta_t << ' ' << t.output_increment
       << '\n';
  const double times[] = {t.start, t.start + t.delta_t, t.start + 7 * t.delta_t, t.end};
  for (const flow_model::item& item : flow.items()) {
    text << static_cast<int>(item.kind) << ' ' << item.key << ' ' << item.class_key << ' '
         << item.prefix << ' ' << item.name << ' ' << item.elements << '\n';
    for (int q = 0; q < static_cast<int>(item.quantities().size()); ++q) {
      const flow_model::quantity& made = item.at(q);
      text << ' ' << made.name << ' ' << static_cast<int>(made.kind) << ' ' << made.ordinal << ' '
           << made.point << ' ' << made.species << ' ' << made.along << ' ' << made.input << ':';
      for (double time : times) {
        for (int point = 1; point <= flow_model::value_count(item, q); ++point) {
          text << ' ' << flow_model::value_at(item, q, point, time, t);
        }
      }
      text << '\n';
    }
  }
  return digest_of(text.str());
}

void run_program(const std::string& program, const std::string& input, const std::string& output) {
  tarno_model_test_peer::run_process(std::string(TARNO_BIN_DIR) + program,
                                     {input, output, TARNO_BIN_DIR, TARNO_BIN_DIR, "net"});
}

// The engine tests' network: a pipe, a control valve on a node, a controller.
void small_network(tarno_model& model) {
  tarno_component& pipe = model.add_component("Pipe", {0.0F, 0.0F});
  pipe.get_property("Length").set_scalar(151.0F);
  pipe.get_property("Local loss coefficient").set_scalar(2.5F);
  tarno_component& valve = model.add_component("Control valve", {1.0F, 0.0F});
  model.connect(valve, 1, model.add_node("Hydraulic node", {2.0F, 0.0F}));
  model.add_component("PID controller", {3.0F, 0.0F});
}

// The round trip tests' network of every class the catalogue offers.
void every_class(tarno_model& model) {
  case_network::network_builder(model).build_network();
}

// The model benchmarks' line of pipes, shorter.
void pipe_chain(tarno_model& model) {
  chain_case::build_chain(model, 60);
}

// The run benchmark's line of pipes with a node between each two, shorter.
void noded_chain(tarno_model& model) {
  tarno_node* previous = &model.add_node("Hydraulic node", {0.0F, 0.0F});
  for (int i = 0; i < 40; ++i) {
    tarno_node& next = model.add_node("Hydraulic node", {static_cast<float>(i + 1), 0.0F});
    tarno_component& pipe = model.add_component("Pipe", {i + 0.5F, 0.0F});
    pipe.get_property("Length").set_scalar(100.0F + static_cast<float>(i));
    pipe.get_property("Inner diameter").set_scalar(0.3F);
    model.connect(pipe, 1, *previous);
    model.connect(pipe, 2, next);
    previous = &next;
  }
}

// The output benchmark's pipes of ten elements, a node at every other one.
void pipes_of_elements(tarno_model& model) {
  for (int i = 0; i < 30; ++i) {
    tarno_component& pipe = model.add_component("Pipe", {static_cast<float>(i), 0.0F});
    pipe.set_num_elements(10);
    if (i % 2 == 0) {
      model.connect(pipe, 2, model.add_node("Hydraulic node", {0.0F, 1.0F}));
    }
  }
}

// Deleted items of every kind leave their cells "Free", keywords and all (a
// deleted pipe's switch must not act); some are taken again by new items.
void freed_cells(tarno_model& model) {
  tarno_component& p1 = model.add_component("Pipe", {0.0F, 0.0F}, "1");
  tarno_component& p2 = model.add_component("Pipe", {10.0F, 0.0F}, "2");
  tarno_component& p3 = model.add_component("Pipe", {20.0F, 0.0F}, "3");
  tarno_component& valve = model.add_component("Control valve", {30.0F, 0.0F}, "V");
  tarno_component& controller = model.add_component("PID controller", {30.0F, 10.0F}, "C");
  tarno_component& sensor = model.add_component("Sensor", {0.0F, 10.0F}, "S");
  model.connect(p1, 2, p2, 1);
  model.connect(p2, 2, p3, 1);
  model.connect(p3, 2, valve, 1);
  model.connect(controller, 1, valve, 3);
  model.connect(p1, 1, sensor, 1);
  model.connect(sensor, 1, controller, 1);
  tarno_node& spare = model.add_node("Hydraulic node", {40.0F, 0.0F});
  p2.add_keyword("lomar:exit=3");
  p2.add_keyword("unlomar:exit=3");
  model.save_model_input();
  model.delete_component(p2);
  model.delete_component(controller);
  model.delete_node(spare);
  model.save_model_input();
  model.add_component("Pipe", {50.0F, 0.0F}, "4").get_property("Length").set_scalar(42.0F);
}

// Switches of both programs on both kinds of component, one keyword quoted.
void test_switches(tarno_model& model) {
  tarno_component& pipe = model.add_component("Pipe", {0.0F, 0.0F});
  pipe.add_keyword("lomar:message=W");
  pipe.add_keyword("two words");
  model.add_component("PID controller", {1.0F, 0.0F}).add_keyword("unlomar:message=T");
  model.add_component("Sensor", {2.0F, 0.0F}).add_keyword("lomar:message=E");
}

// Output times that are no whole numbers in single precision.
std::function<void(tarno_model&)> timed(float start, float step, float end, float increment) {
  return [=](tarno_model& model) {
    small_network(model);
    model.get_property("Start time").set_scalar(start);
    model.get_property("Time step").set_scalar(step);
    model.get_property("Simulation time").set_scalar(end);
    model.get_property("Output increment").set_scalar(increment);
  };
}

struct run_case {
  const char* name;
  std::function<void(tarno_model&)> build;
  std::uint64_t steady, status, transient, flow;
};

TEST(StandInOutputBytes, ProgramsAndFlowModelGiveTheBytesTheyGaveBefore) {
  const run_case cases[] = {
      {"small network", small_network, 11003415187064608273ULL, 11295202306871162416ULL,
       4156020077832037472ULL, 485077237385734116ULL},
      {"every output kind", output_test::add_every_output_kind, 14799490545721435203ULL,
       17274457193172592492ULL, 1375975151016386883ULL, 2528972482351546201ULL},
      {"every class", every_class, 7291080547740219822ULL, 11620062716232440466ULL,
       7148353618534835461ULL, 11542643734341368133ULL},
      {"pipe chain", pipe_chain, 8141005238999256739ULL, 408244599940716556ULL,
       17052075288434493539ULL, 6682705351732884996ULL},
      {"noded chain", noded_chain, 16049546693288174175ULL, 12980309735168221626ULL,
       9215933468344282506ULL, 1718259430180340375ULL},
      {"pipes of elements", pipes_of_elements, 11795589800795539691ULL, 6187941771500291539ULL,
       12354884774111888855ULL, 12041285366656096230ULL},
      {"freed cells", freed_cells, 6207624018583171306ULL, 7445251710086737248ULL,
       9228659419143078420ULL, 7684820302547698566ULL},
      {"test switches", test_switches, 4876825374757375102ULL, 2228074513489696564ULL,
       448529592181444470ULL, 10414625755821259336ULL},
      {"start 1, end 1.05", timed(1.0F, 0.01F, 1.05F, 1.0F), 17072362333412798431ULL,
       12978382414048004535ULL, 7218269754889072349ULL, 1696919864763903810ULL},
      {"start 1, end 1.03", timed(1.0F, 0.01F, 1.03F, 1.0F), 17072362333412798431ULL,
       17569109695271667216ULL, 14263630397071670841ULL, 17739545076624579223ULL},
      {"start 0.1, step 0.1, end 0.7", timed(0.1F, 0.1F, 0.7F, 1.0F), 14076619800716405367ULL,
       3439144590604202847ULL, 3219098057741542742ULL, 3612023035610591449ULL},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_case_dir dir;
    const std::string input = dir.path() + "net.tri";
    const std::string output = dir.path() + "net.tro";
    {
      tarno_model model(input, TARNO_BIN_DIR);
      c.build(model);
      model.save_model_input();
    }
    run_program("lomar.exe", input, output);
    EXPECT_EQ(file_digest(output), c.steady);
    EXPECT_EQ(file_digest(input), c.status);
    run_program("unlomar.exe", input, output);
    EXPECT_EQ(file_digest(output), c.transient);
    EXPECT_EQ(flow_digest(input), c.flow);
  }
}

}  // namespace
