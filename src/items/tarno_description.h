#ifndef TARNO_ITEMS_TARNO_DESCRIPTION_H_
#define TARNO_ITEMS_TARNO_DESCRIPTION_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

// A property description as an item's property map keys it: a reference to
// one text per distinct description in the process, with that text's hash.
// Every item made from the same definitions shares the definitions' texts, so
// copying an item's properties allocates and hashes no description. The texts
// are kept for the life of the process (they are the descriptions of the
// definitions plus any a caller inserts), so a key stays valid in every item,
// whatever outlives what. Making a key is thread safe; a key is a pointer.
//
// Reads as the text: converts to const std::string&, compares with texts and
// concatenates. Two keys are equal exactly when their texts are.
class tarno_description {
 public:
  // The shared text equal to text, added to the process's texts when new.
  explicit tarno_description(std::string_view text);

  const std::string& str() const noexcept { return shared->text; }
  operator const std::string&() const noexcept { return shared->text; }  // NOLINT: reads as text
  // Equal to std::hash<std::string_view> of the text, as a lookup by text hashes.
  std::size_t hash() const noexcept { return shared->hash; }

  friend bool operator==(const tarno_description& left, const tarno_description& right) noexcept {
    return left.shared == right.shared;
  }
  friend bool operator==(const tarno_description& left, std::string_view right) noexcept {
    return left.str() == right;
  }
  friend std::string operator+(const std::string& left, const tarno_description& right) {
    return left + right.str();
  }
  friend std::string operator+(const tarno_description& left, const std::string& right) {
    return left.str() + right;
  }
  friend std::ostream& operator<<(std::ostream& out, const tarno_description& description) {
    return out << description.str();
  }

 private:
  struct entry {
    std::string text;
    std::size_t hash;
  };
  class pool;

  const entry* shared;
};

// Hash and equality of a property map keyed by tarno_description that also
// finds by std::string, string_view or literal without making a key.
struct tarno_description_hash {
  using is_transparent = void;
  std::size_t operator()(const tarno_description& description) const noexcept {
    return description.hash();
  }
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>()(text);
  }
};

struct tarno_description_equal {
  using is_transparent = void;
  bool operator()(const tarno_description& left, const tarno_description& right) const noexcept {
    return left == right;
  }
  bool operator()(const tarno_description& left, std::string_view right) const noexcept {
    return left == right;
  }
  bool operator()(std::string_view left, const tarno_description& right) const noexcept {
    return right == left;
  }
};

#endif  // TARNO_ITEMS_TARNO_DESCRIPTION_H_
