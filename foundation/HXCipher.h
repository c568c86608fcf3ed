// The stack cipher (HXX_): keyed with an 8-byte key for the strings of password-protected
// stacks, unkeyed (printable text to printable text) otherwise. It keeps no state.
#ifndef HX_CIPHER_H
#define HX_CIPHER_H

#include "foundation/HXDefs.h"
#include "foundation/HXString.h"

// A new[] NUL-terminated string of the text's length holding the enciphered text: keyed
// when key is given, printable otherwise (only the characters 32 to 126 come back).
char *HXX_en(const HXString &text, const char *key);
// Deciphers in place the first length - 1 bytes (length counts a terminating NUL).
void HXX_de(char *buffer, const char *key, uint4 length);

// HXX_en and HXX_de with a stack's key.
char *HXX_passen(const HXString &text, const char *key);
void HXX_passde(char *buffer, const char *key, uint4 length);

#endif
