// The options menu: the resolution list, the controls that act at once, the reduced mode,
// "Okay" with its "Profile Exists" box, and "Load Defaults".
#include "FrontEndFixture.h"
#include "../support/LogCapture.h"

#include "app/LanguageTexts.h"
#include "app/Md5.h"
#include "frontend/menus/MainMenu.h"
#include "frontend/options/OptionsMenu.h"
#include "frontend/options/ProfileOptions.h"
#include "frontend/options/ResolutionList.h"
#include "gui/CheckBox.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/ScreenImage.h"
#include "gui/SliderBar.h"
#include "gui/UiScale.h"
#include "platform/steam/Steam.h"

#include <map>

namespace {

using platform::DisplayModeInfo;

// One list of captions lets a single comparison check the number of entries, their order and their
// texts.
std::vector<std::string> Captions(const ResolutionList& list)
{
    std::vector<std::string> captions;
    for (const ResolutionEntry& entry : list.entries)
        captions.push_back(entry.caption);
    return captions;
}

TEST(ResolutionListTest, ListsWideThirtyTwoBitModesOncePerSize)
{
    // The places in this list matter, as an entry's data is the index of its mode here. Modes that
    // are left out still count: 1280x720 at 32 bits is the second entry but has index 3.
    const std::vector<DisplayModeInfo> modes = {
        {1680, 1050, 32, 60}, {1680, 1050, 32, 75}, // two refresh rates: one entry
        {1280, 1024, 32, 60},                        // 5:4 is too narrow
        {1280, 720, 32, 60},  {1280, 720, 16, 60},   // 16 bits left out
        {640, 400, 32, 60},                          // lower than 480
        {1024, 768, 32, 60},  {1366, 768, 32, 60},
    };
    // The second argument gives the ratio to match, the third the size in use. "**" marks a size
    // whose ratio is within 0.01 of the display's: 1920/1080 is 1.7778 and 1366/768 is 1.7786, so
    // both are taken as equal. 1680/1050 is 1.6 and gets no mark.
    const ResolutionList at169 = BuildResolutionList(modes, {1920, 1080}, {1280, 720});
    EXPECT_EQ(Captions(at169), (std::vector<std::string>{"1680x1050 16:10", "1280x720 16:9 **", "1024x768 4:3",
                                                         "1366x768 683:384 **"})) << "within 0.01 of the ratio";
    EXPECT_EQ(at169.entries[0].data, 0) << "the first mode of a size";
    EXPECT_EQ(at169.entries[1].data, 3);
    // This is an index into the entries, not into the modes.
    EXPECT_EQ(at169.selected, 1) << "the current size";

    // 1920/1200 is 1.6, so the mark moves to 1680x1050.
    const ResolutionList at1610 = BuildResolutionList(modes, {1920, 1200}, {800, 600});
    EXPECT_EQ(at1610.entries[0].caption, "1680x1050 16:10 **");
    EXPECT_EQ(at1610.selected, 0) << "no entry of the current size: the first";

    // The one mode offered is too narrow at 1.25, so nothing is left to list. The list is not
    // empty even then: it holds 1024x768, with -1 in place of a mode index.
    const ResolutionList none = BuildResolutionList({{1280, 1024, 32, 60}}, {1280, 1024}, {1280, 1024});
    ASSERT_EQ(none.entries.size(), 1u);
    EXPECT_EQ(none.entries[0].caption, "1024x768");
    EXPECT_EQ(none.entries[0].data, -1);
    EXPECT_EQ(none.selected, 0);

    platform::DisplaySize size;
    // -1 is answered with the fixed size and needs no mode.
    EXPECT_TRUE(ResolutionOfEntry(-1, modes, size));
    EXPECT_EQ(size, (platform::DisplaySize{1024, 768}));
    EXPECT_TRUE(ResolutionOfEntry(3, modes, size));
    EXPECT_EQ(size, (platform::DisplaySize{1280, 720}));
    // The list has eight modes, so 42 is out of range. The caller gets false and not a size.
    EXPECT_FALSE(ResolutionOfEntry(42, modes, size)) << "a mode that went away";
}

TEST(ScrollScaleSliderTest, SquareRootScale)
{
    // The scale is the square of the slider's value divided by 1000. For 1.5 the root of 1500 is
    // 38.7, which rounds to 39. A scale of 0 is raised to the lower end, 22, and 50 would give 223
    // and is held at the upper end, 95.
    struct Case {
        float scale;
        int slider;
    };
    for (const Case c : {Case{1.5f, 39}, Case{0.484f, 22}, Case{9.025f, 95}, Case{0.0f, 22}, Case{50.0f, 95}})
        EXPECT_EQ(ScrollScaleToSlider(c.scale), c.slider) << c.scale;
    EXPECT_FLOAT_EQ(SliderToScrollScale(22), 0.484f);
    EXPECT_FLOAT_EQ(SliderToScrollScale(95), 9.025f);
    // Going there and back is not exact: 1.5 gives 39, and 39 gives 1.521. Tests that compare a
    // scale after a round trip need a value that falls on a whole slider step.
    EXPECT_FLOAT_EQ(SliderToScrollScale(39), 1.521f);
}

class OptionsTest : public FrontEndFixture {
protected:
    static OptionsMenu* OpenOptions();
};

// Opens a fresh main menu and calls the handler of its Options button directly, without a step
// afterwards. The result is null if the button or the options window is missing, so callers assert
// it before use.
OptionsMenu* OptionsTest::OpenOptions()
{
    ShowMainMenu(false);
    Step(16);
    auto* button = dynamic_cast<Button*>(FindOpenWindow("Options"));
    if (!button)
        return nullptr;
    button->onClick(button->parent, button);
    return dynamic_cast<OptionsMenu*>(FindOpenWindow(OptionsMenu::kName));
}

TEST_F(OptionsTest, FullAndReducedModes)
{
    MakeProfile("Ann", true);
    OptionsMenu* full = OpenOptions();
    ASSERT_NE(full, nullptr);
    EXPECT_NEAR(full->GetPositionVirtual().y, 368.0f, 0.5f);
    for (const char* name : {"pros", "username", "passwordtext", "language", "screen", "avatar_img", "New", "soundbox",
                             "soundlevel", "musicbox", "skybox", "backbox", "wheelbox", "touchscreen", "center_on_select",
                             "follow_selected", "fullC", "savepart", "use_belt", "edge_scroll_speed", "positive_scroll",
                             "positive_scroll_scale", "auto_orient", "auto_pause", "Customize input", "Okay",
                             "Load Defaults"})
        EXPECT_NE(full->Control(name), nullptr) << name;
    // The picture is 106 pixels wide times the interface scale, turned into virtual units for the
    // comparison. The reduced mode below uses 64.
    EXPECT_NEAR(full->AvatarImage()->GetSizeVirtual().x, Primitive::ToVirtualX(106.0f * GetUiScale()), 0.1f);

    // False as the second argument asks for the reduced mode. The full window stays open
    // meanwhile, so the checks go through the returned pointer and not through a search by name.
    auto* reduced = ShowOptionsMenu(nullptr, false);
    OpenWindow(reduced, true);
    for (const char* name : {"pros", "New", "Edit", "Load Defaults"})
        EXPECT_EQ(reduced->Control(name), nullptr) << name;
    EXPECT_EQ(reduced->AvatarEditButton(), nullptr);
    EXPECT_NEAR(reduced->AvatarImage()->GetSizeVirtual().x, Primitive::ToVirtualX(64.0f * GetUiScale()), 0.1f);
    EXPECT_EQ(reduced->name, "options_menu");
}

TEST_F(OptionsTest, ControlsAssignTheirVariablesAtOnce)
{
    MakeProfile("Ann", true);
    SetVariable("soundenable", "1");
    SetVariable("positive_scroll", "0");
    // The variables are set before the menu opens, because the controls take their first state
    // from them. 1.5 shows as 39 on the slider.
    SetVariable("positive_scroll_scale", "1.5");
    OptionsMenu* menu = OpenOptions();
    ASSERT_NE(menu, nullptr);
    // Neither helper checks its cast, so the names given must be those of controls of that type.
    const auto check = [&](const char* name) { return dynamic_cast<CheckBox*>(menu->Control(name)); };
    const auto slider = [&](const char* name) { return dynamic_cast<GraphicSliderBar*>(menu->Control(name)); };

    EXPECT_EQ(slider("positive_scroll_scale")->GetIntValue(), 39);
    EXPECT_EQ(slider("positive_scroll_scale")->visible, 0) << "hidden while positive_scroll is off";

    check("soundbox")->SetChecked(false, true, true);
    EXPECT_EQ(Variable("soundenable"), "0");
    EXPECT_EQ(slider("soundlevel")->visible, 0) << "turning sounds off hides the volume";
    check("soundbox")->SetChecked(true, true, true);
    EXPECT_EQ(slider("soundlevel")->visible, 1);

    // This one box drives two variables, and both have to follow.
    check("skybox")->SetChecked(false, true, true);
    EXPECT_EQ(Variable("loadthesky"), "0");
    EXPECT_EQ(Variable("showsky"), "0");

    check("positive_scroll")->SetChecked(true, true, true);
    EXPECT_EQ(slider("positive_scroll_scale")->visible, 1);
    // The two ends of the slider. 22 squared is 484, divided by 1000 that is 0.484, and it is
    // stored with four decimals.
    for (const auto& [value, stored] : {std::pair{22, "0.4840"}, std::pair{95, "9.0250"}}) {
        slider("positive_scroll_scale")->SetValue(float(value), true);
        EXPECT_EQ(Variable("positive_scroll_scale"), stored);
    }
    slider("edge_scroll_speed")->SetValue(100.0f, true);
    EXPECT_EQ(Variable("edge_scroll_speed"), "80") << "the slider's range";
    check("touchscreen")->SetChecked(true, true, true);
    EXPECT_EQ(Variable("touchscreen"), "1");
    // Switched off again by hand, so that the touch screen setting does not stay on after this
    // test.
    SetVariable("touchscreen", "0");
}

// Every check box and slider of the screen, changed there, shows the same after a restart:
// the profile saved, the variables back at their defaults, the profile loaded again.
TEST_F(OptionsTest, EveryOptionSurvivesARestart)
{
    // The variables behind the controls changed below. There are more of them than controls, as
    // the sky box alone stands for loadthesky and showsky.
    const char* const variables[] = {"soundenable", "soundlevel", "musicenable", "musiclevel", "loadthesky", "showsky",
                                     "showback", "reverseWheel", "touchscreen", "center_on_select", "follow_selected",
                                     "enableparticles", "use_belt", "edge_scroll_speed", "positive_scroll",
                                     "positive_scroll_scale", "auto_orient", "auto_pause"};
    const auto defaults = [&] {
        // The result of Find is used unchecked, so each name in the list has to be a registered
        // parameter.
        for (const char* name : variables)
            ConsoleParam::Find(name)->ResetToDefault();
    };
    defaults();
    MakeProfile("Ann", true);
    const char* const checks[] = {"soundbox", "musicbox",   "skybox",  "backbox",         "wheelbox", "touchscreen",
                                  "center_on_select",      "follow_selected", "savepart", "use_belt",
                                  "positive_scroll",       "auto_orient",     "auto_pause"};
    // The values lie inside each slider's range, as a clamped one could not come back. 60 also
    // survives the square root scale exactly: it is stored as 3.6, and the root of 3600 is 60
    // again.
    const std::pair<const char*, int> sliders[] = {
        {"soundlevel", 100}, {"musiclevel", 77}, {"edge_scroll_speed", 55}, {"positive_scroll_scale", 60}};
    std::map<std::string, bool> checked;
    OptionsMenu* menu = OpenOptions();
    ASSERT_NE(menu, nullptr);
    for (const char* name : checks) {
        auto* box = dynamic_cast<CheckBox*>(menu->Control(name));
        ASSERT_NE(box, nullptr) << name;
        // Turns each box to the opposite of what it shows, so the test need not know the defaults.
        // The map keeps the state to expect after the restart.
        checked[name] = !box->IsChecked();
        box->SetChecked(checked[name], true, true);
    }
    for (const auto& [name, value] : sliders) {
        auto* slider = dynamic_cast<GraphicSliderBar*>(menu->Control(name));
        ASSERT_NE(slider, nullptr) << name;
        slider->SetValue(float(value), true);
        // Read back at once, so that a value the slider refuses stops the test here and is not
        // taken for a loss in the profile.
        ASSERT_EQ(slider->GetIntValue(), value) << name;
    }
    ASSERT_TRUE(CurrentProfile().Save("Ann", true));
    // The old window is closed so that the second one is built from the loaded variables.
    CloseAllWindows();
    Step(16);

    defaults(); // a new run starts from the defaults and loads the last profile
    // Loaded on top of the defaults: a setting missing from the profile keeps its default, and its
    // control then fails the comparison.
    CurrentProfile().Load("Ann");
    menu = OpenOptions();
    ASSERT_NE(menu, nullptr);
    for (const char* name : checks)
        EXPECT_EQ(dynamic_cast<CheckBox*>(menu->Control(name))->IsChecked(), checked[name]) << name;
    for (const auto& [name, value] : sliders)
        EXPECT_EQ(dynamic_cast<GraphicSliderBar*>(menu->Control(name))->GetIntValue(), value) << name;
    defaults();
}

// The password box shows nothing unless a password was given; editing it to empty keeps it
// empty.
TEST_F(OptionsTest, ThePasswordBoxShowsOnlyAGivenPassword)
{
    MakeProfile("Ann", true);
    // The stored password is a hash. The hash of an empty text is not an empty string, so it needs
    // its own case: it counts as no password and shows nothing. For a real password the box holds
    // the hash, not the word.
    for (const auto& [stored, shown] : {std::pair<std::string, std::string>{"", ""},
                                        {Md5String("", "%02x"), ""},
                                        {Md5String("secret", "%02x"), Md5String("secret", "%02x")}}) {
        SetVariable("password", stored);
        OptionsMenu* menu = OpenOptions();
        ASSERT_NE(menu, nullptr);
        auto* box = dynamic_cast<EditBox*>(menu->Control("passwordtext"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetText(), shown) << stored;
        box->SetText("");
        // The edit handler is called directly. It must not put the hash of the empty text back
        // into the box.
        OnPasswordEdited(box->parent, box);
        EXPECT_EQ(box->GetText(), "") << stored;
        CloseAllWindows();
        Step(16);
    }
    SetVariable("password", "");
}

TEST_F(OptionsTest, OkayOnTheDefaultProfileWithATakenNameKeepsTheWindowAndTheBox)
{
    MakeProfile("Ann", false);
    SetVariable("profile", PlayerProfile::kDefaultName);
    // Characters that do not belong in a profile name are dropped, as "Eve 2" becomes "Eve2" in
    // the next test. "Ann!" therefore meets the existing profile Ann.
    SetVariable("username", "Ann!");
    // The languages have to be loaded before the options are built, or the language box would have
    // no "German" to find.
    LanguageDatabase::LoadSpecification();
    LanguageDatabase::SetLanguage("en");
    // Past the new-user prompt: the options over the backdrop.
    OptionsMenu* menu = ShowOptionsMenu(ReturnToMainMenuOnClose, true);
    FlimbsMenuTemplate::AddScreen(nullptr, menu);
    auto* screen = dynamic_cast<ComboBox*>(menu->Control("screen"));
    auto* language = dynamic_cast<ComboBox*>(menu->Control("language"));
    ASSERT_TRUE(screen && language);
    screen->SetSelection(screen->GetSelection(), true); // marked as chosen: would rebuild every window
    language->SetSelection(language->FindItem("German"), true);
    ASSERT_TRUE(language->GetPressed());
    Press("Okay");
    Step(16);
    EXPECT_NE(Find(OptionsMenu::kName), nullptr) << "the window stays";
    EXPECT_NE(dynamic_cast<FlimbsMessageBox*>(OpenWindows().front()), nullptr) << "with the box in front";
    EXPECT_EQ(dynamic_cast<FlimbsMessageBox*>(OpenWindows().front())->Text(), "Please choose another username");
    EXPECT_EQ(Variable("profile"), PlayerProfile::kDefaultName) << "nothing saved";
    // Okay has three separate outcomes here: the profile is refused, the language is applied all
    // the same, and the rebuild for the resolution is held back so that the box stays up.
    EXPECT_EQ(Variable("lang"), "de") << "the language is still applied";
    EXPECT_EQ(Find(MainMenu::kName), nullptr) << "the resolution's teardown waits";
    // The language is global and was changed by Okay, so it is set back before the database is
    // reset.
    SetVariable("lang", "en");
    LanguageDatabase::Reset();
}

TEST_F(OptionsTest, OkayMakesTheProfileAndAResolutionChoiceReturnsToTheMainMenu)
{
    SetVariable("username", "Eve 2");
    OptionsMenu* menu = ShowOptionsMenu(ReturnToMainMenuOnClose, true);
    FlimbsMenuTemplate::AddScreen(nullptr, menu);
    auto* screen = dynamic_cast<ComboBox*>(menu->Control("screen"));
    ASSERT_NE(screen, nullptr);
    // Choosing the same entry still counts as a choice, and that is what makes Okay go through the
    // rebuild.
    screen->SetSelection(screen->GetSelection(), true); // the current size chosen again
    Press("Okay");
    Step(16);
    EXPECT_EQ(Variable("profile"), "Eve2");
    EXPECT_TRUE(std::filesystem::exists(GetUserPath("Profiles\\Eve2.xml")));
    EXPECT_TRUE(std::filesystem::exists(GetUserPath("Cache\\Settings\\global_config.xml")));
    EXPECT_EQ(Find(OptionsMenu::kName), nullptr);
    EXPECT_NE(Find(MainMenu::kName), nullptr) << "the same size still rebuilds and lands on the main menu";
}

// Okay tells about the settings saved on this machine only: the cloud copy failing alone is
// logged, a local save that fails is said in a box.
TEST_F(OptionsTest, OkayTellsAboutTheLocalSaveOnly)
{
    namespace steam = platform::steam;
    MakeProfile("Ann", true);
    const std::filesystem::path store = std::filesystem::path(GetUserRoot()) / "options-cloud-store";
    // If Steam was already running, its store is not the one made here. The cloud part is then
    // left out, and Steam is not shut down at the end.
    const bool storeWasOpen = steam::IsInitialised();
    if (!storeWasOpen) {
        ASSERT_TRUE(steam::Init(store.string()));
    }
    const std::filesystem::path cloud = store / "cloud";
    std::filesystem::remove_all(cloud);
    // The folder has to exist before the next line puts a plain file named cloud into it. That
    // file stands where the cloud folder would go, so writing the cloud copy fails.
    std::filesystem::create_directories(store);
    { std::ofstream(cloud) << "not a folder"; }
    // Opens the options, presses Okay and returns the text of the first message box, or an empty
    // string if none came up. An empty answer therefore means that the player was told nothing.
    const auto pressOkay = [&] {
        OptionsMenu* menu = ShowOptionsMenu(ReturnToMainMenuOnClose, true);
        FlimbsMenuTemplate::AddScreen(nullptr, menu);
        Press("Okay");
        Step(16);
        for (Primitive* window : OpenWindows())
            if (auto* box = dynamic_cast<FlimbsMessageBox*>(window))
                return box->Text();
        return std::string();
    };
    if (!storeWasOpen) {
        // The capture lives just for this block, so the line about the cloud comes from this one
        // press.
        LogCapture log;
        EXPECT_EQ(pressOkay(), "") << "the cloud copy alone failed";
        EXPECT_TRUE(log.Contains("to cloud"));
    }
    const std::filesystem::path local = GetUserPath("Cache\\Settings\\global_config.xml");
    std::filesystem::remove_all(local);
    // A folder under the file's own name makes the local write fail, since a folder cannot be
    // opened as a file for writing.
    std::filesystem::create_directories(local); // a folder where the file goes
    EXPECT_EQ(pressOkay(), "The game's settings could not be saved.");
    // The main menu's own write fails too: the player is told once.
    for (int i = 0; i < 5; ++i)
        Step(16);
    // The main menu writes the same file on its first update. If that failure were reported as
    // well, two boxes would be counted here.
    size_t boxes = 0;
    for (Primitive* window : OpenWindows())
        boxes += dynamic_cast<FlimbsMessageBox*>(window) ? 1 : 0;
    EXPECT_EQ(boxes, 1u);
    // The folder is removed so that the settings file can be written again.
    std::filesystem::remove_all(local);
    // Steam is shut down before its store is deleted.
    if (!storeWasOpen)
        steam::Shutdown();
    std::filesystem::remove_all(store);
}

TEST_F(OptionsTest, LoadDefaultsPutsTheDefaultSettingsBackAndRebuilds)
{
    MakeProfile("Ann", true);
    // Both values differ from the defaults of 30 and 1 expected below, so the checks show a real
    // change.
    SetVariable("edge_scroll_speed", "70");
    SetVariable("auto_pause", "0");
    OptionsMenu* menu = OpenOptions();
    ASSERT_NE(menu, nullptr);
    // Taken before the press and compared as a whole at the end, so any write to the profile that
    // changes its text would show.
    const std::string saved = ReadText(GetUserPath("Profiles\\Ann.xml"));
    Press("Load Defaults");
    Step(16);
    EXPECT_EQ(Variable("edge_scroll_speed"), "30");
    EXPECT_EQ(Variable("auto_pause"), "1");
    auto* rebuilt = dynamic_cast<OptionsMenu*>(Find(OptionsMenu::kName));
    ASSERT_NE(rebuilt, nullptr);
    // The old pointer is just compared, not used, since the window it stood for has been replaced
    // by the press.
    EXPECT_NE(rebuilt, menu);
    // The new slider shows 30, so the window was built after the variables had been reset.
    EXPECT_EQ(dynamic_cast<GraphicSliderBar*>(rebuilt->Control("edge_scroll_speed"))->GetIntValue(), 30);
    EXPECT_EQ(ReadText(GetUserPath("Profiles\\Ann.xml")), saved) << "nothing reaches the disk before Okay";
}

} // namespace
