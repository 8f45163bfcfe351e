#ifndef TARNO_PYTHON_CONSTRUCTOR_GUARD_H_
#define TARNO_PYTHON_CONSTRUCTOR_GUARD_H_

#include <pybind11/pybind11.h>

namespace pytarno {

// pybind11 2.10 looks up the native holder of a constructor's self before
// its own error handling begins. For an object of a subclass whose layout
// lacks the class (TarnoItem.__init__ called on a TarnoNode, also through a
// Python subclass and super), the lookup throws through the interpreter's C
// call and the process aborts.
//
// Replaces __init__ and __setstate__ of every class of module that defines
// them by a guard that refuses such an object with the TypeError pybind11
// raises for a self of another class, and otherwise calls the original, so
// that its name, signature text, overloads and errors stay as they were.
// Called once, after every class is registered; throws on failure.
void guard_constructors(pybind11::module_& module);

}  // namespace pytarno

#endif  // TARNO_PYTHON_CONSTRUCTOR_GUARD_H_
