// The temporary files a write leaves beside its file until the rename: their
// names, and the removal of those whose writer is gone.
#ifndef VOBEX_SRC_TEMPORARIES_H_
#define VOBEX_SRC_TEMPORARIES_H_

#include <string>

namespace vobex {

// ".<name>.vobex-": followed by the writer's pid, '-' and a counter.
std::string temporary_prefix(const std::string& name);

// Removes the temporaries of path whose writer is gone: none holds the lock
// a writer takes on its temporary, and the pid in the name is not a live
// process. Writes of this process hold the library lock, so its own pid
// counts as gone. Failures are ignored: the removal only saves space. False
// when a temporary of a writer that is gone could not be removed.
bool remove_abandoned_temporaries(const std::string& path) noexcept;

}  // namespace vobex

#endif  // VOBEX_SRC_TEMPORARIES_H_
