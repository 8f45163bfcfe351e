/*
 * Tests the life cycle of tarno_model: construction from a .tri case path and a bin directory,
 * close, reload, a second initialize, and creating a case. It also covers output files found
 * beside the case, and a few small members such as key formatting and lookup. A test peer exposes
 * internal state, so tests can fill the node and line maps directly and then check that they are
 * cleared. write_run_output makes real output files with the output writer, to test how the model
 * opens them.
 */
#include "model/tarno_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <type_traits>

#include "definitions/tarno_definitions.h"
#include "items/tarno_type_tag.h"
#include "tarno_model_test_support.h"
#include "tarno_output/output_writer.h"

namespace {

// Holds a trailing slash; the bin-directory test expects the model to give it back in that form.
const std::string bin_dir = TARNO_BIN_DIR;

// Drops the last character only, so the argument must end in a slash.
std::string without_trailing_slash(std::string directory) {
  directory.pop_back();
  return directory;
}

// An output file of the case at case_path, as a run with that many output
// times leaves it.
void write_run_output(const std::string& case_path, int timesteps) {
  // Output times are 0..timesteps-1, and each row's value equals its time. The target swaps the
  // last three characters, so ".../net.tri" becomes ".../net.tro".
  tarno_output::output_run run;
  for (int t = 0; t < timesteps; ++t) {
    run.times.push_back(static_cast<float>(t));
  }
  run.value = [](const tarno_output::output_row&, float time) { return time; };
  tarno_output::write_output_file(case_path, bin_dir + "tarnodef.dat", run,
                                  case_path.substr(0, case_path.size() - 3) + "tro");
}

// A fresh model has its input open and no output (no .tro is present), no components or nodes,
// three node type names, the user unit group and indexed tables. Close shuts the input and drops
// the index.
TEST(TarnoModelLifeCycle, OpensTheTemplateCaseAndClosesIt) {
  temp_case_dir dir;
  const std::string case_path = dir.copy_template("net.tri");
  tarno_model model(case_path, bin_dir);
  tarno_model_test_peer peer(model);

  EXPECT_TRUE(peer.initialised());
  EXPECT_EQ(model.get_case_path(), case_path);
  EXPECT_EQ(model.get_tarnobin(), bin_dir);
  EXPECT_TRUE(peer.input_file().is_open());
  EXPECT_FALSE(peer.output_file().is_open());
  EXPECT_EQ(peer.output_file().get_filename(), dir.path() + "net.tro");
  EXPECT_FALSE(model.is_modified());
  EXPECT_EQ(model.get_all_components().size(), 0U);
  EXPECT_EQ(model.get_all_nodes().size(), 0U);
  EXPECT_EQ(peer.node_type_names(),
            (std::vector<std::string>{"Hydraulic node", "Heat node", "Zoutlek node"}));
  EXPECT_EQ(peer.unit_group(), "UNIT_GROUP_USER");
  EXPECT_TRUE(peer.tables_indexed());
  EXPECT_EQ(model.trn_get_hash(), tarno_type_tag("TarnoModel Object"));

  model.close();
  EXPECT_FALSE(peer.input_file().is_open());
  EXPECT_FALSE(peer.tables_indexed());
  // Closing twice is harmless; reload_input reopens the input.
  model.close();
  model.reload_input();
  EXPECT_TRUE(peer.input_file().is_open());
}

TEST(TarnoModelLifeCycle, BinDirectoryGetsItsTrailingSlash) {
  temp_case_dir dir;
  // The model appends the missing slash, so get_tarnobin matches the slashed bin_dir.
  tarno_model model(dir.copy_template("net.tri"), without_trailing_slash(bin_dir));
  EXPECT_EQ(model.get_tarnobin(), bin_dir);
}

// A directory without tarnodef.dat is refused with invalid_argument; the message, including its
// double space, is checked word for word.
TEST(TarnoModelLifeCycle, BinDirectoryWithoutDefinitionsIsRefused) {
  temp_case_dir dir;
  const std::string case_path = dir.copy_template("net.tri");
  try {
    tarno_model model(case_path, without_trailing_slash(dir.path()));
    FAIL() << "constructed";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(
        std::string(error.what()),
        "Not a valid Tarno bin directory,  tarnodef.dat not found: " + dir.path() + "tarnodef.dat");
  }
}

TEST(TarnoModelLifeCycle, CasePathsNotEndingInTriAreRefused) {
  temp_case_dir dir;
  // A companion name would make the case's own input a companion file.
  for (const std::string name : {"net.tro", "net.trx", "net.TRI", "net", "net.tri.bak"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(tarno_model(dir.path() + name, bin_dir), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + name));
  }
  tarno_model model(dir.copy_template("net.tri"), bin_dir);
  tarno_model_test_peer peer(model);
  const std::string kept = dir.copy_template("kept.tro");
  // A model that already exists also refuses such paths in initialize and new_tarno_case, and
  // keeps its case and open input.
  EXPECT_THROW(model.initialize(kept), std::invalid_argument);
  EXPECT_THROW(model.new_tarno_case(dir.path() + "other.trx"), std::invalid_argument);
  // Refused before anything changed.
  EXPECT_TRUE(peer.input_file().is_open());
  EXPECT_EQ(model.get_case_path(), dir.path() + "net.tri");
  EXPECT_TRUE(std::filesystem::exists(kept));
}

// State is planted directly through the peer: a node, its name, a line and its key, a free number,
// a stride and the modified flag. Then a second initialize must clear all of it.
TEST(TarnoModelLifeCycle, SecondInitializeStartsFromACleanModel) {
  temp_case_dir dir;
  tarno_model model(dir.copy_template("a.tri"), bin_dir);
  tarno_model_test_peer peer(model);
  peer.nodes().emplace("N0000001", tarno_node());
  peer.node_names().emplace("N 1", &peer.nodes().at("N0000001"));
  peer.sig_lines().emplace("S0000002", tarno_sig_line(2, "S2"));
  peer.sig_line_keys().push_back("S0000002");
  peer.free_node_numbers().push_back(7);
  peer.species_stride() = 40;
  model.set_modified(true);

  const std::string second = dir.copy_template("b.tri");
  model.initialize(second);

  EXPECT_TRUE(peer.nodes().empty());
  EXPECT_TRUE(peer.node_names().empty());
  EXPECT_TRUE(peer.sig_lines().empty());
  EXPECT_TRUE(peer.sig_line_keys().empty());
  EXPECT_TRUE(peer.free_node_numbers().empty());
  EXPECT_EQ(peer.species_stride(), 0);
  EXPECT_FALSE(model.is_modified());
  EXPECT_EQ(model.get_case_path(), second);
  EXPECT_TRUE(peer.input_file().is_open());
  // The type names are appended by every load.
  EXPECT_EQ(peer.node_type_names().size(), 6U);
}

// A path with no file creates the case from the template and marks it new. The user unit
// descriptions written must be as many as the user unit group holds; 100 slots of 16 characters
// are read.
TEST(TarnoModelLifeCycle, MissingCaseIsMadeFromTheTemplate) {
  temp_case_dir dir;
  const std::string case_path = dir.path() + "fresh.tri";
  tarno_model model(case_path, bin_dir);
  tarno_model_test_peer peer(model);

  EXPECT_TRUE(std::filesystem::exists(case_path));
  EXPECT_TRUE(peer.initialised());
  EXPECT_TRUE(peer.new_case());
  EXPECT_EQ(peer.next_seq_nr(), 0);
  EXPECT_FALSE(peer.mode_options().empty());
  std::vector<std::string> names(100);
  peer.input_file().get_string_element("CASE_INFORMATION", "User_unit_descr", 1, 1, 1, 16, names);
  const auto user_group = tarno_definitions::get_instance().get_unit_group("UNIT_GROUP_USER");
  const auto filled = std::count_if(names.begin(), names.end(),
                                    [](const std::string& name) { return !name.empty(); });
  EXPECT_EQ(static_cast<std::size_t>(filled), user_group.size());
}

TEST(TarnoModelLifeCycle, RefusedNewCaseKeepsTheOldCase) {
  temp_case_dir dir;
  const std::string case_path = dir.copy_template("net.tri");
  tarno_model model(case_path, bin_dir);
  tarno_model_test_peer peer(model);
  // The parent directory does not exist, so the case is refused with the path in the message, and
  // the old case stays open and on disk.
  const std::string elsewhere = dir.path() + "missing/net.tri";
  try {
    model.new_tarno_case(elsewhere);
    FAIL() << "made a case";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()), "Directory of case file doesn't exist: " + elsewhere);
  }
  EXPECT_TRUE(peer.input_file().is_open());
  EXPECT_TRUE(std::filesystem::exists(case_path));
}

// new_tarno_case over an existing path removes the .tro, .trx and .tps files beside it and leaves
// the .tri.
TEST(TarnoModelLifeCycle, NewCaseReplacesTheCaseFamily) {
  temp_case_dir dir;
  const std::string case_path = dir.copy_template("net.tri");
  write_run_output(case_path, 0);
  for (const char* companion : {"net.trx", "net.tps"}) {
    std::ofstream(dir.path() + companion) << "companion";
  }
  tarno_model model(case_path, bin_dir);
  model.new_tarno_case(case_path);
  EXPECT_TRUE(std::filesystem::exists(case_path));
  for (const char* companion : {"net.tro", "net.trx", "net.tps"}) {
    EXPECT_FALSE(std::filesystem::exists(dir.path() + companion)) << companion;
  }
}

TEST(TarnoModelLifeCycle, OutputFileIsOpenedWhenPresent) {
  // Runs an output with no times and one with three; either way the output opens, and close shuts
  // it.
  for (int timesteps : {0, 3}) {
    SCOPED_TRACE(timesteps);
    temp_case_dir dir;
    const std::string case_path = dir.copy_template("net.tri");
    write_run_output(case_path, timesteps);
    tarno_model model(case_path, bin_dir);
    tarno_model_test_peer peer(model);
    EXPECT_TRUE(peer.output_file().is_open());
    // Messages are loaded only from an output that holds results.
    EXPECT_EQ(peer.steady_messages_pending(), timesteps == 0);
    EXPECT_EQ(peer.unsteady_messages_pending(), timesteps == 0);
    model.close();
    EXPECT_FALSE(peer.output_file().is_open());
  }
}

TEST(TarnoModelLifeCycle, DestructorSwallowsAFailedClose) {
  temp_case_dir dir;
  auto model = std::make_unique<tarno_model>(dir.copy_template("net.tri"), bin_dir);
  tarno_model_test_peer peer(*model);
  // A copy shares the descriptor: closing it leaves the model's stale.
  vobex_file copy = peer.input_file();
  copy.close();
  EXPECT_THROW(model->close(), vobex_exception);
  EXPECT_NO_THROW(model.reset());
}

// Checked at compile time through type traits, so the test passes or fails without running any
// model code.
TEST(TarnoModelLifeCycle, IsNotCopyable) {
  EXPECT_FALSE(std::is_copy_constructible_v<tarno_model>);
  EXPECT_FALSE(std::is_copy_assignable_v<tarno_model>);
  EXPECT_FALSE(std::is_move_constructible_v<tarno_model>);
}

TEST(TarnoModelSmallMembers, ModifiedFlagAndIndexing) {
  temp_case_dir dir;
  tarno_model model(dir.copy_template("net.tri"), bin_dir);
  tarno_model_test_peer peer(model);
  model.set_modified(true);
  EXPECT_TRUE(model.is_modified());
  model.set_modified(false);
  // A modified sig line makes the model report modified even after its own flag was cleared.
  peer.sig_lines().emplace("S0000001", tarno_sig_line(1, "S1"));
  peer.sig_lines().at("S0000001").set_modified(true);
  EXPECT_TRUE(model.is_modified());

  try {
    // An unknown key throws the default-construction message, and afterwards the component map is
    // still empty.
    model["H0000009"];
    FAIL() << "found a component";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Invalid call to default constructor of tarno_component");
  }
  EXPECT_TRUE(peer.phys_comps().empty());
  EXPECT_EQ(model.find("H0000009"), model.end());
  EXPECT_EQ(model.get_possible_node_type(),
            tarno_definitions::get_instance().get_possible_node_type());
  // keywords2_list followed by split_keyword_list gives back the items, including the blank inside
  // "a b".
  EXPECT_EQ(model.split_keyword_list(model.keywords2_list({"a b", "c"})),
            (std::vector<std::string>{"a b", "c"}));
}

TEST(TarnoModelSmallMembers, FormatSequenceNumber) {
  // In each case the result has seven characters: zero-padded with any minus first, and when
  // longer only the last seven are kept. So -1234567 and INT_MIN lose their sign, and 123456789
  // becomes "3456789".
  const std::pair<int, const char*> cases[] = {
      {12, "0000012"},      {0, "0000000"},        {123456789, "3456789"},
      {-5, "-000005"},      {-1234567, "1234567"}, {-123456, "-123456"},
      {9999999, "9999999"}, {INT_MIN, "7483648"},  {INT_MAX, "7483647"},
  };
  for (const auto& [number, digits] : cases) {
    EXPECT_EQ(tarno_model::format_sequence_number(number), digits) << number;
  }
}

TEST(TarnoModelSmallMembers, KeyIndexArray) {
  // The first index wins for the duplicate "A"; an absent key or an empty list gives -1.
  const std::vector<std::string> keys{"A", "B", "A"};
  EXPECT_EQ(tarno_model_test_peer::get_key_index_array(keys, "A"), 0);
  EXPECT_EQ(tarno_model_test_peer::get_key_index_array(keys, "B"), 1);
  EXPECT_EQ(tarno_model_test_peer::get_key_index_array(keys, "C"), -1);
  EXPECT_EQ(tarno_model_test_peer::get_key_index_array({}, "A"), -1);
}

}  // namespace
