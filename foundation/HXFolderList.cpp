// Folder listings: one line per entry of the current folder.
#include "foundation/HXFolderList.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

#include "foundation/HXExecPoint.h"
#include "foundation/HXString.h"
#include "foundation/HXUtilText.h"

namespace {

// Lists the current folder into one string and hands the caller a new[] copy, to be freed with
// delete[]. Entries are read one at a time, looked up with stat, filtered by kind and appended;
// the execution point serves only to encode names for detailed lines.
char *clonestring(const std::string &s)
{
    char *copy = new char[s.size() + 1];
    memcpy(copy, s.c_str(), s.size() + 1);
    return copy;
}

} // namespace

void HXFL_getentries(char **result, bool files, bool detailed)
{
    std::string list;
    DIR *dir = opendir(".");
    if (dir != nullptr) {
        bool first = true;
        HXExecPoint ep;
        while (dirent *entry = readdir(dir)) {
            if (strcmp(entry->d_name, ".") == 0)
                continue;
            struct stat info;
            // stat follows symbolic links, so a link to a folder is listed among the folders, and
            // a link whose target is gone fails here and is left out.
            if (stat(entry->d_name, &info) != 0)
                continue;
            if (files ? !S_ISREG(info.st_mode) : !S_ISDIR(info.st_mode))
                continue;
            if (!first)
                list += '\n';
            first = false;
            if (!detailed) {
                list += entry->d_name;
                continue;
            }
            ep.copysvalue(entry->d_name, (uint4)strlen(entry->d_name));
            HXU_urlencode(ep);
            const HXString &name = ep.getsvalue();
            list.append(name.getstring(), name.getlength());
            // With 64-bit numbers at their widest the text takes 125 characters, so it is not cut.
            char details[160];
            snprintf(details, sizeof details, ",%lld,%ld,%ld,%ld,%ld,%ld,%d,%d,%03o,%s",
                     (long long)info.st_size, 0L, (long)info.st_ctime, (long)info.st_mtime,
                     (long)info.st_atime, 0L, (int)info.st_uid, (int)info.st_gid,
                     (unsigned)(info.st_mode & 0777), "????????");
            list += details;
        }
        closedir(dir);
    }
    *result = clonestring(list);
}
