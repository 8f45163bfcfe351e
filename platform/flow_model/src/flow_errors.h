#ifndef FLOW_MODEL_FLOW_ERRORS_H_
#define FLOW_MODEL_FLOW_ERRORS_H_

#include <vobex/vobex_handle.h>

#include "flow_model/flow_case.h"

namespace flow_model {

// Runs a read; a failure of the file library reaches the caller as a
// flow_error with the library handle's text (the file, what was read, why).
template <typename Read>
auto as_flow_error(Read&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const vobex_io::error& failed) {
    throw flow_error(failed.what());
  }
}

}  // namespace flow_model

#endif  // FLOW_MODEL_FLOW_ERRORS_H_
