/*
 * Changes which animation frame other traps show. Activate either does its work at once or, in
 * animate mode, only sets playing, currentFrame and nextStepTime. Update then compares the game
 * clock with nextStepTime and calls StepAnimation for the steps due, until StepAnimation clears
 * playing and raises event 0. Targets are held as ids and looked up at each use, so one that
 * cannot be found is passed over.
 */
#include "traps_flow/ModifyFrameTrap.h"

#include "app/XmlUtil.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps_flow/ScriptTargets.h"
#include "world/StateHash.h"
#include "world/WorldClock.h"

#include <libxml/tree.h>

#include <algorithm>

namespace {

constexpr int32_t kModifyFrameKind = ModifyFrameTrap::kKind;
constexpr int32_t kBackgroundKind = 34;
// More steps than one update can owe at 26 frames a second; a larger debt starts afresh.
constexpr int kMostStepsPerUpdate = 64;
const TrapKindRegistration kModifyFrameTrapRegistration(kModifyFrameKind, [] { return std::unique_ptr<Trap>(new ModifyFrameTrap); });

} // namespace

ModifyFrameTrap::ModifyFrameTrap() : Trap(kModifyFrameKind)
{
    LoadGraphics();
}

void ModifyFrameTrap::Activate(Flimb* /*by*/)
{
    // The loop walks a copy of the ids, so it stays valid even if raising an event changes
    // targets. A repeated id counts each time: listed twice, a trap in next-frame mode moves on
    // two frames. The goto, next and previous modes raise event 0 once per target found, not once
    // per activation.
    for (const uint32_t targetId : std::vector<uint32_t>(targets)) {
        Trap* target = FindScriptTarget(targetId);
        if (!target)
            continue;
        const int32_t count = SpriteFrameCount(*target);
        switch (mfmode) {
        case kGotoFrame:
            target->frame = static_cast<uint8_t>(WrapFrame(goto_frame, count));
            FireEvent(0, nullptr, false);
            break;
        case kNextFrame:
            target->frame = static_cast<uint8_t>(WrapFrame(int64_t(target->frame) + 1, count));
            FireEvent(0, nullptr, false);
            break;
        case kPrevFrame:
            target->frame = static_cast<uint8_t>(WrapFrame(int64_t(target->frame) - 1, count));
            FireEvent(0, nullptr, false);
            break;
        case kAnimate:
            // The first step comes with the next update.
            playing = true;
            // This state belongs to the trap, so a second target only sets it again, and
            // activating during an animation starts it over. With no target found nothing starts.
            currentFrame = start_frame;
            nextStepTime = double(CurrentGameTime()) + 1.0;
            break;
        case kSetImage:
            if (target->kind == kBackgroundKind)
                target->SetImage(image.c_str());
            break;
        default: break;
        }
    }
}

void ModifyFrameTrap::Update()
{
    if (!playing)
        return;
    // The floor of 1 guards against dividing by zero and against a negative period. At 10 fps the
    // period is 100 ms: with nextStepTime 101 and the clock at 350, the loop steps for 101, 201
    // and 301 and leaves 401 for a later update.
    const double period = 1000.0 / double(std::max(fps, 1));
    const double now = double(CurrentGameTime());
    int steps = 0;
    while (playing && now >= nextStepTime) {
        StepAnimation();
        nextStepTime += period;
        if (++steps >= kMostStepsPerUpdate) {
            nextStepTime = now + period;
            break;
        }
    }
}

void ModifyFrameTrap::StepAnimation()
{
    for (const uint32_t targetId : std::vector<uint32_t>(targets)) {
        Trap* target = FindScriptTarget(targetId);
        if (!target)
            continue;
        const int32_t count = SpriteFrameCount(*target);
        // Both ends at zero select the whole sheet. The result is stored, so with 8 frames
        // end_frame becomes 7 and stays 7 for later runs.
        if (start_frame == 0 && end_frame == 0)
            end_frame = count - 1;
        // Frames past the target's sheet wrap round it.
        target->frame = static_cast<uint8_t>(WrapFrame(currentFrame, count) & 0xFF);
        // The counter is the trap's own and moves on once for each target found. The run stops
        // before end_frame is shown: with one target, start 2 and end 5, the steps show 2, 3 and
        // 4.
        ++currentFrame;
        if (currentFrame == end_frame) {
            playing = false;
            // Every peer steps the same way, so the end event is raised locally.
            FireEvent(0, nullptr, false);
        }
    }
}

void ModifyFrameTrap::RemapLinks(const std::vector<TrapIdPair>& pairs, int32_t dx, int32_t dy)
{
    for (uint32_t& target : targets)
        target = RemapTrapId(target, pairs);
    Trap::RemapLinks(pairs, dx, dy);
}

void ModifyFrameTrap::Draw()
{
    DrawIconInEditor(*this);
}

void ModifyFrameTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    AppendTrapInt(node, "mfmode", mfmode);
    for (const uint32_t target : targets)
        AppendTrapInt(node, "target_trap_id", target);
    AppendTrapInt(node, "goto_frame", goto_frame);
    AppendTrapInt(node, "start_frame", start_frame);
    AppendTrapInt(node, "end_frame", end_frame);
    AppendTrapInt(node, "fps", fps);
    AppendTrapChild(node, "image", image);
}

void ModifyFrameTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    mfmode = XmlGetTagInt(node, "mfmode", defaults, mfmode);
    XmlGetTagText(node, "target_trap_id", defaults); // required: throws when missing
    goto_frame = XmlGetTagInt(node, "goto_frame", defaults, goto_frame);
    start_frame = XmlGetTagInt(node, "start_frame", defaults, start_frame);
    end_frame = XmlGetTagInt(node, "end_frame", defaults, end_frame);
    fps = XmlGetTagInt(node, "fps", defaults, fps);
    image = XmlGetTagText(node, "image", defaults);
    // Clearing first makes a repeated load replace the list instead of adding to it.
    targets.clear();
    for (xmlNode* child = node ? XmlChildren(node) : nullptr; child; child = XmlNext(child))
        if (XmlName(child) == "target_trap_id")
            targets.push_back(ParseTrapId(XmlNodeText(child)));
}

void ModifyFrameTrap::CopyKindFields(const Trap& source)
{
    // The cast is unchecked, so source must be a ModifyFrameTrap. Animation progress is copied
    // too, so a copy taken midway goes on from the same step.
    const auto& other = static_cast<const ModifyFrameTrap&>(source);
    targets = other.targets;
    image = other.image;
    mfmode = other.mfmode;
    goto_frame = other.goto_frame;
    start_frame = other.start_frame;
    end_frame = other.end_frame;
    fps = other.fps;
    playing = other.playing;
    currentFrame = other.currentFrame;
    nextStepTime = other.nextStepTime;
}

void ModifyFrameTrap::HashState(StateHasher& hasher) const
{
    hasher.Add(static_cast<uint32_t>(targets.size()));
    for (const uint32_t target : targets)
        hasher.Add(target);
    hasher.Add(mfmode);
    hasher.Add(goto_frame);
    hasher.Add(start_frame);
    hasher.Add(end_frame);
    hasher.Add(fps);
    hasher.Add(playing);
    hasher.Add(currentFrame);
    hasher.Add(nextStepTime);
}
