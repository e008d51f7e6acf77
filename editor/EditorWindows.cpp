/*
 * Leads the user into the level editor and builds the smaller windows used there. The start menu
 * goes on to a new level or to loading a chosen one, and in both cases it is taken down first. A
 * new level is the template loaded into the editor's map, with its fields overwritten and its
 * changes cleared before the editor is shown. The windows share that map: they are added to it as
 * children, found again by name, and write their results to its fields.
 */
#include "editor/EditorWindows.h"

#include "app/ConsoleParam.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "editor/EditorEntryMenu.h"
#include "editor/EditorSave.h"
#include "editor/EditorScreen.h"
#include "editor/GroupSettingsWindow.h"
#include "editor/LevelChooser.h"
#include "editor/LevelEditorHUD.h"
#include "editor/LevelSettingsWindow.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "game/GameServices.h"
#include "game/LevelLoader.h"
#include "gui/Animators.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/FlimbsListBox.h"
#include "gui/FlimbsWindow3.h"
#include "gui/GraphicButtons.h"
#include "gui/ListBox.h"
#include "gui/MessageBox.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "levelmodel/LevelEditorBuilder.h"
#include "levelmodel/MapEditor.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// The position in the array is the mode index, so the order must not change and a new mode's icon
// goes at the end.
constexpr std::array<const char*, 7> kGameModeIcons = {
    "game-mode-corral", "game-mode-capture", "game-mode-procure", "game-mode-quarrel",
    "game-mode-multiverse", "game-mode-quantum-loop", "game-mode-race"};

// Serves as the window's name, by which AddSelectedTag recognises it, and in translation as its
// title. The name itself must stay untranslated.
constexpr const char* kLevelTagsName = "Level Tags";
constexpr const char* kStartMenuName = "premap_menu";
constexpr const char* kNewLevelTemplate = "Level\\new.flevel";
constexpr const char* kNewLevelTitle = "Untitled";

// Places a window of the editor with its top left at the pointer (virtual units).
void PlaceEditorWindowAtPointer(Primitive* window)
{
    int x = 0, y = 0;
    GetPointerPosition(&x, &y);
    window->SetPosition(Primitive::ToVirtualX(static_cast<float>(x)), Primitive::ToVirtualY(static_cast<float>(y)));
}

// Looks the controls up by name one at a time, so one that does not exist is passed over. They are
// hidden, not removed, and can still be found by name.
void HideNewLevelNameControls(MapEditor& editor)
{
    for (const char* name : {"LevelName", "LevelName_label", "gen"})
        if (Primitive* control = editor.FindChild(name))
            control->SetVisible(0);
}

} // namespace

// The range is tested on the signed value, before the cast would turn -1 into a huge index. Index
// 2 gives "Graphics\Menu\GameMode\game-mode-procure.png".
std::string GetGameModeIconPath(int modeIndex)
{
    if (modeIndex < 0 || modeIndex >= static_cast<int>(kGameModeIcons.size()))
        return "";
    return std::string("Graphics\\Menu\\GameMode\\") + kGameModeIcons[static_cast<size_t>(modeIndex)] + ".png";
}

// The settings window is notified before the mode is fetched, so the panel is built from the mode
// as it stands after that call. The control only decides the placing: with null the window is not
// moved to the pointer.
PrimContainer* OpenGameModeOptions(Primitive* control)
{
    MapEditor& editor = Editor();
    if (LevelSettingsWindow* settings = FindLevelSettingsWindow(editor))
        settings->OnGameModeChanged();
    GameMode* mode = CurrentGameMode();
    if (!mode) {
        WriteLog("The game mode options cannot open: the editor has no game mode\n");
        return nullptr;
    }
    auto* window = new FlimbsWindow3a;
    window->SetName("Gamemode Options");
    window->SetTitle(TranslateText("Gamemode Options").c_str());
    window->draggable = 1;
    FlimbsLayoutEngine layout(window->Client());
    const float marginX = DesignUnitsX(15.0f), marginY = DesignUnitsY(15.0f);
    layout.SetMargins(marginX, marginY, marginX, marginY);
    // A mode may return no panel; the window then opens without one. Otherwise the layout takes
    // ownership.
    if (std::unique_ptr<PrimContainer> panel = mode->BuildOptionsPanel(&layout))
        layout.AddControl(std::move(panel), "gamemode_options_panel");
    layout.Finish();
    layout.FitContainer();
    window->AdjustSize(3, 0.0f, 0.0f);
    if (control)
        PlaceEditorWindowAtPointer(window);
    editor.AddChild(window);
    return window;
}

std::vector<std::string> OfferedLevelTags()
{
    xmlNode* root = XmlRoot(LevelDefaultsDocument());
    if (!root) {
        WriteLog("Level tags: the level defaults have no root; no tags offered\n");
        return {};
    }
    // A missing "tags" element is not an error: it is read as empty text and gives no tags,
    // without a log line.
    xmlNode* tags = XmlGetChild(XmlChildren(root), "tags");
    std::vector<std::string> offered;
    // "cave,,ice" gives "cave" and "ice": the empty piece between the commas is dropped by the
    // test below.
    for (std::string& tag : SplitString(tags ? XmlNodeText(tags) : std::string(), ",\n\t"))
        if (!Trim(tag).empty())
            offered.push_back(std::move(tag));
    return offered;
}

PrimContainer* OpenLevelTags()
{
    MapEditor& editor = Editor();
    // A tags window that is still open is closed first, because the lookups by name expect one
    // window of this name in the editor.
    if (Primitive* open = editor.FindChild(kLevelTagsName))
        open->Deactivate();
    auto* window = new FlimbsWindow3a;
    window->SetName(kLevelTagsName);
    window->SetTitle(TranslateText(kLevelTagsName).c_str());
    window->draggable = 1;
    FlimbsLayoutEngine layout(window->Client());
    layout.SetMargins(DesignUnitsX(10.0f), DesignUnitsY(10.0f), DesignUnitsX(10.0f), DesignUnitsY(10.0f));
    layout.SetControlWidth(DesignUnitsX(200.0f));
    if (ListBox* list = layout.AddListBox("tag_list")) {
        list->SetSize(DesignUnitsX(200.0f), DesignUnitsY(220.0f));
        for (const std::string& tag : OfferedLevelTags())
            list->AddItem(tag);
        // The double click and the button below end in the same handler, which finds the list
        // through the window and so accepts either control.
        list->onDoubleClick = [list](Primitive*) { AddSelectedTag(list); };
    }
    layout.NewRow();
    // Its own key: "add_tag" is the level settings' button, and names are unique in the editor.
    if (TextButton* add = layout.AddButton(TranslateText("Add Tag"), "add_selected_tag", -1))
        add->onClick = [](Primitive*, Button* button) { AddSelectedTag(button); };
    layout.Finish();
    layout.FitContainer();
    window->AdjustSize(3, 0.0f, 0.0f);
    window->SetPosition(DesignUnitsX(400.0f), 75.0f);
    editor.AddChild(window);
    return window;
}

// Climbs to the window by its name, then reads the list inside it. With no window, no list or a
// selection outside the rows it returns early and the window stays open.
void AddSelectedTag(Primitive* control)
{
    Primitive* window = control;
    while (window && window->name != kLevelTagsName)
        window = window->parent;
    auto* tagsWindow = dynamic_cast<PrimContainer*>(window);
    auto* list = tagsWindow ? dynamic_cast<ListBox*>(tagsWindow->FindChild("tag_list")) : nullptr;
    if (!list || list->selected < 0 || list->selected >= list->GetCount())
        return;
    const std::string tag = list->GetItemText(list->selected);
    MapEditor& editor = Editor();
    // The comparison is exact, so tags that differ in upper and lower case count as different. A
    // tag already listed is not added again, but the settings window is still notified and this
    // window still closes.
    const std::vector<std::string>& listed = editor.FieldEntries("tags");
    if (std::find(listed.begin(), listed.end(), tag) == listed.end())
        editor.AddFieldEntry("tags", tag);
    else
        WriteLog("Level tags: \"%s\" is already listed\n", tag.c_str());
    if (LevelSettingsWindow* settings = FindLevelSettingsWindow(editor))
        settings->MarkTagsChanged();
    tagsWindow->Close();
}

// Each window is looked for before it is built, so a repeated call adds nothing. The two settings
// windows start hidden and without highlight, ready to be shown later; the HUD is added as its
// constructor leaves it. The editor gets them as children.
void BuildEditorWindows(MapEditor& editor)
{
    if (!FindLevelSettingsWindow(editor)) {
        auto* settings = new LevelSettingsWindow(editor);
        settings->SetPosition(DesignUnitsX(75.0f), 75.0f);
        settings->FitToRoom();
        settings->visible = 0;
        settings->highlight = 0;
        editor.AddChild(settings);
    }
    if (!FindGroupSettingsWindow(editor)) {
        GroupSettingsWindow* groups = BuildGroupSettingsWindow(editor);
        groups->SetPosition(DesignUnitsX(75.0f), 75.0f);
        groups->visible = 0;
        groups->highlight = 0;
        editor.AddChild(groups);
    }
    if (!FindLevelEditorHUD(editor))
        editor.AddChild(new LevelEditorHUD(editor));
}

bool ShowLevelEditorStartMenu()
{
    // Runs before the chooser is built, so that the extracted levels can already be in its list.
    ExtractExampleLevels();
    if (!EditorStencilSupported()) {
        WriteLog("Level editor: the device has no 8-bit stencil; no start menu\n");
        ShowMessageBox(TranslateText("Incompatible Settings!"),
                       TranslateText("Sorry, your current graphic settings is in compatible with the map editor (8 bit "
                                     "stencil not supported!).  Try restarting with your desktop in 32 bit mode!"));
        return false;
    }
    PrimContainer* backdrop = FlimbsMenuTemplate::Show();
    auto* menu = new FlimbsWindow3;
    menu->SetName(kStartMenuName);
    menu->SetTitle(TranslateText("Level Editor").c_str());
    // Back and the close box both go through Close and so reach this handler. New and Load
    // deactivate the window instead, because they continue into the editor and not to the main
    // menu.
    menu->closeHandler = ReturnToMainMenuOnClose;
    // Its close box leads back to the main menu as Back does.
    menu->CloseButton()->onClick = [menu](Primitive*, Button*) { menu->Close(); };
    FlimbsLayoutEngine layout(menu->Client());
    layout.SetMargins(DesignUnitsX(12.0f), DesignUnitsY(10.0f), DesignUnitsX(12.0f), DesignUnitsY(10.0f));
    layout.SetSpacing(DesignUnitsX(8.0f), DesignUnitsY(6.0f));
    LevelChooserConfig config;
    config.gameType = 0;
    config.gameMode = -1;
    config.groups = -1;
    config.source = kLevelSourceAll;
    config.rows = 13;
    config.width = 437;
    config.showGameType = config.showGroups = config.showSearch = config.showSort = true;
    auto owned = std::make_unique<LevelChooser>(config);
    // Taken before the move below hands the chooser to the layout. The button callbacks keep this
    // pointer, which is valid because the chooser and the buttons live in the same menu.
    LevelChooser* chooser = owned.get();
    layout.AddControl(std::move(owned), LevelChooser::kName);
    chooser->SelectLevel(std::string(), false);
    WriteLog("Level editor: the start menu lists %d levels\n", chooser->List()->GetCount());
    layout.NewRow();
    if (TextButton* erase = layout.AddButton(TranslateText("Delete"), "delete_level", -1)) {
        layout.SetTip(erase, TranslateText("Delete the selected level"));
        erase->onClick = [chooser](Primitive*, Button*) { AskToDeleteChosenLevel(*chooser); };
    }
    if (TextButton* create = layout.AddButton(TranslateText("New"), "new_level", -1)) {
        layout.SetTip(create, TranslateText("Build a new custom level"));
        create->onClick = [chooser](Primitive*, Button* button) {
            // The new level is of the type the list shows (Singleplayer unless Multiplayer).
            Primitive* type = chooser->FindChild("game_type");
            const int fileType = type && type->GetIntValue() == 1 ? 1 : 0;
            // The type has been read by now, as the chooser goes away with this window. For the
            // same reason a failed start builds the whole menu anew.
            button->DeactivateOwningWindow();
            if (!StartNewLevel(fileType))
                ShowLevelEditorStartMenu();
        };
    }
    if (TextButton* load = layout.AddButton(TranslateText("Load"), "load_level", -1)) {
        load->onClick = [chooser](Primitive*, Button* button) {
            // Copied while the chooser still exists. An empty name means that no level is chosen,
            // and the menu stays open.
            const std::string file = chooser->GetSelectedLevelFile();
            if (file.empty()) {
                WriteLog("Level editor: Load with no level chosen\n");
                return;
            }
            // The preview in the making shares the animations loading the level releases.
            chooser->FinishPreview();
            button->DeactivateOwningWindow();
            LoadLevelForEditing(file);
        };
    }
    if (TextButton* back = layout.AddButton(TranslateText("Back"), "back_button", -1))
        back->onClick = [](Primitive*, Button* button) { button->CloseOwningWindow(); };
    layout.Finish();
    layout.FitContainer();
    menu->AdjustSize(3, 0.0f, 0.0f);
    FlimbsMenuTemplate::AddScreen(backdrop, menu);
    PlaceScreen(menu, 330.0f);
    FlyInChildren(menu);
    LogScreen(menu->name);
    return true;
}

// The order matters: the map is emptied, old windows go, the editor opens and the template is
// loaded. If the load fails, the map is reset again so that no partly loaded level remains, and
// the caller has to bring a menu back. The editor's window is opened last, once the level is
// complete.
bool StartNewLevel(int fileType)
{
    InstallEditorScreen();
    MapEditor& editor = Editor();
    editor.Reset();
    // Comes before the editor is opened and shown, so it can only take down windows from earlier.
    DeactivateAllWindows();
    editor.Open();
    if (!LoadLevelIntoMap(editor, kNewLevelTemplate)) {
        WriteLog("The level editor could not read its new-level template [%s]\n", kNewLevelTemplate);
        editor.Reset();
        ShowMessageBox("Error", "Error loading level");
        return false;
    }
    // These values are written after the load, so that the template's own cannot replace them. The
    // file name is left empty, and without a user name the author is empty too.
    const ConsoleParam* user = ConsoleParam::Find("username");
    editor.SetFieldText("LevelTitle", kNewLevelTitle);
    editor.SetFieldText("LevelName", "");
    editor.SetFieldText("author", user ? user->GetString() : std::string());
    // Anything other than 1 is stored as 0, so the field holds one of two values.
    editor.SetFieldValue("filetype", fileType == 1 ? 1 : 0);
    // Must follow the field changes above, which are not the user's work; otherwise a fresh level
    // could count as having unsaved changes. The settings window tracks changes of its own and is
    // cleared separately.
    editor.modified = false;
    if (LevelSettingsWindow* settings = FindLevelSettingsWindow(editor))
        settings->ClearChanges();
    HideNewLevelNameControls(editor);
    SetTestedLevel(GetFileTitle(kNewLevelTemplate, true));
    WriteLog("Level editor: new level from [%s]\n", kNewLevelTemplate);
    TheEditorScreen().CentreViewOn(editor, editor.viewX, editor.viewY, editor.viewZoom);
    OpenWindow(&editor, false);
    WriteLog("Level editor: a new level (%zu primitives, %zu traps, %zu flimbs)\n", editor.Primitives().size(),
             editor.Traps().size(), editor.Flimbs().size());
    return true;
}
