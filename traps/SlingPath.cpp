// The sling-shot's predicted path in the level editor: a dummy flimb outside the world is
// launched, falls and decays step by step, and is relaunched by the editor's sling-shots it
// meets (or finds straight below it along its gravity once it has stopped).
#include "traps/SlingShotTrap.h"

#include "app/SimMath.h"
#include "world/EditorOpen.h"
#include "traps/EditorModel.h"
#include "world/Flimb.h"

#include <cstdlib>
#include <limits>

namespace {

constexpr int32_t kFallPerStep = 6;

struct PathState {
    int32_t x = 0, y = 0;
    int32_t vx = 0, vy = 0;
};

bool Moving(const PathState& state)
{
    return std::abs(state.vx) >= 1 || std::abs(state.vy) >= 1;
}

// The editor's sling-shots in list order, this one left out until the dummy was relaunched.
template <class Visit>
void ForEachOtherSling(const SlingShotTrap& self, bool relaunched, Visit visit)
{
    for (const Trap* trap : EditorModelTraps()) {
        const auto* sling = dynamic_cast<const SlingShotTrap*>(trap);
        if (!sling || (sling == &self && !relaunched))
            continue;
        if (visit(*sling))
            return;
    }
}

// The dummy meets the sling: it takes its push and its place.
void Relaunch(const SlingShotTrap& sling, PathState& state)
{
    sling.ApplyMode(state.vx, state.vy);
    state.x = RoundToInt(sling.x);
    state.y = RoundToInt(sling.y);
}

// The nearest sling at or beyond the point along gravity within the dummy's span across it.
const SlingShotTrap* SlingAlongGravity(const SlingShotTrap& self, bool relaunched, const PathState& state,
                                       const gfx::RECT& body, int32_t gravity)
{
    const SlingShotTrap* best = nullptr;
    int32_t bestDistance = std::numeric_limits<int32_t>::max();
    ForEachOtherSling(self, relaunched, [&](const SlingShotTrap& sling) {
        const int32_t sx = RoundToInt(sling.x), sy = RoundToInt(sling.y);
        int32_t distance = -1;
        switch (gravity) {
        case 0:
            if (sx >= body.left && sx <= body.right && sy >= state.y)
                distance = sy - state.y;
            break;
        case 1:
            if (sx >= body.left && sx <= body.right && sy <= state.y)
                distance = state.y - sy;
            break;
        case 3:
            if (sy >= body.top && sy <= body.bottom && sx >= state.x)
                distance = sx - state.x;
            break;
        default:
            if (sy >= body.top && sy <= body.bottom && sx <= state.x)
                distance = state.x - sx;
            break;
        }
        if (distance >= 0 && distance < bestDistance) {
            bestDistance = distance;
            best = &sling;
        }
        return false;
    });
    return best;
}

} // namespace

void SlingShotTrap::PrepareDummy(Flimb& dummy) const
{
    dummy.Init();
    dummy.group = static_cast<uint8_t>(predictionGroup % 8);
    dummy.type = kFall;
    dummy.gravity = static_cast<uint8_t>(predictionGravity & 3);
    dummy.SetGroupAnimation(0, 0);
}

std::vector<std::pair<int32_t, int32_t>> SlingShotTrap::PredictPath(Flimb& dummy) const
{
    std::vector<std::pair<int32_t, int32_t>> points;
    const int32_t gravity = predictionGravity & 3;
    PathState state;
    state.x = RoundToInt(x);
    state.y = RoundToInt(y);
    LaunchVector(state.vx, state.vy);
    bool relaunched = false;
    auto placeDummy = [&dummy](const PathState& at) {
        dummy.x = dummy.prevX = static_cast<int16_t>(std::clamp(at.x, -32768, 32767));
        dummy.y = dummy.prevY = static_cast<int16_t>(std::clamp(at.y, -32768, 32767));
    };
    while (points.size() < static_cast<size_t>(kMostPathPoints) && Moving(state)) {
        points.emplace_back(state.x, state.y);
        // The step: the push, the fall, the decay (slower across gravity's axis).
        state.x += state.vx;
        state.y += state.vy;
        const bool vertical = gravity <= 1;
        if (vertical)
            state.y += gravity == 0 ? kFallPerStep : -kFallPerStep;
        else
            state.x += gravity == 3 ? kFallPerStep : -kFallPerStep;
        state.vx = state.vx * (vertical ? 9 : 8) / 10;
        state.vy = state.vy * (vertical ? 8 : 9) / 10;
        // Kept within the 16-bit range a flimb's place has; a path that far out ends.
        if (std::abs(state.x) > 32767 || std::abs(state.y) > 32767)
            break;
        placeDummy(state);
        const gfx::RECT body = dummy.GetCurrentSprite();
        bool met = false;
        ForEachOtherSling(*this, relaunched, [&](const SlingShotTrap& sling) {
            const int32_t sx = RoundToInt(sling.x), sy = RoundToInt(sling.y);
            if (sx < body.left || sx > body.right || sy < body.top || sy > body.bottom)
                return false;
            Relaunch(sling, state);
            met = true;
            return true;
        });
        if (met) {
            relaunched = true;
            continue;
        }
        if (!Moving(state)) {
            const SlingShotTrap* below = SlingAlongGravity(*this, relaunched, state, body, gravity);
            if (!below)
                break;
            Relaunch(*below, state);
            relaunched = true;
        }
    }
    return points;
}

void SlingShotTrap::DrawPredictedPath() const
{
    Flimb dummy;
    PrepareDummy(dummy);
    for (const auto& [px, py] : PredictPath(dummy)) {
        dummy.x = dummy.prevX = static_cast<int16_t>(px);
        dummy.y = dummy.prevY = static_cast<int16_t>(py);
        dummy.Draw();
    }
}
