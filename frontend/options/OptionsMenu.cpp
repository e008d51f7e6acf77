/*
 * Builds the options page and carries out what the player chooses there. The rows read console
 * variables once, while they are built, and most controls write their variable back the moment
 * they change. Language and resolution are different: their combo boxes are only read by
 * ApplyOptions, and count only if the player used them. ApplyOptions also turns the default
 * profile into a named one, closes the menu and writes the configuration. Because the rows do not
 * follow later changes of the variables, loading the defaults replaces the whole menu through
 * RebuildOptionsMenu.
 */
#include "frontend/options/OptionsMenu.h"

#include "app/ConsoleParam.h"
#include "app/FileManager.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/SaveFailures.h"
#include "frontend/FrontEndServices.h"
#include "frontend/options/AvatarBrowser.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "frontend/menus/GlobalConfigWriter.h"
#include "frontend/menus/ScreenLayout.h"
#include "frontend/options/KeyBindingWindow.h"
#include "frontend/options/ProfileOptions.h"
#include "frontend/options/ResolutionList.h"
#include "frontend/options/WindowFit.h"
#include "game/GameServices.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsTabControl.h"
#include "gui/FlimbsWindow.h"
#include "gui/GraphicButtons.h"
#include "gui/Label.h"
#include "gui/MessageBox.h"
#include "gui/ScreenImage.h"
#include "gui/SliderBar.h"
#include "gui/TextButtons.h"
#include "gui/WindowList.h"
#include "media/DXManager.h"
#include "media/SoundManager.h"
#include "platform/window/Desktop.h"
#include "session/SessionServices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kControlWidth = 125.0f; // design pixels
// Lies outside User\Avatars, so AvatarSourcePath gives nothing for it and "Edit" stays hidden.
constexpr const char* kNoAvatarPicture = "Graphics\\Menu\\Options\\avatar_none.png";

ConsoleParam* Variable(const char* name)
{
    return ConsoleParam::Find(name);
}

int IntOf(const char* name)
{
    const ConsoleParam* variable = Variable(name);
    // A missing variable reads as 0, so its row shows as off.
    return variable ? variable->GetInt() : 0;
}

void SetInt(const char* name, int value)
{
    // Writing a missing variable does nothing; callers that must know the outcome read it back
    // with IntOf.
    if (ConsoleParam* variable = Variable(name))
        variable->SetInt(value);
}

std::string TextOf(const char* name)
{
    const ConsoleParam* variable = Variable(name);
    return variable ? variable->GetString() : std::string();
}

// Shows or hides a control of the options page by name.
void ShowControl(Primitive* from, const char* name, bool show)
{
    // Finds the menu from the control that changed, so the callbacks need not capture a menu
    // pointer. An unknown name is ignored.
    if (OptionsMenu* menu = OptionsMenuOf(from))
        if (Primitive* control = menu->Control(name))
            control->visible = show ? 1 : 0;
}

// Builds the rows on the page through the layout engine.
class RowBuilder {
public:
    RowBuilder(PrimContainer* page) : e(page)
    {
        // Margins, spacing and widths are set before the first row is added. The tool tip is added
        // here too, before any SetTip call.
        e.SetMargins(DesignX(16.0f), DesignY(14.0f), DesignX(16.0f), DesignY(14.0f));
        e.SetSpacing(DesignX(8.0f), DesignY(6.0f));
        e.SetCaptionWidth(DesignX(140.0f));
        e.SetControlWidth(DesignX(kControlWidth));
        e.AddToolTip(std::string());
    }

    SimpleLabel* Caption(const char* text, const char* key)
    {
        return e.AddCaption(TranslateText(text), key);
    }

    void Tip(Primitive* control, SimpleLabel* label, const std::string& tip)
    {
        // A null control or an empty text is allowed, so the result of an Add call can be passed
        // on unchecked.
        if (!control || tip.empty())
            return;
        e.SetTip(control, tip);
        if (label)
            e.SetTip(label, tip);
    }

    CheckBox* Check(const char* caption, const char* key, bool checked, const char* tip, ControlCallback onChange)
    {
        SimpleLabel* label = Caption(caption, key);
        CheckBox* box = e.AddCheckBox(key, checked);
        // Attached after the box got its starting state, so building the page does not run the
        // callback.
        if (box)
            box->onChange = std::move(onChange);
        Tip(box, label, TranslateText(tip));
        return box;
    }

    // The maximum comes before the minimum in the argument list. With ownRow the slider starts a
    // new row; without it, it goes on beside what was placed last, such as a caption.
    GraphicSliderBar* Slider(const char* key, float value, float maximum, float minimum, const std::string& tip,
                             ControlCallback onChange, bool ownRow)
    {
        if (ownRow)
            e.NewRow();
        GraphicSliderBar* slider = e.AddSlider(key, value, maximum, minimum);
        if (slider)
            slider->onChange = std::move(onChange);
        Tip(slider, nullptr, tip);
        return slider;
    }

    // Open to BuildRows, which uses the engine directly for combo boxes, images and columns.
    ScreenLayoutEngine e;
};

} // namespace

int ScrollScaleToSlider(float scale)
{
    // The slider works on the square root, which gives small scales finer steps. A scale of 1.5
    // gives sqrt(1500) = 38.7, rounded to 39. Negative scales count as 0 and, like other small
    // ones, end at 22.
    const double value = std::round(std::sqrt(std::max(0.0, double(scale) * 1000.0)));
    return int(std::clamp(value, 22.0, 95.0));
}

float SliderToScrollScale(int value)
{
    // The inverse of ScrollScaleToSlider up to rounding: 39 gives 1.521, not 1.5. The slider's
    // ends 22 and 95 stand for 0.484 and 9.025.
    return float(value * value) / 1000.0f;
}

OptionsMenu* OptionsMenuOf(Primitive* control)
{
    // The control itself is tested first, so a menu passed in gives itself back; null, or a
    // control outside the menu, gives null.
    for (Primitive* walk = control; walk; walk = walk->parent)
        if (auto* menu = dynamic_cast<OptionsMenu*>(walk))
            return menu;
    return nullptr;
}

// Builds the tab control with its single page, fills the rows, and only then sizes everything from
// the inside out: page, tab control, buttons, window. In reduced mode the profile box, the "New"
// and "Edit" buttons and "Load Defaults" are left out.
OptionsMenu::OptionsMenu(bool fullMode) : full_(fullMode)
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    tabs_ = new FlimbsTabControl;
    AddChild(tabs_);
    page_ = new FlimbsWindow;
    page_->SetName(kPageName);
    tabs_->AddPage(TranslateText(kPageName), page_);
    // Has to come before the page's size is read below, since its last step fits the page to the
    // rows.
    BuildRows();

    // The page sized to its rows and their margins, the tab control round it, the tab
    // buttons under it.
    const FloatPoint pageSize = page_->GetSizeVirtual();
    tabs_->SetSize(pageSize.x, pageSize.y + DesignY(34.0f));
    tabs_->SetPosition(0.0f, 0.0f);
    const float bottom = tabs_->GetRelativeRectVirtual().bottom + DesignY(6.0f);

    auto* okay = new FlimbsTabButton(TranslateText("Okay"));
    okay->SetName("Okay");
    okay->onClick = ApplyOptions;
    float buttonWidth = 0.0f, buttonHeight = 0.0f;
    okay->GetSize(&buttonWidth, &buttonHeight);
    okay->SetSize(buttonWidth, buttonHeight);
    // Right-aligned with the tab control, so the button's own width must be known first; "Load
    // Defaults" takes the left edge.
    okay->SetPosition(tabs_->GetSizeVirtual().x - buttonWidth, bottom);
    AddChild(okay);
    if (full_) {
        auto* defaults = new FlimbsTabButton(TranslateText("Load Defaults"));
        defaults->SetName("Load Defaults");
        defaults->onClick = LoadDefaultOptions;
        defaults->GetSize(&buttonWidth, &buttonHeight);
        defaults->SetSize(buttonWidth, buttonHeight);
        defaults->SetPosition(0.0f, bottom);
        AddChild(defaults);
    }
    FitToChildren(this);
    // Needs the avatar image and the "Edit" button that BuildRows made; without the button it does
    // nothing.
    UpdateAvatarEditButton(this);
}

Primitive* OptionsMenu::Control(const std::string& name)
{
    return FindChild(name);
}

// Adds the rows column by column. The order of the calls is the layout, since the engine places
// each widget after the last one. A control's key is also the name by which Control() and
// ShowControl find it later, so renaming one means changing those lookups as well.
void OptionsMenu::BuildRows()
{
    RowBuilder rows(page_);
    ScreenLayoutEngine& e = rows.e;

    // 1-6: who is playing, language, resolution, avatar.
    if (full_) {
        SimpleLabel* label = rows.Caption("Profile", "pros");
        if (ComboBox* profiles = e.AddComboBox("pros", nullptr)) {
            const ConsoleParam* profile = Variable("profile");
            // BuildProfileList sets this while the loop's list is made, so it holds the current
            // profile's place when the selection is set below; it starts as -1.
            int selected = -1;
            for (const ProfileChoice& choice :
                 BuildProfileList(ListProfileFiles(), profile ? profile->GetString() : "", selected))
                profiles->AddItem(choice.caption, choice.data);
            // The selection is made, and the pressed mark cleared, before OnProfileChosen is
            // attached, so filling the box does not count as a choice.
            profiles->SetSelection(selected, false);
            profiles->ClearPressed();
            profiles->onChange = OnProfileChosen;
            rows.Tip(profiles, label, TranslateText("Available player profiles"));
        }
    }
    SimpleLabel* label = rows.Caption("Name", "username");
    if (EditBox* name = e.AddEditBox("username", TextOf("username"), false)) {
        name->SetCapacity(35);
        name->onChange = OnUsernameEdited;
        rows.Tip(name, label, TranslateText("Your FlimbStats username"));
    }
    label = rows.Caption("Password", "passwordtext");
    // The box is filled with what PasswordBoxText returns, not with the variable's text directly.
    if (EditBox* password = e.AddEditBox("passwordtext", PasswordBoxText(TextOf("password")), false)) {
        password->password = 1;
        password->SetCapacity(35);
        password->onChange = OnPasswordEdited;
        rows.Tip(password, label, TranslateText("Your FlimbStats password (optional)"));
    }
    label = rows.Caption("Language", "language");
    if (ComboBox* language = e.AddComboBox("language", nullptr)) {
        for (const LanguageDatabase::LanguageListEntry& entry : LanguageDatabase::LanguageList())
            language->AddItem(entry.caption, entry.data);
        language->SetSelection(LanguageDatabase::GetCurrentLanguageIndex(), false);
        // ApplyLanguageChoice acts only on a pressed box. Cleared here, the mark later means that
        // the player used the list.
        language->ClearPressed();
        rows.Tip(language, label, TranslateText("Available languages"));
    }
    label = rows.Caption("Resolution", "screen");
    // The captions here get 125 * 1.25 = 156.25 design pixels. The width is a setting of the
    // engine, so it is put back after this row.
    e.SetControlWidth(DesignX(kControlWidth * 1.25f));
    if (ComboBox* screen = e.AddComboBox("screen", nullptr)) {
        const ResolutionList list = BuildResolutionList(platform::EnumerateDisplayModes(), platform::DesktopSize(),
                                                        {DXManager::screenWidth, DXManager::screenHeight});
        // The entry's data comes back through GetIntValue in ApplyResolutionChoice, where
        // ResolutionOfEntry turns it into a size.
        for (const ResolutionEntry& entry : list.entries)
            screen->AddItem(entry.caption, entry.data);
        screen->SetSelection(list.selected, false);
        screen->ClearPressed();
        rows.Tip(screen, label, TranslateText("Available screen resolutions"));
    }
    e.SetControlWidth(DesignX(kControlWidth));
    e.NewRow();
    const auto arrow = [&](const char* file, const char* key, ButtonCallback handler) {
        if (GraphicButton* button = e.AddImageButton(key, "Graphics\\Menu\\Planet", file, 3))
            button->onClick = std::move(handler);
    };
    arrow("ribbon-left-arrow.png", "avatar_left", PreviousAvatarPicture);
    // The 106 has to agree with the size RefreshAvatarPicture sets after the editor closes, or the
    // picture would change its size on return.
    const float side = full_ ? 106.0f : 64.0f;
    // A player without a picture yet sees the empty frame rather than the missing-image mark.
    const std::string avatar = CurrentProfile().AvatarPath();
    // Without a file manager the player counts as having no picture.
    const bool hasAvatar = fileManager && fileManager->Exists(avatar, -1);
    avatarImage_ = e.AddImageView("avatar_img", hasAvatar ? avatar : kNoAvatarPicture, DesignX(side), DesignY(side));
    arrow("ribbon-right-arrow.png", "avatar_right", NextAvatarPicture);
    if (full_) {
        e.NewRow();
        if (TextButton* create = e.AddButton(TranslateText("New"), "New", 0))
            create->onClick = NewAvatarFromOptions;
        // Kept in a member because UpdateAvatarEditButton shows and hides it with each change of
        // picture.
        avatarEdit_ = e.AddButton(TranslateText("Edit"), "Edit", 0);
        if (avatarEdit_)
            avatarEdit_->onClick = EditAvatarFromOptions;
    }

    // 7-16: sound, music, display.
    e.NewColumn(DesignX(20.0f));
    rows.Check("Game sounds", "soundbox", IntOf("soundenable") != 0, "Turn on or off in-game sound effects",
               [](Primitive*, Primitive* box) {
                   SetInt("soundenable", box->IsChecked() ? 1 : 0);
                   // The variable is read back instead of the box, so the slider's visibility
                   // follows the value actually stored.
                   ShowControl(box, "soundlevel", IntOf("soundenable") != 0);
               });
    GraphicSliderBar* soundLevel = rows.Slider(
        "soundlevel", float(IntOf("soundlevel")), 255.0f, 0.0f, TranslateText("Sound fx volume"),
        [](Primitive*, Primitive* slider) { SetInt("soundlevel", slider->GetIntValue()); }, true);
    // The slider is built even while sounds are off and merely hidden; the check box above can
    // then show it without a new layout.
    if (soundLevel)
        soundLevel->visible = IntOf("soundenable") != 0 ? 1 : 0;
    rows.Check("Game music", "musicbox", IntOf("musicenable") != 0, "Turn on or off music",
               [](Primitive*, Primitive* box) {
                   SetInt("musicenable", box->IsChecked() ? 1 : 0);
                   ShowControl(box, "musiclevel", IntOf("musicenable") != 0);
                   // Switching off stops the music at once; switching on only sets the variable
                   // and shows the slider.
                   if (IntOf("musicenable") == 0)
                       soundManager.StopMusic();
               });
    GraphicSliderBar* musicLevel = rows.Slider(
        "musiclevel", float(IntOf("musiclevel")), 255.0f, 0.0f, TranslateText("Music volume (0-255)", "Music volume"),
        [](Primitive*, Primitive* slider) { SetInt("musiclevel", slider->GetIntValue()); }, true);
    if (musicLevel)
        musicLevel->visible = IntOf("musicenable") != 0 ? 1 : 0;
    rows.Check("Display sky", "skybox", IntOf("loadthesky") != 0,
               "Turn on or off rendering of the sky.  For slow computers turning this off can increase performance.",
               [](Primitive*, Primitive* box) {
                   SetInt("loadthesky", box->IsChecked() ? 1 : 0);
                   // Both sky variables are kept equal: the second is copied from what the first
                   // holds after the write.
                   SetInt("showsky", IntOf("loadthesky"));
               });
    rows.Check("Display background", "backbox", IntOf("showback") != 0,
               "Turn on or off rendering of backgrounds.  For slow computers turning this off can increase "
               "performance.",
               [](Primitive*, Primitive* box) { SetInt("showback", box->IsChecked() ? 1 : 0); });
    rows.Check("Reverse wheelmouse", "wheelbox", IntOf("reverseWheel") != 0,
               "On: wheeldown=selectright      Off:wheeldown=selectleft",
               [](Primitive*, Primitive* box) { SetInt("reverseWheel", box->IsChecked() ? 1 : 0); });
    // From this row on, several boxes test for exactly 1 where the rows above test for non-zero,
    // so a stored 2 would show as not ticked.
    rows.Check("Touchscreen", "touchscreen", IntOf("touchscreen") == 1, "Enables touchscreen mode",
               [](Primitive*, Primitive* box) { SetInt("touchscreen", box->IsChecked() ? 1 : 0); });
    rows.Check("Center on Select", "center_on_select", IntOf("center_on_select") == 1,
               "Centers the flimb on screen when selected",
               [](Primitive*, Primitive* box) { SetInt("center_on_select", box->IsChecked() ? 1 : 0); });
    rows.Check("Follow Selected Flimb", "follow_selected", IntOf("follow_selected") == 1,
               "Follows the selected flimb",
               [](Primitive*, Primitive* box) { SetInt("follow_selected", box->IsChecked() ? 1 : 0); });

    // 17-24: screen and controls.
    e.NewColumn(DesignX(20.0f));
    // The callback flips the display mode that DXManager reports and does not look at the box, so
    // the box starts from that same state.
    rows.Check("Fullscreen", "fullC", !DXManager::IsWindowed(),
               "Render in fullscreen mode.  Better performance on most systems. (press backslash to toggle)",
               [](Primitive*, Primitive*) { DXManager::SetWindowed(!DXManager::IsWindowed(), false); });
    rows.Check("Particle effects", "savepart", IntOf("enableparticles") != 0, "Turns on/off non-interactive particles",
               [](Primitive*, Primitive* box) { SetInt("enableparticles", box->IsChecked() ? 1 : 0); });
    {
        // Built by hand because Check translates its tip from a single text, and this tip needs
        // the form with two.
        SimpleLabel* beltLabel = rows.Caption("Use Belt", "use_belt");
        CheckBox* belt = e.AddCheckBox("use_belt", IntOf("use_belt") == 1);
        if (belt)
            belt->onChange = [](Primitive*, Primitive* box) { SetInt("use_belt", box->IsChecked() ? 1 : 0); };
        rows.Tip(belt, beltLabel,
                 TranslateText("Use the flimb action-belt to give commands (mouse gestures)",
                               "Use the flimb action-belt to give morphs"));
    }
    SimpleLabel* speedLabel = rows.Caption("Scroll Speed", "edge_scroll_speed");
    // Stays on the caption's row, unlike the volume sliders. Slider gives the tip to the control
    // alone, so the caption gets it in a call of its own.
    GraphicSliderBar* speed = rows.Slider(
        "edge_scroll_speed", float(IntOf("edge_scroll_speed")), 80.0f, 15.0f, TranslateText("Edge Scrolling Speed"),
        [](Primitive*, Primitive* slider) { SetInt("edge_scroll_speed", slider->GetIntValue()); }, false);
    rows.Tip(speedLabel, nullptr, TranslateText("Edge Scrolling Speed"));
    (void)speed;
    rows.Check("Positive Scroll", "positive_scroll", IntOf("positive_scroll") != 0,
               "Right click scroll in the same direction as the mouse", [](Primitive*, Primitive* box) {
                   SetInt("positive_scroll", box->IsChecked() ? 1 : 0);
                   // The slider is shown or hidden first, then its position is written as the
                   // scale in both cases. Since the slider holds whole numbers, toggling the box
                   // can shift the stored scale a little, for example from 1.5 to 1.521.
                   const bool on = IntOf("positive_scroll") != 0;
                   ShowControl(box, "positive_scroll_scale", on);
                   if (OptionsMenu* menu = OptionsMenuOf(box))
                       if (Primitive* scale = menu->Control("positive_scroll_scale"))
                           if (ConsoleParam* variable = Variable("positive_scroll_scale"))
                               variable->SetFloat(SliderToScrollScale(scale->GetIntValue()));
               });
    const ConsoleParam* scrollScale = Variable("positive_scroll_scale");
    // Without the variable the slider starts from a scale of 1.5, which is position 39. Its limits
    // of 22 and 95 are those ScrollScaleToSlider clamps to, so the two have to change together.
    GraphicSliderBar* scale = rows.Slider(
        "positive_scroll_scale", float(ScrollScaleToSlider(scrollScale ? scrollScale->GetFloat() : 1.5f)), 95.0f,
        22.0f, TranslateText("Scrolling scaling factor"),
        [](Primitive*, Primitive* slider) {
            if (ConsoleParam* variable = Variable("positive_scroll_scale"))
                variable->SetFloat(SliderToScrollScale(slider->GetIntValue()));
        },
        true);
    // Follows the same rule as the volume sliders: built in any case, visible only while its check
    // box is on.
    if (scale)
        scale->visible = IntOf("positive_scroll") != 0 ? 1 : 0;
    rows.Check("Auto Orient", "auto_orient", IntOf("auto_orient") == 1,
               "Automatically orient the camera with the selected flimb",
               [](Primitive*, Primitive* box) { SetInt("auto_orient", box->IsChecked() ? 1 : 0); });
    rows.Check("Auto Pause", "auto_pause", IntOf("auto_pause") == 1,
               "Automatically pause a match if a player leaves.  They can reconnect and continue.",
               [](Primitive*, Primitive* box) { SetInt("auto_pause", box->IsChecked() ? 1 : 0); });

    // 25: the key binding window.
    e.AddGap(DesignY(10.0f));
    rows.Caption("Keyboard / Gamepad", "customize");
    if (TextButton* customize = e.AddButton(TranslateText("Customize input"), "Customize input", 0))
        customize->onClick = OpenKeyBindingWindow;
    // Gives the page its final size, which the constructor reads right after this method returns.
    e.FitContainer();
}

// Only creates the menu and sets its close handler; placing it and adding it to a window is left
// to the caller, as RebuildOptionsMenu does.
OptionsMenu* ShowOptionsMenu(CloseHandler returnCallback, bool fullMode)
{
    auto* menu = new OptionsMenu(fullMode);
    menu->closeHandler = std::move(returnCallback);
    menu->SetName(OptionsMenu::kName);
    return menu;
}

OptionsMenu* RebuildOptionsMenu(OptionsMenu* old)
{
    // Built in full mode whatever the old menu was, and with no close handler until the old one's
    // is copied.
    OptionsMenu* menu = ShowOptionsMenu(nullptr, true);
    // Handler and alignment are taken over before the windows are deactivated below, while the old
    // menu can still be read. The new menu thus returns to the same place when it closes.
    if (old) {
        menu->closeHandler = old->closeHandler;
        menu->hAlign = old->hAlign;
        menu->vAlign = old->vAlign;
    }
    PlaceScreen(menu, 368.0f);
    DeactivateAllWindows();
    if (old)
        old->Deactivate();
    soundManager.PlayMusic("intro", true, false, 1.0f);
    // The backdrop is shown after the other windows were deactivated, and the new menu becomes its
    // child.
    PrimContainer* backdrop = FlimbsMenuTemplate::Show();
    backdrop->AddChild(menu);
    LogScreen(menu->name);
    return menu;
}

// "Okay" works in a fixed order: give the default profile a name, close the menu and write the
// configuration, apply the language, apply the resolution, and only then report a failed write. If
// the name is refused, the menu stays open and the write and the resolution are left out.
void ApplyOptions(Primitive*, Button* button)
{
    OptionsMenu* menu = OptionsMenuOf(button);
    if (!menu)
        return;
    bool closeMenu = true;
    const ConsoleParam* profile = Variable("profile");
    if (profile && profile->GetString() == PlayerProfile::kDefaultName) {
        const std::string name = FilterProfileName(TextOf("username"));
        // A name with nothing left after filtering is refused in the same way as one that is
        // taken, with the same message.
        if (name.empty() || ProfileFileExists(name)) {
            ShowMessageBox("Profile Exists", "Please choose another username");
            closeMenu = false;
        } else {
            // The current settings are saved under the new name first; then the "profile" variable
            // is pointed at it, so the default profile is no longer the current one.
            CurrentProfile().Save(name);
            if (ConsoleParam* variable = Variable("profile"))
                variable->SetString(name);
        }
    }
    // Starts as true so that no failure is reported when the menu stays open and nothing was
    // written.
    bool configWritten = true;
    if (closeMenu) {
        menu->Close();
        // Only the result is kept here: a message box opened now would be taken down with the
        // other windows by a change of resolution.
        configWritten = WriteGlobalConfigNow(false); // told below
    }
    ApplyLanguageChoice(menu);
    // The resolution's change tears every window down, the box of "Profile Exists" too:
    // it waits until the player has a name that is free.
    if (closeMenu)
        ApplyResolutionChoice(menu);
    // Comes after the resolution step, so the box stands on whatever screen is up by then.
    if (!configWritten) {
        ShowMessageBox(TranslateText("Error"), TranslateText("The game's settings could not be saved."));
        MarkSaveFailureTold(SaveKind::Configuration); // the main menu's next write need not say it again
    }
    if (MatchClientRunning())
        SendAvatarToMatch();
}

void ApplyLanguageChoice(OptionsMenu* menu)
{
    auto* combo = menu ? dynamic_cast<ComboBox*>(menu->Control("language")) : nullptr;
    // A box the player did not use leaves the variable alone, even if its selection differs from
    // the stored language.
    if (!combo || !combo->GetPressed())
        return;
    const int index = combo->GetIntValue();
    // The index must lie within the language list before a code is looked up; with no selection
    // the choice is dropped.
    if (index < 0 || index >= LanguageDatabase::GetLanguageCount())
        return;
    if (ConsoleParam* language = Variable("lang"))
        language->SetString(LanguageDatabase::GetLanguageCode(index));
}

void ApplyResolutionChoice(OptionsMenu* menu)
{
    auto* combo = menu ? dynamic_cast<ComboBox*>(menu->Control("screen")) : nullptr;
    // An unused box ends the method here, so "Okay" alone does not lead to the main menu.
    if (!combo || !combo->GetPressed())
        return;
    platform::DisplaySize size;
    // The display modes are listed anew, so a mode that has gone since the page was built is
    // noticed. The windows then stay as they are.
    if (!ResolutionOfEntry(combo->GetIntValue(), platform::EnumerateDisplayModes(), size)) {
        WriteLog("Options: the chosen display mode is gone\n");
        return;
    }
    // Choosing the size already in use skips only this call; the windows are still taken down and
    // the main menu is still shown.
    if (size.width != DXManager::screenWidth || size.height != DXManager::screenHeight) {
        WriteLog("Options: resolution %dx%d\n", size.width, size.height);
        DXManager::SetScreenSize(size.width, size.height);
    }
    // The old windows go first, then the game window is fitted, and the level list and the main
    // menu are made afterwards, so they are built for the new size.
    DeactivateAllWindows();
    FitGameWindowToDesktop();
    ReloadFlimbMasterLevelList();
    ShowMainMenu(false);
}

void LoadDefaultOptions(Primitive*, Button* button)
{
    OptionsMenu* menu = OptionsMenuOf(button);
    // Settings and bindings are two separate default sets, so this button also resets the keys,
    // not just the rows on this page.
    CurrentProfile().LoadDefaults(PlayerProfile::kDefaultSettings);
    CurrentProfile().LoadDefaults(PlayerProfile::kDefaultBindings);
    // The rows took their values when they were built, so a new menu is needed to show the
    // defaults. Without a menu the defaults are still loaded.
    if (menu)
        RebuildOptionsMenu(menu);
}
