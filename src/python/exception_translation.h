#ifndef TARNO_PYTHON_EXCEPTION_TRANSLATION_H_
#define TARNO_PYTHON_EXCEPTION_TRANSLATION_H_

#include <pybind11/pybind11.h>

namespace pytarno {

// The standard exceptions of the native classes as Python exceptions, by
// pybind11's rule (invalid_argument, domain_error, length_error and
// range_error ValueError, out_of_range IndexError, bad_alloc MemoryError),
// except that an overflow_error is a RuntimeError like every other standard
// exception. The message always arrives: bytes that are not UTF-8 (a name
// read from a foreign file, or given as bytes) are escaped as \xNN, where a
// plain conversion would leave an empty message. pybind11's own exceptions
// and Python errors pass on unchanged. Registered once, for this module.
void register_exception_translation();

}  // namespace pytarno

#endif  // TARNO_PYTHON_EXCEPTION_TRANSLATION_H_
