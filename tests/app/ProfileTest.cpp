/*
 * Checks that player progress, settings and key bindings survive being written to disk and read
 * back, and that damaged files, refused names and failed saves do no harm. The usual path is to
 * plant or save an XML file below the user folder, load it through CurrentProfile(), then compare
 * the accessors, the console parameters, the log and the raw file text. The profile, the binding
 * store, the parameters and the save failure reports are shared by the whole process, so a test
 * puts the state it depends on in place first. Folders or plain files set in the way of a save
 * make it fail on purpose, and they are removed again at the end.
 */
#include "app/ConsoleParam.h"
#include "app/GlobalConfig.h"
#include "app/KeyBindings.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/SaveFailures.h"
#include "app/UserFolders.h"
#include "platform/steam/Steam.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {


// Binary mode keeps the bytes as they are on disk, so two saves can be compared exactly. A file
// that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Creates the folders first, because an output stream does not make them. The stream is a
// temporary that closes at the end of its statement, so the file is complete when a test goes on
// to load it.
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Points the program folder at the game's own data before each test.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { SetProgramFolder(FLIMBS_GAME_DIR); }
    // Puts the name into the path as given, without a check, so that a test can plant or inspect
    // the file behind a profile.
    fs::path ProfileFile(const std::string& name) { return GetUserPath("Profiles\\" + name + ".xml"); }
};

} // namespace

// Fills one profile with a value of each kind, saves it, loads another profile over it and loads
// the first again. A last save must then give the same bytes as the first one.
TEST_F(ProfileTest, SavedProfileLoadsBackUnchanged)
{
    PlayerProfile& profile = CurrentProfile();
    // False means that no saved profile was read. The name is taken on all the same: the Save()
    // further down writes Alice's file.
    EXPECT_FALSE(profile.Load("Alice")); // new player: defaults
    profile.SetSetting("music_volume", "77");
    profile.SetSetting("last_edited_level", "Level\\my level.flevel");
    // An action has two key slots. After the reload KeyNameForAction() reports slot 0, and
    // CommandForKey() finds the action by slot 1 with the key name in lower case.
    GetBindingStore().FindByName("GulpUp")->keyNames[0] = "U";
    GetBindingStore().FindByName("GulpUp")->keyNames[1] = "LEFT MOUSE";
    profile.SetAccount("alice", "5f4dcc3b5aa765d61d8327deb882cf99");
    // The last argument asks for an entry to be made when the level has none. With false, as after
    // the reload, a title without an entry gives null.
    std::unique_ptr<LevelStats> stats = profile.GetLevelStatsNode("Level\\s_first.flevel", true);
    ASSERT_TRUE(stats);
    // Set before the object is handed to RecordSession() and SaveSkillLevel(); the reload expects
    // both values to have reached the file.
    stats->qdotsObtained = true;
    stats->groupID = 3;
    // One session passed and one did not, which the reload must show as nAttempts 2 and nPasses 1.
    profile.RecordSession(*stats, SessionRecord{1, true, 250, true, 3, "2026-01-02 03:04:05", "Cache\\p.flimbs", 17});
    profile.RecordSession(*stats, SessionRecord{2, false, 0, false, 3, "2026-01-02 03:10:00", "", 0});
    profile.SaveSkillLevel(*stats, 2);
    // Best stats and sessions go by the bare title, while GetLevelStatsNode() takes the path with
    // folder and extension. Both forms mean the same level.
    profile.WriteBestStats("s_first", {{"time", 93}, {"saved", 17}});
    profile.SetSingleplayerTotals({5, 1, 250, 3600});
    EXPECT_TRUE(profile.AddBonusItem({"Stamp", "star"}));
    // An item already held is refused, so LoadBonusItems() still returns a single one after the
    // reload.
    EXPECT_FALSE(profile.AddBonusItem({"Stamp", "star"}));
    profile.SaveLastLevelPlayed("Master One", "Level\\f_master.flevel");
    profile.SetIntroViewed("Master One", true);
    // The arguments true and 0 give auto-s_first0.flimbs, and false and 1 give s_first-1.flimbs.
    // The third file belongs to a level whose title merely starts with the same letters.
    WriteText(GetUserPath(profile.CheckpointPath("s_first.flevel", true, 0, false)), "a");
    WriteText(GetUserPath(profile.CheckpointPath("s_first.flevel", false, 1, false)), "b");
    WriteText(GetUserPath(profile.CheckpointPath("s_firstly.flevel", false, 1, false)), "c");
    ASSERT_TRUE(profile.Save());
    const std::string firstSave = ReadText(ProfileFile("Alice"));

    // Loading another profile first clears Alice's values from memory, so what comes back below
    // must have been read from her file. GulpUp returning to MINUS shows that a load replaces the
    // bindings too.
    EXPECT_TRUE(profile.Load("default-profile"));
    EXPECT_EQ(KeyNameForAction("GulpUp"), "MINUS");
    ASSERT_TRUE(profile.Load("Alice"));
    EXPECT_EQ(CurrentPlayerName, "Alice");
    EXPECT_EQ(profile.Setting("music_volume"), "77");
    // The setting and the console parameter have different names, music_volume and musiclevel;
    // loading the profile carries the value across.
    EXPECT_EQ(ConsoleParam::Find("musiclevel")->GetInt(), 77);
    EXPECT_EQ(profile.Setting("last_edited_level"), "Level\\my level.flevel");
    EXPECT_EQ(KeyNameForAction("GulpUp"), "U");
    EXPECT_EQ(KeyBindings::CommandForKey("left mouse"), "GulpUp");
    EXPECT_EQ(profile.AccountUser(), "alice");
    stats = profile.GetLevelStatsNode("Level\\S_first.flevel", false);
    ASSERT_TRUE(stats == nullptr); // file titles are matched exactly
    stats = profile.GetLevelStatsNode("Level\\s_first.flevel", false);
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->nAttempts, 2);
    EXPECT_EQ(stats->nPasses, 1);
    EXPECT_TRUE(stats->qdotsObtained);
    EXPECT_FALSE(stats->fragmentObtained);
    EXPECT_EQ(stats->groupID, 3);
    ASSERT_EQ(profile.Sessions("s_first").size(), 2u);
    EXPECT_EQ(profile.Sessions("s_first")[0].playback, "Cache\\p.flimbs");
    // Left without initial values, so GetSkillLevel() has to fill the array. Saving skill level 2
    // marks index 2 and does not imply the lower ones: index 0 stays false.
    bool beaten[3];
    profile.GetSkillLevel(*stats, beaten);
    EXPECT_FALSE(beaten[0]);
    EXPECT_TRUE(beaten[2]);
    ASSERT_EQ(profile.ReadBestStats("s_first").size(), 2u);
    EXPECT_EQ(profile.ReadBestStats("s_first")[0].value, 93);
    EXPECT_EQ(profile.LoadSingleplayerTotals().playtimeTotal, 3600);
    EXPECT_TRUE(profile.HasBonusItem("star"));
    EXPECT_EQ(profile.LoadBonusItems().size(), 1u);
    FlimbMasterProgress progress;
    ASSERT_TRUE(profile.GetFlimbMasterProgress("Master One", progress));
    EXPECT_EQ(progress.lastLevelPlayed, "Level\\f_master.flevel");
    EXPECT_TRUE(progress.introViewed);
    EXPECT_FALSE(profile.GetFlimbMasterProgress("Nobody", progress));
    // The folder and extension are dropped and the whole title has to match, which keeps
    // s_firstly-1.flimbs out. The automatic checkpoint comes first in the list.
    EXPECT_EQ(profile.ListCheckpoints("Level\\s_first.flevel"),
              (std::vector<std::string>{"auto-s_first0.flimbs", "s_first-1.flimbs"}));

    // Identical bytes show that a load and a save neither lose, reorder nor double an element.
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadText(ProfileFile("Alice")), firstSave);
}

// A profile that holds one setting and one binding is valid: Load() succeeds and the gaps are
// filled from the defaults.
TEST_F(ProfileTest, MissingSettingsAndBindingsComeFromTheDefaults)
{
    WriteText(ProfileFile("Bob"), "<flimbs-profile><settings><touchscreen>1</touchscreen></settings>"
                                  "<bindings><MiniMap><primary>F2</primary><secondary/></MiniMap></bindings>"
                                  "</flimbs-profile>");
    PlayerProfile& profile = CurrentProfile();
    ASSERT_TRUE(profile.Load("Bob"));
    EXPECT_EQ(ConsoleParam::Find("touchscreen")->GetInt(), 1);
    EXPECT_EQ(profile.Setting("music_volume"), "128");
    EXPECT_EQ(profile.Setting("positive_scroll_scale"), "1.5000");
    EXPECT_EQ(KeyNameForAction("MiniMap"), "F2");
    EXPECT_EQ(KeyNameForAction("ChatMode"), "RETURN");
    // Type 0 has the key named 1, and a type without a key gives two question marks rather than an
    // empty name.
    EXPECT_EQ(KeyNameForType(0), "1");
    EXPECT_EQ(KeyNameForType(23), "??");
    // A token that names an action becomes that action's key; an unknown one keeps its angle
    // brackets.
    EXPECT_EQ(ExpandKeyTokens("Press <MiniMap> for the map, <Nothing> stays"), "Press F2 for the map, <Nothing> stays");
    EXPECT_EQ(ExpandKeyTokens("Map: <minimap>, <MINIMAP>"), "Map: F2, F2"); // any letter case

    std::map<std::string, std::string> fields;
    // The map's keys join the action and the slot number, so MiniMap_0 is the primary key and
    // MiniMap_1 the secondary one.
    profile.LoadBindings(fields);
    EXPECT_EQ(fields["MiniMap_0"], "F2");
    fields["MiniMap_1"] = "TAB";
    // Editing the map changes nothing until it is handed back here; then the binding store has the
    // new key.
    profile.SaveBindings(fields);
    EXPECT_EQ(GetBindingStore().FindByName("MiniMap")->keyNames[1], "TAB");
    // Neither the short profile nor the trip through the map may add or drop an action.
    EXPECT_EQ(GetBindingStore().Entries().size(), 44u);
}

// The parameter file is read before the profile: where both set a variable, the log says
// which value holds.
TEST_F(ProfileTest, AVariableThatTheProfileAlsoSetsSaysWhichValueHolds)
{
    // The two sources disagree on touchscreen, 0 here against 1 in the parameter text, and agree
    // on the wheel, which is reverse_wheelmouse here and reverseWheel there. One line and one
    // silence are expected.
    WriteText(ProfileFile("Flo"), "<flimbs-profile><settings><touchscreen>0</touchscreen>"
                                  "<reverse_wheelmouse>1</reverse_wheelmouse></settings></flimbs-profile>");
    LogCapture log;
    // Returns the number of parameters set. It has to run before Load(), since the message
    // compares the profile's value with one already in place.
    ASSERT_EQ(LoadParamText("touchscreen 1\nreverseWheel 1\n"), 2);
    ASSERT_TRUE(CurrentProfile().Load("Flo"));
    EXPECT_EQ(ConsoleParam::Find("touchscreen")->GetInt(), 0);
    EXPECT_TRUE(log.Contains("Parameter touchscreen: the profile's value 0 holds over the parameter file's 1\n"));
    // The same value from both: nothing to say.
    EXPECT_FALSE(log.Contains("Parameter reverseWheel: the profile's"));
}

TEST_F(ProfileTest, DamagedProfileUsesDefaultsAndIsKeptUntilThePlayerSaves)
{
    // The music_volume element is never closed, so the document does not parse. Its 5 must not
    // leak through: the setting reads 128, the default.
    const std::string broken = "<flimbs-profile><settings><music_volume>5</settings>";
    WriteText(ProfileFile("Carol"), broken);
    PlayerProfile& profile = CurrentProfile();
    EXPECT_FALSE(profile.Load("Carol"));
    EXPECT_TRUE(profile.FileIsDamaged());
    EXPECT_NE(ReadText(LogFilePath()).find("ERROR: [Carol] profile couldn't be opened. Using defaults\n"),
              std::string::npos);
    EXPECT_EQ(profile.Setting("music_volume"), "128");

    // While the damage flag is up, an ordinary save is refused and the file stays as it was, so
    // that the player's data could still be recovered by hand.
    EXPECT_FALSE(profile.Save());
    EXPECT_FALSE(profile.SaveStats());
    profile.SetIntroViewed("Master", true); // saves on its own: refused too
    // Reaches the profile's save by way of the settings writer, and must not overwrite the damaged
    // file either.
    writeGlobalConfig(GlobalConfigSource{{0, 0, 900, 700}, 800, 600, 1024, 768}); // saves the profile first
    EXPECT_EQ(ReadText(ProfileFile("Carol")), broken);

    // The second argument true lets the save go ahead over the damaged file. It writes the
    // defaults now in memory and clears the flag, after which the file loads again.
    EXPECT_TRUE(profile.Save("", true));
    EXPECT_FALSE(profile.FileIsDamaged());
    EXPECT_TRUE(profile.Load("Carol"));
}

// A FlimbMaster's flags and last level can be turned back: each write replaces the entry's
// one element, in memory and in the saved file, also over a file that holds a stale copy.
TEST_F(ProfileTest, FlimbMasterFlagsCanBeTurnedOffAgain)
{
    // Old starts with two intro_viewed elements, both 1, as a file with a doubled entry would have
    // them.
    WriteText(ProfileFile("Dora"), "<flimbs-profile><flimbmasters><flimbmaster name=\"Old\">"
                                   "<intro_viewed>1</intro_viewed><intro_viewed>1</intro_viewed>"
                                   "</flimbmaster></flimbmasters></flimbs-profile>");
    PlayerProfile& profile = CurrentProfile();
    ASSERT_TRUE(profile.Load("Dora"));
    // Asks the profile afresh on each call, so a check sees the present state and not an earlier
    // copy. The boss name is printed if the entry is missing.
    const auto read = [&profile](const std::string& boss) {
        FlimbMasterProgress progress;
        EXPECT_TRUE(profile.GetFlimbMasterProgress(boss, progress)) << boss;
        return progress;
    };
    profile.SetIntroViewed("Boss", true);
    profile.SetOutroViewed("Boss", true);
    profile.SaveLastLevelPlayed("Boss", "Level\\f_one.flevel");
    // Each value is written a second time with different contents; appending instead of replacing
    // would leave the old value first in the entry.
    profile.SetIntroViewed("Boss", false);
    profile.SetOutroViewed("Boss", false);
    profile.SaveLastLevelPlayed("Boss", "Level\\f_two.flevel");
    profile.SetIntroViewed("Old", false);
    EXPECT_FALSE(read("Boss").introViewed);
    EXPECT_FALSE(read("Boss").outtroViewed);
    EXPECT_EQ(read("Boss").lastLevelPlayed, "Level\\f_two.flevel");
    EXPECT_FALSE(read("Old").introViewed);

    // There is no Save() before this read: the setters write the file themselves.
    const std::string saved = ReadText(ProfileFile("Dora"));
    // Counts the places where the text occurs, moving on by one character after each find.
    const auto count = [&saved](const std::string& text) {
        int n = 0;
        for (size_t at = saved.find(text); at != std::string::npos; at = saved.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<intro_viewed>"), 3) << saved; // Boss's one, Old's two (the first now 0)
    EXPECT_EQ(count("<outtro_viewed>"), 1) << saved;
    EXPECT_EQ(count("<last_level_played>"), 1) << saved;
    // After the reload Old must still read false although its second element holds 1, so the first
    // element is the one that counts.
    ASSERT_TRUE(profile.Load("Dora"));
    EXPECT_FALSE(read("Boss").introViewed);
    EXPECT_FALSE(read("Old").introViewed);
    profile.SetIntroViewed("Boss", true);
    EXPECT_TRUE(read("Boss").introViewed);
}

TEST_F(ProfileTest, ProfileNamesCannotLeaveTheProfilesFolder)
{
    // Dots, slashes, backslashes, the space and the exclamation mark are dropped, and the letters
    // that are left close up into one name.
    EXPECT_EQ(FilterProfileName("../..\\Evil/Na me!"), "EvilName");
    // Separators, a drive colon and dots each rule a name out; x.xml fails for its dot alone. The
    // hyphen in default-profile is allowed.
    for (const char* bad : {"", "..", "..\\..\\x", "a/b", "a\\b", "C:x", "/etc/passwd", "x.xml"})
        EXPECT_FALSE(IsSafeProfileName(bad)) << bad;
    EXPECT_TRUE(IsSafeProfileName("default-profile"));

    // Beside the profiles folder, where "..\\outside" would reach: under the test's own home.
    const fs::path outside = fs::path(GetUserRoot()) / "outside.xml";
    WriteText(outside.string(), "<flimbs-profile/>");
    PlayerProfile& profile = CurrentProfile();
    // A refused name falls back to default-profile and still returns true, so the result alone
    // does not tell a caller that the requested profile was loaded. Name() and the log do.
    EXPECT_TRUE(profile.Load("..\\outside"));
    EXPECT_EQ(profile.Name(), "default-profile");
    EXPECT_NE(ReadText(LogFilePath()).find("ERROR: refused profile name [..\\outside]"), std::string::npos);
    // The argument that lets a save go over a damaged file does not lift the name check.
    EXPECT_FALSE(profile.Save("../../escaped", true));
    EXPECT_FALSE(ProfileFileExists("..\\outside"));
    // From the Profiles folder, two steps up lead to the parent of the user root, which is where
    // the file would have landed.
    EXPECT_FALSE(fs::exists(fs::path(GetUserRoot()).parent_path() / "escaped.xml"));
    fs::remove(outside);
}

// The saved file is copied to the platform's cloud store under its own name; a store that
// cannot take it is logged, a save that failed is logged and reported to the caller (the
// cloud copy alone failing is no failed save of the settings).
// A profile or settings save that fails is told to the player once per kind; the log has
// every failure.
TEST_F(ProfileTest, FailedSavesAreToldOncePerKind)
{
    std::vector<std::string> told;
    SetSaveFailureHandler([&](const std::string& text) { told.push_back(text); });
    // The reports remember across tests which kinds were already told. Without the reset, an
    // earlier failure could swallow the messages expected here.
    ResetSaveFailureReports();
    PlayerProfile& profile = CurrentProfile();
    profile.Load("Gus");
    const fs::path file = ProfileFile("Gus");
    // Clears away whatever is at the path, so that a folder can take the place of the file and
    // block the save.
    fs::remove_all(file);
    fs::create_directories(file); // a folder where the file goes
    LogCapture log;
    EXPECT_FALSE(profile.Save());
    EXPECT_FALSE(profile.Save());
    const fs::path config = GetUserPath("Cache\\Settings\\global_config.xml");
    fs::remove_all(config);
    fs::create_directories(config);
    const GlobalConfigSource source{{30, 40, 846, 679}, 800, 600, 1280, 720};
    // The settings writer saves the profile first, so each of these calls fails twice: once for
    // the profile, once for the settings file.
    EXPECT_FALSE(writeGlobalConfig(source));
    EXPECT_FALSE(writeGlobalConfig(source));
    EXPECT_FALSE(writeGlobalConfig(source, false));
    // Eight failures lead to two messages, one for each kind, in the order in which the kinds
    // first failed.
    EXPECT_EQ(told, (std::vector<std::string>{
                        "The profile could not be saved to " + file.string() +
                            ": settings, keys and progress since the last save are not kept.",
                        "The game's settings could not be saved to " + config.string() + ".",
                    }));
    const auto count = [&](const std::string& part) {
        const std::string text = log.Copy();
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    // Two saves of the profile and three by the settings' writer; three of the settings.
    EXPECT_EQ(count("ERROR: The profile could not be saved to"), 5u);
    EXPECT_EQ(count("ERROR: could not save Cache\\Settings\\global_config.xml"), 3u);
    // The handler holds a reference to the local list, so it has to be taken out before the test
    // returns.
    SetSaveFailureHandler({});
    ResetSaveFailureReports();
    fs::remove_all(file);
    fs::remove_all(config);
}

TEST_F(ProfileTest, GlobalConfigIsCopiedToTheCloudStore)
{
    namespace steam = platform::steam;
    const fs::path store = fs::path(GetUserRoot()) / "cloud-store-test";
    ASSERT_TRUE(steam::Init(store.string()));
    const GlobalConfigSource source{{30, 40, 846, 679}, 800, 600, 1280, 720};
    const fs::path local = GetUserPath("Cache\\Settings\\global_config.xml");
    {
        // Each step has its own LogCapture, so a check that a line is absent is not upset by the
        // step before.
        LogCapture log;
        EXPECT_TRUE(writeGlobalConfig(source));
        std::string copy;
        // The cloud name is the bare file name, without the local folders.
        ASSERT_TRUE(steam::FileRead("global_config.xml", copy));
        EXPECT_EQ(copy, ReadText(local));
        EXPECT_FALSE(log.Contains("to cloud"));
    }
    // The store's folder taken away: the copy fails, the local file stays written.
    fs::remove_all(store / "cloud");
    WriteText(store / "cloud", "not a folder");
    {
        LogCapture log;
        EXPECT_TRUE(writeGlobalConfig(source));
        EXPECT_TRUE(log.Contains("Failed to write Cache\\Settings\\global_config.xml to cloud\n"));
        EXPECT_NE(ReadText(local).find("<res-x>1280</res-x>"), std::string::npos);
    }
    // A save that fails (a folder where the file goes) is logged too; nothing empty reaches
    // the store.
    fs::remove(store / "cloud");
    fs::create_directories(store / "cloud");
    fs::remove(local);
    fs::create_directories(local);
    {
        LogCapture log;
        EXPECT_FALSE(writeGlobalConfig(source));
        EXPECT_TRUE(log.Contains("could not save Cache\\Settings\\global_config.xml"));
        EXPECT_TRUE(log.Contains("Failed to write Cache\\Settings\\global_config.xml to cloud\n"));
        EXPECT_FALSE(steam::FileExists("global_config.xml"));
    }
    fs::remove_all(local);
    // The store is shut down before its folder is deleted.
    steam::Shutdown();
    fs::remove_all(store);
}

TEST_F(ProfileTest, GlobalConfigRoundTripAndFallbacks)
{
    ConsoleParam* profileName = ConsoleParam::Find("profile");
    ASSERT_NE(profileName, nullptr);
    // These two parameters supply the last-profile and serverPORT elements that the writer puts in
    // the file.
    ASSERT_TRUE(profileName->SetFromString("Dave"));
    ConsoleParam::Find("serverPORT")->SetInt(4000);
    ASSERT_TRUE(writeGlobalConfig(GlobalConfigSource{{30, 40, 846, 679}, 800, 600, 1280, 720}));
    const std::string text = ReadText(GetUserPath("Cache\\Settings\\global_config.xml"));
    // The right and bottom edges come from the client size, not from the window rectangle: 30 +
    // 800 = 830 and 40 + 600 = 640, where the rectangle has 846 and 679.
    EXPECT_NE(text.find("<flimbs-config>\n  <last-profile>Dave</last-profile>\n  <window-right>830</window-right>\n"
                        "  <window-top>40</window-top>\n  <window-left>30</window-left>\n"
                        "  <window-bottom>640</window-bottom>\n  <res-x>1280</res-x>\n  <res-y>720</res-y>\n"
                        "  <serverPORT>4000</serverPORT>\n</flimbs-config>"),
              std::string::npos)
        << text;

    // Both parameters are moved away from the saved values, so finding Dave and 4000 again proves
    // that the file was read. Reading it also switches the current profile.
    ConsoleParam::Find("serverPORT")->SetInt(9877);
    profileName->ResetToDefault();
    EXPECT_TRUE(readGlobalConfig());
    EXPECT_EQ(profileName->GetString(), "Dave");
    EXPECT_EQ(CurrentProfile().Name(), "Dave");
    EXPECT_EQ(ConsoleParam::Find("serverPORT")->GetInt(), 4000);
    const WindowPlacement placement = ReadGlobalConfigWindow();
    EXPECT_FALSE(placement.centre);
    EXPECT_EQ(placement.client.left, 30);
    EXPECT_EQ(placement.client.right - placement.client.left, 800);
    EXPECT_EQ(placement.client.bottom - placement.client.top, 600);

    EXPECT_EQ(ReadGlobalConfigResolution().width, 1280);
    EXPECT_EQ(ReadGlobalConfigResolution().height, 720);

    // Invalid rectangles: off screen to the left or top, too narrow or too low, or no file.
    for (const GlobalConfigSource& bad : {GlobalConfigSource{{-10, 40, 900, 700}, 800, 600, 1280, 720},
                                          GlobalConfigSource{{10, -1, 900, 700}, 800, 600, 1280, 720},
                                          GlobalConfigSource{{10, 10, 900, 700}, 99, 600, 1280, 720},
                                          GlobalConfigSource{{10, 10, 900, 700}, 800, 99, 1280, 720}}) {
        // Each source breaks one rule: left -10, top -1, width 99 or height 99. The reader then
        // asks for a centred window with a client area from 5,5 to 805,605, which is 800 by 600.
        writeGlobalConfig(bad);
        const WindowPlacement fallbackPlacement = ReadGlobalConfigWindow();
        EXPECT_TRUE(fallbackPlacement.centre);
        EXPECT_EQ(fallbackPlacement.client.left, 5);
        EXPECT_EQ(fallbackPlacement.client.top, 5);
        EXPECT_EQ(fallbackPlacement.client.right, 805);
        EXPECT_EQ(fallbackPlacement.client.bottom, 605);
    }
    fs::remove(GetUserPath("Cache\\Settings\\global_config.xml"));
    EXPECT_TRUE(ReadGlobalConfigWindow().centre);
    // Width 0 tells the caller that no resolution is stored.
    EXPECT_EQ(ReadGlobalConfigResolution().width, 0);
    EXPECT_FALSE(readGlobalConfig());
    // Without a file the profile goes back to the default one, while serverPORT keeps the 4000 it
    // already had.
    EXPECT_EQ(CurrentProfile().Name(), "default-profile");
    EXPECT_EQ(ConsoleParam::Find("serverPORT")->GetInt(), 4000);

    // A profile name is written as it is, escaped by the XML writer.
    profileName->ResetToDefault();
    ASSERT_TRUE(profileName->SetString("A&B"));
    writeGlobalConfig(GlobalConfigSource{{30, 40, 846, 679}, 800, 600, 1280, 720});
    EXPECT_NE(ReadText(GetUserPath("Cache\\Settings\\global_config.xml")).find("<last-profile>A&amp;B</last-profile>"),
              std::string::npos);
}
