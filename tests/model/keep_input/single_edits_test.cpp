// One change to a saved item is enough for the next save to write it: every
// setter whose field the case file keeps, alone on an item read from the file,
// survives a save and a reopen.

#include <functional>

#include "keep_input_support.h"

namespace {

using namespace keep_input;

// Order matters: item_of indexes keys by this value, and SetUp lists the keys as pipe, PID
// controller, node, signal line, valve, so pipe is 0 and valve is 4. Reordering either list makes
// item_of fetch the wrong key.
enum class kind { pipe, control, node, line, valve };

// apply runs on an item read from the saved case before the next save; check runs on the same item
// read again from the reopened file.
struct single_edit {
  const char* name;
  kind on;
  std::function<void(tarno_item&)> apply;
  std::function<void(tarno_item&)> check;
};

// Throws std::bad_cast on a node or line, so component_edits is built only for the pipe and
// control kinds.
tarno_component& component(tarno_item& item) {
  return dynamic_cast<tarno_component&>(item);
}

void expect_keywords(tarno_item& item, std::vector<std::string> expected) {
  EXPECT_EQ(item.get_keywords(), expected);
}

// Edits that every kind of item takes.
std::vector<single_edit> item_edits(kind on) {
  // These rely on SetUp's keywords a and b. Removing a leaves {"b"}, and "c d" is appended after
  // them, so its blank must survive the quoting in the file.
  return {
      {"remove_keyword", on, [](tarno_item& i) { i.remove_keyword("a"); },
       [](tarno_item& i) { expect_keywords(i, {"b"}); }},
      {"clear_keywords", on, [](tarno_item& i) { i.clear_keywords(); },
       [](tarno_item& i) { expect_keywords(i, {}); }},
      {"add_keyword", on, [](tarno_item& i) { i.add_keyword("c d"); },
       [](tarno_item& i) {
         expect_keywords(i, {"a", "b", "c d"});
       }},
      {"set_comment", on, [](tarno_item& i) { i.set_comment("note"); },
       [](tarno_item& i) { EXPECT_EQ(i.get_comment(), "note"); }},
      {"set_user_name", on, [](tarno_item& i) { i.set_user_name("ann"); },
       [](tarno_item& i) { EXPECT_EQ(i.get_user_name(), "ann"); }},
      {"set_date_mod", on, [](tarno_item& i) { i.set_date_mod("2026-MAR-04 05:06"); },
       [](tarno_item& i) { EXPECT_EQ(i.get_date_mod(), "2026-MAR-04 05:06"); }},
      {"set_name", on, [](tarno_item& i) { i.set_name("renamed"); },
       [](tarno_item& i) { EXPECT_EQ(i.get_name(), "renamed"); }},
      {"set_disused", on, [](tarno_item& i) { i.set_disused(true); },
       [](tarno_item& i) { EXPECT_TRUE(i.is_disused()); }},
  };
}

// Only pipe and control items get these edits; the node and line are not components.
std::vector<single_edit> component_edits(kind on) {
  return {
      {"set_angle", on, [](tarno_item& i) { component(i).set_angle(1.25F); },
       [](tarno_item& i) { EXPECT_EQ(component(i).get_angle_rad(), 1.25F); }},
      {"set_flipped", on, [](tarno_item& i) { component(i).set_flipped(true); },
       [](tarno_item& i) { EXPECT_TRUE(component(i).get_is_flipped()); }},
      {"set_ref_id", on, [](tarno_item& i) { i.set_ref_id("ref 9"); },
       [](tarno_item& i) { EXPECT_EQ(i.get_ref_id(), "ref 9"); }},
      {"set_sequence_number", on, [](tarno_item& i) { i.set_sequence_number(42); },
       [](tarno_item& i) { EXPECT_EQ(i.get_sequence_number(), 42); }},
  };
}

// 8 item edits on 4 kinds, 4 component edits on 2 kinds, 3 single edits and 3 positions give 46
// cases, each run on its own copy of the case.
std::vector<single_edit> all_edits() {
  std::vector<single_edit> edits;
  for (kind on : {kind::pipe, kind::control, kind::node, kind::line}) {
    for (single_edit& edit : item_edits(on)) {
      edits.push_back(std::move(edit));
    }
  }
  for (kind on : {kind::pipe, kind::control}) {
    for (single_edit& edit : component_edits(on)) {
      edits.push_back(std::move(edit));
    }
  }
  edits.push_back({"set_model_name", kind::pipe, [](tarno_item& i) { i.set_model_name("m2"); },
                   [](tarno_item& i) { EXPECT_EQ(i.get_model_name(), "m2"); }});
  edits.push_back({"set_material_name", kind::pipe,
                   [](tarno_item& i) { i.set_material_name("steel"); },
                   [](tarno_item& i) { EXPECT_EQ(i.get_material_name(), "steel"); }});
  // The valve is the one item without keywords a and b. This is the only edit aimed at it.
  edits.push_back({"set_use_action_table", kind::valve,
                   [](tarno_item& i) { i.set_use_action_table(true); },
                   [](tarno_item& i) { EXPECT_TRUE(i.is_action_table_used()); }});
  // The signal line gets no set_position edit.
  for (kind on : {kind::pipe, kind::control, kind::node}) {
    edits.push_back({"set_position", on,
                     [](tarno_item& i) {
                       i.set_position({3.5F, -4.0F});
                     },
                     [](tarno_item& i) {
                       EXPECT_EQ(i.get_position(), (std::vector<float>{3.5F, -4.0F}));
                     }});
  }
  return edits;
}

const char* kind_name(kind on) {
  switch (on) {
    case kind::pipe:
      return "pipe";
    case kind::control:
      return "control";
    case kind::node:
      return "node";
    case kind::line:
      return "line";
    case kind::valve:
      return "valve";
  }
  // Reached only by a value outside the enum; it keeps the trace text valid.
  return "";
}

class SingleEdits : public ::testing::Test {
 protected:
  // A saved case with one item of each kind, each holding keywords a and b.
  void SetUp() override {
    base = dir.path() + "base.tri";
    std::unique_ptr<tarno_model> model = open_case(base);
    tarno_component& pipe = model->add_component("Pipe", {0, 0});
    tarno_component& valve = model->add_component("Control valve", {10, 0});
    tarno_node& node = dynamic_cast<tarno_node&>(model->connect(pipe, 2, valve, 1));
    // The sensor and PID controller add a signal line to the case, so the line kind has an item to
    // edit.
    tarno_component& sensor = model->add_component("Sensor", {0, 10});
    tarno_component& pid = model->add_component("PID controller", {10, 10});
    model->connect(pipe, 1, sensor, 1);
    model->connect(sensor, 1, pid, 1);
    // If several lines feed the PID controller, the last one listed wins. With none, the ASSERT
    // stops SetUp before any key is read.
    tarno_sig_line* to_pid = nullptr;
    for (tarno_sig_line* line : model->get_all_signal_lines()) {
      if (line->get_input_component() == &pid) {
        to_pid = line;
      }
    }
    ASSERT_NE(to_pid, nullptr);
    tarno_sig_line& line = *to_pid;
    // The valve is left out on purpose: its only edit does not touch keywords.
    for (tarno_item* item : std::vector<tarno_item*>{&pipe, &pid, &node, &line}) {
      item->add_keyword("a");
      item->add_keyword("b");
    }
    // Same order as the kind enum, which item_of depends on.
    keys = {pipe.get_key_as_string(), pid.get_key_as_string(), node.get_key_as_string(),
            line.get_key_as_string(), valve.get_key_as_string()};
    model->save_model_input();
  }

  tarno_item& item_of(tarno_model& model, kind on) {
    // A new peer on each call. The returned reference points into the model's maps and is valid
    // only while that model lives.
    tarno_model_test_peer peer(model);
    const std::string& key = keys[static_cast<std::size_t>(on)];
    switch (on) {
      case kind::pipe:
        return peer.phys_comps().at(key);
      case kind::control:
        return peer.ctrl_comps().at(key);
      case kind::node:
        return peer.nodes().at(key);
      case kind::line:
        return peer.sig_lines().at(key);
      case kind::valve:
        return peer.phys_comps().at(key);
    }
    // Reached only by a kind outside the enum.
    throw std::logic_error("no kind");
  }

  temp_case_dir dir;
  std::string base;
  std::vector<std::string> keys;
};

TEST_F(SingleEdits, EachAloneSurvivesASaveAndAReopen) {
  int n = 0;
  for (const single_edit& edit : all_edits()) {
    SCOPED_TRACE(std::string(edit.name) + " on the " + kind_name(edit.on));
    // Numbered files (edit1.tri, edit2.tri, …) keep one edit from seeing another's result.
    const std::string path = dir.path() + "edit" + std::to_string(++n) + ".tri";
    std::filesystem::copy_file(base, path);
    {
      std::unique_ptr<tarno_model> model = open_case(path);
      tarno_item& item = item_of(*model, edit.on);
      // The item must come from the file, not be new, so the save has to write a change to an item
      // that already exists.
      ASSERT_FALSE(item.is_new());
      edit.apply(item);
      // Without this mark the save could skip the item, and check would then fail after the
      // reopen.
      EXPECT_TRUE(item.is_modified());
      model->save_model_input();
    }
    // The inner scope has already destroyed the editing model, so this fresh model reads only what
    // the save put on disk.
    std::unique_ptr<tarno_model> opened = open_case(path);
    edit.check(item_of(*opened, edit.on));
  }
}

// Setting what an item already holds is no change.
TEST_F(SingleEdits, SettingTheSameValueMarksNothing) {
  std::unique_ptr<tarno_model> model = open_case(base);
  tarno_component& pipe = component(item_of(*model, kind::pipe));
  pipe.set_angle(pipe.get_angle_rad());
  pipe.set_flipped(pipe.get_is_flipped());
  EXPECT_FALSE(pipe.is_modified());
  tarno_item& node = item_of(*model, kind::node);
  // Keywords are emptied and the mark is cleared first, so the second clear_keywords is a true
  // no-op on an empty list.
  node.clear_keywords();
  node.reset_modified();
  node.clear_keywords();
  EXPECT_FALSE(node.is_modified());
}

}  // namespace
