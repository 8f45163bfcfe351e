#ifndef TARNO_ITEMS_TARNO_MESSAGE_H_
#define TARNO_ITEMS_TARNO_MESSAGE_H_

#include <string>

// One run message attached to an item: its text, the message type character
// as the output file stores it, and the time it refers to.
struct tarno_message {
  std::string text;
  char type;
  float time;
};

#endif  // TARNO_ITEMS_TARNO_MESSAGE_H_
