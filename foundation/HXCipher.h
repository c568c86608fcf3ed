// The stack cipher (HXX_): keyed with an 8-byte key for the strings of password-protected
// stacks, unkeyed (printable text to printable text) otherwise. It keeps no state.
#ifndef HX_CIPHER_H
#define HX_CIPHER_H

#include "system/HXDefs.h"
#include "foundation/HXString.h"

// A new[] NUL-terminated string of the text's length holding the enciphered text: keyed
// when key is given, printable otherwise (only the characters 32 to 126 come back).
char *HXX_en(const HXString &text, const char *key);
// Deciphers in place the first length - 1 bytes (length counts a terminating NUL).
void HXX_de(char *buffer, const char *key, uint4 length);

// HXX_en and HXX_de with a stack's key.
char *HXX_passen(const HXString &text, const char *key);
void HXX_passde(char *buffer, const char *key, uint4 length);

// The printable mode over a NUL-terminated text: a new[] enciphered copy ("hxencrypt"),
// and deciphering in place.
char *HXX_ccen(const char *text);
void HXX_ccde(char *text);

// A new[] 9-byte stack key (8 key bytes, none of them NUL, and a NUL) derived from the
// password and the creator string (8 characters; a shorter one counts as padded with NULs,
// none as empty). The same password and creator always give the same key.
char *HXX_pass(const HXString &password, const char *creator);

// The built-in key: the 8 bytes that every derived stack key starts from. Keys stored in
// stacks were derived from it, so a stack's password only checks under the value it was
// set with.
extern char HXcipherkey[9];

#endif
