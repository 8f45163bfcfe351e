#ifndef TARNO_MODEL_CASE_LIFE_CASE_DIGEST_H_
#define TARNO_MODEL_CASE_LIFE_CASE_DIGEST_H_

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// What a case file holds, told by content rather than by its times: the file
// library ends every header it writes with a checksum that covers the
// directory's checksum, which covers every column's checksum, so the 64
// header bytes summarise the whole file. A file without such a header is
// hashed whole. Reads go through the descriptor given; nothing is kept open.
namespace case_digest {

// The content summary of the regular file open at fd whose status is
// status; nullopt with errno set when it cannot be read.
std::optional<std::uint64_t> of_file(int fd, const struct stat& status);

// Per group of a file of the library's layout, a digest of its directory
// record (its extents, attributes and the checksums of its columns, not
// where they lie): two files whose digests of a group are equal hold the
// same values in it. nullopt when the file cannot be read or is not of that
// layout (errno 0 then).
using group_digests = std::map<std::string, std::uint64_t>;
std::optional<group_digests> of_groups(int fd, const struct stat& status);

}  // namespace case_digest

#endif  // TARNO_MODEL_CASE_LIFE_CASE_DIGEST_H_
