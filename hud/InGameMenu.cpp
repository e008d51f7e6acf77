/*
 * Builds the HUD's sliding menu and runs its entries. OpenInGameMenu takes a snapshot of the
 * session, keeps the existing menu if its snapshot is equal or replaces it if not, and starts the
 * slide in. The constructor turns the rows chosen by InGameMenuEntries into buttons laid out from
 * left to right, closed by an end piece. Clicks run the free functions at the top, some of which
 * then close the menu. Outside clicks, pointer moves, Escape and Close all end in SetOpen(false),
 * which slides the menu away but keeps the object for the next opening.
 */
#include "hud/InGameMenu.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "gui/Animators.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "gui/VoiceBubble.h"
#include "gui/WindowList.h"
#include "hud/HudActions.h"
#include "hud/HudGame.h"
#include "hud/HudWindow.h"
#include "hud/QuitPrompt.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"
#include "platform/input/ScanCodes.h"
#include "session/SessionServices.h"

#include <algorithm>
#include <exception>

namespace {

constexpr int kQuantumLoopMode = 5;
constexpr float kOpenY = 52.0f;
constexpr uint32_t kDisabledRowColour = 0xFF808080;
constexpr uint8_t kDisabledRowAlpha = 110;

// Closes the menu that holds the button through its window's Close.
void CloseMenuOf(Button* button)
{
    // Walks up the parents to the nearest InGameMenu; a null button or one outside a menu does
    // nothing. Close starts a slide and destroys nothing, so the clicked button outlives its own
    // click handler.
    for (Primitive* walk = button ? button->parent : nullptr; walk; walk = walk->parent)
        if (auto* menu = dynamic_cast<InGameMenu*>(walk)) {
            menu->Close();
            return;
        }
}

void ShowSolution(Button*)
{
    HudGame& game = CurrentHudGame();
    game.ShowSolution(game.SolutionPath());
}

void LoadCheckpoint(Button* button)
{
    RestoreCheckpoint(button);
}

void NewLevel(Button* button)
{
    // Multiplayer picks a level in a window, other sessions go to the planet; the menu slides out
    // in both cases.
    if (CurrentHudGame().IsMultiplayer())
        ShowLevelChangeWindow();
    else
        CurrentHudGame().VisitPlanet();
    CloseMenuOf(button);
}

void Options(Button* button)
{
    // The callback finds the HUD again when it runs, since the HUD open now may be gone by then.
    CurrentHudGame().ShowOptions([] {
        if (HudWindow* hud = FindHud())
            hud->Refresh();
    });
    CloseMenuOf(button);
}

void TestMode(Button*)
{
    HudGame& game = CurrentHudGame();
    // The row is offered in an editor test, but the state is checked again at the click because
    // the menu may have been built earlier.
    if (!game.EditorTestPlay())
        return;
    game.PostNotice(game.ToggleEditorTestMode()
                        ? "Test mode ENABLED, press INSERT to create a flimb and hold CTRL to drag flimbs."
                        : "Test mode DISABLED.");
}

void Players(Button* button)
{
    CurrentHudGame().OpenAdminPlayersPanel();
    CloseMenuOf(button);
}

void Save(Button* button)
{
    HudGame& game = CurrentHudGame();
    // In mode 5 a warning replaces the save. Otherwise the notice appears when SaveRecording
    // reports success; a failed save posts nothing here. The menu closes in all three cases.
    if (game.ModeIndex() == kQuantumLoopMode) {
        game.ShowMessageBox("Warning",
                            "Cannot save during a Quantum Loop puzzle.  Solution will be auto-saved after end of puzzle.");
    } else if (game.SaveRecording()) {
        game.PostNotice(TranslateText("Game has been saved"));
    }
    CloseMenuOf(button);
}

// Leaving the level: the explicit "leave" of the game client's status signal.
void Exit(Button* pressed)
{
    // A match is left as its end screen's Quit leaves it: asked first when there are
    // players to drop or a server to leave.
    if (CurrentHudGame().IsMultiplayer())
        ShowQuitPrompt(pressed);
    else
        EmitLeave();
}

} // namespace

std::vector<InGameMenuEntry> InGameMenuEntries(const InGameMenuContext& c)
{
    // Columns A (multiplayer admin), B (multiplayer, not admin), S (any other session).
    struct Row {
        // The label has three uses: it is matched as text by the filters below, passed to the
        // translation and set as the button's name. Renaming a row means changing its filter too.
        const char* label;
        const char* icon;
        bool a, b, s;
        void (*action)(Button*);
    };
    // Table order is menu order. A multiplayer player who is not admin reads column b and gets
    // Options, Save and Exit, plus Test Mode in an editor test.
    static const Row kRows[] = {
        {"Show Solution", "icon_show_solution.png", false, false, true, ShowSolution},
        {"Load Checkpoint", "checkpoint_restore.png", false, false, true, LoadCheckpoint},
        {"Restart", "icon_play_again.png", true, false, true, [](Button*) { RestartLevel(); }},
        {"New Level", "icon_return.png", true, false, true, NewLevel},
        {"Options", "icon_options.png", true, true, true, Options},
        {"Test Mode", "icon_star.png", true, true, true, TestMode},
        {"Players", "icon_players.png", true, false, false, Players},
        {"Save", "icon_save.png", true, true, true, Save},
        {"Exit", "icon_exit.png", true, true, true, Exit},
    };
    std::vector<InGameMenuEntry> entries;
    for (const Row& row : kRows) {
        const std::string label = row.label;
        if (label == "Test Mode" && !c.editorTest)
            continue;
        if (label == "Show Solution" && !c.hasSolution)
            continue;
        if (label == "New Level" && c.editorTest)
            continue;
        // Offered where its action can work: single-player aid and a saved checkpoint.
        if (label == "Load Checkpoint" && (!c.hasCheckpoint || !c.singlePlayerAid))
            continue;
        // The admin flag counts in multiplayer alone; any other session reads column s whatever
        // its value.
        const bool offered = c.multiplayer ? (c.admin ? row.a : row.b) : row.s;
        if (!offered)
            continue;
        // The admin players panel belongs to the lobby's screens: greyed until they are there.
        const bool enabled = label != "Players" || c.playersPanel;
        // A Players row without its panel is still added, but disabled, unlike the filtered rows
        // above, which are left out.
        entries.push_back({row.label, row.icon, row.action, enabled});
    }
    return entries;
}

InGameMenuContext CurrentInGameMenuContext()
{
    // Collects every input of the row choice in one value. A new condition in InGameMenuEntries
    // belongs here as well, because OpenInGameMenu compares these values to decide whether the
    // menu is out of date.
    const HudGame& game = CurrentHudGame();
    InGameMenuContext c;
    c.multiplayer = game.IsMultiplayer();
    c.admin = game.IsAdmin();
    c.editorTest = game.EditorTestPlay();
    c.hasSolution = !game.SolutionPath().empty();
    c.hasCheckpoint = !game.Checkpoints(game.LevelName(true)).empty();
    GameMode* mode = CurrentGameMode();
    // Without a running mode this is false, which hides Load Checkpoint.
    c.singlePlayerAid = mode && mode->IsSinglePlayerAid();
    c.playersPanel = game.AdminPlayersPanelAvailable();
    return c;
}

// ---- InGameMenuButton

InGameMenuButton::InGameMenuButton(const std::string& label, const std::string& icon, bool end) : end_(end)
{
    SetCaption(label.c_str());
    SetFont(0, 0xFFFFFFFF, 0.6f);
    // The icon has to be set before SetMargins below, which keeps the margin that SetIcon left.
    if (!icon.empty())
        SetIcon(JoinImagePath(kFolder, icon), 1, 1, true);
    // The end piece uses its own pictures, such as menu-button-left-end.png.
    const char* suffix = end ? "-end.png" : ".png";
    left_ = ImageCache::GetImageFromParts(kFolder, std::string("menu-button-left") + suffix);
    middle_ = ImageCache::GetImageFromParts(kFolder, std::string("menu-button-mid") + suffix);
    right_ = ImageCache::GetImageFromParts(kFolder, std::string("menu-button-right") + suffix);
    // The icon's side keeps the margin the icon set; the caption ends 6 pixels before the
    // right edge.
    SetMargins(icon.empty() ? DesignUnitsX(4.0f) : kKeepCoordinate, kKeepCoordinate, DesignUnitsX(6.0f),
               kKeepCoordinate);
    tabStop = end ? 0 : 1;
}

InGameMenuButton::~InGameMenuButton()
{
    // Gives back the three images the constructor took from the cache.
    for (AnimSurface* image : {left_, middle_, right_})
        ImageCache::ReleaseImage(image);
}

bool InGameMenuButton::GetSize(float* width, float* height)
{
    float w = 0.0f, h = 0.0f;
    IconButton::GetSize(&w, &h);
    const float caption = ToVirtualX(WidgetTextWidth(fontId, text, textScale));
    // A caption wider than the base size widens the button, so long translations are not cut.
    w = std::max(w, caption);
    if (end_) { // the cap closing the row: as wide as its two end pictures, no slot of its own
        // Picture sizes count as pixels on a screen 768 high and grow with the height. At 1536 the
        // factor is 2, so end pictures 10 and 12 wide take 44 pixels before the change to virtual
        // units.
        const float heightScale = float(GetScreenHeight()) / 768.0f;
        float pixels = 0.0f;
        for (const AnimSurface* image : {left_, right_})
            pixels += image ? float(image->imageWidth) * heightScale : 0.0f;
        w = ToVirtualX(pixels);
    }
    if (width)
        *width = w;
    // The height is at least 32 pixels at 768, so 64 at 1536.
    if (height)
        *height = std::max(h, ToVirtualY(32.0f * float(GetScreenHeight()) / 768.0f));
    return true;
}

void InGameMenuButton::Draw()
{
    if (!visible || !highlight)
        return;
    // The state picks the picture's frame and is clamped to 0..2, so a larger state draws the last
    // frame. The end piece has a single frame.
    const int frame = end_ ? 0 : std::clamp(int(state), 0, 2);
    const float heightScale = float(GetScreenHeight()) / 768.0f;
    const auto piece = [&](const AnimSurface* image, float x, float width) {
        if (!image || image->imageHeight <= 0)
            return;
        const int frames = end_ ? 1 : 3;
        // Frames are stacked from top to bottom. In a picture 96 high each frame is 32, and state
        // 1 reads rows 32 to 64.
        const int fh = image->imageHeight / frames;
        const gfx::RECT source{0, frame * fh, image->imageWidth, frame * fh + fh};
        const gfx::D3DCOLOR colour = WithAlpha(0xFFFFFFFF, alpha);
        const gfx::D3DCOLOR colours[4] = {colour, colour, colour, colour};
        if (image->bitmap && image->bitmap->texture)
            Draw2D::DrawTexturedRect(image->bitmap->texture, &source, x, rect.top, x + width,
                                     rect.top + float(fh) * heightScale, colours);
    };
    const float leftWidth = left_ ? float(left_->imageWidth) * heightScale : 0.0f;
    const float rightWidth = right_ ? float(right_->imageWidth) * heightScale : 0.0f;
    piece(left_, rect.left, leftWidth);
    // The side pieces keep their scaled width and the middle stretches over the rest: a button 100
    // wide with sides of 10 gets a middle of 80. The lower limit of 0 avoids a negative width on a
    // very narrow button.
    piece(middle_, rect.left + leftWidth, std::max(0.0f, rect.right - rect.left - leftWidth - rightWidth));
    piece(right_, rect.right - rightWidth, rightWidth);
    if (!end_)
        IconButton::Draw();
}

// ---- InGameMenu

float InGameMenu::RightEdge()
{
    // The virtual screen is 1000 wide; the menu stops 27 design units short of its right side.
    return 1000.0f - DesignUnitsX(27.0f);
}

InGameMenu::InGameMenu(const InGameMenuContext& context) : context_(context)
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    float x = 0.0f, height = 0.0f;
    // Places a button at the running x, then moves x on by its width. Widths 50 and 60 and an end
    // piece of 10 land at 0, 50 and 110, and x ends at 120, the menu's width. The call order is
    // therefore the order on screen.
    const auto add = [&](std::unique_ptr<InGameMenuButton> button) {
        float w = 0.0f, h = 0.0f;
        button->GetSize(&w, &h);
        // Short captions still get a slot of 45 design units; the end piece keeps its natural
        // width.
        if (!button->IsEnd())
            w = std::max(w, DesignUnitsX(45.0f));
        button->SetSize(w, h);
        button->SetPosition(x, 0.0f);
        x += w;
        height = std::max(height, h);
        AddChild(button.release());
    };
    for (const InGameMenuEntry& entry : InGameMenuEntries(context)) {
        auto button = std::make_unique<InGameMenuButton>(TranslateText(entry.label), entry.icon, false);
        button->SetName(entry.label);
        button->secondId = -1;
        // The action is copied into the click handler because the entries are a temporary list
        // that dies with this loop.
        const auto action = entry.action;
        button->onClick = [action](Primitive*, Button* clicked) { action(clicked); };
        if (!entry.enabled) {
            button->enabled = 0;
            button->SetFont(0, kDisabledRowColour, 0.6f);
            button->alpha = kDisabledRowAlpha;
        }
        add(std::move(button));
    }
    // Added last so that it sits at the right end and its width is counted in SetSize below.
    add(std::make_unique<InGameMenuButton>("", "", true));
    SetSize(x, height);
    hAlign = kAlignRight;
    auto animator = std::make_unique<AnimatePosition>(this);
    // The plain pointer is taken before release() empties the unique_ptr; SetOpen uses it for both
    // slides.
    animator_ = animator.get();
    AddChild(animator.release());
    // Starts fully above the top edge, so the first opening has a distance to slide.
    SetPosition(RightEdge(), -height);
}

std::vector<std::string> InGameMenu::Labels() const
{
    std::vector<std::string> labels;
    // The children also include the animator and the end piece; both are left out.
    for (const Primitive* child : Children())
        if (const auto* button = dynamic_cast<const InGameMenuButton*>(child); button && !button->IsEnd())
            labels.push_back(button->name);
    return labels;
}

void InGameMenu::SetOpen(bool open)
{
    // Needed in both directions: an earlier slide out may have hidden the menu, and a closing menu
    // must stay visible while it moves.
    visible = 1;
    shown_ = open;
    if (open) {
        GetPointerPosition(&pointerX_, &pointerY_); // the press that opened it is no move
        // Clears the Hide left by an earlier closing. Without this, a menu reopened in the middle
        // of its slide out would vanish on arrival.
        animator_->endAction = AnimEndAction::None;
        animator_->Start(RightEdge(), kOpenY, kSlideMs);
        return;
    }
    animator_->endAction = AnimEndAction::Hide;
    animator_->Start(RightEdge(), -GetSizeVirtual().y, kSlideMs);
    // Clears the pointer mark, so further moves outside do not restart the slide from HitTest.
    open_ = false;
}

Primitive* InGameMenu::OnLeftButton(int x, int y, int phase)
{
    if (!PointInRect(x, y)) {
        // Only the press closes the menu; other phases outside it are ignored.
        if (phase == kPhaseDown)
            SetOpen(false);
        return nullptr;
    }
    return PrimContainer::OnLeftButton(x, y, phase);
}

Primitive* InGameMenu::HitTest(int x, int y)
{
    // Compared before the new position is stored. If the menu opens with the pointer at (900, 30),
    // a hit test there is no move. Going to (905, 40) inside the bar sets open_, and a later move
    // outside it starts the slide out.
    const bool moved = x != pointerX_ || y != pointerY_;
    pointerX_ = x;
    pointerY_ = y;
    if (PointInRect(x, y)) {
        if (moved)
            open_ = true;
        return PrimContainer::HitTest(x, y);
    }
    // Until the pointer has moved inside once, moves outside leave the menu alone, so it can be
    // reached from the button that opened it.
    if (open_ && moved)
        SetOpen(false);
    return nullptr;
}

int InGameMenu::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    // Non-zero is a key press. Escape starts the slide and the key still goes on to the base
    // class.
    if (value != 0 && code == kKeyEscape)
        SetOpen(false);
    return PrimContainer::OnKey(value, code, shift, device);
}

void InGameMenu::Close()
{
    SetOpen(false);
}

bool InGameMenuShown()
{
    HudWindow* hud = FindHud();
    PrimContainer* layer = hud ? hud->UpperLayer() : nullptr;
    // FindChild goes by name and the cast checks the type, so another primitive of that name
    // counts as no menu.
    const auto* menu = layer ? dynamic_cast<const InGameMenu*>(layer->FindChild(InGameMenu::kName)) : nullptr;
    return menu && menu->Shown();
}

void OpenInGameMenu(Primitive*)
{
    HudWindow* hud = FindHud();
    PrimContainer* layer = hud ? hud->UpperLayer() : nullptr;
    if (!layer)
        return;
    auto* menu = dynamic_cast<InGameMenu*>(layer->FindChild(InGameMenu::kName));
    const InGameMenuContext context = CurrentInGameMenuContext();
    // The rows are fixed at construction, so a changed context needs a new menu. A player who
    // becomes admin during a match, for example, gains Restart, New Level and Players.
    if (menu && !(menu->Context() == context)) {
        menu->Deactivate();
        menu = nullptr;
    }
    if (!menu) {
        // The layer receives the new menu as a plain pointer; nothing here deletes it.
        menu = new InGameMenu(context);
        layer->AddChild(menu);
    }
    menu->SetOpen(true);
}
