/* The structured file library: named groups of cells, each cell holding the same
 * named elements of a fixed type (4-byte integer, 4-byte IEEE real or text of a
 * fixed width), plus integer attributes per group. One file holds definitions and
 * data. See docs/vobex-format.md for the data model and the on-disk layout.
 *
 * Every entry point returns 0 on success and a non-zero code (VOBEX_E_...) on
 * failure; on failure the process-wide last-error text (vobex_error) says what
 * went wrong, and nothing was changed (but for the two failures that say what
 * they did: VOBEX_E_NOT_DURABLE and a failed vobex_discard_changes). No C++
 * exception leaves the library.
 * Descriptors are passed by address. Texts passed in are NUL-terminated; name
 * buffers filled by the library hold 17 characters (16 and a NUL). Calls are
 * serialised by one process-wide lock; the last error is process-wide too.
 */
#ifndef VOBEX_VOBEX_H_
#define VOBEX_VOBEX_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Longest element, group, cell or attribute name. */
#define VOBEX_NAME_LEN 16
/* Most elements in one cell. */
#define VOBEX_MAX_CELL_ELEMENTS 100
/* Most dimensions of a group and of an element's values. */
#define VOBEX_MAX_DIMS 5
/* Room of the last-error text, NUL included. */
#define VOBEX_ERROR_LEN 1025

/* Result codes. */
#define VOBEX_OK 0
#define VOBEX_E_ARGUMENT 1   /* a null pointer, a bad name, type, width or count */
#define VOBEX_E_DESCRIPTOR 2 /* the descriptor is not open (never was, or closed) */
#define VOBEX_E_NOT_FOUND 3  /* no such group, cell, element or attribute; end of a list */
#define VOBEX_E_READ_ONLY 4  /* a change through a descriptor opened with 'r' */
#define VOBEX_E_IO 5         /* the operating system refused a file operation */
#define VOBEX_E_BAD_FILE 6   /* the file is not ours, truncated or corrupt */
#define VOBEX_E_RANGE 7      /* a bad range, or a room too small */
#define VOBEX_E_EXISTS 8     /* a definition of that name exists already */
#define VOBEX_E_INTERNAL 9   /* out of memory or an unexpected failure */
#define VOBEX_E_REPLACED 10  /* a write would replace a file other than the one read */
/* The file holds everything written (the new file was renamed into place),
 * but syncing its directory failed: the change may not survive a power loss.
 * Everything else about the write succeeded. */
#define VOBEX_E_NOT_DURABLE 11
/* The image's unwritten changes were dropped when the file could not be read
 * again (vobex_discard_changes): read it again, by vobex_discard_changes or a
 * new open, before using it. */
#define VOBEX_E_DROPPED 12

/* ---- Entry points used by the case library ---- */

/* Opens an existing file. coding is ignored (always a blank); access is 'r'
 * (read only), 'u' (read and write) or 'c' (the same as 'u': the file must
 * exist and nothing in it is cleared; new files come from vobex_create).
 * def_path must name the same file as data_path. Descriptors of one file
 * (same canonical path and the same file there: device and inode) in one
 * process share one image; an open of a path whose file was replaced since
 * gets a fresh image of the new file. A path that names no regular file (a
 * FIFO, a device, a directory) is VOBEX_E_BAD_FILE, without waiting. */
int vobex_open(int* fd, const char* data_path, const char* def_path, char coding, char access);

/* Writes the image to disk when opened for update (atomically), then releases the
 * descriptor. A released descriptor is never handed out again. When the write
 * fails the descriptor stays open and the file on disk is the previous one;
 * VOBEX_E_NOT_DURABLE is no failed write: the descriptor is released.
 * A write fails with VOBEX_E_REPLACED when the path names another file than
 * the one the image was read from or last wrote (it was replaced meanwhile).
 * A descriptor of a dropped image (VOBEX_E_DROPPED) is released unwritten. */
int vobex_close(const int* fd);

/* Both make the file on disk hold everything written so far (definitions and
 * data alike): a temporary file beside it, fsync, rename, fsync of the
 * directory. Nothing is written when nothing changed since the last write.
 * No-ops for read-only descriptors. A failure before the rename leaves the
 * previous file and keeps the changes for the next write; a failure of the
 * directory's sync after it is VOBEX_E_NOT_DURABLE: written, nothing kept. */
int vobex_flush_definitions(const int* fd);
int vobex_flush_data(const int* fd);

/* index: five (start, stop, step) triples, unused ones zero (all used triples
 * first); order: {1,2,3,4,5} or NULL. Triples address the group's dimensions
 * first, then the element's value dimensions; dimensions no triple addresses are
 * taken whole. Flat buffer order: reals vary the first addressed index fastest,
 * integers and texts the last addressed index fastest; dimensions no triple
 * addresses are innermost, in stored order (value dimensions before group
 * dimensions, the first of each fastest). Texts travel at the element's width,
 * blank padded, no terminator. A triple with stop < start is an empty range and
 * succeeds doing nothing; a step below 1, an index below 1 or past a fixed
 * dimension, or a read past the highest index written is VOBEX_E_RANGE. put
 * reads exactly as many values as the range addresses and grows variable
 * dimensions; values never written read as 0 or blanks. */
int vobex_put_elements(const int* fd, const char* group, const char* element, const int* index,
                       const int* order, const void* buffer);
/* room: bytes available in buffer; too small a room is an error. Serves text
 * elements too. */
int vobex_get_elements(const int* fd, const char* group, const char* element, const int* index,
                       const int* order, const int* room, void* buffer);
/* The same for text elements only. */
int vobex_get_string_elements(const int* fd, const char* group, const char* element,
                              const int* index, const int* order, const int* room, char* buffer);

/* type: at least 9 characters ("INTEGER", "REAL" or "CHARACTE"); quantity and unit
 * 17, description 65; each receives its text NUL-terminated, unpadded, and may be
 * NULL. ndims in: room of dims (0 to 5); out: the number of value dimensions;
 * only as many sizes as the room holds are stored. byte_size: bytes per value
 * (the width of a text element). */
int vobex_inquire_element(const int* fd, const char* element, char* type, int* byte_size,
                          char* quantity, char* unit, char* description, int* ndims, int* dims);

/* cell: 17 characters, the cell's name blank padded to 16 and NUL-terminated.
 * ndims in: room of dims and order (may be smaller than the group's count: only
 * that many are stored); out: the group's number of dimensions. dims receive the
 * current sizes (a fixed dimension its size, a variable one its highest index
 * written); order receives 1, 2, ... */
int vobex_inquire_group(const int* fd, const char* group, char* cell, int* ndims, int* dims,
                        int* order);

/* Highest index of the first dimension written so far; 0 for an empty group. */
int vobex_max_cell_index(const int* fd, const char* group, int* max_index);

/* count in: room in names (17 bytes a name); out: number of elements. names:
 * 17-character slots, each name blank padded to 17, one NUL after the last slot
 * only; when the names fill the room exactly the NUL takes the place of the last
 * slot's 17th character (always a blank), so the room is never exceeded. More
 * elements than the room holds is an error. */
int vobex_cell_elements(const int* fd, const char* cell, int* count, char* names);

/* Groups in creation order; group and cell receive NUL-terminated names (cell
 * may be NULL). next continues after the group the descriptor last returned and
 * fails (VOBEX_E_NOT_FOUND) past the last group. */
int vobex_first_group(const int* fd, char* group, char* cell);
int vobex_next_group(const int* fd, char* group, char* cell);

int vobex_get_int_attribute(const int* fd, const char* group, const char* attribute, int* value);
/* Creates the attribute when the group lacks it. */
int vobex_put_int_attribute(const int* fd, const char* group, const char* attribute,
                            const int* value);
/* The group's first attribute in creation order. */
int vobex_first_int_attribute(const int* fd, const char* group, char* attribute, int* value);

/* Drops every change made through any descriptor of the file since it was last
 * written, and reads the file again: the image is the file on disk. The
 * descriptor stays open; a read-only or unchanged image is left as it is. When
 * the file cannot be read, the changes are dropped all the same and the call
 * fails: until the file is read again (this call once more, or an open of the
 * file) every call through the image's descriptors fails with VOBEX_E_DROPPED,
 * except vobex_close, which releases the descriptor and writes nothing. */
int vobex_discard_changes(const int* fd);

/* mode: 0. text: VOBEX_ERROR_LEN characters, receives the last error. */
int vobex_error(int mode, char* text);

/* ---- Definition API, for our own tools and stand-ins only ---- */

/* Element types. */
#define VOBEX_TYPE_INTEGER 1
#define VOBEX_TYPE_REAL 2
#define VOBEX_TYPE_TEXT 3

/* Creates (or replaces) an empty file at path, writes it to disk and opens it for
 * update. Fails when the file is open in this process. */
int vobex_create(int* fd, const char* path);

/* width: bytes per value for texts (1 or more); ignored for numbers. ndims 0 to 5
 * value dimensions of sizes dims (an element without dimensions holds one value
 * per cell). quantity, unit, description: may be NULL. */
int vobex_define_element(const int* fd, const char* name, int type, int width, int ndims,
                         const int* dims, const char* quantity, const char* unit,
                         const char* description);

/* A cell names 1 to 100 distinct defined elements. Names are 1 to 16
 * characters (no NUL), unique per kind: elements, cells and groups. */
int vobex_define_cell(const int* fd, const char* name, int count, const char* const* elements);

/* ndims 1 to 5; a dimension of 0 is variable and grows as cells are written. */
int vobex_define_group(const int* fd, const char* name, const char* cell, int ndims,
                       const int* dims);

/* Read-only inquiries for tools: the number of the group's attributes, and the
 * attribute at position index (0-based, creation order) with its value. */
int vobex_int_attribute_count(const int* fd, const char* group, int* count);
int vobex_int_attribute_at(const int* fd, const char* group, int index, char* attribute,
                           int* value);
/* The element at position index (0-based) of a cell, its exact name
 * NUL-terminated in 17 characters (the padded list of vobex_cell_elements
 * cannot tell trailing blanks from padding). */
int vobex_cell_element_at(const int* fd, const char* cell, int index, char* element);

#ifdef __cplusplus
}
#endif

#endif /* VOBEX_VOBEX_H_ */
