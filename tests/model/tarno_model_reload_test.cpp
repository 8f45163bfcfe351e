// reload_input after another writer's save, as a script goes on after its
// save was refused: the reload takes the other's file only once it has read
// all of it, keeps the items this model made and never saved, and fails with
// nothing changed (the refusal standing) where it cannot merge, or where a
// read fails at a system call, once or from it on.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/syscall_faults/syscall_faults_control.h"
#include "file_access/vobex_exception.h"
#include "model/case_file_io.h"
#include "model/case_life/case_claims.h"
#include "tarno_model_test_support.h"

namespace {

const std::string replaced = "was replaced on disk since it was read";

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What a model holds: per component its key, length, comment, nodes and
// whether it is new; the nodes by key.
std::string summary(tarno_model& model) {
  std::map<std::string, std::string> lines;
  for (tarno_component* component : model.get_all_components()) {
    std::string& line = lines[component->get_complete_name_spec()];
    line = component->get_key_as_string() + " '" + component->get_comment() + "'";
    if (component->contains_property("Length")) {
      line += " L=" + std::to_string(component->get_property("Length").get_scalar_float());
    }
    for (const auto& [point, node] : component->get_node_records()) {
      line += " " + std::to_string(point) + ":" + node->get_key_as_string();
    }
    line += component->is_new() ? " new" : "";
  }
  for (tarno_node* node : model.get_all_nodes()) {
    lines["node " + node->get_key_as_string()] =
        std::to_string(node->get_connected_components().size()) + (node->is_new() ? " new" : "");
  }
  std::string text;
  for (const auto& [name, line] : lines) {
    text += name + " " + line + "\n";
  }
  return text;
}

// The keys of the physical components the file holds, deleted ones left out.
std::vector<std::string> component_keys(const std::string& path) {
  vobex_file file(path);
  file.open('r');
  std::vector<std::string> keys = case_io::read_texts(file, "H_COMPONENTS", "H_comp_key",
                                                      case_io::cell_count(file, "H_COMPONENTS"));
  file.close();
  std::erase(keys, std::string("Free"));
  return keys;
}

void expect_unique_keys(const std::string& path, std::size_t count) {
  std::vector<std::string> keys = component_keys(path);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys.size(), count);
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

float length(tarno_model& model, const std::string& name) {
  return model.get_component(name).get_property("Length").get_scalar_float();
}

// Three nodes; pipe P A between the first two, P B between the last two.
void make_case(const std::string& path) {
  tarno_model model(path, TARNO_BIN_DIR);
  tarno_node& n1 = model.add_node("Hydraulic node", {0, 0});
  tarno_node& n2 = model.add_node("Hydraulic node", {100, 0});
  tarno_node& n3 = model.add_node("Hydraulic node", {200, 0});
  tarno_component& a = model.add_component("Pipe", {50, 0}, "A");
  tarno_component& b = model.add_component("Pipe", {150, 0}, "B");
  model.connect(a, 1, n1);
  model.connect(a, 2, n2);
  model.connect(b, 1, n2);
  model.connect(b, 2, n3);
  a.get_property("Length").set_scalar(100.0F);
  b.get_property("Length").set_scalar(100.0F);
  model.save_model_input();
}

// The node at the far end of P B.
std::string last_node(tarno_model& model) {
  return model.get_component("P B").get_connected_node(2).get_complete_name_spec();
}

enum class writer { same_process, other_process };

// The other writer opens the case, edits and saves it: in this process once
// the model has let the case go (close), or in a child process while the
// model holds it open.
void save_by_other(const std::string& path, tarno_model& model, writer where,
                   const std::function<void(tarno_model&)>& edit) {
  const auto save = [&] {
    tarno_model other(path, TARNO_BIN_DIR);
    edit(other);
    other.save_model_input();
  };
  if (where == writer::same_process) {
    model.close();
    save();
    return;
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    try {
      // A process of its own holds none of this process's cases.
      case_claims::release(&model);
      save();
    } catch (...) {
      code = 1;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Deletes P A and adds P Q of Length 999.
void delete_a_add_q(tarno_model& other) {
  other.delete_component(other.get_component("P A"));
  tarno_component& q = other.add_component("Pipe", {50, 10}, "Q");
  q.get_property("Length").set_scalar(999.0F);
}

// Deletes P B, adds P Q of Length 999, comments P A.
void delete_b_add_q(tarno_model& other) {
  other.delete_component(other.get_component("P B"));
  tarno_component& q = other.add_component("Pipe", {50, 10}, "Q");
  q.get_property("Length").set_scalar(999.0F);
  other.get_component("P A").set_comment("by other");
}

void expect_refused(tarno_model& model, const std::string& step) {
  const std::string error = failure_of([&] { model.save_model_input(); });
  EXPECT_TRUE(contains(error, replaced)) << step << ": " << error;
}

class TarnoModelReload : public ::testing::TestWithParam<writer> {
 protected:
  void SetUp() override { make_case(path); }

  temp_case_dir dir;
  std::string path = dir.path() + "net.tri";
};

// A reload that failed part-way had taken the other's file as the model's and
// lifted the refusal: the next save wrote P A over the other's P Q.
TEST_P(TarnoModelReload, AReloadThatCannotMergeChangesNothingAndTheSaveStaysRefused) {
  auto a = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  a->get_component("P A").get_property("Length").set_scalar(200.0F);
  save_by_other(path, *a, GetParam(), delete_a_add_q);
  expect_refused(*a, "before the reload");
  const std::string before = summary(*a);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string error = failure_of([&] { a->reload_input(); });
    EXPECT_TRUE(contains(error, "P A - H")) << error;
    EXPECT_TRUE(contains(error, "deleted from " + path)) << error;
    EXPECT_EQ(summary(*a), before);
    expect_refused(*a, "after a failed reload");
  }
  // Read apart from the model, the case is the other's.
  const std::vector<std::string> others = component_keys(path);
  EXPECT_EQ(others.size(), 2U);
  EXPECT_EQ(std::count(others.begin(), others.end(), a->get_component("P A").get_key_as_string()),
            0);
  // The way on: drop the item the other deleted, then read the case again.
  a->delete_component(a->get_component("P A"));
  a->reload_input();
  EXPECT_EQ(length(*a, "P Q"), 999.0F);
  a->get_component("P Q").set_comment("by A");
  a->save_model_input();
  a.reset();
  expect_unique_keys(path, 2);
  tarno_model fresh(path, TARNO_BIN_DIR);
  EXPECT_FALSE(fresh.component_exists("P A"));
  EXPECT_EQ(fresh.get_component("P Q").get_comment(), "by A");
  EXPECT_EQ(length(fresh, "P Q"), 999.0F);
}

// A reload failed for every item made and not yet saved, so that after a
// refused save the only way on dropped every edit.
TEST_P(TarnoModelReload, AReloadKeepsNewItemsAndTakesTheOthersAdditionsAndDeletions) {
  auto a = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  const std::string n3 = last_node(*a);
  tarno_component& n = a->add_component("Pipe", {250, 0}, "N");
  n.get_property("Length").set_scalar(42.0F);
  a->connect(n, 1, a->get_node(n3));
  save_by_other(path, *a, GetParam(), delete_b_add_q);
  expect_refused(*a, "before the reload");
  a->reload_input();
  // Both took the next key: the one never saved takes another.
  EXPECT_NE(a->get_component("P N").get_key_as_string(),
            a->get_component("P Q").get_key_as_string());
  EXPECT_TRUE(a->get_component("P N").is_new());
  EXPECT_EQ(length(*a, "P N"), 42.0F);
  EXPECT_EQ(a->get_component("P N").get_connected_node(1).get_complete_name_spec(), n3);
  EXPECT_FALSE(a->component_exists("P B"));
  EXPECT_EQ(length(*a, "P Q"), 999.0F);
  EXPECT_FALSE(a->get_component("P Q").is_new());
  EXPECT_EQ(a->get_component("P A").get_comment(), "by other");
  EXPECT_EQ(a->get_node(n3).get_connected_components().size(), 1U);
  a->save_model_input();
  const std::string saved = summary(*a);
  a.reset();
  expect_unique_keys(path, 3);
  tarno_model fresh(path, TARNO_BIN_DIR);
  EXPECT_EQ(length(fresh, "P N"), 42.0F);
  EXPECT_EQ(length(fresh, "P Q"), 999.0F);
  EXPECT_EQ(fresh.get_component("P A").get_comment(), "by other");
  EXPECT_EQ(fresh.get_component("P N").get_connected_node(1).get_complete_name_spec(), n3);
  EXPECT_EQ(summary(fresh), saved);
}

INSTANTIATE_TEST_SUITE_P(Writers, TarnoModelReload,
                         ::testing::Values(writer::same_process, writer::other_process),
                         [](const auto& info) {
                           return info.param == writer::same_process ? std::string("OneProcess")
                                                                     : std::string("TwoProcesses");
                         });

// Without another writer: the new items keep their values and stay new, the
// others' input is read again.
TEST(TarnoModelReloadAlone, NewItemsSurviveAReloadAndTheNextSave) {
  temp_case_dir dir;
  const std::string path = dir.path() + "net.tri";
  make_case(path);
  tarno_model a(path, TARNO_BIN_DIR);
  tarno_node& node = a.add_node("Hydraulic node", {300, 0});
  tarno_component& unsaved = a.add_component("Pipe", {250, 0}, "unsaved");
  unsaved.get_property("Length").set_scalar(42.0F);
  a.connect(unsaved, 1, a.get_node(last_node(a)));
  a.connect(unsaved, 2, node);
  tarno_component& control = a.add_component("PID controller", {3, 3}, "C");
  a.get_component("P A").get_property("Length").set_scalar(300.0F);
  a.reload_input();
  EXPECT_EQ(length(a, "P A"), 100.0F);
  EXPECT_EQ(length(a, "P unsaved"), 42.0F);
  EXPECT_TRUE(a.get_component("P unsaved").is_new());
  EXPECT_TRUE(control.is_new());
  EXPECT_TRUE(a.is_modified());
  a.save_model_input();
  const std::string saved = summary(a);
  a.close();
  tarno_model fresh(path, TARNO_BIN_DIR);
  EXPECT_EQ(summary(fresh), saved);
  EXPECT_EQ(length(fresh, "P unsaved"), 42.0F);
  EXPECT_EQ(fresh.get_component("P unsaved").get_connected_node(2).get_key_as_string(),
            node.get_key_as_string());
}

// The other's save adds a control valve on a node, a controller steering it
// through a signal line and a sensor on P A feeding the controller: the
// reload takes all of them, joined to this model's own objects, and the
// save after it keeps them.
TEST(TarnoModelReloadAlone, AnothersControlItemsAndLinesComeInJoined) {
  temp_case_dir dir;
  const std::string path = dir.path() + "net.tri";
  make_case(path);
  tarno_model a(path, TARNO_BIN_DIR);
  tarno_component& mine = a.add_component("Pipe", {250, 0}, "N");
  const std::string n3 = last_node(a);
  a.close();
  std::string valve_key, controller_key, sensor_key;
  {
    tarno_model other(path, TARNO_BIN_DIR);
    tarno_component& valve = other.add_component("Control valve", {150, 10}, "V");
    other.connect(valve, 1, other.get_node(n3));
    tarno_component& controller = other.add_component("PID controller", {150, 50}, "C");
    tarno_component& sensor = other.add_component("Sensor", {50, 50}, "S");
    other.connect(controller, 1, valve, 3);
    other.connect(other.get_component("P A"), 1, sensor, 1);
    other.connect(sensor, 1, controller, 1);
    valve_key = valve.get_key_as_string();
    controller_key = controller.get_key_as_string();
    sensor_key = sensor.get_key_as_string();
    other.save_model_input();
  }
  a.reload_input();
  tarno_model_test_peer peer(a);
  tarno_component& valve = peer.phys_comps().at(valve_key);
  tarno_component& controller = peer.ctrl_comps().at(controller_key);
  ASSERT_EQ(peer.sig_lines().size(), 3U);
  for (auto& [key, line] : peer.sig_lines()) {
    for (tarno_component* end : {line.get_output_component(), line.get_input_component()}) {
      ASSERT_NE(end, nullptr) << key;
      EXPECT_TRUE(a.component_exists(*end) || peer.ctrl_comps().contains(end->get_key_as_string()))
          << key;
    }
  }
  EXPECT_EQ(&valve.get_connected_node(1), &a.get_node(n3));
  EXPECT_EQ(valve.get_connected_sigline(3, true).front()->get_output_component(), &controller);
  EXPECT_TRUE(peer.ctrl_comps().at(sensor_key).is_sigline_connected(1, true));
  EXPECT_TRUE(mine.is_new());
  a.save_model_input();
  a.close();
  tarno_model fresh(path, TARNO_BIN_DIR);
  tarno_model_test_peer reopened(fresh);
  EXPECT_EQ(reopened.sig_lines().size(), 3U);
  EXPECT_EQ(reopened.phys_comps().at(valve_key).get_connected_sigline(3, true).size(), 1U);
  EXPECT_TRUE(fresh.component_exists("P N"));
}

// Two items of one complete name would let a lookup by name find either: a
// new item named as one of the other's refuses the reload, with nothing
// changed, until it is dropped.
TEST(TarnoModelReloadAlone, ANewItemNamedAsOneOfTheOthersRefusesTheReload) {
  temp_case_dir dir;
  const std::string path = dir.path() + "net.tri";
  make_case(path);
  tarno_model a(path, TARNO_BIN_DIR);
  a.add_component("Pipe", {250, 0}, "Q").get_property("Length").set_scalar(1.0F);
  a.close();
  save_by_other(path, a, writer::same_process, delete_b_add_q);
  const std::string before = summary(a);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string error = failure_of([&] { a.reload_input(); });
    EXPECT_TRUE(contains(error, "P Q - H")) << error;
    EXPECT_TRUE(contains(error, "has the name of an item that another save stored")) << error;
    EXPECT_EQ(summary(a), before);
    expect_refused(a, "after the refused reload");
  }
  a.delete_component(a.get_component("P Q"));
  a.reload_input();
  EXPECT_EQ(length(a, "P Q"), 999.0F);
  EXPECT_FALSE(a.component_exists("P B"));
}

// Every system call of a reload over another's save fails in turn, once or
// from it on: a failed reload leaves the model as it was and the save
// refused; the reload called again once the calls work takes the file.
class TarnoModelReloadFaults : public ::testing::TestWithParam<bool> {
 protected:
  struct scene {
    temp_case_dir dir;
    std::string path = dir.path() + "net.tri";
    std::unique_ptr<tarno_model> a;
  };

  static std::unique_ptr<scene> refused_scene() {
    auto s = std::make_unique<scene>();
    make_case(s->path);
    s->a = std::make_unique<tarno_model>(s->path, TARNO_BIN_DIR);
    s->a->add_component("Pipe", {250, 0}, "N").get_property("Length").set_scalar(42.0F);
    save_by_other(s->path, *s->a, writer::same_process, delete_b_add_q);
    expect_refused(*s->a, "set up");
    return s;
  }

  syscall_faults::control faults;
};

TEST_P(TarnoModelReloadFaults, AFailedReloadChangesNothingAndTheNextOneTakesTheFile) {
  ASSERT_TRUE(faults.loaded()) << "run with libsyscall_faults.so in LD_PRELOAD (ctest sets it)";
  int calls = 0;
  {
    auto s = refused_scene();
    faults.count();
    s->a->reload_input();
    faults.disarm();
    calls = faults.counted();
  }
  ASSERT_GT(calls, 3);
  int failed = 0;
  for (int n = 1; n <= calls; ++n) {
    SCOPED_TRACE("call " + std::to_string(n) + " (" + faults.call_name(n) + ")");
    auto s = refused_scene();
    const std::string before = summary(*s->a);
    faults.arm(SYSCALL_FAULTS_ALL, n, GetParam());
    const std::string error = failure_of([&] { s->a->reload_input(); });
    faults.disarm();
    if (error != "no error") {
      ++failed;
      EXPECT_EQ(summary(*s->a), before) << error;
      // Closed before, the model holds no claim after it either.
      EXPECT_EQ(failure_of([&] { tarno_model other(s->path, TARNO_BIN_DIR); }), "no error");
      expect_refused(*s->a, "after the failed reload");
      s->a->reload_input();
    }
    EXPECT_FALSE(s->a->component_exists("P B"));
    EXPECT_EQ(length(*s->a, "P Q"), 999.0F);
    EXPECT_TRUE(s->a->get_component("P N").is_new());
    s->a->save_model_input();
    s->a.reset();
    expect_unique_keys(s->path, 3);
    tarno_model fresh(s->path, TARNO_BIN_DIR);
    EXPECT_EQ(length(fresh, "P N"), 42.0F);
    EXPECT_EQ(length(fresh, "P Q"), 999.0F);
  }
  EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(OnceAndLasting, TarnoModelReloadFaults, ::testing::Bool(),
                         [](const auto& info) {
                           return info.param ? std::string("Lasting") : std::string("Once");
                         });

}  // namespace
