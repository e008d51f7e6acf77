/*
 * Builds the two-page form for a level's global settings and serves its controls as a store of
 * named fields. While building, the controls, apart from the tag list, are recorded in held_ under
 * their field name with a kind and a starting value. SetFieldText, FieldText and ResetFields look
 * the name up there and use the kind to choose between text, index and item text. A value that a
 * list cannot show waits in unlisted_, which FieldText reads before the control, until MarkChanged
 * or a new value removes it. User edits pass through the controls' handlers, which set changed_;
 * size edits and steps also go on to ResizeLevel.
 */
#include "editor/LevelSettingsWindow.h"

#include "editor/EditorLevelSize.h"
#include "editor/EditorScreen.h"

#include "app/ConsoleParam.h"
#include "app/FileManager.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "editor/EditorSave.h"
#include "editor/EditorSaveAs.h"
#include "editor/EditorWindows.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/FlimbsTabControl.h"
#include "gui/FlimbsWindow3.h"
#include "gui/GraphicButtons.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/MessageBox.h"
#include "gui/PanelChoosers.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "levelmodel/MapEditor.h"
#include "media/SoundManager.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kSettingsScrollFolder = "Graphics\\Menu\\ScrollBar";
constexpr const char* kSettingsPreLevelIconFolder = "Graphics\\HUD\\PreLevelIcons";
constexpr const char* kSettingsDefaultPreLevelIcon = "Graphics\\HUD\\PreLevelIcons\\cooperative.png";
constexpr int kOfferedModeCount = 6; // the mode table's seventh row is not offered

// A whole number, or nothing for a text that is not one.
bool ParseSettingsIndex(const std::string& text, int& out)
{
    // An empty text needs its own test: strtol would give 0 and stop at the terminator, so it
    // would pass as index 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text has to be consumed, so "3x" is refused because the scan stops at the x. The
    // range is tested while the value is still a long, so the narrowing to int below cannot change
    // it; a number too large for long comes back as the type's limit and fails here too. On a
    // refusal out keeps its former value, which SetFieldText relies on.
    if (!end || *end != '\0' || value < -1000000 || value > 1000000)
        return false;
    out = static_cast<int>(value);
    return true;
}

// A parameter that does not exist counts as empty, so callers need no separate test for it.
bool SettingsConsoleTextEmpty(const char* name)
{
    const ConsoleParam* param = ConsoleParam::Find(name);
    return !param || param->GetString().empty();
}

// A page whose rows reach below its foot scrolls: the automatic scroll bar, and the wheel
// over the page, bring the lower rows into view.
void ScrollPastTheFoot(PrimContainer* page)
{
    // Starting at the page's own top gives a page without children a content height of just the
    // foot margin. With the top at 100 and the lowest child ending at 700, the content height is
    // 700 - 100 + 8 = 608.
    float bottom = page->rect.top;
    for (const Primitive* child : page->Children())
        bottom = std::max(bottom, child->rect.bottom);
    constexpr float kFootMargin = 8.0f;
    page->containerFlags |= kContainerAutoScroll;
    page->SetContentHeight(bottom - page->rect.top + kFootMargin);
    page->UpdateAbsolutePosition();
}

// The first page's row in design units: margins, the caption column (its longest caption,
// "Level Description", whole), the spacing, the edit boxes and the scroll bar of the page.
constexpr float kSettingsMargin = 8.0f;
// Together with both margins, these widths make up the width of the tab control in the
// constructor: 16 + 125 + 4 + 200 + 22 = 367 design units. Widening a column here widens the
// window's tabs as well.
constexpr float kSettingsCaptionWidth = 125.0f;
constexpr float kSettingsSpacing = 4.0f;
constexpr float kSettingsEditWidth = 200.0f;
constexpr float kSettingsScrollBarWidth = 22.0f;

// Tall enough to show every row inside the list's frame.
void SizeSettingsList(ListBox* list, float width, int rows)
{
    if (!list)
        return;
    // The height is worked out twice and the larger one wins: from the list's real row height in
    // pixels, converted to virtual units, and from 18 design units a row plus 6. Four rows give at
    // least 18 * 4 + 6 = 78 design units, however small the measured row is.
    const float pixels = list->RowHeight() * static_cast<float>(rows) + list->margins.top + list->margins.bottom + 2.0f;
    list->SetSize(width, std::max(DesignUnitsY(18.0f * static_cast<float>(rows) + 6.0f), Primitive::ToVirtualY(pixels)));
}

} // namespace

// The order of the steps matters: both pages have to be filled before FitToRoom measures their
// rows, and close_ has to be set before it because FitToRoom reads that button's size. The window
// registers as the settings store last, when the controls that answer for the fields exist.
LevelSettingsWindow::LevelSettingsWindow(MapEditor& editor) : editor_(editor)
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    SetPosition(0.0f, 0.0f);
    SetSize(1000.0f, 1000.0f);
    closeHandler = [this](PrimContainer*) { return OnLevelSettingsClose(); };

    tabs_ = new FlimbsTabControl;
    tabs_->SetName("level_settings_tabs");
    AddChild(tabs_);
    tabs_->SetPosition(0.0f, 0.0f);
    // As wide as a row of the first page (margins, caption, edit box) and the page's scroll
    // bar beside it.
    tabs_->SetSize(DesignUnitsX(kSettingsMargin * 2.0f + kSettingsCaptionWidth + kSettingsSpacing + kSettingsEditWidth + kSettingsScrollBarWidth),
                   300.0f);

    auto* settings = new FlimbsWindow3Client;
    settings->SetName("level_settings_page");
    {
        // The block ends the layout engine's life before the finished page is handed to the tab
        // control.
        FlimbsLayoutEngine layout(settings);
        BuildSettingsPage(layout);
    }
    tabs_->AddPage(TranslateText("Level Settings"), settings);

    auto* more = new FlimbsWindow3Client;
    more->SetName("more_settings_page");
    {
        FlimbsLayoutEngine layout(more);
        BuildMorePage(layout);
    }
    tabs_->AddPage(TranslateText("Boundary Settings", "More Settings"), more);
    tabs_->SyncTabButtons();

    auto* close = new FlimbsTabButton(TranslateText("Close"));
    close->SetName("level_settings_close");
    float width = 0.0f, height = 0.0f;
    close->GetSize(&width, &height);
    close->SetSize(width, height);
    close_ = close;
    FitToRoom();
    close->onClick = [this](Primitive*, Button*) { Close(); };
    AddChild(close);

    editor_.settingsStore = this;
    // Filling the controls with their starting values does not count as a change by the user.
    changed_ = false;
}

// Works from the inside out: the tab control gets its height first, then each page's scroll range
// is set, and last the Close button goes directly under the tabs' new lower edge. It depends on
// close_ and on the page names given in the constructor, so renaming a page there means changing
// the names here and in FitTabsToPages.
void LevelSettingsWindow::FitToRoom()
{
    float closeWidth = 0.0f, closeHeight = 0.0f;
    close_->GetSize(&closeWidth, &closeHeight);
    FitTabsToPages(closeHeight);
    for (const char* key : {"level_settings_page", "more_settings_page"})
        if (auto* page = dynamic_cast<PrimContainer*>(tabs_->FindChild(key)))
            ScrollPastTheFoot(page);
    const FloatRect tabsRect = tabs_->GetRelativeRectVirtual();
    close_->SetPosition(DesignUnitsX(12.0f), tabsRect.bottom);
    UpdateAbsolutePosition();
}

void LevelSettingsWindow::FitTabsToPages(float closeHeight)
{
    // As tall as the taller page's rows, within the room above the editor's tool bar (its
    // lower panel, 120 design pixels, and the Close button under the pages): a page that
    // still does not fit scrolls.
    constexpr float kToolBarPanel = 120.0f, kFootMargin = 8.0f;
    // The rects read below are absolute pixels, so they are brought up to date before anything is
    // measured.
    tabs_->UpdateAbsolutePosition();
    float needed = 0.0f; // pixels: the rows below the page's top, and the strip and frame around
    for (const char* key : {"level_settings_page", "more_settings_page"}) {
        const Primitive* page = tabs_->FindChild(key);
        const auto* container = dynamic_cast<const PrimContainer*>(page);
        if (!container)
            continue;
        float bottom = page->rect.top;
        // Hidden rows, such as the permission list and its caption, do not add to the height.
        for (const Primitive* child : container->Children())
            if (child->visible)
                bottom = std::max(bottom, child->rect.bottom);
        // What the tab control needs beyond the page itself, taken as the difference of the two
        // heights. With tabs 300 pixels high, a page of 260 and rows reaching 500 below the page's
        // top, chrome is 40 and needed becomes 500 + 8 + 40 = 548.
        const float chrome = (tabs_->rect.bottom - tabs_->rect.top) - (page->rect.bottom - page->rect.top);
        needed = std::max(needed, bottom - page->rect.top + kFootMargin + chrome);
    }
    // In virtual units, where 1000 is the full height: the tool bar's panel and foot margin (128
    // design pixels), the Close button and the window's own top offset are taken off.
    const float room = 1000.0f - DesignUnitsY(kToolBarPanel + kFootMargin) - closeHeight - GetPositionVirtual().y;
    const FloatPoint size = tabs_->GetSizeVirtual();
    // needed is in pixels and room in virtual units, so the conversion has to come before the
    // comparison. The width set in the constructor is kept.
    tabs_->SetSize(size.x, std::min(ToVirtualY(needed), room));
}

LevelSettingsWindow::~LevelSettingsWindow()
{
    // Only its own registration is withdrawn; if another store has taken the place since, that one
    // stays.
    if (editor_.settingsStore == this)
        editor_.settingsStore = nullptr;
}

// Creates an edit box that is a named field at once: its edits mark the field as changed and the
// text passed in becomes the value ResetFields returns to. When the layout gives no box the result
// is null and nothing is recorded, so callers test it before adding a tip or a handler.
EditBox* LevelSettingsWindow::AddEdit(FlimbsLayoutEngine& layout, const char* key, const std::string& text,
                                      int limit, bool multiline)
{
    EditBox* box = layout.AddEditBox(key, text, multiline);
    if (!box)
        return nullptr;
    box->SetCapacity(limit + 1); // the capacity counts the terminator
    box->InitText(text, true);
    // The handler keeps its own copy of the name, because it runs long after this call and must
    // not depend on the key pointer.
    const std::string field = key;
    box->onChange = [this, field](Primitive*, Primitive*) { MarkChanged(field); };
    Hold(key, Held::Kind::Edit, box, text);
    return box;
}

// Adds the rows in the order they appear, top to bottom. The keys given to the controls are also
// the field names used by the store calls, so changing one changes which field a level's value is
// read from and written to.
void LevelSettingsWindow::BuildSettingsPage(FlimbsLayoutEngine& layout)
{
    const float editWidth = DesignUnitsX(kSettingsEditWidth);
    layout.SetMargins(DesignUnitsX(kSettingsMargin), DesignUnitsY(8.0f), DesignUnitsX(kSettingsMargin), DesignUnitsY(8.0f));
    layout.SetSpacing(DesignUnitsX(kSettingsSpacing), DesignUnitsY(3.0f));
    layout.SetCaptionWidth(DesignUnitsX(kSettingsCaptionWidth));
    layout.SetControlWidth(editWidth);

    layout.AddCaption(TranslateText("Level Name", "Filename"), "LevelName");
    // Typed by the developers only ("god" 1 when the window is built); every designer saves
    // under another name with Save As, or a new generated name.
    if (EditBox* name = AddEdit(layout, "LevelName", "custom", 60, false)) {
        layout.SetTip(name, TranslateText("The name of the level", "The auto-generated filename for this level."));
        name->enabled = ConsoleInt("god") == 1 ? 1 : 0;
    }
    // The buttons under the name: beside it they would lie outside the page.
    layout.NewRow();
    if (TextButton* saveAs = layout.AddButton(TranslateText("Save As"), "save_as", -1)) {
        saveAs->onClick = [this](Primitive*, Button*) { OpenSaveAsDialog(editor_); };
        layout.SetTip(saveAs, TranslateText("Save the level under another file name and type."));
    }
    if (TextButton* gen = layout.AddButton(TranslateText("Generate"), "gen", -1)) {
        gen->onClick = [this](Primitive*, Button*) { GenerateLevelName(); };
        layout.SetTip(gen, TranslateText("Auto-generate a new filename.  Do this when you want to save a new copy of "
                                         "this level."));
    }
    layout.AddCaption(TranslateText("Level Title"), "LevelTitle");
    if (EditBox* title = AddEdit(layout, "LevelTitle", "Title", 60, false))
        layout.SetTip(title, TranslateText("The title of the level"));
    layout.AddCaption(TranslateText("Author"), "author");
    const ConsoleParam* user = ConsoleParam::Find("username");
    if (EditBox* author = AddEdit(layout, "author", user ? user->GetString() : std::string(), 60, false))
        layout.SetTip(author, TranslateText("The original level author"));
    layout.AddCaption(TranslateText("Level Description"), "LevelDesc");
    if (EditBox* desc = AddEdit(layout, "LevelDesc", "", 1024, true))
        layout.SetTip(desc, TranslateText("The description for this map", "The description of the level"));
    layout.AddCaption(TranslateText("Level Objective"), "objective");
    if (EditBox* objective = AddEdit(layout, "objective", "", 1024, true))
        layout.SetTip(objective, TranslateText("The objective of this level"));
    layout.NewRow();
    if (EditBox* failure = AddEdit(layout, "objective_failure", "", 1024, true))
        layout.SetTip(failure, TranslateText("Message to display when puzzle is failed."));

    // Lets the code after an addList call reach the caption of that list, as the permission list
    // does to hide both.
    Primitive* lastCaption = nullptr;
    // Adds a caption and a list sized to show its items without scrolling. The selected index must
    // lie within items, since the starting value of a text list is taken from items[selected]. The
    // lambda refers to locals of this function and is used only here, while the handler it
    // installs captures the window and a copy of the name.
    const auto addList = [&](const char* key, const char* caption, std::vector<std::string> items, int selected,
                             Held::Kind kind, const std::string& tip) -> ListBox* {
        lastCaption = layout.AddCaption(TranslateText(caption), key);
        ListBox* list = layout.AddListBox(key);
        if (!list)
            return nullptr;
        for (const std::string& item : items)
            list->AddItem(item);
        SizeSettingsList(list, editWidth, static_cast<int>(items.size()));
        list->SetSelection(selected, false);
        if (!tip.empty())
            layout.SetTip(list, TranslateText(tip));
        const std::string field = key;
        list->onSelectionChanged = [this, field](Primitive*) { MarkChanged(field); };
        // The starting value is stored in the form SetFieldText reads back: "1" for the level
        // type, held by index, but "Full" for the permission, held by its text.
        Hold(key, kind, list, kind == Held::Kind::ListByIndex ? std::to_string(selected) : items[size_t(selected)]);
        return list;
    };

    addList("filetype", "Level Type", {"Single-Player", "Multi-Player"}, 1, Held::Kind::ListByIndex, "Choose");
    if (ListBox* permission = addList("permission", "Level Permission", {"Full", "PlayOnly", "EditOnly", "PlayTestOnly"},
                                      0, Held::Kind::ListByText,
                                      "Level restrictions, set to PlayOnly to prevent others from editing your level.")) {
        // The list is hidden but stays in held_, so the permission can still be read and set as a
        // field.
        permission->SetVisible(0);
        if (lastCaption)
            lastCaption->SetVisible(0); // no empty row for a hidden list
        // This replaces the handler that addList installed, so it has to mark the field itself
        // before doing its own work. The game mode list below does the same.
        permission->onSelectionChanged = [this](Primitive*) {
            MarkChanged("permission");
            OnPermissionChanged();
        };
    }
    std::vector<std::string> modes;
    // A row's position in the list is the game mode's index: OnGameModeChanged passes the selected
    // row straight to CreateCurrentGameMode. Sorting the rows or leaving one out would start the
    // wrong mode.
    for (int index = 0; index < kOfferedModeCount; ++index)
        modes.emplace_back(GameModeKeyName(index));
    if (ListBox* mode = addList("gamemode", "Tournament", modes, 0, Held::Kind::ListByText, "Available gamemodes"))
        mode->onSelectionChanged = [this](Primitive*) {
            MarkChanged("gamemode");
            OnGameModeChanged();
        };
    layout.NewRow(); // beside the list it reached past the page
    if (TextButton* options = layout.AddButton(TranslateText("Gamemode Options"), "edit_options", -1)) {
        options->onClick = [](Primitive*, Button* button) { OpenGameModeOptions(button); };
        layout.SetTip(options, TranslateText("Set game mode options"));
    }
    addList("difficulty", "Difficulty", {"Easy", "Medium", "Hard", "Ultra Hard"}, 0, Held::Kind::ListByIndex,
            "Difficulty Level");

    layout.AddCaption(TranslateText("Tags"), "tags");
    // The tags are not recorded with Hold. The store calls treat "tags" as a case of its own and
    // find this list by name, so the name must stay as it is.
    if (ListBox* tags = layout.AddListBox("tags")) {
        tags->SetSize(editWidth, DesignUnitsY(100.0f));
        layout.SetTip(tags, TranslateText("Categorization Tags - Double click to remove"));
        tags->onDoubleClick = [this](Primitive*) { OnRemoveTag(); };
    }
    layout.NewRow();
    if (TextButton* add = layout.AddButton(TranslateText("Add"), "add_tag", -1)) {
        add->onClick = [](Primitive*, Button*) { OpenLevelTags(); };
        layout.SetTip(add, TranslateText("Add a Tag"));
    }

    // Like addList, but for combo boxes and with translated items. The fields made with it are
    // held by index, so a saved value does not depend on the language in use. A selected index of
    // -1 leaves the box without a choice and stores an empty starting value, which ResetFields
    // turns back into no selection.
    const auto addCombo = [&](const char* key, std::vector<std::string> items, int selected, Held::Kind kind,
                              const std::string& tip) -> ComboBox* {
        ComboBox* combo = layout.AddComboBox(key, this);
        if (!combo)
            return nullptr;
        for (size_t i = 0; i < items.size(); ++i)
            combo->AddItem(TranslateText(items[i]), static_cast<int>(i));
        if (selected >= 0)
            combo->SetSelection(selected, false);
        if (!tip.empty())
            layout.SetTip(combo, TranslateText(tip));
        const std::string field = key;
        combo->onChange = [this, field](Primitive*, ComboBox*) { MarkChanged(field); };
        Hold(key, kind, combo, selected >= 0 ? std::to_string(selected) : std::string());
        return combo;
    };
    layout.AddCaption(TranslateText("Theme"), "theme");
    addCombo("theme", {"Virtual", "Cave", "Snow", "Beach", "Space", "Mind", "Other"}, -1, Held::Kind::ComboByIndex, "");
    const std::string anchorTip = "When resizing the level objects will be anchored based on this.";
    layout.AddCaption(TranslateText("Mode"), "xResizeMode");
    // The two anchors share the row: each half of it.
    layout.SetControlWidth((editWidth - DesignUnitsX(kSettingsSpacing)) / 2.0f);
    addCombo("xResizeMode", {"Left", "Center", "Right"}, 1, Held::Kind::ComboByIndex, anchorTip);
    addCombo("yResizeMode", {"Top", "Center", "Bottom"}, 1, Held::Kind::ComboByIndex, anchorTip);
    layout.SetControlWidth(editWidth);

    layout.AddCaption(TranslateText("Size"), "width");
    // The click handler keeps field as a bare pointer, so callers must pass a string literal,
    // which lives as long as the program.
    const auto addStep = [&](const char* key, const char* file, const char* tip, const char* field, int delta) {
        if (GraphicButton* step = layout.AddImageButton(key, kSettingsScrollFolder, file, 1)) {
            step->onClick = [this, field, delta](Primitive*, Button*) { StepLevelSize(field, delta); };
            layout.SetTip(step, TranslateText(tip));
        }
    };
    const auto addSize = [&](const char* key, const char* initial, const char* tip) {
        // The narrow width is meant for this box alone, so the former one is saved here and put
        // back at the end.
        const float width = layout.ControlWidth();
        layout.SetControlWidth(DesignUnitsX(60.0f));
        if (EditBox* box = AddEdit(layout, key, initial, 6, false)) {
            layout.SetTip(box, TranslateText(tip));
            // Takes the place of the handler set by AddEdit, hence the repeated MarkChanged; the
            // resize follows it.
            box->onChange = [this, field = std::string(key)](Primitive*, Primitive*) {
                MarkChanged(field);
                OnLevelSizeEdited();
            };
        }
        layout.SetControlWidth(width);
    };
    addStep("width_up", "scroll-up.png", "Add 128 to width", "width", kSizeStep);
    addSize("width", "1024", "Width");
    addStep("width_down", "scroll-down.png", "Subtract 128 to width", "width", -kSizeStep);
    // The height on a row of its own: beside the width it reached past the page.
    layout.AddCaption("", "height_caption");
    addStep("height_up", "scroll-up.png", "Add 128 to height", "height", kSizeStep);
    addSize("height", "768", "Height");
    addStep("height_down", "scroll-down.png", "Subtract 128 to height", "height", -kSizeStep);
    layout.AddCaption("", "size_limits");
    if (SimpleLabel* limits =
            layout.AddLabel(TranslateText("From 1024 x 768 to 16384 x 16384, in steps of 128"), "size_limits_text", false)) {
        // Wrapped into the column's width: cut, it read "16384 x 1".
        limits->SetFit(TextFit::Wrap);
        limits->SetSize(editWidth, kKeepCoordinate);
        limits->FitToText();
    }
    layout.Finish();
    layout.FitContainer();
}

void LevelSettingsWindow::BuildMorePage(FlimbsLayoutEngine& layout)
{
    layout.SetMargins(DesignUnitsX(8.0f), DesignUnitsY(8.0f), DesignUnitsX(8.0f), DesignUnitsY(8.0f));
    layout.SetSpacing(DesignUnitsX(4.0f), DesignUnitsY(3.0f));
    layout.SetCaptionWidth(DesignUnitsX(kSettingsCaptionWidth));
    layout.SetControlWidth(DesignUnitsX(120.0f));

    layout.AddCaption(TranslateText("Boundary State"), "boundary_state");
    const std::pair<const char*, const char*> sides[] = {
        {"boundary_top", "Top"}, {"boundary_bottom", "Bottom"}, {"boundary_left", "Left"}, {"boundary_right", "Right"}};
    for (const auto& [key, caption] : sides) {
        layout.AddCaption(caption, key);
        ComboBox* combo = layout.AddComboBox(key, this);
        if (!combo)
            continue;
        // The item values count up from 0 in the order Open, Closed, Wrap, and that number is what
        // the field stores: a closed side reads as "1".
        int value = 0;
        for (const char* item : {"Open", "Closed", "Wrap"})
            combo->AddItem(TranslateText(item), value++);
        combo->SetSelection(0, false);
        const std::string field = key;
        combo->onChange = [this, field](Primitive*, ComboBox*) { MarkChanged(field); };
        Hold(key, Held::Kind::ComboByIndex, combo, "0");
    }

    layout.AddCaption(TranslateText("Music"), "music");
    if (ComboBox* music = layout.AddComboBox("music", this)) {
        music->AddItem("", 0);
        std::vector<std::string> names;
        // Without a file manager the list keeps just its first entry. The file entries are
        // numbered from 1 because that entry already has 0.
        if (fileManager)
            fileManager->ListFiles("Sounds\\Music\\*.*", names, 0);
        int value = 1;
        for (const std::string& name : names)
            music->AddItem(name, value++);
        music->SetSelection(0, false);
        music->onChange = [this](Primitive*, ComboBox*) { MarkChanged("music"); };
        // Held by item text: a track's position depends on which files are in the folder, so an
        // index could mean another track once files are added.
        Hold("music", Held::Kind::ComboByText, music, "");
    }
    layout.NewRow(); // beside the list they reached past the page
    if (TextButton* play = layout.AddButton(TranslateText("Play"), "play_music", -1))
        play->onClick = [this](Primitive*, Button*) { OnPlayMusic(); };
    if (TextButton* stop = layout.AddButton(TranslateText("Stop"), "stop_music", -1))
        stop->onClick = [this](Primitive*, Button*) { OnStopMusic(); };

    layout.AddCaption(TranslateText("Zoom Flimb"), "zoomFlimbID");
    if (EditBox* zoom = AddEdit(layout, "zoomFlimbID", "", 12, false))
        layout.SetTip(zoom, TranslateText("Zoom to the flimb with this id when the level starts"));

    layout.AddCaption(TranslateText("Pre-Level Icon"), "prelevelicon");
    if (ImageChooser* icon = layout.AddImageChooser("prelevelicon", kSettingsPreLevelIconFolder, "*.png", kSettingsDefaultPreLevelIcon)) {
        icon->onChange = [this](Primitive*, ComboBox*) { MarkChanged("prelevelicon"); };
        Hold("prelevelicon", Held::Kind::Image, icon, kSettingsDefaultPreLevelIcon);
    }
    layout.Finish();
    layout.FitContainer();
}

// Records a control as the holder of a field; a second call with the same name replaces the first.
// held_ keeps a plain pointer and does not own the control, so the control must not be destroyed
// while the field is in use.
void LevelSettingsWindow::Hold(const char* field, Held::Kind kind, Primitive* control, const std::string& initial)
{
    held_[field] = Held{kind, control, initial};
}

// The user's choice overrides a value that was waiting in unlisted_. Without the erase, FieldText
// would go on returning the old text instead of what the control now shows.
void LevelSettingsWindow::MarkChanged(const std::string& field)
{
    changed_ = true;
    unlisted_.erase(field);
}

// Puts a value into a field's control according to its kind. The result says whether the field is
// known, not whether the value fitted: an entry the list lacks is logged and kept, and the call
// still returns true. It does not set changed_ itself, so a caller acting for the user has to do
// that, as GenerateLevelName does.
bool LevelSettingsWindow::SetFieldText(const std::string& field, const std::string& text)
{
    if (field == "tags") {
        auto* list = dynamic_cast<ListBox*>(FindChild("tags"));
        if (!list)
            return false;
        list->Clear();
        // Commas, line breaks and tabs separate tags, so "race,hard" becomes two entries that
        // replace the former ones.
        for (const std::string& tag : SplitString(text, ",\n\t"))
            list->AddItem(tag);
        return true;
    }
    const auto it = held_.find(field);
    if (it == held_.end())
        return false;
    Held& held = it->second;
    // A value kept from an earlier call is dropped first, so it cannot hide the one now being set.
    unlisted_.erase(field);
    // Leaves the control as it is and keeps the text for FieldText, so reading the field returns
    // what was set. For example, "9" for the theme is refused, as its seven items have the indexes
    // 0 to 6.
    const auto refuse = [&] {
        WriteLog("Level settings: \"%s\" has no entry \"%s\"; the value is kept as read\n", field.c_str(),
                 text.c_str());
        unlisted_[field] = text;
    };
    switch (held.kind) {
    case Held::Kind::Edit:
        if (auto* box = dynamic_cast<EditBox*>(held.control)) {
            // The capacity includes the terminator: a box with a limit of 60 has a capacity of 61,
            // so 60 characters fit and 61 bring the message.
            if (static_cast<int>(text.size()) >= box->Capacity())
                WriteLog("Level settings: \"%s\" is cut to %d characters\n", field.c_str(), box->Capacity() - 1);
            box->InitText(text, true);
        }
        return true;
    case Held::Kind::ListByIndex:
    case Held::Kind::ListByText: {
        auto* list = dynamic_cast<ListBox*>(held.control);
        // The text is looked up among the items first, and only a list held by index then tries it
        // as a number. For the difficulty's four items, "7" parses but lies past the end, so index
        // goes back to -1 and the value is refused. A text that does not parse leaves index at -1.
        int index = list ? list->FindText(0, text) : -1;
        if (list && index < 0 && held.kind == Held::Kind::ListByIndex && ParseSettingsIndex(text, index) &&
            (index < 0 || index >= list->GetCount()))
            index = -1;
        if (list && index >= 0 && index < list->GetCount())
            list->SetSelection(index, false);
        else
            refuse();
        return true;
    }
    case Held::Kind::ComboByIndex:
    case Held::Kind::ComboByText: {
        auto* combo = dynamic_cast<ComboBox*>(held.control);
        int index = -1;
        if (combo && held.kind == Held::Kind::ComboByText)
            index = combo->FindItem(text);
        else if (combo && ParseSettingsIndex(text, index) && (index < 0 || index >= combo->GetCount()))
            index = -1;
        if (combo && index >= 0)
            combo->SetSelection(index, false);
        else
            refuse();
        return true;
    }
    case Held::Kind::Image:
        // A path is passed on without a check against the offered images, so nothing is refused
        // for this kind.
        held.control->SetText(text);
        return true;
    }
    return false;
}

// Returns false only for a field that is not in held_, which includes "tags"; those are read
// through FieldEntries. A list or combo box without a selection gives an empty text and still
// returns true.
bool LevelSettingsWindow::FieldText(const std::string& field, std::string& text) const
{
    const auto it = held_.find(field);
    if (it == held_.end())
        return false;
    // Has to come before the control is read: the control still shows its former selection while a
    // refused value is waiting.
    if (const auto kept = unlisted_.find(field); kept != unlisted_.end()) {
        text = kept->second;
        return true;
    }
    const Held& held = it->second;
    if (held.kind == Held::Kind::Edit || held.kind == Held::Kind::Image) {
        text = held.control->GetText();
        return true;
    }
    if (auto* list = dynamic_cast<ListBox*>(held.control)) {
        const int index = list->GetIntValue();
        text = held.kind == Held::Kind::ListByIndex ? (index >= 0 ? std::to_string(index) : std::string())
                                                     : (index >= 0 ? list->GetItemText(index) : std::string());
        return true;
    }
    if (auto* combo = dynamic_cast<ComboBox*>(held.control)) {
        const int index = combo->GetSelection();
        text = held.kind == Held::Kind::ComboByIndex ? (index >= 0 ? std::to_string(index) : std::string())
                                                      : (index >= 0 ? combo->GetText() : std::string());
        return true;
    }
    text.clear();
    return true;
}

bool LevelSettingsWindow::AddFieldEntry(const std::string& field, const std::string& entry)
{
    if (field != "tags")
        return false;
    auto* list = dynamic_cast<ListBox*>(FindChild("tags"));
    if (!list)
        return false;
    // A blank tag is reported as handled although nothing is added, because false would mean that
    // the field takes no entries. A tag with other characters is added as it came, with its outer
    // blanks.
    if (Trim(entry).empty()) {
        WriteLog("Level settings: an empty tag is not listed\n");
        return true;
    }
    list->AddItem(entry);
    return true;
}

// Copies the list into entries_ and returns a pointer to that member. The next call clears and
// refills it, so a caller that needs the tags for longer must copy them.
const std::vector<std::string>* LevelSettingsWindow::FieldEntries(const std::string& field) const
{
    if (field != "tags")
        return nullptr;
    auto* list = dynamic_cast<ListBox*>(const_cast<LevelSettingsWindow*>(this)->FindChild("tags"));
    if (!list)
        return nullptr;
    entries_.clear();
    for (int i = 0; i < list->GetCount(); ++i)
        entries_.push_back(list->GetItemText(i));
    return &entries_;
}

void LevelSettingsWindow::ResetFields()
{
    unlisted_.clear();
    // SetFieldText looks fields up in held_ but never adds or removes one there, so calling it
    // inside this loop is allowed.
    for (auto& [field, held] : held_) {
        // For an edit box or an image an empty starting value is an ordinary text and is set like
        // any other. For a list or combo box it means that nothing was selected; looking it up as
        // an item would have it logged and kept as a refused value.
        if (held.kind == Held::Kind::Edit || held.kind == Held::Kind::Image)
            SetFieldText(field, held.initial);
        else if (held.initial.empty()) {
            if (auto* combo = dynamic_cast<ComboBox*>(held.control))
                combo->SetSelection(-1, false);
        } else
            SetFieldText(field, held.initial);
    }
    // The tags are not in held_, so the loop above does not reach them.
    if (auto* list = dynamic_cast<ListBox*>(FindChild("tags")))
        list->Clear();
    changed_ = false;
}

// Derives the file name from the level's title, or empties it when there is no title. Setting a
// field does not mark the window as changed, so that is done here.
void LevelSettingsWindow::GenerateLevelName()
{
    const std::string title = editor_.FieldText("LevelTitle");
    editor_.SetFieldText("LevelName", title.empty() ? std::string() : SanitizeFileName(title));
    changed_ = true;
}

void LevelSettingsWindow::OnPermissionChanged()
{
    if (SettingsConsoleTextEmpty("username") || SettingsConsoleTextEmpty("password"))
        ShowMessageBox("Error", "You must enter a username and password before you can alter level permissions.");
}

void LevelSettingsWindow::OnGameModeChanged()
{
    // The count test comes first because held_[...] on a missing name would add an empty entry to
    // the map.
    auto* list = dynamic_cast<ListBox*>(held_.count("gamemode") ? held_["gamemode"].control : nullptr);
    const int selected = list ? list->GetIntValue() : -1;
    // Choosing the mode that is already running keeps the existing mode object instead of
    // replacing it with a new one.
    if (CurrentGameMode() && CurrentGameModeIndex() == selected)
        return;
    ClearCurrentGameMode();
    if (!CreateCurrentGameMode(selected))
        WriteLog("Failed to created gamemode for mapeditor\n");
}

void LevelSettingsWindow::OnRemoveTag()
{
    auto* list = dynamic_cast<ListBox*>(FindChild("tags"));
    // With no tag selected, or a selection past the end, there is nothing to remove and the window
    // is not marked as changed.
    if (!list || list->selected < 0 || list->selected >= list->GetCount())
        return;
    list->RemoveItem(list->selected);
    changed_ = true;
}

void LevelSettingsWindow::OnPlayMusic()
{
    const std::string name = editor_.FieldText("music");
    if (name.empty())
        return;
    soundManager.PlayMusic("Sounds\\Music\\" + name, true, true, 1.0f);
}

void LevelSettingsWindow::OnStopMusic()
{
    soundManager.StopMusic();
}

// An unknown field, an empty box and a text that does not begin with a number all read as 0, so
// callers cannot tell these apart from a typed 0.
int LevelSettingsWindow::ReadSize(const char* field) const
{
    std::string text;
    if (!FieldText(field, text))
        return 0;
    return std::atoi(text.c_str());
}

void LevelSettingsWindow::StepLevelSize(const char* field, int delta)
{
    const int value = ReadSize(field);
    // The test looks at the value before the step: 16256 may still grow by 128 to 16384, and from
    // there the up button does nothing. In the same way the down button stops once the box reads 0
    // or less.
    if ((delta > 0 && value >= kMaxLevelSide) || (delta < 0 && value <= 0))
        return;
    changed_ = true;
    // Compares the characters, not the pointers. Only the named axis gets the step; the other is
    // passed as 0.
    const bool width = std::string(field) == "width";
    ResizeLevel(editor_, TheEditorScreen(), width ? delta : 0, width ? 0 : delta);
}

void LevelSettingsWindow::OnLevelSizeEdited()
{
    // A box that commits again without a new value changes nothing and says nothing.
    if (ReadSize("width") == editor_.width && ReadSize("height") == editor_.height)
        return;
    // Zero on both axes: unlike the arrow buttons, typing a size asks for no step on top of what
    // the boxes hold.
    ResizeLevel(editor_, TheEditorScreen(), 0, 0);
}

// Hides the window without destroying it, so it remains the editor's settings store and its fields
// can be read and set while it is closed.
bool LevelSettingsWindow::OnLevelSettingsClose()
{
    visible = 0;
    highlight = 0;
    return true;
}

LevelSettingsWindow* FindLevelSettingsWindow(MapEditor& editor)
{
    // The store is known only by its interface, so the cast also gives null when something other
    // than this window is registered.
    return editor.settingsStore ? dynamic_cast<LevelSettingsWindow*>(editor.settingsStore) : nullptr;
}
