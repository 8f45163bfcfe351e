/*
 * Tests of key generation, which combines a kind letter with a seven-character sequence number.
 * get_unique_key and get_new_table_key draw on one shared counter, next_seq_nr, which holds the
 * last number used; existing keys passed by map or by vector are skipped when a whole key matches.
 * get_new_table_key takes its letter from the column's type and records per-key metadata in
 * table_meta: the cell index, the next key and the size. The tests also cover the counter's wrap,
 * negative and overflow edges.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "tarno_model_test_support.h"

namespace {

class TarnoModelKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    model = std::make_unique<tarno_model>(dir.copy_template("net.tri"), TARNO_BIN_DIR);
    peer = std::make_unique<tarno_model_test_peer>(*model);
  }

  temp_case_dir dir;
  std::unique_ptr<tarno_model> model;
  std::unique_ptr<tarno_model_test_peer> peer;
};

TEST_F(TarnoModelKeys, EveryKindDrawsOnOneCounter) {
  // Starting at 0, five draws of different kinds give numbers 1 to 5, and the counter ends at 5.
  peer->next_seq_nr() = 0;
  tarno_table table;
  table.add_column("Values", "length", "Unrefrnc", 'N', 0, 0, "", 'O');

  EXPECT_EQ(peer->get_unique_key(&peer->phys_comps(), 'H'), "H0000001");
  EXPECT_EQ(peer->get_unique_key(&peer->nodes(), 'N'), "N0000002");
  EXPECT_EQ(peer->get_unique_key(std::vector<std::string>{}, 'S'), "S0000003");
  // The table key takes its letter from the column type 'N'.
  EXPECT_EQ(peer->get_new_table_key("Values", table), "N0000004");
  std::unordered_map<std::string, int> records;
  EXPECT_EQ(peer->get_unique_key(&records, 'O'), "O0000005");
  EXPECT_EQ(peer->next_seq_nr(), 5);
}

TEST_F(TarnoModelKeys, ClashesAreSkippedAndWholeKeysCompared) {
  // The counter at 5 proposes H0000006, which exists, so H0000007 is returned and the counter
  // stands at 7.
  std::unordered_map<std::string, int> existing{{"H0000006", 0}};
  peer->next_seq_nr() = 5;
  EXPECT_EQ(peer->get_unique_key(&existing, 'H'), "H0000007");
  EXPECT_EQ(peer->next_seq_nr(), 7);

  peer->next_seq_nr() = 5;
  // C0000006 is no clash for H0000006: whole keys are compared, not numbers.
  EXPECT_EQ(peer->get_unique_key(std::vector<std::string>{"C0000006"}, 'H'), "H0000006");
  peer->next_seq_nr() = 5;
  EXPECT_EQ(peer->get_unique_key(std::vector<std::string>{"H0000006", "H0000007"}, 'H'),
            "H0000008");
}

TEST_F(TarnoModelKeys, CounterEdges) {
  std::unordered_map<std::string, int> none;
  // 9999999 plus one is 10000000, which comes out as T0000000; -3 plus one comes out as "-000002".
  peer->next_seq_nr() = 9999999;
  EXPECT_EQ(peer->get_unique_key(&none, 'T'), "T0000000");
  peer->next_seq_nr() = -3;
  EXPECT_EQ(peer->get_unique_key(&none, 'H'), "H-000002");
  // A counter read from a file can stand at the largest int: refused, kept.
  peer->next_seq_nr() = INT_MAX;
  EXPECT_THROW(peer->get_unique_key(&none, 'H'), std::runtime_error);
  EXPECT_THROW(peer->get_unique_key(std::vector<std::string>{}, 'H'), std::runtime_error);
  EXPECT_EQ(peer->next_seq_nr(), INT_MAX);
}

TEST_F(TarnoModelKeys, NewTableKeyTakesTheGroupsNextCell) {
  tarno_table table;
  table.add_column("X", "length", "Unrefrnc", 'T', 0, 0, "", 'O');
  table.add_column("Y", "height", "Unrefrnc", 'T', 0, 1, "X", 'O');
  table.add_column("Names", "", "Unrefrnc", 'S', 1, 0, "", 'O');
  table.add_column("Other", "", "Unrefrnc", 'r', 2, 0, "", 'O');
  // With the counter at 10, the two Y keys take 11 and 12, Names 13 and Other 14, each with its
  // column's type letter.
  peer->next_seq_nr() = 10;

  const std::string first = peer->get_new_table_key("Y", table);
  const std::string second = peer->get_new_table_key("Y", table);
  const std::string text = peer->get_new_table_key("Names", table);
  const std::string other = peer->get_new_table_key("Other", table);
  EXPECT_EQ(first, "T0000011");
  EXPECT_EQ(text, "S0000013");
  EXPECT_EQ(other, "r0000014");
  auto& meta = peer->table_meta();
  // The second key for Y takes cell 1 after the first's cell 0; Names and Other each start at cell
  // 0.
  EXPECT_EQ(meta.at(first).cell_index, 0);
  EXPECT_EQ(meta.at(second).cell_index, 1);
  EXPECT_EQ(meta.at(text).cell_index, 0);
  EXPECT_EQ(meta.at(other).cell_index, 0);
  // A new key's metadata starts with next_key "Unrefrnc" and size 0.
  EXPECT_EQ(meta.at(first).next_key, "Unrefrnc");
  EXPECT_EQ(meta.at(first).size, 0);
}

}  // namespace
