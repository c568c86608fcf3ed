// The display's clipboard through SDL.
#ifdef HX_HAVE_SDL

#include "screen/HXSDLClipboard.h"

#include "system/HXSDLLibrary.h"
#include "system/HXS_text.h"

HXSDLClipboard *HXSDLClipboard::open()
{
    const HXSDLClipboardLibrary *l = HXS_sdlclipboardlibrary();
    return l != nullptr ? new HXSDLClipboard(l) : nullptr;
}

std::vector<std::string> HXSDLClipboard::flavours()
{
    std::vector<std::string> out;
    if (lib->SDL_HasClipboardText() == SDL_TRUE)
        out.push_back(HXtextflavour);
    return out;
}

bool HXSDLClipboard::get(const char *flavour, std::string &data)
{
    if (std::string(flavour) != HXtextflavour || lib->SDL_HasClipboardText() != SDL_TRUE)
        return false;
    char *utf8 = lib->SDL_GetClipboardText();
    if (utf8 == nullptr)
        return false;
    std::string text = HXS_utf8tomacroman(utf8);
    lib->SDL_free(utf8);
    // Returns between lines, whether the program that put it there ended its lines with
    // line feeds, returns or both.
    data.clear();
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        data += text[i] == '\n' ? '\r' : text[i];
    }
    return true;
}

bool HXSDLClipboard::put(const char *flavour, const std::string &data)
{
    if (std::string(flavour) != HXtextflavour)
        return false;
    std::string text = data;
    for (char &c : text)
        if (c == '\r')
            c = '\n';
    // SDL's text ends at a NUL.
    text = text.substr(0, text.find('\0'));
    last = HXS_macromantoutf8(text);
    held = true;
    return lib->SDL_SetClipboardText(last.c_str()) == 0;
}

bool HXSDLClipboard::clear()
{
    // Emptied, the clipboard is still the engine's: a picture copied next is put in its
    // internal clipboard only, and another program's text must still be seen to take it.
    last.clear();
    held = true;
    return lib->SDL_SetClipboardText("") == 0;
}

bool HXSDLClipboard::taken(bool ask)
{
    // Only the engine's own copy can be taken; asked, the text there now tells.
    if (!held || !(changed || ask))
        return false;
    changed = false;
    // The change may be this engine's own.
    char *now = lib->SDL_GetClipboardText();
    bool other = now != nullptr && last != now;
    if (now != nullptr)
        lib->SDL_free(now);
    if (other)
        held = false;
    return other;
}

#endif
