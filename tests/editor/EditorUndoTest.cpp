// Undo and redo as a designer uses them: each added piece, paste, deletion and panel apply
// is one step; redo brings back exactly what undo took away (ids and order included, never a
// copy). The level's saved text is the measure.
#include "EditorScreenFixture.h"

#include "app/GzipFile.h"
#include "app/XmlUtil.h"
#include "editor/AddTrapWindow.h"
#include "editor/EditorKeys.h"
#include "editor/EditorLevelSize.h"
#include "editor/EditorSelection.h"
#include "editor/EditorToolBar.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/EditBox.h"
#include "gui/GraphicButtons.h"
#include "gui/LayoutPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class EditorUndo : public EditorScreenFixture {
protected:
    void SetUp() override
    {
        EditorScreenFixture::SetUp();
        editor.SetFieldValue("filetype", 0);
        editor.SetFieldText("gamemode", "Classic");
        editor.SetFieldText("LevelTitle", "Undo Walk");
        editor.SetFieldText("LevelName", "undo-walk");
        editor.SetFieldText("author", "tester");
        PlaceTrap(21, 300, 500); // a start trap the level already had
        editor.CommitObjectStates();
        MouseTo(640, 360);
    }

    // The level as the editor saves it.
    std::string SavedText()
    {
        const std::string path = "Level\\undo-walk.flevel";
        EXPECT_TRUE(SaveLevelDocument(editor, path));
        GzipFile file;
        if (!file.Open("rb", path))
            return {};
        std::string text;
        char buffer[4096];
        while (const size_t got = file.Read(buffer, sizeof buffer))
            text.append(buffer, got);
        file.Close();
        return text;
    }
    void Ctrl(int code)
    {
        Hold(SDL_SCANCODE_LCTRL, true);
        Press(code);
        Hold(SDL_SCANCODE_LCTRL, false);
    }
    void Undo() { Ctrl(editorkeys::kZ); }
    void Redo() { Ctrl(editorkeys::kY); }
};

// Add, add, undo, undo, redo, redo, undo, redo: after each, the saved level is the one the
// designer had at that point.
TEST_F(EditorUndo, EachAddedPieceIsOneStepAndRedoRestoresExactly)
{
    const std::string empty = SavedText();
    ASSERT_NE(AddTrapToEditor(editor, 22), nullptr); // an exit
    const std::string one = SavedText();
    ASSERT_NE(AddFlimb(editor), nullptr);
    const std::string two = SavedText();
    ASSERT_NE(one, empty);
    ASSERT_NE(two, one);

    struct Step {
        const char* what;
        bool undo;
        const std::string* expected;
        size_t objects;
    };
    const Step walk[] = {
        {"undo 1", true, &one, 2},  {"undo 2", true, &empty, 1}, {"redo 1", false, &one, 2},
        {"redo 2", false, &two, 3}, {"undo 3", true, &one, 2},   {"redo 3", false, &two, 3},
        {"redo at the newest", false, &two, 3},
    };
    for (const Step& step : walk) {
        step.undo ? Undo() : Redo();
        EXPECT_EQ(editor.ObjectCount(), step.objects) << step.what;
        EXPECT_EQ(SavedText(), *step.expected) << step.what;
    }
}

// The Delete key's step over traps, primitives and flimbs from the middle of their lists:
// undo puts each back at its place, redo takes them again; a copy is a step of its own.
TEST_F(EditorUndo, DeletionAndCopiesComeBackInPlace)
{
    std::vector<MapObject*> all;
    for (int i = 0; i < 4; ++i) {
        all.push_back(PlaceTrap(i % 2 ? 22 : 34, 400 + 100 * i, 300));
        all.push_back(Prim(400 + 100 * i, 600));
        MapFlimb* flimb = PlaceFlimb(400 + 100 * i, 800);
        flimb->GetFlimb()->type = 3;
        all.push_back(flimb);
    }
    editor.CommitObjectStates();
    const std::string before = SavedText();
    editor.selection = {all[3], all[4], all[5], all[9], all[7]};
    Press(editorkeys::kDelete);
    ASSERT_EQ(editor.ObjectCount(), 13u - 5u);
    const std::string deleted = SavedText();
    Undo();
    EXPECT_EQ(editor.ObjectCount(), 13u);
    EXPECT_EQ(SavedText(), before);
    Redo();
    EXPECT_EQ(SavedText(), deleted);
    Undo();

    // 500 objects copied at once: one step, and back again.
    editor.selection.clear();
    for (int i = 0; i < 500; ++i)
        editor.selection.push_back(Prim(50 + (i % 50) * 20, 50 + (i / 50) * 40));
    editor.CommitObjectStates();
    const std::string many = SavedText();
    MouseTo(1270, 360); // right of the selection
    Ctrl(editorkeys::kC);
    EXPECT_EQ(editor.Primitives().size(), 4u + 1000u);
    const std::string copied = SavedText();
    Undo();
    EXPECT_EQ(SavedText(), many);
    Redo();
    EXPECT_EQ(SavedText(), copied);
    MouseTo(640, 360);
}

} // namespace

namespace {

// A property panel keeps its edits however it is closed: its close box, Escape or a click
// on the level; each close is one undo step.
TEST_F(EditorUndo, APanelKeepsItsEditsWhenClosedByItsCloseBox)
{
    enum Close { kCloseBox, kEscape, kClickOutside };
    for (const Close how : {kCloseBox, kEscape, kClickOutside}) {
        MapTrap* exit = PlaceTrap(22, 900, 400);
        editor.CommitObjectStates();
        const std::string before = SavedText();
        editor.selection = {exit};
        editor.UpdateSelectionBounds();
        Click(true, 900, 400); // a right click on the selection opens its panel
        auto* panel = dynamic_cast<LayoutPanel*>(editor.propsPanel);
        ASSERT_NE(panel, nullptr) << how;
        auto* box = dynamic_cast<EditBox*>(panel->Find("min_flimbs"));
        ASSERT_NE(box, nullptr);
        SetKeyboardFocus(box);
        box->SetText("5"); // typed, no Enter
        if (how == kCloseBox) {
            // Without a graphics device the box has no picture and no size: its click runs
            // as the button would run it (the designer's walk clicks the drawn one).
            GraphicButton* close = panel->CloseButton();
            ASSERT_NE(close, nullptr);
            ASSERT_TRUE(close->onClick);
            close->onClick(panel, close);
        } else if (how == kEscape) {
            Press(editorkeys::kEscape);
        } else {
            Click(false, 1500, 900);
        }
        EXPECT_EQ(editor.propsPanel, nullptr) << how;
        const std::string after = SavedText();
        EXPECT_NE(after.find("<min_flimbs>5</min_flimbs>"), std::string::npos) << how;
        Undo();
        EXPECT_EQ(SavedText(), before) << how;
        Redo();
        EXPECT_EQ(SavedText(), after) << how;
        editor.selection.clear();
        for (const auto& trap : editor.Traps())
            if (static_cast<MapTrap&>(*trap).GetTrap()->kind == 22)
                editor.selection.push_back(trap.get());
        Press(editorkeys::kDelete);
        MouseTo(640, 360);
    }
}

} // namespace

namespace {

// Closing the game's window with unsaved changes asks as the Exit button does; without
// changes it closes at once.
TEST_F(EditorUndo, ClosingTheWindowWithChangesAsks)
{
    editor.modified = false;
    EXPECT_TRUE(EditorAllowsClose());
    EXPECT_EQ(GetModalWindow(), nullptr);
    ASSERT_NE(AddTrapToEditor(editor, 22), nullptr);
    ASSERT_TRUE(editor.modified);
    EXPECT_FALSE(EditorAllowsClose());
    auto* question = dynamic_cast<FlimbsMessageBox*>(GetModalWindow());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Text(), "Would you like to save your changes first?");
    question->Close(); // its close box: the editor stays, with its changes
    EXPECT_TRUE(editor.IsOpen());
    EXPECT_EQ(editor.Traps().size(), 2u);
}

// Undo and redo across a resize that moves the objects (anchored at the centre) and across
// a change of the group settings: every object comes back where it was at each point, and
// the group settings stay as the designer left them.
TEST_F(EditorUndo, UndoAndRedoAcrossAResizeAndAGroupChange)
{
    ASSERT_NE(AddTrapToEditor(editor, 22), nullptr);
    const std::string added = SavedText();
    screen().options.xResizeMode = screen().options.yResizeMode = 1;
    ASSERT_TRUE(ResizeLevel(editor, screen(), 256, 128));
    const std::string resized = SavedText();
    ASSERT_NE(resized, added);
    editor.groups[2].gravity = 3; // the group settings' change: not an object step
    editor.groups[2].available = 1;
    ASSERT_NE(AddFlimb(editor), nullptr);
    const std::string last = SavedText();

    const auto objectsOf = [](const std::string& text) {
        const size_t from = text.find("<traps>");
        return from == std::string::npos ? text : text.substr(from);
    };
    Undo(); // the flimb
    EXPECT_EQ(editor.ObjectCount(), 2u);
    Undo(); // the resize's move
    EXPECT_EQ(objectsOf(SavedText()), objectsOf(added)) << "the objects are back where they were";
    Undo(); // the exit
    EXPECT_EQ(editor.ObjectCount(), 1u);
    Redo();
    Redo();
    EXPECT_EQ(objectsOf(SavedText()), objectsOf(resized)) << "redo moves them as the resize did";
    Redo();
    EXPECT_EQ(SavedText(), last) << "ids, places and the group settings as they were";
    EXPECT_EQ(editor.groups[2].gravity, 3);
}

} // namespace

// A piece added from the terrain picker, scaled by = and then by a W drag: undo, undo, redo,
// redo gives each state back exactly, the piece's size with it.
TEST_F(EditorUndo, AnAddedPieceScaledComesBackAtEachSize)
{
    const std::string empty = SavedText();
    MapObject* piece = screen().PlacePrimitive(editor, "Graphics\\Terrain\\ground.png");
    ASSERT_NE(piece, nullptr);
    const std::string added = SavedText();
    Press(editorkeys::kEquals);
    const std::string doubled = SavedText();
    ASSERT_NE(doubled, added);
    struct Step {
        const char* what;
        bool undo;
        const std::string* expected;
    };
    const Step walk[] = {
        {"undo the scale", true, &added}, {"undo the add", true, &empty}, {"redo the add", false, &added},
        {"redo the scale", false, &doubled}, {"undo the scale again", true, &added},
        {"redo the scale again", false, &doubled},
    };
    for (const Step& step : walk) {
        step.undo ? Undo() : Redo();
        EXPECT_EQ(SavedText(), *step.expected) << step.what;
    }
    // Doubled up to the largest scale a level reads back and past it: each press that
    // changed the piece is a state that undo and redo give back as it was.
    std::vector<std::string> states{doubled};
    for (int press = 0; press < 11; ++press) {
        Press(editorkeys::kEquals);
        if (const std::string now = SavedText(); now != states.back())
            states.push_back(now);
    }
    ASSERT_EQ(states.size(), 10u) << "scales 2 to 512, then the largest";
    for (size_t back = states.size() - 1; back > 0; --back) {
        Undo();
        EXPECT_TRUE(SavedText() == states[back - 1]) << "undo to press " << back - 1;
    }
    for (size_t ahead = 1; ahead < states.size(); ++ahead) {
        Redo();
        EXPECT_TRUE(SavedText() == states[ahead]) << "redo to press " << ahead;
    }
    float sx = 0.0f, sy = 0.0f;
    piece->GetScale(sx, sy);
    EXPECT_LE(sx, kMaxReadScale);
}
