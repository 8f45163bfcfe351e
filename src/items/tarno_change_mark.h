#ifndef TARNO_ITEMS_TARNO_CHANGE_MARK_H_
#define TARNO_ITEMS_TARNO_CHANGE_MARK_H_

// Set when a property or table of one item may have been marked modified
// since the item last cleared its flags, so that the item's modified test and
// reset, and the case file writers, look at the properties of changed items
// only. It may be set without a change; it is never clear after one.
struct tarno_change_mark {
  bool changed = false;
};

// A property's or table's link to its item's mark. A copy starts unlinked
// (the container that takes it links it); an assignment keeps the target's
// link and notes a change, since the flags it brings are not looked at.
class tarno_change_link {
 public:
  tarno_change_link() = default;
  tarno_change_link(const tarno_change_link&) noexcept {}
  tarno_change_link& operator=(const tarno_change_link&) noexcept {
    note();
    return *this;
  }
  ~tarno_change_link() = default;

  void bind(tarno_change_mark* item_mark) { mark = item_mark; }
  tarno_change_mark* get() const { return mark; }
  void note() const {
    if (mark != nullptr) {
      mark->changed = true;
    }
  }

 private:
  tarno_change_mark* mark = nullptr;
};

#endif  // TARNO_ITEMS_TARNO_CHANGE_MARK_H_
