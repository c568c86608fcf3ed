// The machine the engine runs on: its processor, model, system version, free memory and
// the last system error.
#ifndef HX_S_MACHINE_H
#define HX_S_MACHINE_H

#include <cstdint>

#include "system/HXDefs.h"

// The processor's architecture, as the kernel names it ("x86_64").
const char *HXS_getprocessor();
// The machine's model name, or "unknown" when the system does not say.
const char *HXS_getmachine();
// The system version as digits joined by points ("6.1.0"); empty when it cannot be read.
// A new string, the caller's.
char *HXS_getsystemversion();
// The leading run of numbers joined by points in a kernel release text ("6.1.0-18-amd64").
char *HXS_versiondigits(const char *release);
// The C library's last error number.
int4 HXS_geterrno();
// The memory free for use, in bytes.
uint64_t HXS_freememory();
// The available memory of a /proc/meminfo text in bytes; 0 when it holds no such line.
uint64_t HXS_meminfoavailable(const char *text);

#endif
