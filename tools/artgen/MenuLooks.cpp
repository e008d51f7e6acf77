// Front-end looks: the menu backdrop (star field, the crowd of flimbs along the bottom,
// the two start pylons with the electricity between them, the logo, the bubbles), the menu
// rows (icons, separators, the captioned plate), the intro's logos, the new-user prompt's
// pictures, the quit menu's flimb and the package installer's banners. One style throughout: dark ink outlines, glossy
// bodies, warm gold rims over a deep violet night.
#include "tools/artgen/Looks.h"
#include "tools/artgen/Paint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace artgen {
namespace {

// A small deterministic generator: the art is the same on every build.
struct Lcg {
    // The whole state of the sequence. Whoever creates the struct gives the seed, and a fixed seed
    // repeats the same numbers.
    uint32_t state;
    double Next()
    {
        // Unsigned wrapping is the generator's modulo 2^32. Each call moves the state on, so one
        // more or one fewer draw in a look changes all the values drawn after it.
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so the top 24 are used. Dividing by
        // 2^24 gives 0 up to but not including 1.
        return double(state >> 8) / double(1u << 24);
    }
};

// A flimb: a round body in its group colour, two big eyes, little feet. (cx, cy) is the
// body's centre, r its radius; lean tilts it (radians); look shifts the pupils (-1 .. 1).
void DrawFlimb(cairo_t* cr, double cx, double cy, double r, Rgb body, double lean, double look)
{
    // The save here and the restore at the end enclose the shift, the tilt, the line settings and
    // the colour, so callers can draw several flimbs in a row without undoing anything. Everything
    // between is measured from the body's centre.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, lean);
    // The outline follows the body's size but never gets thinner than one pixel, which keeps tiny
    // flimbs readable.
    const double line = std::max(1.0, r * 0.1);
    // Feet.
    for (double side : {-1.0, 1.0}) {
        cairo_new_sub_path(cr);
        cairo_save(cr);
        // The feet come first so that the body, drawn next, covers their upper part.
        cairo_translate(cr, side * r * 0.45, r * 0.92);
        cairo_scale(cr, r * 0.34, r * 0.18);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        // The path is not part of the saved state, so the squashed circle survives the restore
        // while the scaling goes. The outline stroked afterwards then has the same width all
        // round.
        cairo_restore(cr);
        SetRgb(cr, Darken(body, 0.35));
        cairo_fill_preserve(cr);
        SetRgb(cr, palette::kInk);
        cairo_set_line_width(cr, line * 0.8);
        cairo_stroke(cr);
    }
    // Body.
    cairo_pattern_t* shade = cairo_pattern_create_radial(-r * 0.35, -r * 0.4, r * 0.1, 0, 0, r * 1.05);
    AddStop(shade, 0, Lighten(body, 0.45));
    AddStop(shade, 1, Darken(body, 0.25));
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_scale(cr, 1.0, 1.05);
    cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
    cairo_restore(cr);
    // A pattern is fixed to the coordinates in force when it is set as source. Setting it after
    // the restore keeps the body's slight vertical stretch out of the shading.
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    // Eyes.
    for (double side : {-1.0, 1.0}) {
        // The eyes are placed symmetrically by the sign of side, and each is finished, pupil
        // included, before the other is begun.
        const double ex = side * r * 0.33, ey = -r * 0.2;
        cairo_new_sub_path(cr);
        cairo_arc(cr, ex, ey, r * 0.27, 0, 2 * kPi);
        SetRgb(cr, palette::kCream);
        cairo_fill_preserve(cr);
        SetRgb(cr, palette::kInk);
        cairo_set_line_width(cr, line * 0.7);
        cairo_stroke(cr);
        cairo_new_sub_path(cr);
        // At a look of 1 or -1 the pupil moves by a tenth of r. With its own radius of 0.12 r it
        // still stays within the eye's 0.27 r; much larger values of look would push it out.
        cairo_arc(cr, ex + look * r * 0.1, ey + r * 0.04, r * 0.12, 0, 2 * kPi);
        SetRgb(cr, palette::kInk);
        cairo_fill(cr);
    }
    // Smile.
    cairo_new_sub_path(cr);
    // With y growing downwards, the angles from 36 to 144 degrees are the lower part of the
    // circle, which makes the mouth curve up at its ends. It is stroked in the ink left over from
    // the pupils.
    cairo_arc(cr, 0, r * 0.2, r * 0.3, kPi * 0.2, kPi * 0.8);
    cairo_set_line_width(cr, line * 0.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // Gloss.
    cairo_new_sub_path(cr);
    cairo_save(cr);
    // The gloss is a flattened ellipse near the upper left, on the same side as the light end of
    // the body's gradient.
    cairo_translate(cr, -r * 0.45, -r * 0.62);
    cairo_scale(cr, r * 0.22, r * 0.12);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The crowd and the installer's footer step through this array with i % 8, and other pictures pick
// entries 0, 1 and 2 directly. A change in its length or order has to be carried over to those
// uses.
const Rgb kGroupColours[] = {FromHex(0x5d7bff), FromHex(0x4fd06a), FromHex(0xff5a4a), FromHex(0xffd23f),
                             FromHex(0xff9a2e), FromHex(0x9a6cff), FromHex(0xf0f0f0), FromHex(0x3fd0d0)};

// Text with a dark outline and a gradient fill, centred on (cx, cy).
void OutlinedText(cairo_t* cr, const char* text, double cx, double cy, double size, Rgb top, Rgb bottom,
                  double outline)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    // The bearing is the gap between the pen position and the left edge of the ink, so taking it
    // off centres what is seen. With cx = 100, a width of 60 and a bearing of 4, the pen starts at
    // 66 and the ink covers 70 to 130.
    const double x = cx - extents.width / 2 - extents.x_bearing;
    // The vertical bearing is usually negative, as the ink lies above the baseline. With cy = 50,
    // a height of 20 and a bearing of -20, the baseline is at 60 and the ink covers 40 to 60.
    const double y = cy - extents.height / 2 - extents.y_bearing;
    // Any path a caller has left is dropped, since it would otherwise be outlined and filled with
    // the letters.
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, outline);
    // The outline goes down first and the fill then covers its inner half. Only half of the given
    // width shows, outside the letters, and their shapes stay at full weight.
    cairo_stroke_preserve(cr);
    // The colours run over one font size centred on cy, so the gradient follows the text wherever
    // it is placed.
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, cy - size / 2, 0, cy + size / 2);
    AddStop(fill, 0, top);
    AddStop(fill, 1, bottom);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
}

// ---- backdrop

bool StarField(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const Rgb base = FromHex(s.colour);
    cairo_pattern_t* sky = cairo_pattern_create_radial(w * 0.5, h * 0.55, 0, w * 0.5, h * 0.55, std::max(w, h) * 0.7);
    AddStop(sky, 0, Lighten(base, 0.18));
    AddStop(sky, 0.6, base);
    AddStop(sky, 1, Darken(base, 0.6));
    cairo_set_source(cr, sky);
    // Painting needs no path and covers the whole clipped area, so the sky leaves no gaps at the
    // corners.
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    // Clouds and stars draw from this one sequence in turn. Adding a cloud, or one more draw to a
    // cloud, would move all the stars.
    Lcg random{0x51a75u};
    // Nebula clouds.
    for (int i = 0; i < 9; ++i) {
        // Declarators are evaluated from left to right, so x, y and r take their draws in a fixed
        // order. The radius is between 0.12 and 0.32 of the width.
        const double x = random.Next() * w, y = random.Next() * h, r = (0.12 + random.Next() * 0.2) * w;
        // The tints take turns, which gives each of the three colours three of the nine clouds.
        const Rgb tint = i % 3 == 0 ? FromHex(0xd04fa0) : i % 3 == 1 ? FromHex(0x4f7ad0) : FromHex(0x7a4fd0);
        cairo_pattern_t* cloud = cairo_pattern_create_radial(x, y, 0, x, y, r);
        AddStop(cloud, 0, tint, 0.22);
        AddStop(cloud, 1, tint, 0.0);
        cairo_set_source(cr, cloud);
        cairo_paint(cr);
        cairo_pattern_destroy(cloud);
    }
    // Stars.
    for (int i = 0; i < 260; ++i) {
        const double x = random.Next() * w, y = random.Next() * h, b = random.Next();
        // Squaring b makes small stars more common than large ones: b = 0.5 gives a radius of
        // about 0.53 and b near 1 gives 1.35. The same b sets the colour and the alpha, so large
        // stars are also the bright and white ones.
        const double r = 0.25 + b * b * 1.1;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1.0, 0.95 + 0.05 * b, 0.85 + 0.15 * b, 0.35 + 0.65 * b);
        cairo_fill(cr);
    }
    return true;
}

// Flimbs are spaced evenly along the parameter of the hill's curve, each with a drawn size, gaze
// and tilt and the next group colour. They are painted from left to right, so where two overlap
// the right one is in front.
bool FlimbCrowd(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    // A soft hill they stand on.
    cairo_move_to(cr, 0, h);
    // The control points used here, 0.25 and 0.75 of the width and 0.45 of the height, come back
    // in the formulas that place the flimbs. Change both together or the crowd leaves the ground.
    cairo_curve_to(cr, w * 0.25, h * 0.45, w * 0.75, h * 0.45, w, h);
    cairo_close_path(cr);
    cairo_pattern_t* hill = cairo_pattern_create_linear(0, h * 0.5, 0, h);
    AddStop(hill, 0, FromHex(s.colour));
    AddStop(hill, 1, Darken(FromHex(s.colour), 0.6));
    cairo_set_source(cr, hill);
    cairo_fill(cr);
    cairo_pattern_destroy(hill);
    Lcg random{0xf11b5u};
    // There is one flimb for each 0.42 of the height across the width, and at least three. A 600
    // by 100 frame gives 600 / 42, so 14.
    const int count = std::max(3, int(w / (h * 0.42)));
    for (int i = 0; i < count; ++i) {
        // On the hill's curve: the point at parameter t of its Bezier.
        const double t = (i + 0.5) / count, u = 1 - t;
        // The cubic Bezier formula with the hill's control points multiplied in: 0.75 is 3 times
        // 0.25, 2.25 is 3 times 0.75, and the term for the start point is zero.
        const double x = w * (0.75 * u * u * t + 2.25 * u * t * t + t * t * t);
        // Here 1.35 is 3 times 0.45 for both control points. At t = 0.5 the two lines give the
        // middle of the width and 0.5875 of the height, which is the top of the hill.
        const double ground = h * (u * u * u + 1.35 * u * u * t + 1.35 * u * t * t + t * t * t);
        const double r = h * (0.13 + random.Next() * 0.05);
        // Drawn in this order, not in whichever order a compiler evaluates the call's
        // arguments, so that every build paints the same crowd.
        const double look = random.Next() * 2 - 1;
        // The tilt is at most 0.2 radians to either side.
        const double lean = (random.Next() - 0.5) * 0.4;
        // The feet reach 0.92 r + 0.18 r = 1.1 r below the centre, so lifting the centre by that
        // much sets an upright flimb's soles on the curve.
        DrawFlimb(cr, x, ground - r * 1.1, r, kGroupColours[i % 8], lean, look);
    }
    return true;
}

// One drawing serves both pylons: it is laid out for the left corner and mirrored for the right.
// Parts other than "left" and "right" are refused before anything is painted.
bool StartPylon(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const bool left = s.part == "left";
    if (!left && s.part != "right")
        return false;
    if (!left) { // mirrored
        // Moving by w and then flipping x sends x to w - x, so the orb at 0.38 w lands at 0.62 w.
        // The transform stays in force for the rest of the function, and the code below needs no
        // second case.
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    const Rgb metal = FromHex(s.colour);
    // A bracket from the frame corner.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w * 0.55, 0);
    // The curve is the bracket's free edge. It passes close to the orb, which is painted over it
    // later.
    cairo_curve_to(cr, w * 0.6, h * 0.25, w * 0.45, h * 0.4, w * 0.3, h * 0.55);
    cairo_line_to(cr, 0, h * 0.7);
    cairo_close_path(cr);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, w * 0.6, h * 0.6);
    AddStop(body, 0, Lighten(metal, 0.3));
    AddStop(body, 1, Darken(metal, 0.4));
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Rivets.
    for (int i = 0; i < 3; ++i) {
        cairo_new_sub_path(cr);
        // The rivets step right and down together, following the slant of the bracket from its
        // corner.
        cairo_arc(cr, w * (0.1 + 0.13 * i), h * (0.12 + 0.1 * i), 3, 0, 2 * kPi);
        SetRgb(cr, palette::kGold);
        cairo_fill(cr);
    }
    // The glowing orb the electricity leaves from.
    const double ox = w * 0.38, oy = h * 0.45, r = std::min(w, h) * 0.16;
    // The halo reaches 2.2 times the orb's radius and fades to nothing there, so its circle has no
    // visible edge. It is painted before the orb, which then covers its brightest part.
    cairo_pattern_t* glow = cairo_pattern_create_radial(ox, oy, 0, ox, oy, r * 2.2);
    AddStop(glow, 0, FromHex(0xbfe8ff), 0.9);
    AddStop(glow, 1, FromHex(0x3f8fff), 0.0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, ox, oy, r * 2.2, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_arc(cr, ox, oy, r, 0, 2 * kPi);
    cairo_pattern_t* orb = cairo_pattern_create_radial(ox - r / 3, oy - r / 3, 1, ox, oy, r);
    AddStop(orb, 0, palette::kCream);
    AddStop(orb, 1, FromHex(0x3f8fff));
    cairo_set_source(cr, orb);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(orb);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    return true;
}

// The bolt is three jagged lines on top of each other: a wide faint blue one, a narrower pale one
// and a thin cream core. The generator runs on between passes, so each line takes its own path.
bool Electricity(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    Lcg random{0xe1ec7u};
    for (int pass = 0; pass < 3; ++pass) {
        cairo_move_to(cr, 0, h / 2);
        const int steps = 24;
        for (int i = 1; i <= steps; ++i) {
            const double x = w * i / steps;
            // The last point is held at mid-height, like the first, so the bolt meets both sides
            // of the frame at the same level. Points between stray by up to 0.375 of the height.
            // The last step takes no draw, so a pass uses 23.
            const double y = i == steps ? h / 2 : h / 2 + (random.Next() - 0.5) * h * 0.75;
            cairo_line_to(cr, x, y);
        }
        const Rgb bolt = pass == 0 ? FromHex(0x3f8fff) : pass == 1 ? FromHex(0x9fd8ff) : palette::kCream;
        SetRgb(cr, bolt, pass == 0 ? 0.35 : 0.9);
        cairo_set_line_width(cr, pass == 0 ? 9.0 : pass == 1 ? 3.5 : 1.5);
        // Round joins keep the sharp turns of the wide lines from growing long spikes.
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    return true;
}

// Plate, word and flimb are painted from back to front. The letters and the flimb are sized from
// the height alone, so the frame has to be wide enough for the word to fit on its plate.
bool Logo(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    // A plate behind the word.
    RoundedRect(cr, w * 0.04, h * 0.12, w * 0.92, h * 0.76, h * 0.3);
    cairo_pattern_t* plate = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(plate, 0, Lighten(FromHex(s.colour), 0.2));
    AddStop(plate, 1, Darken(FromHex(s.colour), 0.45));
    cairo_set_source(cr, plate);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(plate);
    SetRgb(cr, palette::kGold);
    cairo_set_line_width(cr, h * 0.05);
    cairo_stroke(cr);
    OutlinedText(cr, "FLIMBS", w * 0.5, h * 0.5, h * 0.52, FromHex(0xfff4b0), FromHex(0xf08a24), h * 0.08);
    // A flimb peeking over the plate's right edge.
    DrawFlimb(cr, w * 0.9, h * 0.2, h * 0.16, kGroupColours[1], 0.3, -0.6);
    return true;
}

// The bubble carries the alpha it is shown at (164 of 255), so that the game draws it in
// plain white, the renderer's fast path.
bool Bubble(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight, r = std::min(w, h) / 2 - 1;
    // Body and highlight are first put together in a separate group, so that the final alpha acts
    // once on the finished bubble. Fading them one by one would let the body show more strongly
    // through the highlight.
    cairo_push_group(cr);
    // The gradient starts at half the radius, and everything inside that takes the first stop. The
    // middle is therefore almost clear, and the colour gathers towards the rim.
    cairo_pattern_t* body = cairo_pattern_create_radial(w / 2, h / 2, r * 0.5, w / 2, h / 2, r);
    AddStop(body, 0, FromHex(s.colour), 0.08);
    AddStop(body, 0.85, FromHex(s.colour), 0.35);
    AddStop(body, 1, Lighten(FromHex(s.colour), 0.5), 0.8);
    cairo_arc(cr, w / 2, h / 2, r, 0, 2 * kPi);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    cairo_new_sub_path(cr);
    cairo_arc(cr, w * 0.36, h * 0.34, r * 0.22, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    // The alphas multiply: the rim's 0.8 comes out at about 0.51.
    cairo_paint_with_alpha(cr, 164.0 / 255.0);
    return true;
}

// ---- menu rows

void Gear(cairo_t* cr, double cx, double cy, double r)
{
    // This only adds the gear's outline and hole to the path. The caller chooses the colours and
    // paints it.
    const int teeth = 8;
    cairo_new_sub_path(cr);
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = i * kPi / teeth, a1 = (i + 1) * kPi / teeth;
        // Sixteen arcs of 22.5 degrees switch between the full radius and 0.78 of it. An arc
        // begins with a straight line from the current point, and those lines form the flanks of
        // the teeth.
        const double radius = i % 2 ? r * 0.78 : r;
        cairo_arc(cr, cx, cy, radius, a0, a1);
    }
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    // The hole is its own sub-path, traced the opposite way round to the teeth, so it stays open
    // under the winding rule as well as under the even-odd rule.
    cairo_arc_negative(cr, cx, cy, r * 0.35, 2 * kPi, 0);
}

bool MenuIcon(cairo_t* cr, const ImageSpec& s, int)
{
    // The icon is designed on a square of 66 units and u is the size of one unit, so 132 pixels
    // give u = 2. The badge's radius of 30 units plus half its gold rim is 31.5, inside the 33
    // available.
    const double w = s.frameWidth, h = s.frameHeight, cx = w / 2, cy = h / 2, u = std::min(w, h) / 66.0;
    const std::string& kind = s.part;
    static const char* const kKinds[] = {"planet", "multiplayer", "extras", "settings", "exit",
                                         "editor", "movies", "package-creator", "package-installer", "credits"};
    // Unknown kinds are turned away before anything is painted. It also lets the last else below
    // stand for "credits" alone: a new kind needs an entry in the list and a branch of its own, or
    // it would be drawn as a scroll.
    if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds))
        return false;
    const Rgb base = FromHex(s.colour);
    // The badge.
    cairo_pattern_t* disc = cairo_pattern_create_radial(cx - 9 * u, cy - 10 * u, 3 * u, cx, cy, 31 * u);
    AddStop(disc, 0, Lighten(base, 0.4));
    AddStop(disc, 1, Darken(base, 0.35));
    cairo_arc(cr, cx, cy, 30 * u, 0, 2 * kPi);
    cairo_set_source(cr, disc);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(disc);
    SetRgb(cr, palette::kGold);
    cairo_set_line_width(cr, 3 * u);
    // The path is kept so that a thinner ink line can run along the middle of the gold one.
    cairo_stroke_preserve(cr);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 1.2 * u);
    cairo_stroke(cr);

    const double line = 3 * u;
    // Width, cap and join stay set for the symbols below, and the helper strokes with them.
    // Branches that need another width set it just before use.
    cairo_set_line_width(cr, line);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Fills the current path and outlines it in ink. The stroke uses up the path, so each shape
    // must be complete before the call and the next one starts fresh.
    const auto inkFill = [&](Rgb fill) {
        SetRgb(cr, fill);
        cairo_fill_preserve(cr);
        SetRgb(cr, palette::kInk);
        cairo_stroke(cr);
    };
    if (kind == "planet") { // a ringed planet
        cairo_arc(cr, cx, cy, 14 * u, 0, 2 * kPi);
        inkFill(FromHex(0x6fd0ff));
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // Only the path is squashed. The scaling is gone again before the stroke, so the ring
        // keeps an even thickness.
        cairo_scale(cr, 1.0, 0.35);
        // Just under half an ellipse, from 9 to 171 degrees, runs across the front and below the
        // centre. The back of the ring is left out, as if hidden by the planet.
        cairo_arc(cr, 0, 0, 23 * u, kPi * 0.05, kPi * 0.95);
        cairo_restore(cr);
        SetRgb(cr, palette::kGold);
        cairo_stroke(cr);
    } else if (kind == "multiplayer") {
        // The gaze of 1 here and -1 below makes the two look at each other.
        DrawFlimb(cr, cx - 9 * u, cy + 1 * u, 10 * u, kGroupColours[0], -0.15, 1);
        DrawFlimb(cr, cx + 10 * u, cy + 1 * u, 10 * u, kGroupColours[2], 0.15, -1);
    } else if (kind == "extras") { // a star
        for (int i = 0; i < 10; ++i) {
            // The ten corners are 36 degrees apart, starting at the top, and alternate between
            // radius 17 and 7 units: even ones are tips, odd ones notches.
            const double a = -kPi / 2 + i * kPi / 5, r = i % 2 ? 7 * u : 17 * u;
            if (i == 0)
                cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
            else
                cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
        cairo_close_path(cr);
        inkFill(FromHex(0xffd23f));
    } else if (kind == "settings") {
        Gear(cr, cx, cy, 17 * u);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        inkFill(FromHex(0xd8dde8));
        // The fill rule belongs to the context and would otherwise affect later fills, so the
        // default is put back.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    } else if (kind == "exit") { // a door with an arrow out
        cairo_rectangle(cr, cx - 14 * u, cy - 17 * u, 17 * u, 34 * u);
        inkFill(FromHex(0x9a5a2e));
        cairo_move_to(cr, cx - 2 * u, cy);
        cairo_line_to(cr, cx + 17 * u, cy);
        cairo_move_to(cr, cx + 10 * u, cy - 7 * u);
        cairo_line_to(cr, cx + 17 * u, cy);
        cairo_line_to(cr, cx + 10 * u, cy + 7 * u);
        SetRgb(cr, palette::kCream);
        cairo_set_line_width(cr, 4 * u);
        cairo_stroke(cr);
    } else if (kind == "editor") { // a pencil
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The pencil is drawn lying along the x axis with its point to the right; turning by minus
        // 45 degrees aims the point up and to the right.
        cairo_rotate(cr, -kPi / 4);
        cairo_rectangle(cr, -18 * u, -5 * u, 28 * u, 10 * u);
        inkFill(FromHex(0xffc63f));
        cairo_move_to(cr, 10 * u, -5 * u);
        cairo_line_to(cr, 19 * u, 0);
        cairo_line_to(cr, 10 * u, 5 * u);
        cairo_close_path(cr);
        inkFill(FromHex(0xf0d8b0));
        cairo_restore(cr);
    } else if (kind == "movies") { // a film strip
        RoundedRect(cr, cx - 17 * u, cy - 12 * u, 34 * u, 24 * u, 3 * u);
        inkFill(FromHex(0x303040));
        for (int i = 0; i < 4; ++i)
            for (double y : {-9.0, 7.0}) {
                // The holes start at -14, -6, 2 and 10 units across. The rows begin at -9 and 7
                // and are 2.5 high, so both stay inside the strip's 12 units above and below the
                // centre.
                cairo_rectangle(cr, cx + (-14 + i * 8) * u, cy + y * u, 4 * u, 2.5 * u);
                SetRgb(cr, palette::kCream);
                cairo_fill(cr);
            }
        cairo_move_to(cr, cx - 4 * u, cy - 5 * u);
        cairo_line_to(cr, cx + 6 * u, cy);
        cairo_line_to(cr, cx - 4 * u, cy + 5 * u);
        cairo_close_path(cr);
        SetRgb(cr, FromHex(0xff5a4a));
        cairo_fill(cr);
    } else if (kind == "package-creator" || kind == "package-installer") { // a box
        // Creator and installer share the box and differ only in the sign on its front. Both signs
        // are left as a path and stroked by the one call after the inner branch, in the green set
        // here.
        cairo_rectangle(cr, cx - 15 * u, cy - 8 * u, 30 * u, 24 * u);
        inkFill(FromHex(0xc8904a));
        cairo_move_to(cr, cx - 15 * u, cy - 8 * u);
        cairo_line_to(cr, cx - 10 * u, cy - 16 * u);
        cairo_line_to(cr, cx + 20 * u, cy - 16 * u);
        cairo_line_to(cr, cx + 15 * u, cy - 8 * u);
        cairo_close_path(cr);
        inkFill(FromHex(0xe0b070));
        SetRgb(cr, FromHex(0x2f9e4f));
        cairo_set_line_width(cr, 5 * u);
        if (kind == "package-creator") { // a plus
            cairo_move_to(cr, cx, cy - 2 * u);
            cairo_line_to(cr, cx, cy + 12 * u);
            cairo_move_to(cr, cx - 7 * u, cy + 5 * u);
            cairo_line_to(cr, cx + 7 * u, cy + 5 * u);
        } else { // an arrow into the box
            cairo_move_to(cr, cx, cy - 4 * u);
            cairo_line_to(cr, cx, cy + 11 * u);
            cairo_move_to(cr, cx - 6 * u, cy + 5 * u);
            cairo_line_to(cr, cx, cy + 11 * u);
            cairo_line_to(cr, cx + 6 * u, cy + 5 * u);
        }
        cairo_stroke(cr);
    } else { // credits: a scroll
        RoundedRect(cr, cx - 13 * u, cy - 16 * u, 26 * u, 32 * u, 3 * u);
        inkFill(FromHex(0xf4e2b8));
        cairo_set_line_width(cr, 2 * u);
        for (int i = 0; i < 4; ++i) {
            // The lines of writing lie at -9, -3, 3 and 9 units, evenly about the middle of the
            // sheet.
            cairo_move_to(cr, cx - 8 * u, cy + (-9 + i * 6) * u);
            cairo_line_to(cr, cx + 8 * u, cy + (-9 + i * 6) * u);
        }
        SetRgb(cr, FromHex(0x8a6a4a));
        cairo_stroke(cr);
    }
    return true;
}

// A gilded bar with a gem in the row's colour; the top piece has the gem's upper half
// hanging down, the bottom one its lower half pointing up.
bool MenuSeparator(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    if (s.part != "top" && s.part != "bottom")
        return false;
    const bool top = s.part == "top";
    // The bar takes 0.55 of the height. The top piece has it against the upper edge and the bottom
    // piece from 0.45 down to the lower edge, which leaves the rest for the gem's point.
    const double bar = top ? 0 : h * 0.45;
    cairo_rectangle(cr, w * 0.04, bar, w * 0.92, h * 0.55);
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, bar, 0, bar + h * 0.55);
    AddStop(gold, 0, Lighten(palette::kGold, 0.4));
    AddStop(gold, 1, Darken(palette::kGold, 0.35));
    cairo_set_source(cr, gold);
    cairo_fill(cr);
    cairo_pattern_destroy(gold);
    const double cx = w / 2;
    // The half gem is a triangle, twice the frame's height wide, with its base halfway down the
    // bar. At a height of 20 the top piece runs from y = 5.4 to a tip at 20, the bottom piece from
    // 14.4 to a tip at 0.
    cairo_move_to(cr, cx - h, bar + h * 0.27);
    cairo_line_to(cr, cx, top ? h : 0);
    cairo_line_to(cr, cx + h, bar + h * 0.27);
    cairo_close_path(cr);
    SetRgb(cr, FromHex(s.colour));
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return true;
}

// The row's plate: a wide glossy body, one frame per state (normal, hover, pressed).
bool MenuButton(cairo_t* cr, const ImageSpec& s, int frame)
{
    const double w = s.frameWidth, h = s.frameHeight;
    // A corner radius of half the body's height turns both ends into half circles, and 3 pixels
    // are left free on each side.
    GlossyBody(cr, 3, 3, w - 6, h - 6, (h - 6) / 2, FromHex(s.colour), StateOfFrame(frame));
    return true;
}

// An arrow button (the avatar row and the planet's ribbon): normal, hover, pressed.
bool RibbonArrow(cairo_t* cr, const ImageSpec& s, int frame)
{
    const double w = s.frameWidth, h = s.frameHeight;
    // The part is tested before painting, so a wrong name leaves the frame untouched.
    if (s.part != "left" && s.part != "right")
        return false;
    const State state = StateOfFrame(frame);
    GlossyBody(cr, 2, 2, w - 4, h - 4, (std::min(w, h) - 4) / 2, FromHex(s.colour), state);
    // The sign of dir mirrors the arrow about the centre. With a smaller side of 50, a is 11: the
    // left arrow's tip is 11 pixels left of the centre and its back edge 6.6 to the right.
    const double dir = s.part == "left" ? -1 : 1, cx = w / 2, cy = h / 2, a = std::min(w, h) * 0.22;
    cairo_move_to(cr, cx - dir * a * 0.6, cy - a);
    cairo_line_to(cr, cx + dir * a, cy);
    cairo_line_to(cr, cx - dir * a * 0.6, cy + a);
    cairo_close_path(cr);
    SetRgb(cr, palette::kCream);
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return true;
}

// ---- intro, prompt, quit

// The maker's still logo: its wordmark over a dark stage.
bool CompanyLogo(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    // The black ground is opaque and covers the whole frame, so nothing behind the picture shows
    // through the faint light painted next.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_pattern_t* light = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w * 0.5);
    AddStop(light, 0, FromHex(s.colour), 0.35);
    AddStop(light, 1, FromHex(s.colour), 0.0);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);
    // The mark: a hexagon with a Q.
    const double mx = w / 2, my = h * 0.4, r = h * 0.2;
    cairo_new_path(cr);
    // The first line_to acts as a move, because the path has just been cleared. Corners start at
    // 30 degrees and follow every 60, so the hexagon has a point at the top and the bottom and
    // upright sides.
    for (int i = 0; i < 6; ++i)
        cairo_line_to(cr, mx + r * std::cos(kPi / 6 + i * kPi / 3), my + r * std::sin(kPi / 6 + i * kPi / 3));
    cairo_close_path(cr);
    SetRgb(cr, FromHex(s.colour));
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kCream);
    cairo_set_line_width(cr, h * 0.015);
    cairo_stroke(cr);
    OutlinedText(cr, "Q", mx, my, r * 1.3, palette::kCream, Lighten(FromHex(s.colour), 0.6), h * 0.01);
    OutlinedText(cr, "QUARVEX", w / 2, h * 0.75, h * 0.14, palette::kCream, FromHex(0xb0b8d8), h * 0.012);
    return true;
}

// A cream plate with a mark on its left and a name on its right. The part picks the mark and, with
// a capital first letter, is also the text shown.
bool PartnerLogo(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const Rgb base = FromHex(s.colour);
    RoundedRect(cr, 2, 2, w - 4, h - 4, h * 0.15);
    SetRgb(cr, palette::kCream);
    cairo_fill(cr);
    // The mark stays in a square as wide as the plate is high, and the name starts at 0.95 of the
    // height, just to its right. Wider plates only gain room for the name.
    const double mx = h * 0.5, my = h * 0.5, r = h * 0.3;
    cairo_new_path(cr);
    if (s.part == "aurora") { // three arcs
        for (int i = 0; i < 3; ++i) {
            // Without a new sub-path each arc would be joined to the one before by a straight line
            // across the mark.
            cairo_new_sub_path(cr);
            cairo_arc(cr, mx, my + r * 0.6, r * (0.5 + 0.3 * i), kPi, 2 * kPi);
        }
        SetRgb(cr, base);
        cairo_set_line_width(cr, h * 0.06);
        cairo_stroke(cr);
    } else if (s.part == "bitforge") { // an anvil of squares
        // Rows of three, two and one blocks are stacked upwards. Blocks are 0.7 r apart and each
        // row is shifted by half of that, so the upper ones sit over the gaps.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3 - i; ++j)
                cairo_rectangle(cr, mx - r + j * r * 0.7 + i * r * 0.35, my + r * 0.5 - i * r * 0.6, r * 0.55,
                                r * 0.5);
        SetRgb(cr, base);
        cairo_fill(cr);
    } else if (s.part == "lumen") { // a sun
        cairo_arc(cr, mx, my, r * 0.55, 0, 2 * kPi);
        SetRgb(cr, base);
        cairo_fill(cr);
        for (int i = 0; i < 8; ++i) {
            const double a = i * kPi / 4;
            // The rays start at 0.75 r, outside the disc's 0.55 r, and all eight are collected in
            // one path and stroked together.
            cairo_move_to(cr, mx + r * 0.75 * std::cos(a), my + r * 0.75 * std::sin(a));
            cairo_line_to(cr, mx + r * 1.1 * std::cos(a), my + r * 1.1 * std::sin(a));
        }
        cairo_set_line_width(cr, h * 0.05);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    } else if (s.part == "northwind") { // a compass needle
        cairo_move_to(cr, mx, my - r * 1.1);
        cairo_line_to(cr, mx + r * 0.35, my);
        cairo_line_to(cr, mx, my + r * 1.1);
        cairo_line_to(cr, mx - r * 0.35, my);
        cairo_close_path(cr);
        SetRgb(cr, base);
        cairo_fill(cr);
    } else {
        return false;
    }
    std::string name = s.part;
    // Only the four known names get this far, so there is a first letter to change. The cast
    // matters because toupper is defined for unsigned char values and not for negative ones.
    name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, h * 0.24);
    cairo_move_to(cr, h * 0.95, h * 0.6);
    SetRgb(cr, Darken(base, 0.3));
    cairo_show_text(cr, name.c_str());
    return true;
}

// A flimb in a president's sash, waving: the new-user prompt's host.
bool President(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    // The radius is limited by both sides, so hat and waving arm keep their place about the body
    // in narrow and in flat frames. A 200 by 300 frame gives the smaller of 84 and 102.
    const double r = std::min(w * 0.42, h * 0.34);
    // The flimb is painted first, and sash, hat and arm go over it. They are placed from the same
    // centre and radius, so these must change together.
    DrawFlimb(cr, w / 2, h * 0.55, r, FromHex(s.colour), -0.08, 0.4);
    // Sash.
    cairo_move_to(cr, w / 2 - r * 0.8, h * 0.55 - r * 0.2);
    cairo_line_to(cr, w / 2 + r * 0.85, h * 0.55 + r * 0.75);
    SetRgb(cr, FromHex(0xd03040), 0.9);
    cairo_set_line_width(cr, r * 0.22);
    cairo_stroke(cr);
    // Top hat.
    cairo_rectangle(cr, w / 2 - r * 0.45, h * 0.55 - r * 1.75, r * 0.9, r * 0.75);
    // The brim begins slightly above the lower edge of the hat's crown. Both rectangles are filled
    // in one go, so the overlap leaves no seam.
    cairo_rectangle(cr, w / 2 - r * 0.7, h * 0.55 - r * 1.05, r * 1.4, r * 0.14);
    SetRgb(cr, FromHex(0x24202a));
    cairo_fill(cr);
    // A waving arm.
    cairo_move_to(cr, w / 2 + r * 0.9, h * 0.55);
    cairo_curve_to(cr, w / 2 + r * 1.2, h * 0.45, w / 2 + r * 1.15, h * 0.3, w / 2 + r * 1.05, h * 0.2);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, r * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    return true;
}

// A flimb holding a little "bye" sign: the quit menu's picture.
bool QuitFlimb(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight, r = std::min(w * 0.3, h * 0.34);
    // The gaze of 1 turns the pupils towards the sign on the right.
    DrawFlimb(cr, w * 0.35, h * 0.58, r, FromHex(s.colour), 0.12, 1);
    const double sx = w * 0.62, sy = h * 0.12;
    cairo_move_to(cr, w * 0.35 + r * 0.9, h * 0.58);
    cairo_line_to(cr, sx + w * 0.15, sy + h * 0.36);
    SetRgb(cr, FromHex(0x8a6a4a));
    cairo_set_line_width(cr, r * 0.12);
    cairo_stroke(cr);
    RoundedRect(cr, sx, sy, w * 0.33, h * 0.3, 4);
    SetRgb(cr, palette::kCream);
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, h * 0.13);
    cairo_move_to(cr, sx + w * 0.05, sy + h * 0.2);
    cairo_show_text(cr, "Bye?");
    return true;
}

// A flimb holding up an antenna that sends out waves: the picture shown while a direct
// connection is being made.
bool ConnectingFlimb(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight, r = std::min(w * 0.3, h * 0.34);
    const double cx = w * 0.35, cy = h * 0.58;
    DrawFlimb(cr, cx, cy, r, FromHex(s.colour), 0.12, 1);
    // The arm and the antenna's mast.
    const double tipX = w * 0.68, tipY = h * 0.22;
    cairo_move_to(cr, cx + r * 0.9, cy);
    // Arm and mast are one line: from the flimb's side to the foot of the mast, then straight up
    // to the tip. Round caps finish its two ends.
    cairo_line_to(cr, tipX, tipY + h * 0.2);
    cairo_line_to(cr, tipX, tipY);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, r * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_arc(cr, tipX, tipY, r * 0.12, 0, 2 * kPi);
    SetRgb(cr, FromHex(0xe07a2a));
    cairo_fill(cr);
    // Three waves going out to the right.
    for (int i = 1; i <= 3; ++i) {
        cairo_new_sub_path(cr);
        // Each wave covers 54 degrees above and below the horizontal, centred on the antenna's
        // tip, with radii of 0.3, 0.6 and 0.9 r.
        cairo_arc(cr, tipX, tipY, r * 0.3 * i, -kPi * 0.3, kPi * 0.3);
        // The waves fade as they travel: their alphas are 0.78, 0.56 and 0.34.
        SetRgb(cr, palette::kCream, 1.0 - 0.22 * i);
        cairo_set_line_width(cr, r * 0.09);
        cairo_stroke(cr);
    }
    return true;
}

// The options' picture frame before the player has an avatar: a grey flimb shape on a
// dark tile.
bool AvatarNone(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    RoundedRect(cr, 1, 1, w - 2, h - 2, w * 0.08);
    SetRgb(cr, Darken(FromHex(s.colour), 0.3));
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kGold);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The flimb's grey is fixed, so the spec's colour changes only the tile behind it.
    DrawFlimb(cr, w / 2, h * 0.5, w * 0.28, FromHex(0x8a8494), 0, 0);
    return true;
}

// ---- the package installer

// A wooden crate with its lid flung open: the package, its levels hopping out as flimbs.
void DrawCrate(cairo_t* cr, double x, double y, double size)
{
    // The position given is the top left corner of the body, and everything is measured in shares
    // of size. The body is 0.72 of size high, and the open lid rises above y, so room is needed
    // over the crate.
    const Rgb wood = FromHex(0xc98a3c);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The body.
    RoundedRect(cr, x, y, size, size * 0.72, size * 0.06);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, y, 0, y + size * 0.72);
    AddStop(body, 0, Lighten(wood, 0.15));
    AddStop(body, 1, Darken(wood, 0.35));
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, size * 0.035);
    cairo_stroke(cr);
    // Planks and the gold band.
    cairo_set_line_width(cr, size * 0.02);
    for (int i = 1; i < 3; ++i) {
        // Lines at 0.24 and 0.48 of size split the body's height of 0.72 into three equal planks.
        // They stop short of both sides so as not to run into the outline.
        cairo_move_to(cr, x + size * 0.04, y + size * 0.24 * i);
        cairo_line_to(cr, x + size * 0.96, y + size * 0.24 * i);
    }
    SetRgb(cr, Darken(wood, 0.45));
    cairo_stroke(cr);
    // The band covers 0.44 to 0.56 of the width, the middle of the crate, and is painted after the
    // planks so that it lies on top of them.
    cairo_rectangle(cr, x + size * 0.44, y, size * 0.12, size * 0.72);
    SetRgb(cr, palette::kGold);
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, size * 0.02);
    cairo_stroke(cr);
    // The lid, tipped back over the left edge.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The origin is now the crate's top left corner, which acts as the hinge. A turn of about 31
    // degrees against the clock lifts the right end of the lid by roughly half of size.
    cairo_rotate(cr, -0.55);
    RoundedRect(cr, -size * 0.02, -size * 0.16, size * 1.02, size * 0.16, size * 0.04);
    SetRgb(cr, Lighten(wood, 0.05));
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, size * 0.035);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The night sky and hill are confined to a rounded panel, then the two lines of text go on the
// left and the crate with its three flimbs on the right. Sizes of text, crate and flimbs follow
// the height; only their positions follow the width.
bool InstallerBanner(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const Rgb base = FromHex(s.colour);
    RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, h * 0.1);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(sky, 0, Darken(base, 0.45));
    AddStop(sky, 0.7, base);
    AddStop(sky, 1, Lighten(base, 0.15));
    cairo_set_source(cr, sky);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sky);
    // The save makes the clip temporary. Stars and hill are cut off at the panel's rounded
    // corners, while the text, crate and flimbs drawn after the restore are not clipped by it.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    Lcg random{0x1a57a11u};
    for (int i = 0; i < 70; ++i) {
        // Stars are scattered over the upper 80% only. Some can still fall behind the hill, which
        // is painted afterwards and covers them.
        const double x = random.Next() * w, y = random.Next() * h * 0.8, b = random.Next();
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, 0.4 + b * 1.2, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1.0, 0.96, 0.88, 0.3 + 0.6 * b);
        cairo_fill(cr);
    }
    // A hill along the bottom.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h);
    cairo_curve_to(cr, w * 0.3, h * 0.72, w * 0.7, h * 0.7, w, h * 0.86);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    SetRgb(cr, Darken(FromHex(0x3f8f4f), 0.2));
    cairo_fill(cr);
    cairo_restore(cr);
    SetRgb(cr, palette::kGold);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);

    OutlinedText(cr, "FLIMBS", w * 0.36, h * 0.36, h * 0.3, FromHex(0xfff4b0), FromHex(0xf08a24), h * 0.03);
    OutlinedText(cr, "Package Installer", w * 0.36, h * 0.62, h * 0.12, palette::kCream, FromHex(0xb8d8f0),
                 h * 0.018);
    // The crate's size comes from the height: starting at half the height, its body of 0.72 times
    // 0.42 ends at about 0.8, on the hill.
    const double crate = h * 0.42;
    DrawCrate(cr, w * 0.74, h * 0.5, crate);
    // The flimbs are placed above the crate at different heights and tilts, getting smaller to the
    // right, so that they seem to be leaping away from it.
    DrawFlimb(cr, w * 0.78, h * 0.3, h * 0.085, kGroupColours[0], -0.3, -0.6);
    DrawFlimb(cr, w * 0.87, h * 0.17, h * 0.075, kGroupColours[2], 0.2, 0.4);
    DrawFlimb(cr, w * 0.95, h * 0.33, h * 0.07, kGroupColours[1], 0.45, 0.8);
    return true;
}

// Nine flimbs in a row on a strip of ground, all heading for a door at the right end. The strip's
// top at 0.72 of the height is the common level for the ground, the feet and the foot of the door.
bool InstallerFooter(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    // A gold rule, then the ground the flimbs walk along, home to the level folder.
    cairo_move_to(cr, w * 0.02, 2);
    cairo_line_to(cr, w * 0.98, 2);
    SetRgb(cr, palette::kGold);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    RoundedRect(cr, 1, h * 0.72, w - 2, h * 0.26, h * 0.1);
    cairo_pattern_t* ground = cairo_pattern_create_linear(0, h * 0.72, 0, h);
    AddStop(ground, 0, FromHex(s.colour));
    AddStop(ground, 1, Darken(FromHex(s.colour), 0.55));
    cairo_set_source(cr, ground);
    cairo_fill(cr);
    cairo_pattern_destroy(ground);
    const int count = 9;
    for (int i = 0; i < count; ++i) {
        const double r = h * 0.17;
        // The centres run from 0.08 to 0.88 of the width, which leaves the door at 0.93 free. As r
        // depends on the height, a narrow frame brings the flimbs closer together until they
        // overlap.
        const double x = w * (0.08 + 0.1 * i);
        // Lean and gaze both point to the right, towards the door. The ninth flimb gets the first
        // colour again.
        DrawFlimb(cr, x, h * 0.72 - r * 1.05, r, kGroupColours[i % 8], 0.18, 1);
    }
    // The door they walk to.
    RoundedRect(cr, w * 0.93, h * 0.2, w * 0.05, h * 0.52, w * 0.012);
    SetRgb(cr, FromHex(0x2a170f));
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kGold);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return true;
}

} // namespace

// Five of these looks read the part and return false for one they do not know: start-pylon,
// menu-icon, menu-separator, ribbon-arrow and partner-logo. Only menu-button and ribbon-arrow use
// the frame number, to choose the button state; the others paint the same picture for each frame.
void AddMenuLooks(LookTable& table)
{
    table["star-field"] = StarField;
    table["flimb-crowd"] = FlimbCrowd;
    table["start-pylon"] = StartPylon;
    table["electricity"] = Electricity;
    table["menu-logo"] = Logo;
    table["bubble"] = Bubble;
    table["menu-icon"] = MenuIcon;
    table["menu-separator"] = MenuSeparator;
    table["menu-button"] = MenuButton;
    table["ribbon-arrow"] = RibbonArrow;
    table["company-logo"] = CompanyLogo;
    table["partner-logo"] = PartnerLogo;
    table["president"] = President;
    table["quit-flimb"] = QuitFlimb;
    table["connecting-flimb"] = ConnectingFlimb;
    table["avatar-none"] = AvatarNone;
    table["installer-banner"] = InstallerBanner;
    table["installer-footer"] = InstallerFooter;
}

} // namespace artgen
