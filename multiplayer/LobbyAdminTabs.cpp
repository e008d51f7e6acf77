/*
 * Builds the lobby's three admin tabs and carries out what their controls ask for. Each builder
 * returns a fresh container whose controls have names, and the handlers find those controls again
 * by name through the open lobby or a parent, so a renamed control breaks its handler without a
 * compile error. Morph changes go out through the game client as requests, while trap edits use
 * the panel that the trap builds itself. Saving a configuration runs from the title dialog through
 * an overwrite question to the save itself. Loading one closes the lobby and shows a new one.
 */
#include "multiplayer/LobbyAdminTabs.h"

#include "app/ConsoleParam.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "editor/FlimbGroupSelector.h"
#include "editor/FlimbsInputDialog.h"
#include "editor/MorphLimits.h"
#include "game/GameController.h"
#include "game/HudGameView.h"
#include "game/LevelConfig.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FlimbsListBox.h"
#include "gui/FlimbsTabControl.h"
#include "gui/Label.h"
#include "gui/LayoutPanel.h"
#include "gui/MessageBox.h"
#include "gui/SimpleWindow.h"
#include "gui/StretchGraphicButton.h"
#include "gui/ToolTip.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "hud/HudWindow.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"
#include "multiplayer/PreGameLobby.h"
#include "session/GameClient.h"
#include "traps/Trap.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/WorldState.h"

#include <algorithm>
#include <cmath>
#include <memory>

int32_t selectedTrapId = 0;

namespace {

ConsoleParam g_groupSync("groupsync", ConsoleParamType::Int, "1",
                         "the lobby's morph counts go to all eight groups (1) or the selected one (0)");

// The tab builder gives this name to an empty container and SelectTrapToModify looks it up again,
// so both must use the same constant.
constexpr const char* kPropertiesName = "TRAP_PROPERTIES";
constexpr int kButtonsPerRow = 4;
constexpr float kTrapButtonWidth = 64.0f;
constexpr float kTrapBoxMargin = 6.0f;
constexpr uint32_t kTrapBoxBackground = 0x88334433;
constexpr uint32_t kTrapBoxFrame = 0x88778877;

// The title carried from the title dialog to the save step.
std::string g_typedTitle;

// Goes up to the owning window and then down to the selector by name, so a morph row needs no
// pointer to it. The result is null when the control has no window or the window has no such
// child, and the caller then has no group to send for.
FlimbGroupSelector* MorphSelector(Primitive* anywhere)
{
    Primitive* window = anywhere ? anywhere->FindOwningWindow() : nullptr;
    auto* container = dynamic_cast<PrimContainer*>(window);
    return container ? dynamic_cast<FlimbGroupSelector*>(container->FindChild("morph_group")) : nullptr;
}

PrimContainer* OpenLobby()
{
    return dynamic_cast<PrimContainer*>(FindOpenWindow(MultiPreGameMenu::kName));
}

// Null when the lobby is closed or was built without the Preferences list. Callers test for that
// each time, because a dialog can outlive the lobby it was opened from.
ListBox* ConfigList()
{
    PrimContainer* lobby = OpenLobby();
    return lobby ? dynamic_cast<ListBox*>(lobby->FindChild("config")) : nullptr;
}

} // namespace

// ---- Morphs -------------------------------------------------------------------------------

PrimContainer* BuildMorphsTab()
{
    auto* tab = new PrimContainer;
    tab->SetName("morphs_tab");
    if (LocalIsAdmin()) {
        auto* sync = new FlimbsCheckBox(TranslateText("Group morph sync"));
        sync->SetName("gsync");
        sync->SetChecked(g_groupSync.GetInt() != 0, false, false);
        sync->SetPosition(10.0f, 10.0f);
        sync->SetSize(220.0f, 26.0f);
        sync->onChange = [](Primitive*, Primitive* box) { SetGroupSync(box->IsChecked()); };
        tab->AddChild(sync);
    }
    // The callback passes the selector's parent on as the tab, so the selector has to remain a
    // direct child of the container that also holds the morph rows.
    auto* selector = new FlimbGroupSelector(
        [](FlimbGroupSelector* chosen, int group) {
            chosen->SetIntValue(group);
            RefreshMorphRows(dynamic_cast<PrimContainer*>(chosen->parent), group);
        },
        FlimbGroupSelector::kOnlyAvailableGroups);
    selector->SetName("morph_group");
    selector->highlightSelected = true;
    selector->showPlayers = false;
    // Preselects the lowest listed group; the loop stops as soon as one is found. With groups 2
    // and 5 listed, first becomes 2. With none listed it stays -1, and RefreshMorphRows then
    // returns without touching a row.
    int first = -1;
    for (int g = 0; g < kControllerGroups && first < 0; ++g)
        if (Controller().groups[size_t(g)].listed)
            first = g;
    selector->SetIntValue(first);
    selector->SetPosition(10.0f, 44.0f);
    tab->AddChild(selector);
    float width = 0.0f, height = 0.0f;
    selector->GetSize(&width, &height);
    selector->SetSize(width, height);

    auto* hint = new SimpleLabel(0, 0xff16e126, 0, TranslateText("Adjust the morphs!"));
    hint->SetName("morph_hint");
    hint->SetPosition(330.0f, 10.0f);
    hint->SetSize(300.0f, 26.0f);
    tab->AddChild(hint);
    auto* rows = new FlimbsMorphsConfig([](FlimbMorphConfig* row) { SendMorphCount(row); });
    rows->SetName("morph_rows");
    rows->SetPosition(330.0f, 40.0f);
    tab->AddChild(rows);
    RefreshMorphRows(tab, first);
    return tab;
}

// Copies one group's budgets from the controller into the rows. Each row is found by its type's
// name and its text field by "morphs"; a type without such a row is skipped, so the tab may show
// fewer types than exist. Group numbers outside the controller's range are ignored, including the
// -1 for no selection.
void RefreshMorphRows(PrimContainer* tab, int group)
{
    if (!tab || group < 0 || group >= kControllerGroups)
        return;
    const GroupEntry& entry = Controller().groups[size_t(group)];
    for (int type = 0; type < kMorphTypeCount; ++type) {
        Primitive* row = tab->FindChild(MorphRowName(type));
        auto* container = dynamic_cast<PrimContainer*>(row);
        Primitive* field = container ? container->FindChild("morphs") : nullptr;
        if (!field)
            continue;
        const int count = entry.uses[size_t(type)];
        field->SetText(std::to_string(count));
        if (count >= kUnlimitedMorphUses)
            field->tag = 40;
        ShowMorphRowValue(row);
    }
}

// Sends a count but does not write it into the controller's groups. Type and count are checked
// before the narrowing casts, since a negative value cast to uint8_t would turn into a large
// valid-looking one: -1 would go out as 255.
void SendMorphCount(FlimbMorphConfig* row)
{
    GameClient* client = CurrentClient();
    if (!row || !client)
        return;
    const int type = row->Type();
    const int count = row->Value();
    if (type < 0 || type >= kMorphTypeCount || count < 0 || count > kMorphSwitchedOff)
        return;
    // The parameter defaults to 1 for everybody, but the checkbox is built for admins only. The
    // admin test here keeps that default from making another player's change go to all groups;
    // such a player falls through to the selected group.
    if (g_groupSync.GetInt() && LocalIsAdmin()) {
        for (int g = 0; g < kControllerGroups; ++g)
            client->SendActionSelect(uint8_t(type), uint8_t(count), uint8_t(g));
        return;
    }
    FlimbGroupSelector* selector = MorphSelector(row);
    const int group = selector ? selector->GetIntValue() : -1;
    if (group >= 0 && group < kControllerGroups)
        client->SendActionSelect(uint8_t(type), uint8_t(count), uint8_t(group));
}

void SetGroupSync(bool on)
{
    g_groupSync.SetInt(on ? 1 : 0);
}

// ---- Level Modification -------------------------------------------------------------------

TrapIconButton::TrapIconButton() : glowImage_(ImageCache::GetImage(kGlowImage)) {}

// Gives back the image the constructor took from the cache, one release for each get.
TrapIconButton::~TrapIconButton()
{
    ImageCache::ReleaseImage(glowImage_);
}

void TrapIconButton::Draw()
{
    // The frame sizes are divisors below, so an image without a bitmap or with an empty frame is
    // skipped and just the button is drawn.
    if (glow && glowImage_ && glowImage_->bitmap && glowImage_->frameWidth > 0 && glowImage_->frameHeight > 0) {
        const float width = 2.0f * (rect.right - rect.left);
        const float height = 2.0f * (rect.bottom - rect.top);
        BaseSurface* bitmap = glowImage_->bitmap;
        bitmap->scaleX = width / float(glowImage_->frameWidth);
        bitmap->scaleY = height / float(glowImage_->frameHeight);
        bitmap->alpha = 255;
        // Centres the glow on the button. For a button from 100 to 164 the glow is 128 wide and x
        // is (100 + 164 - 128) / 2 = 68, which leaves 32 units showing on either side.
        const float x = (rect.left + rect.right - width) / 2.0f;
        const float y = (rect.top + rect.bottom - height) / 2.0f;
        glowImage_->Draw(x + float(glowImage_->hotspotX) * bitmap->scaleX,
                         y + float(glowImage_->hotspotY) * bitmap->scaleY);
    }
    // The button is drawn after the glow so that its icon lies on top.
    IconButton::Draw();
}

void TrapIconButton::Click()
{
    // The base click has to come first: the handler it runs, SelectTrapToModify, clears the glow
    // of every button in the box, this one included. Setting the glow before it would leave the
    // pressed button dark.
    IconButton::Click();
    glow = 1;
}

// Makes one button for each trap that can be edited, in the order of the world's list, and an
// empty container beside them for the chosen trap's panel. The buttons are a snapshot: traps that
// appear or vanish later do not change the tab until it is built again.
PrimContainer* BuildLevelModificationTab()
{
    auto* tab = new PrimContainer;
    tab->SetName("modification_tab");
    // A small framed box in the plain window's two colours holds the trap buttons.
    auto* list = new SimpleWindow(std::string(), kTrapBoxBackground, kTrapBoxFrame);
    list->outlineColour = kTrapBoxFrame;
    list->SetName("trap_buttons");
    list->SetPosition(10.0f, 40.0f);
    int made = 0;
    for (const auto& trap : World().traps.all) {
        // Leaves out empty slots, dead traps and kinds that a match may not edit. Only traps that
        // pass are counted in made, so the grid has no gaps.
        if (!trap || !trap->alive || !KindTraits(trap->kind).match_editable)
            continue;
        auto* button = new TrapIconButton;
        button->SetName(("trap_" + std::to_string(trap->id)).c_str());
        // The button keeps the trap's id and not a pointer, so a trap removed after the tab was
        // built is noticed by the lookup on the press.
        button->tag = int32_t(trap->id);
        button->icon = Trap::LoadIcon(trap->kind);
        // Fills the grid row by row with a step of 72 units, the button plus a gap of 8. The sixth
        // button has made = 5, so it goes to column 1 of row 1, at 6 + 72 = 78 both across and
        // down.
        button->SetPosition(kTrapBoxMargin + float(made % kButtonsPerRow) * (kTrapButtonWidth + 8.0f),
                            kTrapBoxMargin + float(made / kButtonsPerRow) * (kTrapButtonWidth + 8.0f));
        button->SetSize(kTrapButtonWidth, kTrapButtonWidth);
        button->onClick = [](Primitive*, Button* pressed) {
            SelectTrapToModify(static_cast<TrapIconButton*>(pressed));
        };
        list->AddChild(button);
        ++made;
    }
    // Rounds the row count up and takes off the gap after the last button. Six buttons give 2 rows
    // and 4 columns, so the box is 12 + 4 * 72 - 8 = 292 wide and 12 + 2 * 72 - 8 = 148 high. The
    // lower limit of 1 keeps the size positive when there are no buttons and the box is hidden.
    const int rows = std::max(1, (made + kButtonsPerRow - 1) / kButtonsPerRow);
    const int columns = std::clamp(made, 1, kButtonsPerRow);
    list->SetSize(2.0f * kTrapBoxMargin + float(columns) * (kTrapButtonWidth + 8.0f) - 8.0f,
                  2.0f * kTrapBoxMargin + float(rows) * (kTrapButtonWidth + 8.0f) - 8.0f);
    list->visible = made > 0 ? 1 : 0;
    tab->AddChild(list);
    auto* properties = new PrimContainer;
    properties->SetName(kPropertiesName);
    properties->SetPosition(320.0f, 40.0f);
    properties->SetSize(360.0f, 420.0f);
    tab->AddChild(properties);
    if (made > 0) {
        auto* label = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText("Select Trap to edit"));
        label->SetName("select_trap_label");
        label->SetPosition(320.0f, 10.0f);
        label->SetSize(300.0f, 26.0f);
        tab->AddChild(label);
    }
    return tab;
}

void SelectTrapToModify(TrapIconButton* button)
{
    Trap* trap = button ? FindTrapById(button->tag) : nullptr;
    if (!trap) {
        WriteLog("Lobby: trap %d is gone; nothing to modify\n", button ? button->tag : -1);
        if (button)
            button->glow = 0;
        return;
    }
    selectedTrapId = int32_t(trap->id);
    // The button sits in the framed box and the box in the tab, hence two steps up. Putting
    // another container between them would make this lookup miss the properties container.
    auto* tab = dynamic_cast<PrimContainer*>(button->parent ? button->parent->parent : nullptr);
    auto* properties = tab ? dynamic_cast<PrimContainer*>(tab->FindChild(kPropertiesName)) : nullptr;
    if (properties) {
        // The previous trap's panel has to go first, or the panels would pile up in the same
        // place. A trap that builds no panel leaves the area empty.
        properties->ClearChildren(false);
        if (std::unique_ptr<LayoutPanel> panel = trap->BuildSettingsPanel()) {
            const FloatRect area = properties->GetRelativeRectVirtual();
            panel->SetPosition(0.0f, 0.0f);
            panel->SetSize(area.right - area.left, area.bottom - area.top);
            // The container takes over the panel here; release() stops the unique_ptr from
            // deleting it at the end of the block.
            properties->AddChild(panel.release());
        }
    }
    if (auto* list = dynamic_cast<PrimContainer*>(button->parent))
        for (Primitive* child : list->Children())
            if (auto* other = dynamic_cast<TrapIconButton*>(child))
                other->glow = 0;
    if (HudGameView* view = FindHudGameView()) {
        // The view height passed on is the panel's own height plus half a percent, so a panel 600
        // high asks for 603. The trap's position is rounded to whole units.
        const FloatRect shown = view->Panel() ? view->Panel()->GetScreenRect() : FloatRect{};
        view->LookAt((shown.bottom - shown.top) * 1.005f, std::round(trap->x), std::round(trap->y));
    }
}

// ---- Preferences --------------------------------------------------------------------------

PrimContainer* BuildPreferencesTab()
{
    auto* tab = new PrimContainer;
    tab->SetName("preferences_tab");
    auto* tips = new ToolTip;
    // y runs down the left column, so the rows close up when the host's checkbox is missing. The
    // list starts at 68 for the host and at 36 for others.
    float y = 10.0f;
    if (HostsServer()) {
        auto* all = new FlimbsCheckBox(TranslateText("All groups"));
        all->SetName("allgroups");
        all->SetChecked(allGroupsActive, false, false);
        all->SetPosition(10.0f, y);
        all->SetSize(220.0f, 26.0f);
        all->onChange = [](Primitive*, Primitive* box) { SetAllGroupsActive(box->IsChecked()); };
        tab->AddChild(all);
        tips->SetTip(all, TranslateText("Force all groups to be active, even if there are no players in that group."));
        y += 32.0f;
    }
    auto* caption = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText("Configurations:"));
    caption->SetPosition(10.0f, y);
    caption->SetSize(220.0f, 24.0f);
    tab->AddChild(caption);
    y += 26.0f;
    auto* list = new FlimbsListBox;
    list->SetName("config");
    list->SetPosition(10.0f, y);
    list->SetSize(260.0f, 200.0f);
    for (const std::string& title : ListLevelConfigTitles())
        list->AddItem(title);
    // Picking a row loads that configuration at once; there is no separate load button. A negative
    // index means that nothing is selected and is ignored.
    list->onSelectionChanged = [list](Primitive*) {
        if (list->GetIntValue() >= 0)
            LoadSavedConfig(list->GetItemText(list->GetIntValue()));
    };
    tab->AddChild(list);
    tips->SetTip(list, TranslateText("Previously saved configurations for morphs, traps, and options for this level."));
    y += 206.0f;
    auto* save = new FlimbsButton2(TranslateText("Save New Config"));
    save->SetName("save_config");
    save->SetPosition(10.0f, y);
    save->SetSize(180.0f, 36.0f);
    save->onClick = [](Primitive*, Button* button) { AskConfigTitle(button); };
    tab->AddChild(save);
    if (GameMode* mode = CurrentGameMode())
        if (std::unique_ptr<PrimContainer> options = mode->BuildOptionsPanel(nullptr)) {
            options->SetPosition(290.0f, 10.0f);
            tab->AddChild(options.release());
        }
    tab->AddChild(tips);
    return tab;
}

void SetAllGroupsActive(bool on)
{
    allGroupsActive = on;
}

// The configuration is loaded before the lobby is rebuilt, because the tabs read groups, traps and
// options while they are being built. With no lobby open, only the load and the chat line remain.
void LoadSavedConfig(const std::string& title)
{
    LoadLevelConfig(title);
    if (auto* lobby = OpenLobby()) {
        lobby->Close();
        if (MultiPreGameMenu* fresh = ShowPreGameMenu()) {
            // Pages count from 0, so page 3 is the fourth. The count is tested because a lobby
            // with fewer tabs has no such page.
            if (auto* tabs = dynamic_cast<FlimbsTabControl*>(fresh->FindChild(MultiPreGameMenu::kTabsName)))
                if (tabs->PageCount() > 3)
                    tabs->SelectPage(3, false);
            if (auto* list = dynamic_cast<ListBox*>(fresh->FindChild("config")))
                list->SetSelection(list->FindText(0, title), false);
        }
    }
    if (ClientConnected())
        CurrentClient()->SendChatLine("Level config `" + title + "` has been loaded.");
}

void AskConfigTitle(Primitive*)
{
    // A selected configuration's title replaces the last typed one as the suggestion, which makes
    // saving over it quick. Without a selection the dialog offers the title typed last.
    if (ListBox* list = ConfigList(); list && list->GetIntValue() >= 0)
        g_typedTitle = list->GetItemText(list->GetIntValue());
    if (FindOpenWindow("Enter Title"))
        return;
    auto* dialog = new FlimbsInputDialog(TranslateText("Enter Title"), TranslateText("Please name this configuration:"),
                                         g_typedTitle, [](Primitive*, Primitive* control) {
                                             FlimbsInputDialog* open = FindInputDialog(control);
                                             if (!open)
                                                 return;
                                             // The text is copied out before the dialog closes,
                                             // since the title is still needed after the dialog is
                                             // gone.
                                             const std::string text = open->Text();
                                             open->Close();
                                             ConfirmSaveConfig(text);
                                         });
    // This name stays untranslated because the test above searches for exactly this string. With
    // the translated title as the name, a second dialog could open in other languages.
    dialog->SetName("Enter Title");
    dialog->SetSize(500.0f, -999.0f);
    OpenWindow(dialog, true);
}

// Remembers the title even when it is empty, then stops on an empty one. A title already in the
// lobby's list needs a confirmation; a new one is saved directly.
void ConfirmSaveConfig(const std::string& title)
{
    g_typedTitle = title;
    if (title.empty())
        return;
    ListBox* list = ConfigList();
    const bool exists = list ? list->FindText(0, title) >= 0 : false;
    if (!exists) {
        SaveConfigNamed(title);
        return;
    }
    // The "Yes" handler holds its own copy of the title, because it runs after this function has
    // returned and the reference may no longer be valid.
    ShowClosableMessageBox(TranslateText("Config Exists"), TranslateText("Do you want to overwrite the existing config?"),
                           {MessageBoxButton{TranslateText("Yes"), [title](Primitive*, Button*) { SaveConfigNamed(title); }},
                            MessageBoxButton{TranslateText("No"), nullptr}});
}

void SaveConfigNamed(const std::string& title)
{
    if (!SaveLevelConfig(title))
        WriteLog("Lobby: configuration \"%s\" could not be saved\n", title.c_str());
    if (ListBox* list = ConfigList()) {
        // An overwritten configuration keeps its row; a new row is added only when the title is
        // not in the list yet.
        int row = list->FindText(0, title);
        if (row < 0)
            row = list->AddItem(title);
        list->SetSelection(row, false);
    }
}
