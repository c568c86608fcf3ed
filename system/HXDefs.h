// Basic types and the status values that every subsystem returns.
//
// The engine uses no exceptions: operations return one of these statuses and record the
// numeric error code in an error list. Sized integer names say what a stack file or a
// script may rely on; a pointer never goes into a 32-bit field.
#ifndef HX_DEFS_H
#define HX_DEFS_H

#include <cstddef>
#include <cstdint>

typedef uint8_t uint1;
typedef int8_t int1;
typedef uint16_t uint2;
typedef int16_t int2;
typedef uint32_t uint4;
typedef int32_t int4;
typedef float real4;
typedef double real8;
typedef unsigned char Boolean;

// The result of running a statement or handler.
enum [[nodiscard]] Exec_stat {
    ES_ERROR,
    ES_NORMAL,
    ES_NEXT_REPEAT,
    ES_EXIT_REPEAT,
    ES_EXIT_HANDLER,
    ES_EXIT_SWITCH,
    ES_EXIT_ALL,
    ES_PASS,
    ES_PASS_ALL,
    ES_NOT_HANDLED
};

// The result of every parse operation and tokenizer call.
enum [[nodiscard]] Parse_stat {
    PS_ERROR,
    PS_NORMAL,
    PS_EOL,
    PS_EOF,
    PS_NO_MATCH,
    PS_COMPLETE   // an operator read its own operand
};

// Stream results: a short read is end of file.
enum [[nodiscard]] IO_stat {
    IO_NORMAL = 0,
    IO_ERROR = 2,
    IO_EOF = 3
};

// The engine's not-a-number mark: a value that cannot be shown as text.
#define HX_MAXREAL8 1.7976931348623157e+308

#endif
