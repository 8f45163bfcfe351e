// One case file under more than one model, descriptor or process: a second
// model of the process is refused while the first holds the case, and a file
// replaced on disk is neither read through an old image nor overwritten by
// one.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "tarno_model_test_support.h"

namespace {

namespace fs = std::filesystem;

void expect_held(const std::function<void()>& act, const std::string& path,
                 const std::string& label) {
  SCOPED_TRACE(label);
  try {
    act();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Case is open in another TarnoModel object: " + path);
  }
}

// A case with one node whose comment tells the file apart.
std::string make_case(const temp_case_dir& dir, const std::string& name,
                      const std::string& comment) {
  const std::string path = dir.path() + name;
  tarno_model model(path, TARNO_BIN_DIR);
  model.add_node("Hydraulic node", {0, 0}).set_comment(comment);
  model.save_model_input();
  return path;
}

std::string node_comment(tarno_model& model) {
  const auto nodes = model.get_all_nodes();
  return nodes.size() == 1 ? nodes.front()->get_comment()
                           : "nodes: " + std::to_string(nodes.size());
}

// Two models on one case shared its image and each handed out keys from its
// own counter: the second save reused the first one's keys and a pipe vanished.
TEST(TarnoModelSharing, ASecondModelOnAHeldCaseIsRefusedUntilTheFirstLetsItGo) {
  temp_case_dir dir;
  const std::string path = make_case(dir, "net.tri", "net");
  const std::string other = make_case(dir, "other.tri", "other");
  auto first = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  first->add_component("Pipe", {0, 0});

  const std::string dotted = dir.path() + "./net.tri";
  expect_held([&] { tarno_model second(path, TARNO_BIN_DIR); }, path, "constructor");
  expect_held([&] { tarno_model second(dotted, TARNO_BIN_DIR); }, dotted, "other spelling");
  auto second = std::make_unique<tarno_model>(other, TARNO_BIN_DIR);
  expect_held([&] { second->initialize(path); }, path, "initialize");
  expect_held([&] { second->new_tarno_case(path); }, path, "new case");
  // The refusals changed nothing: each model keeps its own case.
  EXPECT_EQ(node_comment(*second), "other");
  EXPECT_EQ(second->get_case_path(), other);
  first->save_model_input();

  // Closed, the first lets the case go; opening it again needs it back.
  first->close();
  second->initialize(path);
  EXPECT_EQ(second->get_all_components().size(), 1U);
  expect_held([&] { first->save_model_input(); }, path, "save after close");
  expect_held([&] { first->reload_input(); }, path, "reload after close");

  // Destroyed, the second lets it go too; its pipe took a key of its own.
  second->add_component("Pipe", {1, 0});
  second->save_model_input();
  second.reset();
  first.reset();
  tarno_model third(path, TARNO_BIN_DIR);
  EXPECT_EQ(third.get_all_components().size(), 2U);
}

// The engine holds the saved case open read-only while a new case is made at
// its path (the old file removed, the template copied): the new case must be
// read from the new file, not from the image the engine keeps alive.
TEST(TarnoModelSharing, ANewCaseUnderAHeldDescriptorReadsTheTemplate) {
  temp_case_dir dir;
  const std::string path = make_case(dir, "net.tri", "old");
  vobex_file engine(path);
  engine.open('r');
  tarno_model model(dir.path() + "other.tri", TARNO_BIN_DIR);
  model.new_tarno_case(path);
  EXPECT_TRUE(model.get_all_nodes().empty());
  model.add_node("Hydraulic node", {0, 0}).set_comment("new");
  model.save_model_input();
  engine.close();
  model.close();
  tarno_model reopened(path, TARNO_BIN_DIR);
  EXPECT_EQ(node_comment(reopened), "new");
}

// Another process saves over the case while a model holds it (its save is a
// rename of a new file): the model's save must not write its stale image over
// the new file; it fails naming the file and keeps its items in memory.
TEST(TarnoModelSharing, ASaveOverAFileReplacedByAnotherProcessFailsAndLeavesIt) {
  temp_case_dir dir;
  const std::string path = make_case(dir, "net.tri", "ours");
  const std::string theirs = make_case(dir, "theirs.tri", "theirs");
  auto model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  model->get_all_nodes().front()->set_comment("edited");

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    _exit(std::rename(theirs.c_str(), path.c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  try {
    model->save_model_input();
    ADD_FAILURE() << "no exception";
  } catch (const vobex_exception& error) {
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("was replaced on disk"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(node_comment(*model), "edited");
  model.reset();
  tarno_model reopened(path, TARNO_BIN_DIR);
  EXPECT_EQ(node_comment(reopened), "theirs");
}

}  // namespace
