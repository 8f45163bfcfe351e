// Where a case is, fixed when it opens: a relative case path does not follow
// the working directory, and a case reached through a symbolic link stays
// behind its link. Every later file operation (saves, runs, reloads, the
// upgrade) names the file that was opened and its companions; the case still
// reports the path it was given.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/tarno_engine.h"
#include "old_case_support.h"
#include "tarno_model_test_support.h"

namespace {

namespace fs = std::filesystem;

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every entry of a directory with what it holds (a link by its target, a
// file by its size and a hash of its bytes, short enough for a message).
std::map<std::string, std::string> contents_of(const std::string& directory) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      entries[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else {
      const std::string bytes = bytes_of(entry.path().string());
      entries[name] = std::to_string(bytes.size()) + " bytes, hash " +
                      std::to_string(std::hash<std::string>{}(bytes));
    }
  }
  return entries;
}

// The working directory changed for a scope.
class working_directory {
 public:
  explicit working_directory(const std::string& directory) : before_(fs::current_path()) {
    fs::current_path(directory);
  }
  ~working_directory() { fs::current_path(before_); }
  working_directory(const working_directory&) = delete;
  working_directory& operator=(const working_directory&) = delete;

 private:
  fs::path before_;
};

// Three nodes, pipe "P 1" and a check valve; the first node's comment tells
// one case from another built alike (with the same keys).
void build_network(tarno_model& model, const std::string& label) {
  tarno_node& a = model.add_node("Hydraulic node", {0, 0});
  tarno_node& b = model.add_node("Hydraulic node", {100, 0});
  tarno_node& c = model.add_node("Hydraulic node", {200, 0});
  a.set_comment(label);
  tarno_component& pipe = model.add_component("Pipe", {50, 0}, "1");
  model.connect(pipe, 1, a);
  model.connect(pipe, 2, b);
  pipe.get_property("Length").set_scalar(100.0F);
  pipe.get_property("Inner diameter").set_scalar(0.5F);
  tarno_component& valve = model.add_component("Check valve", {150, 0}, "1");
  model.connect(valve, 1, b);
  model.connect(valve, 2, c);
  model.save_model_input();
}

// A saved case at path; an old layout one when old is set.
void make_case(const std::string& path, const std::string& label, bool old = false) {
  if (old) {
    old_case::write_empty_case(path);
  }
  tarno_model model(path, TARNO_BIN_DIR);
  build_network(model, label);
}

std::string label_of(tarno_model& model) {
  for (tarno_node* node : model.get_all_nodes()) {
    if (!node->get_comment().empty()) {
      return node->get_comment();
    }
  }
  return "no label";
}

bool has_results(tarno_model& model) {
  return !model.get_component("P 1").get_property("Head").get_series(0).empty();
}

// Two directories holding a case of one name: "here" is opened by its
// relative path, "there" is the working directory when the model acts. It
// also holds an output and a .trx file of its own, which a save or a run of
// the model's case must not remove or replace.
class TarnoModelLocation : public ::testing::Test {
 protected:
  void SetUp() override {
    here = dir.path() + "here/";
    there = dir.path() + "there/";
    fs::create_directory(here);
    fs::create_directory(there);
  }

  void make_cases(bool old = false) {
    make_case(here + "net.tri", "here", old);
    make_case(there + "net.tri", "there", old);
    write_bytes(there + "net.tro", "there's output");
    write_bytes(there + "net.trx", "there's trx");
  }

  std::unique_ptr<tarno_model> open_here() {
    working_directory in(here);
    return std::make_unique<tarno_model>("net.tri", TARNO_BIN_DIR);
  }

  // The case at here, read by a model of its own.
  std::string label_here() {
    tarno_model reopened(here + "net.tri", TARNO_BIN_DIR);
    return label_of(reopened);
  }

  temp_case_dir dir;
  std::string here;
  std::string there;
};

struct location_row {
  std::string label;
  // Before the working directory changes.
  std::function<void(tarno_model&)> prepare;
  std::function<void(tarno_model&)> act;
  // The case's label in the model and on disk afterwards.
  std::string label_after;
  bool with_output;
};

TEST_F(TarnoModelLocation, EveryFileOperationAfterAChangeOfTheWorkingDirectoryNamesTheOpenedCase) {
  auto nothing = [](tarno_model&) {};
  auto edit = [](tarno_model& m) {
    for (tarno_node* node : m.get_all_nodes()) {
      node->set_comment("edited");
    }
  };
  const std::vector<location_row> rows = {
      {"save", nothing,
       [&](tarno_model& m) {
         edit(m);
         m.save_model_input();
       },
       "edited", false},
      {"save of a closed model", [](tarno_model& m) { m.close(); },
       [&](tarno_model& m) {
         edit(m);
         m.save_model_input();
       },
       "edited", false},
      {"steady run", nothing, [](tarno_model& m) { m.run_steady(); }, "here", true},
      {"transient run", [](tarno_model& m) { m.switch_to_transient_mode(); },
       [](tarno_model& m) { m.run_unsteady(); }, "here", true},
      {"reload of the input", [](tarno_model& m) { m.close(); },
       [](tarno_model& m) { m.reload_input(); }, "here", false},
      // Only the output's lookup names a path while the file is open: there
      // lacks an output here.
      {"reload of the output",
       [&](tarno_model& m) {
         m.run_steady();
         fs::remove(there + "net.tro");
       },
       [](tarno_model& m) { m.reload_output(); }, "here", true},
  };
  for (const location_row& row : rows) {
    SCOPED_TRACE(row.label);
    SetUp();
    make_cases();
    std::unique_ptr<tarno_model> model = open_here();
    {
      working_directory in(here);
      row.prepare(*model);
    }
    const auto there_before = contents_of(there);
    {
      working_directory in(there);
      ASSERT_NO_THROW(row.act(*model));
      EXPECT_EQ(model->get_case_path(), "net.tri");
      EXPECT_EQ(label_of(*model), row.label_after);
      if (row.with_output) {
        EXPECT_TRUE(has_results(*model));
      }
    }
    EXPECT_EQ(contents_of(there), there_before);
    EXPECT_EQ(fs::exists(here + "net.tro"), row.with_output);
    model.reset();
    EXPECT_EQ(label_here(), row.label_after);
    fs::remove_all(here);
    fs::remove_all(there);
  }
}

TEST_F(TarnoModelLocation, AnUpgradeAfterAChangeOfTheWorkingDirectoryUpgradesTheOpenedCase) {
  make_cases(true);
  const auto there_before = contents_of(there);
  std::unique_ptr<tarno_model> model = open_here();
  {
    working_directory in(there);
    model->upgrade_model();
    EXPECT_EQ(model->get_case_path(), "net.tri");
    EXPECT_EQ(label_of(*model), "here");
    // Open on the upgraded case: a save goes there too.
    for (tarno_node* node : model->get_all_nodes()) {
      node->set_comment("upgraded");
    }
    model->save_model_input();
  }
  EXPECT_EQ(contents_of(there), there_before);
  EXPECT_EQ(old_case::layout_stamp(here + "net.tri"),
            old_case::layout_stamp(std::string(TARNO_BIN_DIR) + "untitled.tri"));
  EXPECT_TRUE(fs::exists(here + "net_old_version.tri"));
  model.reset();
  EXPECT_EQ(label_here(), "upgraded");
}

// initialize is an open: the path it is given is looked up where the script
// stands, and the case found there is the model's from then on.
// The bin directory, given relative, is found at the open as the case is:
// after a change of the working directory the runs start its programs and
// the engine reads its definitions. Where the working directory holds a bin
// directory of the same name, that one is not used (its programs fail).
TEST_F(TarnoModelLocation, ARelativeBinDirectoryIsFoundAtTheOpen) {
  make_cases();
  for (const std::string& at : {here, there}) {
    fs::create_directory(at + "bin");
    for (const char* file : {"tarnodef.dat", "untitled.tri", "lomar.exe", "unlomar.exe"}) {
      fs::copy_file(std::string(TARNO_BIN_DIR) + file, at + "bin/" + file);
    }
  }
  for (const char* program : {"lomar.exe", "unlomar.exe"}) {
    write_bytes(there + "bin/" + program, "#!/bin/sh\nexit 7\n");
    fs::permissions(there + "bin/" + program, fs::perms::owner_all);
  }
  std::unique_ptr<tarno_model> model;
  {
    working_directory in(here);
    model = std::make_unique<tarno_model>("net.tri", "bin");
  }
  const std::string located = fs::canonical(here + "bin").string() + "/";
  EXPECT_EQ(model->get_tarnobin(), located);
  working_directory in(there);
  model->get_component("P 1").get_property("Length").set_scalar(120.0F);
  EXPECT_NO_THROW(model->run_steady());
  EXPECT_TRUE(has_results(*model));
  model->switch_to_transient_mode();
  EXPECT_NO_THROW(model->run_unsteady());
  EXPECT_GT(model->get_time_steps().size(), 1U);

  tarno_engine& engine = *tarno_engine::get_instance();
  EXPECT_NO_THROW(engine.initialize_engine(*model));
  EXPECT_NO_THROW(engine.run_steady());
  EXPECT_EQ(engine.get_value("P 1", "Length"), 120.0);
  engine.close_engine();
  EXPECT_EQ(label_of(*model), "here");
  model.reset();
  EXPECT_EQ(label_here(), "here");
}

TEST_F(TarnoModelLocation, InitializeLooksItsPathUpAgain) {
  make_cases();
  std::unique_ptr<tarno_model> model = open_here();
  EXPECT_EQ(model->get_case_location(), fs::canonical(here + "net.tri").string());
  {
    working_directory in(there);
    model->initialize("net.tri");
  }
  EXPECT_EQ(model->get_case_path(), "net.tri");
  EXPECT_EQ(model->get_case_location(), fs::canonical(there + "net.tri").string());
  EXPECT_EQ(label_of(*model), "there");
  // The case of the first directory is free again.
  EXPECT_EQ(label_here(), "here");
}

// A case reached through a symbolic link in another directory: the link
// stays a link, and the file it names is the case that is saved, run and
// upgraded, with its companions beside it.
class TarnoModelLinkedCase : public TarnoModelLocation {
 protected:
  void SetUp() override {
    TarnoModelLocation::SetUp();
    target = there + "target.tri";
    link = here + "net.tri";
  }

  void make_linked_case(bool old = false) {
    make_case(target, "target", old);
    fs::create_symlink("../there/target.tri", link);
  }

  void expect_link_kept() {
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::read_symlink(link).string(), "../there/target.tri");
    // Nothing of the case was made beside the link.
    EXPECT_EQ(contents_of(here).size(), 1U);
  }

  std::string target;
  std::string link;
};

TEST_F(TarnoModelLinkedCase, IsSavedRunAndReportedThroughItsLink) {
  make_linked_case();
  {
    tarno_model model(link, TARNO_BIN_DIR);
    EXPECT_EQ(model.get_case_path(), link);
    EXPECT_EQ(model.get_case_location(), fs::canonical(target).string());
    for (tarno_node* node : model.get_all_nodes()) {
      node->set_comment("saved");
    }
    model.save_model_input();
    expect_link_kept();
    model.run_steady();
    EXPECT_TRUE(has_results(model));
    EXPECT_TRUE(fs::exists(there + "target.tro"));
    expect_link_kept();
  }
  tarno_model reopened(target, TARNO_BIN_DIR);
  EXPECT_EQ(label_of(reopened), "saved");
}

TEST_F(TarnoModelLinkedCase, IsUpgradedBehindItsLink) {
  make_linked_case(true);
  {
    tarno_model model(link, TARNO_BIN_DIR);
    model.upgrade_model();
    EXPECT_EQ(model.get_case_path(), link);
    EXPECT_EQ(label_of(model), "target");
  }
  expect_link_kept();
  EXPECT_EQ(old_case::layout_stamp(target),
            old_case::layout_stamp(std::string(TARNO_BIN_DIR) + "untitled.tri"));
  EXPECT_TRUE(fs::exists(there + "target_old_version.tri"));
  tarno_model reopened(link, TARNO_BIN_DIR);
  EXPECT_EQ(label_of(reopened), "target");
}

// The companions are named by replacing the last three characters of the
// case file's name: a link to a file of another name would have its save
// remove the file itself when that name ends in "tro".
TEST_F(TarnoModelLinkedCase, ToAFileNotEndingInTriIsRefusedAndChangesNothing) {
  make_case(target, "target");
  const std::string output = there + "data.tro";
  fs::copy_file(target, output);
  fs::create_symlink(output, link);
  const auto before = contents_of(there);
  try {
    tarno_model model(link, TARNO_BIN_DIR);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()), "Case file must end in .tri: " + link + " is " + output);
  }
  EXPECT_EQ(contents_of(there), before);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
}

}  // namespace
