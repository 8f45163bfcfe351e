// Modified state across the layers: every kind of edit makes the item (where
// its kind counts) and the case report modified, the save writes it, and
// afterwards neither reports modified, also after a reopen; a failed save
// keeps the state until a save succeeds.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vobex/vobex_testing.h>

#include "file_access/vobex_exception.h"
#include "tarno_model_test_support.h"

namespace {

// The items of the saved case, found again by key in any model of it.
struct case_items {
  // These are references into the model they were found in, so a case_items is only usable while
  // that model object lives.
  tarno_component& pipe;
  tarno_node& node;
  tarno_component& pid;
};

// SetUp saves a case with one pipe, one node and one PID controller, the pipe's port 1 joined to
// the node, and keeps the three keys so that every later model of the file can find the same items
// again.
class ModifiedState : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.path() + "state.tri";
    tarno_model model(path, TARNO_BIN_DIR);
    tarno_component& pipe = model.add_component("Pipe", {0, 0});
    tarno_node& node = model.add_node("Hydraulic node", {1, 0});
    tarno_component& pid = model.add_component("PID controller", {2, 0});
    model.connect(pipe, 1, node);
    pipe_key = pipe.get_key_as_string();
    node_key = node.get_key_as_string();
    pid_key = pid.get_key_as_string();
    // The save writes the case to the file, so each open() after it reads these three items back.
    model.save_model_input();
  }

  std::unique_ptr<tarno_model> open() { return std::make_unique<tarno_model>(path, TARNO_BIN_DIR); }

  // Each call looks the keys up again in the given model through the test peer; at() throws
  // std::out_of_range if a key is not in that model.
  case_items items(tarno_model& model) {
    tarno_model_test_peer peer(model);
    return {peer.phys_comps().at(pipe_key), peer.nodes().at(node_key),
            peer.ctrl_comps().at(pid_key)};
  }

  temp_case_dir dir;
  std::string path;
  std::string pipe_key;
  std::string node_key;
  std::string pid_key;
};

// One kind of edit: apply changes one item and returns that item, so the test can read its own
// flag, and check reads the value back from a reopened model to show the save wrote it.
struct edit {
  const char* name;
  // Whether the edited item itself reports modified (input values of nodes
  // and control components do not count for their item).
  bool item_reports;
  std::function<tarno_item&(case_items&)> apply;
  std::function<void(case_items&)> check;
};

// The property is taken by value, so the caller gets back a separate copy with the new scalar; the
// assignment through operator[] then stores that copy in place of the held one.
tarno_property copy_with(tarno_property property, float value) {
  property.set_scalar(value);
  return property;
}

// Built once on the first call; the returned reference stays valid for the rest of the test
// binary.
const std::vector<edit>& edits() {
  static const std::vector<edit> all = {
      {"pipe scalar", true,
       [](case_items& c) -> tarno_item& {
         c.pipe.get_property("Inner diameter").set_scalar(0.25F);
         return c.pipe;
       },
       [](case_items& c) {
         EXPECT_FLOAT_EQ(c.pipe.get_property("Inner diameter").get_scalar_float(), 0.25F);
       }},
      {"pipe choice", true,
       [](case_items& c) -> tarno_item& {
         c.pipe.get_property("Geometry input").set_scalar(std::string("l-h"));
         return c.pipe;
       },
       [](case_items& c) {
         EXPECT_EQ(c.pipe.get_property("Geometry input").get_scalar_str(), "l-h");
       }},
      {"pipe table column", true,
       [](case_items& c) -> tarno_item& {
         tarno_table& profile = c.pipe.get_property("Profile").get_table();
         profile.set_float_column("X-distance", {0.0F, 50.0F});
         profile.set_float_column("Height", {1.0F, 3.0F});
         return c.pipe;
       },
       [](case_items& c) {
         EXPECT_EQ(c.pipe.get_property("Profile").get_table().get_float_column("Height"),
                   (std::vector<float>{1.0F, 3.0F}));
       }},
      {"pipe property assigned", true,
       [](case_items& c) -> tarno_item& {
         c.pipe["Inner diameter"] = copy_with(c.pipe.get_property("Inner diameter"), 0.4F);
         return c.pipe;
       },
       [](case_items& c) {
         EXPECT_FLOAT_EQ(c.pipe.get_property("Inner diameter").get_scalar_float(), 0.4F);
       }},
      {"pipe property through the list of all", true,
       [](case_items& c) -> tarno_item& {
         // The edit goes through the pointers of the full property list, not through get_property,
         // and the pipe must still report it.
         for (tarno_property* property : c.pipe.get_all_properties()) {
           if (property->get_description() == "Inner diameter") {
             property->set_scalar(0.45F);
           }
         }
         return c.pipe;
       },
       [](case_items& c) {
         EXPECT_FLOAT_EQ(c.pipe.get_property("Inner diameter").get_scalar_float(), 0.45F);
       }},
      {"pipe comment", true,
       [](case_items& c) -> tarno_item& {
         c.pipe.set_comment("edited");
         return c.pipe;
       },
       [](case_items& c) { EXPECT_EQ(c.pipe.get_comment(), "edited"); }},
      {"pipe keyword", true,
       [](case_items& c) -> tarno_item& {
         c.pipe.add_keyword("main");
         return c.pipe;
       },
       [](case_items& c) { EXPECT_EQ(c.pipe.get_keywords(), std::vector<std::string>{"main"}); }},
      {"pipe disused", true,
       [](case_items& c) -> tarno_item& {
         c.pipe.set_disused(true);
         return c.pipe;
       },
       [](case_items& c) { EXPECT_TRUE(c.pipe.is_disused()); }},
      {"node scalar", false,
       [](case_items& c) -> tarno_item& {
         // A node's input value leaves the node unmodified (item_reports false), so the test
         // checks only that the save writes it.
         c.node.get_property("Elevation").set_scalar(12.0F);
         return c.node;
       },
       [](case_items& c) {
         EXPECT_FLOAT_EQ(c.node.get_property("Elevation").get_scalar_float(), 12.0F);
       }},
      {"node comment", true,
       [](case_items& c) -> tarno_item& {
         c.node.set_comment("node note");
         return c.node;
       },
       [](case_items& c) { EXPECT_EQ(c.node.get_comment(), "node note"); }},
      {"control scalar", false,
       [](case_items& c) -> tarno_item& {
         // The same holds for a control component's input value.
         c.pid.get_property("Gain").set_scalar(3.5F);
         return c.pid;
       },
       [](case_items& c) { EXPECT_FLOAT_EQ(c.pid.get_property("Gain").get_scalar_float(), 3.5F); }},
      {"control comment", true,
       [](case_items& c) -> tarno_item& {
         c.pid.set_comment("pid note");
         return c.pid;
       },
       [](case_items& c) { EXPECT_EQ(c.pid.get_comment(), "pid note"); }},
  };
  return all;
}

TEST_F(ModifiedState, EveryEditIsReportedSavedAndThenClear) {
  // Each edit gets a freshly opened model, so no flag left by an earlier edit can be taken for
  // this one.
  for (const edit& change : edits()) {
    SCOPED_TRACE(change.name);
    std::unique_ptr<tarno_model> model = open();
    case_items before = items(*model);
    EXPECT_FALSE(model->is_modified());
    tarno_item& item = change.apply(before);
    // Both ways are checked: the node and control scalars must leave their item unmodified, and
    // all other edits must mark it.
    EXPECT_EQ(item.is_modified(), change.item_reports);
    // The model flag is only checked where the item reports; for the two scalar edits it is not
    // checked before the save.
    if (change.item_reports) {
      EXPECT_TRUE(model->is_modified());
    }
    model->save_model_input();
    // The item reference still points into the open model, so it shows that the save cleared the
    // item's own flag.
    EXPECT_FALSE(item.is_modified());
    EXPECT_FALSE(model->is_modified());

    model->close();
    std::unique_ptr<tarno_model> reopened = open();
    case_items after = items(*reopened);
    change.check(after);
    EXPECT_FALSE(reopened->is_modified());
    // After a reopen none of the three items is modified, whichever one was edited.
    EXPECT_FALSE(after.pipe.is_modified() || after.node.is_modified() || after.pid.is_modified());
    // Put the stored case back for the next edit.
    reopened.reset();
    // Both models are destroyed before SetUp writes the case file again.
    model.reset();
    SetUp();
  }
}

// References taken before a save are still bound to the same objects after it, so edits made
// through them later still reach the flags and the file.
TEST_F(ModifiedState, AReferenceHeldAcrossASaveStillReportsLaterEdits) {
  std::unique_ptr<tarno_model> model = open();
  // Each items() call gives new references into the same model; the temporary case_items goes but
  // the references stay valid.
  tarno_property& diameter = items(*model).pipe.get_property("Inner diameter");
  tarno_table& profile = items(*model).pipe.get_property("Profile").get_table();
  diameter.set_scalar(0.3F);
  model->save_model_input();
  ASSERT_FALSE(model->is_modified());

  diameter.set_scalar(0.35F);
  EXPECT_TRUE(items(*model).pipe.is_modified());
  model->save_model_input();
  // Only the profile table is edited here, so the model's flag must come from the table held
  // across the earlier saves.
  profile.set_float_column("Height", {2.0F});
  EXPECT_TRUE(model->is_modified());
  model->save_model_input();
  model->close();
  // The model made by open() lives until the end of this full expression, so the chain of
  // references is valid while it is read.
  EXPECT_FLOAT_EQ(items(*open()).pipe.get_property("Inner diameter").get_scalar_float(), 0.35F);
}

TEST_F(ModifiedState, AnAddedCopyAndItsSourceKeepTheirOwnState) {
  std::unique_ptr<tarno_model> model = open();
  tarno_component& source = items(*model).pipe;
  // The copy is added from the source item, and the save right after clears all flags, so the edit
  // below is the only change.
  tarno_component& copy = model->add_component(&source, {5, 5});
  model->save_model_input();
  copy.get_property("Inner diameter").set_scalar(0.6F);
  EXPECT_TRUE(copy.is_modified());
  // The copy's edit must not mark its source as modified.
  EXPECT_FALSE(source.is_modified());
  model->save_model_input();
  model->close();
  std::unique_ptr<tarno_model> reopened = open();
  tarno_model_test_peer peer(*reopened);
  EXPECT_FLOAT_EQ(peer.phys_comps()
                      .at(copy.get_key_as_string())
                      .get_property("Inner diameter")
                      .get_scalar_float(),
                  0.6F);
  // The source must not hold the copy's value 0.6 as a specified value.
  EXPECT_FALSE(items(*reopened).pipe.get_property("Inner diameter").get_spec_status() &&
               items(*reopened).pipe.get_property("Inner diameter").get_scalar_float() == 0.6F);
}

TEST_F(ModifiedState, AFailedSaveKeepsTheEditUntilASaveSucceeds) {
  std::unique_ptr<tarno_model> model = open();
  case_items c = items(*model);
  c.pipe.get_property("Inner diameter").set_scalar(0.22F);
  c.node.get_property("Elevation").set_scalar(4.0F);
  // The file library fails part-way through the save.
  vobex_test_fail_call(20);
  EXPECT_THROW(model->save_model_input(), vobex_exception);
  // With 0 the file library works again, so the next save runs as normal.
  vobex_test_fail_call(0);
  // The node's elevation edit does not mark the node, so only the pipe and the model are checked;
  // both edits must still reach the file after the second save.
  EXPECT_TRUE(c.pipe.is_modified());
  EXPECT_TRUE(model->is_modified());

  model->save_model_input();
  EXPECT_FALSE(model->is_modified());
  model->close();
  std::unique_ptr<tarno_model> reopened = open();
  case_items after = items(*reopened);
  // The values of the failed save are written by the save that succeeds.
  EXPECT_FLOAT_EQ(after.pipe.get_property("Inner diameter").get_scalar_float(), 0.22F);
  EXPECT_FLOAT_EQ(after.node.get_property("Elevation").get_scalar_float(), 4.0F);
  EXPECT_FALSE(reopened->is_modified());
}

}  // namespace
