#pragma once
// The end of a multiplayer match, "MultiplayerEndOfMatchMenu" over the HUD: the expression
// picture and caption for the local player's outcome, one statistics box per group, and
// Play Again / Change Level (admin), Quit and Players (admin or host). It folds away to a
// "Restore" button and back.
#include "hud/QuitPrompt.h" // "Quit" here and "EXIT" in the lobby
#include "multiplayer/PreGameLobby.h"

#include <vector>

class Button;
struct ExpressionEntry;
struct GroupStats;

class MultiplayerEndOfMatchMenu : public ChatAwareWindow {
public:
    static constexpr const char* kName = "MultiplayerEndOfMatchMenu";

    // The result rows of the current game mode, in order.
    explicit MultiplayerEndOfMatchMenu(const std::vector<GroupStats>& results);

    // The table row for an outcome kind and category (kinds 5 and 6 at random, uniformly, on
    // the drawing generator).
    static const ExpressionEntry& PickExpression(int kind, int category);

    PrimContainer* ButtonRow() const { return buttons_; }

private:
    PrimContainer* buttons_ = nullptr;
};

// Over the HUD with the current game mode's results (null without the HUD).
MultiplayerEndOfMatchMenu* ShowEndOfMatchMenu();
void HideEndOfMatch(Primitive* control);
void RestoreEndOfMatch(Primitive* parent, Button* restore);
