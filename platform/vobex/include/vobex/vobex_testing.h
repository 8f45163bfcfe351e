/* Test hooks of the structured file library: not for production callers. */
#ifndef VOBEX_VOBEX_TESTING_H_
#define VOBEX_VOBEX_TESTING_H_

#ifdef __cplusplus
extern "C" {
#endif

/* Makes the n-th entry point call from now fail with VOBEX_E_IO and the text
 * "injected failure of call <n>", changing nothing; n = 0 disarms. Only one
 * failure is armed at a time. vobex_error, vobex_discard_changes and the hooks
 * themselves are not counted. */
int vobex_test_fail_call(int n);
/* Entry point calls counted since the last vobex_test_fail_call. */
int vobex_test_calls_counted(void);

#ifdef __cplusplus
}
#endif

#endif /* VOBEX_VOBEX_TESTING_H_ */
