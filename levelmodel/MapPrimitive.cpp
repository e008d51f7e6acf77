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

std::string Float4(float value)
{
    return StringPrintf("%.4f", static_cast<double>(value));
}

// An image name a level may carry; others are logged and shown without an image.
bool IsUsableImageName(const std::string& name)
{
    if (IsPrimitiveNameAllowed(name))
        return true;
    WriteLog("WARNING: primitive image [%.200s] lies outside the game's graphics; shown without it\n", name.c_str());
    return false;
}

} // namespace

MapPrimitive::MapPrimitive() = default;

MapPrimitive::MapPrimitive(const ReadLevelPrimitive& read) : MapObject(read.id), LevelPrimitiveFields(read)
{
    loadedId = read.loadedId;
}

MapPrimitive::MapPrimitive(const std::string& imageName)
{
    if (!imageName.empty()) {
        if (IsUsableImageName(imageName))
            image_ = ImageCache::GetImage(imageName);
        fileName = imageName;
    }
}

MapPrimitive::~MapPrimitive()
{
    ImageCache::ReleaseImage(image_);
}

void MapPrimitive::SetImage(const std::string& name)
{
    ImageCache::ReleaseImage(image_);
    image_ = nullptr;
    if (!name.empty())
        fileName = name;
    if (fileName.empty() || !IsUsableImageName(fileName))
        return;
    image_ = ImageCache::GetBlurredImage(fileName, 0.0f, false);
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
    w = image_ ? static_cast<int>(static_cast<float>(image_->imageWidth) * std::fabs(scaleX)) : 0;
    h = image_ ? static_cast<int>(static_cast<float>(image_->imageHeight) * std::fabs(scaleY)) : 0;
}

std::unique_ptr<MapObject> MapPrimitive::Duplicate(bool keepId) const
{
    auto copy = std::make_unique<MapPrimitive>(image_ && image_->GetName() ? std::string(image_->GetName())
                                                                           : std::string());
    const uint32_t ownId = copy->id;
    copy->CopyFrom(*this);
    copy->posX = posX;
    copy->posY = posY;
    copy->tint = tint;
    copy->alpha = alpha;
    copy->bashType = bashType;
    copy->crc = crc;
    copy->landToBash = landToBash;
    copy->rotation = rotation;
    copy->scaleX = scaleX;
    copy->scaleY = scaleY;
    copy->mapOrder = mapOrder;
    copy->bashOnLoad = bashOnLoad;
    copy->alphaThreshold = alphaThreshold;
    copy->alphaOpaque = alphaOpaque;
    copy->shadowMode = shadowMode;
    copy->shadowVal = shadowVal;
    copy->noCache = noCache;
    copy->highQuality = highQuality;
    copy->modifyLandRef = modifyLandRef;
    copy->blendMode = blendMode;
    copy->fileName = fileName;
    if (!keepId)
        copy->id = ownId;
    return copy;
}

void MapPrimitive::LoadState(const std::string& xml)
{
    MapObject::LoadState(xml);
    SetImage(fileName);
}

void MapPrimitive::WriteProps(xmlNode* element) const
{
    MapObject::WriteProps(element);
    if (!element)
        return;
    auto* self = const_cast<MapPrimitive*>(this);
    if (self->tint == 0xFFFFFFu)
        self->tint = 0xFFFFFEu;
    const std::string file = image_ && image_->GetName() && *image_->GetName() ? image_->GetName() : fileName;
    uint32_t fileCrc = 0;
    if (fileManager && !file.empty())
        if (const int handle = fileManager->Open(file))
            fileCrc = GetFileCrcAndClose(*fileManager, handle);
    AppendPrimitiveText(element, "posX", Float4(posX));
    AppendPrimitiveText(element, "posY", Float4(posY));
    AppendPrimitiveText(element, "alpha", std::to_string(alpha));
    AppendPrimitiveText(element, "scaleX", Float4(scaleX));
    AppendPrimitiveText(element, "scaleY", Float4(scaleY));
    AppendPrimitiveText(element, "rotation", Float4(rotation));
    AppendPrimitiveText(element, "tint", StringPrintf("%u", tint));
    AppendPrimitiveText(element, "bashtype", StringPrintf("%u", bashType));
    AppendPrimitiveText(element, "landtobash", StringPrintf("%u", landToBash));
    AppendPrimitiveText(element, "filename", file);
    AppendPrimitiveText(element, "bash_on_load", bashOnLoad ? "1" : "0");
    AppendPrimitiveText(element, "alpha_opaque", alphaOpaque ? "1" : "0");
    AppendPrimitiveText(element, "crc", StringPrintf("%u", fileCrc));
    AppendPrimitiveText(element, "map_order", std::to_string(mapOrder));
    AppendPrimitiveText(element, "shadow_mode", shadowMode ? "1" : "0");
    AppendPrimitiveText(element, "no_cache", noCache ? "1" : "0");
    AppendPrimitiveText(element, "shadow_val", std::to_string(shadowVal));
    AppendPrimitiveText(element, "alpha_threshold", std::to_string(alphaThreshold));
    // A reader without "high_quality" derives the cut-off from the land type; a cut-off set
    // by hand says so, or it would be lost on the next read (and by undo).
    if (alphaThreshold != ImpliedAlphaThreshold(bashType))
        AppendPrimitiveText(element, "high_quality", "1");
}

void MapPrimitive::ReadProps(xmlNode* element, xmlNode* defaults)
{
    if (!defaults)
        defaults = LevelDefaultsElement("primitives", "prim");
    MapObject::ReadProps(element, defaults);
    ReadLevelPrimitiveFields(element, defaults, *this);
}
