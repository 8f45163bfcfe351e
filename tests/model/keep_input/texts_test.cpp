// Texts as the case file keeps them: what a script reads after a save and a
// reopen is what it read before. Text cells are blank-padded, so trailing
// blanks and NULs are padding and never part of a text (keywords keep their
// blanks, which the list text quotes); a text wider than its cell is refused
// when it is put in.

#include <functional>

#include "keep_input_support.h"

namespace {

using namespace keep_input;

class Texts : public keep_input::case_test {};

struct text_field {
  const char* what;
  std::function<void(tarno_component&, const std::string&)> set;
  std::function<std::string(tarno_component&)> get;
  std::string given;
  std::string held;
};

std::string nul_ended(const std::string& text) {
  return text + std::string(1, '\0');
}

std::string keywords_of(tarno_component& pipe) {
  std::string joined;
  for (const std::string& keyword : pipe.get_keywords()) {
    joined += "[" + keyword + "]";
  }
  return joined;
}

TEST_F(Texts, EveryTextReadsTheSameBeforeAndAfterAReopen) {
  const std::vector<text_field> fields = {
      {"comment", &tarno_item::set_comment, &tarno_item::get_comment, "abc  ", "abc"},
      {"comment with NUL", &tarno_item::set_comment, &tarno_item::get_comment, nul_ended("ab"),
       "ab"},
      {"comment, blanks inside", &tarno_item::set_comment, &tarno_item::get_comment, " a  b \t ",
       " a  b \t"},
      {"user name", &tarno_item::set_user_name, &tarno_item::get_user_name, "me ", "me"},
      {"date", &tarno_item::set_date_mod, &tarno_item::get_date_mod, nul_ended("2026"), "2026"},
      {"model name", &tarno_item::set_model_name, &tarno_item::get_model_name, "m1   ", "m1"},
      {"reference id", &tarno_item::set_ref_id, &tarno_item::get_ref_id, "r ", "r"},
      {"material", &tarno_component::set_material_name, &tarno_item::get_material_name, "steel  ",
       "steel"},
      {"all blank", &tarno_item::set_comment, &tarno_item::get_comment, "   ", ""},
      {"keyword with NUL", [](tarno_component& c, const std::string& t) { c.add_keyword(t); },
       keywords_of, nul_ended("ab"), "[ab]"},
  };
  std::vector<std::string> keys;
  for (const text_field& field : fields) {
    tarno_component& pipe = model->add_component("Pipe", {0, 0});
    field.set(pipe, field.given);
    EXPECT_EQ(field.get(pipe), field.held) << field.what;
    keys.push_back(pipe.get_key_as_string());
  }
  std::unique_ptr<tarno_model> opened = reopen();
  tarno_model_test_peer peer(*opened);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(fields[i].get(peer.phys_comps().at(keys[i])), fields[i].held) << fields[i].what;
  }
}

TEST_F(Texts, TableTextsReadTheSameBeforeAndAfterAReopen) {
  tarno_component& tank = model->add_component("Multi species supplier tank", {0, 0});
  tarno_table& species = tank.get_property("Species names").get_table();
  const std::vector<std::string> held = {"salt", "", " lead", "a"};
  species.set_string_column("Species name", {"salt  ", "  ", " lead", nul_ended("a ")});
  EXPECT_EQ(species.get_string_column("Species name"), held);
  species.set_string_data({{"salt  ", "  ", " lead", nul_ended("a")}});
  EXPECT_EQ(species.get_string_column("Species name"), held);
  const std::string key = tank.get_key_as_string();

  std::unique_ptr<tarno_model> opened = reopen();
  tarno_component& reopened = tarno_model_test_peer(*opened).phys_comps().at(key);
  EXPECT_EQ(reopened.get_property("Species names").get_table().get_string_column("Species name"),
            held);
}

// The width of the file's text cells is the setter's limit, as the fields of
// an item have theirs; the save is no longer the first to refuse.
TEST_F(Texts, ATableTextWiderThanItsCellIsRefusedWhenSet) {
  tarno_component& tank = model->add_component("Multi species supplier tank", {0, 0});
  tarno_table& species = tank.get_property("Species names").get_table();
  const std::string widest(60, 'w');
  species.set_string_column("Species name", {"salt", widest});
  species.set_modified(false);
  const std::string wide(61, 'w');
  const std::string expected = "Text of column Species name is longer than 60 characters: " + wide;
  EXPECT_EQ(message_of<std::length_error>([&] {
              species.set_string_column("Species name", {"fits", wide});
            }),
            expected);
  EXPECT_EQ(message_of<std::length_error>([&] { species.set_string_data({{wide}}); }), expected);
  EXPECT_EQ(species.get_string_column("Species name"), (std::vector<std::string>{"salt", widest}));
  EXPECT_FALSE(species.is_modified());
  // The limit counts the text given, as the item setters do.
  EXPECT_THROW(species.set_string_column("Species name", {widest + " "}), std::length_error);

  const std::string key = tank.get_key_as_string();
  std::unique_ptr<tarno_model> opened = reopen();
  tarno_component& reopened = tarno_model_test_peer(*opened).phys_comps().at(key);
  EXPECT_EQ(reopened.get_property("Species names").get_table().get_string_column("Species name"),
            (std::vector<std::string>{"salt", widest}));
}

// "P " is the complete name of a pipe with the empty name; it is one name like
// any other, before and after a reopen.
TEST_F(Texts, TheEmptyNameIsTakenOnce) {
  tarno_component& empty = model->add_component("Pipe", {0, 0}, "");
  EXPECT_EQ(empty.get_complete_name_spec(), "P ");
  for (const std::string& name : {std::string(), std::string("  "), nul_ended("")}) {
    EXPECT_EQ(message_of<std::invalid_argument>([&] {
                model->add_component("Pipe", {0, 10}, name);
              }),
              "Component with name  already exists");
  }
  model->add_component("PID controller", {0, 20}, "");
  EXPECT_THROW(model->add_component("PID controller", {0, 30}, " "), std::invalid_argument);
  EXPECT_EQ(&model->get_component("P "), &empty);
  const std::size_t components = model->get_all_components().size();

  std::unique_ptr<tarno_model> opened = reopen();
  EXPECT_EQ(opened->get_all_components().size(), components);
  EXPECT_EQ(opened->get_component("P ").get_name(), "");
  EXPECT_EQ(opened->get_component("PID ").get_name(), "");
  EXPECT_THROW(opened->add_component("Pipe", {0, 50}, ""), std::invalid_argument);
  EXPECT_THROW(opened->add_component("PID controller", {0, 60}, ""), std::invalid_argument);
}

}  // namespace
