#ifndef TARNO_DEFINITIONS_GLOBVAR_DEFINITIONS_H_
#define TARNO_DEFINITIONS_GLOBVAR_DEFINITIONS_H_

#include <string>
#include <unordered_map>
#include <vector>

// One case-wide calculation variable: where its value lies in the case input
// file (cell 1 of group/element, the value_position-th value, 1-based) and
// what kind it is ("REAL", "INTEGER", "CHOICE" or "TABLE"). A "TABLE" row is
// one column of the table variable. unit_key_element is kept but unused.
struct globvar_def {
  std::string description;
  std::string element;
  std::string group;
  std::string type;
  std::string unit_key_element;
  std::string unit_dimension;
  int value_position;
};

// The built-in catalogue of the case-wide calculation variables. Every
// "CHOICE" row's description has a choice list and every "TABLE" row's element
// a column label. Built from literals; each user makes its own copy.
class globvar_definitions {
 public:
  globvar_definitions();

  std::vector<globvar_def> get_globvars() const;
  // "TABLE" row element -> label of its column.
  std::unordered_map<std::string, std::string> get_column_labels() const;
  // "CHOICE" row description -> its choices, choice 1 first.
  std::unordered_map<std::string, std::vector<std::string>> get_choice_lists() const;

 private:
  std::vector<globvar_def> rows;
  std::unordered_map<std::string, std::string> column_labels;
  std::unordered_map<std::string, std::vector<std::string>> choice_lists;
};

#endif  // TARNO_DEFINITIONS_GLOBVAR_DEFINITIONS_H_
