// Every screen a person opens from the menus, at the desktop sizes people have: each one is
// opened by presses at the drawn places of the rows that lead to it, and what it draws is
// checked as a person would see it. The press-everything pass then presses every enabled
// button of each screen once, from a freshly opened screen, through the pointer routing.
#include "app/ConsoleParam.h"
#include "app/PlayerProfile.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "gui/ComboBox.h"
#include "gui/DrawnLayout.h"
#include "gui/GuiClock.h"
#include "gui/GuiDevice.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/PrimContainer.h"
#include "gui/TabControl.h"
#include "gui/TextButtons.h"
#include "gui/WindowList.h"
#include "media/DXManager.h"
#include "media/InputClock.h"
#include "media/MSManager.h"
#include "platform/desktop/OpenUrl.h"
#include "platform/gfx/Device.h"
#include "platform/window/MainWindow.h"
#include "../support/MenuWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// One screen and the presses that open it from the main menu (captions or names of drawn
// controls). `noPress` lists the controls the pass leaves alone: they leave the process's
// reach (another program, a level, the network, the end of the program).
struct ScreenEntry {
    const char* screen;
    std::vector<std::string> path;
    std::vector<std::string> noPress;
    int minimumWidth = 0; // a known fault below this back buffer width, left out meanwhile
    // A press anywhere (or any key) leaves it for the screen it came from, which shows again.
    const char* pressAnywhereLeadsTo = nullptr;
    // Controls (names, or name beginnings) that may lie under the screen or be cut on purpose:
    // those of the screen it opens over, and rows of a page that scrolls.
    std::vector<std::string> underOnPurpose = {};
    // The editor's windows, made for 1024 x 768 and above: checked at 1024 x 768, the
    // title-barred and the largest size only (each opens through four screens, which the
    // sanitizer build makes slow).
    bool threeSizes = false;
};

// The screens a person opens from the menus. Where a control of a screen sits under another
// one on purpose, the entry says so in its comment.
const std::vector<ScreenEntry>& ScreenTable()
{
    static const std::vector<ScreenEntry> table = {
        // The rows' icons press their rows.
        {"main menu", {}, {"Pilgrimage", "icon_0", "Quit", "icon_4"}},
        {"multiplayer menu", {"Tournaments"}, {"Instant Match", "icon_0"}},
        {"server browser", {"Tournaments", "Find Tournament"}, {}},
        {"host tournament", {"Tournaments", "Host Tournament"}, {"Start level"}},
        {"direct connect", {"Tournaments", "Direct Connect"}, {"Connect"}},
        {"extras menu",
         {"Extras"},
         {"Level Editor", "Flimbs Player", "Package Creator", "Package Installer", "icon_0", "icon_1", "icon_2",
          "icon_3"}},
        {"level editor chooser", {"Extras", "Level Editor"}, {"New", "Load", "Delete"}},
        {"level editor", {"Extras", "Level Editor", "New"}, {}},
        // The editor's windows, each from its tool bar button.
        {"editor help", {"Extras", "Level Editor", "New", "tool_help"}, {}, 0, nullptr, {}, true},
        // Its page scrolls: the description box is cut at the page's bottom edge.
        {"level settings", {"Extras", "Level Editor", "New", "tool_level-settings"}, {}, 0, nullptr, {"LevelDesc"}, true},
        // The terrain picker lies over the editor's tool bar.
        {"add terrain", {"Extras", "Level Editor", "New", "tool_add-primitive"}, {}, 0, nullptr, {"tool_"}, true},
        {"add contraption", {"Extras", "Level Editor", "New", "tool_add-trap"}, {}, 0, nullptr, {}, true},
        {"group settings", {"Extras", "Level Editor", "New", "tool_group-settings"}, {}, 0, nullptr, {}, true},
        {"editor options", {"Extras", "Level Editor", "New", "tool_editor-options"}, {}, 0, nullptr, {}, true},
        {"editor tools", {"Extras", "Level Editor", "New", "tool_new"}, {}, 0, nullptr, {}, true},
        {"backup list", {"Extras", "Level Editor", "New", "tool_open"}, {}, 0, nullptr, {}, true},
        {"save level as", {"Extras", "Level Editor", "New", "tool_save"}, {}, 0, nullptr, {}, true},
        // A contraption's panel: the palette places it in the middle of the view, selected; a
        // right click there opens its panel, which may lie over the tool bar as the terrain
        // picker does (a click outside it closes it).
        {"proximity panel", {"Extras", "Level Editor", "New", "tool_add-trap", "Logic", "add_trap_24", "right:MOUSEPORT"},
         {}, 0, nullptr, {"tool_"}, true},
        {"exit panel", {"Extras", "Level Editor", "New", "tool_add-trap", "Machines", "add_trap_22", "right:MOUSEPORT"},
         {}, 0, nullptr, {"tool_"}, true},
        // The exit dragged to the view's lower right corner: its panel opens beside the
        // pointer, over the lower panel, and keeps clear of the lower panel's own controls.
        {"exit panel, lower right",
         {"Extras", "Level Editor", "New", "tool_add-trap", "Machines", "add_trap_22", "drag:MOUSEPORT@0.5,0.5>0.93,0.78",
          "right:MOUSEPORT@0.93,0.78"},
         {}, 0, nullptr, {"tool_"}, true},
        // A panel taller than the screen: its rows scroll.
        {"tall contraption panel", {"Extras", "Level Editor", "New", "tool_add-trap", "Logic", "add_trap_50", "right:MOUSEPORT"},
         {}, 0, nullptr, {"tool_"}, true},
        {"start panel", {"Extras", "Level Editor", "New", "tool_add-trap", "Machines", "add_trap_21", "right:MOUSEPORT"},
         {}, 0, nullptr, {"tool_"}, true},
        // Its two columns and its row of three buttons are wider than 800 pixels: open.
        {"package creator", {"Extras", "Package Creator"}, {}},
        {"options", {"Options"}, {}},
        {"customize input", {"Options", "Customize input"}, {}},
        {"customize input, advanced", {"Options", "Customize input", "Advanced"}, {}},
        {"flimbs player", {"Extras", "Flimbs Player"}, {}},
        {"credits", {"Extras", "Credits"}, {}, 0, "Level Editor"},
        {"quit menu", {"Quit"}, {"Quit the game"}},
    };
    return table;
}

struct DesktopSize {
    int width;
    int height;
    const char* what;
    bool extra = false;      // a size the three-size screens leave out
    bool editorOnly = false; // a size only the three-size screens are checked at
};

// The back buffer sizes people see: a 800 x 600 desktop, 1024 x 768 (the editor's windows'
// smallest), a 1280 x 720 one windowed under a 20 px title bar and in full screen, 1366 x 768
// and 1920 x 1080.
const DesktopSize kSizes[] = {
    {800, 600, "800x600", true},
    {1024, 768, "1024x768", false, true},
    {1280, 700, "1280x700 (1280x720 windowed)"},
    {1280, 720, "1280x720 full screen", true},
    {1366, 768, "1366x768", true},
    {1920, 1080, "1920x1080"},
};

uint32_t& AuditNow()
{
    static uint32_t now = 1000;
    return now;
}

// Frames until the screens have flown in (a second, from off the screen) and settled: their
// layout, looked at every fourth frame, stops changing for 20 frames.
void Settle()
{
    constexpr int kLookEvery = 4;
    std::string last;
    for (int frame = 1, still = 0; frame <= 400 && (frame <= 80 || still < 20); ++frame) {
        AuditNow() += 16;
        SetGuiFrameElapsed(16);
        UpdateGuiInput(-1, -1);
        UpdateOpenWindows();
        if (frame % kLookEvery != 0)
            continue;
        const std::string now = FormatDrawnLayout(CollectDrawnControls(), GetScreenWidth(), GetScreenHeight(), nullptr);
        still = now == last ? still + kLookEvery : 0;
        last = now;
    }
}

void DrawOneFrame()
{
    gfx::Device* device = DXManager::GetDevice();
    if (!device)
        return;
    device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device->BeginScene();
    DrawOpenWindows();
    device->EndScene();
}

// With FLIMBS_AUDIT_PICTURES naming a folder, each audited screen is kept there as a picture
// ("800x600 credits.png") to look at.
void SavePicture(const DesktopSize& size, const ScreenEntry& entry)
{
    const char* folder = std::getenv("FLIMBS_AUDIT_PICTURES");
    if (!folder || !*folder)
        return;
    const std::string file = std::string(folder) + "/" + std::to_string(size.width) + "x" +
                             std::to_string(size.height) + " " + entry.screen + ".png";
    DXManager::SurfaceToFile(DXManager::kFormatPng, nullptr, DXManager::GetBackBuffer(), file, 0);
}

bool Reachable(const DrawnControl& c)
{
    return c.whole && c.uncovered && c.left >= 0 && c.top >= 0 && c.right <= GetScreenWidth() &&
           c.bottom <= GetScreenHeight();
}

const DrawnControl* FindDrawn(const std::vector<DrawnControl>& all, const std::string& nameOrCaption)
{
    for (const DrawnControl& c : all)
        if ((c.name == nameOrCaption || c.caption == nameOrCaption) && c.enabled && Reachable(c) && !c.container)
            return &c;
    return nullptr;
}

// A press and a release at the control's visible centre, as the pointer gives them.
void PressAt(const DrawnControl& c)
{
    const int x = (c.left + c.right) / 2, y = (c.top + c.bottom) / 2;
    UpdateGuiInput(x, y);
    RouteLeftButton(kPhaseDown, AuditNow(), x, y);
    AuditNow() += 60;
    RouteLeftButton(kPhaseUp, AuditNow(), x, y);
}

// The main menu afresh, then each press of the path; false (with a failure) when a step is
// not reachable.
bool OpenScreen(const ScreenEntry& entry)
{
    CloseAllWindows();
    UpdateGuiInput(-1, -1);
    if (!OpenMainMenuOnBackdrop()) {
        ADD_FAILURE() << "no main menu";
        return false;
    }
    Settle();
    for (const std::string& step : entry.path) {
        const std::vector<DrawnControl> all = CollectDrawnControls();
        if (step.rfind("right:", 0) == 0 || step.rfind("drag:", 0) == 0) {
            // "right:NAME[@fx,fy]": a right click on the named control (the editor's view), at
            // its middle or at that share of its width and height; "drag:NAME@fx,fy>gx,gy": a
            // left drag on it from one such point to the other.
            const bool drag = step[0] == 'd';
            const std::string rest = step.substr(drag ? 5 : 6);
            const std::string name = rest.substr(0, rest.find('@'));
            const auto view = std::find_if(all.begin(), all.end(), [&](const DrawnControl& c) { return c.name == name; });
            if (view == all.end()) {
                ADD_FAILURE() << entry.screen << ": no \"" << name << "\" drawn";
                return false;
            }
            float fx = 0.5f, fy = 0.5f, gx = 0.5f, gy = 0.5f;
            if (rest.find('@') != std::string::npos)
                std::sscanf(rest.c_str() + rest.find('@') + 1, "%f,%f>%f,%f", &fx, &fy, &gx, &gy);
            const auto at = [&](float sx, float sy) {
                return std::pair<int, int>{view->left + int(sx * float(view->right - view->left)),
                                           view->top + int(sy * float(view->bottom - view->top))};
            };
            const auto [x, y] = at(fx, fy);
            msManager.SetCursorPosition(x, y);
            UpdateGuiInput(x, y);
            if (drag) {
                RouteLeftButton(kPhaseDown, AuditNow(), x, y);
                const auto [tx, ty] = at(gx, gy);
                for (int i = 1; i <= 10; ++i) {
                    AuditNow() += 16;
                    SetGuiFrameElapsed(16);
                    msManager.SetCursorPosition(x + (tx - x) * i / 10, y + (ty - y) * i / 10);
                    UpdateGuiInput(x + (tx - x) * i / 10, y + (ty - y) * i / 10);
                    UpdateOpenWindows();
                }
                RouteLeftButton(kPhaseUp, AuditNow(), tx, ty);
            } else {
                RouteRightButton(kPhaseDown, AuditNow(), x, y);
                AuditNow() += 60;
                RouteRightButton(kPhaseUp, AuditNow(), x, y);
            }
            Settle();
            continue;
        }
        const DrawnControl* control = FindDrawn(all, step);
        if (!control) {
            ADD_FAILURE() << entry.screen << ": \"" << step << "\" is not on screen and reachable";
            return false;
        }
        PressAt(*control);
        Settle();
    }
    return true;
}

// Kinds of control a person presses or types in.
bool IsPressable(const DrawnControl& c)
{
    return !c.container && (c.widgetType == 6 || c.widgetType == 2 || c.widgetType == 3);
}

// The menus' front bubbles drift over the whole screen on purpose and let presses through.
bool FullScreenOverlay(const DrawnControl& c)
{
    return (c.right - c.left) * 2 >= GetScreenWidth() && (c.bottom - c.top) * 2 >= GetScreenHeight();
}

bool Overlap(const DrawnControl& a, const DrawnControl& b)
{
    const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 && w * h * 4 >= (a.right - a.left) * (a.bottom - a.top);
}

constexpr int kListRowsShown = 2;

// Why the control's text does not fit it as drawn (measured with its font), or empty: a
// button's caption wider or taller than the button less its margins and icon; a label's text
// wider than its box unless it wraps, cut to the box's width, or wrapped into more lines than
// its box holds.
std::string TextCut(const DrawnControl& c)
{
    constexpr float kSlack = 1.5f; // pixels: rounding of the measured and the drawn sizes
    Primitive* p = c.primitive;
    if (!p || c.caption.empty())
        return {};
    const float width = p->rect.right - p->rect.left, height = p->rect.bottom - p->rect.top;
    float needX = 0.0f, needY = 0.0f;
    if (auto* button = dynamic_cast<TextButton*>(p)) {
        button->GetSize(&needX, &needY);
    } else if (auto* label = dynamic_cast<Label*>(p)) {
        if (width <= 0.0f)
            return {};
        label->GetSize(&needX, &needY);
        if (label->Fit() == TextFit::Cut && label->ShownText() != label->GetText())
            return "cut to \"" + label->ShownText() + "\"";
        if (label->Fit() != TextFit::None)
            needX = 0.0f;
    } else {
        return {};
    }
    const float pixelsX = needX * float(GetScreenWidth()) / 1000.0f;
    const float pixelsY = needY * float(GetScreenHeight()) / 1000.0f;
    if (pixelsX > width + kSlack)
        return "needs " + std::to_string(int(pixelsX)) + " px of " + std::to_string(int(width));
    // A line's height includes the space above and below the letters: only a line or more
    // that does not fit is cut.
    if (pixelsY > 1.5f * height + kSlack)
        return "needs " + std::to_string(int(pixelsY)) + " px high of " + std::to_string(int(height));
    return {};
}

// The name of a window drawn after the control's own one that covers part of the control but
// not all of it; empty when none does. Windows spread over the screen (backdrops, layers)
// are left to the other checks.
std::string PartlyUnder(const DrawnControl& c)
{
    Primitive* own = c.primitive;
    while (own && own->parent)
        own = own->parent;
    const std::vector<Primitive*>& windows = OpenWindows(); // front first
    const auto at = std::find(windows.begin(), windows.end(), own);
    if (at == windows.end())
        return {};
    for (auto it = windows.begin(); it != at; ++it) {
        const Primitive* window = *it;
        if (!window->visible || !window->highlight || !window->enabled || !window->active)
            continue;
        const FloatRect r = window->rect;
        if ((r.right - r.left) * 2 >= float(GetScreenWidth()) && (r.bottom - r.top) * 2 >= float(GetScreenHeight()))
            continue;
        const float w = std::min(r.right, float(c.right)) - std::max(r.left, float(c.left));
        const float h = std::min(r.bottom, float(c.bottom)) - std::max(r.top, float(c.top));
        const float area = float(c.right - c.left) * float(c.bottom - c.top);
        if (w >= 1.0f && h >= 1.0f && w * h < area)
            return window->name;
    }
    return {};
}

// The main menu's way out is Quit; the options panel closes with its Okay; the level editor's
// tool bar has its Exit.
const std::set<std::string> kWaysBack = {"Back", "back_button", "Exit", "EARTH_EXIT", "Cancel", "No Way!",
                                         "Close", "Quit", "Okay", "OK", "tool_exit", "close_button"};

// What a person would find wrong on the screen as drawn now; one line a fault.
std::vector<std::string> Faults(const std::string& screen, bool pressAnywhereGoesBack,
                                const std::vector<std::string>& underOnPurpose)
{
    const auto onPurpose = [&](const DrawnControl& c) {
        return std::any_of(underOnPurpose.begin(), underOnPurpose.end(),
                           [&](const std::string& start) { return c.name.rfind(start, 0) == 0; });
    };
    std::vector<std::string> faults;
    const std::vector<DrawnControl> all = CollectDrawnControls();
    bool wayBack = false;
    for (size_t i = 0; i < all.size(); ++i) {
        const DrawnControl& c = all[i];
        const std::string label = screen + ": \"" + (c.caption.empty() ? c.name : c.caption) + "\"";
        if (const std::string cut = TextCut(c); !cut.empty())
            faults.push_back(label + " does not fit its box: " + cut);
        // A list of a few rows shows them all; a longer one at least two.
        if (auto* list = dynamic_cast<ListBox*>(c.primitive);
            list && list->visibleRows < std::min(list->GetCount(), kListRowsShown))
            faults.push_back(label + " shows " + std::to_string(list->visibleRows) + " of its " +
                             std::to_string(list->GetCount()) + " rows");
        if (!IsPressable(c) || !c.enabled)
            continue;
        if (onPurpose(c))
            continue;
        // A row cut at the foot of a page that scrolls comes into view with the page's scroll bar.
        const auto inScrollingPage = [](const Primitive* p) {
            for (const Primitive* up = p ? p->parent : nullptr; up; up = up->parent)
                if (const auto* page = dynamic_cast<const PrimContainer*>(up); page && page->InputDelegate())
                    return true;
            return false;
        };
        if (c.left < 0 || c.top < 0 || c.right > GetScreenWidth() || c.bottom > GetScreenHeight() ||
            (!c.whole && !inScrollingPage(c.primitive)))
            faults.push_back(label + " is cut or off the screen");
        else if (!c.uncovered)
            faults.push_back(label + " cannot be pressed: something else takes the press at its centre");
        // A text or a picture drawn later over a quarter or more of the control hides it.
        for (size_t j = i + 1; j < all.size(); ++j) {
            const DrawnControl& over = all[j];
            if (over.container || (over.caption.empty() && over.name.empty()) || IsPressable(over) || over.primitive == c.primitive)
                continue;
            if (FullScreenOverlay(over))
                continue;
            if (Overlap(c, over) && over.primitive && c.primitive && !c.primitive->IsSelfOrAncestorOf(over.primitive))
                faults.push_back(label + " lies under \"" + (over.caption.empty() ? over.name : over.caption) + "\"");
        }
        // Another window drawn over part of it hides that part: what shows seems to belong
        // to the window around it (a covered centre is found above).
        if (const std::string over = PartlyUnder(c); !over.empty())
            faults.push_back(label + " lies partly under the window \"" + over + "\"");
        if (Reachable(c) && (kWaysBack.count(c.caption) || kWaysBack.count(c.name)))
            wayBack = true;
    }
    if (!wayBack && !pressAnywhereGoesBack)
        faults.push_back(screen + ": no way back (Back, Exit, Cancel or a close box)");
    return faults;
}

// Each drop-down list of the screen, opened, shows every entry up to its row limit, wholly
// on the screen.
std::vector<std::string> DropDownFaults(const std::string& screen)
{
    std::vector<std::string> faults;
    for (const DrawnControl& c : CollectDrawnControls()) {
        auto* combo = dynamic_cast<ComboBox*>(c.primitive);
        if (!combo || !c.enabled || !Reachable(c) || combo->GetCount() == 0)
            continue;
        bool texts = false; // a list of empty entries draws nothing
        for (int i = 0; i < combo->GetCount(); ++i)
            texts = texts || !combo->List().GetItemText(i).empty();
        if (!texts)
            continue;
        combo->OpenList();
        SimpleListBox& list = combo->List();
        list.UpdateAbsolutePosition();
        const int wanted = std::min(combo->GetCount(), std::max(combo->maxVisibleRows, 1));
        const std::string label = screen + ": the list of \"" + (c.name.empty() ? c.caption : c.name) + "\"";
        const int entriesShown = std::min(list.visibleRows, combo->GetCount() - list.topIndex);
        if (entriesShown < wanted)
            faults.push_back(label + " shows " + std::to_string(entriesShown) + " of its " +
                             std::to_string(combo->GetCount()) + " entries");
        // As drawn: clipped by no container it lies in.
        const std::vector<DrawnControl> drawn = CollectDrawnControls();
        const auto shown = std::find_if(drawn.begin(), drawn.end(), [&](const DrawnControl& d) { return d.primitive == &list; });
        if (shown == drawn.end())
            faults.push_back(label + " is not drawn");
        else if (!shown->whole)
            faults.push_back(label + " is cut to " + std::to_string(int((shown->bottom - shown->top) / list.RowHeight())) +
                             " rows");
        if (list.rect.left < 0.0f || list.rect.top < 0.0f || list.rect.right > float(GetScreenWidth()) ||
            list.rect.bottom > float(GetScreenHeight()))
            faults.push_back(label + " lies off the screen");
        combo->CloseList();
    }
    return faults;
}

// The containers under `node` (itself included) that scroll with a scroll bar.
void CollectScrollingPages(Primitive* node, std::vector<PrimContainer*>& out)
{
    auto* container = dynamic_cast<Container<Primitive>*>(node);
    if (!container || !node->visible)
        return;
    if (auto* page = dynamic_cast<PrimContainer*>(node); page && dynamic_cast<IScrollDelegate*>(page->InputDelegate()))
        out.push_back(page);
    for (Primitive* child : container->CopyChildList())
        CollectScrollingPages(child, out);
}

// Each page of the screen that scrolls moves with a wheel step down with the pointer over it
// (where no control of its own takes the pointer), as its scroll bar would move it.
std::vector<std::string> WheelFaults(const std::string& screen)
{
    std::vector<std::string> faults;
    std::vector<PrimContainer*> pages;
    for (Primitive* window : OpenWindows())
        if (window->visible && window->active)
            CollectScrollingPages(window, pages);
    for (PrimContainer* page : pages) {
        auto* scroll = dynamic_cast<IScrollDelegate*>(page->InputDelegate());
        const int kept = scroll->GetScrollPosition();
        scroll->SetScrollPosition(1, true);
        const bool scrolls = scroll->GetScrollPosition() > 0;
        scroll->SetScrollPosition(0, true);
        if (!scrolls)
            continue;
        std::string name = page->name;
        for (const Primitive* up = page; name.empty() && up; up = up->parent)
            name = up->name;
        bool tried = false;
        for (const float share : {0.2f, 0.4f, 0.6f, 0.8f}) {
            const int x = int(page->rect.left + 8.0f), y = int(page->rect.top + share * (page->rect.bottom - page->rect.top));
            if (x < 0 || y < 0 || x >= GetScreenWidth() || y >= GetScreenHeight())
                continue;
            tried = true;
            UpdateGuiInput(x, y);
            RouteWheel(0);
            if (scroll->GetScrollPosition() <= 0) {
                const Primitive* under = PressTargetAt(x, y);
                faults.push_back(screen + ": the page of \"" + name + "\" does not scroll with the wheel at (" +
                                 std::to_string(x) + ", " + std::to_string(y) + ")" +
                                 (under ? " over \"" + under->name + "\"" : ""));
            }
            scroll->SetScrollPosition(0, true);
        }
        if (!tried)
            faults.push_back(screen + ": the page of \"" + name + "\" lies off the screen");
        scroll->SetScrollPosition(kept, true);
    }
    return faults;
}

// The tab controls under `node` (itself included) as shown now.
void CollectTabControls(Primitive* node, std::vector<TabControl*>& out)
{
    auto* container = dynamic_cast<Container<Primitive>*>(node);
    if (!container || !node->visible)
        return;
    if (auto* tabs = dynamic_cast<TabControl*>(node)) {
        out.push_back(tabs);
        return; // its pages are walked page by page
    }
    for (Primitive* child : container->CopyChildList())
        CollectTabControls(child, out);
}

bool ShownUpTo(const Primitive* primitive, const Primitive* top)
{
    for (const Primitive* up = primitive; up && up != top; up = up->parent)
        if (!up->visible)
            return false;
    return true;
}

// Every page of a tab control, shown in turn (and each page's own tab controls): a text of
// the page lies inside the page and the screen, or the page scrolls to it.
void TabPageFaults(const std::string& screen, TabControl* tabs, std::vector<std::string>& faults)
{
    const int kept = tabs->CurrentIndex();
    for (int index = 0; index < tabs->PageCount(); ++index) {
        tabs->SelectPage(index, false);
        tabs->UpdateAbsolutePosition();
        PrimContainer* page = tabs->CurrentPage();
        if (!page)
            continue;
        const std::string where = screen + ", tab \"" + tabs->PageCaption(index) + "\"";
        std::vector<Primitive*> nodes = {page};
        std::vector<TabControl*> inner;
        while (!nodes.empty()) {
            Primitive* node = nodes.back();
            nodes.pop_back();
            if (node != page && dynamic_cast<TabControl*>(node)) {
                inner.push_back(static_cast<TabControl*>(node));
                continue;
            }
            if (auto* container = dynamic_cast<Container<Primitive>*>(node)) {
                if (auto* scrolling = dynamic_cast<PrimContainer*>(node); scrolling && scrolling->InputDelegate())
                    continue; // its rows come into view with its scroll bar (checked by the wheel)
                for (Primitive* child : container->CopyChildList())
                    nodes.push_back(child);
                continue;
            }
            auto* label = dynamic_cast<Label*>(node);
            if (!label || label->GetText().empty() || !ShownUpTo(label, tabs))
                continue;
            const FloatRect r = label->rect, p = page->rect;
            if (r.bottom <= r.top)
                continue;
            constexpr float kSlack = 0.5f;
            if (r.top < p.top - kSlack || r.bottom > p.bottom + kSlack || r.left < p.left - kSlack ||
                r.right > p.right + kSlack || r.left < 0.0f || r.top < 0.0f || r.right > float(GetScreenWidth()) ||
                r.bottom > float(GetScreenHeight()))
                faults.push_back(where + ": \"" + label->GetText() + "\" lies outside its page or the screen");
        }
        for (TabControl* nested : inner)
            TabPageFaults(screen, nested, faults);
    }
    if (kept >= 0)
        tabs->SelectPage(kept, false);
    tabs->UpdateAbsolutePosition();
}

std::vector<std::string> TabFaults(const std::string& screen)
{
    std::vector<std::string> faults;
    std::vector<TabControl*> tabs;
    for (Primitive* window : OpenWindows())
        if (window->visible && window->active)
            CollectTabControls(window, tabs);
    for (TabControl* control : tabs)
        TabPageFaults(screen, control, faults);
    return faults;
}

class ScreenAudit : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInputClock([] { return AuditNow(); });
        platform::SetOpenUrlHandler([](const std::string&) { return true; });
    }
    void TearDown() override
    {
        platform::SetOpenUrlHandler({});
        SetInputClock(nullptr);
        platform::ClearQuitRequest();
    }
};

constexpr const char* kAuditLevel = "m_dm_twin_valleys";

MenuProcessOptions AtSize(const DesktopSize& size)
{
    MenuProcessOptions options;
    options.drawing = true;
    options.width = size.width;
    options.height = size.height;
    return options;
}

} // namespace

TEST_F(ScreenAudit, EveryScreenIsWhollyOnScreenReachableAndHasAWayBack)
{
    int checked = 0;
    std::vector<std::string> faults;
    for (const DesktopSize& size : kSizes) {
        MenuProcessScope scope(kAuditLevel, AtSize(size));
        ASSERT_TRUE(scope.HasDevice());
        CurrentProfile().Load(PlayerProfile::kDefaultName); // the key binding pages list its keys
        for (const ScreenEntry& entry : ScreenTable()) {
            const std::string where = std::string(size.what) + " " + entry.screen;
            if (size.width < entry.minimumWidth || (entry.threeSizes ? size.extra : size.editorOnly))
                continue;
            if (!OpenScreen(entry))
                continue;
            DrawOneFrame();
            SavePicture(size, entry);
            for (std::string& fault : Faults(where, entry.pressAnywhereLeadsTo != nullptr, entry.underOnPurpose))
                faults.push_back(std::move(fault));
            for (std::string& fault : DropDownFaults(where))
                faults.push_back(std::move(fault));
            for (std::string& fault : WheelFaults(where))
                faults.push_back(std::move(fault));
            for (std::string& fault : TabFaults(where))
                faults.push_back(std::move(fault));
            if (entry.pressAnywhereLeadsTo) {
                // Nothing of the screen it covers shows through; a press anywhere goes back.
                const std::vector<DrawnControl> drawn = CollectDrawnControls();
                if (std::any_of(drawn.begin(), drawn.end(), [&](const DrawnControl& c) {
                        return c.caption == entry.pressAnywhereLeadsTo || c.name == entry.pressAnywhereLeadsTo;
                    }))
                    faults.push_back(where + ": \"" + entry.pressAnywhereLeadsTo + "\" shows through");
                DrawnControl middle;
                middle.right = GetScreenWidth();
                middle.bottom = GetScreenHeight();
                PressAt(middle);
                Settle();
                if (!FindDrawn(CollectDrawnControls(), entry.pressAnywhereLeadsTo))
                    faults.push_back(where + ": a press does not lead back to \"" + entry.pressAnywhereLeadsTo + "\"");
            }
            ++checked;
        }
        CloseAllWindows();
    }
    std::string report;
    for (const std::string& fault : faults)
        report += fault + "\n";
    EXPECT_TRUE(faults.empty()) << report;
    std::printf("Screen audit: %d screens x sizes checked (%zu screens, %zu sizes), %zu faults\n", checked,
                ScreenTable().size(), std::size(kSizes), faults.size());
}

// The text check finds what a person sees cut: a caption wider than its button, a label cut
// to its box or running past it; a caption that fits passes.
TEST_F(ScreenAudit, TheTextCheckReportsTextThatDoesNotFitItsBox)
{
    MenuProcessScope scope(kAuditLevel, AtSize(kSizes[2]));
    TextButton narrow("A caption far wider than its button"), wide("Back");
    Label cut, spilling, fitting;
    cut.SetFit(TextFit::Cut);
    for (Label* label : {&cut, &spilling, &fitting})
        label->SetText("Objects: [100,200,300] and more");
    struct Case {
        Primitive* control;
        float width;
        bool fits;
    };
    const Case cases[] = {{&narrow, 40.0f, false}, {&wide, 300.0f, true}, {&cut, 30.0f, false},
                          {&spilling, 30.0f, false}, {&fitting, 600.0f, true}};
    for (const Case& c : cases) {
        c.control->SetPosition(100.0f, 100.0f);
        c.control->SetSize(c.width, 100.0f);
        DrawnControl drawn;
        drawn.primitive = c.control;
        drawn.caption = c.control->GetText();
        EXPECT_EQ(TextCut(drawn).empty(), c.fits) << drawn.caption << " in " << c.width << ": " << TextCut(drawn);
    }
}

TEST_F(ScreenAudit, PressingEveryButtonOfEveryScreenLeavesAScreenThatDraws)
{
    // One size: the pass looks for crashes and lost screens, not for layout.
    MenuProcessScope scope(kAuditLevel, AtSize(kSizes[2]));
    ASSERT_TRUE(scope.HasDevice());
    int pressed = 0;
    // What each screen's pass pressed, by its path: a screen opened over another one (an
    // editor window over the editor) leaves the controls the other one's pass pressed.
    std::map<std::vector<std::string>, std::set<std::string>> pressedOn;
    for (const ScreenEntry& entry : ScreenTable()) {
        if (!OpenScreen(entry))
            continue;
        std::set<std::string> done;
        for (size_t length = 0; length < entry.path.size(); ++length) {
            const auto found = pressedOn.find({entry.path.begin(), entry.path.begin() + long(length)});
            if (found != pressedOn.end())
                done.insert(found->second.begin(), found->second.end());
        }
        std::vector<std::string> targets;
        for (const DrawnControl& c : CollectDrawnControls()) {
            const std::string key = c.name.empty() ? c.caption : c.name;
            if (c.widgetType != 6 || !c.enabled || !Reachable(c) || key.empty() || done.count(key))
                continue;
            if (std::find(entry.noPress.begin(), entry.noPress.end(), c.caption) != entry.noPress.end() ||
                std::find(entry.noPress.begin(), entry.noPress.end(), c.name) != entry.noPress.end())
                continue;
            if (std::find(targets.begin(), targets.end(), key) == targets.end())
                targets.push_back(key);
        }
        pressedOn[entry.path].insert(targets.begin(), targets.end());
        for (const std::string& target : targets) {
            SCOPED_TRACE(std::string(entry.screen) + ": " + target);
            if (!OpenScreen(entry))
                break;
            const std::vector<DrawnControl> all = CollectDrawnControls();
            const DrawnControl* control = FindDrawn(all, target);
            if (!control)
                continue;
            PressAt(*control);
            Settle();
            DrawOneFrame();
            ++pressed;
            // The player is never left without a screen: some window is open and drawn.
            EXPECT_FALSE(OpenWindows().empty());
            platform::ClearQuitRequest();
        }
    }
    std::printf("Press-everything pass: %d presses over %zu screens\n", pressed, ScreenTable().size());
    EXPECT_GT(pressed, 20);
}
