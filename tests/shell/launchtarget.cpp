// The stand-in for the disc's program in the launcher's test (built as tw.exe): writes how
// it was started (its command line, its working folder, its own path) to started.txt
// beside it, then waits for release.txt there (20 seconds at most) before it writes
// done.txt, so that the test sees the launcher end while this still runs.
#include <windows.h>

#include <cstdio>
#include <cstring>

static void writefile(const char *path, const char *text)
{
    FILE *f = fopen(path, "wb");
    if (f != nullptr) {
        fputs(text, f);
        fclose(f);
    }
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char self[MAX_PATH + 1] = "", folder[MAX_PATH + 1], cwd[MAX_PATH + 1] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    snprintf(folder, sizeof folder, "%s", self);
    char *slash = strrchr(folder, '\\');
    if (slash != nullptr)
        slash[1] = '\0';
    GetCurrentDirectoryA(sizeof cwd, cwd);
    char text[4 * MAX_PATH], path[2 * MAX_PATH];
    snprintf(text, sizeof text, "%s\n%s\n%s\n", GetCommandLineA(), cwd, self);
    snprintf(path, sizeof path, "%sstarted.txt", folder);
    writefile(path, text);
    snprintf(path, sizeof path, "%srelease.txt", folder);
    for (int i = 0; i < 200 && GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES; i++)
        Sleep(100);
    snprintf(path, sizeof path, "%sdone.txt", folder);
    writefile(path, "done\n");
    return 0;
}
