// A damaged output file beside an intact input file: the input is the user's
// work and the results are derived from it, so the case opens with all its
// inputs and the results calls report the output file's error.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tarno_model_test_support.h"

namespace {

namespace fs = std::filesystem;

struct damage {
  std::string name;
  std::function<void(const std::string& output, const std::string& input)> make;
  std::string expected;  // part of the error text
};

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Half of a sound file of ours.
void truncated_copy(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::resize_file(to, fs::file_size(to) / 2);
}

TEST(TarnoModelOutputFile, ADamagedOutputFileKeepsNoOneFromTheCase) {
  const std::vector<damage> damages = {
      {"empty", [](const std::string& out, const std::string&) { write_text(out, ""); },
       "is empty, not a vobex file"},
      {"truncated", [](const std::string& out, const std::string& in) { truncated_copy(in, out); },
       "is truncated"},
      {"foreign", [](const std::string& out, const std::string&) { write_text(out, "a,b\n1,2\n"); },
       "is not a vobex file"},
      // Sound, but an input file: no output times.
      {"input copy",
       [](const std::string& out, const std::string& in) {
         fs::copy_file(in, out, fs::copy_options::overwrite_existing);
       },
       "OUTPUT_TIME"},
      {"fifo", [](const std::string& out, const std::string&) { ::mkfifo(out.c_str(), 0600); },
       "is not a regular file"},
  };
  for (const damage& d : damages) {
    SCOPED_TRACE(d.name);
    temp_case_dir dir;
    const std::string path = dir.path() + "net.tri";
    const std::string output = dir.path() + "net.tro";
    {
      tarno_model model(path, TARNO_BIN_DIR);
      model.add_node("Hydraulic node", {0, 0}).set_comment("input");
      model.add_component("Pipe", {1, 0});
      model.save_model_input();
    }
    d.make(output, path);

    std::unique_ptr<tarno_model> model;
    ASSERT_NO_THROW(model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR));
    ASSERT_EQ(model->get_all_nodes().size(), 1U);
    EXPECT_EQ(model->get_all_nodes().front()->get_comment(), "input");
    EXPECT_EQ(model->get_all_components().size(), 1U);
    tarno_model_test_peer peer(*model);
    EXPECT_FALSE(peer.output_file().is_open());
    for (auto load : {&tarno_model_test_peer::load_steady_messages,
                      &tarno_model_test_peer::load_unsteady_messages}) {
      try {
        (peer.*load)();
        ADD_FAILURE() << "no exception";
      } catch (const vobex_exception& error) {
        EXPECT_NE(std::string(error.what()).find(output), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(d.expected), std::string::npos) << error.what();
      }
    }
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { model->reload_output(); }, [&] { model->get_tarno_version(); }}) {
      try {
        call();
        ADD_FAILURE() << "no exception";
      } catch (const vobex_exception& error) {
        EXPECT_NE(std::string(error.what()).find(output), std::string::npos) << error.what();
      }
    }
    // Edits are saved as ever; the save removes the damaged output file.
    model->add_component("Pipe", {2, 0});
    model->save_model_input();
    EXPECT_FALSE(fs::exists(fs::symlink_status(output)));
    model.reset();
    EXPECT_EQ(tarno_model(path, TARNO_BIN_DIR).get_all_components().size(), 2U);
  }
}

}  // namespace
