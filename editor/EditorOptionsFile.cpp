/*
 * Loads and saves the editor's options as XML. OptionFlags pairs each key with a member of
 * EditorOptions, and both directions walk that one table, so a new switch needs a single entry
 * there. Loading ends with a grid rebuild whether or not the file was read; saving writes the
 * local file first and then sends its bytes to the cloud.
 */
#include "editor/EditorOptionsFile.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "app/XmlUtil.h"
#include "editor/EditorScreen.h"
#include "levelmodel/MapEditor.h"
#include "platform/steam/Steam.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

const char* const kEditorOptionsPath = "Cache\\Settings\\editor.cfg";

namespace {

// The switches in the file's order.
std::vector<std::pair<const char*, bool EditorOptions::*>> OptionFlags()
{
    // The position in this list matters to SaveEditorOptions, which inserts the grid spacing by
    // index; loading looks each key up by name.
    return {{"showzorder", &EditorOptions::showZOrder},
            {"showMetalPrims", &EditorOptions::showMetalPrims},
            {"showHotspots", &EditorOptions::showHotspots},
            {"showsky", &EditorOptions::showSky},
            {"showTraps", &EditorOptions::showTraps},
            {"showPrims", &EditorOptions::showPrims},
            {"snapGrid", &EditorOptions::snapGrid},
            {"enableGrid", &EditorOptions::enableGrid},
            {"multiselect_prims", &EditorOptions::multiselectPrims},
            {"multiselect_traps", &EditorOptions::multiselectTraps},
            {"show_axis", &EditorOptions::showAxis},
            {"trap_guides", &EditorOptions::trapGuides},
            {"stack_pixel", &EditorOptions::stackPixel}};
}

} // namespace

bool LoadEditorOptions(MapEditor& editor, EditorScreen& screen)
{
    XmlDocument doc = XmlLoadFile(kEditorOptionsPath);
    xmlNode* root = doc ? XmlRoot(doc.get()) : nullptr;
    bool read = false;
    if (!root) {
        WriteLog("Editor options: [%s] not read, defaults kept\n", kEditorOptionsPath);
    } else if (XmlName(root) != "editor_options") {
        WriteLog("WARNING: Editor options: [%s] has the root [%s], defaults kept\n", kEditorOptionsPath,
                 XmlName(root).c_str());
    } else {
        EditorOptions& options = screen.options;
        xmlNode* grid = XmlGetChild(XmlChildren(root), "gridResolution");
        // A missing node and text without a leading number both give 0, which selects the default
        // spacing.
        const long spacing = grid ? std::strtol(XmlNodeText(grid).c_str(), nullptr, 10) : 0;
        if (spacing == 0) {
            WriteLog("Editor options: no grid spacing stored, %d used\n", EditorOptions::kDefaultGrid);
            options.gridResolution = EditorOptions::kDefaultGrid;
        } else {
            // The long is narrowed to a small range before the cast, so a huge number cannot wrap.
            // 5000 becomes 1000 and then 256; -7 becomes -1 and then 1.
            options.gridResolution = ClampGridResolution(static_cast<int32_t>(std::clamp<long>(spacing, -1, 1000)));
        }
        for (const auto& [key, field] : OptionFlags()) {
            xmlNode* child = XmlGetChild(XmlChildren(root), key);
            const std::string text = child ? XmlNodeText(child) : std::string();
            // A key absent from a file that was read gives empty text and turns its switch off,
            // even where the default is on.
            options.*field = text == "1" || EqualsNoCase(text, "yes");
        }
        read = true;
    }
    screen.RebuildGrid(editor);
    if (!screen.welcomeShown) {
        editor.messages.Add("Welcome back!", -1);
        screen.welcomeShown = true;
    }
    return read;
}

bool SaveEditorOptions(const EditorOptions& options)
{
    XmlDocument doc = XmlNewDocument("editor_options");
    xmlNode* root = XmlRoot(doc.get());
    const auto flags = OptionFlags();
    // The file's order: the seven switches, the spacing, then the rest.
    for (size_t i = 0; i < flags.size(); ++i) {
        // Index 8 is multiselect_prims, so the spacing is written right after enableGrid. An entry
        // added above that point shifts where it lands.
        if (i == 8)
            XmlAddChildText(root, "gridResolution", std::to_string(ClampGridResolution(options.gridResolution)));
        XmlAddChildText(root, flags[i].first, options.*(flags[i].second) ? "1" : "0");
    }
    xmlSetDocCompressMode(doc.get(), 9);
    if (XmlSaveFile(doc.get(), kEditorOptionsPath) < 0) {
        WriteLog("ERROR: Editor options: [%s] could not be written\n", kEditorOptionsPath);
        return false;
    }
    // Read back in binary, so the cloud copy has the same bytes as the file on disk, compression
    // included.
    std::ifstream in(GetUserPath(kEditorOptionsPath), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed cloud copy is just logged: the local file is already written, so the result stays
    // true.
    if (!platform::steam::FileWrite("editor.cfg", bytes))
        WriteLog("Editor options: cloud copy not written\n");
    return true;
}
