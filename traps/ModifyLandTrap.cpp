/*
 * Keeps the settings and target list of a trap that alters primitives, and carries them between
 * XML, memory, screen and state hash. Load fills the fields and makes a target for each readable
 * modify_prim child, looking its primitive up in ModifyLandPrimStore first, so that traps naming
 * one id can work on one shared object. Activate records a direction that MakeParticleRecord reads
 * afterwards. CopyKindFields shares the primitives with the source trap, and RemapLinks is the
 * step that gives a copy its own under new ids. Save, Load, CopyKindFields and HashState list
 * nearly the same fields, so a new field has to be weighed in all four.
 */
#include "traps/ModifyLandTrap.h"

#include "app/Log.h"
#include "app/SimMath.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "world/LevelDefaults.h"
#include "world/EditorOpen.h"
#include "media/AnimSurface.h"
#include "traps/DeviceDrawing.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"
#include "traps/TrapKindXml.h"
#include "world/ConsoleValues.h"
#include "world/Flimb.h"
#include "world/ParticleEmitters.h"
#include "world/PrimitiveCache.h"
#include "world/StateHash.h"

#include <libxml/tree.h>

#include <algorithm>

namespace {

// Built during static initialisation, so the kind and the lambda that makes an empty trap are
// handed over before main runs.
const TrapKindRegistration kModifyLandTrapRegistration(ModifyLandTrap::kKind,
                                         [] { return std::unique_ptr<Trap>(new ModifyLandTrap); });

// The largest trigger side a file may ask for (the landscape's largest side).
constexpr int32_t kLargestTrigger = 16384;

// Four decimals are kept, so a saved value comes back rounded: 0.12345 may differ in the last
// place, and a step of 0.00004 is written as 0.0000 and loads as zero.
void AppendFloat(xmlNode* node, const char* name, float value)
{
    AppendTrapChild(node, name, StringPrintf("%.4f", static_cast<double>(value)));
}

} // namespace

ModifyLandTrap::ModifyLandTrap() : Trap(kKind) {}

ModifyLandTrap::~ModifyLandTrap()
{
    // Drops only this trap's references; a primitive lives on while the store or another trap's
    // target still holds it.
    targets.clear();
}

// The cast is unchecked, so the source must be a ModifyLandTrap. A field left out here keeps the
// copy's own earlier value without any warning.
void ModifyLandTrap::CopyKindFields(const Trap& source)
{
    const auto& other = static_cast<const ModifyLandTrap&>(source);
    // Until RemapLinks swaps the pointer, a change to a primitive made through one trap shows in
    // the other as well.
    targets = other.targets; // records copied; the primitives shared
    trigger_width = other.trigger_width;
    trigger_hight = other.trigger_hight;
    atomizeMode = other.atomizeMode;
    explode_prim = other.explode_prim;
    x_final_scale = other.x_final_scale;
    x_delta = other.x_delta;
    y_final_scale = other.y_final_scale;
    y_delta = other.y_delta;
    rotation_final = other.rotation_final;
    x_final_pos = other.x_final_pos;
    y_final_pos = other.y_final_pos;
    rot_delta = other.rot_delta;
    x_pos_delta = other.x_pos_delta;
    y_pos_delta = other.y_pos_delta;
    mod_speed = other.mod_speed;
    liqx = other.liqx;
    liqy = other.liqy;
    writeover = other.writeover;
    relative = other.relative;
    infinite_rot = other.infinite_rot;
    x_center = other.x_center;
    y_center = other.y_center;
    active = other.active;
    can_push = other.can_push;
    can_trigger = other.can_trigger;
    custom_center = other.custom_center;
    no_rotate = other.no_rotate;
    restore_land = other.restore_land;
    oneshot = other.oneshot;
    mouseLink = other.mouseLink;
    forceAir = other.forceAir;
    can_crush = other.can_crush;
    platform = other.platform;
    activator_direction = other.activator_direction;
    load_mode = other.load_mode;
    show_prim_prediction = other.show_prim_prediction;
}

// The sides are clamped to 0..kLargestTrigger before any arithmetic, so a negative size gives an
// empty rectangle. Halving rounds down but the full width is added back: x = 10 and width 5 give
// left 8 and right 13, with the odd pixel on the right.
gfx::RECT ModifyLandTrap::GetBounds() const
{
    const int32_t w = std::clamp(trigger_width, 0, kLargestTrigger);
    const int32_t h = std::clamp(trigger_hight, 0, kLargestTrigger);
    const int32_t left = RoundToInt(x) - w / 2, top = RoundToInt(y) - h / 2;
    return gfx::RECT{left, top, left + w, top + h};
}

void ModifyLandTrap::Activate(Flimb* by)
{
    // A trap already running ignores further calls, so its direction and its prepared targets stay
    // as the first activation left them.
    if (active)
        return;
    active = 1;
    // Without a flimb the direction is 0. It is stored before PrepareTargets runs, so the
    // preparation already sees the new value.
    activator_direction = by ? by->gravity : 0;
    PrepareTargets(false);
}

// Clears the flag alone; targets and direction stay until the next Activate, which the cleared
// flag lets through again.
void ModifyLandTrap::Deactivate()
{
    active = 0;
}

// Fits a trap to new primitive ids and a shift of dx, dy. Absolute coordinates move with the
// shift, and each target whose id is in the pairs is pointed at the primitive of the new id.
void ModifyLandTrap::RemapLinks(const std::vector<TrapIdPair>& pairs, int32_t dx, int32_t dy)
{
    if (custom_center) {
        x_center += dx;
        y_center += dy;
    }
    // A relative final position is an offset and must not move. With dx = 100 an absolute
    // x_final_pos of 250 becomes 350, while a relative 250 stays 250.
    if (!relative) {
        x_final_pos += dx;
        y_final_pos += dy;
    }
    for (ModifyLandTarget& target : targets) {
        for (const TrapIdPair& pair : pairs) {
            if (static_cast<uint32_t>(target.prim_id) != pair.oldId)
                continue;
            target.prim_id = static_cast<int32_t>(pair.newId);
            // In the editor changing the id is enough, because Save there writes the primitive by
            // id and not from the target's record.
            if (!LevelEditorOpen()) {
                // The store is asked first so that several traps remapped to the same new id end
                // up sharing one primitive: the first makes it, the later ones find it.
                if (ModifiedPrimitivePtr stored = ModifyLandPrimStore::Find(pair.newId)) {
                    target.prim = stored;
                } else if (target.prim && target.prim->prim) {
                    // The old record may still be shared with the trap this one was copied from,
                    // so the new id and position go into a fresh record; changing it in place
                    // would move the source's primitive too.
                    std::unique_ptr<PrimitiveRecord> copy = CopyPrimitiveRecord(*target.prim->prim);
                    copy->id = pair.newId;
                    copy->posX += static_cast<float>(dx);
                    copy->posY += static_cast<float>(dy);
                    auto entered = std::make_shared<ModifiedPrimitive>(std::move(copy), target.prim->ImageName());
                    ModifyLandPrimStore::Add(entered);
                    target.prim = entered;
                }
            }
            // Stops at the first match so that a new id isn't taken for an old one. With pairs 5
            // to 8 and 8 to 12, target 5 must end as 8, not run on to 12.
            break;
        }
    }
    Trap::RemapLinks(pairs, dx, dy);
}

void ModifyLandTrap::Draw()
{
    const bool editor = LevelEditorOpen();
    // In the game the trigger area is a debugging aid: it shows only for traps that flimbs can
    // start, and only with one of the two console values set.
    if (!editor && (!can_trigger || !(ConsoleInt("god") || ConsoleInt("demigod"))))
        return;
    if (sprite) {
        WorldSheetDraw how;
        // Stretches one frame over the trigger area: width 200 with a 64 pixel frame gives 3.125.
        // The lower limit of 1 keeps an empty sheet from dividing by zero.
        how.scaleX = static_cast<float>(trigger_width) / static_cast<float>(std::max(1, sprite->frameWidth));
        how.scaleY = static_cast<float>(trigger_hight) / static_cast<float>(std::max(1, sprite->frameHeight));
        how.alpha = alpha;
        // In the editor the shade tells whether flimbs start it.
        if (editor)
            how.tint = can_trigger ? 0x808080u : 0x222222u;
        // Rounded the same way as in GetBounds, so the picture and the trigger rectangle share one
        // centre.
        DrawWorldSheet(sprite, static_cast<float>(RoundToInt(x)), static_cast<float>(RoundToInt(y)), how);
    }
    if (editor)
        DrawEditorOverlay();
}

void ModifyLandTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    if (!node)
        return;
    // The keys, odd spellings included, must match those in Load, since a key that isn't found
    // there falls back to the default without complaint.
    AppendKindChild(node, "trigger_width", trigger_width);
    AppendKindChild(node, "trigger_hight", trigger_hight);
    AppendKindChild(node, "atomizeMode", atomizeMode);
    AppendFloat(node, "x_final_scale", x_final_scale);
    AppendFloat(node, "y_final_scale", y_final_scale);
    AppendKindChild(node, "rotation_final", rotation_final);
    AppendFloat(node, "x_delta", x_delta);
    AppendFloat(node, "y_delta", y_delta);
    AppendFloat(node, "rot_delta", rot_delta);
    AppendKindChild(node, "mod_speed", mod_speed);
    AppendKindChild(node, "writeover", writeover);
    AppendKindChild(node, "x_final_pos", x_final_pos);
    AppendFloat(node, "x_pos_delta", x_pos_delta);
    AppendKindChild(node, "y_final_pos", y_final_pos);
    AppendFloat(node, "y_pos_delta", y_pos_delta);
    AppendKindChild(node, "can_trigger", can_trigger);
    AppendKindChild(node, "liqx", liqx);
    AppendKindChild(node, "liqy", liqy);
    AppendKindChild(node, "relative", relative);
    AppendKindChild(node, "infinite_rot", infinite_rot);
    AppendKindChild(node, "x_center", x_center);
    AppendKindChild(node, "y_center", y_center);
    AppendKindChild(node, "custom_center", custom_center);
    AppendKindChild(node, "explode_prim", explode_prim);
    AppendKindChild(node, "restore_land", restore_land);
    AppendKindChild(node, "oneshot", oneshot);
    AppendKindChild(node, "mouseLink", mouseLink);
    AppendKindChild(node, "no_rotate", no_rotate);
    AppendKindChild(node, "forceAir", forceAir);
    AppendKindChild(node, "can_crush", can_crush);
    AppendKindChild(node, "platform", platform);
    AppendKindChild(node, "can_push", can_push);
    // In the editor the primitive as the model holds it now; one that left the model goes.
    const bool editor = LevelEditorOpen();
    // Ids already written. Two targets with the same id yield a single modify_prim element, so the
    // second isn't there after a reload.
    std::vector<int32_t> written;
    for (const ModifyLandTarget& target : targets) {
        if (std::find(written.begin(), written.end(), target.prim_id) != written.end())
            continue;
        if (editor) {
            // The id is noted only when the primitive was really written.
            if (WriteEditorPrimitive(target.prim_id, node))
                written.push_back(target.prim_id);
            continue;
        }
        // Skipped before the id is noted, so a later target with the same id and a usable record
        // can still be written.
        if (!target.prim || !target.prim->prim)
            continue;
        written.push_back(target.prim_id);
        xmlNode* child = xmlNewChild(node, nullptr, reinterpret_cast<const xmlChar*>("modify_prim"), nullptr);
        WritePrimitiveRecord(*target.prim->prim, target.prim->ImageName(), child);
    }
}

void ModifyLandTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    if (!node)
        return;
    // Each reader tries the trap's node, then the defaults node, and ends at zero or false.
    auto readInt = [&](const char* key) { return XmlGetTagInt(node, key, defaults, 0); };
    auto readFloat = [&](const char* key) { return XmlGetTagFloat(node, key, defaults, 0.0f); };
    auto readBool = [&](const char* key) { return static_cast<uint8_t>(XmlGetTagBool(node, key, defaults) ? 1 : 0); };
    trigger_width = readInt("trigger_width");
    trigger_hight = readInt("trigger_hight");
    atomizeMode = readInt("atomizeMode");
    x_final_scale = readFloat("x_final_scale");
    y_final_scale = readFloat("y_final_scale");
    rotation_final = readInt("rotation_final");
    x_delta = readFloat("x_delta");
    y_delta = readFloat("y_delta");
    rot_delta = readFloat("rot_delta");
    mod_speed = readInt("mod_speed");
    writeover = readBool("writeover");
    x_final_pos = readInt("x_final_pos");
    x_pos_delta = readFloat("x_pos_delta");
    y_final_pos = readInt("y_final_pos");
    y_pos_delta = readFloat("y_pos_delta");
    can_trigger = readBool("can_trigger");
    liqx = readInt("liqx");
    liqy = readInt("liqy");
    relative = readBool("relative");
    infinite_rot = readBool("infinite_rot");
    x_center = readInt("x_center");
    y_center = readInt("y_center");
    custom_center = readBool("custom_center");
    explode_prim = readBool("explode_prim");
    restore_land = readBool("restore_land");
    oneshot = readBool("oneshot");
    mouseLink = readBool("mouseLink");
    no_rotate = readBool("no_rotate");
    forceAir = readBool("forceAir");
    can_crush = readBool("can_crush");
    platform = readBool("platform");
    can_push = readBool("can_push");
    // Files older than the atomize modes: -1 and the two flags it stood for.
    const bool liquidBash = readBool("liquid_bash") != 0;
    const bool addToLandscape = readBool("add_to_landscape") != 0;
    // Both flags set gives kAtomizeBridge, liquid_bash alone gives kAtomizeRender, and without
    // liquid_bash the other flag doesn't matter. Save then writes the resolved mode in place of
    // -1.
    if (atomizeMode == -1)
        atomizeMode = !liquidBash ? kAtomizeNone : (addToLandscape ? kAtomizeBridge : kAtomizeRender);
    // Zero, negative and absent speeds all become 1, so later code can count on a positive value.
    if (mod_speed < 1)
        mod_speed = 1;
    // A mouse-linked trap is treated as absolute whatever the file says, which also means that
    // RemapLinks shifts its final position.
    if (mouseLink)
        relative = 0;
    // The flag counts only together with a custom centre, so it is cleared here and need not be
    // tested against custom_center elsewhere.
    if (!custom_center)
        no_rotate = 0;

    // Loading into a trap that already has targets replaces them instead of adding to them.
    targets.clear();
    xmlNode* primDefaults = LevelDefaultsElement("primitives", "prim");
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || XmlName(child) != "modify_prim")
            continue;
        std::unique_ptr<PrimitiveRecord> read = ReadPrimitiveRecord(child, primDefaults);
        if (!read)
            continue;
        if (!IsPrimitiveNameAllowed(read->fileName))
            WriteLog("ModifyLand trap %u: primitive file [%.200s] lies outside the game's graphics; not stamped\n",
                     id, read->fileName.c_str());
        // Taken now because read may be moved into the new primitive below and is null after that.
        const uint32_t objectId = read->id;
        // A primitive already in the store wins over the record just read, which is then dropped,
        // so the target joins the shared object in its present state.
        ModifiedPrimitivePtr primitive = ModifyLandPrimStore::Find(objectId);
        if (!primitive) {
            primitive = std::make_shared<ModifiedPrimitive>(std::move(read));
            // Only a game load outside the editor publishes the primitive. In other cases it stays
            // private to this target, and two children with the same id get separate objects
            // unless the store already holds that id.
            if (!LevelEditorOpen() && load_mode == kLoadModeGame)
                ModifyLandPrimStore::Add(primitive);
        }
        ModifyLandTarget target;
        target.prim = primitive;
        target.prim_id = static_cast<int32_t>(objectId);
        targets.push_back(std::move(target));
    }
}

// Builds the emitter settings for one primitive; the caller owns the result and must expect null
// when atomizing is off. A burst starts at the primitive's centre and ignores the activator, while
// a spray passes zero coordinates and the stored direction.
std::unique_ptr<AreaEffectParams> ModifyLandTrap::MakeParticleRecord(const ModifiedPrimitive& primitive) const
{
    if (atomizeMode == kAtomizeNone)
        return nullptr;
    // Soil and bridge modes keep their particles (they land as terrain).
    const bool kept = atomizeMode == kAtomizeSoil || atomizeMode == kAtomizeBridge;
    if (explode_prim)
        return std::make_unique<AreaEffectParams>(EmitBurst, static_cast<float>(primitive.CentreX()),
                                                  static_cast<float>(primitive.CentreY()), 0.0f, 0.0f, 0.0f, 2,
                                                  liqx, liqy, kept);
    // The mask keeps the low byte only, so a direction of -1 goes out as 255.
    return std::make_unique<AreaEffectParams>(EmitSpray, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                              static_cast<uint8_t>(activator_direction & 0xFF), liqx, liqy, kept);
}

// Feeds the state to the hasher in a fixed order, which must be the same wherever hashes are
// compared. Nothing from the base class is added here.
void ModifyLandTrap::HashState(StateHasher& hasher) const
{
    // The count goes first, so lists of different length differ from the first value on.
    hasher.Add(static_cast<uint32_t>(targets.size()));
    for (const ModifyLandTarget& t : targets) {
        hasher.Add(t.prim_id);
        hasher.Add(t.final_x);
        hasher.Add(t.final_y);
        hasher.Add(t.final_rot);
        hasher.Add(t.step_x);
        hasher.Add(t.step_y);
        hasher.Add(t.step_rot);
        hasher.Add(t.final_scale_x);
        hasher.Add(t.final_scale_y);
        hasher.Add(t.orbit_angle);
        hasher.Add(t.orbit_radius);
        hasher.Add(t.center_x);
        hasher.Add(t.center_y);
        // A target without a primitive adds only its own fields. A primitive shared by two targets
        // is added once for each.
        if (t.prim && t.prim->prim) {
            const PrimitiveRecord& p = *t.prim->prim;
            hasher.Add(p.posX);
            hasher.Add(p.posY);
            hasher.Add(p.scaleX);
            hasher.Add(p.scaleY);
            hasher.Add(p.rotation);
            hasher.Add(t.prim->restoredBefore);
            hasher.Add(t.prim->firstBash);
        }
    }
    // The trap's own fields follow. load_mode and show_prim_prediction are left out, so traps that
    // differ only in those hash alike.
    hasher.Add(trigger_width);
    hasher.Add(trigger_hight);
    hasher.Add(atomizeMode);
    hasher.Add(explode_prim);
    hasher.Add(x_final_scale);
    hasher.Add(x_delta);
    hasher.Add(y_final_scale);
    hasher.Add(y_delta);
    hasher.Add(rotation_final);
    hasher.Add(x_final_pos);
    hasher.Add(y_final_pos);
    hasher.Add(rot_delta);
    hasher.Add(x_pos_delta);
    hasher.Add(y_pos_delta);
    hasher.Add(mod_speed);
    hasher.Add(liqx);
    hasher.Add(liqy);
    hasher.Add(writeover);
    hasher.Add(relative);
    hasher.Add(infinite_rot);
    hasher.Add(x_center);
    hasher.Add(y_center);
    hasher.Add(active);
    hasher.Add(can_push);
    hasher.Add(can_trigger);
    hasher.Add(custom_center);
    hasher.Add(no_rotate);
    hasher.Add(restore_land);
    hasher.Add(oneshot);
    hasher.Add(mouseLink);
    hasher.Add(forceAir);
    hasher.Add(can_crush);
    hasher.Add(platform);
    hasher.Add(activator_direction);
}
