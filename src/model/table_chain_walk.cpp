// Each record a reader steps on is checked before its values are taken; the
// values a record holds are limited by the total, as they always were.

#include "model/table_chain_walk.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "model/case_file_layout.h"

namespace {

constexpr long long record_values = case_record_values;

bool is_chain_end(const std::string& key) {
  return key.empty() || key == "Unrefrnc";
}

}  // namespace

table_chain_walk::table_chain_walk(const std::unordered_map<std::string, tabcol_meta_record>& meta,
                                   std::string_view group, std::string_view next_element,
                                   std::string_view whose, const std::string& first_key)
    : meta_(meta),
      group_(group),
      next_element_(next_element),
      whose_(whose),
      first_key_(first_key) {
  auto found = meta_.find(first_key);
  if (found == meta_.end()) {
    // A first key missing from the index throws out_of_range, not the runtime_error that refuse
    // raises for faults found along the chain.
    throw std::out_of_range("invalid unordered_map<K, T> key");
  }
  // The first record's size is the total for the whole chain; advance requires every later record
  // to repeat it.
  total_ = found->second.size;
  enter(found->first, found->second);
  // enter checks the record's group before the total is checked for being negative.
  if (total_ < 0) {
    refuse("table storage record " + place() + " holds a total of " + std::to_string(total_) +
           " values");
  }
}

std::size_t table_chain_walk::take() const {
  // Values to read from the current record: what remains of the total, capped at one record; with
  // R per record and a total of 2R + 5, where 5 is below R, the records give R, R and 5.
  return static_cast<std::size_t>(std::clamp(total_ - passed_, 0LL, record_values));
}

bool table_chain_walk::advance() {
  passed_ += record_values;
  // A record beyond the total is a leftover of a longer column: never read.
  if (passed_ > total_) {
    return false;
  }
  const std::string next = record_->next_key;
  if (is_chain_end(next)) {
    // A chain end is only accepted once the records passed cover the total; ending earlier would
    // leave values unread.
    if (passed_ < total_) {
      refuse("the chain of table storage record " + first_key_ + " ends at record " + place() +
             " with " + std::to_string(passed_) + " of its " + std::to_string(total_) + " values");
    }
    return false;
  }
  // enter never puts the first key in visited_, so a loop back to it is tested on its own.
  if (next == first_key_ || visited_.contains(next)) {
    refuse("table storage record " + place() + " leads back to record " + next +
           ", earlier in its chain");
  }
  auto found = meta_.find(next);
  if (found == meta_.end()) {
    refuse(std::string(group_) + "/" + std::string(next_element_) + ", cell " +
           std::to_string(cell()) + " names table storage " + next + " that the case file lacks");
  }
  enter(found->first, found->second);
  if (record_->size != total_) {
    refuse("table storage record " + place() + " holds a total of " +
           std::to_string(record_->size) + " values where the first record of its chain, " +
           first_key_ + ", holds " + std::to_string(total_));
  }
  return true;
}

void table_chain_walk::enter(const std::string& key, const tabcol_meta_record& record) {
  key_ = key;
  record_ = &record;
  if (key != first_key_) {
    visited_.insert(key);
  }
  if (record_->group != group_) {
    const std::string holder = record_->group.empty() ? "no group" : std::string(record_->group);
    refuse("table storage record " + key_ + " lies in " + holder + ", cell " +
           std::to_string(cell()) + ", not in " + std::string(group_));
  }
}

std::string table_chain_walk::place() const {
  return key_ + " (" + std::string(group_) + ", cell " + std::to_string(cell()) + ")";
}

void table_chain_walk::refuse(const std::string& what) const {
  // Every refusal is prefixed with whose_, naming the reader that walked the chain.
  throw std::runtime_error(std::string(whose_) + ": " + what);
}
