/*
 * Turns two XML specs into the surfaces that flimbs, markers and decorations are drawn with, and
 * holds the per-type flags for the action checks. One shared state keeps the open documents, the
 * group labels and the surface slots. Loading reads the labels right after the first spec, because
 * sheet animations have a label put into their file name before the image cache is asked. Group
 * animations and markers are then fetched on first request and stay in their slots until a release
 * function empties them. The group-animation paths take one recursive lock, so another thread can
 * hold it across several calls.
 */
#include "world/AnimationSpec.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "media/ImageCache.h"
#include "media/SpriteSheet.h"
#include "world/Flimb.h"
#include "world/FlimbTable.h"
#include "world/WorldState.h"

#include <bitset>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

constexpr const char* kActionSpriteSpec = "Graphics\\Actions\\action-sprite-spec.xml";
constexpr const char* kDecorationsSpec = "Graphics\\Animations\\Decorations\\decorations-spec.xml";
// Ends in a backslash because LoadDecoration joins the file name straight onto it.
constexpr const char* kDecorationsFolder = "Graphics\\Animations\\Decorations\\";
constexpr const char* kSelectFolder = "Graphics\\Animations\\Select";

using TypeRows = std::array<FlimbTypeRow, kFlimbTypeCount>;

// Builds the flags in layers, where a later loop overrides an earlier one, so the loops cannot be
// reordered freely. Type 13 starts with every change allowed, loses actions 0 to 10, and gets back
// kPuff, kNova, kAtomize and kSpin.
TypeRows StartRows()
{
    TypeRows rows{};
    for (size_t type = 0; type < rows.size(); ++type) {
        FlimbTypeRow& row = rows[type];
        row.acceptsOrders = 1;
        row.whileFalling = 1;
        for (uint8_t& change : row.changeInto)
            change = 1;
    }
    for (int type : {18, 20, 21})
        rows[static_cast<size_t>(type)].acceptsOrders = 0;
    for (int type : {0, 1, 2, 3, 4, 5, 8})
        rows[static_cast<size_t>(type)].second = 1;
    for (int type : {2, 8, 11, 12, 14, 16, 19})
        rows[static_cast<size_t>(type)].final = 1;
    for (int type : {0, 1, 3, 4, 5, 9})
        rows[static_cast<size_t>(type)].whileFalling = 0;
    for (int type : {5, 6, 7, 13})
        for (int action = 0; action <= 9; ++action)
            rows[static_cast<size_t>(type)].changeInto[action] = 0;
    // A different list from the loop above: type 6 is absent, so its action 10 is not touched
    // here, while type 9 loses action 10 alone.
    for (int type : {5, 7, 9, 13})
        rows[static_cast<size_t>(type)].changeInto[10] = 0;
    // Closed for every type first and reopened for two below; in the other order it would stay
    // closed for those two as well.
    for (FlimbTypeRow& row : rows)
        row.changeInto[kPuff] = 0;
    for (int type : {10, 13})
        rows[static_cast<size_t>(type)].changeInto[kPuff] = 1;
    // Must come after the loop that clears actions 0 to 9 for these same four types, or the grants
    // would be wiped.
    for (int type : {5, 6, 7, 13}) {
        rows[static_cast<size_t>(type)].changeInto[kNova] = 1;
        rows[static_cast<size_t>(type)].changeInto[kAtomize] = 1;
    }
    for (int type : {6, 13})
        rows[static_cast<size_t>(type)].changeInto[kSpin] = 1;
    return rows;
}

// The surface pointers are plain image-cache references owned by this record. Null means not
// loaded, and overwriting a filled one without releasing it would lose the reference.
struct SpecState {
    XmlDocument actionSprites;
    XmlDocument decorations;
    std::array<std::string, kGroupCount> labels;
    std::array<AnimSurface*, kGroupCount * kGroupAnimationSlots> cache{};
    // The slots whose missing animation was logged (once each).
    std::bitset<kGroupCount * kGroupAnimationSlots> missingLogged;
    std::array<AnimSurface*, kGroupCount> select{};
    std::array<AnimSurface*, kGroupCount> standers{};
    // Marks a stander load that failed, so that GetGroupStander stops searching the sheet;
    // missingLogged only silences the log line and leaves the search to run again.
    std::bitset<kGroupCount> missingStanders;
    AnimSurface* preSelect = nullptr;
    AnimSurface* halo = nullptr;
    std::unordered_map<std::string, std::unique_ptr<DecorationSet>, HashStringHasher> decorationSets;
    // Recursive because a thread that already holds a GroupAnimationLock may call
    // GetGroupAnimation, which locks again.
    std::recursive_mutex groupAnimationMutex;
    // Filled here as well as on loading, so the flags can be read before any spec is open.
    TypeRows rows = StartRows();
};

// Built on the first call, so it does not depend on the order in which static objects of other
// sources are initialised.
SpecState& State()
{
    static SpecState state;
    return state;
}

// Takes the pointer by reference to null it: the getters treat null as a request to load, and a
// second release cannot give the same reference back twice.
void Release(AnimSurface*& image)
{
    ImageCache::ReleaseImage(image);
    image = nullptr;
}

xmlNode* ActionSpriteElement(const char* name)
{
    xmlDoc* document = State().actionSprites.get();
    xmlNode* root = document ? XmlRoot(document) : nullptr;
    return root ? XmlFindNode(root, name) : nullptr;
}

// The element child of `parent` with that name (any case).
xmlNode* ChildNamed(const xmlNode* parent, std::string_view name)
{
    for (xmlNode* child = XmlChildren(parent); child; child = XmlNext(child))
        if (EqualsNoCase(XmlName(child), name))
            return child;
    return nullptr;
}

// A missing attribute and one that does not parse both give 0, so callers cannot tell them from a
// written 0.
int IntAttr(const xmlNode* node, const char* name)
{
    const char* text = XmlGetAttrValue(node, name);
    int32_t value = 0;
    return text && ParseInt(text, value) ? value : 0;
}

void ReadGroupLabels()
{
    SpecState& state = State();
    // Clears the old labels first, so a group the new spec leaves out ends with an empty label and
    // not its previous one.
    state.labels = {};
    xmlNode* labels = ActionSpriteElement("group-labels");
    for (xmlNode* group = XmlChildren(labels); group; group = XmlNext(group)) {
        if (XmlName(group) != "group")
            continue;
        const int id = IntAttr(group, "id");
        if (id < 0 || id >= kGroupCount) {
            WriteLog("action-sprite-spec: group label id %d is not a group (0..7), skipped\n", id);
            continue;
        }
        // When two elements carry the same id the later one wins. An element without an id reads
        // as 0 and so labels group 0.
        state.labels[static_cast<size_t>(id)] = XmlNodeText(group);
    }
}

// The animation of a sprite-sheet element with the group's label put into its file name;
// `name` null takes the first one. One image-cache reference for the caller.
AnimSurface* LoadSheetAnimation(const xmlNode* sheetElement, const xmlNode* animations, const char* name,
                                int group, const char* defaultRoot)
{
    SpriteSheet sheet;
    SpriteSet set;
    // A count of 0 has to end here too, because the unnamed case below takes the front of the list
    // and an empty list has none.
    if (!SpriteSheet::LoadFromElement(sheet, sheetElement, defaultRoot) ||
        SpriteSheet::LoadAnimationsFrom(animations, sheet, set) <= 0)
        return nullptr;
    const SpriteAnimation* found = name ? set.Find(name) : &set.animations.front();
    if (!found)
        return nullptr;
    // Works on a copy, since the entry found is const. With the label "blue",
    // "walk-0-{group-label}.png" becomes "walk-0-blue.png" before the image is requested, which
    // gives each label its own file.
    SpriteAnimation animation = *found;
    animation.file = SubstituteGroupLabel(animation.file, group);
    return SpriteSheet::GetAnimationImage(sheet, animation);
}

} // namespace

const FlimbTypeRow& FlimbTypeRowOf(int type)
{
    // A type out of range gets an all-zero row, so it accepts no orders and may change into
    // nothing.
    static const FlimbTypeRow none{};
    return type >= 0 && type < kFlimbTypeCount ? State().rows[static_cast<size_t>(type)] : none;
}

uint32_t HashString(std::string_view text)
{
    uint32_t hash = 5381;
    // The sign extension matters for bytes from 0x80 up: 0xE9 counts as -23 and lowers the sum.
    // For "a" the result is 5381 x 33 + 97 = 177670.
    for (const char c : text)
        hash = hash * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return hash;
}

std::string SubstituteGroupLabel(std::string text, int group)
{
    // For a group out of range the label is empty, so the token is simply cut out of the text.
    const std::string& label = AnimationSpec::GroupLabel(group);
    for (const char* token : {"{group-label}", "{group-color}"}) {
        const size_t at = text.find(token);
        if (at != std::string::npos)
            text.replace(at, std::string_view(token).size(), label);
    }
    return text;
}

// Can run again on a loaded state: the documents, labels and flags are replaced and the halo is
// released before it is fetched anew. If the decorations spec fails to load, the exception leaves
// the new action spec and labels in place but skips all the later steps.
void LoadActionSprites()
{
    SpecState& state = State();
    state.actionSprites = XmlLoadFileOrThrow(kActionSpriteSpec, "Cannot load the action-sprite-spec.xml file!");
    state.missingLogged.reset();
    state.missingStanders.reset();
    // Needs the document assigned above, as it looks the labels up in the shared state.
    ReadGroupLabels();
    ClearWorldFlimbs(World());
    state.decorations = XmlLoadFileOrThrow(kDecorationsSpec, "Cannot load the decorations-spec.xml file!");
    state.rows = StartRows();
    World().preview = QuantumPreview{};
    Release(state.halo);
    state.halo = ImageCache::GetImage("Graphics\\Actions\\halo.png");
}

void UnloadActionSprites()
{
    const GroupAnimationLock lock;
    SpecState& state = State();
    state.actionSprites.reset();
    state.decorations.reset();
    // The flimbs go before the surfaces and decoration sets, because a flimb keeps raw pointers to
    // its overlay and overlay set.
    ClearWorldFlimbs(World());
    Release(state.halo);
    for (AnimSurface*& select : state.select)
        Release(select);
    for (AnimSurface*& stander : state.standers)
        Release(stander);
    state.missingStanders.reset();
    Release(state.preSelect);
    for (auto& [name, set] : state.decorationSets)
        for (AnimSurface*& slot : set->slots)
            Release(slot);
    state.decorationSets.clear();
}

namespace AnimationSpec {

void Load()
{
    LoadActionSprites();
}

void Release()
{
    UnloadActionSprites();
}

AnimSurface* HaloImage()
{
    return State().halo;
}

const std::string& GroupLabel(int group)
{
    static const std::string none;
    return group >= 0 && group < kGroupCount ? State().labels[static_cast<size_t>(group)] : none;
}

// With caching the slot owns the reference and the caller must not release it. With noCache the
// slot is neither read nor written, and the reference passes to the caller.
AnimSurface* GetGroupAnimation(int group, int type, int frameSet, bool noCache)
{
    const GroupAnimationLock lock;
    if (group < 0 || group >= kGroupCount || type < 0 || type >= kFlimbTypeCount || frameSet < 0 ||
        frameSet >= kFrameSetCount) {
        WriteLog("No group animation for group %d, type %d, frame set %d\n", group, type, frameSet);
        return nullptr;
    }
    // Each group has a run of 110 slots, each type five within it. Group 1, type 2, frame set 3
    // gives 3 + (1 x 22 + 2) x 5 = 123, which is slot 13 of group 1. ReleaseGroupAnimations relies
    // on this layout.
    const size_t index = static_cast<size_t>(frameSet + (group * kFlimbTypeCount + type) * kFrameSetCount);
    AnimSurface*& slot = State().cache[index];
    if (!noCache && slot)
        return slot;
    xmlNode* sheet = ActionSpriteElement("group-animation");
    AnimSurface* image = LoadSheetAnimation(sheet, ChildNamed(sheet, FlimbTypeName(type)),
                                            StringPrintf("%d", frameSet).c_str(), group, "Graphics\\Actions\\");
    // A failed load leaves the slot null, so the next request searches the sheet again; the bit
    // only keeps the log to one line per slot.
    if (!image && !State().missingLogged[index]) {
        State().missingLogged[index] = true;
        WriteLog("No animation %d of flimb type %s for group %d: a 32 x 48 frame stands in\n", frameSet,
                 FlimbTypeName(type), group);
    }
    if (!noCache) {
        ImageCache::ReleaseImage(slot);
        slot = image;
    }
    return image;
}

AnimSurface* GetGroupStander(int group)
{
    const GroupAnimationLock lock;
    if (group < 0 || group >= kGroupCount) {
        WriteLog("No standing animation for group %d\n", group);
        return nullptr;
    }
    SpecState& state = State();
    AnimSurface*& slot = state.standers[size_t(group)];
    // Null is returned at once after a known failure, until a release or a reload clears the mark.
    if (slot || state.missingStanders[size_t(group)])
        return slot;
    xmlNode* sheet = ActionSpriteElement("group-animation");
    slot = LoadSheetAnimation(sheet, ChildNamed(sheet, "stander"), "0", group, "Graphics\\Actions\\");
    if (!slot) {
        state.missingStanders[size_t(group)] = true;
        WriteLog("No standing animation (\"stander\") for group %d\n", group);
    }
    return slot;
}

// Takes the first variant whose type and version both match and returns its image even if that is
// null; later variants are not tried. A variant without a version attribute counts as version 0.
AnimSurface* LoadDecoration(const std::string& name, int type, int version)
{
    xmlDoc* document = State().decorations.get();
    xmlNode* root = document ? XmlRoot(document) : nullptr;
    xmlNode* decoration = root ? XmlGetChild(XmlChildren(root), name.c_str()) : nullptr;
    for (xmlNode* variant = XmlChildren(decoration); variant; variant = XmlNext(variant)) {
        const char* variantType = XmlGetAttrValue(variant, "type");
        if (XmlName(variant).empty() || !variantType || !EqualsNoCase(variantType, FlimbTypeName(type)) ||
            IntAttr(variant, "version") != version)
            continue;
        AnimSurface* image = ImageCache::GetImage(kDecorationsFolder + XmlNodeText(variant));
        if (image) {
            const int width = IntAttr(variant, "frameWidth"), height = IntAttr(variant, "frameHeight");
            // The frame size is left as it was unless both sides are given, whereas the hot spot
            // is always set and falls back to (0, 0).
            if (width > 0 && height > 0)
                image->SetFrameSize(width, height);
            image->SetHotspot(IntAttr(variant, "hotspotX"), IntAttr(variant, "hotspotY"));
        }
        return image;
    }
    return nullptr;
}

} // namespace AnimationSpec

AnimSurface* GetGroupSelectAnimation(int group)
{
    const GroupAnimationLock lock;
    if (group < 0 || group >= kGroupCount)
        return nullptr;
    AnimSurface*& slot = State().select[static_cast<size_t>(group)];
    if (!slot) {
        xmlNode* sheet = ActionSpriteElement("select");
        // The "select" element serves as both sheet and animation list, and the null name picks
        // its first animation. A failure leaves the slot null, so the next call tries again.
        slot = LoadSheetAnimation(sheet, sheet, nullptr, group, kSelectFolder);
    }
    return slot;
}

AnimSurface* GetPreSelectImage(int group)
{
    AnimSurface*& image = State().preSelect;
    if (!image) {
        image = ImageCache::GetImageFromParts(kSelectFolder, SubstituteGroupLabel("pre-select-{group-label}.png", group));
        if (image)
            image->SetHotspot(14, 8);
    }
    return image;
}

// Records are held by pointer, so the address returned stays valid as more names are added, until
// UnloadActionSprites clears the map. The surface slots start empty; this function loads nothing.
DecorationSet* FindDecorationAnimation(const std::string& name)
{
    auto& sets = State().decorationSets;
    auto it = sets.find(name);
    if (it == sets.end()) {
        auto set = std::make_unique<DecorationSet>();
        set->name = name;
        it = sets.emplace(name, std::move(set)).first;
    }
    return it->second.get();
}

// The surface moves at once, so the change shows even when no variant matches; only a match is
// written to the spec.
void NudgeDecorationHotspot(int dx, int dy)
{
    Flimb* flimb = World().selected;
    if (!flimb || !flimb->overlaySet || !flimb->overlay)
        return;
    AnimSurface& overlay = *flimb->overlay;
    overlay.SetHotspot(overlay.hotspotX + dx, overlay.hotspotY + dy);
    xmlDoc* document = State().decorations.get();
    xmlNode* root = document ? XmlRoot(document) : nullptr;
    xmlNode* decoration = root ? XmlGetChild(XmlChildren(root), flimb->overlaySet->name.c_str()) : nullptr;
    for (xmlNode* variant = XmlChildren(decoration); variant; variant = XmlNext(variant)) {
        const char* variantType = XmlGetAttrValue(variant, "type");
        if (XmlName(variant).empty() || !variantType || !EqualsNoCase(variantType, FlimbTypeName(flimb->type)) ||
            IntAttr(variant, "version") != flimb->overlaySet->version)
            continue;
        // Stores the position after the move, not the offset: a hot spot of (10, 5) nudged by (1,
        // 0) is written as 11 and 5.
        XmlSetAttrInt(variant, "hotspotX", overlay.hotspotX);
        XmlSetAttrInt(variant, "hotspotY", overlay.hotspotY);
        XmlSaveUserCopy(document, kDecorationsSpec);
        return;
    }
}

void ReleaseGroupAnimations(int group)
{
    const GroupAnimationLock lock;
    if (group < 0 || group >= kGroupCount)
        return;
    auto& cache = State().cache;
    // Covers the group's whole run of slots, for group 1 those from 110 to 219.
    for (size_t slot = 0; slot < kGroupAnimationSlots; ++slot)
        Release(cache[static_cast<size_t>(group) * kGroupAnimationSlots + slot]);
    Release(State().standers[size_t(group)]);
    State().missingStanders[size_t(group)] = false;
    // The group's flimbs may still point at the surfaces just released, so each one in use is made
    // to choose again while the lock is held.
    for (Flimb& flimb : World())
        if (!flimb.IsFree() && flimb.group == group && flimb.type < kFlimbTypeCount)
            flimb.SetGroupAnimation(flimb.anim, -1);
}

// Leaves the halo, the pre-select image and the decoration sets alone. The marks for logged
// animations stay too, so a missing one is not reported again.
void ReleaseAllGroupAnimations()
{
    const GroupAnimationLock lock;
    SpecState& state = State();
    for (AnimSurface*& slot : state.cache)
        Release(slot);
    for (AnimSurface*& select : state.select)
        Release(select);
    for (AnimSurface*& stander : state.standers)
        Release(stander);
    state.missingStanders.reset();
}

GroupAnimationLock::GroupAnimationLock()
{
    State().groupAnimationMutex.lock();
}

GroupAnimationLock::~GroupAnimationLock()
{
    State().groupAnimationMutex.unlock();
}
