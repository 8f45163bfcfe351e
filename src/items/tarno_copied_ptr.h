#ifndef TARNO_ITEMS_TARNO_COPIED_PTR_H_
#define TARNO_ITEMS_TARNO_COPIED_PTR_H_

#include <memory>
#include <utility>

// An owning pointer whose copies copy the object (null stays null): lets a
// member that most objects lack cost one pointer instead of its whole size.
template <typename T>
class tarno_copied_ptr {
 public:
  tarno_copied_ptr() = default;
  tarno_copied_ptr(const tarno_copied_ptr& other)
      : object(other.object ? std::make_unique<T>(*other.object) : nullptr) {}
  tarno_copied_ptr(tarno_copied_ptr&&) noexcept = default;
  // Assignments keep an existing object where it is, so that references to it
  // stay valid, as they would for a plain member.
  tarno_copied_ptr& operator=(const tarno_copied_ptr& other) {
    if (this == &other) {
      return *this;
    }
    if (object) {
      *object = other.object ? *other.object : T();
    } else if (other.object) {
      object = std::make_unique<T>(*other.object);
    }
    return *this;
  }
  tarno_copied_ptr& operator=(tarno_copied_ptr&& other) noexcept {
    if (object) {
      *object = other.object ? std::move(*other.object) : T();
    } else {
      object = std::move(other.object);
    }
    return *this;
  }
  ~tarno_copied_ptr() = default;

  explicit operator bool() const { return object != nullptr; }
  T* get() const { return object.get(); }
  T& operator*() const { return *object; }
  T* operator->() const { return object.get(); }
  // The object, made default-constructed first when there is none.
  T& ensure() {
    if (!object) {
      object = std::make_unique<T>();
    }
    return *object;
  }

 private:
  std::unique_ptr<T> object;
};

#endif  // TARNO_ITEMS_TARNO_COPIED_PTR_H_
