#ifndef TARNO_PYTHON_MODULE_VERSION_H_
#define TARNO_PYTHON_MODULE_VERSION_H_

#include <string>

namespace pytarno {

// Why the module refuses the interpreter whose version text is given (as
// Py_GetVersion returns it): "" when its major and minor version are those
// the module was compiled for, else the ImportError text.
std::string version_refusal(const char* version_text, int compiled_major, int compiled_minor);

}  // namespace pytarno

#endif  // TARNO_PYTHON_MODULE_VERSION_H_
