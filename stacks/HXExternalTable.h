/* The binary interface between the engine and its externals: shared libraries that a
 * stack names, one path a line, in its "externals" property. Plain C, so that an external
 * needs nothing of the engine but this file.
 *
 * Every field that may hold a pointer is pointer-sized, and counts are size_t: the engine
 * is 64-bit. A library exports
 *
 *     void getXtable(const HXExternalCallback *callbacks, HXExternalFree enginefree,
 *                    void **value, const HXExternalEntry **table, HXExternalFree *xfree);
 *
 * which keeps the callbacks, may fill value (the engine keeps it without reading it), and
 * sets table to its entries and xfree to the function that frees the texts its handlers
 * return. A text a callback returns is a new copy, freed with enginefree. */
#ifndef HX_EXTERNAL_TABLE_H
#define HX_EXTERNAL_TABLE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes that may hold NUL: a value of get_variable_ex, set_variable_ex and the arrays. */
typedef struct {
    const char *data;
    size_t length;
} HXExternalString;

/* The record of get_array and set_array: count values and, when keys is given, their keys
 * as C strings. */
typedef struct {
    size_t count;
    HXExternalString *values;
    char **keys;
} HXExternalArray;

/* Every callback takes up to three texts and a status: 0 done or found, 1 failed or not
 * found, 2 any other end of a script (exit, pass). The result is a new text or NULL. */
typedef char *(*HXExternalCallback)(const char *a1, const char *a2, const char *a3, int *status);

/* The slots of the callback table, in their order. */
enum {
    HXX_SET_IDLE_FUNC,          /* a1: an HXExternalIdle, cast */
    HXX_EMPTY,
    HXX_SET_IDLE_RATE,          /* a1: milliseconds in the pointer's place */
    HXX_CARD_MESSAGE,           /* a1: a command line for the current card */
    HXX_HX_MESSAGE,             /* the same */
    HXX_EVAL_EXPR,              /* a1: an expression of the calling handler */
    HXX_GET_GLOBAL,             /* a1: name */
    HXX_SET_GLOBAL,             /* a1: name, a2: value */
    HXX_GET_FIELD_BY_NAME,      /* a1: name, number or id; a2: "true" card, "false" bg */
    HXX_GET_FIELD_BY_NUM,
    HXX_GET_FIELD_BY_ID,
    HXX_SET_FIELD_BY_NAME,      /* as the getters; a3: the new text */
    HXX_SET_FIELD_BY_NUM,
    HXX_SET_FIELD_BY_ID,
    HXX_SHOW_IMAGE_BY_NAME,     /* as the field getters */
    HXX_SHOW_IMAGE_BY_NUM,
    HXX_SHOW_IMAGE_BY_ID,
    HXX_GET_VARIABLE,           /* a1: name */
    HXX_SET_VARIABLE,           /* a1: name, a2: value */
    HXX_GET_VARIABLE_EX,        /* a1: name, a2: key or "", a3: an HXExternalString, cast */
    HXX_SET_VARIABLE_EX,
    HXX_GET_ARRAY,              /* a1: name, a3: an HXExternalArray, cast */
    HXX_SET_ARRAY,
    HXX_NCALLBACKS
};

/* An external command's or function's code: the parameters as C strings, how many, and
 * its three outputs, which it sets before it returns: a text that becomes the result (or
 * NULL), whether the call passes on along the message path, and whether it failed. */
typedef void (*HXExternalHandler)(char *args[], int nargs, char **retstring, int *pass,
                                  int *error);

/* One entry of an external's table; the table ends with an entry whose name is "". */
typedef struct {
    const char *name;
    const char *type;           /* "C" a command, "F" a function */
    void *reserved1;
    HXExternalHandler handler;
    void *reserved2;
} HXExternalEntry;

typedef void (*HXExternalFree)(char *text);
typedef void (*HXExternalIdle)(void);
typedef void (*HXExternalGetTable)(const HXExternalCallback *callbacks,
                                   HXExternalFree enginefree, void **value,
                                   const HXExternalEntry **table, HXExternalFree *xfree);

#ifdef __cplusplus
}
#endif

#endif
