// What a copy keeps besides the input values: the disused flag, comment,
// keywords, texts, angle and mirroring, for every copy form within one case
// and between cases, and both halves of a split disused pipe; through a
// save, a reopen in a fresh model and a run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tarno_model_edit_test_support.h"

namespace {

// Everything but the input values, key, name and position.
struct held {
  std::string comment;
  std::vector<std::string> keywords;
  std::string ref_id;
  std::string model_name;
  std::string material_name;
  float angle = 0.0F;
  bool flipped = false;
  bool disused = false;
  // Editing marks: a copy is a new item, made by no one yet.
  std::string user_name;
  std::string date_mod;
  int sequence = 0;
  bool operator==(const held&) const = default;
};

void PrintTo(const held& h, std::ostream* out) {
  *out << "{" << h.comment << "|" << h.keywords.size() << " keywords|" << h.ref_id << "|"
       << h.model_name << "|" << h.material_name << "|" << h.angle << "|" << h.flipped << "|"
       << h.disused << "|" << h.user_name << "|" << h.date_mod << "|" << h.sequence << "}";
}

held held_of(tarno_item& item) {
  held h;
  h.comment = item.get_comment();
  h.keywords = item.get_keywords();
  h.ref_id = item.get_ref_id();
  h.model_name = item.get_model_name();
  h.material_name = item.get_material_name();
  h.disused = item.is_disused();
  h.user_name = item.get_user_name();
  h.date_mod = item.get_date_mod();
  h.sequence = item.get_sequence_number();
  if (auto* component = dynamic_cast<tarno_component*>(&item); component != nullptr) {
    h.angle = component->get_angle_rad();
    h.flipped = component->get_is_flipped();
  }
  return h;
}

// What a copy of an item holding h holds.
held copied(held h) {
  h.user_name.clear();
  h.date_mod.clear();
  h.sequence = 0;
  return h;
}

// Nodes and lines have no reference id in the case file.
void mark(tarno_item& item, const std::string& tag, bool disused) {
  item.set_comment("comment of " + tag);
  item.add_keyword("route");
  item.add_keyword("with blank");
  item.set_user_name("maker");
  item.set_date_mod("2020-JAN-01 10:00");
  item.set_sequence_number(7);
  item.set_disused(disused);
}

void mark(tarno_component& component, const std::string& tag, bool disused) {
  mark(static_cast<tarno_item&>(component), tag, disused);
  component.set_ref_id("ref " + tag);
  if (component.get_item_type() == tarno_type::physical) {
    component.set_model_name("model " + tag);
  }
  if (component.is_pipe()) {
    component.set_material_name("steel " + tag);
  }
  component.set_angle(0.5F);
  component.set_flipped(true);
}

bool has_results(tarno_item& item) {
  try {
    return !item.get_property("Head").get_series(0).empty();
  } catch (const std::runtime_error&) {
    return false;
  }
}

// A copy expected in a case under a complete name, and what it holds.
struct expected_copy {
  tarno_model* owner;
  std::string name;
  held holds;
};

class TarnoModelCopyKeeps : public edit_test::edit_case {
 public:
  // Nodes A, B, C, E; pipe P 1 from A to B and check valve CV 1 from B to C
  // in use; pipe P D from C to E disused; a controller steering a control
  // valve over a disused line. The pipes, node C, the controller and the
  // line carry every text.
  void build() {
    tarno_node& a = model->add_node("Hydraulic node", {0.0F, 0.0F});
    tarno_node& b = model->add_node("Hydraulic node", {100.0F, 0.0F});
    c = &model->add_node("Hydraulic node", {200.0F, 0.0F});
    tarno_node& e = model->add_node("Hydraulic node", {300.0F, 0.0F});
    in_use = &model->add_component("Pipe", {50.0F, 0.0F}, "1");
    model->connect(*in_use, 1, a);
    model->connect(*in_use, 2, b);
    tarno_component& valve = model->add_component("Check valve", {150.0F, 0.0F}, "1");
    model->connect(valve, 1, b);
    model->connect(valve, 2, *c);
    disused = &model->add_component("Pipe", {250.0F, 0.0F}, "D");
    model->connect(*disused, 1, *c);
    model->connect(*disused, 2, e);
    for (tarno_component* pipe : {in_use, disused}) {
      pipe->get_property("Length").set_scalar(100.0F);
      pipe->get_property("Inner diameter").set_scalar(0.5F);
    }
    mark(*in_use, "1", false);
    mark(*disused, "D", true);
    mark(*c, "C", false);
    controller = &model->add_component("PID controller", {150.0F, 50.0F}, "C");
    mark(*controller, "PID", false);
    tarno_component& steered = model->add_component("Control valve", {170.0F, 20.0F}, "V");
    line = &dynamic_cast<tarno_sig_line&>(model->connect(*controller, 1, steered, 3));
    mark(*line, "line", true);
  }

  // Every expected copy is found under its name and holds what it should.
  void expect_held(const std::vector<expected_copy>& copies) {
    for (const expected_copy& copy : copies) {
      SCOPED_TRACE(copy.name);
      EXPECT_EQ(held_of(find(*copy.owner, copy.name)), copy.holds);
    }
  }

  static tarno_item& find(tarno_model& owner, const std::string& name) {
    for (tarno_sig_line* found : owner.get_all_signal_lines()) {
      if (found->get_complete_name_spec() == name) {
        return *found;
      }
    }
    for (tarno_node* found : owner.get_all_nodes()) {
      if (found->get_complete_name_spec() == name) {
        return *found;
      }
    }
    return owner.get_component(name);
  }

  tarno_node* c = nullptr;
  tarno_component* in_use = nullptr;
  tarno_component* disused = nullptr;
  tarno_component* controller = nullptr;
  tarno_sig_line* line = nullptr;
};

TEST_F(TarnoModelCopyKeeps, EveryCopyFormWithinAndBetweenCasesThroughASaveAReopenAndARun) {
  build();
  std::unique_ptr<tarno_model> single = other_case("single.tri");
  std::unique_ptr<tarno_model> whole = other_case("whole.tri");
  const held pipe_d = copied(held_of(*disused));
  const held pipe_1 = copied(held_of(*in_use));
  const held node_c = copied(held_of(*c));
  const held pid = copied(held_of(*controller));
  const held line_held = copied(held_of(*line));
  const std::string node_copy = c->get_complete_name_spec() + "_1";

  // Within the case and into another one, component by component; then a
  // whole case into a third.
  model->add_component(disused, {250.0F, 100.0F});
  model->add_node(c, {200.0F, 100.0F});
  model->add_component(controller, {150.0F, 150.0F});
  single->add_component(disused, {250.0F, 100.0F});
  single->add_node(c, {200.0F, 100.0F});
  whole->copy_all_from_model(*model);
  // The Parts' names and positions stay.
  EXPECT_EQ(model->get_component("P D_0").get_position(), (std::vector<float>{250.0F, 100.0F}));
  EXPECT_EQ(single->get_component("P D").get_position(), (std::vector<float>{250.0F, 100.0F}));
  EXPECT_EQ(whole->get_component("P D").get_position(), (std::vector<float>{250.0F, -10.0F}));
  std::vector<tarno_sig_line*> lines = whole->get_all_signal_lines();
  ASSERT_EQ(lines.size(), 1U);
  const std::string whole_line = lines.front()->get_complete_name_spec();

  const std::vector<expected_copy> copies = {
      {model.get(), "P D_0", pipe_d},    {model.get(), node_copy, node_c},
      {model.get(), "PID C_0", pid},     {single.get(), "P D", pipe_d},
      {single.get(), node_copy, node_c}, {whole.get(), "P D", pipe_d},
      {whole.get(), "P 1", pipe_1},      {whole.get(), node_copy, node_c},
      {whole.get(), "PID C", pid},       {whole.get(), whole_line, line_held},
  };
  expect_held(copies);
  // The other case's copies of the in-case copies are copies too.
  EXPECT_EQ(held_of(whole->get_component("P D_0")), pipe_d);

  std::vector<std::string> paths;
  for (tarno_model* owner : {model.get(), single.get(), whole.get()}) {
    owner->save_model_input();
    paths.push_back(owner->get_case_path());
    owner->close();
  }
  peer.reset();
  model = std::make_unique<tarno_model>(paths[0], TARNO_BIN_DIR);
  single = std::make_unique<tarno_model>(paths[1], TARNO_BIN_DIR);
  whole = std::make_unique<tarno_model>(paths[2], TARNO_BIN_DIR);
  std::vector<expected_copy> reopened = copies;
  const std::vector<tarno_model*> owners = {model.get(),  model.get(), model.get(), single.get(),
                                            single.get(), whole.get(), whole.get(), whole.get(),
                                            whole.get(),  whole.get()};
  for (std::size_t i = 0; i < reopened.size(); ++i) {
    reopened[i].owner = owners[i];
  }
  expect_held(reopened);

  // A disused copy gets no results; the pipe it was copied beside does.
  for (tarno_model* owner : {model.get(), whole.get()}) {
    owner->run_steady();
    EXPECT_TRUE(has_results(owner->get_component("P 1")));
    EXPECT_FALSE(has_results(owner->get_component("P D")));
    EXPECT_FALSE(has_results(owner->get_component("P D_0")));
  }
}

TEST_F(TarnoModelCopyKeeps, BothHalvesOfASplitDisusedPipeStayDisused) {
  build();
  const held pipe_d = held_of(*disused);
  tarno_node& cut = model->split_pipe(*disused, 40.0F);
  tarno_component* second = nullptr;
  for (tarno_component* component : cut.get_connected_components()) {
    if (component != disused) {
      second = component;
    }
  }
  ASSERT_NE(second, nullptr);
  const std::string second_name = second->get_complete_name_spec();
  EXPECT_EQ(second_name, "P D_0");
  EXPECT_EQ(held_of(*disused), pipe_d);
  EXPECT_EQ(held_of(*second), copied(pipe_d));
  // Disused items are not validated; so neither half is listed.
  EXPECT_FALSE(model->validate_model_input().contains("P D_0"));

  const std::string path = model->get_case_path();
  model->save_model_input();
  model->close();
  peer.reset();
  model = std::make_unique<tarno_model>(path, TARNO_BIN_DIR);
  EXPECT_EQ(held_of(model->get_component("P D")), pipe_d);
  EXPECT_EQ(held_of(model->get_component(second_name)), copied(pipe_d));
  EXPECT_FLOAT_EQ(model->get_component(second_name).get_property("Length").get_scalar_float(),
                  60.0F);
  model->run_steady();
  EXPECT_TRUE(has_results(model->get_component("P 1")));
  EXPECT_FALSE(has_results(model->get_component("P D")));
  EXPECT_FALSE(has_results(model->get_component(second_name)));
}

}  // namespace
