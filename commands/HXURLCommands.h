// URL, process and file commands: load, unload and post hand URL requests to the scripts,
// launch starts a program, rename renames a file or folder.
//
// The engine fetches no URL itself: load, unload and post send "loadURL", "unloadURL" and
// "postURL" along the message path of the object whose handler runs, for a script library
// to serve; a library answers post through the URL result.
#ifndef HX_URLCOMMANDS_H
#define HX_URLCOMMANDS_H

#include "system/HXDefs.h"
#include "script/HXStatement.h"

class HXExpression;
class HXVarref;

// load [url] <url> [with [message] <message>]
class HXLoad : public HXStatement {
    HXExpression *url;
    HXExpression *message;

public:
    HXLoad();
    ~HXLoad() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// unload [url] <url>
class HXUnload : public HXStatement {
    HXExpression *url;

public:
    HXUnload();
    ~HXUnload() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// post <data> to [url] <url>: the serving handler's answer goes into "it".
class HXPost : public HXStatement {
    HXExpression *data;
    HXExpression *url;
    HXVarref *it;

public:
    HXPost();
    ~HXPost() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// launch <program> | launch <document> with <program>: the program runs on its own, with
// the document as its argument; the engine neither reads nor writes it.
class HXLaunch : public HXStatement {
    HXExpression *document;
    HXExpression *application;

public:
    HXLaunch();
    ~HXLaunch() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

// rename [file] [folder | directory] <old path> [to] <new path>
class HXRename : public HXStatement {
    HXExpression *source;
    HXExpression *dest;

public:
    HXRename();
    ~HXRename() override;
    Parse_stat parse(HXScriptPoint &sp) override;
    Exec_stat exec(HXExecPoint &ep) override;
};

#endif
