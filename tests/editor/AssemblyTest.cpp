// Assemblies: what the writer puts in the file (a golden file), the band that leaves far
// objects out, insertion twice with each copy's links pointing at its own objects, one undo
// step, refusals (read only, bad names) and files that are not assemblies.
#include "app/GzipFile.h"
#include "app/StandardFileManager.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "editor/Assemblies.h"
#include "editor/EditorSave.h"
#include "view/EditorViewPort.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/PrimitiveRecords.h"
#include "levelmodel/MapTrap.h"
#include "levelmodel/UndoHistory.h"
#include "tests/support/LevelFixture.h"
#include "tests/support/LogCapture.h"
#include "traps/ModifyLandPrimStore.h"
#include "traps/ModifyLandTrap.h"
#include "traps/Trap.h"
#include "world/Flimb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

// Global because the message sink set in SetUp is a lambda without captures. SetUp empties it for
// each test, so a count of messages covers that test alone.
std::vector<EditorSaveMessage> g_assemblyMessages;

// Reads through the file manager's game paths in blocks of up to 4096 bytes until a read returns
// 0. A file that cannot be opened gives an empty string, so a caller has to check for that before
// comparing contents.
std::string InflatedUserFile(const std::string& gamePath)
{
    GzipFile file;
    if (!file.Open("rb", gamePath))
        return {};
    std::string text;
    char buffer[4096];
    while (const size_t got = file.Read(buffer, sizeof buffer))
        text.append(buffer, got);
    file.Close();
    return text;
}

// Builds one scene for the tests: a rock, an exit trap, a land-modifying trap and a flimb within
// 100 by 50 units, and a second rock 1000 units to the left. The land-modifying trap refers to the
// near rock by prim_id and to the exit trap by a link, so both kinds of reference can be followed
// through saving and insertion.
class AssemblyTest : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        auto user = std::make_unique<StandardFileManager>();
        user->AddRootFolder("User");
        manager->AddMember(std::move(user));
        // The names are indexed after the user folder is added, so that its files can be found by
        // game path.
        manager->IndexNames(nullptr, 0, nullptr);
        // SaveAssembly and InsertAssembly are given no editor, so the one under test has to be the
        // current one.
        SetCurrentEditor(&editor);
        editor.ClearObjects();
        editor.Open();
        SetEditorMessageSink([](const EditorSaveMessage& message) { g_assemblyMessages.push_back(message); });
        g_assemblyMessages.clear();
        editor.SetLevelSize(2048, 1024);
        editor.SetFieldValue("filetype", 1);
        editor.SetFieldText("gamemode", "QuantumQuarrel");
        editor.SetFieldText("LevelTitle", "Hut");
        editor.SetFieldText("LevelName", "hut");
        editor.SetFieldText("permission", "Full");

        auto prim = std::make_unique<MapPrimitive>();
        prim->SetImage("Graphics\\Terrain\\rock.png");
        prim->SetPosition(400, 300);
        primitive = editor.AddObject(std::move(prim));
        auto far = std::make_unique<MapPrimitive>();
        far->SetImage("Graphics\\Terrain\\rock.png");
        far->SetPosition(-600, 300);
        farPrimitive = editor.AddObject(std::move(far));

        // Added before the trap that links to it, because the link below stores the id the
        // editor's object has by then.
        auto exitTrap = std::make_unique<MapTrap>(Trap::Create(22));
        exitTrap->SetPosition(500, 350);
        target = editor.AddObject(std::move(exitTrap));
        auto modify = std::make_unique<MapTrap>(Trap::Create(ModifyLandTrap::kKind));
        modify->SetPosition(450, 320);
        // Points into the trap that modify still owns. Targets and links are filled in here,
        // before the object is moved into the editor.
        auto* land = dynamic_cast<ModifyLandTrap*>(modify->GetTrap());
        land->targets.push_back(ModifyLandTarget{});
        // The field is signed while object ids are not, hence the cast here and the cast back
        // where the copies are compared.
        land->targets.back().prim_id = static_cast<int32_t>(primitive->id);
        land->targets.back().prim = MakeModifiedPrimitive(*static_cast<MapPrimitive*>(primitive));
        land->links.push_back(TrapLink{1, target->id});
        linker = editor.AddObject(std::move(modify));

        auto record = std::make_unique<Flimb>();
        record->Init();
        auto placedFlimb = std::make_unique<MapFlimb>(std::move(record));
        placedFlimb->SetPosition(420, 330);
        flimb = editor.AddObject(std::move(placedFlimb));

        // Starts from an empty selection, so that exactly the five objects listed are selected
        // when a test begins.
        editor.selection.clear();
        for (MapObject* object : {primitive, farPrimitive, target, linker, flimb})
            editor.ToggleSelection(object, true);
    }
    void TearDown() override
    {
        SetEditorMessageSink(nullptr);
        editor.Reset();
        // The editor is a member of the fixture, so the global pointer to it must be gone before
        // the fixture is destroyed.
        SetCurrentEditor(nullptr);
        std::error_code error;
        // With an error code the removal does not throw, which matters for tests that never
        // created the folder.
        std::filesystem::remove_all(GetUserPath("User\\Assemblies"), error);
        LevelFixture::TearDown();
    }
    MapEditor editor;
    // These pointers do not own anything: the objects were moved into the editor, and each pointer
    // is good only while its object exists there.
    MapObject* primitive = nullptr;
    MapObject* farPrimitive = nullptr;
    MapObject* target = nullptr;
    MapObject* linker = nullptr;
    MapObject* flimb = nullptr;
};

TEST_F(AssemblyTest, TheFileHoldsTheSelectionFromItsCorner)
{
    ASSERT_TRUE(SaveAssembly("hut"));
    std::string text = InflatedUserFile(AssemblyPath("hut"));
    ASSERT_FALSE(text.empty());
    // The hash and the ids vary from run to run.
    text = std::regex_replace(text, std::regex("hash=\"[^\"]*\""), "hash=\"\"");
    // Ids are blanked but their tags stay, so <prim_id>17</prim_id> becomes <prim_id>N</prim_id>.
    // The golden file thus shows that a reference is written, not which object it names; the
    // insertion test below checks that.
    text = std::regex_replace(text, std::regex("<objectID>[0-9]+</objectID>"), "<objectID>N</objectID>");
    text = std::regex_replace(text, std::regex("<(prim_id|target_id|id)>[0-9]+</"), "<$1>N</");
    // The editor view's zoom is the screen's fit, not the selection's.
    text = std::regex_replace(text, std::regex("<last_editor_zoom>[^<]*</"), "<last_editor_zoom>Z</");
    const std::string golden = std::string(FLIMBS_SOURCE_DIR) + "/tests/editor/data/assembly-hut.xml";
    // When the variable is set the file is rewritten and then read back, so the comparison passes
    // in that run whatever was written. The temporary stream closes at the end of the statement,
    // before the file is opened for reading.
    if (std::getenv("FLIMBS_UPDATE_GOLDEN"))
        std::ofstream(golden) << text;
    // A golden file that cannot be opened leaves the expected text empty, and the comparison fails
    // because the saved text is known not to be empty.
    std::ifstream in(golden);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(text, expected.str()) << "set FLIMBS_UPDATE_GOLDEN=1 to rewrite " << golden;
    // Checked apart from the golden file, so rewriting that file cannot let a groups element in
    // unnoticed.
    EXPECT_EQ(text.find("<groups"), std::string::npos);
    int x = 0, y = 0;
    primitive->GetPosition(x, y);
    EXPECT_EQ(x, 400) << "the objects are put back";
}

TEST_F(AssemblyTest, InsertedTwiceEachCopyPointsAtItsOwnObjects)
{
    ASSERT_TRUE(SaveAssembly("hut"));
    // The rock's offset from the selection's corner has to be taken before the first insertion,
    // because inserting replaces the selection the bounds are computed from.
    int savedPrimX = 0, savedPrimY = 0;
    {
        int x = 0, y = 0, fx = 0, fy = 0;
        primitive->GetPosition(x, y);
        farPrimitive->GetPosition(fx, fy);
        editor.UpdateSelectionBounds();
        savedPrimX = x - static_cast<int>(editor.selectionBounds.left);
        savedPrimY = y - static_cast<int>(editor.selectionBounds.top);
    }
    editor.viewX = 1000;
    editor.viewY = 600;
    // The origin is the view's position (the stored one without a view).
    const int originX = editor.view ? static_cast<int>(std::lround(editor.view->X())) : 1000;
    const int originY = editor.view ? static_cast<int>(std::lround(editor.view->Y())) : 600;
    // The scene has 5 objects. Two insertions of 4 make 13, and the single undo at the end brings
    // that to 9.
    const size_t before = editor.ObjectCount();
    std::vector<std::vector<MapObject*>> copies;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(InsertAssembly(AssemblyPath("hut")));
        // After an insertion the selection holds just the inserted objects. It is copied here
        // because the next round replaces it.
        copies.push_back(editor.selection);
        ASSERT_EQ(editor.selection.size(), 4u) << "the far primitive was left out";
    }
    EXPECT_EQ(editor.ObjectCount(), before + 8);
    for (const auto& copy : copies) {
        MapObject* copiedPrim = nullptr;
        MapTrap* copiedLinker = nullptr;
        MapObject* copiedTarget = nullptr;
        for (MapObject* object : copy) {
            // Both copies come from one file and would carry the same file ids, so no copy may
            // keep the id it was loaded with.
            EXPECT_EQ(object->loadedId, 0u);
            if (object->GetKind() == kMapPrimitive)
                copiedPrim = object;
            if (auto* trap = dynamic_cast<MapTrap*>(object)) {
                // The kind tells the two traps apart: the land-modifying one holds the references,
                // the other is the link's target. The flimb, the fourth object, matches no branch.
                if (trap->GetTrap()->kind == ModifyLandTrap::kKind)
                    copiedLinker = trap;
                else
                    copiedTarget = trap;
            }
        }
        ASSERT_TRUE(copiedPrim && copiedLinker && copiedTarget);
        auto* land = dynamic_cast<ModifyLandTrap*>(copiedLinker->GetTrap());
        ASSERT_EQ(land->targets.size(), 1u);
        // Compared within one copy. A reference left at the original objects, or at those of the
        // other copy, has a different id and fails here.
        EXPECT_EQ(static_cast<uint32_t>(land->targets[0].prim_id), copiedPrim->id);
        ASSERT_EQ(land->links.size(), 1u);
        EXPECT_EQ(land->links[0].target_id, copiedTarget->id);
        EXPECT_EQ(copiedLinker->GetTrap()->id, copiedLinker->id);
        // The file's coordinates count from the selection's corner; the corner goes to the
        // view position, 256 higher.
        int px = 0, py = 0, tx = 0, ty = 0;
        copiedPrim->GetPosition(px, py);
        copiedTarget->GetPosition(tx, ty);
        EXPECT_EQ(px, originX + savedPrimX);
        // For a view at y 600 the corner lands at 344, and the rock's own offset from the corner
        // is added to that.
        EXPECT_EQ(py, originY - 256 + savedPrimY);
        // The originals stand at (400, 300) and (500, 350), which gives the differences 100 and
        // 50.
        EXPECT_EQ(tx - px, 100) << "the objects keep their places to each other";
        EXPECT_EQ(ty - py, 50);
    }
    editor.undo->Undo();
    EXPECT_EQ(editor.ObjectCount(), before + 4) << "one undo removes one insertion";
}

TEST_F(AssemblyTest, RefusalsWriteNothing)
{
    editor.readOnly = true;
    EXPECT_FALSE(SaveAssembly("hut"));
    ASSERT_EQ(g_assemblyMessages.size(), 1u);
    EXPECT_EQ(g_assemblyMessages[0].title, "Access denied");
    // Writing is allowed again, so the refusals that follow are due to the names alone.
    editor.readOnly = false;
    // An empty name, both kinds of path separator, the parent folder and a drive-like colon.
    for (const char* bad : {"", "../x", "a\\b", "..", "c:x"})
        EXPECT_FALSE(SaveAssembly(bad)) << bad;
    // This is where "../x" would end up if it were joined to the assemblies folder.
    EXPECT_FALSE(std::filesystem::exists(GetUserPath("User\\x.flevel")));
    // An empty folder is accepted. The existence test has to come first, since is_empty throws for
    // a path that does not exist.
    EXPECT_FALSE(std::filesystem::exists(GetUserPath("User\\Assemblies")) &&
                 !std::filesystem::is_empty(GetUserPath("User\\Assemblies")));
}

TEST_F(AssemblyTest, FilesThatAreNotAssembliesInsertNothing)
{
    std::filesystem::create_directories(GetUserPath("User\\Assemblies"));
    // Each entry is wrong in its own way: a gzip signature without valid data behind it, another
    // root element, an unknown trap type, and an image path that climbs out of its folder.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"broken", "\x1f\x8b\x08 not gzip"},
        {"level", "<flimbs-level><primitives/></flimbs-level>"},
        {"badtrap", "<flimbs-assembly><traps><trap><type>NoSuchTrap</type></trap></traps></flimbs-assembly>"},
        {"outside",
         "<flimbs-assembly><primitives><prim><filename>..\\..\\x.png</filename></prim></primitives></flimbs-assembly>"},
    };
    for (const auto& file : files)
        std::ofstream(GetUserPath(AssemblyPath(file.name)), std::ios::binary) << file.bytes;
    // Without indexing again the new files might not be found, and the insertions would fail for
    // that reason and not because of their contents.
    manager->IndexNames(nullptr, 0, nullptr);
    const size_t before = editor.ObjectCount();
    LogCapture log;
    for (const auto& file : files) {
        InsertAssembly(AssemblyPath(file.name));
        // SetUp leaves five objects selected, so an empty selection also shows that the attempt
        // dropped the old one. The return value is not checked for these files.
        EXPECT_TRUE(editor.selection.empty()) << file.name;
    }
    EXPECT_FALSE(InsertAssembly("..\\..\\etc\\x.flevel"));
    EXPECT_EQ(editor.ObjectCount(), before);
    // The line in the log shows that the file with the unknown trap was really read as far as its
    // trap.
    EXPECT_NE(log.Text().find("trap type is not recognized"), std::string::npos) << log.Text();
}

TEST_F(AssemblyTest, AScaleFactorNoSpriteCanBeSizedWithTakesTheDefaultWithALine)
{
    std::filesystem::create_directories(GetUserPath("User\\Assemblies"));
    // The first value fits a signed 32-bit integer but is far too large as a scale; the second is
    // one below the lowest such integer, -2147483648.
    for (const char* scale : {"100000000", "-2147483649"}) {
        SCOPED_TRACE(scale);
        // The sign picks the suffix, so each round writes and reads a file of its own.
        const std::string name = std::string("scaled") + (scale[0] == '-' ? "low" : "high");
        // The file is plain XML, not compressed, and insertion accepts it in that form too.
        std::ofstream(GetUserPath(AssemblyPath(name)), std::ios::binary)
            << "<flimbs-assembly><globals><width>200</width><height>100</height></globals><preflimbs><flimb>"
               "<objectID>8</objectID><posX>5</posX><posY>5</posY><scaleFactor>"
            << scale << "</scaleFactor><group>0</group></flimb></preflimbs></flimbs-assembly>";
        manager->IndexNames(nullptr, 0, nullptr);
        LogCapture log;
        // The bad value costs only its own field: the insertion succeeds, the flimb is placed, and
        // its scale becomes 1.0.
        ASSERT_TRUE(InsertAssembly(AssemblyPath(name)));
        ASSERT_EQ(editor.selection.size(), 1u);
        const auto* placed = dynamic_cast<MapFlimb*>(editor.selection.front());
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->GetFlimb()->scale, 1.0f);
        EXPECT_TRUE(log.Contains("Tag [scaleFactor] value")) << log.Text();
        editor.selection.clear();
    }
}

} // namespace
