/*
 * Fills a tabbed window with buttons for the kinds of a fixed table whose icons exist, and turns a
 * click into a new object in the level being edited. The kind travels in the button's commandId,
 * so the handlers need no state of their own. Traps and flimbs share their last steps: the view's
 * centre, kept inside the level, gives the place, and one helper empties the selection, files the
 * object and marks the level modified. AddTrapToEditor and AddFlimb do the same work without the
 * window when called with an editor.
 */
#include "editor/AddTrapWindow.h"

#include "editor/EditorServices.h"
#include "editor/EditorToolBar.h"

#include "app/FileManager.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "view/EditorViewPort.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/FlimbsTabControl.h"
#include "gui/FlimbsWindow3.h"
#include "gui/GraphicButtons.h"
#include "gui/MessageBox.h"
#include "gui/UiScale.h"
#include "editor/EditorSelection.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapTrap.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"
#include "platform/input/ScanCodes.h"
#include "traps/Trap.h"
#include "world/Flimb.h"
#include "world/TrapKinds.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kPaletteBackgroundKind = 34;
constexpr const char* kPaletteHologramImage = "Graphics\\Primitives\\Virtual\\BackObjects\\mech_hologram_02.png";
constexpr uint8_t kNewFlimbType = 10;
constexpr int32_t kNewFlimbEnergy = 13023;

// The new object alone in the selection, recorded as created so that undo takes it away.
MapObject* AddToEditorAsCreated(MapEditor& editor, std::unique_ptr<MapObject> object)
{
    editor.selection.clear();
    // Ownership moves into the editor here; the pointer that comes back is borrowed and may be
    // null.
    MapObject* added = editor.AddObject(std::move(object), true, editor.IsOpen(), -1, true);
    if (added) {
        editor.modified = true;
        int x = 0, y = 0;
        added->GetPosition(x, y);
        WriteLog("Level editor: added [%s] at (%d, %d)\n", added->GetLabel().c_str(), x, y);
    }
    return added;
}

// The group chosen in the group settings window; group 0 without one.
uint8_t GroupChosenForNewFlimbs(MapEditor& editor)
{
    Primitive* selector = editor.FindChild("GroupSelector");
    const int group = selector ? selector->GetIntValue() : 0;
    // The clamp comes before the narrowing cast: -1 becomes 0 and 12 becomes 7, where a bare cast
    // would turn -1 into 255.
    return static_cast<uint8_t>(std::clamp(group, 0, 7));
}

} // namespace

const std::array<AddTrapTab, 5>& AddTrapTabs()
{
    static const std::array<AddTrapTab, 5> tabs = {{
        {"Environment", {35, 34, 14, 10, 17, 18, 49, 20, 15, 42, 43, 16, kAddFlimbEntry}},
        {"Hazards", {4, 8, 32, 13, 7}},
        {"Machines", {21, 22, 12, 1, 9, 28, 5, 46, 6, 19, 51, 2, 29, 11}},
        {"Logic", {24, 3, 50, 39, 41, 53, 54, 45, 33, 52, 31, 25, 27, 47, 48}},
        {"Map", {36, 37}},
    }};
    return tabs;
}

std::string AddTrapIconPath(int32_t kind)
{
    if (kind == kAddFlimbEntry)
        return "Graphics\\Actions\\Stills\\nova.png";
    return std::string("Graphics\\Traps\\Icons\\icon_trap_") + TrapTypeName(kind) + ".png";
}

AddTrapWindow::AddTrapWindow(IconCheck iconExists)
{
    // With no file manager the default answers no for each icon, and the pages come out without
    // buttons.
    if (!iconExists)
        iconExists = [](const std::string& path) { return fileManager && fileManager->Exists(path, 0); };
    SetName(kName);
    containerFlags |= kContainerWindow;
    tabs_ = new FlimbsTabControl;
    tabs_->SetName("add_contraption_tabs");
    tabs_->SetSize(DesignUnitsX(645.0f), -999.0f);
    float tallestPage = 0.0f;
    for (const AddTrapTab& tab : AddTrapTabs()) {
        auto* page = new FlimbsWindow3Client;
        page->SetName((std::string("add_contraption_") + tab.name).c_str());
        FlimbsLayoutEngine layout(page);
        layout.SetMargins(DesignUnitsX(8.0f), DesignUnitsY(8.0f), DesignUnitsX(8.0f), DesignUnitsY(8.0f));
        layout.SetSpacing(DesignUnitsX(6.0f), DesignUnitsY(6.0f));
        int placed = 0;
        for (const int32_t kind : tab.kinds) {
            const std::string icon = AddTrapIconPath(kind);
            if (!iconExists(icon))
                continue; // a kind without its icon is left out
            // The frame starts at 64 by 64 and keeps that when the image cannot be had. A 48 by
            // 100 image gives 48 by 64. Just the size is needed, so the image is released at once.
            int frameWidth = kMaxIconSide, frameHeight = kMaxIconSide;
            if (AnimSurface* image = ImageCache::GetImage(icon)) {
                frameWidth = std::min(image->imageWidth, kMaxIconSide);
                frameHeight = std::min(image->imageHeight, kMaxIconSide);
                ImageCache::ReleaseImage(image);
            }
            // Counts buttons made, not kinds listed, so a kind left out leaves no gap. With seven
            // to a row, a new row starts when placed is 7 or 14, before the eighth and fifteenth
            // button.
            if (placed > 0 && placed % kButtonsPerRow == 0)
                layout.NewRow();
            AnimButton* button = layout.AddAnimButton(std::string("add_trap_") + std::to_string(kind), icon,
                                                      frameWidth, frameHeight, kIconFrameMs);
            if (!button)
                continue;
            ++placed;
            button->commandId = kind;
            button->repeatInterval = -1; // no key repeat
            if (kind == kAddFlimbEntry) {
                layout.SetTip(button, TranslateText("Add a single flimb to the level"));
                button->onClick = [](Primitive*, Button*) { AddFlimb(Editor(), false); };
            } else {
                layout.SetTip(button, TrapTypeName(kind));
                button->onClick = [](Primitive*, Button* pressed) { AddTrapOfKind(pressed); };
            }
        }
        layout.Finish();
        layout.FitContainer();
        tallestPage = std::max(tallestPage, page->GetSizeVirtual().y);
        tabs_->AddPage(TranslateText(tab.name), page);
    }
    // The pages take the control's size below its tabs: it must be as tall as the tallest.
    tabs_->SetSize(DesignUnitsX(645.0f), ToVirtualY(tabs_->HeaderHeight()) + tallestPage);
    tabs_->SyncTabButtons();
    AddChild(tabs_);
    tabs_->SetPosition(0.0f, 0.0f);

    auto* close = new FlimbsTabButton(TranslateText("Close"));
    close->SetName("add_contraption_close");
    float width = 0.0f, height = 0.0f;
    close->GetSize(&width, &height);
    close->SetSize(width, height);
    close->onClick = [](Primitive*, Button* button) { button->CloseOwningWindow(); };
    // Hangs below the tabs, so their final size and position must be set before this.
    close->SetPosition(DesignUnitsX(12.0f), tabs_->GetRelativeRectVirtual().bottom);
    AddChild(close);
    // This is the class's own GetSize with its extra 20 units, and it measures the children, so
    // both must have been added.
    GetSize(&width, &height);
    SetSize(width, height);
}

int AddTrapWindow::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    // An Escape event with value 0 is swallowed as well, but does not close the window.
    if (code == kKeyEscape) {
        if (value != 0)
            Close();
        return 1;
    }
    return PrimContainer::OnKey(value, code, shift, device);
}

bool AddTrapWindow::GetSize(float* width, float* height)
{
    float w = 0.0f, h = 0.0f;
    PrimContainer::GetSize(&w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h + 20.0f;
    return true;
}

void EditorViewCentre(const MapEditor& editor, int& x, int& y)
{
    if (editor.view) {
        x = static_cast<int>(std::lround(editor.view->X()));
        y = static_cast<int>(std::lround(editor.view->Y()));
    } else {
        x = editor.viewX;
        y = editor.viewY;
    }
    int32_t width = 0, height = 0;
    EditorLevelSize(editor, width, height);
    x = InsideLevel(x, width);
    y = InsideLevel(y, height);
}

int InsideLevel(int value, int32_t size)
{
    // Clear of the edge by a little, so that a piece put there shows whole.
    constexpr int kEdgeMargin = 32;
    // A size of 0 or less sets no limits.
    if (size <= 0)
        return value;
    // In a side of 1000 the limits are 32 and 968, so 5 becomes 32. In a side of 40 the margin
    // shrinks to 20 and both limits meet at 20. The max keeps the upper limit from falling below
    // the lower, which std::clamp requires.
    const int margin = std::min<int>(kEdgeMargin, size / 2);
    return std::clamp(value, margin, std::max(margin, static_cast<int>(size) - margin));
}

MapObject* AddTrapToEditor(MapEditor& editor, int32_t kind)
{
    // A kind that cannot be made ends here, before the selection is touched.
    std::unique_ptr<Trap> trap = Trap::Create(kind);
    if (!trap)
        return nullptr;
    // Must happen before the move below, which leaves trap empty.
    if (kind == kPaletteBackgroundKind)
        trap->SetImage(kPaletteHologramImage);
    auto placed = std::make_unique<MapTrap>(std::move(trap));
    int x = 0, y = 0;
    EditorViewCentre(editor, x, y);
    placed->SetPosition(x, y);
    return AddToEditorAsCreated(editor, std::move(placed));
}

void AddTrapOfKind(Button* button)
{
    if (!button)
        return;
    // Null also comes back when the editor returns no object for a trap that was made; the same
    // message covers both.
    if (!AddTrapToEditor(Editor(), button->commandId))
        ShowMessageBox("Warning", "Trap is not functional yet");
    // Comes last because the button belongs to the window being closed.
    button->CloseOwningWindow();
}

MapObject* AddFlimb(MapEditor& editor, bool closeToolWindows)
{
    auto flimb = std::make_unique<Flimb>();
    flimb->Init();
    int x = 0, y = 0;
    EditorViewCentre(editor, x, y);
    flimb->Setup(static_cast<int16_t>(x), static_cast<int16_t>(y), 0, GroupChosenForNewFlimbs(editor), kNewFlimbType, 0,
                 kNewFlimbEnergy, 0, 1);
    auto placed = std::make_unique<MapFlimb>(std::move(flimb));
    placed->SetPosition(x, y);
    MapObject* added = AddToEditorAsCreated(editor, std::move(placed));
    if (closeToolWindows)
        CloseEditorWindows(kGroupSettingsToolRow);
    return added;
}
