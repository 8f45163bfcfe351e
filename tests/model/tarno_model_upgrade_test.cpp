// Upgrade of old cases: cases of an older layout, written by our own template
// writer and filled through a tarno_model with items of every kind and of the
// obsolete classes, are rebuilt on the template with everything they held; a
// case of the current layout only has its obsolete items replaced; a failing
// upgrade leaves the case files byte for byte as they were.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include <vobex/vobex.h>
#include <vobex/vobex_testing.h>

#include "case_network_support.h"
#include "old_case_support.h"
#include "tarno_model_test_support.h"

namespace {

using case_network::compare_options;

const compare_options rebuilt_case{false, false, false};

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool is_obsolete(const tarno_item& item) {
  return item.get_default_mask().starts_with("X");
}

// The width a file declares for an element.
int declared_width(const std::string& path, const char* element) {
  int fd = 0;
  EXPECT_EQ(vobex_open(&fd, path.c_str(), path.c_str(), ' ', 'r'), VOBEX_OK);
  char type[32] = {};
  int width = 0;
  int ndims = 0;
  int dims[5] = {};
  EXPECT_EQ(
      vobex_inquire_element(&fd, element, type, &width, nullptr, nullptr, nullptr, &ndims, dims),
      VOBEX_OK);
  vobex_close(&fd);
  return width;
}

// The complete names of a node's components, in order.
std::vector<std::string> component_names(const tarno_node& node) {
  std::vector<std::string> names;
  for (const tarno_component* component : node.get_connected_components()) {
    names.push_back(component->get_complete_name_spec());
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct disarm {
  ~disarm() { vobex_test_fail_call(0); }
};

class TarnoModelUpgrade : public ::testing::Test {
 protected:
  void SetUp() override { path = dir.path() + "pump.tri"; }

  std::string backup(const std::string& extension) const {
    return dir.path() + "pump_old_version." + extension;
  }

  // Every kind of item, and items of each obsolete class joined to them:
  // nodes, a sensor line from point 2, lines at every channel of the old
  // controller (one disused), a repeated name, texts and flags.
  void build_old_case(const old_case::layout_spec& spec = {}) {
    old_case::write_empty_case(path, spec);
    tarno_model m(path, TARNO_BIN_DIR);
    case_network::network_builder(m).build_network();
    tarno_model_test_peer peer(m);
    tarno_component& old_pipe = peer.add_obsolete_component("PIPE_V1", {70, 0});
    tarno_component& twin = peer.add_obsolete_component("PIPE_V1", {80, 0});
    tarno_node& old_node = peer.add_obsolete_node("HNODE_V1", {65, 0});
    tarno_component& tank = m.add_component("Tank", {60, 5});
    tarno_component& head = m.add_component("Fixed head", {90, 0});
    m.connect(old_pipe, 1, old_node);
    m.connect(tank, 1, old_node);
    m.connect(old_pipe, 2, twin, 1);
    m.connect(twin, 2, head, 1);
    m.change_component_name(twin, "dup");
    m.change_component_name(old_pipe, "dup");
    old_pipe.set_comment("old pipe");
    old_pipe.add_keyword("legacy line");
    old_pipe.set_user_name("builder");
    old_pipe.set_date_mod("2019-MAR-04 10:30");
    old_pipe.set_model_name("model V1");
    old_pipe.set_material_name("cast iron");
    old_pipe.set_angle(0.5F);
    old_pipe.set_flipped(true);
    old_pipe.set_sequence_number(42);
    old_pipe.get_property("Inner diameter").set_scalar(0.35F);
    old_pipe.get_property("Length").set_scalar(75.0F);
    twin.set_disused(true);
    old_node.set_comment("old node");
    old_node.get_property("Elevation").set_scalar(2.5F);

    tarno_component& sensor = m.add_component("Sensor", {75, 10});
    tarno_component& old_pid = peer.add_obsolete_component("PID_V1", {75, 20});
    tarno_component& timetab = m.add_component("Time table", {85, 20});
    tarno_component& valve = m.add_component("Control valve", {95, 0});
    tarno_component& adder = m.add_component("Signal adder", {85, 30});
    m.connect(head, 1, valve, 1);
    m.connect(old_pipe, 2, sensor, 1);
    dynamic_cast<tarno_sig_line&>(m.connect(sensor, 1, old_pid, 1)).set_disused(true);
    m.connect(timetab, 1, old_pid, 2);
    m.connect(old_pid, 1, valve, 3);
    m.connect(old_pid, 2, adder, 1);
    old_pid.get_property("Gain").set_scalar(3.0F);
    old_pid.set_comment("old controller");
    m.save_model_input();
  }

  void build_small_old_case() { old_case::write_small_case(path); }

  // Calls of the file library that a whole upgrade of the old case makes,
  // and how many of the last of them reopen the rebuilt case (as many as an
  // open of the upgraded case makes). Counted on a second upgrade: the first
  // one of a process also reads the definitions of the classes. The case at
  // path is upgraded afterwards.
  std::pair<int, int> upgrade_calls(const std::string& old_bytes) {
    int total = 0;
    for (int round = 0; round < 2; ++round) {
      write_bytes(path, old_bytes);
      tarno_model m(path, TARNO_BIN_DIR);
      vobex_test_fail_call(0);
      m.upgrade_model();
      total = vobex_test_calls_counted();
    }
    vobex_test_fail_call(0);
    tarno_model opened(path, TARNO_BIN_DIR);
    return {total, vobex_test_calls_counted()};
  }

  // What upgrades left beside the case: scratch cases and their files.
  std::vector<std::string> scratch_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().find(".upgrade") != std::string::npos) {
        names.push_back(entry.path().filename().string());
      }
    }
    return names;
  }

  void expect_no_scratch() const {
    EXPECT_EQ(scratch_entries(), std::vector<std::string>{}) << "a scratch case was left";
  }

  // Items kept by key; items of obsolete classes by complete name and
  // position, of their successor class.
  void expect_upgraded(tarno_model& before, tarno_model& after) {
    tarno_model_test_peer a(before);
    tarno_model_test_peer b(after);
    std::map<std::string, std::string> names;  // old key -> complete name
    for (auto* items : {&a.phys_comps(), &a.ctrl_comps()}) {
      for (auto& [key, component] : *items) {
        names[key] = component.get_complete_name_spec();
        tarno_component& other = successor_of(after, component);
        if (is_obsolete(component)) {
          expect_successor(component, other);
        } else if (measures_obsolete(component)) {
          // The list of what it can measure follows the successor.
          EXPECT_EQ(component.get_property("Quantity").get_selected_item(),
                    other.get_property("Quantity").get_selected_item());
          EXPECT_EQ(component.get_comment(), other.get_comment());
        } else {
          case_network::expect_same_component(component, other, rebuilt_case);
        }
      }
    }
    EXPECT_EQ(a.phys_comps().size(), b.phys_comps().size());
    EXPECT_EQ(a.ctrl_comps().size(), b.ctrl_comps().size());
    ASSERT_EQ(a.nodes().size(), b.nodes().size());
    for (auto& [key, node] : a.nodes()) {
      tarno_node& other =
          is_obsolete(node) ? after.get_node(node.get_complete_name_spec()) : b.nodes().at(key);
      EXPECT_EQ(component_names(node), component_names(other)) << key;
      if (is_obsolete(node)) {
        EXPECT_EQ(other.get_type_name(), "Hydraulic node");
        EXPECT_EQ(other.get_comment(), node.get_comment());
        EXPECT_EQ(other.get_property("Elevation").get_scalar_float(),
                  node.get_property("Elevation").get_scalar_float());
      } else {
        case_network::expect_same_item(node, other, rebuilt_case);
      }
    }
    // Lines keep key, name, texts and flags; their ends are the same items
    // or their successors, at the same points and channels.
    ASSERT_EQ(a.sig_lines().size(), b.sig_lines().size());
    for (auto& [key, line] : a.sig_lines()) {
      ASSERT_TRUE(b.sig_lines().contains(key)) << key;
      tarno_sig_line& other = b.sig_lines().at(key);
      case_network::expect_same_item(line, other, rebuilt_case);
      EXPECT_EQ(other.get_output_component()->get_complete_name_spec(),
                line.get_output_component()->get_complete_name_spec());
      EXPECT_EQ(other.get_input_component()->get_complete_name_spec(),
                line.get_input_component()->get_complete_name_spec());
      EXPECT_EQ(other.get_output_connection_point(), line.get_output_connection_point()) << key;
      EXPECT_EQ(other.get_input_connection_point(), line.get_input_connection_point()) << key;
    }
    for (auto& [description, variable] : a.glob_vars()) {
      case_network::expect_same_property(variable, b.glob_vars().at(description), description,
                                         rebuilt_case);
    }
    for (auto& [name, mode] : a.mode_options()) {
      EXPECT_EQ(mode.get_scalar_float(), b.mode_options().at(name).get_scalar_float()) << name;
    }
    for (tarno_component* component : after.get_all_components()) {
      EXPECT_FALSE(is_obsolete(*component)) << component->get_complete_name_spec();
    }
  }

  static bool measures_obsolete(tarno_component& component) {
    for (const auto& [point, line] : component.get_sigline_records(true)) {
      if (line->get_signal_line_type() == "sensor" && is_obsolete(*line->get_output_component())) {
        return true;
      }
    }
    return false;
  }

  tarno_component& successor_of(tarno_model& after, tarno_component& old) {
    if (!is_obsolete(old)) {
      auto& items = old.get_item_type() == tarno_type::physical
                        ? tarno_model_test_peer(after).phys_comps()
                        : tarno_model_test_peer(after).ctrl_comps();
      return items.at(old.get_key_as_string());
    }
    for (tarno_component* component : after.get_all_components()) {
      if (component->get_complete_name_spec() == old.get_complete_name_spec() &&
          component->get_position() == old.get_position()) {
        return *component;
      }
    }
    throw std::runtime_error("no successor of " + old.get_complete_name_spec());
  }

  static void expect_successor(tarno_component& old, tarno_component& fresh) {
    const std::string where = old.get_complete_name_spec();
    EXPECT_EQ(fresh.get_class_sort_key(), old.get_convert2component()) << where;
    EXPECT_EQ(fresh.get_comment(), old.get_comment()) << where;
    EXPECT_EQ(fresh.get_keywords(), old.get_keywords()) << where;
    EXPECT_EQ(fresh.get_user_name(), old.get_user_name()) << where;
    EXPECT_EQ(fresh.get_date_mod(), old.get_date_mod()) << where;
    EXPECT_EQ(fresh.get_model_name(), old.get_model_name()) << where;
    EXPECT_EQ(fresh.get_material_name(), old.get_material_name()) << where;
    EXPECT_EQ(fresh.get_sequence_number(), old.get_sequence_number()) << where;
    EXPECT_EQ(fresh.is_disused(), old.is_disused()) << where;
    EXPECT_EQ(fresh.get_angle_rad(), old.get_angle_rad()) << where;
    EXPECT_EQ(fresh.get_is_flipped(), old.get_is_flipped()) << where;
    for (auto& [description, property] : old) {
      if ((property.get_property_type() == HIS || property.get_property_type() == CIS) &&
          fresh.contains_property(description)) {
        case_network::expect_same_property(property, fresh.get_property(description),
                                           where + " / " + description, rebuilt_case);
      }
    }
    for (const auto& [point, node] : old.get_node_records()) {
      EXPECT_EQ(fresh.get_connected_node(point).get_complete_name_spec(),
                node->get_complete_name_spec());
    }
  }

  // The case as it is on disk, read by a model of its own on a copy, so that
  // no two models hold one case.
  std::unique_ptr<tarno_model> copy_of_case(const std::string& name) {
    std::filesystem::copy_file(path, dir.path() + name);
    return std::make_unique<tarno_model>(dir.path() + name, TARNO_BIN_DIR);
  }

  temp_case_dir dir;
  std::string path;
};

TEST_F(TarnoModelUpgrade, AnOldCaseIsRebuiltOnTheTemplateWithEverythingItHeld) {
  build_old_case();
  write_bytes(dir.path() + "pump.trx", "trx of the old case");
  write_bytes(backup("tri"), "an earlier backup");
  const std::string old_bytes = bytes_of(path);
  std::unique_ptr<tarno_model> before = copy_of_case("before.tri");
  {
    tarno_model model(path, TARNO_BIN_DIR);
    model.upgrade_model();
    // The model is open on the rebuilt case.
    expect_upgraded(*before, model);
  }
  tarno_model after(path, TARNO_BIN_DIR);
  expect_upgraded(*before, after);
  EXPECT_EQ(after.get_component("P dup").get_type_name(), "Pipe");
  // Every point, channel and node is as connected as it was.
  EXPECT_EQ(after.validate_connectivity(), before->validate_connectivity());

  EXPECT_TRUE(bytes_of(backup("tri")) == old_bytes);
  EXPECT_EQ(declared_width(backup("tri"), "Name"), 64);
  EXPECT_TRUE(bytes_of(backup("trx")) == "trx of the old case");
  EXPECT_FALSE(std::filesystem::exists(backup("tro")));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "pump.trx"));
  EXPECT_EQ(old_case::layout_stamp(path),
            old_case::layout_stamp(std::string(TARNO_BIN_DIR) + "untitled.tri"));
  EXPECT_EQ(declared_width(path, "Name"), case_name_width);
  EXPECT_EQ(declared_width(path, "Tarno_version"), case_version_width);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            4)  // pump.tri, before.tri and the two backups
      << "the scratch case was left behind";
}

TEST_F(TarnoModelUpgrade, ASecondUpgradeChangesNothing) {
  build_old_case();
  tarno_model(path, TARNO_BIN_DIR).upgrade_model();
  std::unique_ptr<tarno_model> first = copy_of_case("first.tri");
  const std::string backed_up = bytes_of(backup("tri"));
  tarno_model(path, TARNO_BIN_DIR).upgrade_model();
  std::unique_ptr<tarno_model> second = copy_of_case("second.tri");
  case_network::expect_same_case(*first, *second);
  // No rebuild: the backup is the first upgrade's.
  EXPECT_TRUE(bytes_of(backup("tri")) == backed_up);
}

TEST_F(TarnoModelUpgrade, ACaseOfTheCurrentLayoutOnlyHasItsObsoleteItemsReplaced) {
  old_case::write_empty_case(path, {"2026-DEC-16 00:00", case_name_width, case_version_width});
  {
    tarno_model m(path, TARNO_BIN_DIR);
    tarno_model_test_peer peer(m);
    tarno_component& pipe = peer.add_obsolete_component("PIPE_V1", {0, 0});
    tarno_component& head = m.add_component("Fixed head", {10, 0});
    m.connect(pipe, 2, head, 1);
    pipe.get_property("Inner diameter").set_scalar(0.5F);
    m.save_model_input();
  }
  const std::string saved = bytes_of(path);
  {
    tarno_model m(path, TARNO_BIN_DIR);
    m.upgrade_model();
  }
  EXPECT_FALSE(std::filesystem::exists(backup("tri")));
  EXPECT_TRUE(bytes_of(path) != saved);
  tarno_model after(path, TARNO_BIN_DIR);
  ASSERT_EQ(after.get_all_components().size(), 2u);
  tarno_component& pipe = *after.get_all_pipes().front();
  EXPECT_EQ(pipe.get_type_name(), "Pipe");
  EXPECT_EQ(pipe.get_property("Inner diameter").get_scalar_float(), 0.5F);
  EXPECT_TRUE(pipe.is_node_connected(2));
}

struct stamp_case {
  const char* stamp;
  bool older;
  std::vector<int> parsed;  // empty: the text of the failure below
  const char* failure;
};

class TarnoModelUpgradeStamp : public TarnoModelUpgrade,
                               public ::testing::WithParamInterface<stamp_case> {};

// The template is stamped 2026-DEC-16 00:00.
TEST_P(TarnoModelUpgradeStamp, IsComparedAsADateYearFirst) {
  const stamp_case& row = GetParam();
  if (!row.parsed.empty()) {
    EXPECT_EQ(tarno_model_test_peer::pars_date_time(row.stamp), row.parsed);
  }
  old_case::write_empty_case(path, {row.stamp, 64, 24});
  tarno_model m(path, TARNO_BIN_DIR);
  tarno_model_test_peer peer(m);
  if (row.parsed.empty()) {
    const std::string before = bytes_of(path);
    std::string text;
    try {
      m.upgrade_model();
    } catch (const std::exception& error) {
      text = error.what();
    }
    EXPECT_EQ(text, row.failure);
    EXPECT_TRUE(bytes_of(path) == before);
    return;
  }
  EXPECT_EQ(peer.layout_is_older(), row.older);
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, TarnoModelUpgradeStamp,
    ::testing::Values(stamp_case{"2026-DEC-16 00:00", false, {2026, 12, 16, 0, 0}, ""},
                      stamp_case{"2025-DEC-16 00:00", true, {2025, 12, 16, 0, 0}, ""},
                      stamp_case{"2026-NOV-16 00:00", true, {2026, 11, 16, 0, 0}, ""},
                      stamp_case{"2026-DEC-15 23:59", true, {2026, 12, 15, 23, 59}, ""},
                      stamp_case{"2026-DEC-16 00:00", false, {2026, 12, 16, 0, 0}, ""},
                      // A later year with an earlier month is newer.
                      stamp_case{"2027-JAN-01 00:00", false, {2027, 1, 1, 0, 0}, ""},
                      // Month letters match exactly: lower case is month 13.
                      stamp_case{"2026-Dec-16 00:00", false, {2026, 13, 16, 0, 0}, ""},
                      stamp_case{"2026-DEC", false, {}, "invalid string position"},
                      stamp_case{"YYYY-DEC-16 00:00", false, {}, "invalid stoi argument"},
                      stamp_case{"2026-DEC-16 xx:00", false, {}, "invalid stoi argument"}));

// Each failure is injected after the old case was saved; the case files stay
// byte-identical and the model stays open on them.
struct injected {
  const char* what;
  std::function<void(tarno_model&, const std::string& dir)> inject;
};

class TarnoModelUpgradeFailure : public TarnoModelUpgrade,
                                 public ::testing::WithParamInterface<injected> {};

TEST_P(TarnoModelUpgradeFailure, LeavesTheCaseFilesAsTheyWere) {
  build_old_case();
  write_bytes(dir.path() + "pump.trx", "trx of the old case");
  const std::string tri = bytes_of(path);
  tarno_model m(path, TARNO_BIN_DIR);
  const std::size_t items = m.get_all_components().size();
  GetParam().inject(m, dir.path());
  EXPECT_ANY_THROW(m.upgrade_model());
  EXPECT_TRUE(bytes_of(path) == tri);
  EXPECT_TRUE(bytes_of(dir.path() + "pump.trx") == "trx of the old case");
  expect_no_scratch();
  EXPECT_TRUE(tarno_model_test_peer(m).input_file().is_open());
  EXPECT_EQ(m.get_all_components().size(), items);
  EXPECT_NO_THROW(m.get_component("P dup"));
}

INSTANTIATE_TEST_SUITE_P(
    Injected, TarnoModelUpgradeFailure,
    ::testing::Values(
        injected{"directory at a backup name",
                 [](tarno_model&, const std::string& dir) {
                   std::filesystem::create_directories(dir + "pump_old_version.trx/inside");
                 }},
        injected{"an item the rebuild refuses",
                 [](tarno_model& m, const std::string&) {
                   m.get_component("P dup").set_convert2component("NOSUCH");
                 }},
        injected{"a failing save",
                 [](tarno_model& m, const std::string&) {
                   tarno_component* tank = nullptr;
                   for (tarno_component* component : m.get_all_components()) {
                     if (component->get_type_name() == "Multi species supplier tank") {
                       tank = component;
                     }
                   }
                   // Past the setter, which refuses a text this wide: the save
                   // refuses it all the same.
                   tarno_table& species = tank->get_property("Species names").get_table();
                   species.get_table_data("Species name")->string_data = {std::string(300, 'w')};
                   species.set_modified(true);
                 }}),
    [](const ::testing::TestParamInfo<injected>& info) {
      std::string name = info.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

// Once the rebuilt case is in place the upgrade is done, whatever the reopen
// of it meets: a failure there is reported as such, the model is left closed
// and holding no case, and the case opens in a new model and in the same one.
TEST_F(TarnoModelUpgrade, AFailedReopenOfTheRebuiltCaseIsNotAFailedUpgrade) {
  disarm guard;
  build_small_old_case();
  const std::string old_bytes = bytes_of(path);
  const auto [total, reopen] = upgrade_calls(old_bytes);
  ASSERT_GT(reopen, 10);
  const std::string upgraded = bytes_of(path);
  std::unique_ptr<tarno_model> reference = copy_of_case("reference.tri");

  for (int n = total - reopen + 1; n <= total; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n) + " of " + std::to_string(total));
    write_bytes(path, old_bytes);
    tarno_model m(path, TARNO_BIN_DIR);
    tarno_model_test_peer peer(m);
    vobex_test_fail_call(n);
    const std::string text = failure_of([&] { m.upgrade_model(); });
    vobex_test_fail_call(0);
    ASSERT_TRUE(text.starts_with("The upgrade of " + path +
                                 " is complete, but reopening the upgraded case failed and the "
                                 "model is closed: "))
        << text;
    EXPECT_TRUE(text.ends_with("injected failure of call " + std::to_string(n))) << text;
    ASSERT_TRUE(bytes_of(path) == upgraded) << "the case on disk is not the upgraded one";
    EXPECT_TRUE(bytes_of(backup("tri")) == old_bytes);
    expect_no_scratch();
    EXPECT_FALSE(peer.initialised());
    EXPECT_FALSE(peer.input_file().is_open());
    EXPECT_FALSE(peer.output_file().is_open());
    EXPECT_TRUE(m.get_all_components().empty());
    EXPECT_EQ(failure_of([&] { m.upgrade_model(); }), "No case is open to upgrade");
    if (n % 2 == 1) {
      // The closed model holds no claim on the case.
      tarno_model other(path, TARNO_BIN_DIR);
      case_network::expect_same_case(*reference, other);
    } else {
      m.initialize(path);
      case_network::expect_same_case(*reference, m);
    }
  }
  // Reopened, the upgraded case has nothing left to rebuild.
  tarno_model m(path, TARNO_BIN_DIR);
  std::filesystem::remove(backup("tri"));
  m.upgrade_model();
  EXPECT_FALSE(std::filesystem::exists(backup("tri")));
}

// The last calls before the reopen still belong to the upgrade: their failure
// leaves the old case as it was, with the model open on it, and no scratch
// case behind; the retry completes the upgrade.
TEST_F(TarnoModelUpgrade, AFailureJustBeforeTheRebuiltCaseIsInPlaceLeavesTheOldCase) {
  disarm guard;
  build_small_old_case();
  const std::string old_bytes = bytes_of(path);
  const auto [total, reopen] = upgrade_calls(old_bytes);
  const std::string upgraded = bytes_of(path);
  for (int n = total - reopen - 3; n <= total - reopen; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n) + " of " + std::to_string(total));
    write_bytes(path, old_bytes);
    tarno_model m(path, TARNO_BIN_DIR);
    tarno_model_test_peer peer(m);
    vobex_test_fail_call(n);
    EXPECT_THROW(m.upgrade_model(), vobex_exception);
    vobex_test_fail_call(0);
    ASSERT_TRUE(bytes_of(path) == old_bytes) << "the case on disk changed";
    expect_no_scratch();
    EXPECT_TRUE(peer.initialised());
    EXPECT_TRUE(peer.input_file().is_open());
    EXPECT_EQ(m.get_all_components().size(), 3U);
    m.upgrade_model();
    EXPECT_TRUE(bytes_of(path) == upgraded) << "the retry wrote another case";
    EXPECT_EQ(m.get_all_components().size(), 3U);
  }
}

// The upgraded case keeps the permission bits and the group of the case it
// replaces, as a save does, whatever the template's mode and the umask.
TEST_F(TarnoModelUpgrade, TheUpgradedCaseKeepsTheModeAndGroupOfTheCase) {
  build_small_old_case();
  const std::string old_bytes = bytes_of(path);
  // A group the process may give a file: any as root, else a supplementary one.
  std::vector<gid_t> groups(static_cast<std::size_t>(getgroups(0, nullptr)) + 1);
  groups.resize(
      static_cast<std::size_t>(getgroups(static_cast<int>(groups.size()), groups.data())));
  const gid_t other = geteuid() == 0 ? 4242 : groups.empty() ? getegid() : groups.back();
  const mode_t mask = umask(022);
  for (const mode_t mode : {0600, 0640, 0660}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    write_bytes(path, old_bytes);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    {
      tarno_model m(path, TARNO_BIN_DIR);
      m.get_all_components().front()->set_comment("saved first");
      m.save_model_input();
      struct stat saved;
      ASSERT_EQ(stat(path.c_str(), &saved), 0);
      EXPECT_EQ(saved.st_mode & 07777, mode) << "the save";
      // After the save, whose new file takes the process's group.
      ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), other), 0);
      m.upgrade_model();
    }
    struct stat upgraded;
    ASSERT_EQ(stat(path.c_str(), &upgraded), 0);
    EXPECT_EQ(upgraded.st_mode & 07777, mode) << "the upgrade";
    EXPECT_EQ(upgraded.st_gid, other);
    EXPECT_EQ(old_case::layout_stamp(path),
              old_case::layout_stamp(std::string(TARNO_BIN_DIR) + "untitled.tri"));
    tarno_model reopened(path, TARNO_BIN_DIR);
    const std::vector<tarno_component*> components = reopened.get_all_components();
    EXPECT_TRUE(std::any_of(components.begin(), components.end(), [](tarno_component* c) {
      return c->get_comment() == "saved first";
    })) << "the saved edit was not carried over";
  }
  umask(mask);
}

// A symbolic link standing at a backup's name is replaced by the backup; the
// file it names is never written.
TEST_F(TarnoModelUpgrade, ALinkAtABackupNameIsReplacedNotWrittenThrough) {
  build_small_old_case();
  write_bytes(dir.path() + "pump.trx", "trx of the old case");
  const std::string old_bytes = bytes_of(path);
  for (const char* extension : {"tri", "trx"}) {
    const std::string target = dir.path() + "elsewhere." + extension;
    write_bytes(target, "a file of the user's");
    std::filesystem::create_symlink(target, backup(extension));
  }
  tarno_model(path, TARNO_BIN_DIR).upgrade_model();
  for (const char* extension : {"tri", "trx"}) {
    SCOPED_TRACE(extension);
    EXPECT_TRUE(bytes_of(dir.path() + "elsewhere." + extension) == "a file of the user's");
    EXPECT_FALSE(std::filesystem::is_symlink(backup(extension)));
    EXPECT_TRUE(std::filesystem::is_regular_file(backup(extension)));
  }
  EXPECT_TRUE(bytes_of(backup("tri")) == old_bytes);
  EXPECT_TRUE(bytes_of(backup("trx")) == "trx of the old case");
  EXPECT_EQ(old_case::layout_stamp(path),
            old_case::layout_stamp(std::string(TARNO_BIN_DIR) + "untitled.tri"));
  expect_no_scratch();
}

// An upgrade killed part-way, here by the file size limit while it writes the
// rebuilt case (every file it writes before is at most as large as the old
// case or the template), leaves its scratch case beside the case; the next
// open of the case removes it.
TEST_F(TarnoModelUpgrade, TheScratchCaseOfAKilledUpgradeGoesAtTheNextOpen) {
  build_small_old_case();
  const std::string old_bytes = bytes_of(path);
  const rlimit size_limit{
      static_cast<rlim_t>(
          std::max(std::filesystem::file_size(path),
                   std::filesystem::file_size(std::string(TARNO_BIN_DIR) + "untitled.tri"))),
      RLIM_INFINITY};
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    setrlimit(RLIMIT_FSIZE, &size_limit);
    try {
      tarno_model(path, TARNO_BIN_DIR).upgrade_model();
    } catch (...) {
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
  ASSERT_TRUE(bytes_of(path) == old_bytes);
  ASSERT_FALSE(scratch_entries().empty()) << "the killed upgrade left nothing";
  {
    tarno_model m(path, TARNO_BIN_DIR);
    expect_no_scratch();
    m.upgrade_model();
  }
  expect_no_scratch();
  EXPECT_EQ(old_case::layout_stamp(path),
            old_case::layout_stamp(std::string(TARNO_BIN_DIR) + "untitled.tri"));
}

}  // namespace
