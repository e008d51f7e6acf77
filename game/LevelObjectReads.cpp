/*
 * Turns a level file's XML elements into the values of primitives, flimbs and traps, and hands out
 * the ids that placed objects carry. A flimb is read in two stages: ReadLevelFlimbValues collects
 * wide values without touching the record, then ApplyLevelFlimbFields narrows them into it and
 * gives the raw group and gravity back, so that a caller can still reject them. Primitives are
 * read straight into their fields, and a trap reads its own tags through Load. The serial counter
 * is atomic and shared by the whole process, so builders on different threads do not draw the same
 * number before it wraps.
 */
#include "game/LevelObjectReads.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "traps/Trap.h"
#include "world/LevelDefaults.h"

#include <libxml/tree.h>

namespace {

constexpr uint8_t kStyleLight = 0x80;
constexpr uint8_t kStyleDark = 0x40;
constexpr uint8_t kStyleCaptureable = 0x04;

// An integer tag narrowed to 16 bits: beyond them the value stays as it was, with a log line.
int16_t ReadShort(xmlNode* element, const char* name, xmlNode* defaults, const char* secondName, int16_t current)
{
    const int32_t value = XmlGetTagInt(element, name, defaults, current, secondName);
    if (value < INT16_MIN || value > INT16_MAX) {
        WriteLog("WARNING: Tag [%s] value %d is out of range. Using %d\n", name, value, current);
        return current;
    }
    return static_cast<int16_t>(value);
}

// Halves runs of backslashes until no pair is left: four become two, then one. A single pass would
// leave a pair behind in longer runs, and each pass shortens the text, so the loop ends.
std::string SingleBackslashes(std::string text)
{
    while (text.find("\\\\") != std::string::npos)
        text = ReplaceAll(std::move(text), "\\\\", "\\");
    return text;
}

} // namespace

std::atomic<uint32_t>& LevelObjectSerials()
{
    static std::atomic<uint32_t> serials{0};
    return serials;
}

uint32_t TakeLevelObjectSerial()
{
    // The counter starts at 0, which is refused, so the first serial handed out is 1. The loop
    // also steps over the reserved values when the counter wraps.
    uint32_t id = 0;
    do
        id = LevelObjectSerials()++;
    while (id == 0 || id == 0x7FFFFFFFu || id == 0xFFFFFFFFu);
    return id;
}

uint32_t ReadLevelObjectId(xmlNode* element, uint32_t id)
{
    xmlNode* child = element ? XmlGetChild(element->children, "objectID") : nullptr;
    // Zero stands for "no id" here, so a missing tag and a written 0 both end in the caller's
    // `id`.
    const uint32_t value = child ? ParseLeadingUInt(XmlNodeText(child)) : 0;
    return value != 0 && value != 0x7FFFFFFFu && value != 0xFFFFFFFFu ? value : id;
}

int32_t ImpliedAlphaThreshold(uint32_t bashType)
{
    return bashType != 0 ? 128 : 0;
}

void ReadLevelPrimitiveFields(xmlNode* element, xmlNode* defaults, LevelPrimitiveFields& p)
{
    if (!defaults)
        defaults = LevelDefaultsElement("primitives", "prim");
    // A position missing from both element and defaults becomes 0, whereas alpha, scale and
    // rotation keep what the field already held.
    p.posX = static_cast<float>(XmlGetTagInt(element, "posX", defaults, 0, "x"));
    p.posY = static_cast<float>(XmlGetTagInt(element, "posY", defaults, 0, "y"));
    p.alpha = XmlGetTagInt(element, "alpha", defaults, p.alpha);
    p.scaleX = XmlGetTagFloatInRange(element, "scaleX", defaults, p.scaleX, -kMaxReadScale, kMaxReadScale, "scalex");
    p.scaleY = XmlGetTagFloatInRange(element, "scaleY", defaults, p.scaleY, -kMaxReadScale, kMaxReadScale, "scaley");
    p.rotation = XmlGetTagFloat(element, "rotation", defaults, p.rotation);
    p.tint = XmlGetTagUInt(element, "tint", defaults);
    // The test covers the whole 32-bit value, so 0xFFFFFFFF passes through unchanged.
    if (p.tint == 0xFFFFFFu || p.tint == 0x7F7F7Fu)
        p.tint = 0x808080u;
    p.bashType = XmlGetTagUInt(element, "bashtype", defaults, "type");
    p.landToBash = XmlGetTagUInt(element, "landtobash", defaults, "bashto");
    p.fileName = SingleBackslashes(XmlGetTagText(element, "filename", defaults, "file"));
    p.bashOnLoad = XmlGetTagBool(element, "bash_on_load", defaults) ? 1 : 0;
    p.highQuality = XmlGetTagBool(element, "high_quality", defaults) ? 1 : 0;
    p.alphaOpaque = XmlGetTagBool(element, "alpha_opaque", defaults) ? 1 : 0;
    p.crc = XmlGetTagUInt(element, "crc", defaults);
    p.mapOrder = XmlGetTagInt(element, "map_order", defaults, p.mapOrder);
    p.shadowMode = XmlGetTagBool(element, "shadow_mode", defaults) ? 1 : 0;
    p.noCache = XmlGetTagBool(element, "no_cache", defaults) ? 1 : 0;
    p.shadowVal = XmlGetTagInt(element, "shadow_val", defaults, p.shadowVal);
    p.alphaThreshold = XmlGetTagInt(element, "alpha_threshold", defaults, p.alphaThreshold);
    // Must follow the reads of "high_quality" and "bashtype", since it depends on both. Without
    // high quality an "alpha_threshold" tag is overruled: bash type 1 gives 128 and type 0 gives
    // 0, whatever the tag said.
    if (!p.highQuality)
        p.alphaThreshold = ImpliedAlphaThreshold(p.bashType);
    // The field is a bit mask. 214 is 0xD6, so 0x200D6 keeps its bits and adds bit 17; 6, 134 and
    // 198 are subsets of 0xD6 and widen to the same mask.
    if (p.landToBash == 6 || p.landToBash == 134 || p.landToBash == 198 || p.landToBash == 214)
        p.landToBash = 0x200D6u;
}

LevelFlimbFields ReadLevelFlimbValues(xmlNode* element, xmlNode* defaults, const Flimb& current)
{
    LevelFlimbFields v;
    v.x = ReadShort(element, "posX", defaults, "posx", current.x);
    v.y = ReadShort(element, "posY", defaults, "posy", current.y);
    v.scale = XmlGetTagFloatInRange(element, "scaleFactor", defaults, current.scale, kMinFlimbScale, kMaxFlimbScale,
                                    "scale");
    v.group = XmlGetTagInt(element, "group", defaults, current.group);
    v.type = Flimb::TypeFromName(XmlGetTagText(element, "type", defaults, "flimb_type"));
    v.step = XmlGetTagInt(element, "step", defaults, current.walkSpeed);
    v.gravity = XmlGetTagUInt(element, "gravity", defaults);
    v.light = XmlGetTagBool(element, "lightflimb", defaults);
    v.dark = XmlGetTagBool(element, "darkflimb", defaults);
    v.captureable = XmlGetTagBool(element, "captureable", defaults);
    v.ai = XmlGetTagInt(element, "ai", defaults, current.autoBehaviour);
    // The `defaults` test comes first, so without defaults the tag is not even looked at.
    v.autoExplode = defaults && XmlGetTagBool(element, "auto_explode", defaults);
    // A negative energy turns into a huge unsigned number here, and the cap in
    // ApplyLevelFlimbFields then makes it 13023: -1 becomes 4294967295, then 13023.
    v.energy = static_cast<uint32_t>(XmlGetTagInt(element, "energy", defaults, current.energy));
    return v;
}

void ApplyLevelFlimbFields(const LevelFlimbFields& v, Flimb& f, int32_t& readGroup, uint32_t& readGravity)
{
    f.x = v.x;
    f.y = v.y;
    f.prevX = f.x;
    f.prevY = f.y;
    f.scale = v.scale;
    readGroup = v.group;
    // A group outside a byte leaves the record's group as it was, so only readGroup tells the
    // caller that the file held a bad one.
    if (readGroup >= 0 && readGroup <= 255)
        f.group = static_cast<uint8_t>(readGroup);
    // The type as the record's own type change takes it (its counters and frame), quietly:
    // nothing sounds while a level is read.
    f.type = v.type;
    f.SetType(f.type, true);
    if (v.step >= INT8_MIN && v.step <= INT8_MAX)
        f.walkSpeed = static_cast<int8_t>(v.step);
    else
        WriteLog("WARNING: Tag [step] value %d is out of range. Using %d\n", v.step, f.walkSpeed);
    readGravity = v.gravity;
    if (readGravity <= 255)
        f.gravity = static_cast<uint8_t>(readGravity);
    // These flags only add bits; a false one does not clear a bit the record already has.
    if (v.light)
        f.attributes |= kStyleLight;
    if (v.dark)
        f.attributes |= kStyleDark;
    if (v.captureable)
        f.attributes |= kStyleCaptureable;
    // Only the low eight bits survive, so 257 is stored as 1. The auto-explode bit has to be set
    // after this assignment, which would otherwise overwrite it.
    f.autoBehaviour = static_cast<uint8_t>(v.ai);
    if (v.autoExplode)
        f.autoBehaviour |= 1;
    f.energy = static_cast<int32_t>(v.energy > 13023u ? 13023u : v.energy);
    if (f.type < kFlimbTypeCount)
        f.SetGroupAnimation(0, 0);
}

void ReadLevelFlimbFields(xmlNode* element, xmlNode* defaults, Flimb& f, int32_t& readGroup, uint32_t& readGravity)
{
    ApplyLevelFlimbFields(ReadLevelFlimbValues(element, defaults, f), f, readGroup, readGravity);
}

void ReadLevelTrapFields(xmlNode* element, xmlNode* defaults, Trap& trap, int32_t& mapOrder)
{
    if (!defaults)
        defaults = LevelDefaultsElement("traps", "trap");
    // Load runs on the caller's trap in place, with position and group still as the file gives
    // them; universe offsets and remapping are the caller's work.
    trap.Load(element, defaults, kTrapLoadAll);
    mapOrder = XmlGetTagInt(element, "map_order", defaults, mapOrder);
}
