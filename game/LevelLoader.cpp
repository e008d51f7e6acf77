#include "game/LevelLoader.h"

#include "app/ConsoleParam.h"
#include "app/FileManager.h"
#include "app/GameClock.h"
#include "app/GameException.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "game/GameController.h"
#include "world/GameHooks.h"
#include "game/GameServices.h"
#include "game/LevelDocument.h"
#include "game/LevelFile.h"
#include "game/LevelBuilders.h"
#include "game/LevelGlobals.h"
#include "game/LevelModelSink.h"
#include "game/LevelNames.h"
#include "game/LevelReaders.h"
#include "game/LevelSections.h"
#include "modes/ModeServices.h"
#include "traps/ModifyLandPrimStore.h"
#include "world/ConsoleValues.h"
#include "world/FlimbTable.h"
#include "world/Landscape.h"
#include "world/TrapRegistry.h"
#include "world/WorldServices.h"
#include "world/WorldState.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

// A model or a preview draws from the loader's own generator; a preview fills its own world
// too. Both only on this thread, for the life of the object.
class LoaderScope {
public:
    explicit LoaderScope(LevelLoader& loader)
    {
        if (!loader.builder->Plays())
            random_.emplace(loader.privateRandom);
        if (loader.privateWorld)
            world_.emplace(*loader.privateWorld);
    }

private:
    std::optional<ScopedSimRandom> random_;
    std::optional<ScopedWorld> world_;
};

xmlNode* Roots(LevelLoader& loader, xmlNode*& defaultsRoot)
{
    xmlNode* root = XmlRoot(loader.document.get());
    defaultsRoot = XmlRoot(LevelDefaultsDocument());
    if (!root || !defaultsRoot)
        throw GameException("Coundn't obtain root node of xml");
    return root;
}

xmlNode* Section(xmlNode* root, const char* name)
{
    return XmlGetChild(XmlChildren(root), name);
}

void ClearRecord(LevelLoader& loader)
{
    loader.info = LevelChooserEntry{};
    loader.defaultGroup = -1;
    loader.availabilityDerived = true;
    loader.loaded = false;
    loader.levelRead = false;
}

void FinishGameLoad(LevelLoader& loader, uint32_t started)
{
    DeriveGroupAvailability(loader);
    if (loader.kind == kLevelSinglePlayer && loader.info.gameMode == 0) {
        for (GroupSetup& group : loader.info.groups)
            group.available = group.slot == loader.defaultGroup ? 1 : 0;
    }
    loader.info.availableGroups = 0;
    for (const GroupSetup& group : loader.info.groups)
        if (group.present && group.available)
            ++loader.info.availableGroups;
    Controller().currentLevel = loader.info;
    Controller().levelFile = loader.info.path;
    Controller().levelTitle = loader.info.title;
    WriteLog("LoadLevel took %d milliseconds\n", static_cast<int>(SteadyMilliseconds() - started));
    ClearLandscapePrimitives();
    if (Landscape* landscape = GameLandscape())
        landscape->RecreateMinimapSurface();
    ResetNextTrapId();
    RunTrapsAfterLevelLoad();
    World().nextIdHigh = World().nextIdLow;
    if (loader.info.gameMode != 5 && loader.defaultGroup >= 0 && loader.kind == kLevelSinglePlayer)
        loader.warnings.push_back({LevelLoadWarning::kTeamChange, {}, static_cast<uint8_t>(loader.defaultGroup)});
}

void PublishGlobals(const LevelLoader& loader)
{
    LevelGlobals& globals = CurrentLevelGlobals();
    globals.boundaryTop = loader.boundaries[0];
    globals.boundaryBottom = loader.boundaries[1];
    globals.boundaryLeft = loader.boundaries[2];
    globals.boundaryRight = loader.boundaries[3];
    globals.zoomFlimbId = loader.zoomFlimbId;
}

} // namespace

LevelLoader::LevelLoader() : builder(MakeWorldBuilder()) {}

LevelLoader::~LevelLoader()
{
    CloseLevelDocument(*this);
}

int32_t GetUniverseCount(const LevelLoader& loader)
{
    if (!loader.builder->Plays() || loader.info.gameMode != 4)
        return 1;
    if (loader.kind == kLevelSinglePlayer)
        return 2;
    int32_t players = 0;
    for (const auto& player : Controller().players)
        if (player && !player->spectator)
            ++players;
    return std::max(players, 1);
}

int32_t RemapGroupForUniverse(const LevelLoader& loader, int32_t group, int32_t universe)
{
    if (!loader.builder->Plays() || loader.info.gameMode != 4)
        return group;
    if (loader.kind == kLevelSinglePlayer)
        return universe == 1 && group == loader.defaultGroup ? CurrentLevelGlobals().flimbMasterGroup : group;
    return universe;
}

namespace {

// How a level edited by hand is made readable again: the rehash program beside the game
// signs the file anew.
std::string RehashAdvice(const std::string& gamePath)
{
    // The player's copy is the one read when there is one.
    std::string file = gamePath;
    std::replace(file.begin(), file.end(), '\\', '/');
    std::error_code error;
    file = std::filesystem::is_regular_file(GetUserPath(gamePath), error) ? GetUserPath(gamePath)
                                                                          : GetProgramFolder() + "/" + file;
    return "A level edited by hand must be signed again before it opens: run\n" + GetProgramFolder() +
           "/Bin/rehash \"" + file + "\"\nand open it again.";
}

// The file's part of the record: its time, checksum and folder.
struct LevelFileFacts {
    FileTime fileTime = 0;
    uint32_t crc = 0;
    bool inUserFolder = false;
};

const char* const kInvalidHash = "Invalid hash on flimbs level file";

// What opening checks and reads of the parsed document: its roots, its hash (but for a
// preview) and its globals. False when the hash does not hold; throws GameException with
// what else the level lacks.
bool ReadOpening(LevelLoader& loader)
{
    xmlNode* defaultsRoot = nullptr;
    xmlNode* root = Roots(loader, defaultsRoot);
    if (!loader.builder->DrawsOnly() && !XmlVerifyHash(root))
        return false;
    ReadLevelGlobals(loader, Section(root, "globals"), Section(defaultsRoot, "globals"));
    return true;
}

// The builder a load mode names: 2 the model's, 3 the preview's, any other the world's.
std::unique_ptr<LevelBuilder> MakeLevelBuilder(int32_t mode, LevelModelSink* model)
{
    if (mode == kLevelLoadEditor)
        return MakeModelBuilder(model);
    if (mode == kLevelLoadPreview)
        return MakePreviewBuilder();
    return MakeWorldBuilder();
}

// Opens a level whose document `takeDocument` gives (null: missing or unparsable) and, when
// there is one, `facts` the file's part of the record.
std::unique_ptr<LevelLoader> OpenLevel(const std::string& levelName, int32_t mode, LevelModelSink* model,
                                       int32_t previewSize, const std::function<XmlDocument(const std::string&)>& takeDocument,
                                       const std::function<LevelFileFacts(const std::string&)>& facts)
{
    auto loader = std::make_unique<LevelLoader>();
    loader->mode = mode;
    loader->model = model;
    loader->builder = MakeLevelBuilder(mode, model);
    ClearRecord(*loader);
    loader->previewSize = previewSize > 0 ? previewSize : -1;
    if (loader->builder->DrawsOnly())
        loader->privateWorld = std::make_unique<WorldState>();
    LoaderScope scope(*loader);

    const uint32_t started = SteadyMilliseconds();
    loader->path = MakeLevelPath(levelName);
    if (!loader->path.empty())
        loader->document = takeDocument(loader->path);
    if (!loader->document) {
        if (!loader->path.empty() && fileManager && fileManager->Exists(loader->path, -1)) {
            WriteLog("Error : Couldn't parse level [%s]\n", loader->path.c_str());
            loader->failure = "The level file is damaged: it cannot be read as a level.";
        } else {
            WriteLog("Error : [%s] not found\n", loader->path.empty() ? levelName.c_str() : loader->path.c_str());
            loader->failure = "The level file was not found.";
        }
        return loader;
    }
    if (ConsoleInt("debug_mode"))
        WriteLog("Parse time: %d ms\n", static_cast<int>(SteadyMilliseconds() - started));

    LevelFileName parts;
    loader->info.fileName = GetFileTitle(loader->path, false);
    loader->info.title = ParseLevelFileName(loader->path, parts) ? parts.name : GetFileTitle(loader->path, true);
    const size_t firstSeparator = loader->path.find('\\');
    loader->info.path =
        firstSeparator == std::string::npos ? loader->path : loader->path.substr(firstSeparator + 1);
    if (fileManager) {
        const LevelFileFacts known = facts(loader->path);
        loader->info.fileTime = known.fileTime;
        loader->info.crc = known.crc;
        loader->info.inUserFolder = known.inUserFolder ? 1 : 0;
    }

    try {
        if (!ReadOpening(*loader)) {
            WriteLog("Error: LoadFlimbsLevel() : %s\n", kInvalidHash);
            loader->failure = std::string("The level file is damaged: ") + kInvalidHash + ".\n\n" +
                              RehashAdvice(loader->path);
            return loader;
        }
        loader->loaded = true;
    } catch (const GameException& e) {
        WriteLog("Error: LoadFlimbsLevel() : %s\n", e.what());
        loader->failure = std::string("The level file is damaged: ") + e.what() + ".";
    }
    return loader;
}

} // namespace

std::unique_ptr<LevelLoader> LoadFlimbsLevel(const std::string& levelName, int32_t mode, LevelModelSink* model,
                                             int32_t previewSize)
{
    // The file is opened once: its document, then its time and checksum.
    LevelFileFacts facts;
    return OpenLevel(
        levelName, mode, model, previewSize,
        [&facts](const std::string& path) {
            FileHandle file = FileHandle::FromString(path);
            const uint64_t size = file.IsOpen() ? file.Size() : 0;
            const uint8_t* data = size ? file.ReadAll() : nullptr;
            if (!data)
                return XmlDocument();
            fileManager->GetFileTime(&facts.fileTime, file.Handle());
            facts.crc = file.Crc();
            facts.inUserFolder = fileManager->Exists(path, 2);
            return XmlParseBuffer(data, static_cast<size_t>(size), path);
        },
        [&facts](const std::string&) { return facts; });
}

std::unique_ptr<LevelLoader> LoadFlimbsLevel(LevelFileRead& file, int32_t mode)
{
    return OpenLevel(
        file.path, mode, nullptr, -1,
        [&file](const std::string& path) {
            // A path the name makes differently is read as the name says.
            return path == file.path ? std::move(file.document) : XmlLoadFile(path);
        },
        [&file](const std::string&) { return LevelFileFacts{file.fileTime, file.crc, file.inUserFolder}; });
}

std::string LevelOpenRefusal(std::string_view bytes, const std::string& label)
{
    LevelLoader loader;
    loader.checkOnly = true;
    std::string problem;
    loader.document = XmlParseBuffer(bytes.data(), bytes.size(), label, &problem);
    if (!XmlRoot(loader.document.get()))
        return problem.empty() ? std::string("it cannot be read as a level") : problem;
    RandomGenerator hashRandom;
    ScopedSimRandom scope(hashRandom);
    try {
        if (!ReadOpening(loader))
            return kInvalidHash;
    } catch (const GameException& e) {
        return Trim(e.what());
    }
    return {};
}

namespace {

// The sections, once per universe, after the globals; `afterTraps` runs between a universe's
// traps and its primitives. The hash is checked again unless the read only draws a preview.
void ReadLevelSections(LevelLoader& loader, const std::function<void()>& afterTraps)
{
    loader.placed.clear();
    loader.placedTraps.clear();
    xmlNode* defaultsRoot = nullptr;
    xmlNode* root = Roots(loader, defaultsRoot);
    ApplyLevelGlobals(loader, root, defaultsRoot);
    const LevelDocument document = ReadLevelDocument(root, defaultsRoot);
    for (const std::string& warning : document.warnings)
        WriteLog("WARNING: %s\n", warning.c_str());

    loader.universes = GetUniverseCount(loader);
    for (int32_t u = 0; u < loader.universes; ++u) {
        SimSrand(42);
        loader.offsetX = static_cast<int32_t>((static_cast<int64_t>(loader.info.width) * u) / loader.universes);
        loader.offsetY = 0;
        BuildPreFlimbs(loader, document.flimbs, u);
        BuildLevelGroups(loader, document.groups, u);
        BuildLevelTraps(loader, document.traps, u);
        if (afterTraps)
            afterTraps();
        BuildLevelPrimitives(loader, document.primitives, u);
        if (u > 0)
            RelinkUniverse(loader);
    }
    if (!loader.builder->DrawsOnly())
        XmlVerifyHash(root);
}

// The world's builder: the world's traps and flimbs give way to the level's, its landscape
// is stamped, the globals published and the controller takes the level.
void BuildLevelWorld(LevelLoader& loader, uint32_t started)
{
    DeleteAllTraps();
    ClearWorldFlimbs(World());
    ReadLevelSections(loader, nullptr);
    PublishGlobals(loader);
    FinishGameLoad(loader, started);
}

// The preview's builder: a private landscape, square, twice the preview's size a side (the
// size is at most half the largest); the sky, the layered traps, the flimbs and the
// landscape drawn into the preview's surface.
void BuildLevelPreview(LevelLoader& loader)
{
    const int32_t side = std::min(2 * loader.previewSize, kMaxLevelSide);
    loader.previewLandscape = std::make_unique<Landscape>();
    loader.previewLandscape->Create(side, side);
    ReadLevelSections(loader, [&loader] {
        DrawPreviewSky(loader);
        StampPreviewTraps(loader, true);
    });
    DrawPreviewSky(loader);
    StampPreviewTraps(loader, true);
    StampPreviewTraps(loader, false);
    FinishPreview(loader);
    loader.previewLandscape.reset();
}

// The model's builder: the level goes to the model (without one it is read and dropped).
void BuildLevelModel(LevelLoader& loader)
{
    LevelModelSink* model = loader.builder->Model();
    if (model)
        model->Begin(loader);
    ReadLevelSections(loader, nullptr);
    PublishGlobals(loader);
    if (model)
        model->Finish();
}

// The world: traps registered, flimbs in the flimb table, primitives checked and stamped
// into the game's landscape.
class WorldBuilder : public LevelBuilder {
public:
    int32_t TrapLoadMode() const override { return kLevelLoadGame; }
    bool Plays() const override { return true; }
    void MakeSurface(LevelLoader& loader) override { MakeGameLandscape(loader); }
    Landscape* Land(LevelLoader&) override { return GameLandscape(); }
    void TakeTrap(LevelLoader&, ReadLevelTrap placed) override { RegisterTrap(std::move(placed.trap)); }
    void TakeFlimb(LevelLoader&, uint32_t, std::unique_ptr<Flimb>& record) override
    {
        AddFlimbTo(World(), *record);
        record.reset(); // the table holds the record now (its tag too)
    }
    void TakePrimitive(LevelLoader& loader, const ReadLevelPrimitive& primitive, int32_t universe) override
    {
        const bool confined = PrimitiveFileConfined(loader, primitive);
        if (!PrimitiveFileMissing(loader, primitive, confined, universe))
            Stamp(loader, primitive, Land(loader), 1.0f, false);
    }
    void Build(LevelLoader& loader, uint32_t started) override { BuildLevelWorld(loader, started); }

    // The game's landscape cleared and made at the level's size, its edges the boundaries
    // (Open 0, Closed 1, Wrap 2). A model read makes it too.
    static void MakeGameLandscape(LevelLoader& loader)
    {
        Landscape* landscape = GameLandscape();
        if (!landscape)
            return;
        landscape->Clear();
        landscape->ClearPrimitives();
        landscape->Create(loader.info.width, loader.info.height);
        landscape->edgeModes[TileStore::kEdgeTop] = loader.boundaries[0];
        landscape->edgeModes[TileStore::kEdgeBottom] = loader.boundaries[1];
        landscape->edgeModes[TileStore::kEdgeLeft] = loader.boundaries[2];
        landscape->edgeModes[TileStore::kEdgeRight] = loader.boundaries[3];
    }

    // A primitive stamped when it is enabled and lies right of and below -500 (offset in).
    static void Stamp(LevelLoader& loader, const ReadLevelPrimitive& primitive, Landscape* landscape, float scale,
                      bool preview)
    {
        if (primitive.bashOnLoad && primitive.posX + static_cast<float>(loader.offsetX) > -500.0f &&
            primitive.posY + static_cast<float>(loader.offsetY) > -500.0f && landscape)
            StampLevelPrimitive(*landscape, primitive, scale, loader.offsetX, loader.offsetY, preview);
    }
};

// A preview: a private landscape, trap list and flimb list, drawn into an ARGB picture.
class PreviewBuilder : public LevelBuilder {
public:
    int32_t TrapLoadMode() const override { return kLevelLoadPreview; }
    bool DrawsOnly() const override { return true; }
    void MakeSurface(LevelLoader& loader) override
    {
        const LevelChooserEntry& info = loader.info;
        loader.previewScale =
            static_cast<float>(loader.previewSize) / static_cast<float>(std::max(info.width, info.height));
        const uint32_t w =
            std::max<uint32_t>(1, static_cast<uint32_t>(static_cast<float>(info.width) * loader.previewScale));
        const uint32_t h =
            std::max<uint32_t>(1, static_cast<uint32_t>(static_cast<float>(info.height) * loader.previewScale));
        loader.previewSurface =
            gfx::Ref<gfx::Surface>(new gfx::Surface(w, h, gfx::D3DFMT_A8R8G8B8, gfx::D3DPOOL_SYSTEMMEM, 0));
    }
    Landscape* Land(LevelLoader& loader) override { return loader.previewLandscape.get(); }
    void TakeTrap(LevelLoader& loader, ReadLevelTrap placed) override
    {
        loader.previewTraps.push_back(std::move(placed.trap));
    }
    void TakeFlimb(LevelLoader& loader, uint32_t, std::unique_ptr<Flimb>& record) override
    {
        loader.previewFlimbs.push_back(*record);
    }
    void TakePrimitive(LevelLoader& loader, const ReadLevelPrimitive& primitive, int32_t) override
    {
        if (!PrimitiveFileConfined(loader, primitive)) {
            loader.missingPrimitiveFiles.insert(primitive.fileName);
            return;
        }
        WorldBuilder::Stamp(loader, primitive, Land(loader), loader.previewScale, true);
    }
    void Build(LevelLoader& loader, uint32_t) override { BuildLevelPreview(loader); }
};

// The editor's model: the placed objects and globals go to it (without one they are read
// and dropped); the game's landscape is made at the level's size.
class ModelBuilder : public LevelBuilder {
public:
    explicit ModelBuilder(LevelModelSink* model) : model_(model) {}
    int32_t TrapLoadMode() const override { return kLevelLoadEditor; }
    LevelModelSink* Model() override { return model_; }
    void MakeSurface(LevelLoader& loader) override { WorldBuilder::MakeGameLandscape(loader); }
    Landscape* Land(LevelLoader&) override { return GameLandscape(); }
    void TakeTrap(LevelLoader&, ReadLevelTrap placed) override
    {
        if (model_)
            model_->AddTrap(std::move(placed));
    }
    void TakeFlimb(LevelLoader&, uint32_t id, std::unique_ptr<Flimb>& record) override
    {
        if (model_)
            model_->AddFlimb({id, std::move(record)});
    }
    void TakePrimitive(LevelLoader&, const ReadLevelPrimitive& primitive, int32_t) override
    {
        if (model_)
            model_->AddPrimitive(primitive);
    }
    void Build(LevelLoader& loader, uint32_t) override { BuildLevelModel(loader); }

private:
    LevelModelSink* model_ = nullptr;
};

} // namespace

std::unique_ptr<LevelBuilder> MakeWorldBuilder()
{
    return std::make_unique<WorldBuilder>();
}

std::unique_ptr<LevelBuilder> MakePreviewBuilder()
{
    return std::make_unique<PreviewBuilder>();
}

std::unique_ptr<LevelBuilder> MakeModelBuilder(LevelModelSink* model)
{
    return std::make_unique<ModelBuilder>(model);
}

bool LoadLevel(LevelLoader& loader)
{
    if (!loader.loaded || loader.levelRead)
        return false;
    loader.levelRead = true;
    loader.warnings.clear();
    LoaderScope scope(loader);
    // Every level load starts without the primitives the last one's modify-land traps moved.
    ModifyLandPrimStore::Clear();
    const uint32_t started = SteadyMilliseconds();
    try {
        loader.builder->Build(loader, started);
        return true;
    } catch (const GameException& e) {
        WriteLog("Error: LoadFlimbsLevel() : %s\n", e.what());
        loader.failure = std::string("The level file is damaged: ") + e.what() + ".";
        if (LevelModelSink* model = loader.builder->Model())
            model->Fail();
        return false;
    }
}

void SendLevelLoadWarnings(const LevelLoader& loader)
{
    for (const LevelLoadWarning& warning : loader.warnings) {
        if (warning.kind == LevelLoadWarning::kChatLine)
            SendChat(std::string(), warning.text, -2, false); // -2: a line without a speaker
        else
            SendTeamChange(warning.group);
    }
}

void CloseLevelDocument(LevelLoader& loader)
{
    // The traps and flimbs of a preview belong to its private world.
    std::optional<ScopedWorld> world;
    if (loader.privateWorld)
        world.emplace(*loader.privateWorld);
    loader.document.reset();
    loader.previewLandscape.reset();
    loader.previewTraps.clear();
    for (Flimb& flimb : loader.previewFlimbs)
        DestroyFlimbTag(flimb);
    loader.previewFlimbs.clear();
    loader.previewSurface.reset();
    loader.placed.clear();
    loader.placedTraps.clear();
}

bool LoadLevelFromRecord(const LevelChooserEntry& record)
{
    std::unique_ptr<LevelLoader> loader = LoadFlimbsLevel(record.path.empty() ? record.fileName : "Level\\" + record.path,
                                                          kLevelLoadGame);
    const bool read = LoadLevel(*loader);
    SendLevelLoadWarnings(*loader);
    CloseLevelDocument(*loader);
    return read;
}

int32_t CountLevelLoadItems(const LevelLoader& loader)
{
    xmlNode* root = XmlRoot(loader.document.get());
    const int32_t primitives =
        static_cast<int32_t>(LevelSectionElements(Section(root, "primitives"), "prim").size());
    const int32_t traps = static_cast<int32_t>(LevelSectionElements(Section(root, "traps"), "trap").size());
    return primitives + traps * GetUniverseCount(loader);
}
