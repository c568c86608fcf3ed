// start: the disc's Windows autorun program. It starts the disc's Windows program, which
// lies in the folder korvanel below its own folder, and ends at once without waiting for
// it. It shares no code with the engine and needs no library beside it.
//
// A start that fails is an error nothing here catches: the run-time part below shows it
// in one message box titled "Application Error" and ends the process with exit code 1.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// The start-up record the program is started with: 68 bytes in the 32-bit deliverable.
#if defined(__i386__)
static_assert(sizeof(STARTUPINFOA) == 68, "the start-up record of the deliverable");
#endif

// The launcher's folder, without its trailing backslash.
char folder[MAX_PATH + 1];

// ---- The run-time part: paths, and the errors that end the program. ----

// The folder part of a path, up to and including its last backslash or colon.
void extractfilepath(const char *path, char *out, size_t size)
{
    size_t end = strlen(path);
    while (end > 0 && path[end - 1] != '\\' && path[end - 1] != ':')
        end--;
    snprintf(out, size, "%.*s", (int)end, path);
}

void excludetrailingpathdelimiter(char *path)
{
    size_t n = strlen(path);
    if (n > 0 && path[n - 1] == '\\')
        path[n - 1] = '\0';
}

// The system's text for an error code, without the line break and full stop it ends in.
void syserrormessage(DWORD code, char *out, size_t size)
{
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, out, (DWORD)size, nullptr);
    while (n > 0 && ((unsigned char)out[n - 1] <= ' ' || out[n - 1] == '.'))
        n--;
    out[n] = '\0';
}

// Shows an error no one handled, as the run-time library does, and ends the program.
[[noreturn]] void unhandled(const char *classname, const char *message, void *address)
{
    char module[MAX_PATH + 1] = "";
    HMODULE owner = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS
                               | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCSTR)address, &owner))
        GetModuleFileNameA(owner, module, sizeof module);
    const char *name = strrchr(module, '\\');
    name = name != nullptr ? name + 1 : module;
    size_t length = strlen(message);
    const char *dot = length == 0 || message[length - 1] > '.' ? "." : "";
    char text[2048];
    snprintf(text, sizeof text, "Exception %s in module %s at %0*llX.\n%s%s", classname, name,
             (int)(2 * sizeof address), (unsigned long long)(UINT_PTR)address, message, dot);
    MessageBoxA(nullptr, text, "Application Error", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
    ExitProcess(1);
}

// Raises the operating-system error of a call that failed.
__attribute__((noinline)) void win32check(BOOL ok)
{
    if (ok)
        return;
    DWORD code = GetLastError();
    char message[1024];
    if (code != 0) {
        char system[768];
        syserrormessage(code, system, sizeof system);
        snprintf(message, sizeof message, "Win32 Error.  Code: %lu.\n%s", (unsigned long)code,
                 system);
    } else
        snprintf(message, sizeof message, "A Win32 API function failed");
    unhandled("EWin32Error", message, __builtin_return_address(0));
}

// ---- The launcher. ----

void run()
{
    char self[MAX_PATH + 1] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    extractfilepath(self, folder, sizeof folder);
    excludetrailingpathdelimiter(folder);
    char target[MAX_PATH + 32];
    snprintf(target, sizeof target, "%s\\korvanel\\tw.exe", folder);

    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    char workingfolder[MAX_PATH + 32];
    extractfilepath(target, workingfolder, sizeof workingfolder);
    PROCESS_INFORMATION process;
    // The program runs on by itself: it is not waited for, its handles stay open.
    win32check(CreateProcessA(target, nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                              workingfolder, &startup, &process));
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    run();
    return 0;
}
