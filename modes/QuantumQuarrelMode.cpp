/*
 * Settles the fights of an elimination match and decides when it ends. OnFlimbEvent, OnBlast and
 * OnFlimbDied each search an area for victims, pass those not spared to Hurt one by one, and hand
 * the number of deaths to AfterAttack. Those two keep the per-group tallies that StartMatch clears
 * and that the end-of-match statistics and the state hash read. The two options decide who is
 * spared, and the panel, the XML and the change handler know them by the same two key names.
 */
#include "modes/QuantumQuarrelMode.h"

#include "app/LanguageTexts.h"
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

bool QuarrelInRange(int group)
{
    return group >= 0 && group < kGroupCount;
}

double DistanceBetween(float ax, float ay, float bx, float by)
{
    const double dx = double(ax) - double(bx), dy = double(ay) - double(by);
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

QuantumQuarrelMode::QuantumQuarrelMode()
{
    modeIndex = 3;
}

// Falls in a straight line from 3255 at the centre to 0 at 75: distance 25 gives 3255 - 1085 =
// 2170. Beyond the radius the result is negative and Hurt would add health, so callers test the
// distance first.
int32_t QuantumQuarrelMode::LopperDamage(double distance)
{
    return int32_t(std::lround(double(kLopperDamage) - distance * double(kLopperDamage) / double(kLopperRadius)));
}

// The same straight fall, starting from full health: radius 125 and distance 25 give 13023 -
// 2604.6, rounded to 10418.
int32_t QuantumQuarrelMode::NovaDamage(double distance, double radius)
{
    return int32_t(std::lround(double(kFullHealth) - distance * double(kFullHealth) / radius));
}

void QuantumQuarrelMode::StartMatch()
{
    GameMode::StartMatch();
    kills.fill(0);
    multiKills.fill(0);
}

bool QuantumQuarrelMode::IsMatchOver()
{
    if (resultCode != kResultRunning)
        return true;
    const MatchWorld& world = World();
    if (world.UpdateCounter() == 0)
        return false;
    // A group stays in play while it has flimbs live or still waiting. Zero groups left ends the
    // match as well as one, so it also stops when the last groups die together.
    int groupsLeft = 0;
    for (int g = 0; g < kGroupCount; ++g)
        if (MatchFigures::Waiting(world, g) > 0 || world.Tally(g).live > 0)
            ++groupsLeft;
    return groupsLeft <= 1;
}

void QuantumQuarrelMode::GameOver()
{
    if (resultCode != kResultRunning) {
        PublishResult();
        return;
    }
    MatchWorld& world = World();
    const std::vector<FlimbInfo> alive = world.Flimbs();
    // At most one group is left by now, so the first flimb names the winner; with an empty list it
    // is kNoGroup.
    const int winner = alive.empty() ? kNoGroup : alive.front().group;
    const bool won = winner == world.LocalGroup();
    if (world.IsMultiplayerMatch())
        world.SetMatchResult(won ? kResultWon : kResultLost);
    else
        world.SetMatchResult(won ? kResultSingleWon : kResultSingleLost);
    BaseGameOver();
}

bool QuantumQuarrelMode::Hurt(const FlimbInfo& victim, int32_t damage, int attackerGroup)
{
    MatchWorld& world = World();
    bool killed = false;
    // The comparison is strict, so damage equal to the remaining health kills. Ten clobbers of
    // 1302 leave a full-health flimb 13023 - 13020 = 3 points, and the eleventh kills it.
    if (victim.points > damage) {
        world.SetFlimbPoints(victim.id, victim.points - damage);
    } else {
        world.KillFlimb(victim.id);
        if (QuarrelInRange(attackerGroup))
            ++kills[size_t(attackerGroup)];
        killed = true;
    }
    // The label gives the damage as a share of full health, not of what the victim had left: 1302
    // shows as -10.0%. Damage that rounds to 0 at a blast's edge shows nothing.
    if (damage >= 1)
        Effects().ShowDamageLabel(victim.id,
                                  StringPrintf("-%.1f%%", double(damage) * 100.0 / double(kFullHealth)));
    return killed;
}

void QuantumQuarrelMode::AfterAttack(int killed, int attackerGroup)
{
    if (killed > 1 && QuarrelInRange(attackerGroup))
        ++multiKills[size_t(attackerGroup)];
    const MatchWorld& world = World();
    // The host alone sends the chat line, so the players do not get one copy from each machine.
    if (!world.IsHost() || !world.IsMultiplayerMatch())
        return;
    if (killed >= 10)
        Effects().SendChat(StringPrintf(TranslateText("LOOK OUT! %d flimbs were atomized all at once!").c_str(), killed));
    else if (killed >= 5)
        Effects().SendChat(StringPrintf(TranslateText("%d flimbs were just torn apart!").c_str(), killed));
}

void QuantumQuarrelMode::Clobber(const FlimbInfo& attacker)
{
    if (attacker.type == kFlimbTypeStunned)
        return;
    // The area is the attacker's rectangle drawn in by 8 on each side, so brushing edges is not a
    // hit: sides at 100 and 140 become 108 and 132.
    const std::vector<FlimbInfo> hit =
        World().FlimbsInArea(attacker.left + kClobberInset, attacker.top + kClobberInset,
                             attacker.right - kClobberInset, attacker.bottom - kClobberInset);
    int killed = 0;
    for (const FlimbInfo& victim : hit)
        if (victim.id != attacker.id && (friendlyFire || victim.group != attacker.group))
            killed += Hurt(victim, kClobberDamage, attacker.group) ? 1 : 0;
    AfterAttack(killed, attacker.group);
}

void QuantumQuarrelMode::OnFlimbEvent(int32_t flimbId, int flag, int)
{
    FlimbInfo attacker;
    if (flag || !World().FindRecord(flimbId, attacker))
        return;
    Clobber(attacker);
}

void QuantumQuarrelMode::OnBlast(int32_t sourceFlimbId, float x, float y, int kind)
{
    if (kind < kFirstLopperKind || kind > kLastLopperKind)
        return;
    const MatchWorld& world = World();
    FlimbInfo source;
    // A source without a record still does damage, but then neither option spares a victim and no
    // group is credited with the kills.
    const bool known = world.FindRecord(sourceFlimbId, source);
    const int attackerGroup = known ? source.group : kNoGroup;
    const std::vector<FlimbInfo> near =
        world.FlimbsInArea(x - kLopperRadius, y - kLopperRadius, x + kLopperRadius, y + kLopperRadius);
    int killed = 0;
    for (const FlimbInfo& victim : near) {
        // The source answers to selfHurt alone, so its id is tested before the group; otherwise
        // friendlyFire would decide for it too.
        if (known && victim.id == source.id) {
            if (!selfHurt)
                continue;
        } else if (known && victim.group == source.group && !friendlyFire) {
            continue;
        }
        if (victim.type == kFlimbTypeStunned)
            continue;
        float cx = 0.0f, cy = 0.0f;
        FlimbCentre(victim, cx, cy);
        // The search covers a square whose corners lie about 106 from the centre; the true
        // distance cuts it down to the circle of radius 75.
        const double distance = DistanceBetween(cx, cy, x, y);
        if (distance <= double(kLopperRadius))
            killed += Hurt(victim, LopperDamage(distance), attackerGroup) ? 1 : 0;
    }
    AfterAttack(killed, attackerGroup);
}

// The dead nova's record must still be found when this runs, since its place, size and group come
// from it. Unlike in OnBlast, stunned victims are not passed over.
void QuantumQuarrelMode::OnFlimbDied(int32_t flimbId)
{
    const MatchWorld& world = World();
    FlimbInfo nova;
    if (!world.FindRecord(flimbId, nova) || nova.type != kFlimbTypeNova)
        return;
    const bool big = (nova.marks & kFlimbMarkBig) != 0;
    const float radius = big ? kBigNovaRadius : kNovaRadius;
    float nx = 0.0f, ny = 0.0f;
    FlimbCentre(nova, nx, ny);
    const std::vector<FlimbInfo> near = world.FlimbsInArea(nx - radius, ny - radius, nx + radius, ny + radius);
    int killed = 0;
    for (const FlimbInfo& victim : near) {
        if (victim.id == nova.id || (victim.group == nova.group && !friendlyFire))
            continue;
        float cx = 0.0f, cy = 0.0f;
        FlimbCentre(victim, cx, cy);
        const double distance = DistanceBetween(cx, cy, nx, ny);
        // A big nova deals full health anywhere within 200, while an ordinary one weakens with
        // distance and reaches 0 at 125.
        if (distance <= double(radius))
            killed += Hurt(victim, big ? kFullHealth : NovaDamage(distance, radius), nova.group) ? 1 : 0;
    }
    AfterAttack(killed, nova.group);
}

GroupStats QuantumQuarrelMode::AddEndOfMatchStats(int group)
{
    const MatchWorld& world = World();
    GroupStats record(group);
    const bool multiplayer = world.IsMultiplayerMatch();
    if (!multiplayer)
        AppendQdotStat(record, QuarrelInRange(group) ? qdotCounts[size_t(group)] : 0, qdotTotal);
    AppendGameStat(record, world, freezeCount, group, kStatLost, true);
    AppendGameStat(record, world, freezeCount, group, kStatMorphs, true);
    record.rows.push_back(std::make_unique<GameStat>(kStatMelt, QuarrelInRange(group) ? kills[size_t(group)] : 0));
    if (multiplayer)
        record.rows.push_back(std::make_unique<GameStat>(kStatMulti, QuarrelInRange(group) ? multiKills[size_t(group)] : 0));
    AppendGameStat(record, world, freezeCount, group, kStatTime, true);
    return record;
}

void QuantumQuarrelMode::ApplyOptionChange(Primitive* control)
{
    if (!control || (control->name != "friendly_fire" && control->name != "self_hurt")) {
        GameMode::ApplyOptionChange(control);
        return;
    }
    (control->name == "friendly_fire" ? friendlyFire : selfHurt) = control->IsChecked();
    MatchEffects& effects = Effects();
    // With a game client present, a change goes out as the whole mode state, not as the single
    // option.
    if (effects.HasGameClient())
        effects.SendGameModeState(WriteModeStateDocument(*this));
}

void QuantumQuarrelMode::WriteOptions(xmlNode* node)
{
    GameMode::WriteOptions(node);
    if (!node)
        return;
    // ReadOptions looks for these same names, so a rename here must be made there too.
    XmlAddChildInt(node, "friendly_fire", friendlyFire ? 1 : 0);
    XmlAddChildInt(node, "self_hurt", selfHurt ? 1 : 0);
}

void QuantumQuarrelMode::ReadOptions(xmlNode* node, xmlNode* defaults)
{
    GameMode::ReadOptions(node, defaults);
    ReadOptionFlag(node, defaults, "friendly_fire", friendlyFire);
    ReadOptionFlag(node, defaults, "self_hurt", selfHurt);
}

std::unique_ptr<PrimContainer> QuantumQuarrelMode::BuildOptionsPanel(LayoutEngine*)
{
    ModeOptionsPanel built = BeginOptionsPanel();
    built.AddCheckBox("friendly_fire", "Friendly Fire", "If checked then you can hurt your own flimbs", friendlyFire);
    built.AddCheckBox("self_hurt", "Self Hurt", "If checked then flimb can hurt itself", selfHurt);
    return built.Finish();
}

std::string QuantumQuarrelMode::GetObjectiveText()
{
    std::string text = TranslateText("Eliminate all other flimbs using clobbers, loppers, and nova.");
    if (friendlyFire)
        text += TranslateText(" Friendly Fire On.");
    if (selfHurt)
        text += TranslateText(" Self Hurt On.");
    return text + GameMode::GetObjectiveText();
}

// The tallies go in with the options, so machines that disagree on one kill feed the hasher
// different values. Keep the order of the Add calls the same wherever hashes are compared.
void QuantumQuarrelMode::HashState(ModeStateHasher& hasher) const
{
    GameMode::HashState(hasher);
    hasher.Add(friendlyFire);
    hasher.Add(selfHurt);
    for (int32_t count : kills)
        hasher.Add(count);
    for (int32_t count : multiKills)
        hasher.Add(count);
}

bool QuantumQuarrelMode::IsOptionKey(const std::string& key) const
{
    return key == "friendly_fire" || key == "self_hurt" || GameMode::IsOptionKey(key);
}
