// tarnodef-builder: the generated file's layout, and a small broken catalogue
// per rule, each refused with a message naming the class and the field.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "file_access/vobex_file.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Splits TARNO_DEFINITION_SOURCES at each '|' into the catalogue source paths.
std::vector<std::string> source_paths() {
  std::vector<std::string> paths;
  std::stringstream list(TARNO_DEFINITION_SOURCES);
  for (std::string path; std::getline(list, path, '|');)
    paths.push_back(path);
  return paths;
}

// The whole catalogue as one JSON object (every source holds other sections).
json whole_catalogue() {
  json root = json::object();
  for (const std::string& path : source_paths()) {
    std::ifstream in(path);
    // A top-level section found in two sources keeps the value of the later path.
    const json source = json::parse(in);
    for (const auto& [name, value] : source.items())
      root[name] = value;
  }
  return root;
}

// Returns the first entry whose field equals value, by reference so the caller edits the catalogue
// in place; throws when none does.
json& find(json& list, const char* field, const std::string& value) {
  for (json& entry : list) {
    if (entry[field] == value)
      return entry;
  }
  throw std::runtime_error("no entry " + value);
}

// Searches the sorts of every hydraulic class for the key and returns the sort itself for editing.
json& sort(json& root, const std::string& key) {
  for (json& h : root["hydraulic_classes"]) {
    for (json& s : h["sorts"]) {
      if (s["key"] == key)
        return s;
    }
  }
  throw std::runtime_error("no sort key " + key);
}

// The raw std::system status and whatever the builder wrote to stderr.
struct run_result {
  int status;
  std::string message;
};

class BuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory name carries the process id and the test name so parallel processes and
    // different tests write to different places.
    dir_ = fs::temp_directory_path() /
           ("tarnodef_builder_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  run_result build(const json& catalogue) {
    const fs::path source = dir_ / "catalogue.json";
    std::ofstream(source) << catalogue.dump(1);
    const fs::path errors = dir_ / "stderr.txt";
    // The command passes the output path before the source path, quotes both, and sends stderr to
    // a file that is read back afterwards.
    const std::string command = std::string(TARNO_TOOLS_DIR) + "tarnodef-builder '" +
                                output().string() + "' '" + source.string() + "' 2>'" +
                                errors.string() + "'";
    // The tests only compare this status against 0.
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    return {status, text.str()};
  }
  fs::path output() const { return dir_ / "tarnodef.dat"; }

  fs::path dir_;
};

TEST_F(BuilderTest, TheCatalogueBuilds) {
  const run_result r = build(whole_catalogue());
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_TRUE(fs::exists(output()));
  // No file with the .partial suffix may be left beside the output.
  EXPECT_FALSE(fs::exists(output().string() + ".partial"));
}

// One rule of the builder: edit breaks it in a copy of the whole catalogue, and message lists the
// fragments the error text must contain.
struct broken_case {
  const char* rule;
  std::function<void(json&)> edit;
  std::vector<const char*> message;  // every part must appear
};

// A minimal specification entry; the field code defaults to "R".
json spec(const std::string& descr, const std::string& field = "R") {
  return json{{"descr", descr}, {"field", field}};
}

std::vector<broken_case> broken_cases() {
  return {
      {"more than 250 sort keys",
       [](json& c) {
         // 250 copies of the CONSUMER sort are appended to BOUNDARY's sorts, each with its own key
         // and type name so the duplicate-key rule is not met; the longest key, CONS249, has 7
         // characters, inside the 8-character limit.
         json& sorts = find(c["hydraulic_classes"], "class_name", "BOUNDARY")["sorts"];
         const json model = sort(c, "CONSUMER");
         for (int i = 0; i < 250; ++i) {
           json s = model;
           s["key"] = "CONS" + std::to_string(i);
           s["type_name"] = "Consumer " + std::to_string(i);
           sorts.push_back(s);
         }
       },
       {"hydraulic class BOUNDARY", "sorts", "at most 250"}},
      {"more than 10 toggles",
       [](json& c) {
         // Eleven choices on HEADBND's first common input, Head mode, one over the limit of 10.
         sort(c, "HEADBND")["common"][0]["choices"] = json(std::vector<std::string>(11, "x"));
       },
       {"class HEADBND", "\"Head mode\" choices", "at most 10"}},
      {"more than 4 points",
       [](json& c) {
         // Five points, one over the 1 to 4 allowed; the empty list in the next case breaks the
         // same range from below.
         sort(c, "HEATEXCH")["points"] = json(std::vector<json>(5, {{"core", "T"}}));
       },
       {"class HEATEXCH", "points", "1 to 4"}},
      {"no connection point",
       [](json& c) { sort(c, "SALTLEAK")["points"] = json::array(); },
       {"class SALTLEAK", "points"}},
      {"more than 16 channels",
       [](json& c) {
         // Seventeen input channels, one over the 16 slots the database lists per class.
         find(c["control_classes"], "key", "ADDER")["inputs"] =
             json(std::vector<json>(17, {{"type", "signal"}, {"max", 1}, {"min", 0}}));
       },
       {"class ADDER", "inputs", "at most 16"}},
      {"more than 36 specifications in a record",
       [](json& c) {
         json& common = sort(c, "CONSUMER")["common"];
         // The names Extra 0 to Extra 35 are all different, so the duplicate-description rule is
         // not met.
         for (int i = 0; i < 36; ++i)
           common.push_back(spec("Extra " + std::to_string(i)));
       },
       {"class CONSUMER", "common", "at most 36"}},
      {"input-field code",
       [](json& c) { sort(c, "TNK1")["operational"][0]["field"] = "X"; },
       {"class TNK1", "\"Initial level\" field"}},
      {"output field code",
       [](json& c) { sort(c, "TNK1")["output_series"][0]["field"] = "T"; },
       {"class TNK1", "\"Tank level\" field"}},
      {"table type key",
       [](json& c) { sort(c, "FLOWBND")["operational"][0]["table_type"] = "NOPE"; },
       {"class FLOWBND", "\"Discharge pattern\" table_type", "NOPE"}},
      {"table type of the wrong kind",
       [](json& c) { sort(c, "PUMP")["common"][1]["table_type"] = "Q_PAT"; },
       {"class PUMP", "\"Pump curve\" table_type"}},
      {"action table type",
       [](json& c) { sort(c, "CTRLVLV")["action_table_type"] = "PRF_XD"; },
       {"class CTRLVLV", "action_table_type"}},
      {"quantity symbol at a point",
       [](json& c) { sort(c, "SALTLEAK")["points"][0]["core"] = "Z"; },
       {"class SALTLEAK", "points core", "'Z'"}},
      {"quantity symbol a sensor measures",
       [](json& c) { sort(c, "PIPE")["sensor_quantities"] = "HQX"; },
       {"class PIPE", "sensor_quantities", "'X'"}},
      {"node quantity symbol",
       [](json& c) { find(c["node_classes"], "key", "HNODE")["quantities"] = "HZ"; },
       {"class HNODE", "quantities", "'Z'"}},
      {"unit key of a unit group",
       [](json& c) { c["unit_groups"]["UNIT_GROUP_US"]["height"] = "NOPE"; },
       {"unit group UNIT_GROUP_US", "field height", "NOPE"}},
      {"a unit group lacks a dimension",
       [](json& c) { c["unit_groups"]["UNIT_GROUP_TR"].erase("time"); },
       {"unit group UNIT_GROUP_TR", "field time"}},
      {"a unit group is missing",
       [](json& c) { c["unit_groups"].erase("UNIT_GROUP_USER"); },
       {"unit group UNIT_GROUP_USER"}},
      {"unit dimension",
       [](json& c) { sort(c, "PIPE")["operational"][1]["dimension"] = "flow"; },
       {"class PIPE", "\"Initial discharge\" dimension", "flow"}},
      {"common cells carry C",
       [](json& c) { sort(c, "CHECKVLV")["common"][1]["spec_code"] = "O"; },
       {"class CHECKVLV", "\"Loss coefficient\" spec_code"}},
      {"operational cells carry O",
       [](json& c) { sort(c, "CHECKVLV")["operational"][0]["spec_code"] = "C"; },
       {"class CHECKVLV", "\"Initially open\" spec_code"}},
      {"input and output share a description",
       [](json& c) {
         sort(c, "CTRLVLV")["output_series"].push_back({{"descr", "Initial position"}});
       },
       {"class CTRLVLV", "output_series \"Initial position\" descr", "input"}},
      {"input and calculated share a description",
       [](json& c) {
         sort(c, "PIPE")["calculated"] =
             json::array({{{"include", "pipe_calculated"}}, {{"descr", "Length"}}});
       },
       {"class PIPE", "calculated \"Length\" descr"}},
      {"input named like a quantity",
       [](json& c) { sort(c, "TNK1")["common"].push_back(spec("Head 1")); },
       {"class TNK1", "\"Head 1\" descr"}},
      {"a scalar input given twice",
       [](json& c) { sort(c, "TNK1")["operational"].push_back(spec("Bottom level")); },
       {"class TNK1", "operational \"Bottom level\" descr", "twice"}},
      {"a control input given twice",
       [](json& c) {
         find(c["control_classes"], "key", "SPEEDCTL")["specs"].push_back(spec("Ramp time"));
       },
       {"class SPEEDCTL", "\"Ramp time\" descr", "twice"}},
      {"calculated specifications without pipe geometry",
       [](json& c) {
         sort(c, "TNK1")["calculated"] = json::array({{{"descr", "Pipe element count"}}});
       },
       {"class TNK1", "Geometry input"}},
      {"a pipe without its element count",
       [](json& c) {
         sort(c, "PIPE_V1")["calculated"] = json::array({{{"descr", "Wave speed"}}});
       },
       {"class PIPE_V1", "calculated", "Pipe element count"}},
      {"text too wide",
       [](json& c) { sort(c, "PUMP")["type_name"] = std::string(49, 'p'); },
       {"class PUMP", "type_name", "48"}},
      {"key too long",
       [](json& c) { sort(c, "PUMP")["key"] = "PUMP_NEW9"; },
       {"class PUMP_NEW9", "key", "8"}},
      {"a key used twice",
       [](json& c) { find(c["node_classes"], "key", "ZOUTNODE")["key"] = "PIPE"; },
       {"class PIPE", "key", "two classes"}},
      {"an obsolete class without successor",
       [](json& c) { sort(c, "PIPE_V1").erase("convert2key"); },
       {"class PIPE_V1", "convert2key"}},
      {"a successor of another kind",
       [](json& c) { find(c["control_classes"], "key", "PID_V1")["convert2key"] = "PIPE"; },
       {"class PID_V1", "convert2key"}},
      {"a dependency on no choice",
       [](json& c) { sort(c, "PUMP")["operational"][1]["depends_on"] = "Rated speed"; },
       {"class PUMP", "\"Initial speed\" depends_on"}},
      {"a view number past the choices",
       [](json& c) { sort(c, "PUMP")["operational"][1]["view_list"] = json::array({3}); },
       {"class PUMP", "\"Initial speed\" view_list"}},
      {"a misspelt field",
       [](json& c) { sort(c, "PUMP")["comp_typ"] = "PUMP"; },
       {"class PUMP", "comp_typ", "unknown field"}},
      {"a postfix too long for a group name",
       [](json& c) { find(c["quantities"], "symbol", "H")["postfix"] = "HEADHEADHEAD"; },
       {"quantity H", "postfix", "11"}},
      {"a postfix of other outputs",
       [](json& c) { find(c["quantities"], "symbol", "H")["postfix"] = "HOS"; },
       {"quantity H", "postfix"}},
      {"a table type with one column",
       [](json& c) { find(c["table_types"], "key", "VLV_ACT")["columns"].erase(1); },
       {"table type VLV_ACT", "columns"}},
      {"an unknown fragment",
       [](json& c) {
         // An include naming a fragment that the sources do not define.
         sort(c, "PIPE")["common"].push_back({{"include", "nothing"}});
       },
       {"class PIPE", "common", "nothing"}},
  };
}

TEST_F(BuilderTest, BrokenCataloguesAreRefusedByName) {
  // Each case starts from a fresh copy of the whole catalogue; all cases share this test's
  // directory, so an output left by one case would also fail the checks of every later case.
  for (const broken_case& bc : broken_cases()) {
    json catalogue = whole_catalogue();
    bc.edit(catalogue);
    const run_result r = build(catalogue);
    // Any non-zero status counts as refusal.
    EXPECT_NE(r.status, 0) << bc.rule;
    for (const char* part : bc.message) {
      EXPECT_NE(r.message.find(part), std::string::npos)
          << bc.rule << ": \"" << part << "\" not in: " << r.message;
    }
    // A refused build must leave no output file behind.
    EXPECT_FALSE(fs::exists(output())) << bc.rule;
  }
}

TEST_F(BuilderTest, NotJsonIsRefused) {
  // Truncated JSON; stderr is discarded because only the status and the absent output are checked.
  std::ofstream(dir_ / "catalogue.json") << "{ \"units\": [";
  const std::string command = std::string(TARNO_TOOLS_DIR) + "tarnodef-builder '" +
                              output().string() + "' '" + (dir_ / "catalogue.json").string() +
                              "' 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_FALSE(fs::exists(output()));
}

// The generated file: every class carries all its groups and count
// attributes, also for empty lists, and counts kept twice agree.
TEST(GeneratedFileTest, EveryClassHasEveryGroupAndCount) {
  // Opens the file in TARNO_BIN_DIR with mode 'r', not one built in a temporary directory.
  vobex_file f(std::string(TARNO_BIN_DIR) + "tarnodef.dat");
  f.open('r');
  const json c = whole_catalogue();
  for (const json& h : c["hydraulic_classes"]) {
    for (const json& s : h["sorts"]) {
      const std::string key = s["key"];
      // Each lookup throws if its group or attribute is missing, so every sort must carry every
      // group and count attribute even when its lists are empty.
      EXPECT_NO_THROW(f.get_maxdim_index(key + "_GEN")) << key;
      EXPECT_NO_THROW(f.get_int_attribute(key + "_HIS", "N_his_com")) << key;
      EXPECT_NO_THROW(f.get_int_attribute(key + "_HIS", "N_his_ope")) << key;
      EXPECT_NO_THROW(f.get_int_attribute(key + "_HCS", "N_hydr_calc_spec")) << key;
      EXPECT_NO_THROW(f.get_int_attribute(key + "_HOS", "N_hydr_out_specs")) << key;
      EXPECT_NO_THROW(f.get_int_attribute(key + "_HOV", "N_hydr_out_specs")) << key;
    }
  }
  for (const json& k : c["control_classes"]) {
    const std::string key = k["key"];
    std::vector<int> n_cis(1);
    // The count is read once as the first element of N_cis and once as the attribute N_ctr_specs;
    // both must agree.
    f.get_int_element(key + "_CTR", "N_cis", 1, 1, 1, n_cis);
    EXPECT_EQ(n_cis[0], f.get_int_attribute(key + "_CTR", "N_ctr_specs")) << key;
    EXPECT_NO_THROW(f.get_int_attribute(key + "_COS", "N_ctr_out_specs")) << key;
    EXPECT_NO_THROW(f.get_int_attribute(key + "_COV", "N_ctr_out_specs")) << key;
  }
  for (const json& n : c["node_classes"]) {
    const std::string key = n["key"];
    std::vector<int> n_nis(1);
    // Nodes keep their input count twice too, as N_nis and N_hydr_inp_specs.
    f.get_int_element(key + "_NOD", "N_nis", 1, 1, 1, n_nis);
    EXPECT_EQ(n_nis[0], f.get_int_attribute(key + "_NOD", "N_hydr_inp_specs")) << key;
    EXPECT_NO_THROW(f.get_int_attribute(key + "_NOS", "N_hydr_out_specs")) << key;
    EXPECT_NO_THROW(f.get_int_attribute(key + "_NOV", "N_hydr_out_specs")) << key;
  }
  // The availability group counts the hydraulic classes, not their sorts.
  EXPECT_EQ(f.get_int_attribute("H_COMP_AVAILABLE", "N_avail_H_class"),
            static_cast<int>(c["hydraulic_classes"].size()));
  f.close();
}

}  // namespace
