#ifndef TARNO_ENGINE_TRN_ENGINE_H_
#define TARNO_ENGINE_TRN_ENGINE_H_

#include <stddef.h>

// The computation entry points of the engine library (docs/engine.md). Texts
// are NUL-terminated, each followed after all other arguments by its length
// without the NUL; numbers are passed by address. Every entry returns 0 on
// success and a non-zero code otherwise; a failing call changes nothing and
// writes nothing.
#ifdef __cplusplus
extern "C" {
#endif

// Result codes besides 0. The driver tells apart the value entries' -1, -2
// and -3, and a set's -5 and -9; the others it reports as unknown errors.
#define TRN_E_COMPONENT (-1)  /* unknown component, or a handle of another computation */
#define TRN_E_QUANTITY (-2)   /* unknown property handle */
#define TRN_E_ROOM (-3)       /* vector room too small; property handle: unknown component */
#define TRN_E_COUNT (-4)      /* a value count other than 1 */
#define TRN_E_NOT_FINITE (-5) /* a value to set that is NaN or infinite */
#define TRN_E_STATE (-6)      /* a call out of order */
#define TRN_E_ARGUMENT (-7)   /* a null pointer, a text whose length is wrong, a bad step */
#define TRN_E_LOAD (-8)       /* the case or the definitions cannot be read */
#define TRN_E_TIME_STEP (-9)  /* a time step to set that is not positive */

int TRN_MAIN_INIT(const char* case_base, const char* bin_dir, const char* bin_dir_again,
                  const char* case_name, size_t case_base_length, size_t bin_dir_length,
                  size_t bin_dir_again_length, size_t case_name_length);
int TRN_LOAD_DATA(void);
int TRN_STEADY_DATA_INIT(void);
int TRN_STEADY_COMP_INIT(void);
int TRN_STEADY_COMPUTE(void);
int TRN_STEADY_FINAL(void);
int TRN_UNSTEADY_INIT(void);
int TRN_UNSTEADY_COMPUTE(const int* step);
int TRN_UNSTEADY_FINAL(void);
int TRN_MAIN_FINAL(void);

// A handle (0 or more), or TRN_E_COMPONENT / TRN_E_QUANTITY / TRN_E_ROOM.
int TRN_GETCOMPONENTHANDLE(const char* prefix, const char* name, size_t prefix_length,
                           size_t name_length);
int TRN_GETPROPERTYHANDLE(const int* component, const char* quantity, size_t quantity_length);

int TRN_GETVALUES(const int* component, const int* property, double* value, const int* count);
int TRN_SETVALUES(const int* component, const int* property, const double* value, const int* count);
// Writes the quantity's values (element count + 1 along a pipe, else 1)
// into values when room holds them.
int TRN_GETVECTOR(const int* component, const int* property, double* values, const int* room);

int TRN_GET_START_TIME(double* time);
int TRN_GET_END_TIME(double* time);
int TRN_GET_CURRENT_TIME(double* time);
int TRN_GET_DELTA_T(double* time);

#ifdef __cplusplus
}
#endif

#endif  // TARNO_ENGINE_TRN_ENGINE_H_
