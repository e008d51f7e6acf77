/*
 * Keeps the parsed trap specs and one marker image in a single static store, and turns a trap kind
 * plus an animation name into a sprite image from the cache. LoadTrapSpecs fills the store and has
 * to run first: LoadTrapSprites answers null while no document is held. UnloadTraps empties the
 * store before it deletes the traps, so a sprite look-up made during their destruction finds no
 * specs.
 */
#include "world/TrapSpecs.h"

#include "app/XmlUtil.h"
#include "media/ImageCache.h"
#include "media/SpriteSheet.h"
#include "world/AnimationSpec.h"
#include "world/Groups.h"
#include "world/TrapDraw.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"

#include <string>

namespace {

constexpr const char* kTrapRoot = "Graphics\\Traps\\";
void (*g_trapsUnloadedHook)() = nullptr;

struct TrapSpecState {
    XmlDocument document;
    AnimSurface* marker = nullptr;
};

TrapSpecState& TrapSpecStore()
{
    static TrapSpecState state;
    return state;
}

std::string WithSeparator(std::string path)
{
    // An empty path stays empty, so joining a folder to it does not turn it into one starting at
    // the drive's root.
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path;
}

// A file name with "{group-label}" put in for the group: the action-sprite spec's label, or
// the game's own when that file is not loaded.
std::string GroupFileName(const std::string& file, int group)
{
    const std::string token = "{group-label}";
    const size_t at = file.find(token);
    if (at == std::string::npos)
        return file;
    // A group outside the range becomes 0 before either label source is indexed.
    const int g = group >= 0 && group < kGroupCount ? group : 0;
    std::string label = AnimationSpec::GroupLabel(g);
    if (label.empty())
        label = kGroupNames[size_t(g)];
    // Replaces the first token and leaves later ones. With label "Red", "base-{group-label}.png"
    // has the token at 5, the tail starts at 5 + 13 = 18, and the result is "base-Red.png".
    return file.substr(0, at) + label + file.substr(at + token.size());
}

} // namespace

void LoadTrapSpecs()
{
    // When this throws, the assignment has not happened, so the earlier document and marker both
    // stay in place.
    TrapSpecStore().document = XmlLoadFileOrThrow("Graphics\\Traps\\trap-spec.xml", "Cannot load the trap-spec.xml file!");
    ImageCache::ReleaseImage(TrapSpecStore().marker);
    AnimSurface* marker = ImageCache::GetImage("Graphics\\Menu\\FlimbGroupSelector\\group-select.png");
    if (marker)
        marker->SetHotspot(marker->imageWidth / 2, marker->imageHeight / 2);
    // Stored even when null, because the old pointer's reference was given up above.
    TrapSpecStore().marker = marker;
    ResetTrapDrawState();
}

AnimSurface* LoadTrapSprites(const char* name, int32_t kind, int extra)
{
    xmlDoc* document = TrapSpecStore().document.get();
    const char* typeName = TrapTypeName(kind);
    SpriteSheet sheet;
    // The first character of the type name is read here, so TrapTypeName must answer an empty
    // string, not null, for a kind without a name.
    if (!document || !*typeName || !SpriteSheet::Load(sheet, document, kTrapRoot))
        return nullptr;
    SpriteSet set;
    // Leaving here on an empty set also protects front() below, which needs at least one
    // animation.
    if (SpriteSheet::LoadAnimations(typeName, sheet, document, set) <= 0)
        return nullptr;
    const SpriteAnimation* animation = name ? set.Find(name) : &set.animations.front();
    if (!animation)
        return nullptr;
    sheet.rootPath = WithSeparator(sheet.rootPath) + typeName;
    // The found animation is const and belongs to the local set, so the group's file name goes
    // into a copy.
    SpriteAnimation grouped = *animation;
    grouped.file = GroupFileName(animation->file, extra);
    return SpriteSheet::GetAnimationImage(sheet, grouped);
}

void UnloadTraps()
{
    TrapSpecStore().document.reset();
    ImageCache::ReleaseImage(TrapSpecStore().marker);
    TrapSpecStore().marker = nullptr;
    DeleteAllTraps();
    // Runs last, when the registries are already empty.
    if (g_trapsUnloadedHook)
        g_trapsUnloadedHook();
}

void SetTrapsUnloadedHook(void (*hook)())
{
    g_trapsUnloadedHook = hook;
}

void ReleaseTrapSpecs()
{
    UnloadTraps();
}

xmlDoc* TrapSpecDocument()
{
    return TrapSpecStore().document.get();
}

AnimSurface* GroupSelectImage()
{
    return TrapSpecStore().marker;
}
