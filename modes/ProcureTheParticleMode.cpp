/*
 * Runs a match in which flimbs carry particles to a group's goal. Who carries what is held twice,
 * as a carrier flag on the flimb and as a carrier id on the particle, and the pickup, contact and
 * death handlers change both together. The world's events set winnerGroup or particleLost,
 * IsMatchOver reads them, and GameOver turns them into a result. The five options live in plain
 * bools that are reached by key through OptionField, so panel, file and change handling share one
 * table. Chat lines about multiplayer events come from the host, so that they appear once.
 */
#include "modes/ProcureTheParticleMode.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "gui/PrimContainer.h"
#include "modes/MatchEffects.h"
#include "modes/MatchOptions.h"
#include "modes/MatchWorld.h"
#include "modes/ModeOptionsPanel.h"
#include "modes/ModeStateHasher.h"

#include <cmath>

namespace {

// The key serves as the name in the option file and as the key given to the panel's check box;
// caption and tip are the texts shown.
struct ProcureOption {
    const char* key;
    const char* caption;
    const char* tip;
};

// In the order of the option block.
constexpr ProcureOption kOptions[] = {
    {"control_particle_flimb", "Allow control of particle carrier",
     "If unchecked then you can only explode particle carriers"},
    {"pass_particle", "Allow particle tunneling", "If checked then touching flimbs will pass off the particle"},
    {"allow_drop", "Allow particle dropping", "If unchecked then a new particle is reset when carrier dies"},
    {"intergroup", "Allow inter-group hand off", "If checked then any group can take other groups particle"},
    {"lose_particle", "Lost particle stays lost", "If checked then particles which fall of the map will not respawn"},
};

// Guards the per-group arrays: group ids can also be markers such as kNoGroup or kAllGroups, which
// are no index.
bool ProcureInRange(int group)
{
    return group >= 0 && group < kGroupCount;
}

} // namespace

ProcureTheParticleMode::ProcureTheParticleMode()
{
    modeIndex = 2;
}

// Pairs kOptions with the fields by position, so both lists must keep the same order and length.
// Callers that loop over kOptions dereference the result without a test, which holds as long as
// each key has its field.
bool* ProcureTheParticleMode::OptionField(const std::string& key)
{
    bool* fields[] = {&controlCarrier, &passByContact, &allowDrop, &interGroup, &loseParticle};
    for (size_t i = 0; i < std::size(kOptions); ++i)
        if (key == kOptions[i].key)
            return fields[i];
    return nullptr;
}

void ProcureTheParticleMode::StartMatch()
{
    // A winner or a lost particle left from the previous match would make IsMatchOver true at
    // once.
    winnerGroup = kNoGroup;
    particleLost = false;
    GameMode::StartMatch();
    pickups.fill(0);
    drops.fill(0);
}

bool ProcureTheParticleMode::IsMatchOver()
{
    return GameMode::IsMatchOver() || winnerGroup != kNoGroup || particleLost;
}

void ProcureTheParticleMode::UpdateMessages()
{
    GameMode::UpdateMessages();
    PassByContact();
}

// Runs on every peer and in every playback alike: who carries a particle is match state,
// so neither the local player's seat nor a replay may change it.
void ProcureTheParticleMode::PassByContact()
{
    if (!passByContact)
        return;
    MatchWorld& world = World();
    for (const FlimbInfo& listed : world.Flimbs()) {
        FlimbInfo carrier;
        // Reads the flimb again by id, because an earlier pass in this loop may have changed its
        // flags. A flimb that has just received a particle can therefore pass it on when its own
        // turn comes.
        if (!world.FindFlimb(listed.id, carrier) || !(carrier.flags & kFlimbFlagCarrier))
            continue;
        ParticleInfo particle;
        if (!MatchFigures::FindParticleOf(world, carrier.id, particle))
            continue;
        // Without interGroup the takers are limited to the carrier's group, not the particle's; a
        // particle of kAllGroups may go to anyone.
        const int filter = interGroup || particle.group == kAllGroups ? kAllGroups : carrier.group;
        // Other carriers are left out, so a flimb holds one particle at most by this route. The
        // reach is exclusive: with the carrier at x 100, a flimb at 105.9 takes the particle and
        // one at 106 does not.
        for (const FlimbInfo& candidate : world.FlimbsNear(carrier.x, carrier.y - kPassLookUp, filter)) {
            if (candidate.id == carrier.id || (candidate.flags & kFlimbFlagCarrier) || candidate.passCooldown > 0 ||
                std::fabs(candidate.x - carrier.x) >= kPassReach)
                continue;
            world.SetFlimbFlags(carrier.id, kFlimbFlagCarrier, false);
            world.SetFlimbFlags(carrier.id, kFlimbFlagOrderable, true);
            // Without the wait the two flimbs, still touching, would hand the particle back and
            // forth.
            world.SetPassCooldown(carrier.id, kPassCooldown);
            world.SetFlimbFlags(candidate.id, kFlimbFlagCarrier, true);
            // Has to follow the flags: FindParticleOf looks the particle up by its carrier, and a
            // flag without a matching particle is skipped above.
            world.SetParticleCarrier(particle.id, candidate.id);
            // One pass for each carrier; the particle is gone from it now.
            break;
        }
    }
}

void ProcureTheParticleMode::GameOver()
{
    // A result that is already set is published as it stands and not worked out again.
    if (resultCode != kResultRunning) {
        PublishResult();
        return;
    }
    MatchWorld& world = World();
    // A match that ended without this group as the winner, by time for example, counts as lost.
    const bool won = winnerGroup == world.LocalGroup();
    if (world.IsMultiplayerMatch())
        world.SetMatchResult(won ? kResultWon : kResultLost);
    else
        world.SetMatchResult(won && !(particleLost && loseParticle) ? kResultSingleWon : kResultSingleLost);
    BaseGameOver();
}

void ProcureTheParticleMode::OnGoalReached(int group, int32_t flimbId)
{
    MatchWorld& world = World();
    FlimbInfo flimb;
    // A flimb without a particle reaching the goal changes nothing.
    if (!world.FindFlimb(flimbId, flimb) || !(flimb.flags & kFlimbFlagCarrier) || !ProcureInRange(group))
        return;
    // Set on each peer, before the host test, since IsMatchOver and the result depend on it; the
    // rest is chat.
    winnerGroup = uint8_t(group);
    if (!world.IsHost() || !world.IsMultiplayerMatch())
        return;
    const std::string winner = world.GroupLabel(group);
    // The group that reached the goal may differ from the carrier's own, which makes it a theft in
    // the message.
    if (flimb.group == group)
        Effects().SendChat(StringPrintf(TranslateText("The %s group got their particle!").c_str(), winner.c_str()));
    else
        Effects().SendChat(StringPrintf(TranslateText("The %s group stole the %s group's particle!").c_str(),
                                        winner.c_str(), world.GroupLabel(flimb.group).c_str()));
}

void ProcureTheParticleMode::OnFlimbDied(int32_t flimbId)
{
    MatchWorld& world = World();
    FlimbInfo flimb;
    if (!world.FindRecord(flimbId, flimb) || !(flimb.flags & kFlimbFlagCarrier))
        return;
    ParticleInfo particle;
    if (MatchFigures::FindParticleOf(world, flimbId, particle)) {
        // Three outcomes: without allow_drop the particle returns to its home, with it the
        // particle lies where the carrier died, and for a carrier of type kFlimbTypeSplat its
        // place is not changed here. In each case it ends up without a carrier.
        if (!allowDrop)
            world.PlaceParticle(particle.id, particle.homeX, particle.homeY);
        else if (flimb.type != kFlimbTypeSplat)
            world.PlaceParticle(particle.id, flimb.x, flimb.y);
        world.SetParticleCarrier(particle.id, -1);
    } else {
        WriteLog("Dead flimb with null particle\n");
    }
    world.SetFlimbFlags(flimbId, kFlimbFlagCarrier, false);
    // Counts each carrier's death, also when the particle went home instead of dropping.
    if (ProcureInRange(flimb.group))
        ++drops[size_t(flimb.group)];
    if (world.IsHost() && world.IsMultiplayerMatch())
        Effects().SendChat(TranslateText("Particle has been dropped!"));
}

void ProcureTheParticleMode::OnPickup(int32_t trapId, int32_t flimbId)
{
    MatchWorld& world = World();
    FlimbInfo flimb;
    if (!world.FindFlimb(flimbId, flimb))
        return;
    // The trap's id is the particle's id.
    world.SetParticleCarrier(trapId, flimbId);
    world.SetFlimbFlags(flimbId, kFlimbFlagCarrier, true);
    // A carrier stops taking orders when controlCarrier is off, so a highlight on it is given up;
    // -1 highlights nothing.
    if (!controlCarrier && world.HighlightedFlimb() == flimbId)
        Effects().SendHighlight(-1);
    if (world.IsHost() && world.IsMultiplayerMatch())
        Effects().SendChat(TranslateText("Particle in possession!"));
    if (ProcureInRange(flimb.group))
        ++pickups[size_t(flimb.group)];
}

void ProcureTheParticleMode::OnObjectLost(int32_t trapId)
{
    MatchWorld& world = World();
    ParticleInfo particle;
    bool found = false;
    // Looks the id up among the particle traps, so the loss of another kind of object is ignored.
    for (const ParticleInfo& candidate : world.ParticleTraps())
        if (candidate.id == trapId) {
            particle = candidate;
            found = true;
        }
    if (!found)
        return;
    MatchEffects& effects = Effects();
    if (loseParticle) {
        // The carrier outlives its particle in the data, so its flag has to go too; otherwise it
        // would still count as a carrier at the goal.
        if (particle.carrierId >= 0)
            world.SetFlimbFlags(particle.carrierId, kFlimbFlagCarrier, false);
        world.SetParticleActive(trapId, false);
        // In single player one lost particle ends the match, even if the level has others. In
        // multiplayer play goes on.
        if (!world.IsMultiplayerMatch()) {
            particleLost = true;
            effects.SendChat(TranslateText("The particle was lost!"));
        } else if (world.IsHost()) {
            effects.SendChat(TranslateText("Particle was lost! It's gone forever!!"));
        }
        return;
    }
    if (world.IsHost())
        effects.SendChat(TranslateText("Particle has been reset!"));
    world.PlaceParticle(trapId, particle.homeX, particle.homeY);
}

GroupStats ProcureTheParticleMode::AddEndOfMatchStats(int group)
{
    const MatchWorld& world = World();
    GroupStats record(group);
    // The qdot row is for single player; a group out of range shows 0 there and in the drop row.
    if (!world.IsMultiplayerMatch())
        AppendQdotStat(record, ProcureInRange(group) ? qdotCounts[size_t(group)] : 0, qdotTotal);
    AppendGameStat(record, world, freezeCount, group, kStatLost, true);
    AppendGameStat(record, world, freezeCount, group, kStatMorphs, true);
    record.rows.push_back(std::make_unique<GameStat>(kStatDrop, ProcureInRange(group) ? drops[size_t(group)] : 0));
    AppendGameStat(record, world, freezeCount, group, kStatTime, true);
    return record;
}

bool ProcureTheParticleMode::IsFlimbControllable(int32_t flimbId)
{
    const MatchWorld& world = World();
    FlimbInfo flimb;
    if (!world.FindFlimb(flimbId, flimb))
        return false;
    // The override lets carriers through even with the option off, but the orderable flag below is
    // still required.
    if (!controlCarrier && (flimb.flags & kFlimbFlagCarrier) && !world.CarrierControlOverride())
        return false;
    return (flimb.flags & kFlimbFlagOrderable) != 0;
}

void ProcureTheParticleMode::ApplyOptionChange(Primitive* control)
{
    bool* field = control ? OptionField(control->name) : nullptr;
    // A control that is not one of the five options, or none at all, belongs to the base.
    if (!field) {
        GameMode::ApplyOptionChange(control);
        return;
    }
    *field = control->IsChecked();
    // Sends the whole mode state, not the single flag, and does so after the field is changed so
    // that the document holds the new value.
    MatchEffects& effects = Effects();
    if (effects.HasGameClient())
        effects.SendGameModeState(WriteModeStateDocument(*this));
}

void ProcureTheParticleMode::WriteOptions(xmlNode* node)
{
    GameMode::WriteOptions(node);
    if (!node)
        return;
    for (const ProcureOption& option : kOptions)
        XmlAddChildInt(node, option.key, *OptionField(option.key) ? 1 : 0);
}

void ProcureTheParticleMode::ReadOptions(xmlNode* node, xmlNode* defaults)
{
    GameMode::ReadOptions(node, defaults);
    for (const ProcureOption& option : kOptions)
        ReadOptionFlag(node, defaults, option.key, *OptionField(option.key));
}

std::unique_ptr<PrimContainer> ProcureTheParticleMode::BuildOptionsPanel(LayoutEngine*)
{
    ModeOptionsPanel built = BeginOptionsPanel();
    // The boxes start from the current fields and carry the option's key, by which
    // ApplyOptionChange finds the field again.
    for (const ProcureOption& option : kOptions)
        built.AddCheckBox(option.key, option.caption, option.tip, *OptionField(option.key));
    return built.Finish();
}

std::string ProcureTheParticleMode::GetObjectiveText()
{
    std::string text = TranslateText("Get any particle into your group's receptacle to win.");
    if (controlCarrier)
        text += TranslateText(" You CAN control the particle carrier.");
    if (passByContact)
        text += TranslateText(" Particle is passed by contact.");
    return text + GameMode::GetObjectiveText();
}

void ProcureTheParticleMode::HashState(ModeStateHasher& hasher) const
{
    GameMode::HashState(hasher);
    // Options and outcome go in with the counters, so peers that disagree on a rule or on the
    // winner feed the hasher different values.
    for (bool flag : {controlCarrier, passByContact, allowDrop, interGroup, loseParticle, particleLost})
        hasher.Add(flag);
    hasher.Add(winnerGroup);
    for (int32_t count : pickups)
        hasher.Add(count);
    for (int32_t count : drops)
        hasher.Add(count);
}

bool ProcureTheParticleMode::IsOptionKey(const std::string& key) const
{
    for (const ProcureOption& option : kOptions)
        if (key == option.key)
            return true;
    return GameMode::IsOptionKey(key);
}
