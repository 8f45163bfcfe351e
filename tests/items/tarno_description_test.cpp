// Property descriptions as item maps key them: one shared text per
// description in the process, found by any text form, read as a string.

#include "items/tarno_description.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "items/tarno_property_store.h"

namespace {

using namespace std::string_literals;

// The s suffix keeps the embedded NUL inside the text instead of ending it there. Each text must
// come out the same whether made from std::string or std::string_view.
TEST(TarnoDescription, EqualTextsShareOneTextAndHashAsALookupByText) {
  const std::vector<std::string> texts = {"", "Length", "Inner diameter of the pipe wall",
                                          "with\0nul"s, "Druckh\xc3\xb6he am Ende"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const tarno_description made(text);
    const tarno_description again{std::string_view(text)};
    // Equal addresses, not just equal contents, show that both descriptions refer to one stored
    // text.
    EXPECT_EQ(&made.str(), &again.str());
    EXPECT_EQ(made, again);
    EXPECT_EQ(made.str(), text);
    // The hash must equal std::hash of the plain text in both string forms, so a map keyed by
    // descriptions can be searched with a bare string.
    EXPECT_EQ(made.hash(), std::hash<std::string_view>()(text));
    EXPECT_EQ(made.hash(), std::hash<std::string>()(text));
    EXPECT_TRUE(made == text);
    EXPECT_FALSE(made == text + "x");
    EXPECT_FALSE(made == tarno_description(text + "x"));
  }
}

// A description converts to const std::string&, so it joins concatenations on either side and
// streams as its text.
TEST(TarnoDescription, ReadsAsItsText) {
  const tarno_description description("Outlet pressure");
  const std::string& text = description;
  EXPECT_EQ(text, "Outlet pressure");
  EXPECT_EQ("Property doesn't exist: " + description, "Property doesn't exist: Outlet pressure");
  EXPECT_EQ(description + " 2", "Outlet pressure 2");
  std::ostringstream out;
  out << description;
  EXPECT_EQ(out.str(), "Outlet pressure");
}

// Each thread walks the texts in its own order, n = i*(t+1) mod 400; for example t=1, i=250 gives
// 500 mod 400 = 100. After the joins, a fresh lookup of each text must give the address the thread
// saw, so no thread made a second copy.
TEST(TarnoDescription, KeysMadeInManyThreadsAtOnceShareTheirTexts) {
  constexpr int texts = 400;
  constexpr int threads = 4;
  std::vector<std::vector<const std::string*>> seen(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&seen, t] {
      for (int i = 0; i < texts; ++i) {
        const int n = (i * (t + 1)) % texts;
        seen[t].push_back(&tarno_description("A text made in a thread " + std::to_string(n)).str());
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  for (int t = 0; t < threads; ++t) {
    for (int i = 0; i < texts; ++i) {
      const int n = (i * (t + 1)) % texts;
      EXPECT_EQ(seen[t][i],
                &tarno_description("A text made in a thread " + std::to_string(n)).str());
    }
  }
}

// A description a caller inserts that no definitions hold.
TEST(TarnoPropertyStore, ADescriptionACallerInsertsIsFoundByEveryTextAndKeptByCopies) {
  // The text is longer than a short string holds, so it is a separate stored text.
  const std::string text = "A description of the caller's own, past a short string";
  tarno_property_store store;
  store[text].set_spec_status(true);
  ASSERT_EQ(store.size(), 1U);
  EXPECT_NE(store.find(text), store.end());
  EXPECT_NE(store.find(std::string_view(text)), store.end());
  EXPECT_TRUE(store.contains("A description of the caller's own, past a short string"));
  // Lookup is exact: a trailing blank misses.
  EXPECT_EQ(store.find(text + " "), store.end());
  EXPECT_TRUE(store.at(text).get_spec_status());
  EXPECT_THROW(store.at("Length"), std::out_of_range);
  // operator[] given the same text as a string_view finds the existing entry and adds no second
  // one.
  store[std::string_view(text)];
  EXPECT_EQ(store.size(), 1U);

  // The copy lives on after the original store is reset. Its key is still the process-wide text
  // that a fresh description of the same text returns.
  std::unique_ptr<tarno_property_store> copy = std::make_unique<tarno_property_store>(store);
  store = tarno_property_store();
  ASSERT_EQ(copy->size(), 1U);
  EXPECT_EQ(copy->begin()->first, text);
  EXPECT_TRUE(copy->at(text).get_spec_status());
  EXPECT_EQ(&copy->begin()->first.str(), &tarno_description(text).str());
}

}  // namespace
