#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tarno_model_edit_test_support.h"

namespace {

using edit_test::message_of;

// A component of the network: its name, the numbers of the nodes at its
// points 1 and 2 (0: no node there) and its type.
struct pipe_at {
  std::string name;
  int start;
  int end;
  const char* type = "Pipe";
};

class TarnoModelRoute : public edit_test::edit_case {
 protected:
  // Pipes carrying the keyword "line", on nodes made per number.
  void build(const std::vector<pipe_at>& pipes) {
    std::map<int, tarno_node*> made;
    for (const pipe_at& spec : pipes) {
      tarno_component& pipe = model->add_component(spec.type, {0.0F, 0.0F}, spec.name);
      pipe.add_keyword("line");
      by_name[spec.name] = &pipe;
      for (auto [point, number] : {std::pair{1, spec.start}, std::pair{2, spec.end}}) {
        if (number == 0) {
          continue;
        }
        if (!made.contains(number)) {
          made[number] = &model->add_node("Hydraulic node", {0.0F, 0.0F});
        }
        model->connect(pipe, point, *made[number]);
      }
    }
  }

  std::vector<std::string> names(const std::vector<tarno_component*>& route) {
    std::vector<std::string> result;
    for (const tarno_component* component : route) {
      for (const auto& [name, pipe] : by_name) {
        if (pipe == component) {
          result.push_back(name);
        }
      }
    }
    return result;
  }

  // Whether the walk starts at the end of `first` rather than of `last`: the
  // end met first among the keyword components, in the case's order.
  bool starts_at(const std::string& first, const std::string& last) {
    return first_of({first, last}) == first;
  }

  // Of the named components, the one that comes first in the case's order.
  std::string first_of(const std::vector<std::string>& candidates) {
    for (tarno_component* component : model->get_components_with_keyword("line")) {
      for (const std::string& name : candidates) {
        if (component == by_name[name]) {
          return name;
        }
      }
    }
    return "";
  }

  std::map<std::string, tarno_component*> by_name;
};

struct route_case {
  const char* label;
  std::vector<pipe_at> pipes;
  std::vector<int> given;
  // The route and directions when the walk starts at the first end, and
  // when it starts at the other end.
  std::vector<std::string> from_first;
  std::vector<int> directions_from_first;
  std::vector<std::string> from_last;
  std::vector<int> directions_from_last;
};

TEST_F(TarnoModelRoute, ChainsFromEitherEnd) {
  const route_case cases[] = {
      {"single pipe", {{"A", 1, 2}}, {}, {"A"}, {}, {"A"}, {}},
      {"line",
       {{"A", 1, 2}, {"B", 2, 3}, {"C", 3, 4}},
       {},
       {"A", "B", "C"},
       {1, 1},
       {"A", "B", "C"},
       {-1, -1}},
      // Directions summing to 0 leave the walk's order.
      {"reversed middle pipe",
       {{"A", 1, 2}, {"B", 3, 2}, {"C", 3, 4}},
       {},
       {"A", "B", "C"},
       {-1, 1},
       {"C", "B", "A"},
       {1, -1}},
      // The caller's entries count in the sum and stay in front.
      {"caller's -5",
       {{"A", 1, 2}, {"B", 2, 3}, {"C", 3, 4}},
       {-5},
       {"C", "B", "A"},
       {-5, 1, 1},
       {"A", "B", "C"},
       {-5, -1, -1}},
  };
  for (const route_case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    by_name.clear();
    build(c.pipes);
    std::vector<int> directions = c.given;
    const std::vector<std::string> route = names(model->get_route("line", directions));
    if (starts_at(c.pipes.front().name, c.pipes.back().name)) {
      EXPECT_EQ(route, c.from_first);
      EXPECT_EQ(directions, c.directions_from_first);
    } else {
      EXPECT_EQ(route, c.from_last);
      EXPECT_EQ(directions, c.directions_from_last);
    }
  }
}

TEST_F(TarnoModelRoute, RingStartsAtTheFirstKeywordComponent) {
  build({{"A", 1, 2}, {"B", 2, 3}, {"C", 3, 1}});
  std::vector<int> directions;
  const std::vector<tarno_component*> route = model->get_route("line", directions);
  ASSERT_EQ(route.size(), 3U);
  EXPECT_EQ(route[0], model->get_components_with_keyword("line").front());
  // From its point 1 towards its point 2: the next pipe holds its end node.
  EXPECT_EQ(&route[1]->get_connected_node(1), &route[0]->get_connected_node(2));
  EXPECT_EQ(&route[2]->get_connected_node(1), &route[1]->get_connected_node(2));
  EXPECT_EQ(directions, (std::vector<int>{1, 1}));
}

TEST_F(TarnoModelRoute, ItemsAreToldApartByIdentityNotName) {
  build({{"A", 1, 2}, {"B", 2, 3}, {"C", 3, 4}});
  // Two pipes and two nodes under one complete name each.
  by_name["B"]->set_name("A");
  by_name["C"]->get_connected_node(1).set_name(by_name["A"]->get_connected_node(2).get_name());
  std::vector<int> directions;
  const std::vector<tarno_component*> route = model->get_route("line", directions);
  const bool from_a = starts_at("A", "C");
  EXPECT_EQ(route, (std::vector<tarno_component*>{by_name["A"], by_name["B"], by_name["C"]}));
  EXPECT_EQ(directions, (from_a ? std::vector<int>{1, 1} : std::vector<int>{-1, -1}));
}

struct walk_outcome {
  std::vector<std::string> route;
  std::vector<int> directions;
};

// Networks whose walk depends on the case's order of the keyword components:
// the outcome for each component that can come first among `deciders`.
struct order_case {
  const char* label;
  std::vector<pipe_at> pipes;
  std::vector<std::string> deciders;
  std::map<std::string, walk_outcome> by_first;
};

TEST_F(TarnoModelRoute, WalkRulesOnLoopsAndEndsOfOnePoint) {
  const order_case cases[] = {
      // A loop at the far end: node 2 holds three components, the walk takes
      // the one met first there and goes round the loop.
      {"loop at the end",
       {{"A", 1, 2}, {"B", 2, 3}, {"C", 3, 2}},
       {"B", "C"},
       {{"B", {{"A", "B", "C"}, {1, 1}}}, {"C", {{"B", "C", "A"}, {-1, -1}}}}},
      // Components of one point at both ends leave every node even: the walk
      // starts as on a ring, at the first keyword component, and reaches only
      // what lies ahead of it; steps that find nothing add nothing.
      {"ends of one point",
       {{"F", 1, 0, "Fixed head"}, {"A", 1, 2}, {"B", 2, 3}, {"C", 3, 0, "Consumer"}},
       {"F", "A", "B", "C"},
       {{"F", {{"F", "A", "B", "C"}, {1, 1, 1}}},
        {"A", {{"A", "B", "C"}, {1, 1}}},
        {"B", {{"B", "C"}, {1}}},
        {"C", {{"F", "A", "B", "C"}, {-1, -1, 1}}}}},
  };
  for (const order_case& c : cases) {
    // Items made before shift the keys, and with them the case's order.
    for (int before = 0; before < 16; ++before) {
      SCOPED_TRACE(std::string(c.label) + ", items before: " + std::to_string(before));
      SetUp();
      by_name.clear();
      for (int i = 0; i < before; ++i) {
        add("Pipe");
      }
      build(c.pipes);
      const std::string first = first_of(c.deciders);
      SCOPED_TRACE("first: " + first);
      ASSERT_TRUE(c.by_first.contains(first));
      std::vector<int> directions;
      EXPECT_EQ(names(model->get_route("line", directions)), c.by_first.at(first).route);
      EXPECT_EQ(directions, c.by_first.at(first).directions);
    }
  }
}

TEST_F(TarnoModelRoute, Refusals) {
  std::vector<int> directions{7};
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->get_route("line", directions); }),
            "No components with keyword line");
  build({{"A", 1, 2}, {"B", 2, 3}, {"C", 2, 4}});
  EXPECT_EQ(message_of<std::runtime_error>([&] { model->get_route("line", directions); }),
            "No route possible with keyword line");
  // One end of one point: a single node with an odd count.
  SetUp();
  build({{"F", 1, 0, "Fixed head"}, {"A", 1, 2}, {"B", 2, 3}});
  EXPECT_EQ(message_of<std::runtime_error>([&] { model->get_route("line", directions); }),
            "No route possible with keyword line");
  SetUp();
  build({{"A", 1, 2}, {"B", 2, 0}});
  EXPECT_EQ(message_of<std::invalid_argument>([&] { model->get_route("line", directions); }),
            "No node connected to that connection point");
  // A refused route leaves the caller's vector as it was.
  EXPECT_EQ(directions, std::vector<int>{7});
}

// The new half of a split pipe carries its keywords: the route runs on
// through both halves.
TEST_F(TarnoModelRoute, ASplitPipeStaysOnTheRoute) {
  build({{"A", 1, 2}, {"B", 2, 3}, {"C", 3, 4}});
  by_name["B"]->get_property("Length").set_scalar(100.0F);
  tarno_node& cut = model->split_pipe(*by_name["B"], 40.0F);
  by_name["B_0"] = &model->get_component("P B_0");
  std::vector<int> directions;
  const std::vector<std::string> route = names(model->get_route("line", directions));
  EXPECT_EQ(route, (std::vector<std::string>{"A", "B", "B_0", "C"}));
  EXPECT_EQ(&by_name["B_0"]->get_connected_node(1), &cut);
}

}  // namespace
