// File and folder functions: the files and folders of the current folder, the volumes,
// the serial devices, free disk space, the open files, system folders, aliases, long and
// short paths and temporary file names.
//
// In secure mode files, folders, drives, driverNames and specialFolderPath refuse with
// execution error 205; the others answer as always.
#ifndef HX_FILEFUNCTIONS_H
#define HX_FILEFUNCTIONS_H

#include "system/HXDefs.h"
#include "functions/HXFunction.h"

// the files: the regular files of the current folder, one a line.
class HXTheFiles : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// the folders (directories): the current folder's folders, ".." among them.
class HXDirectories : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// the diskSpace: the bytes free for this user on the current folder's volume.
class HXDiskSpace : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// the drives (volumes): the mount points, one a line. A parameter is evaluated and not used.
class HXDrives : public HXFunction {
    HXExpression *param;
    Parse_errors parseerror;
    Exec_errors evalerror;

protected:
    HXDrives(Parse_errors pe, Exec_errors ee) : param(nullptr), parseerror(pe), evalerror(ee) {}
    // The list the function answers; false (after the result) when it cannot be had.
    virtual bool list(HXExecPoint &ep);

public:
    HXDrives();
    ~HXDrives() override;
    Parse_stat parse(HXScriptPoint &sp, Boolean the) override;
    Exec_stat eval(HXExecPoint &ep) override;
};

// the driverNames: the serial devices, one a line: name, dial-in path, call-out path.
class HXDriverNames : public HXDrives {
protected:
    bool list(HXExecPoint &ep) override;

public:
    HXDriverNames();
};

// specialFolderPath(name): the path of a folder the system names, or empty with "folder
// not found" in the result.
class HXSpecialFolderPath : public HXUnaryFunction {
public:
    HXSpecialFolderPath();
    Exec_stat eval(HXExecPoint &ep) override;
};

// longFilePath(path), shortFilePath(path): the path itself, the only form it has here.
class HXLongFilePath : public HXUnaryFunction {
public:
    HXLongFilePath();
    Exec_stat eval(HXExecPoint &ep) override;
};

class HXShortFilePath : public HXUnaryFunction {
public:
    HXShortFilePath();
    Exec_stat eval(HXExecPoint &ep) override;
};

// aliasReference(path): where an alias (a symbolic link) leads, or empty with the reason in
// the result.
class HXAliasReference : public HXUnaryFunction {
public:
    HXAliasReference();
    Exec_stat eval(HXExecPoint &ep) override;
};

// the openFiles: the names of the files the open command opened, one a line.
class HXOpenFiles : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

// the tempName: the path of a new, empty temporary file that no one else can have taken.
class HXTempName : public HXFunction {
public:
    Exec_stat eval(HXExecPoint &ep) override;
};

#endif
