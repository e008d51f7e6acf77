// The level settings window: its controls, limits, first values and tips; the controls as
// the store of the editor's named fields (values a reader puts in that fit no entry are
// kept and logged); the name generator, the size steps, the permission check, the game
// mode object, hiding and showing; and names that are unique in the editor.
#include "EditorWindowsFixture.h"

#include "editor/EditorWindows.h"
#include "editor/LevelSettingsWindow.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/Label.h"
#include "gui/ListBox.h"
#include "gui/UiScale.h"
#include "gui/ToolTip.h"
#include "media/PngFile.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedConsoleInt.h"

#include <filesystem>
#include <map>
#include <set>

namespace {

// The window is built on first use and not in a set-up step, so a test can set console values
// beforehand and have the window made under them.
class LevelSettings : public EditorWindowsFixture {
protected:
    LevelSettingsWindow& Window()
    {
        if (!FindLevelSettingsWindow(editor))
            BuildEditorWindows(editor);
        LevelSettingsWindow* window = FindLevelSettingsWindow(editor);
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // A missing control is recorded as a failure here and returned as null; the caller decides
    // whether to stop or go on.
    Primitive* Control(const std::string& name)
    {
        Primitive* control = Window().FindChild(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // The tip the control shows: the nearest tooltip among its ancestors' children.
    static std::string TipOf(Primitive* control)
    {
        // Climbs from the control's parent and looks through the direct children at each level.
        // The first tooltip met gives the answer, even when it has no tip for this control, so
        // tooltips further out are not asked. A null control or a chain without a tooltip gives an
        // empty text.
        for (Primitive* at = control ? control->parent : nullptr; at; at = at->parent)
            if (auto* container = dynamic_cast<Container<Primitive>*>(at))
                for (Primitive* child : container->CopyChildList())
                    if (auto* tip = dynamic_cast<ToolTip*>(child))
                        return tip->TipFor(control);
        return "";
    }
};

TEST_F(LevelSettings, ControlsStartWithTheirValuesLimitsAndTips)
{
    // A null value marks a button, which holds no field; a limit of 0 and an empty tip mean that
    // the row does not check them. The values show two kinds of list: filetype and difficulty are
    // stored as numbers, while permission and gamemode are stored as the text of the chosen entry.
    const struct {
        const char* name;
        const char* value; // through the editor's field call
        int limit;         // edit boxes: the most characters they take
        const char* tip;
    } cases[] = {
        {"LevelName", "custom", 60, "The auto-generated filename for this level."},
        {"LevelTitle", "Title", 60, "The title of the level"},
        {"LevelDesc", "", 1024, "The description of the level"},
        {"objective", "", 1024, "The objective of this level"},
        {"objective_failure", "", 1024, "Message to display when puzzle is failed."},
        {"width", "1024", 6, "Width"},
        {"height", "768", 6, "Height"},
        {"filetype", "1", 0, "Choose"},
        {"permission", "Full", 0, "Level restrictions, set to PlayOnly to prevent others from editing your level."},
        {"gamemode", "CorralTheFlimb", 0, "Available gamemodes"},
        {"difficulty", "0", 0, "Difficulty Level"},
        {"tags", "", 0, "Categorization Tags - Double click to remove"},
        {"xResizeMode", "1", 0, "When resizing the level objects will be anchored based on this."},
        {"yResizeMode", "1", 0, "When resizing the level objects will be anchored based on this."},
        {"boundary_top", "0", 0, ""},
        {"boundary_right", "0", 0, ""},
        {"music", "", 0, ""},
        {"prelevelicon", "Graphics\\HUD\\PreLevelIcons\\cooperative.png", 0, ""},
        {"gen", nullptr, 0, "Auto-generate a new filename.  Do this when you want to save a new copy of this level."},
        {"add_tag", nullptr, 0, "Add a Tag"},
        {"edit_options", nullptr, 0, "Set game mode options"},
    };
    // Builds the window before the first field is read, so the values come from its controls.
    Window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Primitive* control = Control(c.name);
        // Control has already recorded the failure; the remaining rows are still worth checking.
        if (!control)
            continue;
        if (c.value) {
            EXPECT_EQ(editor.FieldText(c.name), c.value);
        }
        if (c.limit) {
            // The capacity counts the terminator: a limit of 60 characters is a capacity of 61.
            EXPECT_EQ(dynamic_cast<EditBox*>(control)->Capacity() - 1, c.limit) << "one byte for the terminator";
        }
        if (*c.tip) {
            EXPECT_EQ(TipOf(control), c.tip);
        }
    }
    EXPECT_EQ(Control("permission")->visible, 0) << "created hidden";
    auto* modes = dynamic_cast<ListBox*>(Control("gamemode"));
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->GetCount(), 6) << "the seventh mode is not offered";
    // Six entries means indices 0 to 5, so this is the last mode on offer.
    EXPECT_EQ(modes->GetItemText(5), "QuantumLoop");
    EXPECT_EQ(dynamic_cast<ComboBox*>(Control("theme"))->GetCount(), 7);
    EXPECT_EQ(Window().name, "Level-Settings");
}

// The file name is typed by the developers only ("god" 1); Save As serves every designer.
TEST_F(LevelSettings, TheFilenameIsTypedByTheDevelopersOnlyAndSaveAsServesEveryone)
{
    for (const int god : {0, 1, 2}) {
        // The console value is set first, then the editor is reset, and then Control builds a
        // window if there is none, so that the window is made under this round's value.
        ScopedConsoleInt scoped("god", god);
        editor.Reset();
        EXPECT_EQ(Control("LevelName")->enabled, god == 1 ? 1 : 0) << god;
        EXPECT_NE(Control("save_as"), nullptr) << god;
    }
}

TEST_F(LevelSettings, FieldCallsReadAndWriteTheControls)
{
    // The controls are the store of their fields, so the window has to stand before the calls
    // below can reach them.
    Window();
    editor.SetFieldText("LevelTitle", "Quarrel Hill");
    EXPECT_EQ(Control("LevelTitle")->GetText(), "Quarrel Hill");
    editor.SetFieldValue("filetype", 0);
    EXPECT_EQ(dynamic_cast<ListBox*>(Control("filetype"))->selected, 0);
    editor.SetFieldText("gamemode", "QuantumQuarrel");
    // For this list the text is looked up among the entries: QuantumQuarrel is the fourth, index
    // 3.
    EXPECT_EQ(dynamic_cast<ListBox*>(Control("gamemode"))->selected, 3);
    editor.SetFieldValue("theme", 4);
    // A number put in as a value is read back as decimal text.
    EXPECT_EQ(editor.FieldText("theme"), "4");
    editor.SetFieldValue("boundary_bottom", 2);
    EXPECT_EQ(editor.FieldText("boundary_bottom"), "2");
    editor.SetFieldText("author", std::string(100, 'a'));
    EXPECT_EQ(editor.FieldText("author").size(), 60u) << "cut to the box's limit";
    editor.AddFieldEntry("tags", "Puzzle");
    // An entry of blanks is not added, so Puzzle stays alone in the list.
    editor.AddFieldEntry("tags", "   ");
    EXPECT_EQ(editor.FieldEntries("tags"), std::vector<std::string>{"Puzzle"});
    editor.SetFieldValue("dobackup", 1); // not a control of the window: the model keeps it
    EXPECT_EQ(editor.FieldText("dobackup"), "1");
    EXPECT_FALSE(Window().WasChanged()) << "values put in by the program are no user changes";
}

TEST_F(LevelSettings, ValuesWithoutAnEntryAreKeptAsReadAndLogged)
{
    // The rows cover an unknown name, an index past either end, and a word where a number belongs.
    // Two rows share filetype, so the second also shows that a kept value is replaced by the next
    // one.
    const struct {
        const char* field;
        const char* value;
    } cases[] = {
        {"gamemode", "SuperSynergy"}, {"filetype", "2"},  {"filetype", "-1"},      {"permission", "Nobody"},
        {"difficulty", "9"},          {"theme", "seven"}, {"boundary_left", "3"}, {"music", "missing.ogg"},
    };
    Window();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        // A fresh capture for each row: a message logged by an earlier row cannot satisfy this
        // one's check.
        LogCapture log;
        editor.SetFieldText(c.field, c.value);
        EXPECT_EQ(editor.FieldText(c.field), c.value);
        EXPECT_NE(log.Text().find("has no entry"), std::string::npos) << log.Text();
    }
    // The user's choice replaces what was kept.
    dynamic_cast<ListBox*>(Control("filetype"))->SetSelection(0, true);
    EXPECT_EQ(editor.FieldText("filetype"), "0");
    // A value that does fit an entry also replaces the kept one, here SuperSynergy.
    editor.SetFieldText("gamemode", "CaptureTheFlimb");
    EXPECT_EQ(editor.FieldText("gamemode"), "CaptureTheFlimb");
}

TEST_F(LevelSettings, GenerateGivesANewNameEachPress)
{
    // The argument is evaluated before the call, so Window() builds the controls first and the
    // title then lands in its edit box.
    editor.SetFieldText("LevelTitle", Window().FindChild("LevelTitle") ? "Big Hill: the sequel" : "");
    Press(Control("gen"));
    const std::string first = editor.FieldText("LevelName");
    Press(Control("gen"));
    const std::string second = editor.FieldText("LevelName");
    ASSERT_EQ(first.size(), 16u);
    // Of the 16 characters the first 11 stay the same from press to press for one title, so the
    // difference must lie in the last five.
    EXPECT_EQ(first.substr(0, 11), second.substr(0, 11));
    EXPECT_NE(first, second);
    editor.SetFieldText("LevelTitle", "");
    Press(Control("gen"));
    EXPECT_EQ(editor.FieldText("LevelName"), "");
}

TEST_F(LevelSettings, SizeStepsStopAtTheirBounds)
{
    // One press moves by 128: 1024 becomes 1152, and 768 becomes 896. At 16384 the width stays,
    // and so does 0 on the way down. A value already below the bound, such as -5, is left alone
    // and not pulled up to it.
    const struct {
        const char* field;
        const char* button;
        const char* before;
        const char* after;
    } cases[] = {
        {"width", "width_up", "1024", "1152"},   {"width", "width_up", "16384", "16384"},
        {"width", "width_down", "1152", "1024"}, {"width", "width_down", "0", "0"},
        {"height", "height_up", "768", "896"},   {"height", "height_down", "-5", "-5"},
    };
    Window();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " at " + c.before);
        // The other side at a size the resize accepts.
        const bool width = std::string(c.field) == "width";
        // The rows share one window, so a row starts with what the last one left. After the width
        // rows the width box holds 0, which would spoil the height rows if it were not set again.
        editor.SetFieldText(width ? "height" : "width", width ? "768" : "1024");
        editor.SetFieldText(c.field, c.before);
        Press(Control(c.button));
        EXPECT_EQ(editor.FieldText(c.field), c.after);
    }
    EXPECT_EQ(TipOf(Control("width_up")), "Add 128 to width");
    EXPECT_EQ(TipOf(Control("height_down")), "Subtract 128 to height");
}

TEST_F(LevelSettings, APermissionWithoutAnAccountShowsTheErrorAndKeepsTheChoice)
{
    ScopedConsoleText user("username", "");
    ScopedConsoleText password("password", "");
    // The list is created hidden, but its selection still works and still runs the check.
    auto* permission = dynamic_cast<ListBox*>(Control("permission"));
    ASSERT_NE(permission, nullptr);
    // The notifying selection acts as a user's choice, which is what brings up the message.
    permission->SetSelection(1, true);
    EXPECT_EQ(editor.FieldText("permission"), "PlayOnly");
    ASSERT_FALSE(OpenWindows().empty());
    auto* box = dynamic_cast<FlimbsMessageBox*>(OpenWindows().front());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Text(), "You must enter a username and password before you can alter level permissions.");
}

TEST_F(LevelSettings, ClosingHidesAndKeepsEveryValue)
{
    LevelSettingsWindow& window = Window();
    window.visible = 1;
    window.highlight = 1;
    editor.SetFieldText("LevelTitle", "Kept");
    Press(Control("level_settings_close"));
    EXPECT_EQ(window.visible, 0);
    // Hidden but still active: the window has not been marked for removal, and its controls go on
    // holding the level's fields.
    EXPECT_EQ(window.active, 1);
    // Lets some frames pass, so that a removal put off until a later frame would show in the
    // address check below.
    Step(10);
    ASSERT_EQ(FindLevelSettingsWindow(editor), &window);
    EXPECT_EQ(editor.FieldText("LevelTitle"), "Kept");
}

TEST_F(LevelSettings, ChoosingTheActiveModeKeepsItsObject)
{
    auto* modes = dynamic_cast<ListBox*>(Control("gamemode"));
    ASSERT_NE(modes, nullptr);
    modes->SetSelection(3, true);
    GameMode* quarrel = CurrentGameMode();
    ASSERT_NE(quarrel, nullptr);
    EXPECT_EQ(CurrentGameModeIndex(), 3);
    // Choosing the same entry again must not make a new object, as anything the mode held would be
    // lost with the old one. Comparing the addresses proves it.
    modes->SetSelection(3, true);
    EXPECT_EQ(CurrentGameMode(), quarrel);
    modes->SetSelection(1, true);
    EXPECT_EQ(CurrentGameModeIndex(), 1);
}

// Fields are read and written by control name, so two controls with one name would leave it open
// which of them a call reaches. The walk counts the names in the settings, tags and mode options
// windows together.
TEST_F(LevelSettings, NoTwoControlsOfTheEditorShareAName)
{
    Window();
    ASSERT_NE(OpenLevelTags(), nullptr);
    ASSERT_NE(OpenGameModeOptions(Control("edit_options")), nullptr);
    std::map<std::string, int> seen;
    // A std::function and not a plain lambda, because the visitor has to call itself; it captures
    // itself by reference and must be alive while it runs.
    const std::function<void(Primitive*)> visit = [&](Primitive* at) {
        auto* container = dynamic_cast<Container<Primitive>*>(at);
        if (!container)
            return;
        for (Primitive* child : container->CopyChildList()) {
            // Inactive children are on their way out and tooltips are no controls, so neither
            // counts against a name.
            if (!child->active || dynamic_cast<ToolTip*>(child))
                continue;
            if (!child->name.empty())
                ++seen[child->name];
            // A morph row's parts are found inside their row by key: unique there.
            if (child->name.rfind("morph_config_", 0) == 0) {
                std::set<std::string> parts;
                for (Primitive* part : dynamic_cast<Container<Primitive>*>(child)->CopyChildList())
                    EXPECT_TRUE(parts.insert(part->name).second) << child->name << " " << part->name;
                // Leaves the row's inside unvisited. Its part names repeat from row to row and
                // would be counted as duplicates.
                continue;
            }
            visit(child);
        }
    };
    visit(&editor);
    // Known names from the different windows guard against a walk that finds too little: a name
    // not met gets a count of 0 here and fails.
    for (const char* name : {"LevelName", "add_tag", "add_selected_tag", "tag_list", "gamemode", "GroupSelector",
                             "default_group", "morph_config_10", "copy_all_groups"})
        EXPECT_EQ(seen[name], 1) << name;
    // Controls only: the skin's own parts ("flimbs_title", "close_button"...) repeat per window.
    const std::set<std::string> skinParts = {"flimbs_title", "close_button", "ANIMATE_POS"};
    for (const auto& [name, count] : seen)
        if (!skinParts.count(name) && name.find("_label") == std::string::npos) {
            EXPECT_EQ(count, 1) << name;
        }
}

} // namespace

namespace {

// The first page as drawn: the lists show their entries, one row of each chosen; the size
// row says its limits.
TEST_F(LevelSettings, APictureOfTheFirstPage)
{
    LevelSettingsWindow& window = Window();
    editor.SetFieldValue("filetype", 0);
    editor.SetFieldText("gamemode", "QuantumQuarrel");
    window.visible = 1;
    editor.SetPosition(0.0f, 0.0f);
    editor.SetSize(1000.0f, 1000.0f);
    // The rectangles checked further down are absolute, so they have to be worked out after the
    // editor gets its place and size.
    editor.UpdateAbsolutePosition();
    auto* page = dynamic_cast<PrimContainer*>(window.FindChild("level_settings_page"));
    ASSERT_NE(page, nullptr);
    auto* scroll = dynamic_cast<IScrollDelegate*>(page->InputDelegate());
    ASSERT_NE(scroll, nullptr) << "the page scrolls";
    for (const int at : {0, 1, 2}) {
        // The three pictures are taken at scroll positions 0, 220 and 440.
        scroll->SetScrollPosition(at * 220, true);
        for (int frame = 0; frame < 4; ++frame)
            DrawFrame([&] { window.Draw(); });
        std::vector<uint32_t> pixels(1280u * 720u);
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x)
                pixels[size_t(y) * 1280u + size_t(x)] = 0xFF000000u | Pixel(x, y);
        EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/level-settings-" + std::to_string(at) + ".png",
                                 pixels.data(), 1280, 720));
    }
    for (const char* name : {"filetype", "gamemode", "difficulty"}) {
        auto* list = dynamic_cast<ListBox*>(Control(name));
        ASSERT_NE(list, nullptr) << name;
        EXPECT_EQ(list->visibleRows, list->GetCount()) << name << ": every choice shows";
    }
    // Every edit box of the page stands whole left of the page's scroll bar.
    const float scrollBarLeft = page->InputDelegate()->rect.left;
    int boxes = 0;
    for (const Primitive* child : page->Children())
        if (dynamic_cast<const EditBox*>(child) && child->visible) {
            ++boxes;
            EXPECT_LE(child->rect.right, scrollBarLeft) << child->name;
        }
    // Without a minimum the loop above would also pass on a page with no visible edit boxes.
    EXPECT_GE(boxes, 5);
    EXPECT_EQ(Control("permission_label")->visible, 0) << "no caption over the hidden list";
    EXPECT_EQ(Control("size_limits_text")->GetText(), "From 1024 x 768 to 16384 x 16384, in steps of 128");
}

// A typed size the level cannot take is said once and the box shows the level's size again;
// the box committing again says nothing more.
TEST_F(LevelSettings, ARefusedSizeIsSaidOnceAndTheOldSizeKept)
{
    Window();
    editor.SetLevelSize(2048, 1024);
    auto* width = dynamic_cast<EditBox*>(Control("width"));
    ASSERT_NE(width, nullptr);
    ASSERT_TRUE(width->onChange);
    // Each value breaks a different rule of the size limits. 1100 is in range but no step of 128,
    // as it lies between 1024 and 1152; 512 is four steps of 128 but below the smallest width of
    // 1024.
    for (const char* typed : {"1100", "512"}) {
        width->SetText(typed);
        // Calls the change handler directly, which stands for the user committing the box.
        width->onChange(width, width);
        auto* box = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
        ASSERT_NE(box, nullptr) << typed;
        // The message has to be dismissed here, or the check for no modal window below would find
        // this one.
        box->Press(0);
        EXPECT_EQ(editor.FieldText("width"), "2048") << typed;
        // The box now holds 2048 again, the level's own width, so this commit has nothing to
        // refuse.
        width->onChange(width, width); // a later click in the window commits the box again
        EXPECT_EQ(GetModalWindow(), nullptr) << typed;
    }
    EXPECT_EQ(editor.width, 2048);
}

} // namespace

// At 1024 x 768 and above the window is as tall as the room above the editor's tool bar
// allows, with its Close button in that room; every control of both pages stands whole left
// of the page's scroll bar (the two anchor lists share their row, the height has a row of its
// own) and the size limits read whole. The first page, scrolled down, is kept as
// screens/level-settings-1024x768.png.
TEST_F(LevelSettings, TheWindowFitsItsFieldsAt1024x768AndAbove)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1024, 768}, Size{1280, 720}, Size{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // The order matters: the old windows and fields go first, then the screen gets its new
        // size, and the windows are built last, so that they are laid out for this screen.
        CloseAllWindows();
        editor.Reset();
        StartScreen(size.width, size.height);
        editor.SetPosition(0.0f, 0.0f);
        editor.SetSize(1000.0f, 1000.0f);
        BuildEditorWindows(editor);
        LevelSettingsWindow& window = Window();
        window.visible = 1;
        editor.UpdateAbsolutePosition();
        Primitive* tabs = Control("level_settings_tabs");
        Primitive* close = Control("level_settings_close");
        ASSERT_TRUE(tabs && close);
        // The tool bar takes 120 units at the bottom, scaled with the interface. At a scale of 1
        // and a height of 768 it would start at 648.
        const float toolBarTop = float(size.height) - 120.0f * GetUiScale();
        EXPECT_LE(close->rect.bottom, toolBarTop) << "Close above the tool bar";
        // The lower bound keeps the window from passing the fit checks by being small: at a height
        // of 768 the tabs must be taller than 460.8.
        EXPECT_GT(tabs->rect.bottom - tabs->rect.top, 0.6f * float(size.height)) << "the pages use the room";
        for (const char* key : {"level_settings_page", "more_settings_page"}) {
            auto* page = dynamic_cast<PrimContainer*>(Control(key));
            ASSERT_NE(page, nullptr);
            // A page without a scroll bar may use its full width, so its own right edge is the
            // limit then.
            const float right = page->InputDelegate() ? page->InputDelegate()->rect.left : page->rect.right;
            for (const Primitive* child : page->Children())
                if (child->visible) {
                    // Half a pixel of slack allows for rounding in the scaled layout.
                    EXPECT_LE(child->rect.right, right + 0.5f) << key << ": " << child->name;
                }
        }
        auto* limits = dynamic_cast<Label*>(Control("size_limits_text"));
        ASSERT_NE(limits, nullptr);
        // The shown text would differ from the stored one if the label had cut it to fit.
        EXPECT_EQ(limits->ShownText(), limits->GetText()) << "the limits read whole";
        if (size.width == 1024) {
            auto* page = dynamic_cast<PrimContainer*>(Control("level_settings_page"));
            if (auto* scroll = dynamic_cast<IScrollDelegate*>(page->InputDelegate()))
                scroll->SetScrollPosition(10000, true);
            for (int frame = 0; frame < 4; ++frame)
                DrawFrame([&] { window.Draw(); });
            std::vector<uint32_t> pixels(size_t(size.width) * size_t(size.height));
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    pixels[size_t(y) * size_t(size.width) + size_t(x)] = 0xFF000000u | Pixel(x, y);
            std::filesystem::create_directories(std::string(FLIMBS_GAME_DIR) + "/screens");
            EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/screens/level-settings-1024x768.png",
                                     pixels.data(), size.width, size.height));
        }
    }
}
