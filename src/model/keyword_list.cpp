/*
 * Converts an item's keywords to one list text and back; a round trip keeps them only when none
 * holds a double quote, is empty or is one blank.
 */
#include "model/keyword_list.h"

#include <algorithm>

#include "items/tarno_helper_functions.h"

namespace {

bool has_blank(const std::string& keyword) {
  return keyword.find(' ') != std::string::npos;
}

}  // namespace

std::string keywords2_list(const std::vector<std::string>& keywords) {
  const bool quoted = std::ranges::any_of(keywords, has_blank);
  std::string text;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (i > 0) {
      text += ' ';
    }
    text += quoted ? '"' + keywords[i] + '"' : keywords[i];
  }
  return text;
}

std::vector<std::string> split_keyword_list(const std::string& text) {
  // Split at quotes, "a b" "c" gives an empty piece, a b, a blank, c and another empty piece; the
  // filter keeps a b and c.
  const char separator = text.find('"') != std::string::npos ? '"' : ' ';
  std::vector<std::string> keywords;
  for (std::string& piece : tarno_helper_functions::split(text, separator)) {
    if (!piece.empty() && piece != " ") {
      keywords.push_back(std::move(piece));
    }
  }
  return keywords;
}
