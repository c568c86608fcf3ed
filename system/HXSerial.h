// Serial ports and the system's lists of devices and name servers.
//
// A serial port is a terminal device opened as a descriptor stream (open driver) and set
// up from the serial control string: raw mode, receiving on, the modem lines ignored, and
// then the string's settings of speed, parity, character size and stop bits. The control
// string is a list of key=value settings separated by spaces; a key is any beginning of
// "baud", "parity", "data" or "stop", in any case.
#ifndef HX_SERIAL_H
#define HX_SERIAL_H

#include <termios.h>

#include "system/HXDefs.h"
#include "system/HXStream.h"

// Applies one key=value setting (changed in place) to t; a setting without "=" or with an
// unknown key does nothing.
void parseSerialControlStr(char *setting, struct termios *t);
// Applies the settings of control, left to right, to t.
void HXS_serialsettings(const char *control, struct termios *t);
// Reads the descriptor's settings, puts it in raw mode with receiving on, applies the
// serial control string and writes the settings back at once; tcsetattr's answer, -1 when
// the descriptor is no terminal.
int configureSerialPort(int fd);
// Opens a device for the fopen mode ("rb", "wb", "ab", "r+b") as a descriptor stream; a
// terminal is configured as a serial port (a device that refuses the settings keeps its
// own). None when the device cannot be opened; nothing is made.
IO_header *HXS_opendevice(const char *path, const char *mode);

// The serial devices, one line each: the device's name, its dial-in path and its call-out
// path, comma-separated. None, with errno, when the system's device list cannot be read.
char *HXS_getdevices();
// The name servers of /etc/resolv.conf, one a line.
char *HXS_getDNSservers();

#endif
