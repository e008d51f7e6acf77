/*
 * Keeps a placed primitive's values beside the cached image that shows it, and writes and reads
 * those values as XML children. The image follows from fileName and can be absent, for instance
 * when the name is empty or refused; sizes are then worked out from 0 by 0. Reading the properties
 * does not fetch an image, so LoadState calls SetImage afterwards. RecordOf and AssignRecord move
 * the values and the id between a placed object and a plain record, which lets
 * WritePrimitiveChildren work without a MapPrimitive.
 */
#include "levelmodel/MapPrimitive.h"

#include "app/FileManager.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "game/GameServices.h"
#include "media/AnimSurface.h"
#include "media/Draw2D.h"
#include "media/ImageCache.h"
#include "world/Landscape.h"
#include "world/PrimitiveCache.h"

#include <libxml/tree.h>

#include <cmath>

namespace {

void AppendPrimitiveText(xmlNode* element, const char* name, const std::string& text)
{
    xmlNewTextChild(element, nullptr, reinterpret_cast<const xmlChar*>(name),
                    reinterpret_cast<const xmlChar*>(text.c_str()));
}

// Four decimals are all that is kept in the text: 1.23456 is written as 1.2346.
std::string Float4(float value)
{
    return StringPrintf("%.4f", static_cast<double>(value));
}

// An image name a level may carry; others are logged and shown without an image.
bool IsUsableImageName(const std::string& name)
{
    if (IsPrimitiveNameAllowed(name))
        return true;
    // The precision in the format limits the logged part of the name to 200 characters.
    WriteLog("WARNING: primitive image [%.200s] lies outside the game's graphics; shown without it\n", name.c_str());
    return false;
}

} // namespace

MapPrimitive::MapPrimitive() = default;

MapPrimitive::MapPrimitive(const ReadLevelPrimitive& read) : MapObject(read.id), LevelPrimitiveFields(read)
{
    // The base constructor takes only the id, so the id from the file is set here. No image is
    // requested at this point.
    loadedId = read.loadedId;
}

MapPrimitive::MapPrimitive(const std::string& imageName)
{
    if (!imageName.empty()) {
        if (IsUsableImageName(imageName))
            image_ = ImageCache::GetImage(imageName);
        // A refused name is kept as well, so that saving the object writes it out again.
        fileName = imageName;
    }
}

MapPrimitive::~MapPrimitive()
{
    ImageCache::ReleaseImage(image_);
}

// Swaps the image for the one under the given name; an empty name fetches the present fileName
// again. A refused name stays in fileName but leaves the object without an image.
void MapPrimitive::SetImage(const std::string& name)
{
    ImageCache::ReleaseImage(image_);
    // Without this, an early return would leave the released pointer behind and the destructor
    // would release it a second time.
    image_ = nullptr;
    if (!name.empty())
        fileName = name;
    if (fileName.empty() || !IsUsableImageName(fileName))
        return;
    image_ = ImageCache::GetBlurredImage(fileName, 0.0f, false);
    // The hotspot is the centre in whole pixels, so a width of 101 puts it at 50.
    if (image_)
        image_->SetHotspot(image_->imageWidth / 2, image_->imageHeight / 2);
}

void MapPrimitive::SetPosition(int x, int y)
{
    posX = static_cast<float>(x);
    posY = static_cast<float>(y);
}

void MapPrimitive::GetPosition(int& x, int& y) const
{
    // The position is kept as floats and rounded only for callers that want whole numbers: 10.5
    // reads as 10. The float versions below replace the base's, which go through whole numbers and
    // would lose the fraction.
    x = NearestInt(posX);
    y = NearestInt(posY);
}

void MapPrimitive::SetPositionF(float x, float y)
{
    posX = x;
    posY = y;
}

void MapPrimitive::GetPositionF(float& x, float& y) const
{
    x = posX;
    y = posY;
}

std::string MapPrimitive::GetLabel() const
{
    const size_t slash = fileName.rfind('\\');
    // Only backslashes separate folders here: "a\b.png" is shown as "b.png". A name whose only
    // backslash comes first is shown whole.
    if (slash == std::string::npos || slash == 0)
        return "File: " + fileName;
    return "File: " + fileName.substr(slash + 1);
}

gfx::RECT MapPrimitive::GetBounds() const
{
    gfx::RECT bounds{};
    const int w = image_ ? image_->imageWidth : 0, h = image_ ? image_->imageHeight : 0;
    int x = 0, y = 0;
    GetPosition(x, y);
    Draw2D::TransformedBounds(scaleX, scaleY, rotation, &bounds, true, w, h, x, y);
    return bounds;
}

void MapPrimitive::GetScale(float& sx, float& sy) const
{
    sx = scaleX;
    sy = scaleY;
}

void MapPrimitive::SetScale(float sx, float sy)
{
    scaleX = sx;
    scaleY = sy;
}

void MapPrimitive::GetScaledSize(int& w, int& h) const
{
    // Mirrored objects have a negative scale, so its absolute value is used. The result is
    // truncated: a width of 101 at scale -0.5 gives 50.
    w = image_ ? static_cast<int>(static_cast<float>(image_->imageWidth) * std::fabs(scaleX)) : 0;
    h = image_ ? static_cast<int>(static_cast<float>(image_->imageHeight) * std::fabs(scaleY)) : 0;
}

std::unique_ptr<MapObject> MapPrimitive::Duplicate(bool keepId) const
{
    // The constructor requests an image for the copy itself, matching the release that each
    // object's destructor makes.
    auto copy = std::make_unique<MapPrimitive>(image_ && image_->GetName() ? std::string(image_->GetName())
                                                                           : std::string());
    // CopyFrom overwrites the id, so the serial taken by the new object is put aside and restored
    // below unless the source's id is wanted.
    const uint32_t ownId = copy->id;
    copy->CopyFrom(*this);
    static_cast<PrimitiveValues&>(*copy) = *this;
    if (!keepId)
        copy->id = ownId;
    return copy;
}

void MapPrimitive::LoadState(const std::string& xml)
{
    MapObject::LoadState(xml);
    // The text may have brought another file name, so the image is fetched again. This also runs
    // when the text did not parse, then with the name the object already had.
    SetImage(fileName);
}

void MapPrimitive::WriteProps(xmlNode* element) const
{
    MapObject::WriteProps(element);
    if (!element)
        return;
    // Writing can change the object despite the const: a tint of 0xFFFFFF is lowered to 0xFFFFFE
    // in the object itself before the record is taken, so the text holds 16777214.
    auto* self = const_cast<MapPrimitive*>(this);
    if (self->tint == 0xFFFFFFu)
        self->tint = 0xFFFFFEu;
    // The name held by the image goes first; fileName is used when there is no image or the image
    // has no name.
    const std::string file = image_ && image_->GetName() && *image_->GetName() ? image_->GetName() : fileName;
    WritePrimitiveChildren(element, RecordOf(*this), file);
}

void WritePrimitiveChildren(xmlNode* element, const PrimitiveRecord& values, const std::string& file)
{
    // The checksum is worked out from the file as it is now, not taken from the values. It stays 0
    // when there is no file manager, the name is empty or the file does not open, since a handle
    // of 0 counts as failure. GetFileCrcAndClose also closes the handle.
    uint32_t fileCrc = 0;
    if (fileManager && !file.empty())
        if (const int handle = fileManager->Open(file))
            fileCrc = GetFileCrcAndClose(*fileManager, handle);
    AppendPrimitiveText(element, "posX", Float4(values.posX));
    AppendPrimitiveText(element, "posY", Float4(values.posY));
    AppendPrimitiveText(element, "alpha", std::to_string(values.alpha));
    AppendPrimitiveText(element, "scaleX", Float4(values.scaleX));
    AppendPrimitiveText(element, "scaleY", Float4(values.scaleY));
    AppendPrimitiveText(element, "rotation", Float4(values.rotation));
    AppendPrimitiveText(element, "tint", StringPrintf("%u", values.tint));
    AppendPrimitiveText(element, "bashtype", StringPrintf("%u", values.bashType));
    AppendPrimitiveText(element, "landtobash", StringPrintf("%u", values.landToBash));
    AppendPrimitiveText(element, "filename", file);
    AppendPrimitiveText(element, "bash_on_load", values.bashOnLoad ? "1" : "0");
    AppendPrimitiveText(element, "alpha_opaque", values.alphaOpaque ? "1" : "0");
    AppendPrimitiveText(element, "crc", StringPrintf("%u", fileCrc));
    AppendPrimitiveText(element, "map_order", std::to_string(values.mapOrder));
    AppendPrimitiveText(element, "shadow_mode", values.shadowMode ? "1" : "0");
    AppendPrimitiveText(element, "no_cache", values.noCache ? "1" : "0");
    AppendPrimitiveText(element, "shadow_val", std::to_string(values.shadowVal));
    AppendPrimitiveText(element, "alpha_threshold", std::to_string(values.alphaThreshold));
    // A reader without "high_quality" derives the cut-off from the land type; a cut-off set
    // by hand says so, or it would be lost on the next read (and by undo).
    if (values.alphaThreshold != ImpliedAlphaThreshold(values.bashType))
        AppendPrimitiveText(element, "high_quality", "1");
}

PrimitiveRecord RecordOf(const MapPrimitive& placed)
{
    PrimitiveRecord record;
    // The assignment copies just the shared PrimitiveValues part, so the id has to be carried over
    // separately.
    static_cast<PrimitiveValues&>(record) = placed;
    record.id = placed.id;
    return record;
}

void AssignRecord(MapPrimitive& placed, const PrimitiveRecord& record)
{
    // Only the values and the id are replaced; the image already held is left alone.
    static_cast<PrimitiveValues&>(placed) = record;
    placed.id = record.id;
}

void MapPrimitive::ReadProps(xmlNode* element, xmlNode* defaults)
{
    // LoadState passes no defaults, so the ones for primitives are looked up here, and a snapshot
    // is read with them just as a level element would be.
    if (!defaults)
        defaults = LevelDefaultsElement("primitives", "prim");
    MapObject::ReadProps(element, defaults);
    ReadLevelPrimitiveFields(element, defaults, *this);
}
