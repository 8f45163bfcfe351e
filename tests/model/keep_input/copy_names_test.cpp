// Names of copies and whole-case copies: a copy name is cut on a character
// boundary so that it and its suffix fit the name field, whatever the number;
// a copy of a whole case either completes or leaves the case as it was.

#include <algorithm>
#include <set>

#include "keep_input_support.h"

namespace {

using namespace keep_input;

// Well-formed UTF-8: lead bytes followed by the continuation bytes they call
// for (overlong forms and surrogates are not looked at; the cut cannot make
// them).
bool is_utf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0U) != 0x80U) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

// Names of exactly 128 bytes, the longest set_name takes.
struct long_name {
  const char* what;
  std::string name;
};

const std::vector<long_name>& long_names() {
  static const std::vector<long_name> names = {
      {"two-byte characters", repeated("\xC3\xA9", 64)},
      {"three-byte characters", repeated("\xE6\xB0\xB4", 42) + "aa"},
      {"four-byte characters", repeated("\xF0\x9F\x98\x80", 32)},
      {"one-byte characters", std::string(128, 'n')},
  };
  return names;
}

class CopyNames : public keep_input::case_test {
 protected:
  // A pipe of length 100 between two nodes, named name.
  tarno_component& pipe_named(const std::string& name, float y) {
    tarno_component& pipe = model->add_component("Pipe", {0, y}, name);
    pipe.get_property("Geometry input").set_scalar("Length");
    pipe.get_property("Length").set_scalar(100.0F);
    model->connect(pipe, 1, model->add_node("Hydraulic node", {-1, y}));
    model->connect(pipe, 2, model->add_node("Hydraulic node", {1, y}));
    return pipe;
  }

  // stem_limit: 125 for components, none for nodes.
  static void expect_fits(const std::string& copy, const std::string& source,
                          const std::string& suffix, std::size_t stem_limit, const char* what) {
    EXPECT_TRUE(is_utf8(copy)) << what;
    EXPECT_LE(copy.size(), 128U) << what;
    ASSERT_GE(copy.size(), suffix.size()) << what;
    EXPECT_EQ(copy.substr(copy.size() - suffix.size()), suffix) << what;
    const std::string stem = copy.substr(0, copy.size() - suffix.size());
    EXPECT_EQ(source.compare(0, stem.size(), stem), 0) << what;
    // The cut drops less than one character (at most four bytes) more than
    // the limit needs.
    EXPECT_GT(stem.size() + 4, std::min(stem_limit, 128U - suffix.size())) << what;
  }
};

TEST_F(CopyNames, CopiesOfLongNamesAreCutOnACharacterBoundary) {
  std::vector<std::string> copies;
  float y = 0.0F;
  for (const long_name& c : long_names()) {
    tarno_component& pipe = pipe_named(c.name, y += 10.0F);
    const std::string copy = model->add_component(&pipe, {5, y}).get_name();
    expect_fits(copy, c.name, "_0", 125, c.what);
    tarno_node& cut = model->split_pipe(pipe, 40.0F);
    std::string split;
    for (tarno_component* at : cut.get_connected_components()) {
      if (at != &pipe) {
        split = at->get_name();
      }
    }
    expect_fits(split, c.name, "_1", 125, c.what);
    tarno_node& node = pipe.get_connected_node(1);
    node.set_name(c.name);
    const std::string node_copy = model->add_node(&node, {0, y}).get_name();
    expect_fits(node_copy, c.name, "_1", 128, c.what);
    copies.insert(copies.end(), {"P " + copy, "P " + split});
  }
  std::vector<std::string> components = model->get_all_components_str();
  std::vector<std::string> nodes = model->get_all_nodes_str();

  std::unique_ptr<tarno_model> opened = reopen();
  for (const std::string& copy : copies) {
    EXPECT_EQ(opened->get_component(copy).get_complete_name_spec(), copy);
  }
  std::vector<std::string> reopened_components = opened->get_all_components_str();
  std::vector<std::string> reopened_nodes = opened->get_all_nodes_str();
  for (auto* names : {&components, &nodes, &reopened_components, &reopened_nodes}) {
    std::sort(names->begin(), names->end());
    for (const std::string& name : *names) {
      EXPECT_TRUE(is_utf8(name));
    }
  }
  EXPECT_EQ(reopened_components, components);
  EXPECT_EQ(reopened_nodes, nodes);
}

TEST_F(CopyNames, EveryCopyOfALongNameFitsTheField) {
  const std::string name(128, 'n');
  tarno_component& pipe = model->add_component("Pipe", {0, 0}, name);
  std::set<std::string> names;
  for (int i = 0; i < 120; ++i) {
    const std::string copy = model->add_component(&pipe, {0, 0}).get_name();
    const std::string suffix = "_" + std::to_string(i);
    EXPECT_EQ(copy, name.substr(0, std::min<std::size_t>(125, 128 - suffix.size())) + suffix);
    names.insert(copy);
  }
  EXPECT_EQ(names.size(), 120U);
  std::unique_ptr<tarno_model> opened = reopen();
  for (const std::string& copy : names) {
    EXPECT_NO_THROW(opened->get_component("P " + copy)) << copy;
  }
}

// The first copy of a 128-byte node name already needs the cut: its suffix
// is "_1".
TEST_F(CopyNames, AWholeCaseWithLongNodeNamesIsCopied) {
  auto other = open_case(dir.path() + "other.tri");
  tarno_component& pipe = other->add_component("Pipe", {0, 0}, long_names()[1].name);
  other->connect(pipe, 1, other->add_node("Hydraulic node", {-1, 0}));
  other->connect(pipe, 2, other->add_node("Hydraulic node", {1, 0}));
  pipe.get_connected_node(1).set_name(long_names()[0].name);
  pipe.get_connected_node(2).set_name(long_names()[2].name);

  model->copy_all_from_model(*other);
  model->copy_all_from_model(*other);
  EXPECT_EQ(model->get_all_components().size(), 2U);
  EXPECT_EQ(model->get_all_nodes().size(), 4U);
  for (const std::string& node : model->get_all_nodes_str()) {
    EXPECT_TRUE(is_utf8(node));
    EXPECT_LE(node.size(), 128U + 2U);
  }
  std::unique_ptr<tarno_model> opened = reopen();
  EXPECT_EQ(opened->get_all_nodes().size(), 4U);
  for (tarno_component* component : opened->get_all_components()) {
    EXPECT_EQ(component->get_connected_node(1).get_connected_components().size(), 1U);
    EXPECT_EQ(component->get_connected_node(2).get_connected_components().size(), 1U);
  }
}

// A source whose network this case refuses part way (a sensor both on a node
// and fed by a line, as a damaged file can hold it): nothing of the copy
// stays, not the counter, the modes or the modified state.
TEST_F(CopyNames, AWholeCaseCopyThatFailsChangesNothing) {
  model->add_component("Pipe", {0, 50}, "keep");
  model->save_model_input();
  ASSERT_FALSE(model->is_modified());
  const std::string bytes_before = file_bytes(path);

  auto other = open_case(dir.path() + "other.tri");
  tarno_component& pipe = other->add_component("Pipe", {0, 0}, "1");
  tarno_component& sensor = other->add_component("Sensor", {0, 5}, "S");
  tarno_component& controller = other->add_component("PID controller", {0, 9}, "C");
  other->connect(pipe, 1, other->add_node("Hydraulic node", {-1, 0}));
  other->connect(pipe, 2, other->add_node("Hydraulic node", {1, 0}));
  other->connect(sensor, 1, pipe.get_connected_node(1));
  other->connect(sensor, 1, controller, 1);
  tarno_model_test_peer source(*other);
  tarno_sig_line& damaged =
      source.sig_lines().emplace("S0000099", tarno_sig_line(99, "S99")).first->second;
  damaged.set_signal_line_type("sensor");
  damaged.connect_output(pipe, 1);
  damaged.connect_input(sensor, 1);

  tarno_model_test_peer peer(*model);
  const int counter = peer.next_seq_nr();
  const float control = model->get_property("Control").get_scalar_float();
  const float transient = model->get_property("Transient mode").get_scalar_float();
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW(model->copy_all_from_model(*other), std::runtime_error);
    EXPECT_EQ(model->get_all_components_str(), std::vector<std::string>{"P keep"});
    EXPECT_TRUE(model->get_all_nodes().empty());
    EXPECT_TRUE(model->get_all_signal_lines().empty());
    EXPECT_EQ(peer.next_seq_nr(), counter);
    EXPECT_EQ(model->get_property("Control").get_scalar_float(), control);
    EXPECT_EQ(model->get_property("Transient mode").get_scalar_float(), transient);
    EXPECT_FALSE(model->is_modified());
    EXPECT_EQ(peer.num_phys_comps(), 1);
    EXPECT_EQ(peer.num_ctrl_comps(), 0);
    EXPECT_TRUE(peer.free_phys_numbers().empty());
    EXPECT_TRUE(peer.free_ctrl_numbers().empty());
    EXPECT_TRUE(peer.free_node_numbers().empty());
    EXPECT_TRUE(peer.free_line_numbers().empty());
    EXPECT_TRUE(peer.sig_line_keys().empty());
    EXPECT_EQ(peer.phys_comp_names().size(), 1U);
    EXPECT_TRUE(peer.ctrl_comp_names().empty());
    EXPECT_TRUE(peer.node_names().empty());
    EXPECT_TRUE(peer.sig_line_names().empty());
  }
  model->save_model_input();
  EXPECT_EQ(file_bytes(path), bytes_before);

  // Mended, the copy goes through and takes the names a first copy takes.
  source.sig_lines().erase("S0000099");
  model->copy_all_from_model(*other);
  EXPECT_NO_THROW(model->get_component("P 1"));
  EXPECT_NO_THROW(model->get_component("SE S"));
  EXPECT_NO_THROW(model->get_component("PID C"));
  std::unique_ptr<tarno_model> opened = reopen();
  EXPECT_EQ(opened->get_all_components().size(), 4U);
  EXPECT_EQ(opened->get_all_nodes().size(), 2U);
  EXPECT_EQ(opened->get_all_signal_lines().size(), 1U);
}

}  // namespace
