/*
 * Turns flimbs to a new gravity by a list of up to four rules, in three forms: a ring, a
 * rectangular area or a pickup. Update collects the flimbs in contact and hands those without a
 * cooldown to OnFlimbContact, which finds the first fitting rule, moves or morphs the flimb and
 * notes its cooldown. The same rule arrays decide the ring's lights in Draw and the picture of a
 * pickup, so graphics are loaded again after the rules are read. A contact also starts a glow,
 * which Update raises and fades and DrawBack shows.
 */
#include "traps/AntiGravTrap.h"

#include "app/Random.h"
#include "app/SimMath.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "world/Directions.h"
#include "world/SimulationState.h"
#include "gui/ComboBox.h"
#include "gui/GuiDevice.h"
#include "gui/LayoutPanel.h"
#include "gui/ListBox.h"
#include "traps/EditorModel.h"
#include "world/EditorOpen.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "world/Flimb.h"
#include "world/StateHash.h"
#include "world/TrapSpecs.h"
#include "world/ViewServices.h"
#include "world/WorldState.h"

#include <libxml/tree.h>

#include <algorithm>

namespace {

const TrapKindRegistration kAntiGravTrapRegistration(AntiGravTrap::kKind,
                                         [] { return std::unique_ptr<Trap>(new AntiGravTrap()); });

// These values index kGravityAngle and kRuleTexts and are stored in rules and files, so the order
// of all three must stay in step.
enum : uint8_t { kPushDown = 0, kPushUp = 1, kPushLeft = 2, kPushRight = 3 };
// The flimb angle of each gravity direction.
constexpr int16_t kGravityAngle[4] = {0, 180, 270, 90};
const char* const kRuleTexts[5] = {"DOWN", "UP", "LEFT", "RIGHT", "ANY"};

bool IsDirection(int32_t value)
{
    // Rejects both an empty slot (-1) and "any" (4), which is valid as a rule's input but not as
    // its output.
    return value >= 0 && value <= 3;
}

// The quarter turns that reverse the walking direction.
bool ReversesWalk(uint8_t from, uint8_t to)
{
    // Only the pairs down/right and left/up, both ways. The other quarter turns and the half turns
    // keep the sign of the walk speed.
    return (from == kPushDown && to == kPushRight) || (from == kPushRight && to == kPushDown) || (from == kPushLeft && to == kPushUp) ||
           (from == kPushUp && to == kPushLeft);
}

// The turns after which a steered flimb's held key is taken again.
bool ResteersKeys(uint8_t from, uint8_t to)
{
    // The pairs of ReversesWalk plus the four half turns. Down to left, for example, is in neither
    // list, so the held key stays as it is.
    switch (from) {
    case kPushDown: return to == kPushRight || to == kPushUp;
    case kPushRight: return to == kPushDown || to == kPushLeft;
    case kPushLeft: return to == kPushUp || to == kPushRight;
    case kPushUp: return to == kPushLeft || to == kPushDown;
    default: return false;
    }
}

// The trap of the panel a button lies in.
AntiGravTrap* PanelTrap(Primitive* widget, LayoutPanel*& panel)
{
    // Climbs the parents to the nearest layout panel, whose ownerId names the trap. If the model
    // has no trap of that id, the trap being edited is taken when its id agrees. A trap of another
    // kind gives null, while the panel may still be set, so callers check both.
    panel = nullptr;
    for (Primitive* node = widget; node && !panel; node = node->parent)
        panel = dynamic_cast<LayoutPanel*>(node);
    if (!panel)
        return nullptr;
    Trap* trap = EditorModelTrap(panel->ownerId);
    if (!trap && Trap::EditedTrap() && Trap::EditedTrap()->id == panel->ownerId)
        trap = Trap::EditedTrap();
    return dynamic_cast<AntiGravTrap*>(trap);
}

// The scale against a 1024 x 768 screen, taken from the side that limits it: 1920 x 1080 is wider
// than 4:3 and gives 1080 / 768 = 1.41. Without a valid screen size it is 1.
float ScreenScaleFactor()
{
    const float w = static_cast<float>(GetScreenWidth()), h = static_cast<float>(GetScreenHeight());
    if (w <= 0.0f || h <= 0.0f)
        return 1.0f;
    return w * 3.0f >= h * 4.0f ? h / 768.0f : w / 1024.0f;
}

} // namespace

AntiGravTrap::AntiGravTrap() : Trap(kKind)
{
    animating = 1;
    sprite = nullptr;
}

AntiGravTrap::~AntiGravTrap()
{
    // The light and glow sheets belong to this class, so they are released here, before the base
    // destructor runs and can no longer reach this override.
    cooldowns.clear();
    AntiGravTrap::ReleaseGraphics();
}

gfx::RECT AntiGravTrap::AreaRect() const
{
    // Each half is cut to whole pixels, so a width of 65 reaches 32 to either side and covers 64.
    const int32_t px = TruncToInt(x), py = TruncToInt(y);
    return gfx::RECT{px - areaWidth / 2, py - areaHeight / 2, px + areaWidth / 2, py + areaHeight / 2};
}

gfx::RECT AntiGravTrap::GetBounds() const
{
    return useArea ? AreaRect() : Trap::GetBounds();
}

std::optional<FlimbList> AntiGravTrap::TestContact(Flimb* flimb, uint8_t filter, bool /*atPoint*/, int32_t /*px*/,
                                                   int32_t /*py*/, const gfx::RECT* /*area*/)
{
    // The caller's point and rectangle are ignored: the trap's own area or its own truncated
    // position decides, so each caller gets the same answer for the same trap.
    if (useArea) {
        const gfx::RECT area = AreaRect();
        return Trap::TestContact(flimb, filter, false, 0, 0, &area);
    }
    return Trap::TestContact(flimb, filter, true, TruncToInt(x), TruncToInt(y), nullptr);
}

void AntiGravTrap::Update()
{
    // Dropping the cooldowns while disabled lets the trap act on a flimb standing in it as soon as
    // it is enabled again.
    if (!enabled) {
        cooldowns.clear();
        return;
    }
    AdvanceFrame();
    if (auto touching = TestContact(nullptr, 1, false, 0, 0, nullptr)) {
        for (Flimb* flimb : *touching) {
            // A flimb still in contact only has its cooldown noted again. Without this, a pair of
            // rules such as DOWN => UP and UP => DOWN would keep turning it back and forth while
            // it stays.
            if (HasCooldown(flimb))
                NoteCooldown(flimb);
            else
                OnFlimbContact(flimb);
        }
    }
    ExpireCooldowns(10);
    // After a contact sets 35, the same update already raises it to 80, then 125, 170, 215 and
    // 255. From there it falls by 35 an update, 220, 185 and so on to 0, where the clamp holds it.
    if (glowAlpha > 254)
        glowRising = 0;
    if (glowAlpha >= 0)
        glowAlpha = std::clamp(glowAlpha + (glowRising ? 45 : -35), 0, 255);
}

void AntiGravTrap::Reanchor(Flimb& flimb, uint8_t from, uint8_t to)
{
    // h is half the scaled height, so 2 * h carries the flimb its full height away from its old
    // floor. A half turn does this for every type, a quarter turn moves only a Spin, which also
    // shifts sideways by three quarters of its height. With height 20 and scale 1, a Spin going
    // from down to left moves 20 up and 15 left.
    const int32_t h = RoundToInt(static_cast<float>(flimb.Layout().height) * flimb.scale * 0.5f);
    const int32_t side = RoundToInt(1.5f * static_cast<float>(h));
    const bool spin = flimb.type == kSpin;
    int32_t nx = flimb.x, ny = flimb.y;
    switch (from) {
    case kPushDown:
        if (to == kPushUp) {
            ny -= 2 * h;
        } else if (spin) {
            ny -= 2 * h;
            nx += to == kPushLeft ? -side : side;
        }
        break;
    case kPushUp:
        if (to == kPushDown) {
            ny += 2 * h;
        } else if (spin) {
            ny += 2 * h;
            nx += to == kPushLeft ? -side : side;
        }
        break;
    case kPushLeft:
        if (to == kPushRight) {
            nx += 2 * h;
        } else if (spin) {
            nx += 2 * h;
            ny += to == kPushDown ? side : -side;
        }
        break;
    case kPushRight:
        if (to == kPushLeft) {
            nx -= 2 * h;
        } else if (spin) {
            nx -= 2 * h;
            ny += to == kPushDown ? side : -side;
        }
        break;
    default:
        break;
    }
    // Clamped while still 32 bits wide, so a flimb near the limit of the 16-bit position stops
    // there instead of wrapping to the far side.
    flimb.x = static_cast<int16_t>(std::clamp(nx, INT16_MIN + 0, INT16_MAX + 0));
    flimb.y = static_cast<int16_t>(std::clamp(ny, INT16_MIN + 0, INT16_MAX + 0));
}

void AntiGravTrap::OnFlimbContact(Flimb* flimb)
{
    // A flimb already playing the turn is left alone, otherwise a second contact would overwrite
    // the direction and target of the turn under way.
    if (!flimb || flimb->type == kGraviturn)
        return;
    // The Quantum Time preview's copy sees the rules as they stand: no random rewrite.
    const bool preview = IsPreviewFlimb(flimb);
    const bool quiet = (flimb->attributes & kAttrQuietEnd) != 0;
    const uint8_t from = flimb->gravity;
    int rule = -1;
    // The lowest matching slot wins. With DOWN => UP and ANY => DOWN, a falling-down flimb goes up
    // by slot 0, and one pulled up goes down by slot 1. Random outputs are drawn just for the
    // slots visited, so the number of SimRand calls depends on where the search stops, and
    // changing the loop changes the simulation's random sequence.
    for (int slot = 0; slot < 4 && rule < 0; ++slot) {
        if (randomGravity && !preview)
            newGravity[static_cast<size_t>(slot)] = SimRand() % 4;
        const int32_t input = oldGravity[static_cast<size_t>(slot)];
        const int32_t output = newGravity[static_cast<size_t>(slot)];
        // A rule leading to the present direction is passed over and the search goes on. An empty
        // slot cannot match even with a random output, since its input of -1 is neither a
        // direction nor "any".
        if (IsDirection(output) && from != output && (from == input || input == kAny))
            rule = slot;
    }
    if (rule < 0)
        return;
    const uint8_t to = static_cast<uint8_t>(newGravity[static_cast<size_t>(rule)]);

    if (!pickup_mode) {
        // Puff and Spin keep their type and are just moved. Any other flimb becomes a Graviturn,
        // whose angle and counter hold the old direction while gravity below takes the new one.
        if (flimb->type == kPuff || flimb->type == kSpin) {
            Reanchor(*flimb, from, to);
        } else {
            flimb->SetType(kGraviturn, false, 0);
            flimb->angle = from < 4 ? kGravityAngle[from] : 0;
            flimb->counter = static_cast<int8_t>(from);
            // 20 pixels at scale 1, turned by the old direction, so the lift is away from the
            // floor the flimb stood on.
            int32_t dx = 0, dy = -TruncToInt(20.0f * flimb->scale);
            RotateVectorByDirection(from, dx, dy);
            flimb->x = static_cast<int16_t>(flimb->x + dx);
            flimb->y = static_cast<int16_t>(flimb->y + dy);
            // In an area the flimb turns where it is; at a ring its target is the ring's centre.
            if (useArea) {
                flimb->targetX = flimb->x;
                flimb->targetY = flimb->y;
            } else {
                flimb->targetX = static_cast<int16_t>(TruncToInt(x));
                flimb->targetY = static_cast<int16_t>(TruncToInt(y));
            }
        }
    }
    if (ReversesWalk(from, to))
        flimb->walkSpeed = static_cast<int8_t>(-flimb->walkSpeed);
    // A pickup leaves every flimb its type, so the move to the new gravity happens here at once,
    // with no turning animation.
    if (pickup_mode)
        Reanchor(*flimb, from, to);
    flimb->gravity = to;
    // The previous position follows the jump and the fall starts from zero, so nothing measured
    // under the old gravity carries over into the new one.
    flimb->prevX = flimb->x;
    flimb->prevY = flimb->y;
    flimb->fallDistance = 0;
    if (flimb->attributes & kAttrSteered) {
        // Swaps the held key between 1 and 2: a steered flimb holding 1 that goes from down to up
        // holds 2 afterwards. With no key held nothing is set.
        if (flimb->steerKeys != 0 && ResteersKeys(from, to))
            flimb->steerKeys = (flimb->steerKeys & 1) ? 2 : 1;
        flimb->flags2 &= static_cast<uint8_t>(~kFlimbJumping);
        flimb->jumpVX = 0;
        flimb->jumpVY = 0;
    }
    // Beyond this point the trap itself changes. Leaving here means a preview copy uses up no
    // pickup, starts no cooldown and fires no event.
    if (preview)
        return;
    NoteCooldown(flimb);
    // A flimb with the quiet attribute is turned and gets its cooldown, but causes no pickup use,
    // event, sound or glow.
    if (!quiet) {
        ConsumePickup();
        FireEvent(0, flimb, false);
        if (audible)
            PlayEffectAt(49, flimb->x, flimb->y);
        // The glow starts over only when dark or nearly so; at 150, say, a second flimb does not
        // make it drop back to 35.
        if (glowAlpha <= 55) {
            glowRising = 1;
            glowAlpha = 35;
        }
    }
}

void AntiGravTrap::Draw()
{
    if (useArea) {
        // The area has no picture in play; only the level editor shows it, as a tinted rectangle
        // with the trap's alpha in the colour's top byte.
        if (LevelEditorOpen()) {
            const gfx::RECT area = AreaRect();
            float left = static_cast<float>(area.left), top = static_cast<float>(area.top);
            float right = static_cast<float>(area.right), bottom = static_cast<float>(area.bottom);
            WorldToScreen(left, top);
            WorldToScreen(right, bottom);
            Draw2D::DrawFilledRect(std::min(left, right), std::min(top, bottom), std::max(left, right),
                                   std::max(top, bottom), (static_cast<uint32_t>(alpha) << 24) | 0xFFCCCCu);
        }
        return;
    }
    Trap::Draw();
    if (pickup_mode || !lightSheet || !sprite)
        return;
    // A triangle wave of 40 updates, 20 at counter 0 and 0 at counter 20. The alpha of 25 * u is
    // cut at 192, so the lights stay at full strength while u is 8 or more; at counter 13, u is 7
    // and the alpha 175.
    int32_t u = static_cast<int32_t>((World().clock.updateCounter + 20u) % 40u);
    if (u > 20)
        u = 40 - u;
    const float s = ScreenScaleFactor();
    const int32_t halfW = RoundToInt(static_cast<float>(sprite->frameWidth) / 2.0f);
    const int32_t halfH = RoundToInt(static_cast<float>(sprite->frameHeight) / 2.0f);
    const int32_t px = RoundToInt(x), py = RoundToInt(y);
    Draw2D::SignedAddScope signedAdd;
    SheetDraw how;
    how.scaleX = scale_x;
    how.scaleY = scale_y;
    how.colour = tint;
    how.alpha = static_cast<uint8_t>(std::min(25 * u, 192));
    constexpr float kHalfPi = 1.5707963705062866f;
    // One light per rule, at the edge its new gravity points to and turned to face it. Two rules
    // with the same output draw it twice in one place.
    for (int32_t output : newGravity) {
        if (!IsDirection(output))
            continue;
        int32_t lx = px, ly = py;
        switch (output) {
        case kPushDown: ly += halfH - RoundToInt(4.0f * s), how.radians = 0.0f; break;
        case kPushUp: ly += -halfH + RoundToInt(8.0f * s), how.radians = 2.0f * kHalfPi; break;
        case kPushLeft: lx += -halfW + RoundToInt(4.0f * s), how.radians = kHalfPi; break;
        default: lx += halfW - RoundToInt(4.0f * s), how.radians = 3.0f * kHalfPi; break;
        }
        DrawSheet(lightSheet, static_cast<float>(lx), static_cast<float>(ly), how);
    }
}

void AntiGravTrap::DrawBack()
{
    // Only a ring glows, and only between a contact and the end of the fade.
    if (useArea || pickup_mode || glowAlpha <= 0 || !glowSheet)
        return;
    SheetDraw how;
    how.scaleX = scale_x;
    how.scaleY = scale_y;
    how.radians = static_cast<float>(glowAlpha);
    how.colour = 0xFFFFFF;
    how.alpha = static_cast<uint8_t>(std::min(glowAlpha, 255));
    DrawSheet(glowSheet, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how);
}

std::string AntiGravTrap::RuleText(int32_t input, int32_t output)
{
    // Values outside 0..4 read as "?", so an empty slot does not reach past the table; 4 and 1
    // give "ANY => UP".
    auto text = [](int32_t v) { return v >= 0 && v <= 4 ? kRuleTexts[v] : "?"; };
    return StringPrintf("%s => %s", text(input), text(output));
}

void AntiGravTrap::AddRuleValues(int32_t input, int32_t output)
{
    for (size_t slot = 0; slot < 4; ++slot) {
        if (oldGravity[slot] == kEmpty) {
            oldGravity[slot] = input;
            newGravity[slot] = output;
            return;
        }
    }
    // With all slots taken, the last rule is replaced. Slots 0 to 2 keep their place, and with it
    // their precedence in OnFlimbContact.
    oldGravity[3] = input;
    newGravity[3] = output;
}

void AntiGravTrap::AddRule(Primitive* /*parent*/, Button* button)
{
    LayoutPanel* panel = nullptr;
    AntiGravTrap* trap = PanelTrap(button, panel);
    if (!trap || !panel)
        return;
    auto* input = dynamic_cast<ComboBox*>(panel->Find("old_gravity"));
    auto* output = dynamic_cast<ComboBox*>(panel->Find("new_gravity"));
    if (!input || !output)
        return;
    // The list positions are used directly as direction values, so the boxes must list them in the
    // order of kRuleTexts. A selection below 0 becomes DOWN, and "any" is allowed as input only.
    const int32_t in = std::clamp(input->GetSelection(), 0, 4), out = std::clamp(output->GetSelection(), 0, 3);
    trap->AddRuleValues(in, out);
    if (auto* list = dynamic_cast<ListBox*>(panel->Find("curr_gravity")))
        list->AddItem(RuleText(in, out));
}

void AntiGravTrap::ClearRules(Primitive* /*parent*/, Button* button)
{
    LayoutPanel* panel = nullptr;
    AntiGravTrap* trap = PanelTrap(button, panel);
    if (!trap || !panel)
        return;
    // With every input empty no rule can match, so the trap turns nobody until a rule is added.
    trap->oldGravity.fill(kEmpty);
    trap->newGravity.fill(kEmpty);
    if (auto* list = dynamic_cast<ListBox*>(panel->Find("curr_gravity")))
        list->Clear();
}

void AntiGravTrap::Save(xmlNode* node) const
{
    if (!node)
        return;
    Trap::Save(node);
    // Empty slots are written too, as -1, so each rule comes back in the same slot and the order
    // of precedence survives.
    for (size_t slot = 0; slot < 4; ++slot) {
        AppendTrapInt(node, StringPrintf("old_gravity%zu", slot).c_str(), oldGravity[slot]);
        AppendTrapInt(node, StringPrintf("new_gravity%zu", slot).c_str(), newGravity[slot]);
    }
    AppendTrapInt(node, "use_area", useArea ? 1 : 0);
    AppendTrapInt(node, "width", areaWidth);
    AppendTrapInt(node, "height", areaHeight);
    AppendTrapInt(node, "random_grav", randomGravity ? 1 : 0);
}

void AntiGravTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (!node)
        return;
    for (size_t slot = 0; slot < 4; ++slot) {
        oldGravity[slot] = XmlGetTagInt(node, StringPrintf("old_gravity%zu", slot).c_str(), defaults, kEmpty);
        newGravity[slot] = XmlGetTagInt(node, StringPrintf("new_gravity%zu", slot).c_str(), defaults, kEmpty);
    }
    useArea = XmlGetTagBool(node, "use_area", defaults) ? 1 : 0;
    // A missing size keeps the present one, and the clamp also applies to it.
    areaWidth = std::clamp(XmlGetTagInt(node, "width", defaults, areaWidth), 8, 4096);
    areaHeight = std::clamp(XmlGetTagInt(node, "height", defaults, areaHeight), 8, 4096);
    randomGravity = XmlGetTagBool(node, "random_grav", defaults) ? 1 : 0;
    // Older files hold one rule from any direction: the element itself, a child or an
    // attribute named "new_gravity".
    const char* legacy = nullptr;
    std::string legacyText;
    if (node->name && std::string(reinterpret_cast<const char*>(node->name)) == "new_gravity") {
        legacyText = XmlNodeText(node);
        legacy = legacyText.c_str();
    } else if (xmlNode* child = XmlGetChild(node->children, "new_gravity")) {
        legacyText = XmlNodeText(child);
        legacy = legacyText.c_str();
    } else if (xmlChar* attribute = xmlGetProp(node, reinterpret_cast<const xmlChar*>("new_gravity"))) {
        // The text is copied first because the attribute's buffer belongs to libxml2 and is freed
        // on the next line.
        legacyText = reinterpret_cast<const char*>(attribute);
        xmlFree(attribute);
        legacy = legacyText.c_str();
    }
    // Runs after the numbered slots are read, so the old form replaces slot 0. Text that is no
    // number gives 0, which is DOWN.
    if (legacy) {
        oldGravity[0] = kAny;
        newGravity[0] = std::atoi(legacy);
    }
    // LoadGraphics keeps a sheet that is already loaded, so without this a pickup would go on
    // showing the picture of its former rules.
    ReleaseGraphics();
    LoadGraphics();
}

std::string AntiGravTrap::PickupSheetName() const
{
    const char* suffix = floating_pickup ? "-float" : "";
    const std::string plain = StringPrintf("pickup-x%d%s", newGravity[0], suffix);
    if (oldGravity[0] == kAny)
        return plain;
    // A two-way picture needs the first two rules to undo each other; slots 2 and 3 play no part.
    // Otherwise the first rule's output names the sheet.
    if (oldGravity[0] != newGravity[1] || oldGravity[1] != newGravity[0])
        return plain;
    static const uint8_t kOpposite[4] = {kPushUp, kPushDown, kPushRight, kPushLeft};
    static const uint8_t kLeftPartner[4] = {kPushLeft, kPushRight, kPushUp, kPushDown};
    static const uint8_t kRightPartner[4] = {kPushRight, kPushLeft, kPushDown, kPushUp};
    // The pair is judged relative to the trap's own direction. Facing down, DOWN => LEFT with LEFT
    // => DOWN gives "pickup-dl"; facing up, the same picture stands for up and right. A pair
    // without the trap's direction, such as LEFT => RIGHT and back when facing down, falls through
    // to "pickup-x3".
    const uint8_t d = TrapGravityDirection(*this);
    auto isPair = [&](int32_t other) {
        return (oldGravity[0] == d && newGravity[0] == other) || (oldGravity[0] == other && newGravity[0] == d);
    };
    if (isPair(kOpposite[d]))
        return StringPrintf("pickup-ud%s", suffix);
    if (isPair(kLeftPartner[d]))
        return StringPrintf("pickup-dl%s", suffix);
    if (isPair(kRightPartner[d]))
        return StringPrintf("pickup-dr%s", suffix);
    return plain;
}

void AntiGravTrap::ReleaseGraphics()
{
    Trap::ReleaseGraphics();
    ReleaseSheet(lightSheet);
    ReleaseSheet(glowSheet);
}

void AntiGravTrap::LoadGraphics()
{
    if (pickup_mode) {
        // A pickup without a first rule has no picture to choose, so it stays without a sprite.
        if (sprite || newGravity[0] < 0)
            return;
        sprite = LoadTrapSprites(PickupSheetName().c_str(), kind);
        if (sprite && !LevelEditorOpen() && sprite->frameCount > 0)
            frame = static_cast<uint8_t>(DrawRand() % sprite->frameCount); // looks only
        return;
    }
    if (!sprite)
        sprite = LoadTrapSprites("ring", kind);
    if (!lightSheet)
        lightSheet = LoadTrapSprites("light", kind);
    if (!glowSheet)
        glowSheet = LoadTrapSprites("glow", kind);
}

void AntiGravTrap::HashState(StateHasher& hasher) const
{
    // The rules are part of the state because random gravity rewrites them during play. The sheets
    // are left out, being graphics only.
    for (size_t slot = 0; slot < 4; ++slot) {
        hasher.Add(oldGravity[slot]);
        hasher.Add(newGravity[slot]);
    }
    hasher.Add(areaWidth);
    hasher.Add(areaHeight);
    hasher.Add(useArea);
    hasher.Add(glowAlpha);
    hasher.Add(glowRising);
    hasher.Add(randomGravity);
}

void AntiGravTrap::CopyKindFields(const Trap& source)
{
    // The source must be of this kind, as the cast is unchecked. The sheet pointers are not
    // copied: each trap releases its own, and shared ones would be released twice.
    const auto& from = static_cast<const AntiGravTrap&>(source);
    oldGravity = from.oldGravity;
    newGravity = from.newGravity;
    areaWidth = from.areaWidth;
    areaHeight = from.areaHeight;
    useArea = from.useArea;
    glowAlpha = from.glowAlpha;
    glowRising = from.glowRising;
    randomGravity = from.randomGravity;
}
