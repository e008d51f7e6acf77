// The play keys and the landscape's leftover keys, installed for the world's key table and
// the landscape when the library loads.
#include "view/LandscapeKeys.h"
#include "view/PlayKeys.h"
#include "world/PlayKeyHooks.h"

namespace {

// Builds the whole table in a local and returns it by value, so it is installed complete in one
// call. A play key without a set line here keeps whatever PlayKeyHooks gives it by default.
PlayKeyHooks PlayKeyAnswers()
{
    PlayKeyHooks hooks;
    // The enumerator's integer value is the slot in hooks.keys, so setting the same key twice
    // would leave only the later handler.
    const auto set = [&hooks](PlayKey key, PlayKeyHandler handler) {
        hooks.keys[static_cast<int>(key)] = handler;
    };
    set(PlayKey::kClob, ClobKey);
    set(PlayKey::kMold, MoldKey);
    set(PlayKey::kNova, NovaKey);
    set(PlayKey::kDrill, DrillKey);
    set(PlayKey::kGulp, GulpKey);
    set(PlayKey::kDoppel, DoppelKey);
    set(PlayKey::kAtomize, AtomizeKey);
    set(PlayKey::kLop, LopKey);
    set(PlayKey::kPuff, PuffKey);
    set(PlayKey::kSpin, SpinKey);
    set(PlayKey::kGulpUp, GulpUpKey);
    set(PlayKey::kWalk, WalkKey);
    set(PlayKey::kShowScores, ShowScoresKey);
    set(PlayKey::kWalkLeft, WalkLeftKey);
    set(PlayKey::kWalkRight, WalkRightKey);
    set(PlayKey::kJump, JumpKey);
    set(PlayKey::kLeftFlimb, SelectFlimbLeft);
    set(PlayKey::kRightFlimb, SelectFlimbRight);
    set(PlayKey::kHideOwnTeam, HideOwnTeamKey);
    set(PlayKey::kHideOtherTeams, HideOtherTeamsKey);
    set(PlayKey::kQuick, QuickKey);
    set(PlayKey::kFollowFlimb, FollowFlimbKey);
    set(PlayKey::kHoldBelt, HoldBeltKey);
    set(PlayKey::kForceLeft, ForceLeftKey);
    set(PlayKey::kForceRight, ForceRightKey);
    hooks.landscapeKey = [](int key, int state, const IInputDevice* device) {
        return LandscapeOnKey(key, state, device);
    };
    return hooks;
}

// The constant exists for its initialiser: running the lambda during static initialisation
// installs the hooks without a call from elsewhere. Its value is not read, hence maybe_unused.
[[maybe_unused]] const bool kPlayKeysInstalled = [] {
    SetPlayKeyHooks(PlayKeyAnswers());
    return true;
}();

} // namespace
