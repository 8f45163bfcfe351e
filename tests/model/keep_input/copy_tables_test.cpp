// Copies keep every table input: a component or node copied within its case
// or with a whole case takes the source's rows into storage of its own, so
// that they survive a save and a reopen and later edits of the copy leave the
// source alone.

#include <set>

#include "keep_input_support.h"

namespace {

using namespace keep_input;

class CopyTables : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.path() + "net.tri";
    model = open_case(path);
  }

  // One item of every class the catalogue offers, each table input filled.
  void add_every_class() {
    float seed = 1.0F;
    float x = 0.0F;
    std::vector<std::string> types = model->get_possible_phys_comp_type();
    for (const std::string& type : model->get_possible_ctrl_comp_type()) {
      types.push_back(type);
    }
    for (const std::string& type : types) {
      tarno_component& component = model->add_component(type, {x, 0.0F});
      fill_every_table(component, seed);
      if (component.has_action_table()) {
        component.set_use_action_table(true);
      }
      sources.push_back(component.get_key_as_string());
      seed += 100.0F;
      x += 10.0F;
    }
    for (const std::string& type : model->get_possible_node_type()) {
      tarno_node& node = model->add_node(type, {x, 5.0F});
      fill_every_table(node, seed);
      sources.push_back(node.get_key_as_string());
      seed += 100.0F;
      x += 10.0F;
    }
  }

  static tarno_item& item_of(tarno_model& m, const std::string& key) {
    tarno_model_test_peer peer(m);
    if (peer.phys_comps().contains(key)) {
      return peer.phys_comps().at(key);
    }
    if (peer.ctrl_comps().contains(key)) {
      return peer.ctrl_comps().at(key);
    }
    return peer.nodes().at(key);
  }

  // Copies each source within the case; source key -> copy key.
  std::vector<std::pair<std::string, std::string>> copy_each() {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& key : sources) {
      tarno_item& source = item_of(*model, key);
      std::vector<float> position = source.get_position();
      position[1] += 50.0F;
      std::string copy;
      if (auto* node = dynamic_cast<tarno_node*>(&source)) {
        copy = model->add_node(node, position).get_key_as_string();
      } else {
        copy = model->add_component(dynamic_cast<tarno_component*>(&source), position)
                   .get_key_as_string();
      }
      pairs.emplace_back(key, copy);
    }
    return pairs;
  }

  // Every table input of copy holds the rows of source; keys is the set of
  // storage keys of source, which copy must not use.
  static void expect_same_tables(tarno_item& source, tarno_item& copy) {
    const std::string where = source.get_type_name() + " " + copy.get_complete_name_spec();
    for (const std::string& description : table_inputs(source)) {
      const table_values a = values_of(source.get_property(description).get_table());
      const table_values b = values_of(copy.get_property(description).get_table());
      EXPECT_EQ(a.numbers, b.numbers) << where << " / " << description;
      EXPECT_EQ(a.texts, b.texts) << where << " / " << description;
    }
  }

  static void expect_own_keys(tarno_item& source, tarno_item& copy) {
    std::set<std::string> used;
    for (const std::string& description : table_inputs(source)) {
      for (const std::string& key : values_of(source.get_property(description).get_table()).keys) {
        used.insert(key);
      }
    }
    used.erase("Unrefrnc");
    for (const std::string& description : table_inputs(copy)) {
      for (const std::string& key : values_of(copy.get_property(description).get_table()).keys) {
        EXPECT_FALSE(used.contains(key)) << copy.get_complete_name_spec() << " / " << description
                                         << " shares " << key << " with its source";
      }
    }
  }

  temp_case_dir dir;
  std::string path;
  std::unique_ptr<tarno_model> model;
  std::vector<std::string> sources;
};

TEST_F(CopyTables, ACopyOfEveryClassKeepsItsTablesThroughASaveUnderKeysOfItsOwn) {
  add_every_class();
  const auto pairs = copy_each();
  model->save_model_input();
  model.reset();

  std::unique_ptr<tarno_model> opened = open_case(path);
  int tables = 0;
  for (const auto& [source, copy] : pairs) {
    tarno_item& a = item_of(*opened, source);
    tarno_item& b = item_of(*opened, copy);
    expect_same_tables(a, b);
    expect_own_keys(a, b);
    tables += static_cast<int>(table_inputs(a).size());
  }
  EXPECT_GT(tables, 10) << "the catalogue's table inputs were all reached";

  // Editing the copies afterwards leaves the sources as they were stored.
  for (const auto& [source, copy] : pairs) {
    fill_every_table(item_of(*opened, copy), 5000.0F);
  }
  opened->save_model_input();
  opened.reset();
  std::unique_ptr<tarno_model> again = open_case(path);
  for (const auto& [source, copy] : pairs) {
    tarno_item& a = item_of(*again, source);
    for (const std::string& description : table_inputs(a)) {
      const table_values stored = values_of(a.get_property(description).get_table());
      ASSERT_FALSE(stored.numbers.empty());
      const bool text =
          a.get_property(description)
              .get_table()
              .is_string_column(a.get_property(description).get_table().get_descriptions().front());
      if (!text) {
        EXPECT_LT(stored.numbers.front().front(), 5000.0F)
            << a.get_complete_name_spec() << " / " << description;
      }
    }
  }
}

TEST_F(CopyTables, ACaseCopiedWholeKeepsEveryTable) {
  add_every_class();
  model->save_model_input();
  std::unique_ptr<tarno_model> target = open_case(dir.path() + "copy.tri");
  target->copy_all_from_model(*model);
  target->save_model_input();
  target.reset();

  std::unique_ptr<tarno_model> opened = open_case(dir.path() + "copy.tri");
  // Every source stands at an x of its own; the copies keep their x.
  std::vector<tarno_item*> copies;
  for (tarno_component* component : opened->get_all_components()) {
    copies.push_back(component);
  }
  for (tarno_node* node : opened->get_all_nodes()) {
    copies.push_back(node);
  }
  for (const std::string& key : sources) {
    tarno_item& source = item_of(*model, key);
    tarno_item* copy = nullptr;
    for (tarno_item* candidate : copies) {
      if (candidate->get_type_name() == source.get_type_name() &&
          candidate->get_position()[0] == source.get_position()[0]) {
        copy = candidate;
      }
    }
    ASSERT_NE(copy, nullptr) << source.get_complete_name_spec();
    expect_same_tables(source, *copy);
  }
}

// A table input counts as given once it holds rows; emptied, it is not
// copied and the copy keeps its own (empty) table.
TEST_F(CopyTables, AnEmptiedTableIsNotCopied) {
  tarno_component& pump = model->add_component("Pump", {0, 0});
  tarno_table& curve = pump.get_property("Pump curve").get_table();
  fill_table(curve, 1.0F);
  curve.clear_table();
  tarno_component& copy = model->add_component(&pump, {0, 10});
  EXPECT_FALSE(copy.get_property("Pump curve").get_table().has_data());
  fill_table(curve, 2.0F);
  tarno_component& second = model->add_component(&pump, {0, 20});
  EXPECT_EQ(values_of(second.get_property("Pump curve").get_table()).numbers,
            values_of(curve).numbers);
}

}  // namespace
