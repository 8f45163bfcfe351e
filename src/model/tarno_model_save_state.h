#ifndef TARNO_MODEL_TARNO_MODEL_SAVE_STATE_H_
#define TARNO_MODEL_TARNO_MODEL_SAVE_STATE_H_

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/tarno_model.h"

// The part of a case's memory that a save changes: the flags that tell the
// next save what to write, and the cells and keys it hands out. Only items
// that a save writes (new or modified ones) are kept, with every table that
// it stores. The storage index is not
// kept: after a failure it is read again from the file, as after a close.
struct tarno_model::save_state {
  struct property_flags {
    tarno_property* property;
    bool modified;
    bool table_modified;
    std::vector<std::pair<std::string, std::string>> column_keys;
  };
  // A table as the save found it, before its first save_table.
  struct table_flags {
    tarno_table* table;
    bool modified;
    std::vector<std::pair<std::string, std::string>> column_keys;
  };
  struct item_flags {
    tarno_item* item;
    tarno_component* component;  // null for nodes and signal lines
    bool is_new;
    bool modified;
    int group_index;
    int oper_index;
    int com_index;
    int comp_num;
  };

  std::vector<item_flags> items;
  // The items a save looks at, in the order of their maps: new ones and those
  // whose own flag or properties may have changed. The others write nothing.
  touched_items<tarno_component> touched_phys;
  touched_items<tarno_node> touched_nodes;
  // Per touched component: whether it was modified when the save began; no
  // step before its own write changes that.
  std::vector<bool> phys_modified;
  // Per touched component: its profile was filled by this save's hcs
  // recalculation, which sets no value the profile is made from.
  std::vector<bool> profile_filled;
  // Stored components whose element count differs from the file's: the
  // save writes their count, also when it writes their other texts.
  std::vector<tarno_component*> unstored_counts;
  // Those of them that the save does not touch, found by the walk that
  // takes the state, or again by a case-wide recalculation's: nothing else
  // before the write changes an untouched component's count.
  std::vector<tarno_component*> untouched_unstored_counts;
  std::vector<property_flags> properties;
  // Every table that save_table changed, also those that the save itself
  // filled or marked (profiles, calculated specifications) after the state
  // above was taken. Put back after the properties, as the later state.
  std::vector<table_flags> tables;
  std::unordered_set<const tarno_table*> kept_tables;
  int next_seq_nr = 0;
  bool modified = false;
  std::vector<int> free_node_numbers;
  std::vector<int> free_ctrl_numbers;
  std::vector<int> free_phys_numbers;
  std::vector<int> free_line_numbers;

  // Keeps an item that the save will write, with its modified properties;
  // lists every touched item in touched when given, and whether it is
  // modified in modified_list when given. With touched, a component that is
  // not touched and whose count is not stored goes in
  // untouched_unstored_counts.
  template <typename Map>
  void keep_items(Map& map, std::vector<typename Map::value_type*>* touched,
                  std::vector<bool>* modified_list = nullptr);
  // Whether a save has anything to look at in item.
  static bool touched(tarno_item& item);
  // The same, with the item's new and modified state already asked.
  static bool touched(tarno_item& item, bool is_new, bool modified);
  // Keeps a property's flags and column keys; always: also when unmodified.
  void keep_property(tarno_property& property, bool always);
  static void restore_property(const property_flags& flags);
  // Keeps a table's flag and column keys the first time the save changes it.
  void keep_table(tarno_table& table);
};

#endif  // TARNO_MODEL_TARNO_MODEL_SAVE_STATE_H_
