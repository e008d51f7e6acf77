/*
 * Builds and runs the editor's help, a tab control whose two pages each hold a further tab control
 * with one scrolling page per section. The text comes from one table, EditorHelpSections, which
 * the constructor walks once per outer tab, laying out each row as two wrapped labels. Key presses
 * enter at OnKey, which closes on Escape, else tries ScrollShownSection and then the base class.
 * ScrollShownSection finds the inner tab control by name, so it depends on the names the
 * constructor sets.
 */
#include "editor/EditorHelpWindow.h"

#include "editor/EditorServices.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/FlimbsWindow.h"
#include "gui/FlimbsWindow3.h"
#include "gui/GuiDevice.h"
#include "gui/Label.h"
#include "gui/UiScale.h"
#include "levelmodel/EditorServices.h"
#include "levelmodel/MapEditor.h"
#include "platform/input/ScanCodes.h"

#include <algorithm>

namespace {

// Indexed by the tab number of a section. Each text is the tab's title, the page's name and the
// start of the inner tab control's name.
constexpr const char* kHelpTabs[2] = {"Editor Help", "Object Manipulation Help"};
// Pixels at 1024 x 768: the keys' column, and the actions' column (the rest of the 706 wide
// window less the page's margin and scroll bar).
constexpr float kKeyColumn = 270.0f;
// 270 + 395 is 665 of the 706, which leaves 41 for the margin and scroll bar; widening one column
// means narrowing the other or widening the window.
constexpr float kActionColumn = 395.0f;
// The editor's lower panel at the screen's foot (design pixels).
constexpr float kLowerPanelPixels = 120.0f;

} // namespace

const std::vector<EditorHelpSection>& EditorHelpSections()
{
    // Built at the first call and kept until the program ends, so the reference stays good. The
    // order here is the order of the inner tabs, and a section whose tab is neither 0 nor 1 would
    // show on no page.
    static const std::vector<EditorHelpSection> sections = {
        {"Global", 0,
         {{"F1", "Help"}, {"F2", "Level-Settings"}, {"F3", "Add Terrain"}, {"F4", "Add Contraption"},
          {"F5", "Group Settings"}, {"F6", "Editor Options"}, {"F7", "Editor Tools"}, {"F8", "Test Level"},
          {"F9", "Save"}, {"F10", "Open Backup"}, {"F12", "Exit"}}},
        {"Edit", 0,
         {{"CTRL+Z", "Undo"}, {"CTRL+Y", "Redo"}, {"DELETE", "Delete Selection"},
          {"ESCAPE", "Close properties window"}, {"{Double Left Click on Slider Bar}", "Enter Specific Value"}}},
        {"Scroll/View", 0,
         {{"PAGE UP or MOUSE WHEEL", "Zoom In"}, {"PAGE DOWN or MOUSE WHEEL", "Zoom Out"}, {"HOME", "Normal Zoom"},
          {"SPACEBAR", "Preview Entire Level"}}},
        {"Select", 0,
         {{"CTRL+D or ESC", "Select None"}, {"CTRL+A", "Select All"}, {"LEFT CLICK or RIGHT CLICK", "Select Object"},
          {"CTRL+LEFT CLICK", "Add/Remove From Selection"},
          {"RIGHT CLICK+DRAG LEFT", "Select Multiple Objects (Fully Contained)"},
          {"RIGHT CLICK+DRAG RIGHT", "Select Multiple Objects (Partially Contained)"},
          {"CTRL+RIGHT CLICK+DRAG", "Add Multiple Objects"}, {"SHIFT+]", "Select Next Object"},
          {"SHIFT+[", "Select Previous Object"}, {"TAB", "Cycle Through Objects Under Cursor"},
          {"T", "Show/Hide contraptions layer"}, {"P", "Show/Hide terrain layer"}}},
        {"Measure", 0, {{"/", "Draw regular size flimb"}, {"E", "Draw critical fall distance bar"}}},
        {"Position", 1,
         {{"LEFT CLICK+DRAG {On selection}", "Move Selection"},
          {"LEFT CLICK+SHIFT+DRAG {On Selection}", "Move Selection Orthogonally"},
          {"ARROW KEYS", "Move Selection by 1 unit"},
          {"CTRL+(SHIFT+)ARROW KEYS", "Move Selection by 10 (100) units "},
          {"X", "Center the selection horizontally in the level"},
          {"Y", "Center the selection vertically in the level"},
          {"(SHIFT+)S+LEFT CLICK {reference is selected, click on target}",
           "Stack to the right (left) of the reference object"},
          {"(SHIFT+)D+LEFT CLICK {reference is selected, click on target}",
           "Stack to the bottom (top) of the reference object"},
          {"(SHIFT+)L", "Drop object down (up)"}, {"(SHIFT+)CTRL+-L", "Drop object right (left)"},
          {"]", "Bring to front (top Z-order)"}, {"[", "Push to back (bottom Z-order)"},
          {"APOSTROPHE", "Increase Z-order"}, {"SEMICOLON", "Decrease Z-order"},
          {"(SHIFT+)I", "Align All Selected Controls (Bottom)Top"},
          {"CTRL+(SHIFT+)I", "Align All Selected Controls (Right)Left"},
          {"I+LEFT CLICK {ref is selected, click on target}", "Set target pos to ref"},
          {"Z+LEFT CLICK {ref is selected, click on target}", "Set target Z order to ref"}}},
        {"Mirror", 1,
         {{"H", "Flip Selection In Place"}, {"V", "Flop Selection In Place"},
          {"SHIFT+H", "Mirror about the central vertical axis"}, {"SHIFT+V", "Mirror about the central horizontal axis"},
          {"M+LEFT CLICK {ref is selected, click on target}", "Mirror target about the vertical center"},
          {"N+LEFT CLICK {ref is selected, click on target}", "Mirror target about the horizontal center"},
          {"I+LEFT CLICK {ref is selected, click on target}", "Bring target to same position as ref"},
          {"K", "Mirror about top+right to the bottom+left diagonal"},
          {"J", "Mirror about the top+left to the bottom+right diagonal"}}},
        {"Copy", 1,
         {{"CTRL+C", "Copy Selection {copy in direction of cursor}"},
          {"CTRL+SHIFT+C", "Copy and Flip/Flop {in the direction of cursor}"},
          {"CTRL+V", "Copy and Mirror Selection about horizontal center"},
          {"CTRL+H", "Copy and Mirror Selection about vertical center"},
          {"CTRL+J", "Copy and mirror the selection about the top+left to bottom+right diagonal"},
          {"CTRL+K", "Copy and mirror the selection about the top+right to bottom+left diagonal"}}},
        {"Rotation", 1,
         {{"F+{Mouse Up/Down}", "Rotate selection (15 degree intervals)"},
          {"F+SHIFT+{Mouse Up/Down}", "Rotate selection (1 degree intervals)"},
          {"PERIOD", "Rotate 90 degrees clockwise"}, {"COMMA", "Rotate 90 degrees counter clockwise"}}},
        {"Scale", 1,
         {{"W+{Mouse Up/Down}", "Scale selection"}, {"CTRL+W+{Mouse Up/Down}", "Scale selection (finer resolution)"},
          {"SHIFT+W", "Scale x and y independently"}, {"MINUS", "Scale down by one half"},
          {"EQUAL", "Scale up by two"}}},
        {"Tint", 1,
         {{"R+{Mouse Up/Down}", "Modify Red Channel Tint"}, {"G+{Mouse Up/Down}", "Modify Green Channel Tint"},
          {"B+{Mouse Up/Down}", "Modify Blue Channel Tint"}, {"O+{Mouse Up/Down}", "Modify Brightness"},
          {"A+{Mouse Up/Down}", "Modify Alpha Channel"},
          {"O+LEFT CLICK {ref is selected, click on target}", "Bring target to same tint as ref"}}},
    };
    return sections;
}

float EditorHelpScale(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 1.0f;
    // Compares width / height with 4 / 3 by cross-multiplying, which picks the smaller of the two
    // ratios. At 1920x1080, 5760 >= 4320 gives 1080 / 768 = 1.40625; at 1280x1024, 3840 < 4096
    // gives 1280 / 1024 = 1.25.
    return static_cast<float>(width) * 3.0f >= static_cast<float>(height) * 4.0f ? static_cast<float>(height) / 768.0f
                                                                              : static_cast<float>(width) / 1024.0f;
}

EditorHelpWindow::EditorHelpWindow()
{
    const float s = EditorHelpScale(GetScreenWidth(), GetScreenHeight());
    SetName(kName);
    // The width is in scaled pixels turned into virtual units, while the height is given in
    // virtual units directly.
    SetSize(Primitive::ToVirtualX(706.0f * s), 710.0f);
    for (int tab = 0; tab < 2; ++tab) {
        auto* page = new PrimContainer;
        // ScrollShownSection derives the inner control's name from this one, so the page must
        // carry exactly this text.
        page->SetName(kHelpTabs[tab]);
        AddPage(kHelpTabs[tab], page);
        auto* frame = new FlimbsWindow;
        frame->SetSize(Primitive::ToVirtualX(422.0f * s), 100.0f);
        frame->excludeFromBounds = 1;
        page->AddChild(frame);
        auto* inner = new FlimbsTabControl;
        // The suffix must match the one in ScrollShownSection; otherwise its lookup yields null
        // and the keys no longer scroll.
        inner->SetName((std::string(kHelpTabs[tab]) + " sections").c_str());
        const FloatPoint size = page->GetSizeVirtual();
        inner->SetSize(size.x, size.y);
        page->AddChild(inner);
        for (const EditorHelpSection& section : EditorHelpSections()) {
            if (section.tab != tab)
                continue;
            auto* client = new FlimbsWindow3Client;
            client->SetName(section.title);
            client->SetMargins(9.0f * s, 0.0f, 0.0f, 0.0f);
            FlimbsLayoutEngine layout(client);
            // The keys' column as wide as most keys; the actions take the rest of the page;
            // both wrap where a text is longer.
            for (const EditorHelpRow& row : section.rows) {
                for (const char* text : {row.key, row.action}) {
                    if (SimpleLabel* label = layout.AddLabel(text, "", false)) {
                        // Compares pointers, not characters: text is a copy of row.key or
                        // row.action, which tells the columns apart as long as a row does not use
                        // the same pointer for both.
                        const bool action = text == row.action;
                        label->SetMargins(10.0f * s, Primitive::ToPixelsY(5.0f), 10.0f * s, Primitive::ToPixelsY(5.0f));
                        // The width goes in before FitToText, because wrapping needs a column to
                        // break the lines at.
                        label->SetSize(Primitive::ToVirtualX((action ? kActionColumn : kKeyColumn) * s), -999.0f);
                        label->SetFit(TextFit::Wrap);
                        label->FitToText();
                    }
                }
                layout.NewRow();
            }
            layout.Finish();
            // A section longer than its page scrolls: the scroll bar, the wheel and the keys.
            float rowsBottom = 0.0f;
            // Takes the lowest bottom edge of the children, which needs the layout finished first.
            // Children outside the bounds do not count.
            for (Primitive* child : client->Children())
                if (!child->excludeFromBounds)
                    rowsBottom = std::max(rowsBottom, child->GetRelativeRectVirtual().bottom);
            client->containerFlags |= kContainerAutoScroll;
            // rowsBottom is in virtual units and the content height in pixels, hence the
            // conversion. A section without rows would get just the 8 * s of space kept under the
            // last row.
            client->SetContentHeight(Primitive::ToPixelsY(rowsBottom) + 8.0f * s);
            inner->AddPage(section.title, client);
        }
        inner->SyncTabButtons();
    }
    SyncTabButtons();
}

int EditorHelpWindow::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    // Only a press has a non-zero value, so the release of Escape goes on to the base class.
    if (code == kKeyEscape && value != 0) {
        // Closed, not deleted here: the container drops it at its next update.
        Deactivate();
        return 1;
    }
    if (value != 0 && ScrollShownSection(code))
        return 1;
    return FlimbsTabControl::OnKey(value, code, shift, device);
}

bool EditorHelpWindow::ScrollShownSection(int code)
{
    int step = 0;
    PrimContainer* outer = CurrentPage();
    // Each link of this chain may be null: no current page, no control of that name, no shown
    // section, no scroll delegate. The function then returns false and the key stays free for
    // others.
    auto* sections = outer ? dynamic_cast<TabControl*>(outer->FindChild((outer->name + " sections").c_str())) : nullptr;
    PrimContainer* section = sections ? sections->CurrentPage() : nullptr;
    auto* scroll = section ? dynamic_cast<IScrollDelegate*>(section->InputDelegate()) : nullptr;
    if (!scroll)
        return false;
    // Three quarters of the section's height, so part of the old text stays in view after a page
    // step. A height of 600 gives 450; the division drops any fraction.
    const int page = static_cast<int>(section->rect.bottom - section->rect.top) * 3 / 4;
    constexpr int kLine = 40;
    switch (code) {
    case kKeyUp: step = -kLine; break;
    case kKeyDown: step = kLine; break;
    case kKeyPageUp: step = -page; break;
    case kKeyPageDown: step = page; break;
    case kKeyHome: step = -scroll->GetScrollPosition(); break;
    case kKeyEnd: step = 1 << 20; break; // clamped to the end
    default: return false;
    }
    scroll->SetScrollPosition(scroll->GetScrollPosition() + step, true);
    // The key counts as taken even when the position was already at an end, so it does not go on
    // to the caller's own handling.
    return true;
}

EditorHelpWindow* OpenEditorHelp()
{
    MapEditor& editor = Editor();
    auto* window = new EditorHelpWindow;
    const FloatPoint size = window->GetSizeVirtual();
    // Centred in the room above the editor's lower panel where it fits there.
    const float panelTop = 1000.0f - Primitive::ToVirtualY(kLowerPanelPixels * GetUiScale());
    // Half the free height, held between 0 and the place centred on the whole screen. For a window
    // 710 high, a panelTop of 850 gives 70, while 700 gives -5 and so 0. The inner max keeps the
    // upper bound from going below 0 for a window over 1000 high, since std::clamp needs its
    // bounds in order.
    const float top = std::clamp((panelTop - size.y) / 2.0f, 0.0f, std::max(0.0f, 500.0f - size.y / 2.0f));
    window->SetPosition(500.0f - size.x / 2.0f, top);
    // The editor is now the parent, so the returned pointer is for use only while the window is
    // open: once closed, it is dropped by its container.
    editor.AddChild(window);
    return window;
}
