#pragma once
// The play keys as the world's key table and the landscape reach them. The handlers live
// with the views (view/PlayKeys.h, view/LandscapeKeys.h), which install them when the
// library loads; without them a key does nothing.
class IInputDevice;

// The sound played where a selection moves away from.
constexpr int kFlimbSelectEffect = 13;

// The handlers of the key actions that act on the selected flimb or on the world's switches.
enum class PlayKey {
    kClob,
    kMold,
    kNova,
    kDrill,
    kGulp,
    kDoppel,
    kAtomize,
    kLop,
    kPuff,
    kSpin,
    kGulpUp,
    kWalk,
    kShowScores,
    kWalkLeft,
    kWalkRight,
    kJump,
    kLeftFlimb,
    kRightFlimb,
    kHideOwnTeam,
    kHideOtherTeams,
    kQuick,
    kFollowFlimb,
    kHoldBelt,
    kForceLeft,
    kForceRight,
    kCount
};

using PlayKeyHandler = void (*)(bool down);
using LandscapeKeyHandler = bool (*)(int key, int state, const IInputDevice* device);

struct PlayKeyHooks {
    PlayKeyHandler keys[static_cast<int>(PlayKey::kCount)] = {};
    // A key event that none of the landscape's children took; true when it was used.
    LandscapeKeyHandler landscapeKey = nullptr;
};

void SetPlayKeyHooks(const PlayKeyHooks& hooks);
const PlayKeyHooks& InstalledPlayKeyHooks();
// down = true on a press and false on a release.
void RunPlayKey(PlayKey key, bool down);
// False without the hook.
bool RunLandscapeKey(int key, int state, const IInputDevice* device);
