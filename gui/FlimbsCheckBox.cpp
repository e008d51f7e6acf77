/*
 * Draws check boxes from images: one with an on and an off picture beside a caption, and one that
 * swaps a collapsed picture for an expanded one. In the first, the off picture sets the size in
 * either state, so toggling doesn't move the layout.
 */
#include "gui/FlimbsCheckBox.h"

#include "app/LanguageTexts.h"
#include "gui/UiScale.h"

#include <algorithm>

FlimbsCheckBox::FlimbsCheckBox(const std::string& text, int font)
    : CheckBox(text, font), on_(kFolder, "checkbox_on.png"), off_(kFolder, "checkbox_off.png")
{
    const float scale = ScreenImageScale();
    rect.right = rect.left + off_.DrawnWidth(scale);
    rect.bottom = rect.top + off_.DrawnHeight(scale);
}

FlimbsCheckBox::~FlimbsCheckBox() = default;

void FlimbsCheckBox::SetStateImages(const std::string& onFile, const std::string& offFile)
{
    on_.Load(kFolder, onFile);
    off_.Load(kFolder, offFile);
    const float scale = ScreenImageScale();
    rect.right = rect.left + off_.DrawnWidth(scale);
    rect.bottom = rect.top + off_.DrawnHeight(scale);
}

void FlimbsCheckBox::UpdateAbsolutePosition()
{
    // The base call comes first because it may set the rectangle; only then can the height be
    // raised to fit the picture.
    CheckBox::UpdateAbsolutePosition();
    const float imageHeight = off_.DrawnHeight(ScreenImageScale());
    if (rect.bottom - rect.top < imageHeight)
        rect.bottom = rect.top + imageHeight;
}

bool FlimbsCheckBox::GetSize(float* width, float* height)
{
    const float scale = ScreenImageScale();
    const float imageWidth = off_.DrawnWidth(scale);
    const float imageHeight = off_.DrawnHeight(scale);
    const std::string shown = ConvertCaptionText(fontId, caption);
    // The half-width gap matches the 1.5 widths used in Draw: a 20 pixel picture and 60 pixels of
    // text give 20 + 10 + 60 = 90, with the caption at 30.
    const float text = shown.empty() ? 0.0f : imageWidth / 2.0f + WidgetTextWidth(fontId, shown, textScale);
    if (width)
        *width = ToVirtualX(imageWidth + text);
    if (height)
        *height = ToVirtualY(std::max(imageHeight, WidgetLineHeight(fontId, textScale)));
    return true;
}

void FlimbsCheckBox::Draw()
{
    if (!visible || !highlight)
        return;
    const float scale = ScreenImageScale();
    const SkinImage& image = checked ? on_ : off_;
    const float top = (rect.top + rect.bottom) / 2.0f - image.DrawnHeight(scale) / 2.0f;
    const uint8_t shade = enabled ? alpha : uint8_t(alpha / 2);
    image.Draw(rect.left, top, scale, WithAlpha(0xFFFFFFFF, shade));
    DrawCaption(rect.left + image.DrawnWidth(scale) * 1.5f);
}

CollapseCheckBox::CollapseCheckBox() : GraphicCheckBox(kCollapsedImage, kFrames), imageName_(kCollapsedImage) {}

void CollapseCheckBox::SetChecked(bool state, bool markChanged, bool notify)
{
    checked = state ? 1 : 0;
    if (markChanged)
        pressed = 1;
    if (notify && onChange)
        onChange(parent, this);
    // checked is read again after the callback, so if a handler changes the state, the picture
    // follows the final one.
    const char* next = checked ? kExpandedImage : kCollapsedImage;
    if (imageName_ != next) {
        imageName_ = next;
        SetImage(imageName_, kFrames);
    }
}
