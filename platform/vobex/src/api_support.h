// What every entry point shares: the guard that holds the library lock and turns
// failures into result codes, and the helpers that fill caller buffers.
#ifndef VOBEX_SRC_API_SUPPORT_H_
#define VOBEX_SRC_API_SUPPORT_H_

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "error.h"
#include "fault_injection.h"
#include "registry.h"
#include "vobex/vobex.h"

#define VOBEX_EXPORT extern "C" __attribute__((visibility("default")))

namespace vobex {

// Runs body under the library lock; no exception leaves it. counted: the call
// takes part in the test hook's fault injection (fault_injection.h).
template <class Body>
int guarded(Body&& body, bool counted = true) noexcept {
  try {
    std::lock_guard<std::mutex> lock(library_lock());
    if (counted) {
      count_call();
    }
    body();
    return VOBEX_OK;
  } catch (const Error& e) {
    set_last_error(e.what());
    return e.code();
  } catch (const std::bad_alloc&) {
    set_last_error("out of memory");
  } catch (const std::exception& e) {
    char text[VOBEX_ERROR_LEN];
    std::snprintf(text, sizeof text, "unexpected failure: %s", e.what());
    set_last_error(text);
  } catch (...) {
    set_last_error("unexpected failure");
  }
  return VOBEX_E_INTERNAL;
}

template <class T>
T& out_argument(T* p, const char* what) {
  if (p == nullptr) {
    fail(VOBEX_E_ARGUMENT, std::string(what) + " is a null pointer");
  }
  return *p;
}

// name and a NUL; the caller's room is at least size + 1.
inline void put_text(char* out, std::string_view text) {
  if (out != nullptr) {
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
  }
}

// name blank padded to width, then a NUL.
inline void put_padded(char* out, std::string_view text, size_t width) {
  if (out != nullptr) {
    std::memcpy(out, text.data(), text.size());
    std::memset(out + text.size(), ' ', width - text.size());
    out[width] = '\0';
  }
}

}  // namespace vobex

#endif  // VOBEX_SRC_API_SUPPORT_H_
