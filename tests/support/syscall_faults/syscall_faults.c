/* The system-call fault shim: definitions of the file calls that come before
 * the C library's (LD_PRELOAD), each asking whether it is the call to fail and
 * otherwise handing over to the next definition in the search order. Through
 * RTLD_NEXT that is the C library, or a sanitizer's interceptor when the
 * sanitizer runtime is preloaded first (its interceptor then reaches this
 * shim as its next definition, and the shim the C library). */
#define _GNU_SOURCE
#include "syscall_faults.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#define RECORDED_CALLS 4096

static atomic_int armed;
static atomic_int counted;
static int armed_mask;
static int first_failing;
static int failing_lasts;
static int chosen_error;
static const char* call_names[RECORDED_CALLS];
static atomic_long time_tick;

void syscall_faults_arm(int mask, int first, int lasting, int error) {
  atomic_store(&armed, 0);
  armed_mask = mask;
  first_failing = first;
  failing_lasts = lasting;
  chosen_error = error;
  atomic_store(&counted, 0);
  atomic_store(&armed, 1);
}

void syscall_faults_time_tick(long seconds) {
  atomic_store(&time_tick, seconds > 0 ? seconds : 0);
}

void syscall_faults_disarm(void) {
  atomic_store(&armed, 0);
}

int syscall_faults_counted(void) {
  return atomic_load(&counted);
}

const char* syscall_faults_call_name(int n) {
  if (n < 1 || n > atomic_load(&counted) || n > RECORDED_CALLS) {
    return "";
  }
  return call_names[n - 1];
}

/* Whether this call fails; errno is set when it does. typical: the errno of
 * the call's kind when the test chose none. */
static int fails(int kind, const char* name, int typical) {
  if (!atomic_load(&armed) || (armed_mask & kind) == 0) {
    return 0;
  }
  int n = atomic_fetch_add(&counted, 1) + 1;
  if (n <= RECORDED_CALLS) {
    call_names[n - 1] = name;
  }
  if (first_failing == 0 || n < first_failing || (!failing_lasts && n != first_failing)) {
    return 0;
  }
  errno = chosen_error != 0 ? chosen_error : typical;
  return 1;
}

static void* next_definition(const char* name) {
  void* found = dlsym(RTLD_NEXT, name);
  if (found == NULL) {
    fprintf(stderr, "syscall_faults: no next definition of %s\n", name);
    abort();
  }
  return found;
}

/* The next definition of name, looked up once. */
#define NEXT(name)                                           \
  static __typeof__(&name) next_##name;                      \
  if (next_##name == NULL) {                                 \
    next_##name = (__typeof__(&name))next_definition(#name); \
  }

static mode_t mode_argument(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

#define OPEN(name)                                   \
  int name(const char* path, int flags, ...) {       \
    NEXT(name);                                      \
    va_list arguments;                               \
    va_start(arguments, flags);                      \
    mode_t mode = mode_argument(flags, arguments);   \
    va_end(arguments);                               \
    if (fails(SYSCALL_FAULTS_OPEN, #name, EMFILE)) { \
      return -1;                                     \
    }                                                \
    return next_##name(path, flags, mode);           \
  }
OPEN(open)
OPEN(open64)

#define OPENAT(name)                                          \
  int name(int directory, const char* path, int flags, ...) { \
    NEXT(name);                                               \
    va_list arguments;                                        \
    va_start(arguments, flags);                               \
    mode_t mode = mode_argument(flags, arguments);            \
    va_end(arguments);                                        \
    if (fails(SYSCALL_FAULTS_OPEN, #name, EMFILE)) {          \
      return -1;                                              \
    }                                                         \
    return next_##name(directory, path, flags, mode);         \
  }
OPENAT(openat)
OPENAT(openat64)

/* A call of a fixed argument list: kind, typical errno, failure result. */
#define CALL(result, name, kind, typical, params, args) \
  result name params {                                  \
    NEXT(name);                                         \
    if (fails(kind, #name, typical)) {                  \
      return -1;                                        \
    }                                                   \
    return next_##name args;                            \
  }

CALL(ssize_t, read, SYSCALL_FAULTS_READ, EIO, (int fd, void* data, size_t size), (fd, data, size))
CALL(ssize_t, pread, SYSCALL_FAULTS_READ, EIO, (int fd, void* data, size_t size, off_t at),
     (fd, data, size, at))
CALL(ssize_t, pread64, SYSCALL_FAULTS_READ, EIO, (int fd, void* data, size_t size, off64_t at),
     (fd, data, size, at))
CALL(ssize_t, readv, SYSCALL_FAULTS_READ, EIO, (int fd, const struct iovec* pieces, int count),
     (fd, pieces, count))
CALL(ssize_t, write, SYSCALL_FAULTS_WRITE, ENOSPC, (int fd, const void* data, size_t size),
     (fd, data, size))
CALL(ssize_t, pwrite, SYSCALL_FAULTS_WRITE, ENOSPC,
     (int fd, const void* data, size_t size, off_t at), (fd, data, size, at))
CALL(ssize_t, pwrite64, SYSCALL_FAULTS_WRITE, ENOSPC,
     (int fd, const void* data, size_t size, off64_t at), (fd, data, size, at))
CALL(ssize_t, writev, SYSCALL_FAULTS_WRITE, ENOSPC, (int fd, const struct iovec* pieces, int count),
     (fd, pieces, count))
CALL(ssize_t, pwritev, SYSCALL_FAULTS_WRITE, ENOSPC,
     (int fd, const struct iovec* pieces, int count, off_t at), (fd, pieces, count, at))
CALL(ssize_t, pwritev64, SYSCALL_FAULTS_WRITE, ENOSPC,
     (int fd, const struct iovec* pieces, int count, off64_t at), (fd, pieces, count, at))
CALL(ssize_t, copy_file_range, SYSCALL_FAULTS_WRITE, ENOSPC,
     (int in, loff_t* in_at, int out, loff_t* out_at, size_t size, unsigned int flags),
     (in, in_at, out, out_at, size, flags))
CALL(int, fsync, SYSCALL_FAULTS_SYNC, EIO, (int fd), (fd))
CALL(int, fdatasync, SYSCALL_FAULTS_SYNC, EIO, (int fd), (fd))
CALL(int, rename, SYSCALL_FAULTS_RENAME, EIO, (const char* from, const char* to), (from, to))
CALL(int, renameat, SYSCALL_FAULTS_RENAME, EIO,
     (int from_directory, const char* from, int to_directory, const char* to),
     (from_directory, from, to_directory, to))
CALL(int, renameat2, SYSCALL_FAULTS_RENAME, EIO,
     (int from_directory, const char* from, int to_directory, const char* to, unsigned int flags),
     (from_directory, from, to_directory, to, flags))
CALL(int, ftruncate, SYSCALL_FAULTS_TRUNCATE, EIO, (int fd, off_t size), (fd, size))
CALL(int, ftruncate64, SYSCALL_FAULTS_TRUNCATE, EIO, (int fd, off64_t size), (fd, size))
CALL(int, unlink, SYSCALL_FAULTS_UNLINK, EIO, (const char* path), (path))
CALL(int, unlinkat, SYSCALL_FAULTS_UNLINK, EIO, (int directory, const char* path, int flags),
     (directory, path, flags))

/* Times in whole ticks of the chosen seconds, as a file system with a coarse
 * clock keeps them: rounded down, no nanoseconds. */
static void to_tick(struct timespec* time) {
  long tick = atomic_load(&time_tick);
  if (tick > 0) {
    time->tv_sec -= ((time->tv_sec % tick) + tick) % tick;
    time->tv_nsec = 0;
  }
}

static void stat_to_tick(struct stat* status) {
  to_tick(&status->st_atim);
  to_tick(&status->st_mtim);
  to_tick(&status->st_ctim);
}

static void stat64_to_tick(struct stat64* status) {
  to_tick(&status->st_atim);
  to_tick(&status->st_mtim);
  to_tick(&status->st_ctim);
}

static void statx_time_to_tick(struct statx_timestamp* time) {
  struct timespec plain = {time->tv_sec, (long)time->tv_nsec};
  to_tick(&plain);
  time->tv_sec = plain.tv_sec;
  time->tv_nsec = (unsigned)plain.tv_nsec;
}

static void statx_to_tick(struct statx* status) {
  statx_time_to_tick(&status->stx_atime);
  statx_time_to_tick(&status->stx_mtime);
  statx_time_to_tick(&status->stx_ctime);
  statx_time_to_tick(&status->stx_btime);
}

/* A stat call: failed when chosen, its times in ticks when it succeeds. */
#define STAT_CALL(name, truncate, params, args)   \
  int name params {                               \
    NEXT(name);                                   \
    if (fails(SYSCALL_FAULTS_STAT, #name, EIO)) { \
      return -1;                                  \
    }                                             \
    int result = next_##name args;                \
    if (result == 0) {                            \
      truncate(status);                           \
    }                                             \
    return result;                                \
  }

STAT_CALL(fstat, stat_to_tick, (int fd, struct stat* status), (fd, status))
STAT_CALL(fstat64, stat64_to_tick, (int fd, struct stat64* status), (fd, status))
STAT_CALL(stat, stat_to_tick, (const char* path, struct stat* status), (path, status))
STAT_CALL(stat64, stat64_to_tick, (const char* path, struct stat64* status), (path, status))
STAT_CALL(lstat, stat_to_tick, (const char* path, struct stat* status), (path, status))
STAT_CALL(lstat64, stat64_to_tick, (const char* path, struct stat64* status), (path, status))
STAT_CALL(fstatat, stat_to_tick, (int directory, const char* path, struct stat* status, int flags),
          (directory, path, status, flags))
STAT_CALL(fstatat64, stat64_to_tick,
          (int directory, const char* path, struct stat64* status, int flags),
          (directory, path, status, flags))
STAT_CALL(statx, statx_to_tick,
          (int directory, const char* path, int flags, unsigned int mask, struct statx* status),
          (directory, path, flags, mask, status))
CALL(int, access, SYSCALL_FAULTS_STAT, EIO, (const char* path, int mode), (path, mode))
CALL(int, faccessat, SYSCALL_FAULTS_STAT, EIO,
     (int directory, const char* path, int mode, int flags), (directory, path, mode, flags))
CALL(ssize_t, readlink, SYSCALL_FAULTS_STAT, EIO, (const char* path, char* target, size_t size),
     (path, target, size))

/* The C library resolves a path with calls of its own that no preload can
 * reach: the whole resolution fails as one lookup. */
char* realpath(const char* path, char* resolved) {
  NEXT(realpath);
  if (fails(SYSCALL_FAULTS_STAT, "realpath", EIO)) {
    return NULL;
  }
  return next_realpath(path, resolved);
}

CALL(int, flock, SYSCALL_FAULTS_LOCK, EIO, (int fd, int operation), (fd, operation))
CALL(int, fchmod, SYSCALL_FAULTS_CHMOD, EIO, (int fd, mode_t mode), (fd, mode))

/* The kernel releases the descriptor even when close reports an error: so
 * does the shim, or a failing close would leak it (and its locks). */
int close(int fd) {
  NEXT(close);
  if (fails(SYSCALL_FAULTS_CLOSE, "close", EIO)) {
    int error = errno;
    next_close(fd);
    errno = error;
    return -1;
  }
  return next_close(fd);
}
