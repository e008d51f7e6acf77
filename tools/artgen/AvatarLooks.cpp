// The avatar parts and the avatar editor's controls. A part's "part" attribute is its style
// name; antennas and hair grow out of the image's hot spot, the point where they meet the
// head; a body stands on its bottom centre; eyes and mouths sit on their centre.
#include "tools/artgen/Looks.h"
#include "tools/artgen/Paint.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

// Paints the avatar parts, the editor's controls and a ready-made default avatar as cairo paths. A
// look takes its measures from the frame size, its tint from the colour and, in most cases, its
// shape from the part name; false means that the name was not recognised, though something may
// have been painted by then. The tab icons and the default avatar call the same part functions
// with specs of their own, so a change to a part shows there too. AddAvatarLooks enters the looks
// in the table. This helper strokes and uses up the current path, so callers fill with the
// preserving call first.
void Outline(cairo_t* cr, double width)
{
    SetRgb(cr, palette::kInk, 0.95);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// The gradient starts from a small circle shifted up and left by a third of the radius, which puts
// the highlight there. The path must be empty on entry, since cairo joins an arc to an existing
// current point with a line. The pattern may be released after the fill because the context holds
// its own reference.
void Ball(cairo_t* cr, double x, double y, double r, Rgb colour)
{
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_pattern_t* shade = cairo_pattern_create_radial(x - r / 3, y - r / 3, r / 5, x, y, r);
    AddStop(shade, 0, Lighten(colour, 0.6));
    AddStop(shade, 1, Darken(colour, 0.15));
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    Outline(cr, 2);
}

// A stalk from the base through a bend to its tip, with a ball on the tip.
void Stalk(cairo_t* cr, double bx, double by, double cx, double cy, double tx, double ty, Rgb colour)
{
    cairo_move_to(cr, bx, by);
    // The first control point equals the start, so the stalk leaves its base heading straight for
    // the bend.
    cairo_curve_to(cr, bx, by, cx, cy, tx, ty);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 6);
    // The path is kept for a second stroke: 3 wide over 6 wide leaves 1.5 of ink on each side. The
    // ball comes last and hides the stalk's end.
    cairo_stroke_preserve(cr);
    SetRgb(cr, Darken(colour, 0.1));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    Ball(cr, tx, ty, 7, colour);
}

bool Antenna(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight, x = w / 2;
    const Rgb c = FromHex(s.colour);
    // The base sits low in the image; the stalks leave it to both sides.
    const double y = s.part == "antenna_down" ? 49 : s.part == "antenna_natural" ? 67
                   : s.part == "antenna_straight"                              ? 100
                                                                               : 92;
    // Outer tips stay 9 from the image edge because a tip ball reaches 8: radius 7 plus half of
    // its outline of 2. For "antenna_down" in a 180 by 60 frame, x is 90 and the tips land at (9,
    // 51) and (171, 51).
    for (int side : {-1, 1}) {
        if (s.part == "antenna_down")
            Stalk(cr, x, y, x + side * 40, y - 55, x + side * (x - 9), h - 9, c);
        else if (s.part == "antenna_natural")
            Stalk(cr, x, y, x + side * 12, y - 40, x + side * (x - 9), 9, c);
        else if (s.part == "antenna_straight")
            Stalk(cr, x + side * 6, y, x + side * 8, y - 50, x + side * 12, 9, c);
        else if (s.part == "antenna_up")
            Stalk(cr, x, y, x + side * 20, y - 50, x + side * (x - 9), 9, c);
        else
            return false;
    }
    // Painted after both stalks so that it covers the place where they meet.
    Ball(cr, x, y, 5, Darken(c, 0.3));
    return true;
}

bool Body(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const Rgb c = FromHex(s.colour);
    const double top = 8, bottom = h - 2;
    // In a frame 128 wide, half is 61 for the chubby body and 54 for the other. The side control
    // points lie beyond that, at 1.1 times half, but the curve only bends towards them and stays
    // inside the frame.
    const double half = s.part == "body_chubby" ? w / 2 - 3 : w / 2 - 10;
    cairo_move_to(cr, w / 2 - half * 0.8, bottom);
    cairo_curve_to(cr, w / 2 - half * 1.1, bottom - 10, w / 2 - half, top + 4, w / 2, top);
    cairo_curve_to(cr, w / 2 + half, top + 4, w / 2 + half * 1.1, bottom - 10, w / 2 + half * 0.8, bottom);
    cairo_close_path(cr);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, top, w, bottom);
    AddStop(shade, 0, Lighten(c, 0.35));
    AddStop(shade, 1, Darken(c, 0.35));
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    Outline(cr, 3);
    // The belly.
    cairo_save(cr);
    // The scaling turns a unit circle into an ellipse. The path keeps its shape after the restore,
    // so the fill runs in normal coordinates. A chubby body 128 high gets its belly centred near y
    // 100, with radii of about 33.6 and 20.
    cairo_translate(cr, w / 2, bottom - (bottom - top) * 0.22);
    cairo_scale(cr, half * 0.55, (bottom - top) * 0.17);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    SetRgb(cr, Lighten(c, 0.55), 0.8);
    cairo_fill(cr);
    // Any other name has been painted like the slim body by now and is reported only here.
    return s.part == "body_chubby" || s.part == "body_slim";
}

bool Hair(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const double x = (w - 4) / 2, y = h - 6; // the root: the image's hot spot
    const Rgb c = FromHex(s.colour);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Adds one S-shaped strand to the path without painting it. Both control points lie halfway
    // up, and the bend pushes them in opposite directions.
    auto strand = [&](double tx, double ty, double bend) {
        cairo_move_to(cr, x, y);
        cairo_curve_to(cr, x + bend, (y + ty) / 2, tx - bend, (y + ty) / 2, tx, ty);
    };
    if (s.part == "hair_mushroom" || s.part == "hair_bushy") {
        const int puffs = s.part == "hair_bushy" ? 5 : 1;
        for (int i = 0; i < puffs; ++i) {
            // Five puffs spread evenly from 8 to w - 8; with w = 40 they sit at 8, 14, 20, 26 and
            // 32. A single puff is handled apart because the divisor puffs - 1 would be zero.
            const double px = puffs == 1 ? x : 8 + (w - 16) * i / (puffs - 1.0);
            const double r = puffs == 1 ? x - 2 : 9;
            // Y grows downwards, so the arc from pi to 2 pi is the upper half, and closing it
            // gives the flat underside. Odd puffs of the bushy hair sit 8 higher.
            cairo_arc(cr, px, puffs == 1 ? y - 2 : y - 14 - (i % 2) * 8, r, kPi, 2 * kPi);
            cairo_close_path(cr);
        }
        SetRgb(cr, c);
        cairo_fill_preserve(cr);
        Outline(cr, 2);
        cairo_arc(cr, x, y, 3, 0, 2 * kPi);
        SetRgb(cr, Darken(c, 0.4));
        cairo_fill(cr);
        return true;
    }
    if (s.part == "hair_mohawk") {
        // All five strands rise from the root along the same x, with tips at y 3, 8, 13, 18 and 23
        // and bends to alternate sides.
        for (int i = 0; i < 5; ++i)
            strand(x, 3 + i * 5.0, (i % 2 ? 4 : -4));
    } else if (s.part == "hair_natural") {
        strand(w - 3, 3, -6);
        strand(2, 8, 6);
    } else if (s.part == "hair_spiky" || s.part == "hair_upright" || s.part == "hair_wave") {
        const int count = 5;
        for (int i = 0; i < count; ++i) {
            // The tips spread from 4 to w - 4, so w = 40 gives 4, 12, 20, 28 and 36. Spiky hair
            // alternates tip heights of 3 and 13, wavy hair the direction of its bend.
            const double tx = 4 + (w - 8) * i / (count - 1.0);
            const double bend = s.part == "hair_wave" ? (i % 2 ? 10 : -10) : 0;
            strand(tx, s.part == "hair_spiky" ? 3 + (i % 2) * 10 : 3, bend);
        }
    } else {
        return false;
    }
    // All strands are stroked in one go, first in ink and then in colour, so no dark edge cuts
    // across another strand where they cross.
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    SetRgb(cr, c);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    return true;
}

// The no-hair choice of the part grid: a crossed-out circle.
bool NoHair(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight, r = std::min(w, h) / 2 - 3;
    cairo_arc(cr, w / 2, h / 2, r, 0, 2 * kPi);
    // The move starts a new subpath, so no line joins the circle to the slash. The factor 0.7 is
    // close to the cosine of 45 degrees, which puts the slash's ends on the circle.
    cairo_move_to(cr, w / 2 - r * 0.7, h / 2 + r * 0.7);
    cairo_line_to(cr, w / 2 + r * 0.7, h / 2 - r * 0.7);
    SetRgb(cr, FromHex(0xd03a2a));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    return true;
}

bool Eyes(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight, r = h / 2 - 2;
    const Rgb c = FromHex(s.colour);
    for (int side : {-1, 1}) {
        // The eyes sit at a quarter and three quarters of the width: in a 72 by 32 frame at x 18
        // and 54, with radius 14.
        const double ex = w / 2 + side * (w / 4), ey = h / 2;
        if (s.part == "eyes_happy") {
            // With y growing downwards this arc passes over the top and forms an arch, a closed
            // smiling eye. Its centre is lowered by half the radius to keep the arch near the
            // middle, and there is no white or iris.
            cairo_arc(cr, ex, ey + r / 2, r * 0.8, kPi * 1.1, kPi * 1.9);
            SetRgb(cr, palette::kInk);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            continue;
        }
        cairo_arc(cr, ex, ey, r, 0, 2 * kPi);
        SetRgb(cr, FromHex(0xffffff));
        cairo_fill_preserve(cr);
        Outline(cr, 2);
        // Crossed eyes look at the nose; wide ones straight ahead.
        const double look = s.part == "eyes_crossed" ? -side * r * 0.45 : 0;
        // Iris and pupil share the same shift. With radius 14 a crossed iris moves 6.3 towards the
        // nose and reaches 13.3 from the eye's centre, so it stays within the white.
        cairo_arc(cr, ex + look, ey, r * 0.5, 0, 2 * kPi);
        SetRgb(cr, Darken(c, 0.2));
        cairo_fill(cr);
        cairo_arc(cr, ex + look, ey, r * 0.25, 0, 2 * kPi);
        SetRgb(cr, palette::kShade);
        cairo_fill(cr);
    }
    return s.part == "eyes_crossed" || s.part == "eyes_wide" || s.part == "eyes_happy";
}

bool Mouth(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const Rgb c = FromHex(s.colour);
    // Each branch leaves its path in the context for the shared strokes at the end; a mouth that
    // needs a filling paints it first and preserves the path.
    if (s.part == "mouth_smirk") {
        cairo_move_to(cr, 5, h / 2);
        cairo_curve_to(cr, w / 3, h / 2 + 4, w * 0.7, h / 2 + 2, w - 5, h / 2 - 7);
    } else if (s.part == "mouth_grin") {
        cairo_move_to(cr, 5, h / 2 - 4);
        cairo_curve_to(cr, w / 3, h - 2, w * 2 / 3, h - 2, w - 5, h / 2 - 4);
        cairo_close_path(cr);
        SetRgb(cr, FromHex(0xffffff));
        cairo_fill_preserve(cr);
    } else if (s.part == "mouth_open") {
        cairo_save(cr);
        cairo_translate(cr, w / 2, h / 2);
        // The scaling covers only the building of the ellipse. If it were still active at the
        // strokes, the line width would be distorted too.
        cairo_scale(cr, w / 4, h / 2 - 3);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        SetRgb(cr, Darken(c, 0.6));
        cairo_fill_preserve(cr);
    } else {
        return false;
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 4);
    cairo_stroke_preserve(cr);
    SetRgb(cr, Lighten(c, 0.2));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return true;
}

// The picture of a player whose avatar has not come (yet): a dim figure on the grey
// background with three dots over its head.
bool Loading(cairo_t* cr, const ImageSpec& s, int)
{
    // The part name is not read here, so every spec gives the same figure, varied only by size and
    // colour.
    const double w = s.frameWidth, h = s.frameHeight;
    const Rgb c = FromHex(s.colour);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(sky, 0, Lighten(c, 0.3));
    AddStop(sky, 1, Darken(c, 0.3));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    // Head and shoulders.
    cairo_arc(cr, w / 2, h * 0.45, w * 0.17, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, w * 0.2, h);
    cairo_curve_to(cr, w * 0.2, h * 0.7, w * 0.8, h * 0.7, w * 0.8, h);
    cairo_close_path(cr);
    SetRgb(cr, Darken(c, 0.45), 0.85);
    cairo_fill(cr);
    for (int dot = -1; dot <= 1; ++dot) {
        cairo_arc(cr, w / 2 + dot * w * 0.12, h * 0.16, w * 0.04, 0, 2 * kPi);
        SetRgb(cr, palette::kCream, 0.9);
        cairo_fill(cr);
    }
    return true;
}

bool Background(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const Rgb c = FromHex(s.colour);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(sky, 0, Lighten(c, 0.3));
    AddStop(sky, 1, Darken(c, 0.3));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    // Stars and hills are the only names told apart. Any other gets the rings and still counts as
    // drawn, which "background_grey" and "background_sky" below rely on.
    if (s.part == "background_stars") {
        for (int i = 0; i < 24; ++i) {
            // The remainders scatter the stars in a fixed pattern that is the same on each run:
            // star 1 is at (41, 57) with radius 2, star 2 at (78, 110) with radius 1. Coordinates
            // run from 4 to 123 and do not scale with the frame.
            cairo_arc(cr, (i * 37 % 120) + 4, (i * 53 % 120) + 4, 1 + i % 2, 0, 2 * kPi);
            SetRgb(cr, palette::kCream, 0.9);
            cairo_fill(cr);
        }
    } else if (s.part == "background_hills") {
        cairo_move_to(cr, 0, h);
        cairo_curve_to(cr, w * 0.2, h * 0.6, w * 0.5, h * 0.9, w, h * 0.7);
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        SetRgb(cr, Darken(c, 0.5));
        cairo_fill(cr);
    } else {
        // Soft rings round the middle, where the avatar stands.
        for (int ring = 1; ring <= 3; ++ring) {
            // The radii are one, two and three sevenths of the width, so the widest ring stays
            // inside a square frame.
            cairo_arc(cr, w / 2, h / 2, ring * w / 7, 0, 2 * kPi);
            SetRgb(cr, Lighten(c, 0.4), 0.25);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    }
    return true;
}

// The editor's controls: tab backing, tab icons, grid backing and the pad's buttons.
bool EditorControl(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight, u = std::min(w, h);
    const Rgb c = FromHex(s.colour);
    const std::string& p = s.part;
    // These two full names must be tested before the "tab-" prefix below, whose branch would
    // refuse them as unknown icons.
    if (p == "tab-tab") {
        TopRoundedRect(cr, 1, 1, w - 2, h - 1, 8);
        SetRgb(cr, c);
        cairo_fill_preserve(cr);
        Outline(cr, 1.5);
        return true;
    }
    if (p == "tab-content") {
        RoundedRect(cr, 1, 1, w - 2, h - 2, 6);
        SetRgb(cr, c);
        cairo_fill_preserve(cr);
        Outline(cr, 1.5);
        return true;
    }
    if (p.rfind("tab-", 0) == 0) {
        // A small picture of the category.
        ImageSpec icon = s;
        // The copy keeps the tab's size; only the part, the colour and, for some icons, the frame
        // are replaced.
        icon.colour = 0x8888ff;
        cairo_save(cr);
        if (p == "tab-background") {
            icon.part = "background_grey";
            icon.colour = 0x9aa4ae;
            RoundedRect(cr, 3, 3, w - 6, h - 6, 4);
            // Keeps the square background inside the rounded corners. The restore at the end lifts
            // the clip again.
            cairo_clip(cr);
            Background(cr, icon, 0);
        } else if (p == "tab-body") {
            icon.part = "body_chubby";
            Body(cr, icon, 0);
        } else if (p == "tab-antenna") {
            icon.part = "antenna_up";
            // The antenna's base height is a fixed number, 92 for this part, so it needs a frame
            // about 100 high. It is drawn at that size and scaled down to the tab.
            cairo_scale(cr, w / 142.0, h / 100.0);
            icon.frameWidth = 142;
            icon.frameHeight = 100;
            Antenna(cr, icon, 0);
        } else if (p == "tab-hair") {
            icon.part = "hair_spiky";
            Hair(cr, icon, 0);
        } else if (p == "tab-eyes") {
            icon.part = "eyes_wide";
            // Eyes take their radius from the frame height. Half the height, moved down by a
            // quarter, keeps them apart and centred: a 40 by 40 tab gives radius 8 instead of 18,
            // with centres 20 apart.
            cairo_translate(cr, 0, h / 4);
            icon.frameHeight = int(h / 2);
            Eyes(cr, icon, 0);
        } else if (p == "tab-mouth") {
            icon.part = "mouth_grin";
            cairo_translate(cr, 0, h / 4);
            icon.frameHeight = int(h / 2);
            Mouth(cr, icon, 0);
        } else {
            // The save above has to be undone on this way out as well.
            cairo_restore(cr);
            return false;
        }
        cairo_restore(cr);
        return true;
    }
    if (p.rfind("ctrl-", 0) != 0)
        return false;
    GlossyBody(cr, 1, 1, w - 2, h - 2, u / 4, c, State::Normal);
    // From here on (0, 0) is the middle of the button, and the symbols are laid out and rotated
    // around it.
    cairo_translate(cr, w / 2, h / 2);
    SetRgb(cr, palette::kCream);
    cairo_set_line_width(cr, u / 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double a = u * 0.28;
    // Draws a chevron pointing up after turning the axes. Positive angles turn clockwise on
    // screen, so pi / 2 points right.
    auto arrow = [&](double angle) {
        cairo_rotate(cr, angle);
        cairo_move_to(cr, -a, a / 2);
        cairo_line_to(cr, 0, -a / 2);
        cairo_line_to(cr, a, a / 2);
        cairo_stroke(cr);
    };
    if (p == "ctrl-up")
        arrow(0);
    else if (p == "ctrl-right")
        arrow(kPi / 2);
    else if (p == "ctrl-down")
        arrow(kPi);
    else if (p == "ctrl-left")
        arrow(-kPi / 2);
    else if (p == "ctrl-rot-cw" || p == "ctrl-rot-ccw") {
        const bool cw = p == "ctrl-rot-cw";
        // Both directions share this arc, which runs from the upper left over the top to the lower
        // right; only the head tells them apart.
        cairo_arc(cr, 0, 0, a, -kPi * 0.9, kPi * 0.4);
        cairo_stroke(cr);
        // The head of the arc's arrow at the end it turns towards.
        const double end = cw ? kPi * 0.4 : -kPi * 0.9;
        const double ex = std::cos(end) * a, ey = std::sin(end) * a;
        // The direction of travel at the arc's end. The two strokes of the head leave the tip at
        // 2.5 radians, about 143 degrees, to either side of it, so they point backwards.
        const double tangent = end + (cw ? kPi / 2 : -kPi / 2);
        cairo_move_to(cr, ex + std::cos(tangent + 2.5) * a / 2, ey + std::sin(tangent + 2.5) * a / 2);
        cairo_line_to(cr, ex, ey);
        cairo_line_to(cr, ex + std::cos(tangent - 2.5) * a / 2, ey + std::sin(tangent - 2.5) * a / 2);
        cairo_stroke(cr);
    } else if (p == "ctrl-sizeup" || p == "ctrl-sizedown") {
        cairo_move_to(cr, -a, 0);
        cairo_line_to(cr, a, 0);
        if (p == "ctrl-sizeup") {
            cairo_move_to(cr, 0, -a);
            cairo_line_to(cr, 0, a);
        }
        cairo_stroke(cr);
    } else {
        return false;
    }
    return true;
}

// The avatar of a player who has made none: a plain flimb put together from the parts as
// the avatar editor places them (part, size, anchor, offset from the centre, scale).
bool DefaultAvatar(cairo_t* cr, const ImageSpec& s, int)
{
    struct Layer {
        bool (*look)(cairo_t*, const ImageSpec&, int);
        const char* part;
        int width, height, anchorX, anchorY;
        double offsetY, scale;
    };
    // The order is the painting order, from back to front, so the body covers the base of the
    // antennas. Anchors are in the part's own pixels: the antenna's 49 is the base height Antenna
    // uses for this part.
    const Layer layers[] = {{Background, "background_sky", 128, 128, 64, 64, 0, 1.0},
                            {Antenna, "antenna_down", 180, 60, 90, 49, -17, 0.7},
                            {Body, "body_chubby", 128, 128, 64, 128, 64, 0.7},
                            {Eyes, "eyes_happy", 72, 32, 36, 16, 3, 0.7},
                            {Mouth, "mouth_grin", 48, 28, 24, 14, 39, 0.7}};
    // The offsets and scales are meant for a picture of 128 pixels; one of 256 doubles them.
    const double zoom = std::min(s.frameWidth, s.frameHeight) / 128.0;
    for (const Layer& layer : layers) {
        ImageSpec part;
        part.width = part.frameWidth = layer.width;
        part.height = part.frameHeight = layer.height;
        // The functions are called directly and do not read this name, so it needs no entry in the
        // table.
        part.look = "avatar-part";
        part.part = layer.part;
        part.colour = layer.look == Background ? 0x5aa0e0 : s.colour;
        cairo_save(cr);
        // The transforms act on the part from last to first: its anchor goes to the origin, then
        // it is scaled, then moved into place. In a 128 by 128 picture the eyes' anchor (36, 16)
        // lands on (64, 67).
        cairo_translate(cr, s.frameWidth / 2.0, s.frameHeight / 2.0 + layer.offsetY * zoom);
        cairo_scale(cr, layer.scale * zoom, layer.scale * zoom);
        cairo_translate(cr, -layer.anchorX, -layer.anchorY);
        // Limits each layer to the bounds of its own image, as if it had been pasted in as a
        // separate picture.
        cairo_rectangle(cr, 0, 0, layer.width, layer.height);
        cairo_clip(cr);
        const bool drawn = layer.look(cr, part, 0);
        // Restoring before the check keeps saves and restores paired when a part is refused, and
        // stops the clip from reaching the next layer.
        cairo_restore(cr);
        if (!drawn)
            return false;
    }
    return true;
}

} // namespace

// The key chooses the function and the spec's part chooses the variant inside it, so a new variant
// needs a branch there and only a new look needs a row here.
void AddAvatarLooks(LookTable& table)
{
    table["avatar-default"] = DefaultAvatar;
    table["avatar-antenna"] = Antenna;
    table["avatar-body"] = Body;
    table["avatar-hair"] = Hair;
    table["avatar-no-hair"] = NoHair;
    table["avatar-eyes"] = Eyes;
    table["avatar-mouth"] = Mouth;
    table["avatar-background"] = Background;
    table["avatar-loading"] = Loading;
    table["avatar-control"] = EditorControl;
}

} // namespace artgen
