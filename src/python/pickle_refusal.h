#ifndef TARNO_PYTHON_PICKLE_REFUSAL_H_
#define TARNO_PYTHON_PICKLE_REFUSAL_H_

#include <pybind11/pybind11.h>

namespace pytarno {

// The module's objects wrap native objects that pickling cannot rebuild.
// Protocols 2 and above refuse them already; protocols 0 and 1 (and
// __reduce__, and copy of a subclass object) reach copyreg, which calls
// pybind11's shared base type on the object: its allocation throws through
// the interpreter's C call and the process aborts.
//
// Gives every class of module a __reduce__ that raises TypeError "cannot
// pickle '<module>.<qualified name>' object" with the name of the object's
// own class, for every protocol. A class with a state of its own (its
// __getstate__: the enumeration) keeps pickling at protocol 2 and above as
// the interpreter does it. Called once, after every class is registered;
// throws on failure.
void refuse_pickling(pybind11::module_& module);

// Makes pybind11's shared base type (and any type without a registered
// class), called or given to __new__, raise TypeError "<its name>: No
// constructor defined!" instead of aborting. Every other call goes on as
// before. Once per process; throws on failure.
void guard_instance_base();

}  // namespace pytarno

#endif  // TARNO_PYTHON_PICKLE_REFUSAL_H_
