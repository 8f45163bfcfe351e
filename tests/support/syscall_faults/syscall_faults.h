/* Control of the system-call fault shim (libsyscall_faults.so), a library for
 * tests that is loaded with LD_PRELOAD ahead of the C library. While armed it
 * counts the calls of the chosen kinds and makes the chosen ones fail with an
 * errno, without doing them (close alone is done, as the kernel releases a
 * descriptor whose close reports an error). Disarmed, every call goes straight
 * to the next definition (the C library, or a sanitizer's interceptor).
 *
 * A test that may run without the shim resolves these with
 * dlsym(RTLD_DEFAULT, ...) (C++: syscall_faults_control.h; Python: ctypes)
 * and finds them missing when the shim is not loaded. Not thread-safe beyond
 * the counter: arm and disarm from one thread while nothing else runs. */
#ifndef TARNO_TESTS_SUPPORT_SYSCALL_FAULTS_H_
#define TARNO_TESTS_SUPPORT_SYSCALL_FAULTS_H_

#ifdef __cplusplus
extern "C" {
#endif

/* Kinds of calls, as a mask. */
#define SYSCALL_FAULTS_OPEN 0x001   /* open, open64, openat, openat64 */
#define SYSCALL_FAULTS_READ 0x002   /* read, pread, pread64, readv */
#define SYSCALL_FAULTS_WRITE 0x004  /* write, pwrite, pwrite64, writev, pwritev, copy_file_range */
#define SYSCALL_FAULTS_SYNC 0x008   /* fsync, fdatasync */
#define SYSCALL_FAULTS_RENAME 0x010 /* rename, renameat, renameat2 */
#define SYSCALL_FAULTS_CLOSE 0x020  /* close */
#define SYSCALL_FAULTS_TRUNCATE 0x040 /* ftruncate, ftruncate64 */
#define SYSCALL_FAULTS_UNLINK 0x080   /* unlink, unlinkat */
/* fstat, fstat64, stat, stat64, lstat, lstat64, fstatat, fstatat64, statx,
 * access, faccessat, readlink, realpath */
#define SYSCALL_FAULTS_STAT 0x100
#define SYSCALL_FAULTS_LOCK 0x200  /* flock */
#define SYSCALL_FAULTS_CHMOD 0x400 /* fchmod */
#define SYSCALL_FAULTS_ALL 0x7ff

/* Starts counting the calls of the kinds in mask from 0. Counted call number
 * first fails, and with lasting every counted call after it too; first 0
 * fails nothing (counting only). error 0 gives each call a typical errno:
 * EMFILE for opens, ENOSPC for writes, EIO for the rest. */
void syscall_faults_arm(int mask, int first, int lasting, int error);
/* From now on the stat calls report times in whole ticks of seconds
 * (rounded down, no nanoseconds), as a file system with a coarse clock keeps
 * them, armed or not (every stat call of the kind above); 0 reports them
 * as they are. */
void syscall_faults_time_tick(long seconds);
/* Stops counting and failing; the count and the names stay readable. */
void syscall_faults_disarm(void);
/* Calls counted since the last arm. */
int syscall_faults_counted(void);
/* The name of counted call n (1-based, "" beyond the count or the first
 * 4096 calls). */
const char* syscall_faults_call_name(int n);

#ifdef __cplusplus
}
#endif

#endif /* TARNO_TESTS_SUPPORT_SYSCALL_FAULTS_H_ */
