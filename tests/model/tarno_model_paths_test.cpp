// Paths a script builds from outside input: a NUL inside, entries that are no
// regular files, names the system refuses. Each is refused with a clear error
// before any file is touched, and the files at and beside the path stay.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include "tarno_model_test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string nul(1, '\0');

std::set<std::string> entries_of(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::string contents_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs act, expects invalid_argument whose text holds expected, and that the
// directory holds what it held before.
void expect_refused(const std::string& directory, const std::string& expected,
                    const std::function<void()>& act, const std::string& label) {
  SCOPED_TRACE(label);
  const std::set<std::string> before = entries_of(directory);
  try {
    act();
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
  }
  EXPECT_EQ(entries_of(directory), before);
}

class TarnoModelPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    report = dir.path() + "report.txt";
    std::ofstream(report) << "the user's report\n";
    case_path = dir.copy_template("net.tri");
    model = std::make_unique<tarno_model>(case_path, TARNO_BIN_DIR);
    model->add_node("Hydraulic node", {1, 2}).set_comment("kept");
  }

  // The model's case is the one it held, with its edit.
  void expect_case_kept() {
    EXPECT_EQ(model->get_case_path(), case_path);
    ASSERT_EQ(model->get_all_nodes().size(), 1U);
    model->save_model_input();
    model.reset();
    tarno_model reopened(case_path, TARNO_BIN_DIR);
    ASSERT_EQ(reopened.get_all_nodes().size(), 1U);
    EXPECT_EQ(reopened.get_all_nodes().front()->get_comment(), "kept");
  }

  temp_case_dir dir;
  std::string report;
  std::string case_path;
  std::unique_ptr<tarno_model> model;
};

// "report.txt" NUL ".tri" passes a check of the C++ string for ".tri" while
// the C string names report.txt: a new case there would delete the report.
TEST_F(TarnoModelPaths, ANulInAnyPathIsRefusedBeforeAnyFileIsTouched) {
  const std::string cut = report + nul + ".tri";
  const std::string bin = TARNO_BIN_DIR;
  expect_refused(
      dir.path(), "Case path contains a NUL character", [&] { tarno_model opened(cut, bin); },
      "constructor");
  expect_refused(
      dir.path(), "Case path contains a NUL character", [&] { model->new_tarno_case(cut); },
      "new case");
  expect_refused(
      dir.path(), "Case path contains a NUL character", [&] { model->initialize(cut); },
      "initialize");
  expect_refused(
      dir.path(), "Bin directory contains a NUL character",
      [&] { tarno_model opened(dir.path() + "other.tri", bin + nul + "x"); }, "bin directory");
  expect_refused(
      dir.path(), "Template file path contains a NUL character",
      [&] { model->add_data_from_template_file(report + nul + ".tpl"); }, "template file");
  EXPECT_EQ(contents_of(report), "the user's report\n");
  expect_case_kept();
}

// A FIFO made the open wait for ever; a directory or FIFO at the path of a new
// case was deleted by it; a device as template file grew one endless line.
TEST_F(TarnoModelPaths, EntriesThatAreNotRegularFilesAreRefusedAndLeftInPlace) {
  const std::string fifo = dir.path() + "fifo.tri";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir.path() + "folder.tri";
  fs::create_directory(folder);
  ::alarm(120);  // a hang stops the test binary instead of passing
  for (const std::string& path : {fifo, folder}) {
    expect_refused(
        dir.path(), "Case path is not a regular file: " + path,
        [&] { tarno_model opened(path, TARNO_BIN_DIR); }, "constructor " + path);
    expect_refused(
        dir.path(), "Case path is not a regular file: " + path,
        [&] { model->new_tarno_case(path); }, "new case " + path);
    expect_refused(
        dir.path(), path + " is not a regular file",
        [&] { model->add_data_from_template_file(path); }, "template " + path);
  }
  expect_refused(
      dir.path(), "/dev/zero is not a regular file",
      [&] { model->add_data_from_template_file("/dev/zero"); }, "template /dev/zero");
  ::alarm(0);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_directory(folder));
  expect_case_kept();
}

// A name the system cannot look up passed for a missing case: the model then
// closed its files and tried to make a new case there.
TEST_F(TarnoModelPaths, APathOfFiveThousandCharactersIsRefused) {
  const std::string long_path = dir.path() + std::string(5000, 'a') + ".tri";
  expect_refused(
      dir.path(), "Case path cannot be looked up",
      [&] { tarno_model opened(long_path, TARNO_BIN_DIR); }, "constructor");
  expect_refused(
      dir.path(), "Case path cannot be looked up", [&] { model->new_tarno_case(long_path); },
      "new case");
  expect_refused(
      dir.path(), "does not exit", [&] { model->add_data_from_template_file(long_path); },
      "template");
  expect_case_kept();
}

}  // namespace
