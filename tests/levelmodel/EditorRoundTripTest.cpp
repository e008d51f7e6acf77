// A level built in the editor's model, written as the editor writes it and read back for
// editing, comes back the same; writing it again gives the same bytes.
#include "app/GzipFile.h"
#include "game/LevelFile.h"
#include "game/LevelLoader.h"
#include "levelmodel/LevelEditorBuilder.h"
#include "levelmodel/LevelWriter.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "tests/support/LevelFixture.h"
#include "tests/support/LogCapture.h"
#include "traps/Trap.h"
#include "world/Flimb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a level in one MapEditor, saves it, loads the file into a second MapEditor and compares
// the two by their objects' state texts and trap links. The second model is then saved under
// another name, and the inflated contents of both files must match byte for byte. States,
// Pointers, Write and Inflated serve these steps. The current-editor pointer is global: SetUp
// points it at the built model, and the test moves it to the read one before loading. Raw trap
// pointers into the built model stay in use to the end, so that model must keep its objects until
// TearDown.
class EditorRoundTripTest : public LevelFixture {
protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        SetCurrentEditor(&built);
        built.ClearObjects();
        built.Open();
    }
    void TearDown() override
    {
        // The pointer is dropped before either model is reset, since by now it may name either of
        // them.
        SetCurrentEditor(nullptr);
        built.Reset();
        read.Reset();
        LevelFixture::TearDown();
    }

    // Every object's state text, list by list, in list order.
    static std::vector<std::string> States(const MapEditor& editor)
    {
        std::vector<std::string> states;
        // The three lists run together without a mark between them, so the caller compares list
        // sizes separately.
        for (const auto* list : {&editor.Primitives(), &editor.Traps(), &editor.Flimbs()})
            for (const auto& object : *list)
                states.push_back(object->CaptureState());
        return states;
    }
    static std::vector<const MapObject*> Pointers(const MapEditor::ObjectList& list)
    {
        // The pointers are borrowed: they last only as long as the editor keeps the objects.
        std::vector<const MapObject*> pointers;
        for (const auto& object : list)
            pointers.push_back(object.get());
        return pointers;
    }
    static bool Write(const MapEditor& editor, const std::string& path)
    {
        LevelDescription level;
        level.title = "Round Trip";
        level.width = 2048;
        level.height = 1024;
        // These are the groups the flimbs of the test belong to.
        for (int group : {0, 3, 5})
            level.groups[size_t(group)].present = 1;
        XmlDocument doc =
            BuildLevelDocument(level, Pointers(editor.Traps()), Pointers(editor.Flimbs()), Pointers(editor.Primitives()));
        return SaveLevelDocument(doc.get(), path, true);
    }
    static std::string Inflated(const std::string& path)
    {
        // The files are compared inflated because a gzip header can hold a name or a time that
        // differs while the content is the same.
        GzipFile file;
        EXPECT_TRUE(file.Open("rb", path));
        EXPECT_TRUE(file.compressed);
        std::string text;
        char buffer[4096];
        // A read of zero bytes ends the loop. Appending only the count read keeps leftovers of the
        // previous block out of the text.
        while (const size_t got = file.Read(buffer, sizeof buffer))
            text.append(buffer, got);
        file.Close();
        return text;
    }

    MapEditor built;
    MapEditor read;
};

TEST_F(EditorRoundTripTest, ALevelComesBackAsItWasWritten)
{
    // Ids from 1: a level file cannot carry the id 0 (it reads as "no id").
    MapObject::nextId = 1;
    // Every land type, in an order that differs from their ids.
    int x = 100;
    for (uint32_t bashType : {1u, 2u, 0u, 7u, 16u, 6u, 4u, 17u}) {
        auto primitive = std::make_unique<MapPrimitive>();
        primitive->fileName = "Graphics\\Terrain\\rock.png";
        // x runs on through all three kinds, so no two objects share a place: primitives at 150 to
        // 500, traps at 570 to 780, flimbs at 810 to 900.
        primitive->SetPosition(x += 50, 700);
        primitive->bashType = bashType;
        primitive->tint = 0x102030 + bashType;
        primitive->SetRotation(static_cast<int>(bashType) * 20);
        // Index 0 files each primitive in front of the earlier ones, so the list ends up in
        // reverse: 17 first, 1 last.
        built.AddObject(std::move(primitive), false, false, 0, true);
    }
    // Linked traps: a start and a teleport link to the exit.
    std::vector<MapTrap*> traps;
    for (int32_t kind : {21, 22, 1, 24}) {
        std::unique_ptr<Trap> trap = Trap::Create(kind);
        ASSERT_NE(trap, nullptr) << kind;
        auto placed = std::make_unique<MapTrap>(std::move(trap));
        placed->SetPosition(x += 70, 400);
        traps.push_back(static_cast<MapTrap*>(built.AddObject(std::move(placed), false, false, -1, true)));
    }
    // Links name their target by id, which each trap has had since its construction: here 9 and 11
    // both link to 10.
    traps[0]->GetTrap()->links.push_back(TrapLink{0, traps[1]->id});
    traps[2]->GetTrap()->links.push_back(TrapLink{1, traps[1]->id});
    // Flimbs of several groups and styles.
    const struct {
        uint8_t group, style;
        int8_t step;
    } flimbs[] = {{0, 0x00, 3}, {3, 0x80, -2}, {5, 0x44, 5}, {3, 0x40, -3}};
    for (const auto& each : flimbs) {
        auto flimb = std::make_unique<Flimb>();
        flimb->Init();
        flimb->group = each.group;
        flimb->attributes = each.style;
        flimb->walkSpeed = each.step;
        flimb->type = 3;
        auto placed = std::make_unique<MapFlimb>(std::move(flimb));
        placed->SetPosition(x += 30, 600);
        built.AddObject(std::move(placed), false, false, -1, true);
    }
    built.CollectLinkedTraps(traps[1]);
    // The list starts with the 0xFFFFFFFF entry, followed by the linking traps in list order.
    EXPECT_EQ(traps[1]->linkedTrapIds, (std::vector<uint32_t>{0xFFFFFFFFu, traps[0]->id, traps[2]->id}));

    const std::string first = "Level\\m_dm_round_trip.flevel";
    ASSERT_TRUE(Write(built, first));
    manager->IndexNames(nullptr, 0, nullptr);
    SetCurrentEditor(&read);
    LogCapture log;
    ASSERT_TRUE(LoadLevelIntoMap(read, first)) << log.Copy();
    EXPECT_EQ(read.Primitives().size(), 8u);
    EXPECT_EQ(read.Traps().size(), 4u);
    EXPECT_EQ(read.Flimbs().size(), 4u);
    // A state text includes the object's id, so this also proves that ids and list order survive
    // the file.
    EXPECT_EQ(States(read), States(built));
    // A placed trap holds its id twice, in the MapTrap and in the Trap inside it, and loading must
    // set both.
    for (const auto& trap : read.Traps())
        EXPECT_EQ(static_cast<MapTrap&>(*trap).GetTrap()->id, trap->id);
    // The link is found again among the read traps.
    MapObject* exit = read.FindTrap(traps[1]->id);
    ASSERT_NE(exit, nullptr);
    read.CollectLinkedTraps(exit);
    EXPECT_EQ(exit->linkedTrapIds, traps[1]->linkedTrapIds);

    const std::string second = "Level\\m_dm_round_trip2.flevel";
    ASSERT_TRUE(Write(read, second));
    EXPECT_EQ(Inflated(second), Inflated(first));
}

} // namespace
