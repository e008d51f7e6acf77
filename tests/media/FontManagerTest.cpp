/*
 * Checks the fonts from name lookup to the pixels they leave on a 320 x 240 back buffer, and the
 * text conversion below them. FontManager makes fonts on request, keeps them and registers them
 * with DXManager, so a device reset reaches them. The device must therefore exist before
 * FontManager::Start, and the fonts are released before it is shut down. Layout is checked against
 * the fonts' own measurements, not against fixed widths, and the drawing tests read back where the
 * ink lies and how bright it is.
 */
#include "media/FontManager.h"

#include "app/LanguageTexts.h"
#include "app/UserFolders.h"
#include "media/DXManager.h"
#include "media/Font.h"
#include "media/TextConversion.h"
#include "platform/gfx/Device.h"
#include "platform/window/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Starts inside out, so that the first lit pixel sets all four edges through min and max. A box
// that saw no pixel keeps right at -1, which is what Empty tests. As the edges are inclusive, the
// width is right - left + 1.
struct Box {
    int left = kWidth, top = kHeight, right = -1, bottom = -1; // inclusive
    bool Empty() const { return right < 0; }
};

class FontManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetProgramFolder(FLIMBS_GAME_DIR);
        ASSERT_TRUE(window_.Create("Flimbs", {0, 0, kWidth, kHeight}));
        DXManager::Init(&window_, kWidth, kHeight);
        FontManager::Start();
    }
    void TearDown() override
    {
        // Back to the default language, so no test leaves its choice to the next one.
        FontManager::SetLanguage("en", nullptr);
        // Fonts go while their device still exists; the languages are reset last.
        FontManager::ReleaseFonts();
        DXManager::Shutdown();
        LanguageDatabase::Reset();
    }
    static void ClearScreen()
    {
        DXManager::GetDevice()->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    }
    // Finds the bounds of the pixels whose blue is above 0x40. Faint edges of smoothed glyphs are
    // left out, and text drawn in a colour with little blue would not be seen.
    static Box LitBox()
    {
        Box box;
        gfx::Surface* back = DXManager::GetBackBuffer();
        for (int y = 0; y < int(back->Height()); ++y)
            for (int x = 0; x < int(back->Width()); ++x)
                if ((back->ReadPixel(x, y) & 0xFF) > 0x40) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }
    platform::MainWindow window_;
};

} // namespace

TEST_F(FontManagerTest, FontIdsByName)
{
    EXPECT_EQ(FontManager::FindFontId("Console"), 7);
    EXPECT_EQ(FontManager::FindFontId("Default"), 0);
    EXPECT_EQ(FontManager::FindFontId("Flimbs Large Shaded"), 9);
    // The lookup minds upper and lower case: "Console" is 7, but "console" is unknown and gives
    // the fallback id 4, like any other unknown name.
    EXPECT_EQ(FontManager::FindFontId("console"), 4);
    EXPECT_EQ(FontManager::FindFontId("No Such Font"), 4);
}

TEST_F(FontManagerTest, DisabledRowsAndIdsOutsideTheSlotsGiveFontZero)
{
    Font* font0 = FontManager::GetFont(0);
    ASSERT_NE(font0, nullptr);
    EXPECT_TRUE(font0->HasAtlas());
    // These ids give the very same object as id 0, not a copy and not null, so callers need no
    // check of the id.
    for (int id : {1, 2, 12, -1, 20, 1000})
        EXPECT_EQ(FontManager::GetFont(id), font0) << id;
    Font* console = FontManager::GetFont(7);
    EXPECT_NE(console, font0);
    // An atlas name is made of the face, the size and the style: "Lucida Console", 8 and
    // "-regular".
    EXPECT_EQ(console->AtlasName(), "Lucida Console8-regular");
    EXPECT_EQ(FontManager::GetFont(9)->AtlasName(), "Blessed36-bold");
}

TEST_F(FontManagerTest, ConcurrentRequestsCreateTheFontOnce)
{
    // Sized before the threads start, so the vector never moves and each thread writes only its
    // own element without a lock.
    std::vector<Font*> got(8, nullptr);
    std::vector<std::thread> threads;
    // i is captured by value because the loop goes on changing it while the threads run.
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = FontManager::GetFont(5); });
    for (auto& t : threads)
        t.join();
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(std::count(got.begin(), got.end(), got[0]), 8);
    EXPECT_NE(got[0], FontManager::GetFont(0));
    // Making the font also leaves its atlas as a picture in the cache.
    EXPECT_TRUE(std::filesystem::exists(FontManager::AtlasCachePath(*got[0]) + ".png"));
}

TEST_F(FontManagerTest, DeviceLossReachesEveryCreatedFont)
{
    std::vector<Font*> fonts;
    for (int id : {0, 3, 7, 9}) {
        fonts.push_back(FontManager::GetFont(id));
        // Drawing once gives the font a texture, so the reset has something to lose and bring
        // back.
        fonts.back()->DrawTextTransformed(10, 10, 0xFFFFFFFF, "x");
        ASSERT_TRUE(fonts.back()->HasTexture());
    }
    ASSERT_GE(DXManager::ResetDevice(), 0);
    for (Font* font : fonts) {
        // Exactly one: a font registered twice would count two losses for one reset.
        EXPECT_EQ(font->DeviceLossCount(), 1);
        EXPECT_TRUE(font->HasTexture());
    }
    // Released fonts are no longer told.
    FontManager::ReleaseFonts();
    // The pointers in fonts are not used after the release; only the result of the reset is
    // checked.
    EXPECT_GE(DXManager::ResetDevice(), 0);
}

TEST_F(FontManagerTest, CachedAtlasIsReadBack)
{
    Font* first = FontManager::GetFont(3);
    const size_t glyphs = first->Atlas().glyphs.size();
    const float width = first->TextWidth("Cached text");
    // Releasing and starting again makes the next GetFont build a new font object for the same
    // row.
    FontManager::ReleaseFonts();
    FontManager::Start();
    Font* again = FontManager::GetFont(3);
    EXPECT_EQ(again->Atlas().glyphs.size(), glyphs);
    // Exact equality is meant: the cached advances must give the same width to the last bit.
    EXPECT_EQ(again->TextWidth("Cached text"), width);
}

TEST_F(FontManagerTest, DrawnTextHasTheMeasuredWidthAndFollowsTheFlags)
{
    Font* font = FontManager::GetFont(6);
    const float x = 160, y = 120;
    const float width = font->TextWidth("HIH");
    const float line = font->LineHeight();
    ASSERT_GT(width, 20);
    // The height counts lines, not ink: two lines are twice the line height.
    EXPECT_EQ(font->MeasureText("HIH\nH").height, 2 * line);
    EXPECT_EQ(font->MeasureText("HIH\nH", 2.0f, 2.0f).width, 2 * width);
    // The flags say which point of the line lies on x. With a width of 40 and x = 160, the ink
    // would run from 160 to 200 without flags, from 120 to 160 with kTextRight and from 140 to 180
    // with kTextCentre.
    struct Case {
        uint32_t flags;
        float expectLeft, expectRight; // where the ink should start and end
        bool vCentred;
    } cases[] = {
        {0, x, x + width, false},
        {kTextRight, x - width, x, false},
        {kTextCentre, x - width / 2, x + width / 2, false},
        {kTextCentre | kTextVCentre, x - width / 2, x + width / 2, true},
    };
    DXManager::GetDevice()->BeginScene();
    for (const Case& c : cases) {
        ClearScreen();
        font->DrawTextTransformed(x, y, 0xFFFFFFFF, "HIH", c.flags);
        const Box box = LitBox();
        ASSERT_FALSE(box.Empty()) << c.flags;
        // The ink of "H" sits within a few pixels of its advance box.
        EXPECT_NEAR(box.left, c.expectLeft, 4) << c.flags;
        // right is the last lit column, so 1 is added to compare it with the end of the text.
        EXPECT_NEAR(box.right + 1, c.expectRight, 4) << c.flags;
        if (c.vCentred) {
            EXPECT_GE(box.top, y - line / 2 - 1);
            EXPECT_LE(box.bottom, y + line / 2 + 1);
        } else {
            // Without kTextVCentre, y is the top of the line.
            EXPECT_GE(box.top, y);
            EXPECT_LE(box.bottom, y + line);
        }
    }
    // Turned a quarter: the line runs down from (x, y), its top towards +x.
    ClearScreen();
    font->DrawTextTransformed(x, 40, 0xFFFFFFFF, "HIH", 0, 1.0f, float(M_PI / 2));
    Box turned = LitBox();
    EXPECT_NEAR(turned.top, 40, 4);
    EXPECT_NEAR(turned.bottom + 1, 40 + width, 4);
    // After the quarter turn the height of the line lies along x, to the left of the starting
    // point.
    EXPECT_GE(turned.left, x - line - 1);
    EXPECT_LE(turned.right, x + 1);
    // The highlight flag lightens the colour.
    auto brightest = [&](uint32_t flags) {
        ClearScreen();
        font->DrawTextTransformed(x, y, 0xFF606060, "HIH", flags);
        uint32_t best = 0;
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px)
                best = std::max(best, DXManager::GetBackBuffer()->ReadPixel(px, py) & 0xFF);
        return best;
    };
    EXPECT_EQ(brightest(0), 0x60u);
    // Half of the way to full brightness is added: 96 + (255 - 96) / 2 = 96 + 79 = 175.
    EXPECT_EQ(brightest(kTextHighlight), 0x60u + (0xFFu - 0x60u) / 2);
    // Wrapping breaks at spaces within the width.
    const float two = font->TextWidth("HIH HIH");
    const TextExtent wrapped = font->MeasureText("HIH HIH HIH", 1.0f, 1.0f, two);
    EXPECT_EQ(wrapped.width, two);
    EXPECT_EQ(wrapped.height, 2 * line);
    DXManager::GetDevice()->EndScene();
}

TEST_F(FontManagerTest, TextDrawnAfterLongerTextKeepsNothingOfIt)
{
    // The font keeps its layout and vertices between draws: a short text after a long,
    // wrapped and shaded one must come out as it does on its own.
    Font* font = FontManager::GetFont(6);
    // Draws the text on a clean screen and returns every pixel, so two frames compare equal only
    // when nothing at all differs.
    auto frame = [&](std::string_view text) {
        ClearScreen();
        font->DrawTextLines(20, 20, 1.0f, 1.0f, 0xFFFFFFFF, text);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(DXManager::GetBackBuffer()->ReadPixel(x, y));
        return pixels;
    };
    DXManager::GetDevice()->BeginScene();
    const auto alone = frame("HI");
    ClearScreen();
    // Fills the kept buffers with more glyphs, more lines, another scale, colour and alignment
    // than the short text needs.
    font->DrawTextLines(10, 10, 1.5f, 1.5f, 0xFFFF8040, "HIH HIH HIH\nHIH\r\nH", kTextCentre,
                        font->TextWidth("HIH HIH"));
    EXPECT_EQ(frame("HI"), alone);
    DXManager::GetDevice()->EndScene();
    // The result is dropped on purpose: the call only leaves a longer layout behind. The next one
    // must return its two lines and nothing more, with "\r\n" as a single break.
    font->LayoutLines("one two three\nfour five", 1.0f, font->TextWidth("one two"));
    EXPECT_EQ(font->LayoutLines("a\r\nb"), (std::vector<std::u32string>{U"a", U"b"}));
    // "one two" fits exactly and "three" goes to the second line.
    EXPECT_EQ(font->LineCount("one two three", 1.0f, font->TextWidth("one two")), 2u);
    // An empty text still takes up one line.
    EXPECT_EQ(font->LineCount(""), 1u);
}

// The ASCII lines of a layout as text.
static std::string LayoutLineText(const std::u32string& line)
{
    std::string text;
    // Characters outside ASCII become '?'. The wrapping test uses ASCII only, so there the text
    // comes back unchanged.
    for (char32_t c : line)
        text += c < 0x80 ? char(c) : '?';
    return text;
}

// Wrapped text never runs past the wrap width, however long a word (a path) is, and loses
// no character: a long path breaks after a folder separator that fits.
TEST_F(FontManagerTest, WrappingBreaksAWordWiderThanTheLineAndKeepsEveryCharacter)
{
    Font* font = FontManager::GetFont(6);
    ASSERT_NE(font, nullptr);
    const std::string path = "/home/someone/.local/share/flimbs-player/Level";
    // The widths are measured from pieces of the texts, so the cases hold whatever the glyph
    // widths of the font are.
    const struct {
        std::string text;
        float width;
    } cases[] = {
        {"The level " + path + "/m_dm_sent.flevel lies outside the level folders (" + path + ").",
         font->TextWidth("The level /home/someone/")},
        {path, font->TextWidth("/home/someone/.lo")},
        {"abcdefghijklmnopqrstuvwxyz", font->TextWidth("abcdefg")},
        {"W", 1.0f}, // narrower than one letter: one letter a line
    };
    for (const auto& c : cases) {
        const std::vector<std::u32string> lines = font->LayoutLines(c.text, 1.0f, c.width);
        std::u32string joined;
        for (const std::u32string& line : lines) {
            // A line of one letter may be wider than the limit, since a letter cannot be divided.
            // The 0.01 allows for rounding when the widths are added up.
            if (line.size() > 1)
                EXPECT_LE(font->TextWidth(LayoutLineText(line)), c.width + 0.01f) << LayoutLineText(line);
            joined += line;
        }
        // Spaces are taken out of both sides, because a space where a line breaks may be dropped.
        // All other characters must be there, in their order.
        std::string letters = c.text;
        letters.erase(std::remove(letters.begin(), letters.end(), ' '), letters.end());
        std::string kept = LayoutLineText(joined);
        kept.erase(std::remove(kept.begin(), kept.end(), ' '), kept.end());
        EXPECT_EQ(kept, letters) << c.text;
    }
    // The path breaks after its separators: each of its lines but the last ends with '/'.
    const std::vector<std::u32string> lines = font->LayoutLines(path, 1.0f, font->TextWidth("/home/someone/.lo"));
    // Without a break the loop below would check nothing and the test would pass.
    ASSERT_GT(lines.size(), 1u);
    // Written as i + 1 < size because size() - 1 is unsigned and would wrap around for an empty
    // list.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].back(), U'/') << LayoutLineText(lines[i]);
}

TEST_F(FontManagerTest, SampleSheetOfEveryFont)
{
    // Writes <build>/font_sample.png: a few lines in each of the ten fonts, then German.
    DXManager::Shutdown();
    ASSERT_TRUE(window_.Create("Flimbs", {0, 0, 900, 1000}));
    DXManager::Init(&window_, 900, 1000);
    FontManager::Start();
    gfx::Device* device = DXManager::GetDevice();
    device->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0);
    device->BeginScene();
    float y = 8;
    for (int id = 0; id < FontManager::kTableRows; ++id) {
        Font* font = FontManager::GetFont(id);
        const std::string text = std::to_string(id) + " " + FontManager::Row(id).name +
                                 ": The quick brown fox jumps\nover the lazy dog 0123456789 !?";
        font->DrawTextLines(10, y, 1.0f, 1.0f, 0xFFFFFFFF, text);
        // Each sample starts below the measured height of the one before, with a gap of 6, so a
        // wrong height would show as overlapping text.
        y += font->MeasureText(text).height + 6;
    }
    LanguageDatabase::LoadSpecification();
    LanguageDatabase::SetLanguage("de");
    // The translated texts are UTF-8, so the fonts get a matching conversion along with the
    // language.
    FontManager::SetLanguage("de", std::make_shared<TextConversion>("UTF-8"));
    // Fetched after the language change, as that can give the row another face and so another
    // font.
    Font* font = FontManager::GetFont(6);
    font->DrawTextLines(450, y, 1.0f, 1.0f, 0xFFFFDD44, TranslateText("Are you sure you want to supernova?"),
                        kTextCentre | kTextHighlight);
    device->EndScene();
    const std::string path = std::string(FLIMBS_GAME_DIR) + "/font_sample.png";
    ASSERT_TRUE(DXManager::SurfaceToFile(DXManager::kFormatPng, nullptr, DXManager::GetBackBuffer(), path, 0));
    EXPECT_GT(y, 300);
}

TEST_F(FontManagerTest, LanguageChoosesTheFaceColumnAndConsoleFontIsRemade)
{
    // Row 4 has one face for English and another for German, while row 7, the console, keeps the
    // same face in both.
    EXPECT_EQ(FontManager::GetFont(4)->Face(), "Blessed");
    FontManager::SetLanguage("de", std::make_shared<TextConversion>());
    EXPECT_EQ(FontManager::Language(), "de");
    EXPECT_EQ(FontManager::GetFont(4)->Face(), "Arial");
    EXPECT_EQ(FontManager::GetFont(7)->Face(), "Lucida Console");
    // Still registered after the language change: the device loss reaches the new fonts.
    Font* game = FontManager::GetFont(6);
    ASSERT_GE(DXManager::ResetDevice(), 0);
    EXPECT_EQ(game->DeviceLossCount(), 1);

    FontManager::RecreateConsoleFont();
    Font* console = FontManager::GetFont(7);
    EXPECT_EQ(console->AtlasName(), "Lucida Console8-regular");
    // The console font of before has been through the reset above. A count of 0 therefore shows a
    // new object, not the old one built again.
    EXPECT_EQ(console->DeviceLossCount(), 0);
    EXPECT_TRUE(console->HasAtlas());

    // A name that is not a known language, here one shaped like a path, gives English.
    FontManager::SetLanguage("..\\..\\x", nullptr);
    EXPECT_EQ(FontManager::Language(), "en");
}

TEST_F(FontManagerTest, MissingFaceFallsBackOnlyWhenAllowed)
{
    Font missing("No Such Face Anywhere", 12, 0, 0, 0);
    // With false a missing face is an error. With true another face takes its place and the font
    // can be used.
    EXPECT_FALSE(missing.BuildAtlas(U"abc", false));
    EXPECT_TRUE(missing.BuildAtlas(U"abc", true));
    EXPECT_GT(missing.TextWidth("abc"), 0);
    // Code points the atlas lacks are measured and drawn as '?'.
    EXPECT_EQ(missing.TextWidth("\xE4\xB8\xAD"), missing.TextWidth("?"));
}

TEST(TextConversionTest, Utf8ToCodePointsWithBrokenBytes)
{
    TextConversion utf8;
    ASSERT_TRUE(utf8.IsValid());
    EXPECT_EQ(utf8.ToCodePoints("z\xC3\xBCnden"), U"z\u00FCnden");
    // 0xFF never occurs in UTF-8 and becomes one '?', after which reading goes on with "B". The
    // literal is split because the hex escape would otherwise take the B as another digit.
    EXPECT_EQ(utf8.ToCodePoints("A\xFF" "B"), U"A?B");
    // 0xC3 opens a sequence of two bytes. With the text ending there, the unfinished sequence
    // gives one '?'.
    EXPECT_EQ(utf8.ToCodePoints("cut \xC3"), U"cut ?");
    TextConversion latin1("ISO-8859-1");
    EXPECT_EQ(latin1.ToCodePoints("\xFC"), U"\u00FC");
    TextConversion unknown("NO-SUCH-CHARSET");
    EXPECT_FALSE(unknown.IsValid());
    // With an unknown character set ASCII still passes and each other byte becomes '?', so text
    // stays partly readable.
    EXPECT_EQ(unknown.ToCodePoints("a\xFC"), U"a?");
    // Converting into a string replaces what it held.
    for (TextConversion* conversion : {&utf8, &unknown}) {
        std::u32string out = U"left over";
        conversion->ToCodePoints("ab", out);
        EXPECT_EQ(out, U"ab");
    }
}

TEST_F(FontManagerTest, FontsGoWithTheDeviceAndAreMadeAgainOnTheNextOne)
{
    // A font made on one device must never draw through it once that device is shut down.
    FontManager::GetFont(6);
    // Shut down without ReleaseFonts and without a later FontManager::Start: the next GetFont has
    // to notice the new device by itself.
    DXManager::Shutdown();
    ASSERT_TRUE(window_.Create("Flimbs", {0, 0, kWidth, kHeight}));
    DXManager::Init(&window_, kWidth, kHeight);
    ClearScreen();
    DXManager::GetDevice()->BeginScene();
    FontManager::GetFont(6)->DrawTextTransformed(100, 100, 0xFFFFFFFF, "HIH", 0);
    DXManager::GetDevice()->EndScene();
    const Box ink = LitBox();
    EXPECT_GE(ink.left, 100);
    // An empty box has left at 320 and right at -1 and would pass the check above; this one
    // catches it.
    EXPECT_LT(ink.left, ink.right);
}

// At a fractional scale and a fractional position every glyph keeps its strokes: a one pixel
// stroke ("l", the bar of "+") lands on whole pixels instead of falling between them.
TEST_F(FontManagerTest, ThinStrokesShowAtEveryScaleAndPosition)
{
    // The right and bottom edges are not included, unlike those of Box.
    const auto brightestIn = [](int left, int top, int right, int bottom) {
        uint32_t best = 0;
        for (int py = top; py < bottom; ++py)
            for (int px = left; px < right; ++px)
                best = std::max(best, DXManager::GetBackBuffer()->ReadPixel(px, py) & 0xFF);
        return best;
    };
    DXManager::GetDevice()->BeginScene();
    for (const int fontId : {0, 6}) {
        Font* font = FontManager::GetFont(fontId);
        ASSERT_NE(font, nullptr);
        for (const float scale : {0.75f, 0.8f, 0.85f, 0.9f, 0.905f, 0.9375f, 1.25f}) {
            // The same fraction is added to x and y, so strokes in both directions are tried
            // between whole pixels.
            for (const float dx : {0.0f, 0.2f, 0.45f, 0.5f, 0.7f}) {
                SCOPED_TRACE(testing::Message() << "font " << fontId << " scale " << scale << " at +" << dx);
                ClearScreen();
                font->DrawTextLines(100.0f + dx, 100.0f + dx, scale, scale, 0xFFFFFFFF, "l");
                // A stroke spread over two pixel columns would leave each at about half
                // brightness, near 0x80, and fail here.
                EXPECT_GE(brightestIn(90, 90, 130, 150), 0xA0u) << "the \"l\" shows";
                ClearScreen();
                font->DrawTextLines(100.0f + dx, 100.0f + dx, scale, scale, 0xFFFFFFFF, "+");
                // The bar across: a row with three or more lit pixels; the bar down likewise.
                const Box box = LitBox();
                ASSERT_FALSE(box.Empty());
                int widestRow = 0, tallestColumn = 0;
                for (int py = box.top; py <= box.bottom; ++py) {
                    int lit = 0;
                    // Each comparison adds 0 or 1, so lit is the number of pixels in the row that
                    // are bright enough.
                    for (int px = box.left; px <= box.right; ++px)
                        lit += (DXManager::GetBackBuffer()->ReadPixel(px, py) & 0xFF) >= 0x60;
                    widestRow = std::max(widestRow, lit);
                }
                for (int px = box.left; px <= box.right; ++px) {
                    int lit = 0;
                    for (int py = box.top; py <= box.bottom; ++py)
                        lit += (DXManager::GetBackBuffer()->ReadPixel(px, py) & 0xFF) >= 0x60;
                    tallestColumn = std::max(tallestColumn, lit);
                }
                // Both directions are needed: if the bar across were lost, the bar down could
                // still light the tall column, but no row would reach three pixels.
                EXPECT_GE(widestRow, 3) << "the bar across the \"+\"";
                EXPECT_GE(tallestColumn, 3) << "the bar down the \"+\"";
            }
        }
    }
    DXManager::GetDevice()->EndScene();
}
