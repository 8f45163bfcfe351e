#ifndef TARNO_PYTHON_BINDINGS_H_
#define TARNO_PYTHON_BINDINGS_H_

#include <pybind11/pybind11.h>

namespace pytarno {

// Registration steps of the module, called in this order by
// define_pytarno_module; each throws on failure.
void init_tarno_type(pybind11::module_& module);
// TarnoItem, TarnoProperty, TarnoComponent, TarnoTable, TarnoNode,
// TarnoSignalLine, in that order.
void init_items(pybind11::module_& module);
void init_model(pybind11::module_& module);

}  // namespace pytarno

#endif  // TARNO_PYTHON_BINDINGS_H_
