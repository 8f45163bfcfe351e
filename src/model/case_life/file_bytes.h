#ifndef TARNO_MODEL_CASE_LIFE_FILE_BYTES_H_
#define TARNO_MODEL_CASE_LIFE_FILE_BYTES_H_

// Copies of case files made by the model itself (a new case's template, the
// output a program reads while its own is set aside).
namespace file_bytes {

// Copies what is left to read of from into to; 0, or the errno of the read
// or write that failed (ENOSPC for a write that made no progress).
int copy(int from, int to);

}  // namespace file_bytes

#endif  // TARNO_MODEL_CASE_LIFE_FILE_BYTES_H_
