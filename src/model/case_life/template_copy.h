#ifndef TARNO_MODEL_CASE_LIFE_TEMPLATE_COPY_H_
#define TARNO_MODEL_CASE_LIFE_TEMPLATE_COPY_H_

#include <string>

// The first file of a new case: a copy of the template case.
namespace template_copy {

// Copies template_path into a new file case_path with the mode any new file
// of the process gets (0666 less the umask, or what a default ACL of the
// directory gives). The copy is written and synced under a scratch name
// beside case_path, ".<case file name>.new-<pid>-<n>", and only then put into
// place, so that a process killed meanwhile leaves no case rather than a
// partial one (its scratch file goes at the next copy to that path once its
// pid is no live process or this process's own). False, with nothing changed, when an entry already
// stands at case_path (a file, a link even when dangling), also one that
// appeared during the copy: a case is never written over. Any other failure
// throws tarno_text_exception naming both paths, with the scratch file gone.
bool copy_to_new_file(const std::string& template_path, const std::string& case_path);

}  // namespace template_copy

#endif  // TARNO_MODEL_CASE_LIFE_TEMPLATE_COPY_H_
