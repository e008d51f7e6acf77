/*
 * Turns strings into textured quads on the graphics device, and measures and wraps text by the
 * same rules. A glyph atlas kept in main memory is rasterised from an installed face or loaded
 * from a file; the texture is a copy of it, made when first needed and dropped when the atlas
 * changes or the device is lost. Drawing and measuring both start by converting the text to code
 * points and splitting it into lines. Those buffers are members that the next call overwrites, so
 * a Font can serve only one call at a time.
 */
#include "media/Font.h"

#include "app/Log.h"
#include "media/TextConversion.h"
#include "platform/font/GlyphRasterizer.h"
#include "platform/gfx/Device.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The member order is the one kTextFvf declares: a position already in screen pixels with its
// reciprocal w, the diffuse colour, then one pair of texture coordinates. The two have to change
// together.
struct Font::TextVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

namespace {

constexpr uint32_t kTextFvf = gfx::D3DFVF_XYZRHW | gfx::D3DFVF_DIFFUSE | gfx::D3DFVF_TEX1;

// Point size to pixels at 96 dots an inch.
int PixelSize(int pointSize)
{
    // Adding 36, half of 72, rounds to the nearest pixel: 8 points give 804 / 72 = 11 (10.67
    // before rounding). Zero and negative sizes become 1.
    return std::max(1, (pointSize * 96 + 36) / 72);
}

// Moves red, green and blue halfway to 255 and keeps alpha: 0x80 becomes 128 + 127 / 2 = 191,
// while 0xFF stays as it is.
uint32_t Highlighted(uint32_t colour)
{
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = colour >> shift & 0xFF;
        out |= (c + (255 - c) / 2) << shift;
    }
    return out;
}

} // namespace

Font::Font(const std::string& face, int pointSize, int style, float shadeX, float shadeY)
    : face_(face), pointSize_(pointSize), style_(style), shadeX_(shadeX), shadeY_(shadeY)
{
}

Font::~Font()
{
    if (texture_)
        texture_->Release();
}

std::string Font::AtlasName() const
{
    const char* suffix = (style_ & kFontBold) ? "-bold" : (style_ & kFontItalic) ? "-italic" : "-regular";
    return face_ + std::to_string(pointSize_) + suffix;
}

bool Font::BuildAtlas(const std::u32string& codePoints, bool anyFace)
{
    const bool bold = style_ & kFontBold, italic = style_ & kFontItalic;
    auto resolved = platform::font::ResolveFace(face_, bold, italic, anyFace);
    if (!resolved) {
        WriteLog("Font: no installed face for [%s]\n", face_.c_str());
        return false;
    }
    std::string error;
    auto rasterizer = platform::font::GlyphRasterizer::Open(*resolved, PixelSize(pointSize_), bold, italic, &error);
    if (!rasterizer) {
        WriteLog("Font: %s\n", error.c_str());
        return false;
    }
    // Printable ASCII also brings in the '?' that stands in for missing glyphs when measuring and
    // drawing.
    std::u32string all = codePoints;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        all.push_back(c);
    atlas_ = GlyphAtlas::Build(*rasterizer, all);
    // The old texture no longer matches the new glyph rectangles; releasing it makes the next
    // CreateTexture upload the new atlas. The failures above return earlier and leave the former
    // atlas and texture in use.
    if (texture_) {
        texture_->Release();
        texture_ = nullptr;
    }
    return !atlas_.Empty();
}

bool Font::LoadAtlas(const std::string& hostBase)
{
    // Loading into a local keeps the present atlas and texture intact when the load fails.
    GlyphAtlas loaded;
    if (!loaded.Load(hostBase))
        return false;
    atlas_ = std::move(loaded);
    if (texture_) {
        texture_->Release();
        texture_ = nullptr;
    }
    return true;
}

// Does nothing when a texture exists, so every draw can call it. texture_ is set only once the
// pixels are copied; after a failed creation or lock it is still null and the next draw tries
// again.
bool Font::CreateTexture()
{
    if (texture_)
        return true;
    if (!device_ || atlas_.Empty())
        return false;
    gfx::Texture* texture = nullptr;
    if (device_->CreateTexture(atlas_.width, atlas_.height, 1, 0, gfx::D3DFMT_A8R8G8B8, gfx::D3DPOOL_DEFAULT, &texture) <
        0)
        return false;
    gfx::D3DLOCKED_RECT locked;
    if (texture->LockRect(0, &locked, nullptr, 0) < 0) {
        texture->Release();
        return false;
    }
    // Copied row by row because the pitch may exceed the pixels of a row: an atlas 300 wide fills
    // 1200 bytes, but the next row may start further on.
    for (int y = 0; y < atlas_.height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch,
                    atlas_.argb.data() + size_t(y) * atlas_.width, size_t(atlas_.width) * 4);
    texture->UnlockRect(0);
    texture_ = texture;
    return true;
}

void Font::OnDeviceLost()
{
    // A default-pool texture has to be released before a Direct3D device can be reset.
    ++lossCount_;
    if (texture_) {
        texture_->Release();
        texture_ = nullptr;
    }
}

void Font::OnDeviceRestored()
{
    // A failure here can be ignored, since Draw calls CreateTexture again.
    CreateTexture();
}

void Font::ToCodePoints(std::string_view text, std::u32string& out)
{
    if (conversion_) {
        conversion_->ToCodePoints(text, out);
        return;
    }
    TextConversion utf8;
    utf8.ToCodePoints(text, out);
}

float Font::LineHeight(float scale) const
{
    return float(atlas_.lineHeight) * scale;
}

// A code point without a glyph counts as '?', or as nothing if that is missing too. EmitLines
// makes the same choice, so wrapping and alignment agree with what is drawn.
float Font::LineWidth(std::u32string_view line, float scaleX) const
{
    int width = 0;
    for (char32_t c : line) {
        const AtlasGlyph* glyph = atlas_.Find(c);
        if (!glyph)
            glyph = atlas_.Find(U'?');
        if (glyph)
            width += glyph->advance;
    }
    return float(width) * scaleX;
}

// Splits at '\n' first, then wraps each piece, overwriting lines_ from the start. Entries past the
// returned count are left over from earlier texts, so callers must stop at the count. Empty text
// gives one empty line; "a\n" gives two.
size_t Font::LayOut(std::string_view text, float scaleX, float wrapWidth)
{
    ToCodePoints(text, codePoints_);
    const std::u32string_view all = codePoints_;
    size_t count = 0;
    // The returned reference holds only until the next call, which may grow the vector and move
    // its elements.
    auto next = [&]() -> std::u32string& {
        if (count == lines_.size())
            lines_.emplace_back();
        return lines_[count++];
    };
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(all.find(U'\n', start), all.size());
        std::u32string_view line = all.substr(start, end - start);
        if (!line.empty() && line.back() == U'\r')
            line.remove_suffix(1);
        if (wrapWidth > 0) {
            // Break at the last space that keeps the line within the width. A word wider
            // than the width (a long path) is broken too, after its last '/' or '\\' that
            // fits, else after its last character that fits, so that nothing runs past the
            // width to be cut off where the text is clipped.
            while (LineWidth(line, scaleX) > wrapWidth) {
                // Each pass removes at least one character, so the loop ends. With 10-pixel
                // advances and a width of 55, "ab cde f" is cut at index 2, because "ab cde" needs
                // 60; the space is dropped and "cde f", at 50, fits.
                size_t cut = std::u32string_view::npos;
                for (size_t i = line.find(U' '); i != std::u32string_view::npos; i = line.find(U' ', i + 1)) {
                    if (LineWidth(line.substr(0, i), scaleX) > wrapWidth)
                        break;
                    cut = i;
                }
                if (cut != std::u32string_view::npos) {
                    next().assign(line.substr(0, cut));
                    line.remove_prefix(cut + 1);
                    continue;
                }
                size_t fits = 1; // at least one character a line, however narrow the width
                while (fits < line.size() && LineWidth(line.substr(0, fits + 1), scaleX) <= wrapWidth)
                    ++fits;
                // With 10-pixel advances and a width of 90, 9 characters of "C:\dir\file" fit;
                // searching back finds the second '\' at k = 7, giving "C:\dir\" and "file". k
                // stops at 2, so a leading slash is not left alone on a line.
                size_t split = fits;
                for (size_t k = fits; k > 1; --k)
                    if (line[k - 1] == U'/' || line[k - 1] == U'\\') {
                        split = k;
                        break;
                    }
                next().assign(line.substr(0, split));
                line.remove_prefix(split);
            }
        }
        next().assign(line);
        if (end >= all.size())
            break;
        start = end + 1;
    }
    return count;
}

std::vector<std::u32string> Font::LayoutLines(std::string_view text, float scaleX, float wrapWidth)
{
    const size_t count = LayOut(text, scaleX, wrapWidth);
    // Copied out because the next layout or draw overwrites lines_.
    return {lines_.begin(), lines_.begin() + ptrdiff_t(count)};
}

size_t Font::LineCount(std::string_view text, float scaleX, float wrapWidth)
{
    return LayOut(text, scaleX, wrapWidth);
}

float Font::TextWidth(std::string_view text, float scale)
{
    return MeasureText(text, scale, scale, 0).width;
}

TextExtent Font::MeasureText(std::string_view text, float scaleX, float scaleY, float wrapWidth)
{
    TextExtent extent;
    const size_t count = LayOut(text, scaleX, wrapWidth);
    for (size_t n = 0; n < count; ++n)
        extent.width = std::max(extent.width, LineWidth(lines_[n], scaleX));
    // The height depends on the number of lines, not on the glyphs: three lines of height 18 at
    // scaleY 2 make 108, and empty text still has the height of one line.
    extent.height = float(count) * LineHeight(scaleY);
    return extent;
}

void Font::DrawTextTransformed(float x, float y, uint32_t colour, std::string_view text, uint32_t flags, float scale,
                               float angle)
{
    Draw(x, y, scale, scale, angle, colour, text, flags, 0);
}

void Font::DrawTextLines(float x, float y, float scaleX, float scaleY, uint32_t colour, std::string_view text,
                         uint32_t flags, float wrapWidth)
{
    Draw(x, y, scaleX, scaleY, 0, colour, text, flags, wrapWidth);
}

// Both public draw methods end here. The shadow and the text share one layout and one set of
// states, and the device state captured beforehand is put back at the end.
void Font::Draw(float x, float y, float scaleX, float scaleY, float angle, uint32_t colour, std::string_view text,
                uint32_t flags, float wrapWidth)
{
    if (text.empty() || !CreateTexture())
        return;
    if (flags & kTextHighlight)
        colour = Highlighted(colour);
    const size_t lineCount = LayOut(text, scaleX, wrapWidth);
    const gfx::DeviceState saved = device_->CaptureState();
    device_->SetTexture(0, texture_);
    device_->SetFVF(kTextFvf);
    device_->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 1);
    device_->SetRenderState(gfx::D3DRS_SRCBLEND, gfx::D3DBLEND_SRCALPHA);
    device_->SetRenderState(gfx::D3DRS_DESTBLEND, gfx::D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(gfx::D3DRS_ZENABLE, 0);
    device_->SetRenderState(gfx::D3DRS_CULLMODE, gfx::D3DCULL_NONE);
    device_->SetTextureStageState(0, gfx::D3DTSS_COLOROP, gfx::D3DTOP_MODULATE);
    device_->SetTextureStageState(0, gfx::D3DTSS_COLORARG1, gfx::D3DTA_TEXTURE);
    device_->SetTextureStageState(0, gfx::D3DTSS_COLORARG2, gfx::D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, gfx::D3DTSS_ALPHAOP, gfx::D3DTOP_MODULATE);
    device_->SetTextureStageState(0, gfx::D3DTSS_ALPHAARG1, gfx::D3DTA_TEXTURE);
    device_->SetTextureStageState(0, gfx::D3DTSS_ALPHAARG2, gfx::D3DTA_DIFFUSE);
    // Ends the stage chain, so that whatever an earlier draw set on stage 1 has no effect.
    device_->SetTextureStageState(1, gfx::D3DTSS_COLOROP, gfx::D3DTOP_DISABLE);
    // Unscaled, unturned glyphs map one texel to one pixel, so point sampling keeps them sharp;
    // the rest need linear filtering.
    const bool exact = scaleX == 1.0f && scaleY == 1.0f && angle == 0.0f;
    const gfx::DWORD filter = exact ? gfx::D3DTEXF_POINT : gfx::D3DTEXF_LINEAR;
    device_->SetSamplerState(0, gfx::D3DSAMP_MINFILTER, filter);
    device_->SetSamplerState(0, gfx::D3DSAMP_MAGFILTER, filter);
    device_->SetSamplerState(0, gfx::D3DSAMP_ADDRESSU, gfx::D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, gfx::D3DSAMP_ADDRESSV, gfx::D3DTADDRESS_CLAMP);
    // Drawn first so that the text covers it: black with the text's alpha, at an offset that grows
    // with the scale (5 pixels become 10 at scale 2).
    if (shadeX_ != 0 || shadeY_ != 0)
        EmitLines(lineCount, x, y, scaleX, scaleY, angle, colour & 0xFF000000u, flags, shadeX_ * scaleX,
                  shadeY_ * scaleY);
    EmitLines(lineCount, x, y, scaleX, scaleY, angle, colour, flags, 0, 0);
    device_->ApplyState(saved);
}

// Builds all quads relative to (x, y), turns them about that point and draws them in one call.
// lines_ must hold the layout made for this text and scaleX. The offset is added before the turn,
// so a shadow turns with its text.
void Font::EmitLines(size_t lineCount, float x, float y, float scaleX, float scaleY, float angle, uint32_t colour,
                     uint32_t flags, float offsetX, float offsetY)
{
    const float lineHeight = LineHeight(scaleY);
    float top = 0;
    // Puts half the block above y: three lines of 20 pixels start at -30.
    if (flags & kTextVCentre)
        top = -lineHeight * float(lineCount) / 2;
    const float cosA = std::cos(angle), sinA = std::sin(angle);
    const bool upright = angle == 0.0f;
    const float invW = 1.0f / float(atlas_.width), invH = 1.0f / float(atlas_.height);
    std::vector<TextVertex>& vertices = vertices_;
    vertices.clear();
    for (size_t n = 0; n < lineCount; ++n) {
        const std::u32string& line = lines_[n];
        float penX = 0;
        if (flags & kTextRight)
            penX = -LineWidth(line, scaleX);
        else if (flags & kTextCentre)
            penX = -std::floor(LineWidth(line, scaleX) / 2);
        const float baseline = top + float(n) * lineHeight + float(atlas_.ascent) * scaleY;
        for (char32_t c : line) {
            const AtlasGlyph* glyph = atlas_.Find(c);
            if (!glyph)
                glyph = atlas_.Find(U'?');
            if (!glyph)
                continue;
            if (glyph->width > 0 && glyph->height > 0) {
                // Local corners relative to (x, y); pixel centres lie on integers.
                float left = penX + float(glyph->left) * scaleX + offsetX - 0.5f;
                float right = left + float(glyph->width) * scaleX;
                float upper = baseline - float(glyph->top) * scaleY + offsetY - 0.5f;
                float lower = upper + float(glyph->height) * scaleY;
                // Rounding has to see the screen position, so x is added before it and taken off
                // after: with x = 10.3 and left = 1.5, 12.3 rounds to 12 and the edge lands at
                // 11.5.
                if (upright) {
                    // On whole pixels, at least one each way: a one pixel stroke scaled
                    // down or placed between pixels would otherwise cover no pixel centre.
                    left = std::round(x + left + 0.5f) - 0.5f - x;
                    // The width is rounded by itself, not the right edge, so a glyph keeps its
                    // width wherever it lands. One pixel at scale 0.4 rounds to 0 and is raised to
                    // 1.
                    right = left + std::max(1.0f, std::round(float(glyph->width) * scaleX));
                    upper = std::round(y + upper + 0.5f) - 0.5f - y;
                    lower = upper + std::max(1.0f, std::round(float(glyph->height) * scaleY));
                }
                const float u0 = float(glyph->x) * invW, u1 = float(glyph->x + glyph->width) * invW;
                const float v0 = float(glyph->y) * invH, v1 = float(glyph->y + glyph->height) * invH;
                auto corner = [&](float lx, float ly, float u, float v) {
                    return TextVertex{x + lx * cosA - ly * sinA, y + lx * sinA + ly * cosA, 0.0f, 1.0f, colour, u, v};
                };
                const TextVertex a = corner(left, upper, u0, v0), b = corner(right, upper, u1, v0);
                const TextVertex c2 = corner(left, lower, u0, v1), d = corner(right, lower, u1, v1);
                vertices.insert(vertices.end(), {a, b, c2, b, d, c2});
            }
            // The pen keeps its fraction, so the rounding of single glyphs does not add up along
            // the line.
            penX += float(glyph->advance) * scaleX;
        }
    }
    // Text made only of glyphs without area, such as spaces, leaves nothing to draw.
    if (!vertices.empty())
        device_->DrawPrimitiveUP(gfx::D3DPT_TRIANGLELIST, uint32_t(vertices.size() / 3), vertices.data(),
                                 sizeof(TextVertex));
}
