#ifndef TARNO_ITEMS_TARNO_STORED_TEXT_H_
#define TARNO_ITEMS_TARNO_STORED_TEXT_H_

#include <string>
#include <string_view>

// A text as the case file gives it back: its cells are blank-padded and the
// reader drops trailing blanks and NULs, so those are padding, never part of
// a text. Every text setter holds its text in this form; what a script reads
// is then the same before and after a save and a reopen. Leading and inner
// blanks and NULs stay.
inline std::string tarno_stored_text(std::string text) {
  text.erase(text.find_last_not_of(std::string_view(" \0", 2)) + 1);
  return text;
}

#endif  // TARNO_ITEMS_TARNO_STORED_TEXT_H_
