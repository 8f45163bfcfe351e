#ifndef TARNO_PYTHON_BINDINGS_H_
#define TARNO_PYTHON_BINDINGS_H_

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "model/tarno_model.h"

namespace pytarno {

// Registration steps of the module, called in this order by
// define_pytarno_module; each throws on failure.
void init_tarno_type(pybind11::module_& module);
// TarnoItem, TarnoProperty, TarnoComponent, TarnoTable, TarnoNode,
// TarnoSignalLine, in that order.
void init_items(pybind11::module_& module);
void init_model(pybind11::module_& module);
void init_engine(pybind11::module_& module);

// A case for Python to own, with the removal listener that detaches the
// wrappers of what leaves it.
std::unique_ptr<tarno_model> open_case(const std::string& case_path,
                                       const std::string& bin_directory);

}  // namespace pytarno

#endif  // TARNO_PYTHON_BINDINGS_H_
