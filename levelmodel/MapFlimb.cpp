/*
 * Edits a flimb record in place and carries it to and from the XML children used for saving and
 * for state texts. Both constructors guarantee a record, which stays until ReleaseFlimb hands it
 * to the caller. After that the position, scale, label and bounds methods do nothing or return
 * neutral values, while Duplicate and ReadProps dereference the record and must run before the
 * release.
 */
#include "levelmodel/MapFlimb.h"

#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "game/LevelObjectReads.h"

#include <libxml/tree.h>

#include <cmath>

namespace {

constexpr uint8_t kStyleLight = 0x80;
constexpr uint8_t kStyleDark = 0x40;
constexpr uint8_t kStyleCaptureable = 0x04;

void Append(xmlNode* element, const char* name, const std::string& text)
{
    xmlNewTextChild(element, nullptr, reinterpret_cast<const xmlChar*>(name),
                    reinterpret_cast<const xmlChar*>(text.c_str()));
}

} // namespace

MapFlimb::MapFlimb(std::unique_ptr<Flimb> flimb) : flimb_(std::move(flimb))
{
    if (!flimb_) {
        flimb_ = std::make_unique<Flimb>();
        flimb_->Init();
    }
}

MapFlimb::MapFlimb(ReadLevelFlimb read) : MapObject(read.id), flimb_(std::move(read.flimb))
{
    if (!flimb_) {
        flimb_ = std::make_unique<Flimb>();
        flimb_->Init();
    }
}

MapFlimb::~MapFlimb()
{
    // The record is gone after ReleaseFlimb, and its name tag then goes with it instead of being
    // destroyed here.
    if (flimb_)
        DestroyFlimbTag(*flimb_);
}

void MapFlimb::BeforeStateRead()
{
    // The mask comes to 0x3B, so the other attribute bits survive the state read.
    if (flimb_)
        flimb_->attributes &= static_cast<uint8_t>(~(kStyleLight | kStyleDark | kStyleCaptureable));
}

std::unique_ptr<Flimb> MapFlimb::ReleaseFlimb()
{
    return std::move(flimb_);
}

void MapFlimb::SetPosition(int x, int y)
{
    if (!flimb_)
        return;
    // The step through uint16_t keeps the low 16 bits, so 40000 is stored as -25536.
    flimb_->x = static_cast<int16_t>(static_cast<uint16_t>(x));
    flimb_->y = static_cast<int16_t>(static_cast<uint16_t>(y));
}

void MapFlimb::GetPosition(int& x, int& y) const
{
    x = flimb_ ? flimb_->x : 0;
    y = flimb_ ? flimb_->y : 0;
}

std::string MapFlimb::GetLabel() const
{
    return std::string("Flimb: ") + (flimb_ ? FlimbTypeName(flimb_->type) : "");
}

gfx::RECT MapFlimb::GetBounds() const
{
    return flimb_ ? flimb_->GetCurrentSprite() : gfx::RECT{};
}

void MapFlimb::GetScale(float& sx, float& sy) const
{
    sx = sy = flimb_ ? flimb_->scale : 1.0f;
}

void MapFlimb::SetScale(float sx, float /*sy*/)
{
    if (!flimb_)
        return;
    // The sign is a toggle and not a direction: two calls with -1 leave the flimb facing as
    // before.
    if (sx < 0.0f)
        flimb_->walkSpeed = static_cast<int8_t>(-flimb_->walkSpeed);
    const float a = std::fabs(sx);
    // Lower limits belong to the larger size: 0.75 gives 1, 1.5 gives 2 and 2.5 gives 3. An sx of
    // -1.6 turns the flimb round and gives size 2.
    flimb_->scale = a < 0.75f ? 0.5f : a < 1.5f ? 1.0f : a < 2.5f ? 2.0f : 3.0f;
}

std::unique_ptr<MapObject> MapFlimb::Duplicate(bool keepId) const
{
    auto record = std::make_unique<Flimb>(*flimb_);
    // Both destructors would otherwise destroy the same tag.
    record->tag = nullptr; // the name tag belongs to the source
    auto copy = std::make_unique<MapFlimb>(std::move(record));
    copy->loadedId = loadedId;
    copy->linkedTrapIds = linkedTrapIds;
    // The constructor above has already taken a new serial id, which stays unless the source's id
    // replaces it.
    if (keepId)
        copy->id = id;
    return copy;
}

void MapFlimb::WriteProps(xmlNode* element) const
{
    MapObject::WriteProps(element);
    if (!element || !flimb_)
        return;
    const Flimb& f = *flimb_;
    Append(element, "posX", std::to_string(f.x));
    Append(element, "posY", std::to_string(f.y));
    Append(element, "scaleFactor", StringPrintf("%.4f", static_cast<double>(f.scale)));
    Append(element, "group", std::to_string(f.group));
    Append(element, "type", FlimbTypeName(f.type));
    // The sign goes out with the step, so the facing needs no child of its own.
    Append(element, "step", std::to_string(f.walkSpeed));
    Append(element, "gravity", std::to_string(f.gravity));
    Append(element, "lightflimb", (f.attributes & kStyleLight) ? "1" : "0");
    Append(element, "darkflimb", (f.attributes & kStyleDark) ? "1" : "0");
    Append(element, "captureable", (f.attributes & kStyleCaptureable) ? "1" : "0");
    Append(element, "energy", StringPrintf("%u", static_cast<uint32_t>(f.energy)));
    Append(element, "ai", std::to_string(f.autoBehaviour));
}

void MapFlimb::ReadProps(xmlNode* element, xmlNode* defaults)
{
    MapObject::ReadProps(element, defaults);
    ReadLevelFlimbFields(element, defaults, *flimb_, readGroup, readGravity);
}
