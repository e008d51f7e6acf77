// The editor's options, tools and backup windows.
#include "AssetToolsFixture.h"

#include "editor/EditorSave.h"
#include "editor/EditorScreen.h"
#include "editor/EditorSelection.h"
#include "editor/EditorToolWindows.h"
#include "gui/CheckBox.h"
#include "gui/FlimbsWindow3.h"
#include "gui/ListBox.h"
#include "gui/MessageBox.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "traps/Trap.h"
#include "traps_flow/BackgroundTrap.h"
#include "world/Flimb.h"
#include "tests/support/LevelFixture.h"
#include "tests/support/LogCapture.h"

namespace {

using EditorOptionsWindow = AssetToolsFixture;

TEST_F(EditorOptionsWindow, SavingSwitchesStartCheckedAndEveryClickAppliesAll)
{
    EditorOptions& options = TheEditorScreen().options;
    const EditorOptions kept = options;
    // The first round leaves both saving switches at "0". The second opens the window again and
    // expects them checked, which shows that they do not remember their last state.
    for (int round = 0; round < 2; ++round) {
        FlimbsWindow3b* window = OpenEditorOptions();
        editor.AddChild(window);
        for (const char* key : {"do_overwrite", "dobackup"}) {
            auto* box = dynamic_cast<CheckBox*>(window->FindChild(key));
            ASSERT_NE(box, nullptr) << key;
            EXPECT_TRUE(box->IsChecked()) << key << " round " << round;
            EXPECT_EQ(editor.FieldText(key), "1");
            // The last argument asks for a notification, and it is the notification that carries
            // the new state into the editor's field.
            box->SetChecked(false, true, true);
            EXPECT_EQ(editor.FieldText(key), "0");
        }
        auto* grid = dynamic_cast<CheckBox*>(window->FindChild("enable_grid"));
        auto* traps = dynamic_cast<CheckBox*>(window->FindChild("showTraps"));
        ASSERT_TRUE(grid && traps);
        // The grid box now disagrees with the options and nobody has been told. Only if the click
        // on the other box reads every box does options.enableGrid follow.
        grid->SetChecked(!options.enableGrid, false, false); // no notification
        const bool gridWanted = grid->IsChecked();
        traps->SetChecked(!options.showTraps, true, true);   // this click applies both
        EXPECT_EQ(options.enableGrid, gridWanted);
        EXPECT_EQ(options.showTraps, traps->IsChecked());
        window->Deactivate();
        // Lets the closed window go before the next round opens another whose boxes have the same
        // names.
        Step(16);
    }
    // The options belong to the one editor screen shared by the tests, so the copy taken at the
    // start is put back.
    options = kept;
}

TEST_F(EditorOptionsWindow, ShadowValuesAreKeptWithinAByte)
{
    const struct {
        const char* text;
        // Text without a leading number gives 0, and a number stops at the first other character,
        // so "42x" gives 42. Values outside 0 to 255 move to the nearer end: "300" becomes 255 and
        // "-5" becomes 0.
        int value;
    } cases[] = {{"abc", 0}, {"300", 255}, {"112", 112}, {"-5", 0}, {"", 0}, {"42x", 42}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseShadowValue(c.text), c.value) << c.text;
    FlimbsWindow3b* tools = OpenEditorTools();
    editor.AddChild(tools);
    Press(tools->FindChild("reset_shadow"));
    Primitive* dialog = editor.FindChild("Reset shadow");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dynamic_cast<PrimContainer*>(dialog)->FindChild("ebox")->GetText(), "112");
}

// Global because the sink that fills it captures nothing. It is cleared before use, so a repeated
// run counts from zero.
std::vector<EditorSaveMessage> g_similarMessages;

TEST_F(EditorOptionsWindow, SelectSimilarTakesEveryObjectLikeTheSingleSelectedOne)
{
    auto primitive = [&](const char* file) {
        auto object = std::make_unique<MapPrimitive>();
        object->fileName = file;
        return editor.AddObject(std::move(object));
    };
    auto trap = [&](int kind, const char* image = "") {
        auto object = std::make_unique<MapTrap>(Trap::Create(kind));
        // Only a background trap has a back_image, so the cast is made for that kind alone and the
        // image is ignored for the others.
        if (kind == BackgroundTrap::kKind)
            static_cast<BackgroundTrap*>(object->GetTrap())->back_image = image;
        return editor.AddObject(std::move(object));
    };
    auto flimb = [&]() {
        auto record = std::make_unique<Flimb>();
        record->Init();
        return editor.AddObject(std::make_unique<MapFlimb>(std::move(record)));
    };
    MapObject* rockA = primitive("Graphics\\Terrain\\rock.png");
    MapObject* slab = primitive("Graphics\\Terrain\\slab.png");
    MapObject* rockB = primitive("Graphics\\Terrain\\rock.png");
    MapObject* exitA = trap(22);
    MapObject* start = trap(21);
    MapObject* exitB = trap(22);
    MapObject* skyA = trap(BackgroundTrap::kKind, "Graphics\\Sky\\a.png");
    MapObject* skyB = trap(BackgroundTrap::kKind, "Graphics\\Sky\\b.png");
    MapObject* skyA2 = trap(BackgroundTrap::kKind, "Graphics\\Sky\\a.png");
    MapObject* flimbA = flimb();
    MapObject* flimbB = flimb();
    // Primitives match by file name, traps by kind and flimbs with one another. Background traps
    // must also share the image, so skyA2 finds skyA but not skyB. The expected lists follow the
    // order in which objects were added, so selecting rockB still gives rockA first.
    const struct {
        MapObject* selected;
        std::vector<MapObject*> expected;
    } cases[] = {
        {rockB, {rockA, rockB}},   {slab, {slab}},           {exitA, {exitA, exitB}}, {start, {start}},
        {skyA2, {skyA, skyA2}},    {skyB, {skyB}},           {flimbB, {flimbA, flimbB}},
    };
    for (const auto& c : cases) {
        editor.selection = {c.selected};
        EXPECT_TRUE(SelectSimilar(editor));
        EXPECT_EQ(editor.selection, c.expected);
    }

    // Through the tools window: any other count keeps the selection and says why.
    SetEditorMessageSink([](const EditorSaveMessage& message) { g_similarMessages.push_back(message); });
    g_similarMessages.clear();
    FlimbsWindow3b* tools = OpenEditorTools();
    editor.AddChild(tools);
    // The two counts that are not one: nothing selected, and two objects of different types.
    for (const std::vector<MapObject*>& selection : {std::vector<MapObject*>{}, std::vector<MapObject*>{rockA, exitA}}) {
        editor.selection = selection;
        SelectSimilarHandler(tools->FindChild("select_similar"));
        EXPECT_EQ(editor.selection, selection);
    }
    // Removed ahead of the assertions below, as a fatal one would leave the test with its sink
    // still installed.
    SetEditorMessageSink(nullptr);
    ASSERT_EQ(g_similarMessages.size(), 2u);
    EXPECT_EQ(g_similarMessages[0].title, "Error");
    EXPECT_EQ(g_similarMessages[0].text, "You must select a single object");
    editor.selection.clear();
}

class BackupList : public AssetToolsFixture {
protected:
    void SetUp() override
    {
        AssetToolsFixture::SetUp();
        editor.SetFieldText("LevelName", "castle");
        // The file name is made from the editor's fields, so LevelName has to be set first. The
        // backups written below carry this name, which ties them to the level being edited.
        levelFile_ = MakeLevelFileName(editor, true);
        std::filesystem::create_directories(GetUserPath("Cache\\LevelBackups"));
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(GetUserPath("Cache\\LevelBackups"), error);
        AssetToolsFixture::TearDown();
    }
    // The number is padded to four digits in front of the level's file name, so number 3 starts
    // with "0003_".
    std::string BackupHost(int number) const
    {
        return GetUserPath(StringPrintf("Cache\\LevelBackups\\%04d_%s", number, levelFile_.c_str()));
    }
    void WriteBackup(int number, int ageSeconds, const std::string& text)
    {
        std::ofstream(BackupHost(number), std::ios::binary) << text;
        // The age is written into the file's modification time, so a test controls the order
        // without waiting. A larger ageSeconds means an older backup.
        std::filesystem::last_write_time(
            BackupHost(number), std::filesystem::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
        // Files written straight to disk have to be indexed before the editor's own lookup can be
        // expected to find them.
        Reindex();
    }
    std::string levelFile_;
};

TEST_F(BackupList, EveryNumberIsListedOldestFirst)
{
    // The ages run against the numbers and number 2 is left out, so neither sorting by number nor
    // stopping at the first gap would pass. Ages of 5000, 300 and 100 seconds give the order 3, 1,
    // 0.
    WriteBackup(0, 100, "a");
    WriteBackup(1, 300, "b");
    WriteBackup(3, 5000, "c");
    std::unique_ptr<FlimbsWindow3a> window(BuildLoadBackupWindow());
    auto* list = dynamic_cast<ListBox*>(window->FindChild("backups"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetItem(0)->data, 3u);
    EXPECT_EQ(list->GetItem(1)->data, 1u);
    EXPECT_EQ(list->GetItem(2)->data, 0u);
    // Only the length is compared, as the time itself changes with each run: 19 characters of date
    // and time and four spaces make 23.
    EXPECT_EQ(list->GetItemText(0).size(), std::string("2026-12-11 23:00:00    ").size());
}

TEST_F(BackupList, NoBackupsGiveANoticeAndBadOnesKeepTheLevel)
{
    // With an empty backup folder no window opens, and the notice goes to the editor's message
    // list instead.
    RestoreBackup();
    EXPECT_EQ(editor.FindChild("Load Backup"), nullptr);
    ASSERT_FALSE(editor.messages.Entries().empty());
    EXPECT_EQ(editor.messages.Entries().back().text, "There are no backups available");
    EXPECT_EQ(editor.messages.Entries().back().sender, -2);

    WriteBackup(2, 10, "not a level");
    WriteBackup(4, 20, "also gone soon");
    RestoreBackup();
    auto* window = dynamic_cast<PrimContainer*>(editor.FindChild("Load Backup"));
    ASSERT_NE(window, nullptr);
    editor.SetFieldText("LevelTitle", "kept");
    auto* list = dynamic_cast<ListBox*>(window->FindChild("backups"));
    // Backup 4 is 20 seconds old and backup 2 only 10, so row 0 is number 4 and row 1 is number 2,
    // the unreadable one.
    list->SetSelection(list->FindText(-1, list->GetItemText(1)), false);
    ASSERT_EQ(list->GetItem(list->selected)->data, 2u);
    LogCapture log;
    Press(window->FindChild("load_backup"));
    EXPECT_NE(log.Text().find("does not read as a level"), std::string::npos) << log.Text();
    // The title was set after the window opened, so finding it unchanged shows that the failed
    // load did not clear or replace the level first.
    EXPECT_EQ(editor.FieldText("LevelTitle"), "kept");
    CloseAllWindows();

    list->SetSelection(0, false);
    ASSERT_EQ(list->GetItem(0)->data, 4u);
    // Deleted after the list was filled, so the row still names a backup whose file can no longer
    // be opened.
    std::filesystem::remove(BackupHost(4));
    Press(window->FindChild("load_backup"));
    EXPECT_EQ(editor.FieldText("LevelTitle"), "kept") << "a vanished backup keeps the level";
    CloseAllWindows();

    // The file exists again, and the modified flag now makes the load wait for an answer. The
    // title stays as it was while the modal question is open.
    editor.modified = true;
    WriteBackup(4, 20, LevelParts().Text());
    Press(window->FindChild("load_backup"));
    EXPECT_EQ(editor.FieldText("LevelTitle"), "kept") << "a modified level asks first";
    EXPECT_NE(GetModalWindow(), nullptr);
}

} // namespace
