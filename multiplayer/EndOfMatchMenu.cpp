/*
 * Builds the window shown when a multiplayer match ends and lets it fold away and come back.
 * ShowEndOfMatchMenu collects the current mode's result rows and hands them to the constructor,
 * which places the outcome picture and caption on the left, the statistics boxes beside them and
 * the button row underneath. Positions run from top to bottom, since the row's place and the
 * frame's size depend on how large the boxes turn out. The buttons offered depend on the local
 * player's rights at the moment of building.
 */
#include "multiplayer/EndOfMatchMenu.h"

#include "app/LanguageTexts.h"
#include "game/GameController.h"
#include "world/GameHooks.h"
#include "gui/Animators.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FlimbsWindow.h"
#include "gui/Label.h"
#include "gui/MessageBox.h"
#include "gui/ScreenImage.h"
#include "gui/StretchGraphicButton.h"
#include "gui/UiScale.h"
#include "hud/EOMGroupStat.h"
#include "hud/EndOfMatchExpressions.h"
#include "hud/HudActions.h"
#include "hud/HudGame.h"
#include "hud/RestoreWatcher.h"
#include "modes/GameMode.h"
#include "modes/GameStat.h"
#include "modes/ModeServices.h"
#include "session/GameClient.h"
#include "world/Groups.h"

#include <algorithm>
#include <memory>

namespace {

constexpr float kMenuWidth = 760.0f;
constexpr int kCorralModeIndex = 0;
constexpr int kMultiplayerMatchType = 1;

int LocalColourGroup()
{
    const PlayerRecord* local = Controller().localPlayer;
    // Group 0's colour stands in when there is no local player or the group number is past the
    // controller's groups, so the picture path always gets a colour name.
    return local && local->group < kControllerGroups ? local->group : 0;
}

} // namespace

const ExpressionEntry& MultiplayerEndOfMatchMenu::PickExpression(int kind, int category)
{
    return ExpressionTable()[size_t(PickExpressionIndex(kind, category))];
}

MultiplayerEndOfMatchMenu::MultiplayerEndOfMatchMenu(const std::vector<GroupStats>& results)
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    popupEndsWalk_ = false;
    auto* frame = new FlimbsWindow;
    frame->SetName("eom_frame");
    AddChild(frame);

    const GameController& controller = Controller();
    // The controller's match result selects the kind of expression and the detail its category;
    // picture and caption come from the same row, so they match even when the row was drawn at
    // random.
    const ExpressionEntry& row = PickExpression(controller.matchResult, controller.matchResultDetail);
    auto* picture = new ScreenImage(ExpressionPicturePath(row, GroupColourName(LocalColourGroup())));
    picture->SetName("EXPRESSION");
    picture->SetPosition(10.0f, 10.0f);
    picture->SetSize(DesignUnitsX(144.0f), DesignUnitsY(144.0f));
    frame->AddChild(picture);
    auto* caption = new SimpleLabel(0, 0xFFFFFFFF, kLabelCentre, row.caption);
    caption->SetName("EXPRESSION_CAPTION");
    caption->SetPosition(10.0f, 16.0f + DesignUnitsY(144.0f));
    caption->SetSize(180.0f, 26.0f);
    frame->AddChild(caption);

    // One box per group result, top to bottom.
    const bool history = CurrentGameModeIndex() == kCorralModeIndex && controller.matchKind == kMultiplayerMatchType;
    // Both are frame coordinates, while boxes sit inside a column placed at (200, 10), hence the
    // subtractions below. With boxes 80 and 60 high, the first goes to 0 and y becomes 96, the
    // second goes to 86 and y becomes 162. The widest box decides the right edge.
    float y = 10.0f;
    float right = 200.0f;
    auto* column = new PrimContainer;
    column->SetName("STATS_COLUMN");
    column->SetPosition(200.0f, 10.0f);
    for (size_t i = 0; i < results.size(); ++i) {
        auto* box = new EOMGroupStat(results[i], i == 0, 0xffffffff, false, false, true, history);
        box->SetPosition(0.0f, y - 10.0f);
        column->AddChild(box);
        const FloatPoint size = box->GetSizeVirtual();
        y += size.y + 6.0f;
        right = std::max(right, 200.0f + size.x);
    }
    column->SetSize(right - 200.0f, y);
    frame->AddChild(column);

    buttons_ = new PrimContainer;
    buttons_->SetName("EOM_BUTTONS");
    // Read once: a player who gains or loses admin rights while the menu is open keeps the buttons
    // it was built with.
    const bool admin = LocalIsAdmin();
    std::vector<FlimbsButton2*> made;
    // Each button may carry an icon before its caption (a file of the button icons' folder).
    const auto add = [&](const char* text, const char* name, ButtonCallback onClick, const char* icon = nullptr) {
        auto* button = new FlimbsButton2(TranslateText(text));
        button->SetName(name);
        if (icon)
            button->SetIcon(std::string("Graphics\\Menu\\Eom\\ButtonIcons\\") + icon, 6.0f, 1.0f);
        button->onClick = std::move(onClick);
        buttons_->AddChild(button);
        made.push_back(button);
    };
    if (admin) {
        add("Play Again", "play_again", [](Primitive*, Button* button) {
            // The level is sent only while connected, but the window closes either way.
            if (ClientConnected())
                CurrentClient()->SendGameData(Controller().GetLevelName(true));
            if (auto* window = dynamic_cast<PrimContainer*>(button->FindOwningWindow()))
                window->Close();
        }, "play_again.png");
        add("Change Level", "change_level", [](Primitive*, Button*) { ShowLevelChangeWindow(); }, "return.png");
    }
    add("Quit", "quit", [](Primitive*, Button* button) { ShowQuitPrompt(button); }, "reset_icon.png");
    // A host who is not admin gets this button too, though not the two above.
    if (admin || HostsServer())
        add("Players", "eom_players", [](Primitive*, Button*) { OpenAdminPlayersPanel(); });
    // Buttons share the width of the widest caption, at least 120. Measured widths of 90, 140 and
    // 110 give three buttons of 140 at x = 0, 148 and 296, and x ends at 444, which includes one
    // trailing gap.
    float widest = 120.0f;
    for (FlimbsButton2* button : made) {
        float w = 0.0f, h = 0.0f;
        button->GetSize(&w, &h);
        widest = std::max(widest, w);
    }
    float x = 0.0f;
    for (FlimbsButton2* button : made) {
        button->SetPosition(x, 0.0f);
        button->SetSize(widest, 38.0f);
        x += widest + 8.0f;
    }
    buttons_->SetSize(x, 40.0f);
    // The row must clear both the boxes and the left side. The caption starts 16 below the
    // picture's height and is 26 high, so it ends at 42 plus that height, inside the 50 allowed
    // here.
    const float rowTop = std::max(y, 50.0f + DesignUnitsY(144.0f)) + 8.0f;
    buttons_->SetPosition(10.0f, rowTop);
    frame->AddChild(buttons_);
    auto* fade = new AnimateAlpha(buttons_);
    fade->Start(1, 1300, 0, 900);
    frame->AddChild(fade);

    auto* collapse = new CollapseCheckBox;
    collapse->SetName("eom_collapse");
    collapse->SetPosition(std::max(right, x) - 10.0f, 4.0f);
    collapse->onChange = [](Primitive*, Primitive* control) { HideEndOfMatch(control); };
    frame->AddChild(collapse);

    // The frame never gets narrower than the menu width, but grows when the boxes or the button
    // row need more.
    const float width = std::max({kMenuWidth, right + 20.0f, x + 20.0f});
    frame->SetSize(width, rowTop + 50.0f);
    SetSize(width, rowTop + 50.0f);
}

MultiplayerEndOfMatchMenu* ShowEndOfMatchMenu()
{
    std::vector<GroupStats> results;
    // Without a current mode the list stays empty and the menu opens with no statistics boxes.
    if (GameMode* mode = CurrentGameMode())
        results = mode->BuildResultTable();
    return static_cast<MultiplayerEndOfMatchMenu*>(
        PositionOverHud(std::make_unique<MultiplayerEndOfMatchMenu>(results), false));
}

void HideEndOfMatch(Primitive* control)
{
    HidePopupForRestore(nullptr, control);
}

void RestoreEndOfMatch(Primitive* parent, Button* restore)
{
    RestoreHiddenPopup(parent, restore);
}
