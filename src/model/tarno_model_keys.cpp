#include <climits>
#include <stdexcept>

#include "model/tarno_model.h"

namespace {

// Every key of a case draws on one counter; one that cannot grow any more
// (a case file can hold any number) is refused rather than wrapped.
int next_counter_value(int counter) {
  if (counter == INT_MAX) {
    throw std::runtime_error("Key counter of the case cannot grow beyond " +
                             std::to_string(INT_MAX));
  }
  return counter + 1;
}

// -999 is the items' "no key": an item given that number would lose its key
// text ("Unrefrnc"). Reached only from a negative counter of a damaged file.
constexpr int no_key_number = -999;

}  // namespace

std::string tarno_model::get_unique_key(std::vector<std::string> keys, char letter, int& counter) {
  std::string key;
  do {
    counter = next_counter_value(counter);
    key = letter + format_sequence_number(counter);
  } while (counter == no_key_number || get_key_index_array(keys, key) != -1);
  return key;
}

template <typename V>
std::string tarno_model::get_unique_key(std::unordered_map<std::string, V>* map, char letter,
                                        int& counter) {
  std::string key;
  do {
    counter = next_counter_value(counter);
    key = letter + format_sequence_number(counter);
  } while (counter == no_key_number || map->contains(key));
  return key;
}

template std::string tarno_model::get_unique_key(std::unordered_map<std::string, int>*, char, int&);
template std::string tarno_model::get_unique_key(
    std::unordered_map<std::string, tabcol_meta_record>*, char, int&);
template std::string tarno_model::get_unique_key(std::unordered_map<std::string, tarno_component>*,
                                                 char, int&);
template std::string tarno_model::get_unique_key(std::unordered_map<std::string, tarno_node>*, char,
                                                 int&);
template std::string tarno_model::get_unique_key(std::unordered_map<std::string, tarno_sig_line>*,
                                                 char, int&);
