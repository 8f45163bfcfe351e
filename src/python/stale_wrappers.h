#ifndef TARNO_PYTHON_STALE_WRAPPERS_H_
#define TARNO_PYTHON_STALE_WRAPPERS_H_

#include <pybind11/pybind11.h>

#include <functional>

#include "model/tarno_model.h"

namespace pytarno {

// The removal listener of every case made from Python. When an item or a
// case-wide property leaves its case, each live wrapper of it, of its
// properties and of their tables is detached: taken out of pybind11's
// registry (so a new object at the same address gets a wrapper of its own)
// and emptied, so that no later call reaches the freed object.
tarno_model::removal_listener& wrapper_retirer();

// Raises runtime_error naming what src referred to when src is a wrapper of
// type that was detached (or never initialised). Other objects pass.
void check_live(pybind11::handle src, const pybind11::detail::type_info* type);

// Runs action once wrapper is collected (after its native object is gone).
void when_collected(pybind11::handle wrapper, std::function<void()> action);

}  // namespace pytarno

#endif  // TARNO_PYTHON_STALE_WRAPPERS_H_
