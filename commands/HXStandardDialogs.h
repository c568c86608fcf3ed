// The standard dialogs of the answer and ask commands: open a file, choose a folder, save a
// file, choose a colour and set up the page. This host has no system dialogs: each is a
// modal stack the engine draws, the ones the project ships ("File Selector", "Color
// Chooser", "Page Setup"), given its request through the dialog data like the dialog
// stacks of the answer and ask commands, and answering the way the system's dialogs do:
// the value in ep, "Cancel" or a failure's text in the result, which is emptied on success.
#ifndef HX_STANDARDDIALOGS_H
#define HX_STANDARDDIALOGS_H

#include <initializer_list>
#include <string>

#include "system/HXDefs.h"

class HXExecPoint;
class HXString;

// The fields of a request joined by NUL bytes.
std::string HXA_request(std::initializer_list<std::string> fields);
// The result set to a text (which lives as long as the engine), or emptied for none.
void HXA_result(const char *text);

// Where the next file dialog opens; none for the current folder. Set by the answer and ask
// commands from a default path and from each path chosen.
const char *HXA_getfolder();
void HXA_setfolder(const HXString &folder);

// Opens the dialog stack of that name, found from the running object's stack, as a modal
// window with data in the dialog data, and gives back what the stack left there. Without
// a window system nothing opens and the reply is headless, what a user taking the dialog's
// default would answer. False, with data as the reply, when no stack of that name is found.
bool HXA_rundialog(HXExecPoint &ep, const char *stackname, const HXString &data,
                   const HXString &headless, HXExecPoint &reply);

// After a modal stack was open (a dialog stack, or one opened as modal): whether an
// interrupt came meanwhile, which then stops the statement that opened it with the abort
// error, now that the stack is closed.
bool HXA_interrupted(uint2 line, uint2 pos);

// ep holds the file types on entry (four characters each, at most four) and the path
// chosen on return.
void HXA_file(const char *prompt, const char *text, HXExecPoint &ep);
void HXA_folder(const char *prompt, HXExecPoint &ep);
void HXA_ask_file(const char *prompt, const char *defaultname, HXExecPoint &ep);
void HXA_printer(HXExecPoint &ep);
// ep holds the start colour on entry and "r,g,b" (0-255 each) on return.
void HXA_color(HXExecPoint &ep);

#endif
