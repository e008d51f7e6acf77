// Campaign-globe looks: the callout line's tail and bullet, and the medallion badge in its
// coloured ("on") and grey ("off") forms. The medallion's two forms share one drawing so
// that the pie of the coloured one lands exactly on the grey one.
#include "tools/artgen/Looks.h"
#include "tools/artgen/Paint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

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

// The flying medallion: the coloured coin turning once about its upright axis over the
// frames (squeezed by the cosine of the turn, darker while its back faces the viewer), with
// a glint that crosses the face; frame 0 faces the viewer.
bool MedallionSpin(cairo_t* cr, const ImageSpec& s, int frame)
{
    const double turn = 2 * kPi * double(frame) / std::max(1, s.frames);
    const double squeeze = std::max(0.08, std::abs(std::cos(turn)));
    const double cx = s.frameWidth / 2.0, cy = s.frameHeight / 2.0;
    ImageSpec face = s;
    face.part = "on";
    if (std::cos(turn) < 0)
        face.colour = (face.colour & 0xFEFEFE) >> 1 | 0x202020;
    cairo_save(cr);
    cairo_translate(cr, cx, 0);
    cairo_scale(cr, squeeze, 1);
    cairo_translate(cr, -cx, 0);
    Medallion(cr, face, 0);
    cairo_restore(cr);

    // The glint: a soft bright band sweeping across the face as it turns.
    const double r = std::min(s.frameWidth, s.frameHeight) / 2.0 - 1.5;
    const double x = cx + std::sin(turn) * r * squeeze;
    cairo_save(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, squeeze, 1);
    cairo_arc(cr, 0, 0, r - 2, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_clip(cr);
    cairo_pattern_t* glint = cairo_pattern_create_linear(x - r * 0.3, 0, x + r * 0.3, 0);
    cairo_pattern_add_color_stop_rgba(glint, 0.0, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(glint, 0.5, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(glint, 1.0, 1, 1, 1, 0.0);
    cairo_rectangle(cr, 0, 0, s.frameWidth, s.frameHeight);
    cairo_set_source(cr, glint);
    cairo_fill(cr);
    cairo_pattern_destroy(glint);
    cairo_restore(cr);
    return true;
}

// The ribbon's portrait frame: a rounded plate with a gold rim round a dark square window
// for the portrait (13.75 / 124 of the side in from each edge).
bool RibbonFrame(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const Rgb c = FromHex(s.colour);
    cairo_pattern_t* plate = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(plate, 0.0, Lighten(c, 0.45));
    AddStop(plate, 1.0, Darken(c, 0.3));
    RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, w * 0.12);
    cairo_set_source(cr, plate);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(plate);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    const double inset = w * 13.75 / 124.0;
    RoundedRect(cr, inset - 2, inset - 2, w - 2 * inset + 4, h - 2 * inset + 4, 4);
    SetRgb(cr, palette::kShade, 0.85);
    cairo_fill(cr);
    return true;
}

// A thin bar with a bright middle that separates the rows of the planet's windows.
bool AvatarSpacer(cairo_t* cr, const ImageSpec& s, int)
{
    const Rgb c = FromHex(s.colour);
    cairo_pattern_t* bar = cairo_pattern_create_linear(0, 0, s.frameWidth, 0);
    AddStop(bar, 0.0, c, 0.0);
    AddStop(bar, 0.5, Lighten(c, 0.4), 1.0);
    AddStop(bar, 1.0, c, 0.0);
    cairo_rectangle(cr, 0, s.frameHeight / 2.0 - 1, s.frameWidth, 2);
    cairo_set_source(cr, bar);
    cairo_fill(cr);
    cairo_pattern_destroy(bar);
    return true;
}

// What lies behind the small door: a dark recess lit from below.
bool DoorBack(cairo_t* cr, const ImageSpec& s, int)
{
    const Rgb c = FromHex(s.colour);
    cairo_pattern_t* glow = cairo_pattern_create_linear(0, 0, 0, s.frameHeight);
    AddStop(glow, 0.0, palette::kShade);
    AddStop(glow, 1.0, Lighten(c, 0.2));
    RoundedRect(cr, 1, 1, s.frameWidth - 2, s.frameHeight - 2, 6);
    cairo_set_source(cr, glow);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(glow);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    return true;
}

// A magnifier on a glossy button; frames normal, hover, pressed, disabled.
bool ZoomButton(cairo_t* cr, const ImageSpec& s, int frame)
{
    const double w = s.frameWidth, h = s.frameHeight;
    GlossyBody(cr, 1, 1, w - 2, h - 2, std::min(w, h) * 0.3, FromHex(s.colour), StateOfFrame(frame));
    const double r = std::min(w, h) * 0.2;
    cairo_arc(cr, w * 0.45, h * 0.45, r, 0, 2 * kPi);
    cairo_move_to(cr, w * 0.45 + r * 0.7, h * 0.45 + r * 0.7);
    cairo_line_to(cr, w * 0.75, h * 0.75);
    SetRgb(cr, palette::kCream);
    cairo_set_line_width(cr, std::max(2.0, r * 0.35));
    cairo_stroke(cr);
    return true;
}

// A FlimbMaster's bust: a round head on broad shoulders with a crest; part "silhouette"
// is the same outline in flat black.
bool Portrait(cairo_t* cr, const ImageSpec& s, int)
{
    const bool silhouette = s.part == "silhouette";
    const double w = s.frameWidth, h = s.frameHeight;
    const Rgb c = FromHex(s.colour);
    cairo_new_path(cr);
    cairo_arc(cr, w / 2, h * 0.38, w * 0.2, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, w * 0.12, h);
    cairo_curve_to(cr, w * 0.12, h * 0.62, w * 0.88, h * 0.62, w * 0.88, h);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, w * 0.38, h * 0.2);
    cairo_line_to(cr, w * 0.5, h * 0.04);
    cairo_line_to(cr, w * 0.62, h * 0.2);
    cairo_close_path(cr);
    if (silhouette) {
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_fill(cr);
        return true;
    }
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, w, h);
    AddStop(shade, 0.0, Lighten(c, 0.5));
    AddStop(shade, 1.0, Darken(c, 0.3));
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Eyes.
    for (double x : {0.43, 0.57}) {
        cairo_arc(cr, w * x, h * 0.37, w * 0.03, 0, 2 * kPi);
        SetRgb(cr, palette::kCream);
        cairo_fill(cr);
    }
    return true;
}

// Small campaign icons: a film camera, a trophy, a loudspeaker.
bool CampaignIcon(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const Rgb c = FromHex(s.colour);
    cairo_new_path(cr);
    if (s.part == "camera") {
        RoundedRect(cr, w * 0.1, h * 0.35, w * 0.55, h * 0.4, 3);
        cairo_move_to(cr, w * 0.65, h * 0.5);
        cairo_line_to(cr, w * 0.9, h * 0.35);
        cairo_line_to(cr, w * 0.9, h * 0.75);
        cairo_line_to(cr, w * 0.65, h * 0.6);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, w * 0.25, h * 0.22, w * 0.12, 0, 2 * kPi);
        cairo_new_sub_path(cr);
        cairo_arc(cr, w * 0.5, h * 0.22, w * 0.12, 0, 2 * kPi);
    } else if (s.part == "trophy") {
        cairo_move_to(cr, w * 0.25, h * 0.15);
        cairo_line_to(cr, w * 0.75, h * 0.15);
        cairo_curve_to(cr, w * 0.75, h * 0.55, w * 0.55, h * 0.6, w * 0.55, h * 0.65);
        cairo_line_to(cr, w * 0.55, h * 0.78);
        cairo_line_to(cr, w * 0.7, h * 0.88);
        cairo_line_to(cr, w * 0.3, h * 0.88);
        cairo_line_to(cr, w * 0.45, h * 0.78);
        cairo_line_to(cr, w * 0.45, h * 0.65);
        cairo_curve_to(cr, w * 0.45, h * 0.6, w * 0.25, h * 0.55, w * 0.25, h * 0.15);
        cairo_close_path(cr);
    } else if (s.part == "speakers") {
        cairo_move_to(cr, w * 0.15, h * 0.38);
        cairo_line_to(cr, w * 0.32, h * 0.38);
        cairo_line_to(cr, w * 0.55, h * 0.18);
        cairo_line_to(cr, w * 0.55, h * 0.82);
        cairo_line_to(cr, w * 0.32, h * 0.62);
        cairo_line_to(cr, w * 0.15, h * 0.62);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, w * 0.6, h * 0.5, w * 0.25, -0.8, 0.8);
        cairo_arc_negative(cr, w * 0.6, h * 0.5, w * 0.18, 0.8, -0.8);
        cairo_close_path(cr);
    } else {
        return false;
    }
    SetRgb(cr, c);
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return true;
}

// A level node of a FlimbMaster map: a small floating island in the colour, lit from above,
// with a rim; the part names the node's kind and only turns its highlight.
bool MapNode(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const Rgb c = FromHex(s.colour);
    const double turn = double(std::hash<std::string>{}(s.part) % 7) / 7.0;
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / 2 - 1, h / 2 - 1);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_pattern_t* shade = cairo_pattern_create_radial(w * (0.3 + 0.4 * turn), h * 0.3, 1, w / 2, h / 2, w / 2);
    AddStop(shade, 0.0, Lighten(c, 0.6));
    AddStop(shade, 1.0, Darken(c, 0.35));
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    return true;
}

// The ring round the selected map node: an open ellipse with a bright arc that runs once
// round it over the frames.
bool NodeSelect(cairo_t* cr, const ImageSpec& s, int frame)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const Rgb c = FromHex(s.colour);
    const double lead = 2 * kPi * double(frame) / std::max(1, s.frames);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / 2 - 3, h / 2 - 3);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetRgb(cr, c, 0.55);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / 2 - 3, h / 2 - 3);
    cairo_arc(cr, 0, 0, 1, lead, lead + kPi / 2);
    cairo_restore(cr);
    SetRgb(cr, Lighten(c, 0.6), 1.0);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    return true;
}

// The mark on a locked node: a dark disc with a light question mark.
bool NodeLock(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const double r = std::min(w, h) / 2 - 1;
    cairo_arc(cr, w / 2, h / 2, r, 0, 2 * kPi);
    SetRgb(cr, palette::kInk, 0.8);
    cairo_fill(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, r * 1.5);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "?", &extents);
    cairo_move_to(cr, w / 2 - extents.width / 2 - extents.x_bearing, h / 2 - extents.height / 2 - extents.y_bearing);
    SetRgb(cr, FromHex(s.colour), 1.0);
    cairo_show_text(cr, "?");
    return true;
}

// A flimb sitting on a solved node: a round body in the group's colour with two eyes; the
// pose (the part) leans it one way or the other.
bool SolvedFlimb(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const Rgb c = FromHex(s.colour);
    const double lean = s.part.find("left") != std::string::npos ? -0.25 : s.part.find("right") != std::string::npos ? 0.25 : 0.0;
    const double r = std::max(1.0, std::min(w, h) / 2 - 1);
    const double cx = w / 2, cy = h - r - 1;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, lean);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    SetRgb(cr, c);
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    if (r > 3) {
        for (double ex : {-0.35, 0.35}) {
            cairo_arc(cr, ex * r, -0.2 * r, r * 0.18, 0, 2 * kPi);
            SetRgb(cr, palette::kCream);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
    return true;
}

// A leaf of the small door of the planet's windows, with half of a round logo on the edge
// where the leaves meet; the logo lights up frame by frame as the door opens.
bool LogoDoorLeaf(cairo_t* cr, const ImageSpec& s, int frame)
{
    const double w = s.frameWidth, h = s.frameHeight;
    if (s.part == "right") {
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    } else if (s.part != "left") {
        return false;
    }
    const Rgb body = FromHex(s.colour);
    cairo_rectangle(cr, 1, 1, w - 1, h - 2);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, w, 0);
    AddStop(fill, 0, Darken(body, 0.25));
    AddStop(fill, 1, Lighten(body, 0.15));
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    const double t = s.frames > 1 ? double(frame) / double(s.frames - 1) : 0.0;
    cairo_arc(cr, w, h / 2, std::min(w, h) * 0.4, kPi / 2, 3 * kPi / 2);
    cairo_close_path(cr);
    SetRgb(cr, Mix(Darken(palette::kGold, 0.5), Lighten(palette::kGold, 0.4), t));
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return true;
}

} // namespace

void AddPlanetLooks(LookTable& table)
{
    table["ledger-tail"] = LedgerTail;
    table["ledger-head"] = LedgerHead;
    table["medallion"] = Medallion;
    table["medallion-spin"] = MedallionSpin;
    table["ribbon-frame"] = RibbonFrame;
    table["avatar-spacer"] = AvatarSpacer;
    table["door-back"] = DoorBack;
    table["zoom-button"] = ZoomButton;
    table["portrait"] = Portrait;
    table["campaign-icon"] = CampaignIcon;
    table["map-node"] = MapNode;
    table["node-select"] = NodeSelect;
    table["node-lock"] = NodeLock;
    table["logo-door-leaf"] = LogoDoorLeaf;
    table["solved-flimb"] = SolvedFlimb;
}

} // namespace artgen
