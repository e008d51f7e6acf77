#include "shell/PlayLayout.h"

#include "game/GameController.h"
#include "game/HudGameView.h"
#include "gui/Primitive.h"
#include "gui/UiScale.h"
#include "hud/FlimbsBelt.h"
#include "hud/HudWindow.h"
#include "world/Flimb.h"
#include "world/WorldState.h"

#include <cmath>
#include <string>

namespace {

const Primitive& TopOf(const Primitive& node)
{
    const Primitive* top = &node;
    while (top->parent)
        top = top->parent;
    return *top;
}

// `window`: the piece takes any press its window is given (the open belt does, before the
// rest of the HUD), so only another window's control can cover it.
DrawnControl Piece(std::string name, const Primitive& owner, float x, float y, float half, bool enabled,
                   bool window = false)
{
    DrawnControl piece;
    piece.window = "FLIMBS_HUD";
    piece.name = std::move(name);
    piece.left = int(std::floor(x - half));
    piece.top = int(std::floor(y - half));
    piece.right = int(std::ceil(x + half));
    piece.bottom = int(std::ceil(y + half));
    piece.enabled = enabled;
    // The game view and the belt are no widgets: a press that no control above them takes,
    // and that reaches no further than the containers holding them, is theirs.
    const Primitive* reached = PressTargetAt(int(x), int(y));
    piece.uncovered = !reached || owner.IsSelfOrAncestorOf(reached) || reached->IsSelfOrAncestorOf(&owner) ||
                      (window && &TopOf(*reached) == &TopOf(owner));
    return piece;
}

} // namespace

std::vector<DrawnControl> CollectPlayPieces()
{
    std::vector<DrawnControl> pieces;
    HudGameView* view = FindHudGameView();
    Primitive* panel = view ? view->Panel() : nullptr;
    const PlayerRecord* local = Controller().localPlayer;
    if (panel && panel->visible && local) {
        const FloatRect shown = view->VisibleRect();
        for (const Flimb& flimb : World()) {
            if ((flimb.flags & (kFlimbInWorld | kFlimbAlive)) != (kFlimbInWorld | kFlimbAlive) || flimb.group != local->group)
                continue;
            // A press picks the flimb nearest to its body's middle, 24 world pixels above its feet.
            const FloatPoint at = view->WorldToScreen(float(flimb.x), float(flimb.y) - 24.0f);
            if (at.x < shown.left || at.x >= shown.right || at.y < shown.top || at.y >= shown.bottom)
                continue;
            pieces.push_back(Piece("flimb." + std::to_string(flimb.id), *panel, at.x, at.y, 6.0f,
                                   FlimbsBelt::OffersAChoice(flimb)));
        }
    }
    if (const FlimbsBelt* belt = FindHudBelt(false))
        for (const FlimbsBelt::SlotSpot& spot : belt->SlotSpots())
            pieces.push_back(Piece(std::string("belt.") + spot.sprite, *belt, spot.x, spot.y, 10.0f * GetUiScale(),
                                   spot.available, true));
    return pieces;
}
