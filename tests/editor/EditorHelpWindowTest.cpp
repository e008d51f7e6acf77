// The editor's help window: its sections, the label scale, Escape.
#include "EditorWindowsFixture.h"

#include "editor/EditorHelpWindow.h"
#include "editor/EditorServices.h"
#include "gui/TabControl.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "gui/Label.h"
#include "media/KBManager.h"
#include "media/PngFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

using HelpWindow = EditorWindowsFixture;

// Finds a section by its exact title and returns null when there is none. The callers below use
// the result without a check, so they must name sections that exist. The pointer leads into the
// list that EditorHelpSections() hands out and holds only as long as that list does.
const EditorHelpSection* Section(const char* title)
{
    for (const EditorHelpSection& section : EditorHelpSections())
        if (std::strcmp(section.title, title) == 0)
            return &section;
    return nullptr;
}

TEST_F(HelpWindow, SectionsTellTheEditorsKeys)
{
    // Title, tab and number of rows for each section, in the order in which the list must give
    // them. A section added, moved or given another row has to be changed here too: tab 0 has 5
    // sections with 34 rows, tab 1 has 6 with 48.
    const struct {
        const char* title;
        int tab;
        size_t rows;
    } expected[] = {{"Global", 0, 11},  {"Edit", 0, 5},   {"Scroll/View", 0, 4}, {"Select", 0, 12},
                    {"Measure", 0, 2},  {"Position", 1, 18}, {"Mirror", 1, 9},   {"Copy", 1, 6},
                    {"Rotation", 1, 4}, {"Scale", 1, 5},   {"Tint", 1, 6}};
    // Stops on a different count, because the loop below indexes the list by the table's length.
    ASSERT_EQ(EditorHelpSections().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const EditorHelpSection& section = EditorHelpSections()[i];
        EXPECT_STREQ(section.title, expected[i].title);
        EXPECT_EQ(section.tab, expected[i].tab) << section.title;
        EXPECT_EQ(section.rows.size(), expected[i].rows) << section.title;
    }
    // The tool bar's keys, as it binds them.
    const char* global[][2] = {{"F5", "Group Settings"}, {"F6", "Editor Options"}, {"F7", "Editor Tools"},
                               {"F8", "Test Level"},     {"F9", "Save"},           {"F10", "Open Backup"}};
    for (const auto& row : global) {
        // One row must match both key and action; a key listed with another action does not count.
        bool found = false;
        for (const EditorHelpRow& listed : Section("Global")->rows)
            found |= std::strcmp(listed.key, row[0]) == 0 && std::strcmp(listed.action, row[1]) == 0;
        EXPECT_TRUE(found) << row[0];
    }
    for (const EditorHelpSection& section : EditorHelpSections())
        for (const EditorHelpRow& row : section.rows)
            EXPECT_NE(std::string(row.key), "CTRL+B") << "no such key: " << row.action;
    // Rows are picked by position, so a row inserted further up shifts these indices. The letters
    // are easily confused: V goes with the horizontal copy and H with the vertical one.
    const auto& copy = Section("Copy")->rows;
    EXPECT_STREQ(copy[2].key, "CTRL+V");
    EXPECT_NE(std::string(copy[2].action).find("horizontal"), std::string::npos);
    EXPECT_STREQ(copy[3].key, "CTRL+H");
    EXPECT_NE(std::string(copy[3].action).find("vertical"), std::string::npos);
    EXPECT_STREQ(copy[5].key, "CTRL+K");
}

TEST_F(HelpWindow, ScaleAndEscape)
{
    // 0.9375 is 720 / 768. At 1024 x 1024 the height alone would give about 1.33, yet the scale
    // stays at 1.
    EXPECT_FLOAT_EQ(EditorHelpScale(1280, 720), 0.9375f);
    EXPECT_FLOAT_EQ(EditorHelpScale(1024, 1024), 1.0f);
    EXPECT_FLOAT_EQ(EditorHelpScale(1024, 768), 1.0f);

    // The test never deletes the window; it is handed to the editor as a child.
    auto* window = new EditorHelpWindow;
    editor.AddChild(window);
    EXPECT_EQ(window->name, "Help");
    ASSERT_NE(window->FindChild("Position"), nullptr);
    int labels = 0;
    // Counts only the children that are labels. Measure has two rows, each with a label for the
    // key and one for the action, which makes 4.
    for (Primitive* child : dynamic_cast<PrimContainer*>(window->FindChild("Measure"))->Children())
        labels += dynamic_cast<SimpleLabel*>(child) != nullptr;
    EXPECT_EQ(labels, 4) << "two rows of key and action";
    // A result of 0 leaves the key to others, and 1 means the window took it.
    EXPECT_EQ(window->OnKey(0x80, kKeyDown, false, kbManager), 0) << "other keys go on";
    EXPECT_EQ(window->active, 1);
    EXPECT_EQ(window->OnKey(0x80, kKeyEscape, false, kbManager), 1);
    // Escape clears the active flag but does not destroy the window within the call, so it can
    // still be read here.
    EXPECT_EQ(window->active, 0);
}

} // namespace

// At 1024 x 768 and above every key and action reads whole inside its page: the keys' column
// as wide as the longest key, the actions wrapped where they are long.
TEST_F(HelpWindow, EveryRowReadsWholeAt1024x768AndAbove)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1024, 768}, Size{1280, 720}, Size{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // The screen is set up before the window is made, so the window is laid out for the size
        // under test.
        StartScreen(size.width, size.height);
        auto* window = new EditorHelpWindow;
        editor.SetPosition(0.0f, 0.0f);
        editor.SetSize(1000.0f, 1000.0f);
        editor.AddChild(window);
        // The rectangles compared below are brought up to date by this call.
        editor.UpdateAbsolutePosition();
        int rows = 0;
        for (const EditorHelpSection& section : EditorHelpSections()) {
            auto* page = dynamic_cast<PrimContainer*>(window->FindChild(section.title));
            ASSERT_NE(page, nullptr) << section.title;
            for (Primitive* child : page->Children()) {
                auto* label = dynamic_cast<SimpleLabel*>(child);
                if (!label)
                    continue;
                ++rows;
                // A text shortened to fit would differ from the full one.
                EXPECT_EQ(label->ShownText(), label->GetText()) << section.title;
                float w = 0.0f, h = 0.0f;
                label->GetSize(&w, &h);
                // The size the text needs is compared with the size the label was given; the half
                // unit allows for rounding.
                EXPECT_LE(w, label->GetSizeVirtual().x + 0.5f) << section.title << ": " << label->GetText();
                EXPECT_LE(h, label->GetSizeVirtual().y + 0.5f) << section.title << ": " << label->GetText();
                EXPECT_LE(label->rect.right, page->rect.right + 0.5f) << section.title << ": " << label->GetText();
            }
        }
        // This counts labels, not rows, so a key and its action count twice. The lower bound keeps
        // the test from passing on pages that are nearly empty.
        EXPECT_GT(rows, 40);
        // Takes the window down before the next size, which makes its own.
        editor.RemoveChild(window, true);
    }
}

// Every row of every section can be read inside the window and the screen at 1024 x 768 and
// above: a section taller than its page scrolls with the wheel over it and brings each row
// whole into view, and nothing is drawn below the page's foot.
TEST_F(HelpWindow, EverySectionsRowsComeIntoViewInsideTheWindow)
{
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1024, 768}, Size{1235, 695}, Size{1280, 720}, Size{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        StartScreen(size.width, size.height);
        editor.SetPosition(0.0f, 0.0f);
        editor.SetSize(1000.0f, 1000.0f);
        // Opens the window through the editor's own call instead of constructing it, so its
        // placement is tested as well.
        Primitive* window = OpenEditorHelp();
        editor.UpdateAbsolutePosition();
        auto* help = dynamic_cast<TabControl*>(window);
        ASSERT_NE(help, nullptr);
        EXPECT_GE(window->rect.top, 0.0f);
        EXPECT_LE(window->rect.bottom, float(size.height) - 120.0f * GetUiScale()) << "above the lower panel";
        for (int tab = 0; tab < 2; ++tab) {
            help->SelectPage(tab, false);
            // Each page of the outer control holds an inner one, named after the tab with "
            // sections" added, whose pages are the sections.
            auto* sections = dynamic_cast<TabControl*>(help->CurrentPage()->FindChild(
                (std::string(tab == 0 ? "Editor Help" : "Object Manipulation Help") + " sections").c_str()));
            ASSERT_NE(sections, nullptr);
            for (int index = 0; index < sections->PageCount(); ++index) {
                sections->SelectPage(index, false);
                editor.UpdateAbsolutePosition();
                PrimContainer* page = sections->CurrentPage();
                const std::string title = sections->PageCaption(index);
                // The visible band is where page, window and screen overlap: the lowest of the
                // tops and the highest of the bottoms. A page reaching below the window is thus
                // cut at the window's foot.
                const float top = std::max(page->rect.top, window->rect.top);
                const float bottom = std::min({page->rect.bottom, window->rect.bottom, float(size.height)});
                // The middle of the visible band is where the pointer goes for the wheel, so it is
                // surely over the page.
                const int cx = int(page->rect.left + page->rect.right) / 2, cy = int(top + bottom) / 2;
                std::vector<SimpleLabel*> labels;
                for (Primitive* child : page->Children())
                    if (auto* label = dynamic_cast<SimpleLabel*>(child))
                        labels.push_back(label);
                ASSERT_FALSE(labels.empty()) << title;
                // The page is not scrolled back between labels, so this relies on the children
                // running from top to bottom: the scroll that shows one label leads on to the
                // next.
                for (SimpleLabel* label : labels) {
                    // The limit of 40 notches ends the loop on a page that does not scroll; the
                    // check below then fails instead of the test hanging.
                    for (int notch = 0; notch < 40 && label->rect.bottom > bottom + 0.5f; ++notch) {
                        // The pointer is placed before each notch, since the wheel acts on the
                        // section under it. Direction 0 scrolls down and 1 scrolls back up.
                        UpdateGuiInput(cx, cy);
                        window->OnWheel(0);
                        editor.UpdateAbsolutePosition();
                    }
                    EXPECT_LE(label->rect.bottom, bottom + 0.5f) << title << ": " << label->GetText();
                    EXPECT_GE(label->rect.top, top - 0.5f) << title << ": " << label->GetText();
                }
                for (int notch = 0; notch < 40; ++notch) {
                    UpdateGuiInput(cx, cy);
                    window->OnWheel(1);
                }
                editor.UpdateAbsolutePosition();
                EXPECT_GE(labels.front()->rect.top, top - 0.5f) << title << ": back at the top";
                // The keys scroll a section that scrolls and are not the level's; else they go on.
                const bool scrolls = labels.back()->rect.bottom > bottom + 0.5f;
                EXPECT_EQ(window->OnKey(0x80, kKeyPageDown, false, kbManager), scrolls ? 1 : 0) << title;
                editor.UpdateAbsolutePosition();
                // A section that fits must not move at all, and one that does not fit must have
                // moved after a single Page Down.
                EXPECT_EQ(page->scrollY > 0.0f, scrolls) << title;
                EXPECT_EQ(window->OnKey(0x80, kKeyUp, false, kbManager), scrolls ? 1 : 0) << title;
                EXPECT_EQ(window->OnKey(0x80, kKeyPageUp, false, kbManager), scrolls ? 1 : 0) << title;
                editor.UpdateAbsolutePosition();
                // One Page Down followed by Up and Page Up must end at exactly 0, so scrolling up
                // stops at the top and does not run past it.
                EXPECT_FLOAT_EQ(page->scrollY, 0.0f) << title;
            }
        }
        if (size.width == 1280) {
            // The picture: the longest section scrolled to its end.
            help->SelectPage(1, false);
            // Page 0 of this tab is Position, which with 18 rows has the most in the table above.
            auto* sections = dynamic_cast<TabControl*>(help->FindChild("Object Manipulation Help sections"));
            ASSERT_NE(sections, nullptr);
            sections->SelectPage(0, false);
            editor.UpdateAbsolutePosition();
            for (int notch = 0; notch < 3; ++notch)
                EXPECT_EQ(window->OnKey(0x80, kKeyPageDown, false, kbManager), 1);
            editor.UpdateAbsolutePosition();
            for (int frame = 0; frame < 3; ++frame)
                DrawFrame([&] { window->Draw(); });
            std::vector<uint32_t> pixels(size_t(size.width) * size_t(size.height));
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    pixels[size_t(y) * size_t(size.width) + size_t(x)] = 0xFF000000u | Pixel(x, y);
            // An existing folder is no error, so the picture can be written again on each run.
            std::filesystem::create_directories(std::string(FLIMBS_GAME_DIR) + "/screens");
            EXPECT_TRUE(WritePngFile(std::string(FLIMBS_GAME_DIR) + "/screens/editor-help-position-1280x720.png",
                                     pixels.data(), size.width, size.height));
        }
        // The next size must open a window of its own, laid out for that screen.
        editor.RemoveChild(window, true);
    }
}
