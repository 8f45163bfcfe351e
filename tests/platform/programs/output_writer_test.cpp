// The output-file writer: its row layout read back through the file layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <tuple>

#include "../../model/tarno_model_test_support.h"
#include "file_access/vobex_file.h"
#include "flow_model/flow_case.h"
#include "model/tarno_model.h"
#include "output_kinds_case.h"
#include "tarno_output/output_writer.h"

namespace {

using namespace tarno_output;

// The definitions file that lay_out_output reads.
const std::string definitions = std::string(TARNO_BIN_DIR) + "tarnodef.dat";

// A saved case with one item of each output kind.
std::string make_case(const temp_case_dir& dir) {
  const std::string path = dir.path() + "net.tri";
  tarno_model model(path, TARNO_BIN_DIR);
  output_test::add_every_output_kind(model);
  model.save_model_input();
  return path;
}

// A value that names its row: item, position, species and time.
float row_value(const output_row& row, float time) {
  // The key's first character is dropped and the rest parsed as the item number.
  const int number = std::stoi(row.item->key.substr(1));
  return static_cast<float>(number * 10000 + row.position * 100 + row.species * 10) + time;
}

output_run run_of(std::vector<float> times) {
  output_run run;
  run.times = std::move(times);
  run.value = row_value;
  run.version = "Tarno stand-in 1.0";
  return run;
}

TEST(OutputWriter, LaysOutEveryRowOnceAndWritesItsValues) {
  temp_case_dir dir;
  const std::string case_path = make_case(dir);
  const output_layout layout = lay_out_output(case_path, definitions);
  // The case carries two species, which sets the size of the composition block at 868.
  EXPECT_EQ(layout.species_count, 2);
  const std::string out = dir.path() + "net.tro";
  write_output_file(layout, run_of({0.0F, 1.0F, 2.0F}), out);

  vobex_file file(out);
  file.open('r');
  EXPECT_EQ(file.get_int_attribute("OUTPUT_TIME", "N_timesteps"), 3);
  for (const auto& [postfix, rows] : layout.groups) {
    SCOPED_TRACE(postfix);
    std::set<std::tuple<const output_item*, int, int>> seen;
    for (const output_row& row : rows) {
      // emplace fails on a duplicate, so a group must not hold the same item, position and species
      // twice.
      EXPECT_TRUE(seen.emplace(row.item, row.position, row.species).second);
    }
    const int n = file.get_int_attribute("OUTP_" + postfix, "N_values");
    ASSERT_EQ(n, static_cast<int>(rows.size()));
    if (n == 0) {
      continue;
    }
    std::vector<std::vector<float>> values(n, std::vector<float>(3));
    // Reads n rows of 3 values, one per output time.
    file.get_float_element("OUTP_" + postfix, "Value", 1, n, 1, 1, 3, 1, values);
    std::vector<std::vector<float>> max(n, std::vector<float>(1));
    std::vector<std::vector<float>> tmin(n, std::vector<float>(1));
    file.get_float_element("EXTR_" + postfix, "Value_max", 1, n, 1, 1, 1, 1, max);
    file.get_float_element("EXTR_" + postfix, "T_Value_min", 1, n, 1, 1, 1, 1, tmin);
    for (int r = 0; r < n; ++r) {
      for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(values[r][t], row_value(rows[r], static_cast<float>(t)));
      }
      // row_value grows with time, so the maximum is the value at the last time, 2.0.
      EXPECT_EQ(max[r][0], row_value(rows[r], 2.0F));
      // For the same reason the minimum falls at the first time, 0.
      EXPECT_EQ(tmin[r][0], 0.0F);
    }
  }
  // Composition: every carrying component once per species, species-major.
  for (const auto& [postfix, rows] : layout.groups) {
    if (postfix != "COMPOS") {
      continue;
    }
    ASSERT_EQ(rows.size() % 2, 0U);
    // With two species the rows split in halves: all items for species 1, then the same items in
    // the same order for species 2.
    const std::size_t stride = rows.size() / 2;
    for (std::size_t r = 0; r < stride; ++r) {
      EXPECT_EQ(rows[r].species, 1);
      EXPECT_EQ(rows[r + stride].species, 2);
      EXPECT_EQ(rows[r + stride].item, rows[r].item);
    }
  }
  std::vector<std::string> version(1);
  file.get_string_element("TARNO", "  ", 1, 1, 1, 0, version);
  EXPECT_EQ(version[0], "Tarno stand-in 1.0");
  file.close();
}

TEST(OutputWriter, IndexGroupsNameEachItemsFirstRow) {
  temp_case_dir dir;
  const output_layout layout = lay_out_output(make_case(dir), definitions);
  const std::string out = dir.path() + "net.tro";
  write_output_file(layout, run_of({0.0F}), out);
  vobex_file file(out);
  file.open('r');
  const int cells = file.get_maxdim_index("H_COMP_INDEX");
  // Five hydraulic components: the pipe, the control valve, the fixed head and the two tanks.
  ASSERT_EQ(cells, 5);
  std::vector<std::string> keys(cells);
  std::vector<int> head(cells);
  file.get_string_element("H_COMP_INDEX", "H_comp_key", 1, cells, 1, 8, keys);
  file.get_int_element("H_COMP_INDEX", "Ndx_head", 1, cells, 1, head);
  const auto& head_rows =
      std::find_if(layout.groups.begin(), layout.groups.end(), [](const auto& group) {
        return group.first == "HEAD";
      })->second;
  for (int i = 0; i < cells; ++i) {
    ASSERT_GE(head[i], 1);
    // Ndx_head counts from 1; each index must point at the item's position-0 row in HEAD.
    EXPECT_EQ(head_rows[head[i] - 1].item->key, keys[i]);
    EXPECT_EQ(head_rows[head[i] - 1].position, 0);
  }
  EXPECT_EQ(file.get_maxdim_index("H_NODE_INDEX"), 1);
  EXPECT_EQ(file.get_maxdim_index("C_COMP_INDEX"), 1);
  std::vector<int> channel(1), cos(1);
  file.get_int_element("C_COMP_INDEX", "Frst_chn_ndx", 1, 1, 1, channel);
  file.get_int_element("C_COMP_INDEX", "Frst_cos_ndx", 1, 1, 1, cos);
  // The only controller starts at index 1 of both its channel and its cos rows.
  EXPECT_EQ(channel[0], 1);
  EXPECT_EQ(cos[0], 1);
  // The run carried no steady messages, so none are written.
  EXPECT_EQ(file.get_maxdim_index("STEADY_MESSAGE"), 0);
  file.close();
}

TEST(OutputWriter, RefusedRunLeavesThePreviousFileAndNothingBeside) {
  temp_case_dir dir;
  const output_layout layout = lay_out_output(make_case(dir), definitions);
  const std::string out = dir.path() + "net.tro";
  write_output_file(layout, run_of({0.0F, 1.0F}), out);
  const auto before = std::filesystem::file_size(out);
  output_run bad = run_of({0.0F});
  // The message text is 257 characters, which the writer refuses.
  bad.steady_messages.push_back({std::string(257, 'x'), 'E', "H0000001", 0.0F});
  EXPECT_THROW(write_output_file(layout, bad, out), std::invalid_argument);
  bad = run_of({0.0F});
  bad.version = std::string(version_width + 1, 'v');
  EXPECT_THROW(write_output_file(layout, bad, out), std::invalid_argument);
  // Both refusals leave the earlier file at its size, and no ".part" file is left beside it.
  EXPECT_EQ(std::filesystem::file_size(out), before);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    files += entry.path().extension() == ".part" ? 1 : 0;
  }
  EXPECT_EQ(files, 0);
}

// The output channels of a class size its rows: the layout and the flow
// model refuse the same counts.
TEST(OutputWriter, ChannelCountsOutOfBoundsAreRefusedByLayoutAndFlowModel) {
  temp_case_dir dir;
  const std::string case_path = make_case(dir);
  const std::string copy = dir.path() + "tarnodef.dat";
  const std::string out = dir.path() + "net.tro";
  // 17 and −1 are out of bounds; 16 is the largest count accepted.
  for (int channels : {17, -1, 16}) {
    SCOPED_TRACE(channels);
    // Overwritten each round, so only this round's count is edited into the copy.
    std::filesystem::copy_file(definitions, copy,
                               std::filesystem::copy_options::overwrite_existing);
    {
      vobex_file file(copy);
      file.open('u');
      file.write_int_elements("PIDCTRL_CTR", "N_output_chanl", 1, 1, 1, {channels});
      file.close();
    }
    if (channels == 16) {
      const output_layout layout = lay_out_output(case_path, copy);
      const auto channel = std::find_if(layout.groups.begin(), layout.groups.end(),
                                        [](const auto& group) { return group.first == "CHANNEL"; });
      ASSERT_NE(channel, layout.groups.end());
      // The case has one PID controller, so 16 channels give 16 rows.
      EXPECT_EQ(channel->second.size(), 16U);
      // dir.path() serves as the bin directory, so the flow model reads the edited tarnodef.dat
      // copy.
      EXPECT_NO_THROW(flow_model::flow_case::load(case_path, dir.path()));
      continue;
    }
    const std::string expected = "N_output_chanl " + std::to_string(channels) + " is not 0 to 16";
    // Both readers must throw runtime_error whose text names the field and the bounds.
    for (const auto& read : std::vector<std::function<void()>>{
             [&] { lay_out_output(case_path, copy); },
             [&] { flow_model::flow_case::load(case_path, dir.path()); }}) {
      try {
        read();
        ADD_FAILURE() << "not refused";
      } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
      }
    }
  }
}

}  // namespace
