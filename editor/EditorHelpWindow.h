#pragma once
// The editor's help: two tabs of key and mouse sections ("Editor Help", "Object Manipulation
// Help"), each section a tab of its own with one line per key. Escape closes it.
#include "gui/FlimbsTabControl.h"

#include <vector>

struct EditorHelpRow {
    const char* key;
    const char* action;
};
struct EditorHelpSection {
    const char* title;
    int tab; // 0 "Editor Help", 1 "Object Manipulation Help"
    std::vector<EditorHelpRow> rows;
};
// The sections in their order.
const std::vector<EditorHelpSection>& EditorHelpSections();
// The labels' scale on a screen of width x height pixels: height / 768 from 4:3 on, else
// width / 1024.
float EditorHelpScale(int width, int height);

class EditorHelpWindow : public FlimbsTabControl {
public:
    static constexpr const char* kName = "Help";

    EditorHelpWindow();
    // Escape pressed: the window takes itself out of its parent; anything else goes to the
    // pages, but the keys that scroll a section taller than its page.
    int OnKey(int value, int code, bool shift, IInputDevice& device) override;
    // Up, Down, Page Up, Page Down, Home and End scroll the shown section when it scrolls;
    // true when the key was taken. The editor offers them here before its view, which
    // would zoom with some of them.
    bool ScrollShownSection(int code);
};
