// Campaign-globe looks: the callout line's tail and bullet, and the medallion badge in its
// coloured ("on") and grey ("off") forms. The medallion's two forms share one drawing so
// that the pie of the coloured one lands exactly on the grey one.
#include "tools/artgen/Looks.h"
#include "tools/artgen/Paint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace artgen {
namespace {

// One horizontal strand of the callout line: a bright core on the middle row fading to
// nothing above and below, the same in every column so that it stretches cleanly.
bool LedgerTail(cairo_t* cr, const ImageSpec& s, int)
{
    const Rgb c = FromHex(s.colour);
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, 0, s.frameHeight);
    AddStop(band, 0.0, c, 0.0);
    AddStop(band, 0.5 - 0.5 / s.frameHeight, Lighten(c, 0.5), 1.0);
    AddStop(band, 0.5 + 0.5 / s.frameHeight, Lighten(c, 0.5), 1.0);
    AddStop(band, 1.0, c, 0.0);
    cairo_rectangle(cr, 0, 0, s.frameWidth, s.frameHeight);
    cairo_set_source(cr, band);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    return true;
}

// The bullet that ends the callout: a glossy round head with an ink rim and a soft halo.
bool LedgerHead(cairo_t* cr, const ImageSpec& s, int)
{
    const Rgb c = FromHex(s.colour);
    const double cx = s.frameWidth / 2.0, cy = s.frameHeight / 2.0;
    const double r = std::min(s.frameWidth, s.frameHeight) / 2.0;
    cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, r * 0.3, cx, cy, r);
    AddStop(halo, 0.0, c, 0.6);
    AddStop(halo, 1.0, c, 0.0);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_set_source(cr, halo);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);

    const double body = r * 0.6;
    cairo_pattern_t* shade = cairo_pattern_create_radial(cx - body / 3, cy - body / 3, body / 8, cx, cy, body);
    AddStop(shade, 0.0, Lighten(c, 0.7));
    AddStop(shade, 1.0, Darken(c, 0.2));
    cairo_arc(cr, cx, cy, body, 0, 2 * kPi);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    SetRgb(cr, palette::kInk, 0.8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    return true;
}

// Grey of the same lightness, for the badge not yet earned.
Rgb Greyed(Rgb c)
{
    const double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    return Mix(Rgb{l, l, l}, palette::kDisabled, 0.35);
}

// The medallion: a coin with a raised rim, a ring of rays and a five-pointed star in the
// middle, under the place where the percentage is printed. Part "on" is in the colour,
// "off" in grey; the pie centre is the coin's centre.
bool Medallion(cairo_t* cr, const ImageSpec& s, int)
{
    const bool on = s.part == "on";
    if (!on && s.part != "off")
        return false;
    auto tone = [&](Rgb c) { return on ? c : Greyed(c); };
    const Rgb metal = tone(FromHex(s.colour));
    const double cx = s.frameWidth / 2.0, cy = s.frameHeight / 2.0;
    const double r = std::min(s.frameWidth, s.frameHeight) / 2.0 - 1.5;

    // Coin and rim.
    cairo_pattern_t* face = cairo_pattern_create_radial(cx - r / 3, cy - r / 3, r / 10, cx, cy, r);
    AddStop(face, 0.0, Lighten(metal, 0.55));
    AddStop(face, 0.7, metal);
    AddStop(face, 1.0, Darken(metal, 0.35));
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, r * 0.82, 0, 2 * kPi);
    SetRgb(cr, Darken(metal, 0.3), 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    // Rays between the rim and the star.
    const Rgb ray = tone(FromHex(0xfff1d2));
    for (int i = 0; i < 24; ++i) {
        const double a = i * 2 * kPi / 24;
        cairo_move_to(cr, cx + std::cos(a) * r * 0.55, cy + std::sin(a) * r * 0.55);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.76, cy + std::sin(a) * r * 0.76);
    }
    SetRgb(cr, ray, 0.55);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);

    // The star.
    const Rgb star = tone(FromHex(0xd8402c));
    for (int i = 0; i < 10; ++i) {
        const double a = -kPi / 2 + i * kPi / 5;
        const double rr = (i % 2 == 0) ? r * 0.5 : r * 0.22;
        const double x = cx + std::cos(a) * rr, y = cy + std::sin(a) * rr;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    SetRgb(cr, star);
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kInk, 0.85);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);

    // Gloss over the upper half.
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r - 2, 0, 2 * kPi);
    cairo_clip(cr);
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, cy - r, 0, cy);
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0.0);
    cairo_rectangle(cr, 0, 0, s.frameWidth, cy);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);
    return true;
}

} // namespace

void AddPlanetLooks(LookTable& table)
{
    table["ledger-tail"] = LedgerTail;
    table["ledger-head"] = LedgerHead;
    table["medallion"] = Medallion;
}

} // namespace artgen
