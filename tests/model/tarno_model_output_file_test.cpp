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

const std::vector<damage>& damages() {
  static const std::vector<damage> kinds = {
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
  return kinds;
}

TEST(TarnoModelOutputFile, ADamagedOutputFileKeepsNoOneFromTheCase) {
  for (const damage& d : damages()) {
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

// A good output written over the damaged one by the steady program, run on a
// copy of the case so that the model's open input is left alone.
void write_good_output(const std::string& input, const std::string& output) {
  const std::string copy = input.substr(0, input.size() - 4) + "_copy.tri";
  fs::copy_file(input, copy, fs::copy_options::overwrite_existing);
  tarno_model_test_peer::run_process(std::string(TARNO_BIN_DIR) + "lomar.exe",
                                     {copy, output, TARNO_BIN_DIR, TARNO_BIN_DIR, "net_copy"});
  fs::remove(copy);
}

void damage_output(const damage& d, const std::string& output, const std::string& input) {
  fs::remove(output);
  d.make(output, input);
}

std::string error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

// The error of a damaged output is the outcome of one open: the next open, by
// a run or a reload, replaces it with its own.
TEST(TarnoModelOutputFile, EveryOpenOfTheOutputReplacesTheKeptError) {
  const std::vector<damage>& kinds = damages();
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const damage& d = kinds[k];
    const damage& other = kinds[(k + 1) % kinds.size()];
    SCOPED_TRACE(d.name);
    temp_case_dir dir;
    const std::string path = dir.path() + "net.tri";
    const std::string output = dir.path() + "net.tro";
    {
      tarno_model model(path, TARNO_BIN_DIR);
      model.add_node("Hydraulic node", {0, 0});
      model.add_component("Pipe", {1, 0}, "1");
      model.save_model_input();
    }
    damage_output(d, output, path);
    auto model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
    const auto reload = [&] { model->reload_output(); };
    // The steady program's one output time, bound to the pipe.
    const auto head_points = [](tarno_model& m) {
      return m.get_component("P 1").get_property("Head 1").get_series().size() == 1U;
    };

    // A reload over another damage reports that one, every time.
    damage_output(other, output, path);
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::string error = error_of(reload);
      EXPECT_NE(error.find(other.expected), std::string::npos) << error;
    }
    // A reload over a good file binds it, and goes on doing so.
    write_good_output(path, output);
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(error_of(reload), "no error") << attempt;
      EXPECT_EQ(model->get_time_steps(), std::vector<float>{0.0F});
      EXPECT_TRUE(head_points(*model));
      EXPECT_EQ(model->get_tarno_version(), "lomar.exe stand-in 1.0.0");
    }

    // A case opened over a damaged output runs, and its results read again.
    model.reset();
    damage_output(d, output, path);
    model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
    for (int run = 0; run < 2; ++run) {
      EXPECT_EQ(error_of([&] { model->run_steady(); }), "no error") << run;
      EXPECT_EQ(error_of(reload), "no error") << run;
      EXPECT_EQ(model->get_tarno_version(), "lomar.exe stand-in 1.0.0");
      EXPECT_TRUE(head_points(*model));
    }
    model.reset();
    tarno_model reopened(path, TARNO_BIN_DIR);
    reopened.reload_output();
    EXPECT_TRUE(head_points(reopened));
  }
}

}  // namespace
