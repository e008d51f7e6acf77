/*
 * Holds the data of a map's master and shows it as an icon, with no step of its own during play.
 * The icon's size is measured from the sprite once, when the sprite is set, and Draw and GetBounds
 * both turn that size back into a scale, so the picture and its bounds agree. Load fills the
 * fields from the element or its defaults and sets the icon through SetIcon, which keeps sprite
 * and size in step. Save writes the same keys, with the icon's name taken from the sprite itself.
 */
#include "traps_flow/FlimbMasterTrap.h"

#include "app/SimMath.h"
#include "app/XmlUtil.h"
#include "media/AnimSurface.h"
#include "media/ImageCache.h"
#include "traps/TrapFactory.h"
#include "traps/TrapKindHelpers.h"

namespace {

// Constructing this object during static initialisation ties the kind number to its maker, so
// nothing needs to refer to it by name.
const TrapKindRegistration masterRegistration(FlimbMasterTrap::kKind,
                                              [] { return std::unique_ptr<Trap>(new FlimbMasterTrap); });

// A frame size of 0 gives 1, which avoids a division by zero. A 65-pixel frame has an icon of 32
// and so a scale of 32 / 65, about 0.49.
float IconScale(int32_t drawn, int32_t frame) { return frame > 0 ? float(drawn) / float(frame) : 1.0f; }

} // namespace

FlimbMasterTrap::FlimbMasterTrap() : Trap(kKind)
{
    // The graphics come first because TakeIconSize measures the sprite held at that moment.
    LoadGraphics();
    TakeIconSize();
}

void FlimbMasterTrap::CopyKindFields(const Trap& source)
{
    // The cast is unchecked, so the source must be a FlimbMasterTrap.
    const auto& o = static_cast<const FlimbMasterTrap&>(source);
    hud_shield_image = o.hud_shield_image;
    image_win_large = o.image_win_large, image_win_small = o.image_win_small;
    image_lose_large = o.image_lose_large, image_lose_small = o.image_lose_small;
    longitude = o.longitude, latitude = o.latitude, elevation = o.elevation, planet_id = o.planet_id;
    minpoints = o.minpoints, minfragments = o.minfragments;
    flimbmaster_name = o.flimbmaster_name;
    welcome_message = o.welcome_message;
    fm_hidden = o.fm_hidden;
    show_planet = o.show_planet;
    text_win_large = o.text_win_large, text_win_small = o.text_win_small;
    text_lose_large = o.text_lose_large, text_lose_small = o.text_lose_small;
}

void FlimbMasterTrap::TakeIconSize()
{
    // Without a sprite the size becomes 0 x 0, so no measure of an earlier icon lingers.
    iconWidth_ = sprite ? sprite->frameWidth / 2 : 0;
    iconHeight_ = sprite ? sprite->frameHeight / 2 : 0;
}

void FlimbMasterTrap::SetIcon(const std::string& name)
{
    // The reference to the old image is given up before the pointer is overwritten, and the size
    // is taken again afterwards because Draw scales by it.
    ReleaseSheet(sprite);
    sprite = ImageCache::GetImage(name);
    TakeIconSize();
}

gfx::RECT FlimbMasterTrap::GetBounds() const
{
    if (!sprite)
        return Trap::GetBounds();
    // These are the factors Draw uses, on top of the trap's own scale; change both together.
    return BoundsAtScale(scale_x * IconScale(iconWidth_, sprite->frameWidth),
                         scale_y * IconScale(iconHeight_, sprite->frameHeight));
}

void FlimbMasterTrap::Draw()
{
    if (!sprite || !visible)
        return;
    SheetDraw how = TrapSheetLook(*this);
    how.frame = DisplayedFrame();
    how.scaleX *= IconScale(iconWidth_, sprite->frameWidth);
    how.scaleY *= IconScale(iconHeight_, sprite->frameHeight);
    DrawSheet(sprite, float(RoundToInt(x)), float(RoundToInt(y)), how);
}

void FlimbMasterTrap::Save(xmlNode* node) const
{
    Trap::Save(node);
    AppendTrapChild(node, "flimbmaster_name", flimbmaster_name);
    AppendTrapInt(node, "fm_hidden", fm_hidden ? 1 : 0);
    AppendTrapInt(node, "minpoints", minpoints);
    AppendTrapInt(node, "minfragments", minfragments);
    AppendTrapInt(node, "longitude", longitude);
    AppendTrapInt(node, "latitude", latitude);
    AppendTrapInt(node, "elevation", elevation);
    AppendTrapInt(node, "planet_id", planet_id);
    // No field keeps the icon's name, so it is read from the sprite, and an empty text is written
    // when there is none.
    AppendTrapChild(node, "image_filename", sprite && sprite->GetName() ? sprite->GetName() : "");
    AppendTrapChild(node, "hud_shield_image", hud_shield_image);
    AppendTrapChild(node, "text_win_small", text_win_small);
    AppendTrapChild(node, "text_win_large", text_win_large);
    AppendTrapChild(node, "text_lose_small", text_lose_small);
    AppendTrapChild(node, "text_lose_large", text_lose_large);
    AppendTrapChild(node, "image_win_small", image_win_small);
    AppendTrapChild(node, "image_win_large", image_win_large);
    AppendTrapChild(node, "image_lose_small", image_lose_small);
    AppendTrapChild(node, "image_lose_large", image_lose_large);
    AppendTrapChild(node, "welcome_message", welcome_message);
}

int32_t ReadFlimbMasterLatitude(xmlNode* trap, xmlNode* defaults)
{
    // Save writes "latitude", which is found here as the second name. The fallback is 0, not the
    // field's current value as for the other numbers.
    return XmlGetTagInt(trap, "lattitude", defaults, 0, "latitude");
}

void FlimbMasterTrap::Load(xmlNode* node, xmlNode* defaults, int32_t mode)
{
    Trap::Load(node, defaults, mode);
    flimbmaster_name = XmlGetTagText(node, "flimbmaster_name", defaults);
    fm_hidden = XmlGetTagBool(node, "fm_hidden", defaults);
    minpoints = XmlGetTagInt(node, "minpoints", defaults, minpoints);
    // Passing the field itself as the fallback keeps its value when neither element has the key.
    minfragments = XmlGetTagInt(node, "minfragments", defaults, minfragments);
    longitude = XmlGetTagInt(node, "longitude", defaults, longitude);
    latitude = ReadFlimbMasterLatitude(node, defaults);
    elevation = XmlGetTagInt(node, "elevation", defaults, elevation);
    planet_id = XmlGetTagInt(node, "planet_id", defaults, planet_id);
    text_win_small = XmlGetTagText(node, "text_win_small", defaults);
    text_win_large = XmlGetTagText(node, "text_win_large", defaults);
    text_lose_small = XmlGetTagText(node, "text_lose_small", defaults);
    text_lose_large = XmlGetTagText(node, "text_lose_large", defaults);
    image_win_small = XmlGetTagText(node, "image_win_small", defaults);
    image_win_large = XmlGetTagText(node, "image_win_large", defaults);
    image_lose_small = XmlGetTagText(node, "image_lose_small", defaults);
    image_lose_large = XmlGetTagText(node, "image_lose_large", defaults);
    welcome_message = XmlGetTagText(node, "welcome_message", defaults);
    SetIcon(XmlGetTagText(node, "image_filename", defaults));
    hud_shield_image = XmlGetTagText(node, "hud_shield_image", defaults);
}
