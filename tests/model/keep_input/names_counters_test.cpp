// Keywords, names and counters as the case file keeps them: what a script is
// allowed to put in comes back after a save and a reopen, what the file could
// not give back is refused when it is put in, and a refused name or counter
// changes nothing.

#include <algorithm>
#include <climits>

#include "keep_input_support.h"

namespace {

using namespace keep_input;

class NamesAndCounters : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.path() + "net.tri";
    model = open_case(path);
  }

  std::unique_ptr<tarno_model> reopen() {
    model.reset();
    return open_case(path);
  }

  // A saved case whose stored counter is then set to value.
  void store_counter(int value) {
    model->save_model_input();
    model.reset();
    vobex_file file(path);
    file.open('u');
    file.write_int_elements("CASE_INFORMATION", "Next_seq_nr", 1, 1, 1, {value});
    file.close();
    model = open_case(path);
  }

  temp_case_dir dir;
  std::string path;
  std::unique_ptr<tarno_model> model;
};

TEST_F(NamesAndCounters, KeywordsAreCountedInTheirStoredFormAndComeBack) {
  tarno_component& pipe = model->add_component("Pipe", {0, 0});
  // Quoted: "a b" "<20 x>" "<15 y>" is 6 + 23 + 18 = 47 characters; with its
  // separator 48 of 50.
  pipe.add_keyword("a b");
  pipe.add_keyword(std::string(20, 'x'));
  pipe.add_keyword(std::string(15, 'y'));
  pipe.reset_modified();
  // One more keyword of one character takes 4 more: refused, nothing changes.
  EXPECT_EQ(message_of<std::runtime_error>([&] { pipe.add_keyword("z"); }),
            "size of keywords exceeds limit of 50 characters");
  EXPECT_EQ(pipe.get_keywords().size(), 3U);
  EXPECT_FALSE(pipe.is_modified());

  tarno_component& valve = model->add_component("Control valve", {10, 0});
  // Without blanks the count is the plain one: 49 characters and a separator.
  valve.add_keyword(std::string(24, 'v'));
  valve.add_keyword(std::string(24, 'w'));
  EXPECT_THROW(valve.add_keyword("u"), std::runtime_error);

  const std::string pipe_key = pipe.get_key_as_string();
  const std::string valve_key = valve.get_key_as_string();
  const std::vector<std::string> pipe_words = pipe.get_keywords();
  const std::vector<std::string> valve_words = valve.get_keywords();
  model->save_model_input();
  std::unique_ptr<tarno_model> opened = reopen();
  tarno_model_test_peer peer(*opened);
  EXPECT_EQ(peer.phys_comps().at(pipe_key).get_keywords(), pipe_words);
  EXPECT_EQ(peer.phys_comps().at(valve_key).get_keywords(), valve_words);
}

TEST_F(NamesAndCounters, KeywordsTheFileCannotGiveBackAreRefused) {
  tarno_node& node = model->add_node("Hydraulic node", {0, 0});
  node.reset_modified();
  for (const std::string& keyword : {std::string(), std::string(" "), std::string("   "),
                                     std::string("say \"hi\""), std::string("\"")}) {
    EXPECT_EQ(message_of<std::invalid_argument>([&] { node.add_keyword(keyword); }),
              node.get_complete_name_spec() + ": keyword \"" + keyword +
                  "\" is empty, blank or holds a double quote")
        << "[" << keyword << "]";
  }
  EXPECT_TRUE(node.get_keywords().empty());
  EXPECT_FALSE(node.is_modified());
  // Blanks inside and around a keyword are kept by the quotes.
  node.add_keyword(" lead");
  node.add_keyword("trail ");
  const std::string key = node.get_key_as_string();
  model->save_model_input();
  std::unique_ptr<tarno_model> opened = reopen();
  EXPECT_EQ(tarno_model_test_peer(*opened).nodes().at(key).get_keywords(),
            (std::vector<std::string>{" lead", "trail "}));
}

TEST_F(NamesAndCounters, NamesThatDifferOnlyByTrailingBlanksAreTwins) {
  model->add_component("Pipe", {0, 0}, "twin");
  EXPECT_EQ(message_of<std::invalid_argument>([&] {
              model->add_component("Pipe", {0, 10}, "twin ");
            }),
            "Component with name twin already exists");
  model->add_component("Control valve", {0, 20}, "other ");
  EXPECT_THROW(model->add_component("Control valve", {0, 30}, "other"), std::invalid_argument);
  model->add_component("PID controller", {0, 40}, "pid");
  EXPECT_THROW(model->add_component("PID controller", {0, 50}, "pid  "), std::invalid_argument);
  // A name is kept as the file will give it back.
  EXPECT_NO_THROW(model->get_component("CV other"));
  const int components = static_cast<int>(model->get_all_components().size());
  model->save_model_input();
  std::unique_ptr<tarno_model> opened = reopen();
  EXPECT_EQ(static_cast<int>(opened->get_all_components().size()), components);
  EXPECT_NO_THROW(opened->get_component("P twin"));
}

TEST_F(NamesAndCounters, ANameOverTheLimitChangesNothing) {
  tarno_model_test_peer peer(*model);
  model->save_model_input();
  ASSERT_FALSE(model->is_modified());
  const int counter = peer.next_seq_nr();
  const float control = model->get_property("Control").get_scalar_float();
  const float transient = model->get_property("Transient mode").get_scalar_float();
  ASSERT_EQ(control, 0.0F);
  for (const char* type : {"PID controller", "Pipe"}) {
    EXPECT_EQ(message_of<std::length_error>([&] {
                model->add_component(type, {0, 0}, std::string(129, 'n'));
              }),
              "String is longer than 128 characters: " + std::string(129, 'n'))
        << type;
  }
  EXPECT_EQ(model->get_property("Control").get_scalar_float(), control);
  EXPECT_EQ(model->get_property("Transient mode").get_scalar_float(), transient);
  EXPECT_EQ(model->get_property("Cavitation").get_scalar_float(), 0.0F);
  EXPECT_EQ(peer.num_ctrl_comps(), 0);
  EXPECT_EQ(peer.num_phys_comps(), 0);
  EXPECT_EQ(peer.next_seq_nr(), counter);
  EXPECT_FALSE(model->is_modified());
  // Exactly 128 characters are fine.
  EXPECT_NO_THROW(model->add_component("PID controller", {0, 0}, std::string(128, 'n')));
}

// A damaged counter below zero: the keys it gives have one form, in memory
// and in the file, so the case opens again with everything.
TEST_F(NamesAndCounters, ANegativeCounterGivesKeysOfOneForm) {
  store_counter(-3);
  tarno_component& pipe = model->add_component("Pipe", {0, 0});
  EXPECT_EQ(pipe.get_key_as_string(), "H-000002");
  tarno_component& valve = model->add_component("Control valve", {10, 0});
  tarno_node& node = dynamic_cast<tarno_node&>(model->connect(pipe, 2, valve, 1));
  EXPECT_EQ(node.get_key_as_string(), "N0000000");
  tarno_component& pid = model->add_component("PID controller", {0, 10});
  pid.get_property("Setpoint").set_scalar(2.5F);
  const std::vector<std::string> keys = {pipe.get_key_as_string(), valve.get_key_as_string(),
                                         node.get_key_as_string(), pid.get_key_as_string()};
  model->save_model_input();
  std::unique_ptr<tarno_model> opened = reopen();
  tarno_model_test_peer peer(*opened);
  EXPECT_TRUE(peer.phys_comps().contains(keys[0]));
  EXPECT_TRUE(peer.phys_comps().contains(keys[1]));
  ASSERT_TRUE(peer.nodes().contains(keys[2]));
  ASSERT_TRUE(peer.ctrl_comps().contains(keys[3]));
  EXPECT_EQ(peer.ctrl_comps().at(keys[3]).get_property("Setpoint").get_scalar_float(), 2.5F);
  EXPECT_EQ(peer.nodes().at(keys[2]).get_connected_components().size(), 2U);
  for (auto& [key, component] : peer.phys_comps()) {
    EXPECT_EQ(component.get_key_as_string(), key);
  }
  opened->save_model_input();
  EXPECT_NO_THROW(open_case(dir.path() + "other.tri")->copy_all_from_model(*opened));
}

TEST(KeyText, ANegativeKeyCarriesItsSignFirstAsTheCounterKeysDo) {
  for (int key : {-1, -2, -42, -999999}) {
    tarno_item item(key, "PIPE", "PIPE", "P", "p", tarno_type::physical, "Pipe");
    EXPECT_EQ(item.get_key_as_string(), "H" + tarno_model::format_sequence_number(key)) << key;
  }
}

// A counter at the largest int cannot be stored one ahead: the save is
// refused before anything is written, and no key is handed out.
TEST_F(NamesAndCounters, ACounterAtItsLargestValueIsRefusedBeforeAnyWrite) {
  store_counter(INT_MAX);
  const std::string before = file_bytes(path);
  tarno_model_test_peer peer(*model);
  EXPECT_EQ(peer.next_seq_nr(), INT_MAX);
  const std::string message = message_of<std::overflow_error>([&] { model->save_model_input(); });
  EXPECT_NE(message.find("Next_seq_nr"), std::string::npos) << message;
  EXPECT_NE(message.find(std::to_string(INT_MAX)), std::string::npos) << message;
  EXPECT_EQ(file_bytes(path), before);
  EXPECT_THROW(model->add_component("Pipe", {0, 0}), std::runtime_error);
  EXPECT_EQ(peer.num_phys_comps(), 0);
  model.reset();
  EXPECT_EQ(file_bytes(path), before);
  EXPECT_NO_THROW(open_case(path));
}

// An "l-h" profile derives only its S-distance: the other six columns stay
// empty and must not make the pipe incomplete.
TEST_F(NamesAndCounters, ACompleteProfileOfEveryModePassesValidation) {
  struct profile_case {
    const char* mode;
    std::vector<const char*> columns;
  };
  const std::vector<profile_case> cases = {{"l-h", {"X-distance", "Height"}},
                                           {"xyz", {"X-abs", "Y-abs", "Z-abs"}},
                                           {"xyz dif", {"X-diff", "Y-diff", "Z-diff"}}};
  for (const profile_case& c : cases) {
    SCOPED_TRACE(c.mode);
    tarno_component& pipe = model->add_component("Pipe", {0, 0});
    pipe.get_property("Geometry input").set_scalar(std::string(c.mode));
    tarno_table& profile = pipe.get_property("Profile").get_table();
    auto listed = [&] {
      const std::vector<std::string> missing = pipe.validate_input(-1);
      return std::find(missing.begin(), missing.end(), "Profile") != missing.end();
    };
    EXPECT_TRUE(listed()) << "an empty profile is incomplete";
    for (const char* column : c.columns) {
      profile.set_float_column(column, {0.0F, 3.0F, 7.0F});
    }
    EXPECT_FALSE(listed());
    pipe.fill_profile_table();
    EXPECT_FALSE(listed()) << "with its derived columns";
    profile.set_float_column(c.columns.back(), {0.0F, 4.0F});
    EXPECT_TRUE(listed()) << "input columns of unequal length";
  }
}

}  // namespace
