/*
 * Forwards the editor's generic object calls to the trap it owns, and keeps only the drawing order
 * and the object's identity itself. The trap may be missing, after ReleaseTrap for one, so each
 * forwarding method has an answer without it: zeros, a scale of 1, or no action. The id exists
 * twice, in the object and in the trap, and the constructor, LoadState and Duplicate bring the two
 * together. Panels are built and read back through the installed hooks, with the name "Trap ID"
 * marking the ones that belong here.
 */
#include "levelmodel/MapTrap.h"

#include "app/SimMath.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "game/GameServices.h"
#include "game/LevelObjectReads.h"
#include "gui/LayoutPanel.h"
#include "levelmodel/TrapPanelHook.h"
#include "traps/Trap.h"
#include "world/TrapKinds.h"

#include <libxml/tree.h>

MapTrap::MapTrap(std::unique_ptr<Trap> trap) : trap_(std::move(trap))
{
    // The member is tested because the parameter has been moved from and is null here.
    if (trap_)
        trap_->id = id;
}

MapTrap::MapTrap(ReadLevelTrap read) : MapObject(read.id), mapOrder(read.mapOrder), trap_(std::move(read.trap))
{
    // Only the trap was moved out of the record, so its plain values can still be read.
    loadedId = read.loadedId;
}

// Defined here, where Trap is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
MapTrap::~MapTrap() = default;

std::unique_ptr<Trap> MapTrap::ReleaseTrap()
{
    return std::move(trap_);
}

void MapTrap::SetPosition(int x, int y)
{
    if (trap_) {
        trap_->x = static_cast<float>(x);
        trap_->y = static_cast<float>(y);
    }
}

void MapTrap::GetPosition(int& x, int& y) const
{
    x = trap_ ? NearestInt(trap_->x) : 0;
    y = trap_ ? NearestInt(trap_->y) : 0;
}

Primitive* MapTrap::BuildPropertiesPanel()
{
    if (!trap_)
        return nullptr;
    std::unique_ptr<LayoutPanel> panel = BuildPlacedTrapPanel(*trap_);
    if (!panel)
        return nullptr;
    // The hook hands the panel over with the trap's name in panel->name, so the title is built
    // before SetName overwrites it. Id 12 and the name "Saw" give "Trap ID: 12 [Saw]".
    const std::string title = StringPrintf("Trap ID: %d [%s]", static_cast<int>(id), panel->name.c_str());
    panel->SetName(title.c_str());
    panel->SetTitle(title.c_str());
    panel->Finish();
    panelObject = this;
    return panel.release();
}

bool MapTrap::ApplyConfigProps(Primitive* panel)
{
    auto* layout = dynamic_cast<LayoutPanel*>(panel);
    if (!trap_ || !layout || layout->name.find("Trap ID") == std::string::npos)
        return false;
    return ApplyPlacedTrapPanel(*trap_, layout);
}

std::string MapTrap::GetLabel() const
{
    return std::string("Trap: ") + (trap_ ? TrapTypeName(trap_->kind) : "");
}

gfx::RECT MapTrap::GetBounds() const
{
    return trap_ ? trap_->GetBounds() : gfx::RECT{};
}

int MapTrap::GetRotation() const
{
    return trap_ ? NearestInt(trap_->rotation) : 0;
}

void MapTrap::SetRotation(int degrees)
{
    if (trap_)
        trap_->SetRotation(static_cast<float>(NormaliseRotation(degrees)));
}

void MapTrap::GetScale(float& sx, float& sy) const
{
    sx = trap_ ? trap_->scale_x : 1.0f;
    sy = trap_ ? trap_->scale_y : 1.0f;
}

void MapTrap::SetScale(float sx, float sy)
{
    if (trap_)
        trap_->SetScale(sx, sy);
}

uint32_t MapTrap::GetTint() const
{
    // Only the low 24 bits count as the tint. SetTint stores them alone too, which clears the
    // trap's top byte.
    return trap_ ? trap_->tint & 0xFFFFFFu : 0;
}

void MapTrap::SetTint(uint32_t rgb)
{
    if (trap_)
        trap_->tint = rgb & 0xFFFFFFu;
}

uint8_t MapTrap::GetAlpha() const
{
    return trap_ ? trap_->alpha : 0;
}

void MapTrap::SetAlpha(uint8_t alpha)
{
    if (trap_)
        trap_->alpha = alpha;
}

std::unique_ptr<MapObject> MapTrap::Duplicate(bool keepId) const
{
    if (!trap_)
        return nullptr;
    std::unique_ptr<Trap> copy = trap_->Duplicate();
    if (!copy)
        return nullptr;
    auto object = std::make_unique<MapTrap>(std::move(copy));
    object->mapOrder = mapOrder;
    object->loadedId = loadedId;
    object->linkedTrapIds = linkedTrapIds;
    // The constructor has already given the copied trap the new object's id, so keeping the old id
    // means setting it in both places.
    if (keepId) {
        object->id = id;
        object->trap_->id = id;
    }
    return object;
}

void MapTrap::LoadState(const std::string& xml)
{
    MapObject::LoadState(xml);
    // The base may have read another id from the text, and the trap has to follow it.
    if (trap_)
        trap_->id = id;
}

void MapTrap::WriteProps(xmlNode* element) const
{
    MapObject::WriteProps(element);
    if (!element)
        return;
    if (trap_)
        trap_->Save(element);
    // Written even without a trap, and after the trap's own children: the undo history takes the
    // last "map_order" in the text as the object's order.
    xmlNewTextChild(element, nullptr, reinterpret_cast<const xmlChar*>("map_order"),
                    reinterpret_cast<const xmlChar*>(std::to_string(mapOrder).c_str()));
}

void MapTrap::ReadProps(xmlNode* element, xmlNode* defaults)
{
    // The defaults are settled first, so that the base, the trap and the drawing order all fall
    // back on the same element.
    if (!defaults)
        defaults = LevelDefaultsElement("traps", "trap");
    MapObject::ReadProps(element, defaults);
    if (trap_)
        ReadLevelTrapFields(element, defaults, *trap_, mapOrder);
    else
        mapOrder = XmlGetTagInt(element, "map_order", defaults, mapOrder);
}
