/*
 * Writes the selected objects to a small level document and builds fresh copies of them from such
 * a document in the level being edited. For saving, the objects are moved for a moment so that
 * their coordinates count from the selection's corner. For inserting, each object gets a new id
 * and is moved to the view, while loadedId remembers the id it had in the file. Trap links are
 * repointed through those pairs of ids after the last object is in place. An element that does not
 * read costs just itself, not the whole assembly.
 */
#include "editor/Assemblies.h"

#include "app/ConsoleParam.h"
#include "app/GameException.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "editor/EditorSave.h"
#include "editor/EditorScreen.h"
#include "editor/FlimbsInputDialog.h"
#include "editor/PrimViewer.h"
#include "view/EditorViewPort.h"
#include "game/GameServices.h"
#include "game/LevelFile.h"
#include "game/LevelSections.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "gui/FlimbsLayoutEngine.h"
#include "levelmodel/EditorServices.h"
#include "levelmodel/LevelWriter.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "levelmodel/UndoHistory.h"
#include "media/KBManager.h"
#include "traps/Trap.h"
#include "world/Flimb.h"
#include "world/WorldState.h"

#include <libxml/tree.h>

#include <cmath>
#include <filesystem>

namespace {

constexpr const char* kAssembliesDir = "User\\Assemblies";
constexpr int32_t kAssemblyBand = 500;
constexpr int32_t kInsertRise = 256;

xmlNode* AssemblyDefaults(const char* section, const char* element)
{
    xmlNode* root = XmlRoot(LevelDefaultsDocument());
    return root ? XmlGetChild(XmlChildren(XmlGetChild(XmlChildren(root), section)), element) : nullptr;
}

// Objects written at their place minus the corner, then put back.
class ShiftedForWriting {
public:
    // With the corner at (300, 200), an object at (340, 260) is written as (40, 60). An object may
    // be in the list just once: a second entry would remember the shifted place and put it back
    // last.
    ShiftedForWriting(const std::vector<MapObject*>& objects, int dx, int dy) : objects_(objects)
    {
        for (MapObject* object : objects_) {
            int x = 0, y = 0;
            object->GetPosition(x, y);
            places_.push_back({x, y});
            object->SetPosition(x - dx, y - dy);
        }
    }
    // Runs also when building the document throws, so the level does not keep the shifted places.
    ~ShiftedForWriting()
    {
        for (size_t i = 0; i < objects_.size(); ++i)
            objects_[i]->SetPosition(places_[i].first, places_[i].second);
    }
    ShiftedForWriting(const ShiftedForWriting&) = delete;
    ShiftedForWriting& operator=(const ShiftedForWriting&) = delete;

private:
    // A reference, not a copy: the caller's list must outlive this object and stay unchanged,
    // since places_ matches it by index.
    const std::vector<MapObject*>& objects_;
    std::vector<std::pair<int, int>> places_;
};

bool SafeImageName(const std::string& name) { return !name.empty() && IsConfinedRelativePath(name); }

// Reads one object of the file; a broken element is left out with a log line.
template <class Read>
bool ReadAssemblyObject(const char* what, Read read)
{
    try {
        return read();
    } catch (const GameException& error) {
        WriteLog("WARNING: An assembly %s does not read (%s); left out\n", what, error.what());
    }
    return false;
}

} // namespace

std::string AssemblyPath(const std::string& name)
{
    return StringPrintf("%s\\%s.flevel", kAssembliesDir, name.c_str());
}

void AddAssemblySaveButton(Primitive* panel)
{
    auto* container = dynamic_cast<PrimContainer*>(panel);
    if (!container || Editor().selection.size() < 2)
        return;
    FlimbsLayoutEngine layout(container);
    TextButton* save = layout.AddButton(TranslateText("Save"), "save_assembly", -1);
    if (!save)
        return;
    layout.SetTip(save, TranslateText("Save selection as an assembly"));
    save->SetPosition(Primitive::ToVirtualX(10.0f * GetUiScale()), 40.0f);
    save->onClick = [](Primitive*, Button* button) { PromptAssemblyName(button); };
}

void PromptAssemblyName(Primitive* /*button*/)
{
    MapEditor& editor = Editor();
    auto* dialog = new FlimbsInputDialog(TranslateText("Name Assembly"), TranslateText("Enter Name of the Assembly"),
                                         std::string(),
                                         [](Primitive*, Primitive* control) { OnAssemblyNameEntered(control); });
    dialog->SetName("Name Assembly");
    const FloatPoint size = dialog->GetSizeVirtual();
    dialog->SetPosition(500.0f - size.x / 2.0f, 500.0f - size.y / 2.0f);
    editor.AddChild(dialog);
}

void OnAssemblyNameEntered(Primitive* control)
{
    FlimbsInputDialog* dialog = FindInputDialog(control);
    if (!dialog)
        return;
    SaveAssembly(dialog->Text());
    dialog->Deactivate();
}

bool SaveAssembly(const std::string& name)
{
    MapEditor& editor = Editor();
    if (editor.readOnly) {
        ShowEditorMessage(TranslateText("Access denied"),
                          TranslateText("Cannot save an assembly because the level is flagged as read only."));
        return false;
    }
    // The name goes into the file path as typed, so it is checked before anything is built from
    // it.
    if (!IsValidAssetName(name)) {
        ShowEditorMessage(TranslateText("Error"), TranslateText("That is not a valid assembly name."));
        return false;
    }
    editor.CloseObjectPanel(false);
    editor.UpdateSelectionBounds();
    const gfx::RECT bounds = editor.selectionBounds;
    std::vector<MapObject*> traps, flimbs, primitives;
    // Traps and primitives are gathered from the editor's own lists and keep their order there;
    // flimbs follow the order of the selection.
    for (const auto& object : editor.Traps())
        if (editor.IsSelected(object.get()))
            traps.push_back(object.get());
    for (MapObject* object : editor.selection)
        if (object->GetKind() == kMapFlimb)
            flimbs.push_back(object);
    for (const auto& object : editor.Primitives()) {
        if (!editor.IsSelected(object.get()))
            continue;
        int x = 0, y = 0;
        object->GetPosition(x, y);
        // In a level 2000 wide, x may run from -499 to 2499. The test uses the place in the level,
        // before the shift.
        if (x > -kAssemblyBand && x < editor.width + kAssemblyBand && y > -kAssemblyBand &&
            y < editor.height + kAssemblyBand)
            primitives.push_back(object.get());
        else
            WriteLog("Assembly [%s]: primitive %u lies far outside the level; left out\n", name.c_str(), object->id);
    }
    // The description is that of the whole level; width and height are then replaced, so a
    // selection from (300, 200) to (900, 500) is written as 600 by 300.
    LevelDescription level = DescribeLevel(editor, false);
    level.width = static_cast<int32_t>(bounds.right - bounds.left);
    level.height = static_cast<int32_t>(bounds.bottom - bounds.top);
    std::vector<MapObject*> all = traps;
    all.insert(all.end(), flimbs.begin(), flimbs.end());
    all.insert(all.end(), primitives.begin(), primitives.end());
    XmlDocument doc;
    {
        // The block ends the shift as soon as the document is built, so the objects are back in
        // place before saving starts or a message appears.
        ShiftedForWriting shifted(all, static_cast<int>(bounds.left), static_cast<int>(bounds.top));
        auto view = [](const std::vector<MapObject*>& list) { return std::vector<const MapObject*>(list.begin(), list.end()); };
        doc = BuildLevelDocument(level, view(traps), view(flimbs), view(primitives), kAssemblyRoot);
    }
    // InsertAssembly reads primitives, traps and flimbs but no groups, so the section is dropped.
    if (xmlNode* groups = XmlGetChild(XmlChildren(XmlRoot(doc.get())), "groups"))
        XmlRemoveNode(groups);
    std::error_code error;
    std::filesystem::create_directories(GetUserPath(kAssembliesDir), error);
    // The third argument of the save turns false only when the god parameter exists, is not 0, and
    // Shift is down at this moment.
    const bool plain = ConsoleParam::Find("god") && ConsoleParam::Find("god")->GetInt() != 0 && kbManager.IsShiftDown();
    if (!SaveLevelDocument(doc.get(), AssemblyPath(name), !plain, false)) {
        ShowEditorMessage(TranslateText("Error"), TranslateText("The assembly could not be saved."));
        return false;
    }
    WriteLog("Assembly [%s] saved: %zu traps, %zu flimbs, %zu primitives\n", name.c_str(), traps.size(),
             flimbs.size(), primitives.size());
    return true;
}

void RemapTrapLinks(const std::vector<MapObject*>& objects)
{
    // All pairs are gathered before the first trap is changed, because a link can point to an
    // object later in the list. An object read as 7 and filed as 120 gives the pair 7, 120;
    // objects without a file id give none.
    std::vector<TrapIdPair> pairs;
    for (const MapObject* object : objects)
        if (object->loadedId != 0)
            pairs.push_back({object->loadedId, object->id});
    for (MapObject* object : objects)
        if (auto* placed = dynamic_cast<MapTrap*>(object); placed && placed->GetTrap())
            placed->GetTrap()->RemapLinks(pairs, 0, 0);
    for (MapObject* object : objects)
        object->loadedId = 0;
}

bool InsertAssembly(const std::string& path)
{
    MapEditor& editor = Editor();
    // Happens before the checks, so a refused file also leaves nothing selected.
    editor.selection.clear();
    if (!IsConfinedRelativePath(path)) {
        WriteLog("WARNING: Assembly path [%s] lies outside the game folders; nothing inserted\n", path.c_str());
        return false;
    }
    XmlDocument doc = XmlLoadFile(path);
    xmlNode* root = XmlRoot(doc.get());
    if (!root || !EqualsNoCase(XmlName(root), kAssemblyRoot)) {
        WriteLog("WARNING: [%s] does not read as an assembly; nothing inserted\n", path.c_str());
        return false;
    }
    int originX = editor.viewX, originY = editor.viewY;
    if (editor.view) {
        originX = static_cast<int>(std::lround(editor.view->X()));
        originY = static_cast<int>(std::lround(editor.view->Y()));
    }
    // With the view at (1000, 900) the origin is (1000, 644), and an object stored at (40, 60)
    // lands at (1040, 704).
    originY -= kInsertRise;
    std::vector<MapObject*> inserted;
    auto place = [&](std::unique_ptr<MapObject> object) {
        // The file's id must be saved before the fresh one overwrites it. An object the editor
        // does not file stays out of the list, and so out of the links and the selection.
        object->loadedId = object->id;
        object->id = MapObject::nextId++;
        int x = 0, y = 0;
        object->GetPosition(x, y);
        object->SetPosition(x + originX, y + originY);
        MapObject* filed = editor.AddObject(std::move(object), false, false, -1, false);
        if (filed)
            inserted.push_back(filed);
        return filed;
    };
    xmlNode* primDefaults = AssemblyDefaults("primitives", "prim");
    for (xmlNode* element : LevelSectionElements(XmlGetChild(XmlChildren(root), "primitives"), "prim"))
        ReadAssemblyObject("primitive", [&] {
            auto primitive = std::make_unique<MapPrimitive>();
            primitive->ReadProps(element, primDefaults);
            if (!SafeImageName(primitive->fileName)) {
                WriteLog("WARNING: An assembly primitive names the image [%s]; left out\n", primitive->fileName.c_str());
                return false;
            }
            primitive->SetImage(primitive->fileName);
            return place(std::move(primitive)) != nullptr;
        });
    xmlNode* trapDefaults = AssemblyDefaults("traps", "trap");
    for (xmlNode* element : LevelSectionElements(XmlGetChild(XmlChildren(root), "traps"), "trap"))
        ReadAssemblyObject("trap", [&] {
            std::unique_ptr<Trap> made = Trap::Create(Trap::KindFromName(XmlGetTagText(element, "type", trapDefaults).c_str()));
            if (!made) {
                WriteLog("WARNING: flimbs trap type is not recognized\n");
                return false;
            }
            auto placed = std::make_unique<MapTrap>(std::move(made));
            placed->ReadProps(element, trapDefaults);
            // Taken before the move empties placed, and used only once place has reported success.
            MapTrap* raw = placed.get();
            if (!place(std::move(placed)))
                return false;
            // The trap has an id of its own, which must follow the new id of its map object.
            raw->GetTrap()->id = raw->id;
            return true;
        });
    xmlNode* flimbDefaults = AssemblyDefaults("preflimbs", "flimb");
    for (xmlNode* element : LevelSectionElements(XmlGetChild(XmlChildren(root), "preflimbs"), "flimb"))
        ReadAssemblyObject("flimb", [&] {
            auto record = std::make_unique<Flimb>();
            record->Init();
            // Start values, set before ReadProps works on the flimb. The number taken from
            // nextIdLow is spent even if the flimb is left out.
            record->Setup(100, 100, static_cast<int16_t>(World().nextIdLow++), 0, kNoType, 0, kFlimbStartEnergy, 0, 1);
            auto flimb = std::make_unique<MapFlimb>(std::move(record));
            flimb->ReadProps(element, flimbDefaults);
            // Groups run from 0 to kLevelGroupCount - 1 and gravity ends at 3; a flimb outside
            // these is dropped before it is filed.
            if (flimb->readGroup < 0 || flimb->readGroup >= kLevelGroupCount || flimb->readGravity > 3) {
                WriteLog("WARNING: An assembly flimb has group %d; left out\n", flimb->readGroup);
                return false;
            }
            return place(std::move(flimb)) != nullptr;
        });
    editor.RenumberOrder();
    // Has to wait for all three sections, so that a link to an object read after the trap finds
    // its pair too.
    RemapTrapLinks(inserted);
    editor.selection = inserted;
    // With no object filed there is no undo step and the insertion does not mark the level
    // modified, yet the result is still true.
    if (!inserted.empty()) {
        editor.UpdateSelectionBounds();
        editor.RecordSelection(kUndoCreated);
        editor.modified = true;
    }
    WriteLog("Assembly [%s] inserted: %zu objects\n", path.c_str(), inserted.size());
    return true;
}
