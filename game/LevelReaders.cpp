// The level loader's section readers: globals, pre-placed flimbs, groups, traps and
// primitives, the relinking of later universes and the group availability.
#include "game/LevelReaders.h"

#include "app/ConsoleParam.h"
#include "app/FileManager.h"
#include "app/GameException.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "game/LevelDocument.h"
#include "game/LevelFile.h"
#include "game/LevelGlobals.h"
#include "game/LevelModelSink.h"
#include "game/LevelObjectReads.h"
#include "game/LevelNames.h"
#include "game/LevelSections.h"
#include "gui/MessageBox.h"
#include "media/DXManager.h"
#include "modes/ModeServices.h"
#include "traps/Trap.h"
#include "world/ConsoleValues.h"
#include "world/FlimbQueries.h"
#include "world/FlimbTable.h"
#include "world/Landscape.h"
#include "world/PrimitiveCache.h"
#include "world/TrapKinds.h"
#include "world/TrapRegistry.h"
#include "world/WorldState.h"

#include <algorithm>
#include <climits>

namespace {

ConsoleParam g_missingPrims("missingprims", ConsoleParamType::Int, "0",
                            "Logs every primitive image a level load cannot find (1)");

// Half the largest level side, and the cap that ReadLevelGlobals puts on the preview size.
constexpr int32_t kMaxPreviewSize = kMaxLevelSide / 2;
// The highest bash type accepted; BuildLevelPrimitives skips a primitive with a larger one.
constexpr uint32_t kMaxBashType = 17;

// The model the read fills, or null.
LevelModelSink* ModelOf(const LevelLoader& loader)
{
    return loader.builder->Model();
}

// A message box over the game, or the log without a display.
void ShowLevelError(const std::string& text)
{
    if (DXManager::GetDevice())
        ShowMessageBox("Error", text, {}, true);
    else
        WriteLog("Error: %s\n", text.c_str());
}

// A trap element read into a made trap: the trap's id is a new serial until the builder files it.
ReadLevelTrap ReadTrapElement(std::unique_ptr<Trap> made, xmlNode* element, xmlNode* defaults)
{
    ReadLevelTrap read;
    // The serial is drawn even when the element has its own "objectID". The trap carries it while
    // its tags are read, and read.id then becomes the file's id if there is a usable one; FileTrap
    // later brings trap->id into line.
    read.id = TakeLevelObjectSerial();
    read.trap = std::move(made);
    read.trap->id = read.id;
    read.id = ReadLevelObjectId(element, read.id);
    ReadLevelTrapFields(element, defaults, *read.trap, read.mapOrder);
    return read;
}

// Files a trap the reader made: its id is its object id plus 50000 per universe; the builder
// takes it. Later universes (only a game has them) keep the ids and the trap for relinking.
void FileTrap(LevelLoader& loader, ReadLevelTrap placed, int32_t universe)
{
    // Taken before `placed` is moved away at the end. The builder owns the trap from then on, and
    // for later universes it must stay alive until RelinkUniverse has walked placedTraps.
    Trap* trap = placed.trap.get();
    placed.loadedId = placed.id;
    // Object 7 of universe 2 becomes 100007, while loadedId stays 7, the number that links in the
    // file use.
    trap->id = placed.id + kUniverseIdStep * static_cast<uint32_t>(universe);
    if (universe > 0) {
        loader.placed.push_back({placed.loadedId, trap->id});
        loader.placedTraps.push_back(trap);
    }
    loader.builder->TakeTrap(loader, std::move(placed));
}

// A Start or Exit trap of an old file's group.
Trap* PlaceGroupTrap(LevelLoader& loader, int32_t kind, xmlNode* element, xmlNode* defaults, int32_t universe,
                     int32_t slot)
{
    std::unique_ptr<Trap> trap = Trap::Create(kind);
    if (!trap)
        return nullptr;
    // The reset comes before the element is read, so that the file's values are laid over the
    // starting ones.
    trap->ResetToStart(loader.builder->TrapLoadMode());
    ReadLevelTrap placed = ReadTrapElement(std::move(trap), element, defaults);
    Trap* made = placed.trap.get();
    // These values are set after the read, so they win over anything the element says about order
    // or group.
    made->zorder = kind == kTrapExit ? 1 : 0;
    made->flimborder = 1;
    made->x += static_cast<float>(loader.offsetX);
    made->y += static_cast<float>(loader.offsetY);
    made->SetGroup(static_cast<uint8_t>(slot));
    // Ownership passes to the builder here; the pointer returned is only for setting further
    // values on the filed trap.
    FileTrap(loader, std::move(placed), universe);
    return made;
}

// The width of a Multiverse level's universes side by side; throws when it is too large.
int32_t CheckMultiverseWidth(const LevelLoader& loader)
{
    // Multiplied in 64 bits, so the product cannot overflow before it is compared with the limit.
    // Only game mode 4 is held to that limit.
    const int64_t width = static_cast<int64_t>(loader.info.width) * GetUniverseCount(loader);
    if (loader.info.gameMode != 4 || width <= kMaxLevelSide)
        return static_cast<int32_t>(width);
    // A mere check stays quiet and reports by the exception alone; a real load shows the message
    // first.
    if (!loader.checkOnly)
        ShowLevelError("Level width is too large for Arcade mode");
    throw GameException("Level width is too large for Arcade mode");
}

// A flimb record while it is read; one the reader drops takes its name tag with it.
struct ReadFlimbRecord {
    uint32_t id = 0;
    std::unique_ptr<Flimb> record;
    ReadFlimbRecord() = default;
    ReadFlimbRecord(const ReadFlimbRecord&) = delete;
    ReadFlimbRecord& operator=(const ReadFlimbRecord&) = delete;
    ~ReadFlimbRecord()
    {
        // A builder that takes the record leaves null here and the tag lives on. A record still
        // held at the end of its loop pass was skipped or only copied, and its tag goes with it.
        if (record)
            DestroyFlimbTag(*record);
    }
};

} // namespace

// Fills loader.info from the globals element, settles size, level kind and game mode, and for a
// real load creates the mode and reads its options. Drawing and checking runs leave early, before
// any mode is created. Throws when the element is missing or a size cannot be used.
void ReadLevelGlobals(LevelLoader& loader, xmlNode* globals, xmlNode* defaults)
{
    if (!globals)
        throw GameException("Globals tag is required");
    LevelChooserEntry& info = loader.info;
    auto text = [&](const char* name) { return XmlGetTagText(globals, name, defaults); };
    const std::string title = text("title");
    // The literal "Title" is treated as no title, so whatever info.title held before stays.
    if (title != "Title")
        info.title = title;
    info.author = text("author");
    info.description = text("description");
    info.objective = text("objective");
    info.objectiveFailure = text("objective_failure");
    info.preLevelIcon = text("prelevelicon");
    info.width = XmlGetTagInt(globals, "width", defaults, kMinLevelWidth);
    info.height = XmlGetTagInt(globals, "height", defaults, kMinLevelHeight);
    info.permission = PermissionFromName(text("permission"));
    // A builder that does more than draw gets the size clamped, with a notice for the user; one
    // that only draws keeps an oversized level as it is and refuses a size of zero or less.
    if (!loader.builder->DrawsOnly()) {
        const int32_t width = std::clamp(info.width, kMinLevelWidth, kMaxLevelSide);
        const int32_t height = std::clamp(info.height, kMinLevelHeight, kMaxLevelSide);
        if (width != info.width || height != info.height) {
            WriteLog("WARNING: level size %d x %d is out of range; using %d x %d\n", info.width, info.height, width,
                     height);
            loader.notice = StringPrintf("The level's size, %d x %d, is out of range (%d x %d to %d x %d); it is "
                                         "opened at %d x %d.", info.width, info.height, kMinLevelWidth,
                                         kMinLevelHeight, kMaxLevelSide, kMaxLevelSide, width, height);
        }
        info.width = width;
        info.height = height;
    } else if (info.width <= 0 || info.height <= 0) {
        throw GameException(StringPrintf("Level size %d x %d cannot be previewed", info.width, info.height));
    }
    // Must be taken after the clamp and before info.width is widened for a Multiverse level below,
    // because offsets and terrain copies need the width of one universe.
    loader.universeWidth = info.width;
    loader.universeHeight = info.height;
    // -1 asks for the level's own width, which is then capped like any other size.
    if (loader.previewSize == -1)
        loader.previewSize = info.width;
    loader.previewSize = std::min(loader.previewSize, kMaxPreviewSize);

    info.music = text("music");
    // "flimbmaster" wins over "singleplayer"; with neither set the level counts as multiplayer.
    if (XmlGetTagBool(globals, "flimbmaster", defaults))
        loader.kind = kLevelFlimbMaster;
    else
        loader.kind = text("singleplayer") == "1" ? kLevelSinglePlayer : kLevelMultiplayer;
    info.playerKind = loader.kind;

    // The level's "gametype" is tried first, then its "gamemode", and only then the defaults'
    // "gamemode". An empty name falls back to mode 0.
    xmlNode* modeElement = XmlGetChild(XmlChildren(globals), "gametype");
    if (!modeElement)
        modeElement = XmlGetChild(XmlChildren(globals), "gamemode");
    if (!modeElement)
        modeElement = XmlGetChild(XmlChildren(defaults), "gamemode");
    std::string modeName = XmlNodeText(modeElement);
    if (modeName.empty())
        modeName = GameModeKeyName(0);
    info.gameMode = GameModeIndexFromName(modeName);

    if (loader.builder->DrawsOnly())
        return;
    // A check needs only the exception that a too wide level throws; the width itself is dropped
    // and no mode is created.
    if (loader.checkOnly) {
        CheckMultiverseWidth(loader);
        return;
    }
    if (!CreateCurrentGameMode(info.gameMode)) {
        WriteLog("Failed to created gamemode for levelloader\n");
        return;
    }
    xmlNode* modeData = XmlGetChild(XmlChildren(globals), "gamemode_data");
    xmlNode* modeDefaults = XmlGetChild(XmlChildren(defaults), "gamemode_data");
    // One of the two elements is enough, so either argument may be null.
    if (modeData || modeDefaults)
        ModeReadOptions(modeData, modeDefaults);
    // From here info.width spans all universes: a width of 1000 with three universes becomes 3000,
    // while universeWidth stays 1000.
    if (info.gameMode == 4)
        info.width = CheckMultiverseWidth(loader);
}

namespace {

// A level boundary: Open 0, Closed 1 or Wrap 2, from the level or else its defaults. Without
// the tag in either, or with another value (logged), the edge keeps `fallback`.
int32_t ReadLevelBoundary(xmlNode* globals, xmlNode* defaults, const char* name, int32_t fallback)
{
    if (!XmlGetChild(XmlChildren(globals), name) && !XmlGetChild(XmlChildren(defaults), name))
        return fallback;
    const int32_t value = XmlGetTagInt(globals, name, defaults, fallback);
    if (value >= TileStore::kEdgeOpen && value <= TileStore::kEdgeWrap)
        return value;
    WriteLog("WARNING: Tag [%s] holds %d, not a boundary (0 open, 1 closed, 2 wrap). Using %d\n", name, value,
             fallback);
    return fallback;
}

} // namespace

// Reads the globals that the surface depends on, then has the builder make the surface. The model
// takes its globals before that step and its view after it.
void ApplyLevelGlobals(LevelLoader& loader, xmlNode* root, xmlNode* defaultsRoot)
{
    xmlNode* globals = XmlGetChild(XmlChildren(root), "globals");
    xmlNode* defaults = XmlGetChild(XmlChildren(defaultsRoot), "globals");
    if (!globals)
        throw GameException("Globals tag is required");
    LevelChooserEntry& info = loader.info;
    LevelModelSink* model = ModelOf(loader);
    const auto& edges = TileStore::kDefaultEdgeModes;
    // The slots run top 0, bottom 1, left 2, right 3; each edge has its own default.
    loader.boundaries[3] = ReadLevelBoundary(globals, defaults, "boundary_right", edges[TileStore::kEdgeRight]);
    loader.boundaries[2] = ReadLevelBoundary(globals, defaults, "boundary_left", edges[TileStore::kEdgeLeft]);
    loader.boundaries[1] = ReadLevelBoundary(globals, defaults, "boundary_bottom", edges[TileStore::kEdgeBottom]);
    loader.boundaries[0] = ReadLevelBoundary(globals, defaults, "boundary_top", edges[TileStore::kEdgeTop]);
    loader.zoomFlimbId = XmlGetTagInt(globals, "zoomFlimbID", defaults, 0);
    // The file counts themes from 1 and the loader from 0, so a missing tag gives theme 0.
    info.theme = XmlGetTagInt(globals, "theme", defaults, 1) - 1;
    if (model)
        model->TakeGlobals(loader, globals, defaults);
    XmlGetTagText(globals, "backtile", defaults); // read and not used
    loader.builder->MakeSurface(loader);
    if (model)
        model->TakeView(loader, globals, defaults);
}

// Turns the flimb records read from the file into live records for one universe. Each is set up
// with an id, filled, checked, shifted by the universe's offset and handed to the builder. Flimbs
// that fail a check are logged and skipped, and the level still loads.
void BuildPreFlimbs(LevelLoader& loader, const std::vector<LevelFlimbRecord>& flimbs, int32_t universe)
{
    WorldState& world = World();
    const bool multiverseMatch = loader.builder->Plays() && loader.info.gameMode == 4;
    for (const LevelFlimbRecord& read : flimbs) {
        auto record = std::make_unique<Flimb>();
        record->Init();
        // The low id is used up even when the flimb is skipped further down, so the ids of kept
        // flimbs can have gaps.
        record->Setup(100, 100, static_cast<int16_t>(world.nextIdLow++), 0, kNoType, 0, kFlimbStartEnergy, 0, 1);
        ReadFlimbRecord placed;
        const uint32_t serial = TakeLevelObjectSerial();
        placed.id = read.fileId ? read.fileId : serial;
        placed.record = std::move(record);
        int32_t readGroup = 0;
        uint32_t readGravity = 0;
        ApplyLevelFlimbFields(read.fields, *placed.record, readGroup, readGravity);
        Flimb& flimb = *placed.record;
        // The raw values are tested, not the record's: a group of 300 never reached flimb.group,
        // which would still look valid.
        if (readGroup < 0 || readGroup >= kLevelGroupCount || readGravity > 3) {
            WriteLog("WARNING: flimb %u has group %d and gravity %u; skipped\n", placed.id, readGroup, readGravity);
            continue;
        }
        // The tag names the flimb by its id in the file; from here on the loader holds the id of
        // the live record instead.
        if (loader.builder->Plays() && placed.id == static_cast<uint32_t>(loader.zoomFlimbId))
            loader.zoomFlimbId = flimb.id;
        // Added as 32-bit numbers and tested before narrowing: 30000 plus an offset of 4000 is
        // 34000, which would wrap to a negative position in 16 bits.
        const int32_t x = flimb.x + loader.offsetX;
        if (x > INT16_MAX) {
            WriteLog("WARNING: flimb %u lies beyond the level; skipped\n", placed.id);
            continue;
        }
        flimb.x = flimb.prevX = static_cast<int16_t>(x);

        if (multiverseMatch && loader.kind != kLevelSinglePlayer && (flimb.attributes & kAttrMarked)) {
            // A sabotage flimb goes into every other universe, or nowhere.
            if (ModeCopiesFlimbsAcrossUniverses()) {
                for (int32_t other = 0; other < loader.universes; ++other) {
                    // Each copy joins the group numbered like its universe, so universes past the
                    // last group slot get none.
                    if (other == universe || other >= kLevelGroupCount)
                        continue;
                    Flimb copy = flimb;
                    copy.id = static_cast<int16_t>(world.nextIdLow++);
                    copy.group = static_cast<uint8_t>(other);
                    copy.attributes |= kAttrMarked;
                    // The original's tag is destroyed with `placed` at the end of this pass, so a
                    // copy must not keep pointing to it.
                    copy.tag = nullptr;
                    AddFlimbTo(world, copy);
                }
            }
            // The original itself never reaches the builder, even when the mode makes no copies.
            continue;
        }
        if (universe > 0) {
            // Only flimbs of the default group follow their universe; the others keep the group
            // from the file. This relies on defaultGroup, which BuildLevelGroups sets for universe
            // 0.
            if (flimb.group == loader.defaultGroup) {
                const int32_t group = RemapGroupForUniverse(loader, flimb.group, universe);
                if (group >= 0 && group < kLevelGroupCount)
                    flimb.group = static_cast<uint8_t>(group);
            }
            // Single-player flimbs of later universes are numbered from their own counter,
            // starting at 10000, in place of the low id given above.
            if (loader.kind == kLevelSinglePlayer)
                flimb.id = static_cast<int16_t>(10000 + world.nextIdHigh++);
        }
        loader.builder->TakeFlimb(loader, placed.id, placed.record);
    }
}

// Fills the group slots of one universe and places the Start and Exit traps that a group element
// itself contains. The settings go into the model's record when there is a model, otherwise into
// loader.info.
void BuildLevelGroups(LevelLoader& loader, const std::vector<LevelGroupRecord>& groups, int32_t universe)
{
    LevelChooserEntry& info = loader.info;
    LevelModelSink* model = ModelOf(loader);
    // Cleared for the first universe only; later ones add their groups to the same slots and to
    // the same count.
    if (universe == 0) {
        for (size_t slot = 0; slot < info.groups.size(); ++slot) {
            info.groups[slot].present = 0;
            if (model)
                model->Group(static_cast<int32_t>(slot)).available = 0;
        }
        info.availableGroups = 0;
    }
    for (const LevelGroupRecord& group : groups) {
        const int32_t slot = RemapGroupForUniverse(loader, group.id, universe);
        if (slot < 0 || slot >= kLevelGroupCount) {
            WriteLog("WARNING: universe %d has no group slot; group %d skipped\n", universe, group.id);
            continue;
        }
        GroupSetup& record = model ? model->Group(slot) : info.groups[static_cast<size_t>(slot)];
        record.gravity = group.gravity;
        // One group that states its availability switches off DeriveGroupAvailability for the
        // whole level. A group that says nothing counts as available until then.
        if (group.available) {
            loader.availabilityDerived = false;
            record.available = *group.available ? 1 : 0;
        } else {
            record.available = 1;
        }
        record.present = 1;
        // Set here as well because `record` may belong to the model, and then loader.info would
        // not know that the slot is in use.
        info.groups[static_cast<size_t>(slot)].present = 1;
        if (record.available)
            ++info.availableGroups;
        // Only the first universe names the default group; later universes reach theirs through
        // RemapGroupForUniverse.
        if (group.isDefault && universe == 0) {
            loader.defaultGroup = slot;
            if (model)
                model->TakeDefaultGroup(slot);
        }
        record.actions = group.actions;

        // The group's flimb count goes to its first start only, so that several starts do not
        // multiply it. If that first trap cannot be made, the count is not passed on to the next.
        bool first = true;
        for (xmlNode* start : group.starts) {
            Trap* trap = PlaceGroupTrap(loader, kTrapStart, start, group.startDefaults, universe, slot);
            if (trap && first)
                trap->SetFlimbsLeft(group.flimbCount);
            first = false;
        }
        for (xmlNode* exit : group.exits)
            if (Trap* trap = PlaceGroupTrap(loader, kTrapExit, exit, group.exitDefaults, universe, slot))
                trap->SetFlimbsWanted(group.mustSave);
    }
}

// Makes the traps of one universe from their elements, in file order: create, reset, read, shift,
// remap the group, then file. An unknown type is logged and skipped.
void BuildLevelTraps(LevelLoader& loader, const std::vector<LevelTrapRecord>& traps, int32_t universe)
{
    // Seeded anew on each call, so random draws made while the traps are built start from the same
    // point in every load and universe.
    SimSrand(42);
    for (const LevelTrapRecord& read : traps) {
        if (loader.progress)
            loader.progress();
        const std::string& type = read.type;
        std::unique_ptr<Trap> made = Trap::Create(Trap::KindFromName(type.c_str()));
        if (!made) {
            WriteLog("WARNING: flimbs trap type is not recognized\n");
            continue;
        }
        made->ResetToStart(loader.builder->TrapLoadMode());
        ReadLevelTrap placed = ReadTrapElement(std::move(made), read.element, read.defaults);
        Trap* trap = placed.trap.get();
        // The file's position is relative to its own universe, so the offset is added once, after
        // the read.
        trap->x += static_cast<float>(loader.offsetX);
        trap->y += static_cast<float>(loader.offsetY);
        if (trap->kind == kTrapStart || trap->kind == kTrapExit || trap->kind == kTrapFrozenFlimb) {
            // The group as the file gave it is kept apart, because the frozen-flimb case compares
            // it with the default group after the remapping.
            const int32_t group = trap->Group();
            const int32_t remapped = RemapGroupForUniverse(loader, group, universe);
            if (group < kLevelGroupCount && remapped >= 0 && remapped < kLevelGroupCount) {
                if (trap->kind == kTrapStart) {
                    trap->SetGroup(static_cast<uint8_t>(remapped));
                    // Marks the slot as used even without a group element, so
                    // DeriveGroupAvailability looks at it.
                    loader.info.groups[static_cast<size_t>(remapped)].present = 1;
                    if (loader.kind == kLevelSinglePlayer && universe == 1)
                        trap->SetSecondUniverseStart(true);
                } else if (trap->kind == kTrapExit) {
                    trap->SetGroup(static_cast<uint8_t>(remapped));
                } else if (loader.builder->Plays() && group == loader.defaultGroup &&
                           !HasGroupFrozenFlimbTrap(static_cast<uint8_t>(remapped))) {
                    // Reached only in a played game, for the default group, and while the remapped
                    // group has no such trap yet. The group is set first, so that TakeHeldFlimb
                    // already finds the new one.
                    trap->SetGroup(static_cast<uint8_t>(remapped));
                    trap->TakeHeldFlimb();
                }
            } else if (trap->kind != kTrapFrozenFlimb || group != 255) {
                // A frozen-flimb trap with group 255 is not warned about. The trap is filed in
                // either case.
                WriteLog("WARNING: %s trap %u has group %d; kept without one\n", TrapTypeName(trap->kind), placed.id,
                         group);
            }
        }
        // Cameras of later universes are kept but switched off, which leaves those of the first
        // universe in charge.
        if (type == "Camera" && universe > 0)
            trap->SetEnabled(false);
        FileTrap(loader, std::move(placed), universe);
    }
}

// Gives the primitives of one universe their ids and passes them to the builder, unless the
// terrain was copied whole. The missing-file bookkeeping lasts through all universes and is
// reported after the last.
void BuildLevelPrimitives(LevelLoader& loader, const std::vector<LevelPrimitiveRecord>& primitives, int32_t universe)
{
    Landscape* landscape = loader.builder->Land(loader);
    if (universe == 0) {
        loader.primitiveFiles.clear();
        loader.missingPrimitiveFiles.clear();
        loader.missingPrimitives = 0;
    }
    // A later universe (only a game has them) copies the first one's terrain. The copy moves
    // whole tiles, so a universe that does not begin on a tile is stamped again instead (a
    // copy would sit up to 127 pixels away from its traps and flimbs).
    bool copied = false;
    if (universe > 0 && landscape && loader.offsetX % kTileSize == 0) {
        // The corners are inclusive, hence the -1; the target is shifted sideways only.
        landscape->CopyTiles(0, 0, loader.universeWidth - 1, loader.universeHeight - 1, loader.offsetX, 0);
        copied = true;
    }
    for (const LevelPrimitiveRecord& read : primitives) {
        if (loader.progress)
            loader.progress();
        ReadLevelPrimitive primitive;
        static_cast<LevelPrimitiveFields&>(primitive) = read.fields;
        // Drawn before the file's id is considered, so the counter moves by one for each primitive
        // either way.
        const uint32_t serial = TakeLevelObjectSerial();
        primitive.id = read.fileId ? read.fileId : serial;
        if (primitive.bashType > kMaxBashType) {
            WriteLog("WARNING: primitive %u has bash type %u; skipped\n", primitive.id, primitive.bashType);
            continue;
        }
        // Kept before the universe step is added, because RelinkUniverse needs the pair of file id
        // and final id.
        primitive.loadedId = primitive.id;
        primitive.id += kUniverseIdStep * static_cast<uint32_t>(universe);
        if (universe > 0) {
            loader.placed.push_back({primitive.loadedId, primitive.id});
            // Copied terrain already shows the primitive, but its id pair had to be recorded first
            // so that trap links can still be remapped.
            if (copied)
                continue;
        }
        loader.builder->TakePrimitive(loader, primitive, universe);
    }
    // Said once, after the last universe. The count comes from universe 0 alone, so three
    // universes do not triple it.
    if (universe == loader.universes - 1 && loader.missingPrimitives > 0)
        loader.warnings.push_back({LevelLoadWarning::kChatLine,
                                   StringPrintf("Warning: [%d] missing primitive%s", loader.missingPrimitives,
                                                loader.missingPrimitives > 1 ? "s" : "")});
}

bool PrimitiveFileConfined(LevelLoader& loader, const ReadLevelPrimitive& primitive)
{
    // A name from the file that leaves the game's graphics counts as missing.
    const bool confined = IsPrimitiveNameAllowed(primitive.fileName);
    // The log line appears only while the name is not yet in the missing set, where
    // PrimitiveFileMissing puts it. That is why this check has to run first.
    if (!confined && !loader.missingPrimitiveFiles.count(primitive.fileName))
        WriteLog("WARNING: primitive file [%.200s] lies outside the game's graphics; not stamped\n",
                 primitive.fileName.c_str());
    return confined;
}

bool PrimitiveFileMissing(LevelLoader& loader, const ReadLevelPrimitive& primitive, bool confined, int32_t universe)
{
    const std::string& file = primitive.fileName;
    // Each name is tried once per level and then remembered in one of the two sets, so repeated
    // primitives do not open the file again.
    if (!loader.primitiveFiles.count(file) && !loader.missingPrimitiveFiles.count(file)) {
        int handle = 0;
        // A name that is not confined is never opened; its handle stays 0 and it lands among the
        // missing.
        if (confined && fileManager)
            handle = fileManager->Open(file);
        if (handle) {
            fileManager->Close(handle);
            loader.primitiveFiles.insert(file);
        } else {
            loader.missingPrimitiveFiles.insert(file);
        }
    }
    if (!loader.missingPrimitiveFiles.count(file))
        return false;
    if (universe == 0) {
        // Counts primitives, not files: three primitives that share one missing image add 3.
        ++loader.missingPrimitives;
        if (g_missingPrims.GetInt())
            WriteLog("MISSING PRIM: %s\n", file.c_str());
    }
    return true;
}

void RelinkUniverse(LevelLoader& loader)
{
    // Runs after a universe's traps and primitives are all filed, since a link may point to an
    // object placed later, and before the loader's offsets move on to the next universe.
    for (Trap* trap : loader.placedTraps)
        trap->RemapLinks(loader.placed, loader.offsetX, loader.offsetY);
    // Emptied so that the next universe, which reuses the same file ids, does not match against
    // these pairs.
    loader.placed.clear();
    loader.placedTraps.clear();
}

// Decides which groups are available when no group element said so. It needs the world's traps and
// flimbs in place, so it belongs after all sections are built.
void DeriveGroupAvailability(LevelLoader& loader)
{
    if (!loader.availabilityDerived)
        return;
    const std::vector<Trap*> starts = GetTrapsOfKind(kTrapStart);
    for (GroupSetup& group : loader.info.groups) {
        if (!group.present)
            continue;
        const bool hasStart = std::any_of(starts.begin(), starts.end(),
                                          [&group](const Trap* start) { return start->Group() == group.slot; });
        // A start trap settles it, and the group's flimbs need not be counted.
        if (hasStart) {
            group.available = 1;
            continue;
        }
        int32_t total = 0;
        // Counts the group's flimbs in the world, leaving out free slots.
        for (Flimb& flimb : World())
            if (!flimb.IsFree() && flimb.group == group.slot)
                ++total;
        if (total == 0) {
            group.available = 0;
            continue;
        }
        const size_t collectable = CollectGroupFlimbs(group.slot).size();
        // With 5 flimbs, collecting all 5 makes the group unavailable, while collecting 3 or none
        // makes it available. The empty group was dealt with above, so none collected here still
        // means that flimbs exist.
        group.available = (collectable == 0 || static_cast<int32_t>(collectable) != total) ? 1 : 0;
    }
}
