#include "model/case_destruction.h"

namespace case_destruction {
namespace {

// A plain pointer: constant-initialised and never destroyed, so a case
// destroyed during the process's exit still finds it.
listener* current = nullptr;

}  // namespace

void set_listener(listener* listener) noexcept {
  current = listener;
}

listener* get_listener() noexcept {
  return current;
}

void notify(const tarno_model& model) noexcept {
  if (current != nullptr) {
    current->case_destroyed(model);
  }
}

}  // namespace case_destruction
