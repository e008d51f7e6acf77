/*
 * Converts an avatar's layers to a level document and back. Saving runs from WriteAvatarFile
 * through BuildAvatarDocument to WriteLayerPrim; loading runs from LoadAvatarFile through
 * ReadAvatarDocument to ReadLayerPrim. A layer's offset places its anchor relative to the canvas
 * centre, while a prim's position has the anchor vector taken off, so the writer subtracts what
 * AvatarAnchorOffset returns and the reader adds it back. Both directions must therefore keep the
 * same anchor rule, canvas centre and sign.
 */
#include "frontend/avatar/AvatarFile.h"

#include "app/Log.h"
#include "app/Random.h"
#include "app/StringUtil.h"
#include "frontend/avatar/AvatarLayers.h"
#include "game/LevelFile.h"
#include "levelmodel/MapPrimitive.h"
#include "media/AnimSurface.h"

#include <libxml/tree.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <strings.h>

namespace {

// Numbers beyond this are taken as damage, not as a placement.
constexpr double kAvatarNumberLimit = 100000.0;

// xmlNewTextChild escapes characters such as & and < in the text, which xmlNewChild would take as
// markup.
void AppendAvatarText(xmlNode* parent, const char* name, const std::string& text)
{
    xmlNewTextChild(parent, nullptr, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(text.c_str()));
}

// Whole degrees in 0..359: truncated toward zero, then reduced.
int WholeDegrees(float rotation)
{
    // The range check has to come before the cast, since converting a float that does not fit an
    // int is undefined.
    if (!std::isfinite(rotation) || std::fabs(rotation) > 1.0e9f)
        return 0;
    // The remainder keeps the sign of the rotation, so negative turns are lifted by 360: -30.7
    // becomes -30, then 330.
    int degrees = static_cast<int>(rotation) % 360;
    return degrees < 0 ? degrees + 360 : degrees;
}

// The layer must have an image, because its size enters the position; BuildAvatarDocument checks
// that first.
void WriteLayerPrim(xmlNode* primitives, const AvatarLayer& layer, int index)
{
    const int width = layer.image->imageWidth, height = layer.image->imageHeight;
    const AvatarPoint anchor = AvatarAnchor(index, layer.imageName, width, height);
    const AvatarPoint v = AvatarAnchorOffset(anchor, width, height, layer.scale, layer.rotation);
    MapPrimitive prim;
    // The layer index doubles as the prim's id; on reading, objectID selects the layer.
    prim.id = static_cast<uint32_t>(index);
    prim.posX = (layer.offsetX + kAvatarCanvasCentre) - v.x;
    // For a 100 x 100 body at scale 0.7, rotation 0 and offsetY 64, the anchor lies 35 below the
    // image centre, so posY is 64 + 64 - 35 = 93. ReadLayerPrim gets 35 - 64 + 93 = 64 again.
    prim.posY = (layer.offsetY + kAvatarCanvasCentre) - v.y;
    prim.scaleX = prim.scaleY = layer.scale;
    prim.rotation = static_cast<float>(WholeDegrees(layer.rotation));
    prim.alphaThreshold = 0;
    prim.mapOrder = 0;
    prim.fileName = layer.imageName;
    xmlNode* element = XmlNewChild(primitives, "prim");
    prim.WriteProps(element);
    // The avatar's prims keep the plain nineteen elements: its cut-off is the one the
    // loader derives from the land type.
    if (xmlNode* marker = XmlGetChild(element->children, "high_quality"))
        XmlRemoveNode(marker);
}

// The first text child's content, or null when the element or its text is missing.
const char* ChildText(xmlNode* prim, const char* name)
{
    xmlNode* child = XmlGetChild(prim->children, name);
    if (!child)
        return nullptr;
    // Comments and child elements before the text are passed over; text after the first text node
    // is not looked at.
    for (xmlNode* node = child->children; node; node = node->next)
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            return node->content ? reinterpret_cast<const char*>(node->content) : nullptr;
    return nullptr;
}

// Takes the leading number, so "12px" gives 12, and returns the fallback for anything unusable.
float ChildReal(xmlNode* prim, const char* name, float fallback)
{
    const char* text = ChildText(prim, name);
    if (!text)
        return fallback;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || errno == ERANGE || !std::isfinite(value) || std::fabs(value) > kAvatarNumberLimit)
        return fallback;
    return static_cast<float>(value);
}

// The text's leading decimal integer.
long ChildInteger(xmlNode* prim, const char* name, long fallback)
{
    const char* text = ChildText(prim, name);
    if (!text)
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // The bounds are inclusive at 100000 either way. A text such as "45.7" passes as 45, because
    // strtol stops at the point.
    if (end == text || errno == ERANGE || value > static_cast<long>(kAvatarNumberLimit) ||
        value < -static_cast<long>(kAvatarNumberLimit))
        return fallback;
    return value;
}

// The search for the first prim ignores case; the step from one prim to the next wants exactly
// "prim".
bool IsPrimName(const xmlNode* node, bool anyCase)
{
    if (!node || node->type != XML_ELEMENT_NODE || !node->name)
        return false;
    const char* name = reinterpret_cast<const char*>(node->name);
    return anyCase ? strcasecmp(name, "prim") == 0 : std::string_view(name) == "prim";
}

// Tests each child before descending into it, so the result is the first match in document order.
// The recursion goes as deep as the elements nest.
xmlNode* FindPrimBelow(xmlNode* node)
{
    for (xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (IsPrimName(child, true))
            return child;
        if (xmlNode* found = FindPrimBelow(child))
            return found;
    }
    return nullptr;
}

// The root when it is a prim, else depth first below it, then among its following siblings.
xmlNode* FindFirstPrim(xmlNode* root)
{
    if (IsPrimName(root, true))
        return root;
    if (xmlNode* found = FindPrimBelow(root))
        return found;
    for (xmlNode* sibling = root->next; sibling; sibling = sibling->next) {
        if (IsPrimName(sibling, true))
            return sibling;
        if (xmlNode* found = FindPrimBelow(sibling))
            return found;
    }
    return nullptr;
}

// Fills one layer from its prim; index must already be in range. Scale, rotation and image are set
// before the offsets are worked out, as the anchor vector depends on all three. A second prim for
// the same layer replaces the first.
void ReadLayerPrim(xmlNode* prim, int index, AvatarLayers& layers)
{
    AvatarLayer& layer = layers[index];
    const float posX = ChildReal(prim, "posX", 50.0f);
    const float posY = ChildReal(prim, "posY", 50.0f);
    // The writer gives both axes the same scale, so scaleX alone is enough.
    layer.scale = ChildReal(prim, "scaleX", 1.0f);
    layer.rotation = static_cast<float>(ChildInteger(prim, "rotation", 0));
    const char* file = ChildText(prim, "filename");
    layers.SetImage(index, file ? std::string(file) : std::string());
    // Without an image there is no size to find an anchor from, so the raw position stays as the
    // offset.
    layer.offsetX = posX;
    layer.offsetY = posY;
    if (!layer.image)
        return;
    const int width = layer.image->imageWidth, height = layer.image->imageHeight;
    const AvatarPoint anchor = AvatarAnchor(index, layer.imageName, width, height);
    const AvatarPoint v = AvatarAnchorOffset(anchor, width, height, layer.scale, layer.rotation);
    layer.offsetX = v.x - kAvatarCanvasCentre + posX;
    layer.offsetY = v.y - kAvatarCanvasCentre + posY;
}

} // namespace

// Layers without an image get no prim, so reading the document back leaves them empty.
XmlDocument BuildAvatarDocument(const AvatarLayers& layers)
{
    XmlDocument doc = XmlNewDocument("flimbs-avatar");
    xmlNode* root = XmlRoot(doc.get());
    AppendAvatarText(root, "debug", StringPrintf("This file was generated by FLIMBS build %d.", kLevelBuildNumber));
    xmlNode* globals = XmlNewChild(root, "globals");
    AppendAvatarText(globals, "width", std::to_string(kAvatarCanvasSide));
    AppendAvatarText(globals, "height", std::to_string(kAvatarCanvasSide));
    XmlNewChild(root, "traps");
    XmlNewChild(root, "preflimbs");
    xmlNode* primitives = XmlNewChild(root, "primitives");
    for (int index = 0; index < kAvatarLayerCount; ++index)
        if (layers.HasImage(index))
            WriteLayerPrim(primitives, layers[index], index);
    {
        // The content hash draws from a generator; the simulation's stays untouched.
        RandomGenerator hashRandom;
        // Declared after hashRandom, so it is destroyed before the generator it was given.
        ScopedSimRandom scope(hashRandom);
        XmlSetHash(root);
    }
    return doc;
}

// The compression mode belongs to the document and must be set before the save.
bool WriteAvatarFile(const AvatarLayers& layers, const std::string& path)
{
    XmlDocument doc = BuildAvatarDocument(layers);
    xmlSetDocCompressMode(doc.get(), 9);
    if (XmlSaveFile(doc.get(), path) < 0) {
        WriteLog("ERROR: the avatar file %s could not be written\n", path.c_str());
        return false;
    }
    return true;
}

bool ReadAvatarDocument(xmlDoc* doc, AvatarLayers& layers)
{
    xmlNode* root = doc ? XmlRoot(doc) : nullptr;
    if (!root)
        return false;
    // Releases images and names only; a layer with no prim in the document keeps its earlier
    // offsets, scale and rotation.
    layers.ClearAll();
    for (xmlNode* prim = FindFirstPrim(root); prim;) {
        // A missing or unparsable objectID counts as 0, the background layer.
        const long index = ChildInteger(prim, "objectID", 0);
        // An index out of range ends the reading instead of skipping the prim; the layers read so
        // far stay and the result is still true.
        if (index < 0 || index >= kAvatarLayerCount)
            break;
        ReadLayerPrim(prim, static_cast<int>(index), layers);
        // Only later siblings of the first prim are visited; whitespace nodes and other elements
        // between them are skipped.
        do
            prim = prim->next;
        while (prim && !IsPrimName(prim, false));
    }
    return true;
}

// When loading fails the layers are not touched. The document is freed on return, which is fine
// since the image names were copied into strings.
bool LoadAvatarFile(const std::string& path, AvatarLayers& layers)
{
    XmlDocument doc = XmlLoadFile(path);
    if (!doc || !XmlRoot(doc.get())) {
        WriteLog("Avatar: %s could not be read\n", path.c_str());
        return false;
    }
    return ReadAvatarDocument(doc.get(), layers);
}
