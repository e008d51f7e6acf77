/*
 * Sizes a tip to its text and draws it as a filled box with an image border. GetSize adds the
 * border's thickness around the measured text, wrapped when a width limit is set. DrawShown works
 * back from the resulting rect and paints the fill, then the border, then the text, so each lies
 * over the one before.
 */
#include "gui/FlimbsToolTip.h"

#include "app/LanguageTexts.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "media/Draw2D.h"
#include "media/NinePieceFrame.h"

#include <algorithm>

FlimbsToolTip::FlimbsToolTip(float width, const std::string& text, uint32_t delayMs)
    : ToolTip(delayMs, text), bottom_(kFolder, "border_bottom.png"), top_(kFolder, "border_top.png"),
      left_(kFolder, "border_left.png"), right_(kFolder, "border_right.png"),
      topLeft_(kFolder, "corner_top_left.png"), topRight_(kFolder, "corner_top_right.png"),
      bottomLeft_(kFolder, "corner_bottom_left.png"), bottomRight_(kFolder, "corner_bottom_right.png")
{
    padding = 0.0f; // the border images hold the text off the edge
    // A limit of 200 at UI scale 1.5 becomes 300 pixels. Zero or less means no limit, and the text
    // then breaks only at its own line breaks.
    widthLimit = width > 0.0f ? width * GetUiScale() : 0.0f;
}

FlimbsToolTip::~FlimbsToolTip() = default;

float FlimbsToolTip::LeftBorder() const { return left_.DrawnWidth(ScreenImageScale()); }
float FlimbsToolTip::RightBorder() const { return right_.DrawnWidth(ScreenImageScale()); }
float FlimbsToolTip::TopBorder() const { return top_.DrawnHeight(ScreenImageScale()); }
float FlimbsToolTip::BottomBorder() const { return bottom_.DrawnHeight(ScreenImageScale()); }

bool FlimbsToolTip::GetSize(float* width, float* height)
{
    const std::string shown = ConvertCaptionText(fontId, ShownText());
    float w = WidgetTextWidth(fontId, shown, textScale);
    // Two line breaks make three lines; an empty text still counts as one line and keeps its
    // height.
    float lines = float(1 + std::count(shown.begin(), shown.end(), '\n'));
    // Once the text is too wide, the box takes the full limit, even if the wrapped lines turn out
    // shorter, and the wrapped line count replaces the one above.
    if (widthLimit > 0.0f && w > widthLimit) {
        w = widthLimit;
        lines = float(WidgetWrappedLineCount(fontId, shown, textScale, widthLimit));
    }
    const float h = WidgetLineHeight(fontId, textScale) * lines;
    // A text 300 pixels wide between borders of 10 makes 320 with no padding.
    if (width)
        *width = ToVirtualX(w + 2.0f * padding + LeftBorder() + RightBorder());
    if (height)
        *height = ToVirtualY(h + 2.0f * padding + TopBorder() + BottomBorder());
    return true;
}

void FlimbsToolTip::DrawShown()
{
    // The fill stops halfway under the border, so no gap shows at the border's inner edge and no
    // colour reaches the outer one. The fill's alpha is multiplied by the tip's: 200 and 128 give
    // 25600 / 255 = 100.
    Draw2D::DrawFilledRect(rect.left + LeftBorder() / 2.0f, rect.top + TopBorder() / 2.0f,
                           rect.right - RightBorder() / 2.0f, rect.bottom - BottomBorder() / 2.0f,
                           WithAlpha(fillColour, uint8_t(((fillColour >> 24) * alpha) / 255)));
    NinePieceFrame frame;
    frame.scale = ScreenImageScale();
    const struct {
        int index;
        // A reference to the member image, so building this table copies no images.
        const SkinImage& image;
    } pieces[] = {{kFrameTopLeft, topLeft_},       {kFrameTop, top_},       {kFrameTopRight, topRight_},
                  {kFrameLeft, left_},             {kFrameRight, right_},   {kFrameBottomLeft, bottomLeft_},
                  {kFrameBottom, bottom_},         {kFrameBottomRight, bottomRight_}};
    for (const auto& piece : pieces) {
        // A piece without an image is left out of the frame, and the others are still set.
        if (!piece.image)
            continue;
        const gfx::RECT cell = piece.image.FrameRect(0);
        SetFrameCell(frame, piece.index, piece.image.get(), &cell);
    }
    DrawNinePieceFrame(frame, FrameRect{rect.left, rect.top, rect.right, rect.bottom}, WithAlpha(0xFFFFFFFF, alpha),
                       255);
    DrawTipText();
}
