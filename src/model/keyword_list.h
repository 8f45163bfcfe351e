#ifndef TARNO_MODEL_KEYWORD_LIST_H_
#define TARNO_MODEL_KEYWORD_LIST_H_

#include <string>
#include <vector>

// The keyword list text of an item, the one text form of the case file that is
// this system's own. tarno_model's members of the same names call these.

// The keywords joined in order by single blanks; when any keyword contains a
// blank, every keyword is put between double quotes. No keywords: "".
std::string keywords2_list(const std::vector<std::string>& keywords);

// The keywords of a keyword list text: the pieces between double quotes when
// the text holds one, else between blanks; pieces that are empty or a single
// blank are dropped. So a keyword holding a double quote, an empty keyword and
// a keyword of one blank do not come back.
std::vector<std::string> split_keyword_list(const std::string& text);

#endif  // TARNO_MODEL_KEYWORD_LIST_H_
