#ifndef TARNO_MODEL_CASE_LIFE_TEMPLATE_COPY_H_
#define TARNO_MODEL_CASE_LIFE_TEMPLATE_COPY_H_

#include <string>

// The first file of a new case: a copy of the template case.
namespace template_copy {

// Copies template_path into a new file case_path, created exclusively and
// with the mode any new file of the process gets (0666 less the umask, or
// what a default ACL of the directory gives). False, with nothing changed,
// when an entry already stands at case_path (a file, a link even when
// dangling): a case that appeared since the caller looked is never written
// over. Any other failure throws tarno_text_exception naming both paths,
// after removing the partial copy.
bool copy_to_new_file(const std::string& template_path, const std::string& case_path);

}  // namespace template_copy

#endif  // TARNO_MODEL_CASE_LIFE_TEMPLATE_COPY_H_
