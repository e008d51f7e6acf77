/*
 * Gives the world code access to the one current simulation and answers common questions about its
 * session and players. The state is not owned here: SetSimulationState must install it before
 * anything calls Simulation, which dereferences the pointer unchecked. Positioned sounds, chat
 * lines and action counts also pass through here on their way to the sound manager, the message
 * list and the statistics.
 */
#include "world/SimulationState.h"

#include "app/Log.h"
#include "media/SoundManager.h"
#include "world/Flimb.h"
#include "world/ViewServices.h"

namespace {
SimulationState* g_simulation = nullptr;
} // namespace

SimulationState& Simulation()
{
    return *g_simulation;
}

void SetSimulationState(SimulationState* state)
{
    g_simulation = state;
}

namespace {
EffectAtObserver effectAtObserver = nullptr;
void* effectAtContext = nullptr;
} // namespace

void SetEffectAtObserver(EffectAtObserver observer, void* context)
{
    effectAtObserver = observer;
    effectAtContext = context;
}

namespace {
EffectAtListener effectAtListener = nullptr;
} // namespace

void SetEffectAtListener(EffectAtListener listener)
{
    effectAtListener = listener;
}

void SimulationState::PlayEffectAt(int soundId, int32_t x, int32_t y) const
{
    // Observer and listener hear of each effect, whether or not its point is in view.
    if (effectAtObserver)
        effectAtObserver(soundId, x, y, effectAtContext);
    if (effectAtListener)
        effectAtListener(soundId, x, y);
    const gfx::RECT& r = visibleRect;
    const float width = CurrentViewWidth();
    const float height = CurrentViewHeight();
    const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    // A view without a size also takes this path, which keeps the divisions below from dividing by
    // zero.
    if (inside || width <= 0.0f || height <= 0.0f) {
        soundManager.PlayEffect(soundId, 1.0f, true, 0.0f, 0.0f);
        return;
    }
    // Maps 0..width to -1..1 and 0..height to 1..-1, so y is turned over. In a view of 800 x 600,
    // the point (1200, 150) becomes (2, 0.5).
    soundManager.PlayEffect(soundId, 1.0f, false, 2.0f * static_cast<float>(x) / width - 1.0f,
                            1.0f - 2.0f * static_cast<float>(y) / height);
}

bool MatchFlagSet()
{
    return Simulation().sessionKind == kSessionNetworked;
}

bool IsPlaybackRunning()
{
    return Simulation().playbackRunning != 0;
}

void PostChatLine(const std::string& text, uint32_t)
{
    // The chat shows the line as a system line (the log keeps no colour); the log gets it too.
    Simulation().messages.Add(text, -1);
    WriteLog("%s\n", text.c_str());
}

PlayerRecord* FindPlayerByFlimb(uint32_t flimbId)
{
    // Players without a flimb of their own carry this value, so searching for it would return one
    // of them.
    if (flimbId == PlayerRecord::kNoOwnFlimb)
        return nullptr;
    for (const auto& player : Simulation().players)
        if (player && player->ownFlimbId == flimbId)
            return player.get();
    return nullptr;
}

bool LocalPlayerControls(uint8_t group)
{
    const PlayerRecord* local = Simulation().localPlayer;
    return local && group < 8 && local->control[group] != 0;
}

bool LocalPlayerIsSpectator()
{
    const PlayerRecord* local = Simulation().localPlayer;
    return local && local->spectator != 0;
}

void UseGroupAction(uint8_t action, const Flimb& flimb)
{
    // Both values index the tables below, so they are checked before either table is touched.
    if (action >= kActionCount || flimb.group >= kControllerGroups) {
        WriteLog("WARNING: action %d of group %d is outside the budget table; not counted\n", action, flimb.group);
        return;
    }
    SimulationState& simulation = Simulation();
    uint8_t& uses = simulation.groups[flimb.group].uses[action];
    // Only 1 to 198 count down: 0 cannot wrap round to 255, and 199 and above stay as they are.
    // The statistics rise in every case.
    if (uses >= 1 && uses <= 198)
        --uses;
    ++simulation.stats[flimb.group].actionCounts[action];
}
