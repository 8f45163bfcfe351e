// The bytes of saved cases stay what they were: bench/model's chain case saved
// after each kind of edit must give the file it gave before the model's
// storage and its save were made faster. A changed digest is a change of what
// every save writes; make it only on purpose.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "chain_case.h"

namespace {

constexpr int pipes = 60;

// FNV-1a over the whole file: small and stable across platforms.
std::uint64_t digest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::uint64_t hash = 14695981039346656037ULL;
  for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
    hash = (hash ^ static_cast<unsigned char>(*it)) * 1099511628211ULL;
  }
  return hash;
}

struct save_case {
  const char* name;
  std::function<void(tarno_model&)> edit;
  std::uint64_t expected;
};

void edit_every_pipe(tarno_model& model) {
  float value = 0.5F;
  for (tarno_component* pipe : model.get_all_pipes()) {
    pipe->get_property("Inner diameter").set_scalar(value += 0.001F);
    chain_case::set_profile(*pipe, value);
  }
  model.save_model_input();
}

void edit_items(tarno_model& model) {
  auto all = model.get_all_pipes();
  model.delete_component(*all[10]);
  model.delete_component(*all[20]);
  model.save_model_input();
  chain_case::build_chain(model, 5);
  model.get_all_nodes()[3]->set_name("renamed");
  model.get_all_pipes()[4]->set_comment("a comment");
  model.get_all_pipes()[5]->add_keyword("kw");
  model.add_component("PID controller", {3.0F, 4.0F});
  model.save_model_input();
}

void edit_twice(tarno_model& model) {
  model.get_all_pipes()[1]->get_property("Inner diameter").set_scalar(0.6F);
  model.save_model_input();
  model.get_all_pipes()[2]->get_property("Inner diameter").set_scalar(0.61F);
  chain_case::set_profile(*model.get_all_pipes()[3], 9.0F);
  model.save_model_input();
}

TEST(SavedBytes, EveryKindOfSaveWritesTheBytesItWroteBefore) {
  const save_case cases[] = {
      {"fresh", [](tarno_model&) {}, 4809104589789548262ULL},
      {"one edit",
       [](tarno_model& model) {
         model.get_all_pipes()[7]->get_property("Inner diameter").set_scalar(0.77F);
         model.save_model_input();
       },
       8817237282104080514ULL},
      {"every pipe", edit_every_pipe, 8606856612743403596ULL},
      {"unchanged, twice",
       [](tarno_model& model) {
         model.save_model_input();
         model.save_model_input();
       },
       3557076664699081818ULL},
      {"deletions, additions, names", edit_items, 12068951995181557915ULL},
      {"two saves of edits", edit_twice, 13414642209084120841ULL},
  };
  chain_case::bench_dir dir;
  const std::string fresh = dir.path() + "fresh.tri";
  {
    tarno_model model(fresh, chain_case::bin_dir());
    chain_case::build_chain(model, pipes);
    model.save_model_input();
  }
  for (const save_case& c : cases) {
    const std::string path = dir.path() + "edited.tri";
    std::filesystem::copy_file(fresh, path, std::filesystem::copy_options::overwrite_existing);
    {
      tarno_model model(path, chain_case::bin_dir());
      c.edit(model);
    }
    EXPECT_EQ(digest(path), c.expected) << c.name;
  }
}

}  // namespace
