/*
 * Turns a parsed level into plain records without making any world object. Each of the four
 * sections has its own reader, which gets the section and the matching element of the defaults
 * document. Flimbs and primitives are read into values, whereas traps and the groups' starts and
 * exits stay pointers into the two XML trees, so both trees must outlive the records. A group with
 * an unusable id or gravity is left out with a warning.
 */
#include "game/LevelDocument.h"

#include "app/GameException.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "game/LevelSections.h"
#include "world/Flimb.h"

#include <algorithm>

namespace {

xmlNode* DocumentSection(xmlNode* root, const char* name)
{
    return XmlGetChild(XmlChildren(root), name);
}

// The first `element` of a section of the defaults document.
xmlNode* SectionDefaults(xmlNode* defaultsRoot, const char* section, const char* element)
{
    return XmlGetChild(XmlChildren(DocumentSection(defaultsRoot, section)), element);
}

const char* GroupAttribute(const xmlNode* element, const xmlNode* defaults, const char* name)
{
    // The group's own attribute wins whenever it is present, even if its text turns out to be
    // unusable. Missing in both places, it throws and ends the whole read, while a bad value costs
    // only that group.
    const char* value = XmlGetAttrValue(element, name);
    if (!value)
        value = XmlGetAttrValue(defaults, name);
    if (!value)
        throw GameException("Attribute not found in original or in defaults");
    return value;
}

// A number of an old file's group ("mustsave", "numflimbs"): the group's own, else the
// defaults group's, else 0.
int32_t GroupNumber(xmlNode* group, xmlNode* defaults, const char* name)
{
    xmlNode* element = FindInsideSection(group, name);
    if (!element)
        element = FindInsideSection(defaults, name);
    int32_t value = 0;
    // Text that does not begin with a number counts as 0. The defaults are asked only when the
    // group lacks the element, not when its text is bad.
    if (element && !ParseLeadingInt(XmlNodeText(element), value))
        value = 0;
    return value;
}

// A level's flimbs are read over a record set up at (100, 100), facing right, without a type.
Flimb FlimbReadBase()
{
    Flimb base;
    base.Init();
    base.Setup(100, 100, 0, 0, kNoType, 0, kFlimbStartEnergy, 0, 1);
    return base;
}

void ReadDocumentFlimbs(LevelDocument& document, xmlNode* section, xmlNode* defaults)
{
    // One base record serves the whole section: each flimb is read against the same starting
    // values, not against the flimb before it.
    const Flimb base = FlimbReadBase();
    for (xmlNode* element : LevelSectionElements(section, "flimb"))
        document.flimbs.push_back({ReadLevelObjectId(element, 0), ReadLevelFlimbValues(element, defaults, base)});
}

void ReadDocumentGroups(LevelDocument& document, xmlNode* section, xmlNode* defaults, xmlNode* defaultsRoot)
{
    xmlNode* defaultStart = FindInsideSection(defaults, "start");
    xmlNode* defaultExit = FindInsideSection(defaults, "exit");
    // Each of the two falls back separately: if the defaults group has a "start" but no "exit",
    // only the exit uses the general trap defaults.
    if (!defaultStart || !defaultExit) {
        xmlNode* defaultTrap = SectionDefaults(defaultsRoot, "traps", "trap");
        defaultStart = defaultStart ? defaultStart : defaultTrap;
        defaultExit = defaultExit ? defaultExit : defaultTrap;
    }
    for (xmlNode* element : LevelSectionElements(section, "group")) {
        // All three attributes are fetched before any is checked, so a missing one throws even for
        // a group whose id would have had it skipped.
        const char* idText = GroupAttribute(element, defaults, "id");
        const char* gravityText = GroupAttribute(element, defaults, "group_gravity");
        const char* defaultText = GroupAttribute(element, defaults, "default_group");
        int32_t id = -1, gravity = -1, isDefault = 0;
        if (!ParseLeadingInt(idText, id) || id < 0 || id >= kLevelGroupCount) {
            document.warnings.push_back(StringPrintf("level group id [%s] is not a group slot; skipped", idText));
            continue;
        }
        if (!ParseLeadingInt(gravityText, gravity) || gravity < 0 || gravity > 3) {
            document.warnings.push_back(StringPrintf("level group %d has gravity [%s]; skipped", id, gravityText));
            continue;
        }
        LevelGroupRecord group;
        group.id = id;
        group.gravity = static_cast<uint8_t>(gravity);
        // The defaults are not asked here: the field stays unset when the group says nothing,
        // which is different from an explicit false.
        if (const char* available = XmlGetAttrValue(element, "available_group"))
            group.available = IsTrueText(available);
        // Only the number 1 marks the default group; 0, 2 or text without a number all give false.
        group.isDefault = ParseLeadingInt(defaultText, isDefault) && isDefault == 1;
        // Limited to a byte's range before the cast, so 300 is stored as 255 and -1 as 0.
        for (int action = 0; action < kLevelActionCount; ++action)
            group.actions[static_cast<size_t>(action)] =
                static_cast<uint8_t>(std::clamp(XmlGetTagInt(element, LevelActionName(action), defaults, 0), 0, 255));
        group.mustSave = GroupNumber(element, defaults, "mustsave");
        group.flimbCount = GroupNumber(element, defaults, "numflimbs");
        // Starts and exits are only collected here. Their defaults are stored beside them so that
        // a builder can read the elements later.
        group.starts = LevelSectionElements(element, "start");
        group.exits = LevelSectionElements(element, "exit");
        group.startDefaults = defaultStart;
        group.exitDefaults = defaultExit;
        document.groups.push_back(std::move(group));
    }
}

void ReadDocumentTraps(LevelDocument& document, xmlNode* section, xmlNode* defaults)
{
    for (xmlNode* element : LevelSectionElements(section, "trap")) {
        std::string type = XmlGetTagText(element, "type", defaults);
        // Only the record's type changes. The element still says "Freezer", so a builder has to
        // choose the kind by the record.
        if (type == "Freezer")
            type = "Blaster";
        document.traps.push_back({std::move(type), element, defaults});
    }
}

void ReadDocumentPrimitives(LevelDocument& document, xmlNode* section, xmlNode* defaults)
{
    for (xmlNode* element : LevelSectionElements(section, "prim")) {
        LevelPrimitiveRecord record;
        record.fileId = ReadLevelObjectId(element, 0);
        ReadLevelPrimitiveFields(element, defaults, record.fields);
        document.primitives.push_back(std::move(record));
    }
}

} // namespace

LevelDocument ReadLevelDocument(xmlNode* root, xmlNode* defaultsRoot)
{
    LevelDocument document;
    ReadDocumentFlimbs(document, DocumentSection(root, "preflimbs"), SectionDefaults(defaultsRoot, "preflimbs", "flimb"));
    // Groups also get the defaults root, because their starts and exits may need the defaults of
    // the "traps" section.
    ReadDocumentGroups(document, DocumentSection(root, "groups"), SectionDefaults(defaultsRoot, "groups", "group"), defaultsRoot);
    ReadDocumentTraps(document, DocumentSection(root, "traps"), SectionDefaults(defaultsRoot, "traps", "trap"));
    ReadDocumentPrimitives(document, DocumentSection(root, "primitives"), SectionDefaults(defaultsRoot, "primitives", "prim"));
    return document;
}
