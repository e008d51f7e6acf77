// The group choosers' pictures: the selector's grid, flimbs drawn into larger frames, the
// "any group" and logo cells of the picker and the unlimited box of the morph rows.
#include "tools/artgen/Looks.h"
#include "tools/artgen/Paint.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

// A flimb pose of the 32 x 48 flimb sheets, centred at the bottom of a larger frame.
bool FramedFlimb(cairo_t* cr, const ImageSpec& s, int frame)
{
    ImageSpec pose = s;
    pose.look = "flimb";
    pose.frameWidth = 32;
    pose.frameHeight = 48;
    pose.width = 32 * std::max(1, s.frames);
    pose.height = 48;
    cairo_save(cr);
    cairo_translate(cr, (s.frameWidth - 32) / 2.0, s.frameHeight - 48 - 2);
    const bool drawn = DrawFrame(cr, pose, frame);
    cairo_restore(cr);
    return drawn;
}

// An elliptic floor with rings and spokes on which the group flimbs stand.
bool SelectorGrid(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight, cx = w / 2, cy = h / 2;
    const Rgb colour = FromHex(s.colour);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, w / 2 - 2, h / 2 - 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetRgb(cr, Darken(colour, 0.55), 0.55);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.2);
    for (int ring = 1; ring <= 4; ++ring) {
        const double f = ring / 4.0;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, (w / 2 - 2) * f, (h / 2 - 2) * f);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        SetRgb(cr, Lighten(colour, 0.2), ring == 4 ? 0.95 : 0.45);
        cairo_stroke(cr);
    }
    for (int spoke = 0; spoke < 8; ++spoke) {
        const double a = 2 * kPi * spoke / 8;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + std::cos(a) * (w / 2 - 2), cy + std::sin(a) * (h / 2 - 2));
    }
    SetRgb(cr, Lighten(colour, 0.2), 0.35);
    cairo_stroke(cr);
    return true;
}

// Eight small dots of the group colours round a question-free ring: "any group".
bool AnyGroup(cairo_t* cr, const ImageSpec& s, int)
{
    static const uint32_t kColours[8] = {0x8888ff, 0x88ff88, 0xff4444, 0x888888,
                                         0xffffff, 0xffff00, 0xff8800, 0x805cdf};
    const double w = s.frameWidth, h = s.frameHeight, u = std::min(w, h) / 48.0;
    for (int g = 0; g < 8; ++g) {
        const double a = 2 * kPi * g / 8 - kPi / 2;
        cairo_arc(cr, w / 2 + std::cos(a) * 15 * u, h / 2 + std::sin(a) * 15 * u, 6 * u, 0, 2 * kPi);
        SetRgb(cr, FromHex(kColours[g]));
        cairo_fill_preserve(cr);
        SetRgb(cr, palette::kInk, 0.9);
        cairo_set_line_width(cr, 1.4 * u);
        cairo_stroke(cr);
    }
    return true;
}

// A small round badge with a flimb face: the game's logo in a picker cell.
bool LogoTiny(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight, u = std::min(w, h) / 48.0;
    RoundedRect(cr, 3 * u, 3 * u, w - 6 * u, h - 6 * u, 10 * u);
    SetRgb(cr, FromHex(s.colour));
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 2 * u);
    cairo_stroke(cr);
    for (int eye = -1; eye <= 1; eye += 2) {
        cairo_arc(cr, w / 2 + eye * 7 * u, h / 2 - 3 * u, 4.5 * u, 0, 2 * kPi);
        SetRgb(cr, palette::kCream);
        cairo_fill_preserve(cr);
        SetRgb(cr, palette::kInk);
        cairo_stroke(cr);
        cairo_arc(cr, w / 2 + eye * 7 * u + 1.2 * u, h / 2 - 3 * u, 2 * u, 0, 2 * kPi);
        cairo_fill(cr);
    }
    cairo_arc(cr, w / 2, h / 2 + 6 * u, 7 * u, 0.15 * kPi, 0.85 * kPi);
    cairo_stroke(cr);
    return true;
}

// The unlimited box: the check box's field with an infinity sign while ticked.
bool InfiniteBox(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    if (s.part != "on" && s.part != "off")
        return false;
    InsetField(cr, 0, 0, w, h, 5, FromHex(0x1f1519));
    if (s.part == "on")
        GlossyBody(cr, 3, 3, w - 6, h - 6.5, 3.5, FromHex(s.colour), State::Normal);
    const double r = w * 0.17;
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, r, -r * 1.3, 2.4 * r, -r * 1.3, 2.4 * r, 0);
    cairo_curve_to(cr, 2.4 * r, r * 1.3, r, r * 1.3, 0, 0);
    cairo_curve_to(cr, -r, -r * 1.3, -2.4 * r, -r * 1.3, -2.4 * r, 0);
    cairo_curve_to(cr, -2.4 * r, r * 1.3, -r, r * 1.3, 0, 0);
    cairo_restore(cr);
    SetRgb(cr, s.part == "on" ? palette::kCream : palette::kDisabled);
    cairo_set_line_width(cr, std::max(1.6, w * 0.09));
    cairo_stroke(cr);
    return true;
}

} // namespace

void AddGroupLooks(LookTable& table)
{
    table["flimb-framed"] = FramedFlimb;
    table["selector-grid"] = SelectorGrid;
    table["any-group"] = AnyGroup;
    table["logo-tiny"] = LogoTiny;
    table["infinite-box"] = InfiniteBox;
}

} // namespace artgen
