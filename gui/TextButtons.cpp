/*
 * Lays out and draws caption buttons, plain, on a coloured box or with an icon. SetCaption and
 * SetFont convert the caption once into the text that GetSize measures and DrawCaption draws, so a
 * caption or font change has to pass through them. The margins tie the parts together: GetSize
 * adds them to the text, TextArea takes them off rect, and IconButton widens one of them to make
 * room for its icon. Margins and rect are in pixels, while GetSize answers in virtual units.
 */
#include "gui/TextButtons.h"

#include "app/LanguageTexts.h"
#include "gui/UiScale.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/FontManager.h"
#include "media/ImageCache.h"

#include <algorithm>

namespace {

// Replaces the colour's alpha instead of multiplying it: 0x80FFFFFF with alpha 64 becomes
// 0x40FFFFFF.
uint32_t TextButtonAlpha(uint32_t colour, uint8_t alpha)
{
    return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}

} // namespace

TextButton::TextButton() : textScale(GetUiScale())
{
    const float scale = GetUiScale();
    margins = FloatRect{5.0f * scale, 3.0f * scale, 5.0f * scale, 3.0f * scale};
}

TextButton::TextButton(const std::string& newCaption) : TextButton()
{
    SetCaption(newCaption.c_str());
}

void TextButton::SetCaption(const char* newCaption)
{
    // A null caption counts as empty. The unconverted caption is kept because the conversion
    // depends on the font, and SetFont has to repeat it.
    caption = newCaption ? newCaption : "";
    text = ConvertCaptionText(fontId, caption);
}

void TextButton::SetFont(int newFontId, uint32_t colour, float scale)
{
    fontId = newFontId;
    textColour = colour;
    // The given scale is relative to the UI scale: 1.5 at a UI scale of 2 is stored as 3.
    textScale = scale * GetUiScale();
    text = ConvertCaptionText(fontId, caption);
}

FloatRect TextButton::TextArea() const
{
    return FloatRect{rect.left + margins.left, rect.top + margins.top, rect.right - margins.right,
                     rect.bottom - margins.bottom};
}

void TextButton::DrawCaption(const FloatRect& area)
{
    Font* font = FontManager::GetFont(fontId);
    if (!font || text.empty())
        return;
    uint32_t flags = kTextVCentre | extraTextFlags;
    // x is an anchor, and the flags say which part of the text sits on it. For an area from 20 to
    // 120 and an offset of 4, centred text is anchored at 74, left text at 24 and right text at
    // 124. Left alignment needs no flag.
    float x = (area.left + area.right) / 2.0f + textOffsetX;
    if (alignment == kTextAlignLeft) {
        x = area.left + textOffsetX;
    } else if (alignment == kTextAlignRight) {
        x = area.right + textOffsetX;
        flags |= kTextRight;
    } else {
        flags |= kTextCentre;
    }
    const float y = (area.top + area.bottom) / 2.0f + textOffsetY;
    font->DrawTextLines(x, y, textScale, textScale, TextButtonAlpha(textColour, alpha), text, flags);
}

void TextButton::Draw() { DrawCaption(TextArea()); }

bool TextButton::GetSize(float* width, float* height)
{
    TextExtent extent;
    if (Font* font = FontManager::GetFont(fontId))
        extent = font->MeasureText(text, textScale, textScale);
    if (width)
        *width = ToVirtualX(extent.width + margins.left + margins.right);
    if (height)
        *height = ToVirtualY(extent.height + margins.top + margins.bottom);
    return true;
}

void SimpleButton::UpdateAbsolutePosition()
{
    // The base call comes first so that the shape below copies the updated rect.
    TextButton::UpdateAbsolutePosition();
    const uint32_t fill = state == kButtonPressed ? pressedColour : state == kButtonHover ? hoverColour : normalColour;
    // Draw reads this snapshot and not the live state, so a new state or colour shows only after
    // the next call here. An outline colour of 0 means no outline: flags is then 1, and Draw tests
    // for 255.
    shape_ = Shape{rect, fill, outlineColour, outlineColour ? 255u : 1u};
}

void SimpleButton::Draw()
{
    Draw2D::DrawFilledRect(shape_.rect.left, shape_.rect.top, shape_.rect.right, shape_.rect.bottom, shape_.fill);
    if (shape_.flags == 255)
        Draw2D::DrawRectOutline(shape_.rect.left, shape_.rect.top, shape_.rect.right, shape_.rect.bottom,
                                shape_.outline);
    TextButton::Draw();
}

IconButton::IconButton(const std::string& newCaption, const std::string& iconFile) : TextButton(newCaption)
{
    SetIcon(iconFile, 1, 1, true);
}

IconButton::~IconButton()
{
    // Gives back the images that SetIcon and SetHighlight took from the cache.
    ImageCache::ReleaseImage(icon);
    ImageCache::ReleaseImage(highlightImage);
}

void IconButton::SetIcon(const std::string& iconName, int columns, int rows, bool left)
{
    ImageCache::ReleaseImage(icon);
    // No name, no icon: the cache is not asked for a picture named by its folder alone.
    icon = iconName.empty() ? nullptr : ImageCache::GetImage(iconName);
    iconLeft = left ? 1 : 0;
    if (!icon)
        return;
    // At least one column and row, since both are divisors below.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    // A 96 x 32 sheet with 3 columns and 1 row gives frames of 32 x 32.
    icon->SetFrameSize(icon->imageWidth / columns, icon->imageHeight / rows);
    // Must follow SetFrameSize, because IconWidth reads the frame width. With an inset of 4, an
    // icon drawn 32 wide and a UI scale of 1, the margin is 4 + 32 + 10 = 46.
    const float side = iconInset + IconWidth() + 10.0f * GetUiScale();
    if (left)
        margins.left = side;
    else
        margins.right = side;
}

float IconButton::IconWidth() const { return icon ? static_cast<float>(icon->frameWidth) * iconScale : 0.0f; }
float IconButton::IconHeight() const { return icon ? static_cast<float>(icon->frameHeight) * iconScale : 0.0f; }

bool IconButton::GetSize(float* width, float* height)
{
    float h = 0.0f;
    // The width needs no correction, as SetIcon already put the icon's width into a margin; only
    // the height may have to grow to the icon's.
    TextButton::GetSize(width, &h);
    if (height)
        *height = std::max(h, ToVirtualY(IconHeight()));
    return true;
}

void IconButton::SetHighlight(const std::string& imageName)
{
    ImageCache::ReleaseImage(highlightImage);
    highlightImage = imageName.empty() ? nullptr : ImageCache::GetImage(imageName);
}

void IconButton::Draw()
{
    const FloatRect area = TextArea();
    const float centreY = (area.top + area.bottom) / 2.0f;
    const float scale = GetUiScale();
    if (state != kButtonNormal) {
        hoverAlpha = 128.0f;
        hoverOffsetX = 2.0f * scale;
        hoverOffsetY = -1.0f * scale;
        if (highlightImage && highlightImage->bitmap && highlightImage->frameWidth > 0 &&
            highlightImage->frameHeight > 0) {
            BaseSurface* bitmap = highlightImage->bitmap;
            // The highlight reaches past the button on all sides. At a UI scale of 1 a 200 x 40
            // button gets a 261 x 55 picture, which starts 30.5 pixels left of it and 7.5 above.
            const float width = rect.right - rect.left + 61.0f * scale;
            const float height = rect.bottom - rect.top + 15.0f * scale;
            bitmap->scaleX = width / static_cast<float>(highlightImage->frameWidth);
            bitmap->scaleY = height / static_cast<float>(highlightImage->frameHeight);
            // The button's alpha scales the hover strength: 255 gives 128, and 128 gives 64.
            bitmap->alpha = static_cast<uint8_t>(hoverAlpha * static_cast<float>(alpha) / 255.0f);
            const float x = (rect.left + rect.right - width) / 2.0f;
            const float y = (rect.top + rect.bottom - height) / 2.0f;
            highlightImage->Draw(x + static_cast<float>(highlightImage->hotspotX) * bitmap->scaleX,
                                 y + static_cast<float>(highlightImage->hotspotY) * bitmap->scaleY);
        }
    } else {
        hoverAlpha = 0.0f;
        hoverOffsetX = 0.0f;
        hoverOffsetY = 0.0f;
    }
    if (icon && icon->bitmap) {
        // The button state serves directly as the frame index, so the frames of the sheet must
        // follow the order of the state values.
        icon->SetFrame(state);
        // Scale and alpha are stored in the bitmap of a cached image, so they are set again before
        // each draw and not assumed to have lasted.
        icon->bitmap->scaleX = iconScale;
        icon->bitmap->scaleY = iconScale;
        icon->bitmap->alpha = alpha;
        // On the right the inset counts from the right edge: with that edge at 300, an icon 32
        // wide and an inset of 4, it starts at 264.
        const float iconX = iconLeft ? rect.left + iconInset : rect.right - IconWidth() - iconInset;
        const float iconY = centreY - IconHeight() / 2.0f;
        icon->Draw(iconX + hoverOffsetX + static_cast<float>(icon->hotspotX) * iconScale,
                   iconY + hoverOffsetY + static_cast<float>(icon->hotspotY) * iconScale);
    }
    // Drawn last, over highlight and icon, and without the hover offsets, so only the icon shifts.
    DrawCaption(area);
}
