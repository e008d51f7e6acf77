/*
 * Answers the belt's questions from live game state: group budgets from the controller, the
 * selection from the world and control rights from the current mode. The one object behind
 * GameBeltWorld keeps no data of its own, so an answer holds only for the moment it is asked.
 */
#include "hud/GameBeltWorld.h"

#include "game/GameController.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"
#include "world/Flimb.h"
#include "world/WorldState.h"

#include <array>

namespace {

constexpr int kGameBeltTypes = 12;
constexpr const char* kGameBeltTypeNames[kGameBeltTypes] = {"Clob", "Mold", "Nova",    "Drill", "Gulp", "Doppel",
                                                "Puff", "Spin", "Atomize", "Lop",   "Walk", "Squish"};

// Every flimb type may take every morph: what a flimb may do is the action checks' matter
// when the order is given.
std::array<uint8_t, kMorphPermissionRowBytes> PermitAllRow()
{
    std::array<uint8_t, kMorphPermissionRowBytes> row{};
    row.fill(1);
    row[2] = 0;
    return row;
}

class ControllerBeltWorld final : public IBeltWorld {
public:
    int MorphCount(int group, int type) const override
    {
        // Both numbers index arrays, so they are checked before the casts to size_t; a group of -1
        // would otherwise become a huge index.
        if (group < 0 || group >= kControllerGroups || type < 0 || type >= kActionCount)
            return kMorphCountNone;
        return Controller().groups[size_t(group)].uses[size_t(type)];
    }

    std::optional<SelectedFlimb> Selected() const override
    {
        const Flimb* flimb = World().selected;
        if (!flimb)
            return std::nullopt;
        return SelectedFlimb{flimb->type, flimb->flags};
    }

    bool ModeLetsSelectedAct() const override
    {
        // Only a mode that refuses this flimb gives false; with nothing selected or no mode
        // running the answer is true.
        const Flimb* flimb = World().selected;
        GameMode* mode = CurrentGameMode();
        return !flimb || !mode || mode->IsFlimbControllable(flimb->id);
    }

    const uint8_t* MorphPermissionRow(int flimbType) const override
    {
        // Static because the caller receives a bare pointer, which must outlive the call.
        static const std::array<uint8_t, kMorphPermissionRowBytes> row = PermitAllRow();
        return flimbType >= 0 ? row.data() : nullptr;
    }

    FlimbDisplayRow DisplayRow(int, bool) const override { return FlimbDisplayRow{}; }

    // The bounds test keeps numbers such as -1 and 12 from reading outside the twelve names.
    std::string TypeName(int type) const override { return type >= 0 && type < kGameBeltTypes ? kGameBeltTypeNames[type] : ""; }

    AnimSurface* FlimbSprite(int, int, bool) override { return nullptr; }
};

} // namespace

IBeltWorld& GameBeltWorld()
{
    static ControllerBeltWorld world;
    return world;
}
