#ifndef TARNO_FILE_ACCESS_PATH_CHECKS_H_
#define TARNO_FILE_ACCESS_PATH_CHECKS_H_

#include <string>
#include <string_view>

// Checks of paths that reach the library from outside (scripts build them from
// their own input), made before any file is touched.
namespace path_checks {

// The text with every NUL shown as "\0", fit for a message.
std::string visible_nul(std::string_view text);

// invalid_argument "<what> contains a NUL character: <path>" when the path
// holds a NUL: the file calls take C strings, which would end at the NUL and
// name another file than the checks saw.
void refuse_nul(const std::string& path, std::string_view what);

// Why the path cannot serve as a file, for a message after the path: "is not
// a regular file" for an existing entry (links followed) that is a directory,
// a FIFO or a device; "cannot be looked up (<reason>)" when the file system
// refuses the lookup (a name too long, a loop of links, no permission). Empty
// for a regular file and for a missing one.
std::string unusable_entry(const std::string& path);

}  // namespace path_checks

#endif  // TARNO_FILE_ACCESS_PATH_CHECKS_H_
