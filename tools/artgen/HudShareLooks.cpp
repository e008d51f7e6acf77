// Looks of the HUD's pop-ups and widgets: the belt's slot sheets (one frame per group
// colour), wedge and dividers; the voice bubble and chat skins; the small pictograms of
// buttons and menus; the end-of-match expressions; the FlimbMaster display (frame, cover,
// iris door, unknown shield); the in-game menu's pieces; the history film strip; the
// countdown pictures; the chat icons.
#include "tools/artgen/Paint.h"
#include "world/Groups.h"

#include <set>
#include <algorithm>
#include <cmath>
#include <string>

namespace artgen {
namespace {

// Strokes the current path twice: first in ink 2.4 wider than asked, then in the fill colour on
// top, which leaves an ink edge of 1.2 on each side. The first stroke keeps the path for the
// second, and the second clears it, so callers start a fresh path afterwards. The round cap and
// join stay set on the context.
void Outline(cairo_t* cr, double width, Rgb fill, double alpha = 1.0)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetRgb(cr, palette::kInk, 0.9 * alpha);
    cairo_set_line_width(cr, width + 2.4);
    cairo_stroke_preserve(cr);
    SetRgb(cr, fill, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Fills the current path, then strokes its edge in ink and clears it. The stroke is centred on the
// edge, so half of the line's width covers the fill. Cap and join are whatever the context already
// holds.
void FillOutlined(cairo_t* cr, Rgb fill, double line = 1.5)
{
    SetRgb(cr, fill);
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kInk, 0.9);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
}

// ---- The belt.

// A belt sheet: frame f is the type's belt picture on a disc of group colour f.
bool BeltSlot(cairo_t* cr, const ImageSpec& s, int frame)
{
    // The spec is const, so a copy is altered. The colour index wraps at kGroupCount, so frame
    // kGroupCount would get colour 0 again, and the mask drops everything above the low 24 bits.
    ImageSpec icon = s;
    icon.look = "belt-icon";
    icon.colour = kGroupColours[size_t(frame % kGroupCount)] & 0xFFFFFFu;
    const bool up = s.part == "gulp-up";
    // The rfind call with position 0 is a prefix test, so both "gulp" and "gulp-up" ask for the
    // picture "gulp"; the turned variant differs only by the flip below.
    icon.part = s.part.rfind("gulp", 0) == 0 ? "gulp" : s.part;
    if (up) { // the Gulp picture turned upwards
        // Together the two calls map y to frameHeight - y. The shift has to come first: the
        // negative scale alone would put the whole picture above the frame.
        cairo_translate(cr, 0, s.frameHeight);
        cairo_scale(cr, 1, -1);
    }
    // The group colour already travels in icon.colour, so frame 0 is asked for whatever the
    // sheet's frame.
    return DrawFrame(cr, icon, 0);
}

// The wedge under a slot: an annular sector about the hot spot (20, 113), pointing up.
bool BeltWedge(cairo_t* cr, const ImageSpec& s, int frame)
{
    // Angles are in radians and y grows downwards, so -kPi / 2 points up. The sector spans 28
    // degrees, 14 to each side, and along its middle it reaches from y = 113 - 110 = 3 down to y =
    // 113 - 42 = 71.
    const double px = 20, py = 113, inner = 42, outer = 110, half = 14.0 * kPi / 180.0;
    const double a0 = -kPi / 2 - half, a1 = -kPi / 2 + half;
    cairo_new_path(cr);
    cairo_arc(cr, px, py, outer, a0, a1);
    // The inner arc runs backwards, from a1 to a0. Cairo joins it to the end of the outer arc with
    // a straight line, which makes one side of the wedge, and closing the path makes the other.
    cairo_arc_negative(cr, px, py, inner, a1, a0);
    cairo_close_path(cr);
    const Rgb base = FromHex(s.colour);
    // Frame 1 is the lighter state and frame 2 the darker one; other frames keep the plain colour.
    // Frame 1 also gets a gold rim below instead of ink.
    const Rgb body = frame == 1 ? Lighten(base, 0.35) : (frame == 2 ? Darken(base, 0.3) : base);
    cairo_pattern_t* shade = cairo_pattern_create_radial(px, py, inner, px, py, outer);
    AddStop(shade, 0, Darken(body, 0.25), 0.85);
    AddStop(shade, 1, Lighten(body, 0.15), 0.9);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    // The context holds its own reference to its source pattern, so this releases only the local
    // one. Leaving it out would leak a pattern per drawing.
    cairo_pattern_destroy(shade);
    SetRgb(cr, frame == 1 ? palette::kGold : palette::kInk, 0.9);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    (void)s;
    return true;
}

// Draws a pill. The box is inset by 1 on each side, and the radius is exactly half of its shorter
// side: a divider 6 wide leaves a box of 4 and a radius of 2. The shorter side has to be more than
// 2.
bool BeltDivider(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    RoundedRect(cr, 1, 1, w - 2, h - 2, std::min(w, h) / 2 - 1);
    FillOutlined(cr, FromHex(s.colour), 1.2);
    return true;
}

// ---- Skins.

// A rounded box cut into its pieces (no side pieces: the fill runs under the sides).
Look BoxLook(double alpha, bool tail)
{
    // The settings are captured by value because the returned function is kept in the look table
    // long after BoxLook has returned.
    return [alpha, tail](cairo_t* cr, const ImageSpec& s, int) {
        const Rgb body = FromHex(s.colour);
        if (s.part == "tail") {
            // A triangle hanging from the top edge, its tip a fifth of the width in from the left
            // and one unit above the bottom.
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, s.frameWidth, 0);
            cairo_line_to(cr, s.frameWidth * 0.2, s.frameHeight - 1);
            cairo_close_path(cr);
            SetRgb(cr, body, alpha);
            cairo_fill_preserve(cr);
            SetRgb(cr, palette::kInk, 0.8 * alpha);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            return true;
        }
        if (s.part == "fill") { // flat: it is stretched both ways
            cairo_rectangle(cr, 0, 0, s.frameWidth, s.frameHeight);
            SetRgb(cr, Darken(body, 0.04), alpha);
            cairo_fill(cr);
            return true;
        }
        // A hyphen in the part's name marks a corner piece. A corner takes its shorter side as the
        // border's thickness; the other pieces that get here are measured by their height.
        const bool corner = s.part.find('-') != std::string::npos;
        const double thickness = corner ? std::min(s.frameWidth, s.frameHeight) : s.frameHeight;
        // The whole box is painted below in the canvas's own measure, whichever piece is asked
        // for. The part's name affects the result only through Slice9 and the thickness, so the
        // shading and the rim follow one design in all the pieces.
        const SliceCanvas canvas = Slice9(cr, s, s.part, thickness);
        if (!canvas.valid)
            return false;
        // The radius is capped at 10 and shrinks with thin borders: a thickness of 8 gives 6. The
        // box is inset by 1 and its rim is 2 wide, so the rim ends exactly at the canvas's edge.
        const double r = std::min(10.0, thickness - 2.0);
        RoundedRect(cr, 1, 1, canvas.width - 2, canvas.height - 2, r);
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, canvas.height);
        AddStop(shade, 0, Lighten(body, 0.1), alpha);
        AddStop(shade, 1, Darken(body, 0.08), alpha);
        cairo_set_source(cr, shade);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(shade);
        SetRgb(cr, palette::kInk, 0.85 * alpha);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
        (void)tail;
        return true;
    };
}

// ---- Pictograms, in cream on a transparent ground unless said otherwise.

bool Pictogram(cairo_t* cr, const ImageSpec& s, int frame)
{
    // Shapes are laid out on a grid of 24 units about the centre, with u the size of one unit. In
    // a frame of 48 by 32, u is 32 / 24 = 1.33, so the picture fits the shorter side and stays
    // centred on the longer one.
    const double w = s.frameWidth, h = s.frameHeight, cx = w / 2, cy = h / 2, u = std::min(w, h) / 24.0;
    const std::string& p = s.part;
    Rgb ink = FromHex(s.colour);
    // The state tint reaches only the parts drawn with ink. Pictures in fixed colours, such as the
    // star, the podium and the pin, look the same in each frame.
    if (frame == 1)
        ink = Lighten(ink, 0.35);
    else if (frame == 2)
        ink = Darken(ink, 0.25);
    const double line = 2.2 * u;
    // Several branches begin with an arc or a line_to. With a point left over from earlier
    // drawing, cairo would connect it to the shape by a stray line.
    cairo_new_path(cr);
    if (p == "flimb-head") { // a round head with two eyes and an antenna
        cairo_arc(cr, cx, cy + 2 * u, 8 * u, 0, 2 * kPi);
        FillOutlined(cr, FromHex(0x7ccf5a), 1.4 * u);
        for (double dx : {-3.0, 3.0}) {
            cairo_arc(cr, cx + dx * u, cy + 1 * u, 1.6 * u, 0, 2 * kPi);
            SetRgb(cr, palette::kInk);
            cairo_fill(cr);
        }
        // The antenna starts on the top of the head: the centre is at +2 and the radius is 8,
        // which gives -6.
        cairo_move_to(cr, cx, cy - 6 * u);
        cairo_line_to(cr, cx + 3 * u, cy - 10 * u);
        Outline(cr, 1.4 * u, ink);
        return true;
    }
    if (p == "checkpoint" || p == "checkpoint-restore" || p == "checkpoint-set") { // a flag on a pole
        cairo_move_to(cr, cx - 6 * u, cy + 10 * u);
        cairo_line_to(cr, cx - 6 * u, cy - 10 * u);
        Outline(cr, line, ink);
        cairo_move_to(cr, cx - 6 * u, cy - 10 * u);
        cairo_line_to(cr, cx + 8 * u, cy - 6 * u);
        cairo_line_to(cr, cx - 6 * u, cy - 1 * u);
        cairo_close_path(cr);
        FillOutlined(cr, p == "checkpoint-set" ? FromHex(0x5ad16a) : FromHex(0xe8503a), 1.2 * u);
        if (p == "checkpoint-restore") { // a return arrow under it
            // Running backwards from 0 to kPi passes through the upward direction, so this draws
            // the upper half of the circle.
            cairo_arc_negative(cr, cx + 3 * u, cy + 5 * u, 4 * u, 0, kPi);
            Outline(cr, 1.4 * u, ink);
        }
        return true;
    }
    if (p == "replay" || p == "play-again" || p == "return") { // round arrows
        if (p == "return") {
            cairo_move_to(cr, cx + 8 * u, cy - 6 * u);
            cairo_line_to(cr, cx + 8 * u, cy + 2 * u);
            cairo_line_to(cr, cx - 6 * u, cy + 2 * u);
            cairo_move_to(cr, cx - 2 * u, cy - 3 * u);
            cairo_line_to(cr, cx - 7 * u, cy + 2 * u);
            cairo_line_to(cr, cx - 2 * u, cy + 7 * u);
        } else {
            // The arc runs from -63 to 261 degrees, a sweep of 324, and leaves a gap of 36 degrees
            // just right of the top. The arrow head is then built around the arc's end point (ex,
            // ey).
            cairo_arc(cr, cx, cy, 8 * u, -kPi * 0.35, kPi * 1.45);
            const double a = kPi * 1.45, ex = cx + 8 * u * std::cos(a), ey = cy + 8 * u * std::sin(a);
            cairo_move_to(cr, ex - 4 * u, ey - 1 * u);
            cairo_line_to(cr, ex, ey);
            cairo_line_to(cr, ex + 1 * u, ey - 5 * u);
            if (p == "replay") { // with a play mark inside
                cairo_move_to(cr, cx - 2 * u, cy - 3 * u);
                cairo_line_to(cr, cx + 3 * u, cy);
                cairo_line_to(cr, cx - 2 * u, cy + 3 * u);
                cairo_close_path(cr);
            }
        }
        Outline(cr, line, ink);
        return true;
    }
    if (p == "rankings") { // a podium
        // The three blocks share one base line at cy + 9 * u (1 + 8, -5 + 14 and 3 + 6), so a
        // change to a top edge needs the matching change in height.
        cairo_rectangle(cr, cx - 9 * u, cy + 1 * u, 6 * u, 8 * u);
        cairo_rectangle(cr, cx - 3 * u, cy - 5 * u, 6 * u, 14 * u);
        cairo_rectangle(cr, cx + 3 * u, cy + 3 * u, 6 * u, 6 * u);
        FillOutlined(cr, palette::kGold, 1.2 * u);
        return true;
    }
    if (p == "show-solution") { // an eye
        cairo_move_to(cr, cx - 10 * u, cy);
        // The control points lie 8 units off the middle, but the curve reaches only three quarters
        // of that, so each lid peaks at 6 units and clears the pupil of radius 3.
        cairo_curve_to(cr, cx - 4 * u, cy - 8 * u, cx + 4 * u, cy - 8 * u, cx + 10 * u, cy);
        cairo_curve_to(cr, cx + 4 * u, cy + 8 * u, cx - 4 * u, cy + 8 * u, cx - 10 * u, cy);
        Outline(cr, 1.6 * u, ink);
        cairo_arc(cr, cx, cy, 3 * u, 0, 2 * kPi);
        SetRgb(cr, ink);
        cairo_fill(cr);
        return true;
    }
    if (p == "star") {
        // Ten points 36 degrees apart alternate between radius 10 and radius 4, starting straight
        // up. The first line_to acts as a move_to because the path is empty.
        for (int i = 0; i < 10; ++i) {
            const double a = kPi * i / 5 - kPi / 2, r = i % 2 ? 4 * u : 10 * u;
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
        cairo_close_path(cr);
        FillOutlined(cr, palette::kGold, 1.2 * u);
        return true;
    }
    if (p == "players") { // two heads and shoulders
        for (double dx : {-4.0, 4.0}) {
            // Each new sub-path keeps cairo from drawing a line between one arc and the next. The
            // shoulders are upper half circles: the fill closes them along the bottom, but the
            // outline leaves that edge open. The two pairs overlap in the middle and still fill
            // solidly, since all the arcs turn the same way.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + dx * u, cy - 4 * u, 3.5 * u, 0, 2 * kPi);
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + dx * u, cy + 9 * u, 6 * u, kPi, 2 * kPi);
        }
        FillOutlined(cr, ink, 1.2 * u);
        return true;
    }
    if (p == "save") { // a floppy disk
        RoundedRect(cr, cx - 9 * u, cy - 9 * u, 18 * u, 18 * u, 2 * u);
        FillOutlined(cr, FromHex(0x3f8fd8), 1.2 * u);
        cairo_rectangle(cr, cx - 5 * u, cy - 9 * u, 10 * u, 6 * u);
        FillOutlined(cr, ink, 1.0 * u);
        return true;
    }
    if (p == "exit" || p == "chat-close" || p == "cancel") { // a cross
        cairo_move_to(cr, cx - 7 * u, cy - 7 * u);
        cairo_line_to(cr, cx + 7 * u, cy + 7 * u);
        cairo_move_to(cr, cx + 7 * u, cy - 7 * u);
        cairo_line_to(cr, cx - 7 * u, cy + 7 * u);
        Outline(cr, line * 1.2, p == "exit" ? FromHex(0xe8503a) : ink);
        return true;
    }
    if (p == "options") { // a cog
        // Sixteen points 22.5 degrees apart alternate between radius 10 and radius 7, which makes
        // eight teeth.
        for (int i = 0; i < 16; ++i) {
            const double a = kPi * i / 8, r = (i / 1) % 2 ? 7 * u : 10 * u;
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        }
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        // The hub runs against the direction of the rim, so under cairo's default winding rule the
        // two cancel and the middle stays a hole. Drawn the same way round, it would be filled.
        cairo_arc_negative(cr, cx, cy, 3 * u, 2 * kPi, 0);
        FillOutlined(cr, ink, 1.2 * u);
        return true;
    }
    if (p == "pin") { // a drawing pin, head up
        cairo_arc(cr, cx, cy - 4 * u, 6 * u, 0, 2 * kPi);
        FillOutlined(cr, FromHex(0xe8503a), 1.2 * u);
        cairo_move_to(cr, cx, cy + 2 * u);
        cairo_line_to(cr, cx + 1 * u, cy + 10 * u);
        Outline(cr, 1.2 * u, FromHex(0xcccccc));
        return true;
    }
    if (p == "speaker") { // a loudspeaker
        cairo_move_to(cr, cx - 8 * u, cy - 3 * u);
        cairo_line_to(cr, cx - 3 * u, cy - 3 * u);
        cairo_line_to(cr, cx + 3 * u, cy - 8 * u);
        cairo_line_to(cr, cx + 3 * u, cy + 8 * u);
        cairo_line_to(cr, cx - 3 * u, cy + 3 * u);
        cairo_line_to(cr, cx - 8 * u, cy + 3 * u);
        cairo_close_path(cr);
        FillOutlined(cr, ink, 1.2 * u);
        return true;
    }
    if (p == "notice") { // an exclamation mark in a triangle
        cairo_move_to(cr, cx, cy - 10 * u);
        cairo_line_to(cr, cx + 10 * u, cy + 8 * u);
        cairo_line_to(cr, cx - 10 * u, cy + 8 * u);
        cairo_close_path(cr);
        FillOutlined(cr, palette::kGold, 1.2 * u);
        cairo_move_to(cr, cx, cy - 4 * u);
        cairo_line_to(cr, cx, cy + 2 * u);
        // The dot of the mark is a line only 0.2 units long; the round caps set below turn it into
        // a spot about 2 units wide.
        cairo_move_to(cr, cx, cy + 5 * u);
        cairo_line_to(cr, cx, cy + 5.2 * u);
        SetRgb(cr, palette::kInk);
        cairo_set_line_width(cr, 2 * u);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        return true;
    }
    if (p == "play") {
        cairo_move_to(cr, cx - 5 * u, cy - 8 * u);
        cairo_line_to(cr, cx + 7 * u, cy);
        cairo_line_to(cr, cx - 5 * u, cy + 8 * u);
        cairo_close_path(cr);
        FillOutlined(cr, ink, 1.2 * u);
        return true;
    }
    if (p == "pause") {
        cairo_rectangle(cr, cx - 6 * u, cy - 7 * u, 4 * u, 14 * u);
        cairo_rectangle(cr, cx + 2 * u, cy - 7 * u, 4 * u, 14 * u);
        FillOutlined(cr, ink, 1.2 * u);
        return true;
    }
    if (p == "score") { // a trophy cup
        cairo_move_to(cr, cx - 7 * u, cy - 8 * u);
        cairo_line_to(cr, cx + 7 * u, cy - 8 * u);
        cairo_curve_to(cr, cx + 7 * u, cy + 2 * u, cx + 2 * u, cy + 3 * u, cx + 1 * u, cy + 4 * u);
        cairo_line_to(cr, cx + 4 * u, cy + 9 * u);
        cairo_line_to(cr, cx - 4 * u, cy + 9 * u);
        cairo_line_to(cr, cx - 1 * u, cy + 4 * u);
        cairo_curve_to(cr, cx - 2 * u, cy + 3 * u, cx - 7 * u, cy + 2 * u, cx - 7 * u, cy - 8 * u);
        // Only frame 0 is gold; the other frames use the tinted ink, so the cup changes colour
        // altogether between states.
        FillOutlined(cr, frame == 0 ? palette::kGold : ink, 1.2 * u);
        return true;
    }
    if (p == "quantum" || p == "freeze") { // a round button: an hourglass or a snowflake
        cairo_arc(cr, cx, cy, 10.5 * u, 0, 2 * kPi);
        const Rgb plate = p == "quantum" ? FromHex(0x6a4ac8) : FromHex(0x3aa8d8);
        // The plate has its own state order: frame 1 is slightly lighter and frame 2 the lightest,
        // whereas the ink darkens in frame 2. The symbol on it is cream in each frame.
        FillOutlined(cr, frame == 2 ? Lighten(plate, 0.35) : (frame == 1 ? Lighten(plate, 0.15) : plate), 1.4 * u);
        if (p == "quantum") {
            // The corners are visited so that the two long sides cross in the centre, which forms
            // the hourglass from a single closed path.
            cairo_move_to(cr, cx - 5 * u, cy - 6 * u);
            cairo_line_to(cr, cx + 5 * u, cy - 6 * u);
            cairo_line_to(cr, cx - 5 * u, cy + 6 * u);
            cairo_line_to(cr, cx + 5 * u, cy + 6 * u);
            cairo_close_path(cr);
        } else {
            // Three lines through the centre, 60 degrees apart, give the six arms.
            for (int i = 0; i < 3; ++i) {
                const double a = kPi * i / 3;
                cairo_move_to(cr, cx - 7 * u * std::cos(a), cy - 7 * u * std::sin(a));
                cairo_line_to(cr, cx + 7 * u * std::cos(a), cy + 7 * u * std::sin(a));
            }
        }
        Outline(cr, 1.4 * u, palette::kCream);
        return true;
    }
    // A part's name that matches no branch draws nothing and reports failure to the caller.
    return false;
}

// ---- End-of-match expressions: a flimb face of the group's colour, happy or sad.
bool Expression(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight, cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.42;
    // The inner circle of the gradient is shifted up and to the left, which puts the highlight
    // there and makes the face look round.
    cairo_pattern_t* face = cairo_pattern_create_radial(cx - r / 3, cy - r / 3, r / 6, cx, cy, r);
    AddStop(face, 0, Lighten(FromHex(s.colour), 0.4));
    AddStop(face, 1, Darken(FromHex(s.colour), 0.15));
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_set_source(cr, face);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(face);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, r * 0.06);
    cairo_stroke(cr);
    for (double dx : {-0.35, 0.35}) {
        cairo_arc(cr, cx + dx * r, cy - 0.2 * r, r * 0.14, 0, 2 * kPi);
        SetRgb(cr, palette::kCream);
        cairo_fill_preserve(cr);
        SetRgb(cr, palette::kInk);
        cairo_stroke(cr);
        // The pupil sits slightly lower than the eye's centre (0.17 against 0.2 above the middle).
        // It is filled with the ink left set by the eye's outline, and the same source later draws
        // the mouth.
        cairo_arc(cr, cx + dx * r, cy - 0.17 * r, r * 0.06, 0, 2 * kPi);
        cairo_fill(cr);
    }
    // Parts not in this set, apart from "tie" and "absolute_zero", get the sad mouth. A new
    // cheerful expression therefore has to be added here, as an unknown name is not rejected.
    static const std::set<std::string> smiling = {"happy", "win", "awesome", "good_job", "perfect", "practice"};
    if (s.part == "tie") {
        cairo_move_to(cr, cx - 0.35 * r, cy + 0.4 * r);
        cairo_line_to(cr, cx + 0.35 * r, cy + 0.4 * r);
    } else if (s.part == "absolute_zero") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy + 0.4 * r, r * 0.16, 0, 2 * kPi);
    } else if (smiling.count(s.part)) {
        // Running backwards from 0.85 to 0.15 of kPi passes through the downward direction, so the
        // curve sags into a smile whose lowest point is 0.5 r below the centre. The sad mouth runs
        // forwards through the upward direction instead and peaks 0.2 r below it.
        cairo_arc_negative(cr, cx, cy + 0.05 * r, r * 0.45, kPi * 0.85, kPi * 0.15);
    } else {
        cairo_arc(cr, cx, cy + 0.6 * r, r * 0.4, kPi * 1.2, kPi * 1.8);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, r * 0.09);
    cairo_stroke(cr);
    return true;
}

// ---- The FlimbMaster display.

bool MasterFrame(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    RoundedRect(cr, 1, 1, w - 2, h - 2, 10);
    cairo_new_sub_path(cr);
    // The window is in fixed units: x from 4 to 102 and y from 9 to 121. It does not scale with
    // the frame, so the frame has to be larger than that.
    cairo_rectangle(cr, 4 + 98, 9, -98, 112); // the window (drawn counter-clockwise: a hole)
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_pattern_t* metal = cairo_pattern_create_linear(0, 0, w, h);
    AddStop(metal, 0, Lighten(FromHex(s.colour), 0.25));
    AddStop(metal, 1, Darken(FromHex(s.colour), 0.3));
    cairo_set_source(cr, metal);
    // The path is kept so that the gold stroke follows both the outer edge and the window.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(metal);
    SetRgb(cr, palette::kGold);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return true;
}

// Six curved iris blades around (cx, cy) between a round hole and the reach circle, each a
// shaded metal leaf with a gold seam, so that the shutter reads as one even when shut. twist
// turns the blades as they open.
void IrisBlades(cairo_t* cr, double cx, double cy, double hole, double reach, double twist, Rgb metal)
{
    // With no metal left between the hole and the rim there is nothing to draw. The fully open
    // door relies on this to come out empty.
    if (hole >= reach)
        return;
    constexpr double kSweep = 1.15; // how far a seam turns between the hole and the rim
    const auto x = [&](double angle, double radius) { return cx + radius * std::cos(angle); };
    const auto y = [&](double angle, double radius) { return cy + radius * std::sin(angle); };
    const double span = reach - hole;
    // Draws one seam from the hole at angle a to the rim at a + kSweep. The current point must
    // already be at the seam's inner end.
    const auto seamOut = [&](double a) {
        cairo_curve_to(cr, x(a + kSweep * 0.15, hole + span * 0.4), y(a + kSweep * 0.15, hole + span * 0.4),
                       x(a + kSweep * 0.55, hole + span * 0.8), y(a + kSweep * 0.55, hole + span * 0.8),
                       x(a + kSweep, reach), y(a + kSweep, reach));
    };
    // The same curve travelled backwards, with the control points in reverse order. The end of one
    // blade therefore lies exactly on the start of the next; changing only one of the two
    // functions would open gaps or overlaps.
    const auto seamIn = [&](double a) {
        cairo_curve_to(cr, x(a + kSweep * 0.55, hole + span * 0.8), y(a + kSweep * 0.55, hole + span * 0.8),
                       x(a + kSweep * 0.15, hole + span * 0.4), y(a + kSweep * 0.15, hole + span * 0.4), x(a, hole),
                       y(a, hole));
    };
    for (int i = 0; i < 6; ++i) {
        const double a0 = twist + kPi * i / 3, a1 = a0 + kPi / 3;
        cairo_move_to(cr, x(a0, hole), y(a0, hole));
        seamOut(a0);
        cairo_arc(cr, cx, cy, reach, a0 + kSweep, a1 + kSweep);
        seamIn(a1);
        // With a hole of 0 the inner edge shrinks to the centre point, so no arc is needed.
        if (hole > 0)
            cairo_arc_negative(cr, cx, cy, hole, a1, a0);
        cairo_close_path(cr);
        // The shading runs from the centre towards the blade's middle, turned by half the sweep
        // because the blade curves away from its starting angle.
        const double mid = (a0 + a1) / 2 + kSweep * 0.5;
        cairo_pattern_t* leaf = cairo_pattern_create_linear(cx, cy, x(mid, reach * 0.8), y(mid, reach * 0.8));
        // The tones alternate, and as the number of blades is even this also holds between the
        // last one and the first.
        const Rgb tone = i % 2 ? Darken(metal, 0.1) : Lighten(metal, 0.16);
        AddStop(leaf, 0, Lighten(tone, 0.22));
        AddStop(leaf, 1, Darken(tone, 0.35));
        cairo_set_source(cr, leaf);
        cairo_fill(cr);
        cairo_pattern_destroy(leaf);
    }
    // The seams are drawn after all the blades; inside the loop above, the next blade would cover
    // half of each line.
    for (int i = 0; i < 6; ++i) {
        const double a = twist + kPi * i / 3;
        cairo_move_to(cr, x(a, hole), y(a, hole));
        seamOut(a);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetRgb(cr, palette::kGold, 0.75);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    if (hole > 0) { // the rim of the opening
        cairo_arc(cr, cx, cy, hole, 0, 2 * kPi);
        SetRgb(cr, palette::kShade, 0.6);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

// The shut iris: the door's blades closed over the window, a cap where they meet.
bool MasterCover(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    // The reach is half the frame's diagonal plus 2, so the round shutter covers the corners too.
    // A frame of 98 by 112 has a diagonal of about 148.8, which gives a reach of about 76.4.
    IrisBlades(cr, w / 2, h / 2, 0, std::hypot(w, h) / 2 + 2, 0, FromHex(s.colour));
    cairo_arc(cr, w / 2, h / 2, 3.5, 0, 2 * kPi);
    FillOutlined(cr, palette::kGold, 1.0);
    return true;
}

// Frame f of n: the iris opened by f / (n - 1) (frame 0 nearly shut, the last fully open).
bool IrisDoor(cairo_t* cr, const ImageSpec& s, int frame)
{
    const double w = s.frameWidth, h = s.frameHeight;
    // A sheet with a single frame counts as fully open, which also avoids dividing by zero.
    const double open = s.frames > 1 ? double(frame) / (s.frames - 1) : 1.0;
    const double reach = std::hypot(w, h) / 2 + 2;
    // The hole never falls below 1.5, and the factor 1.05 takes it past the reach in the last
    // frame, where IrisBlades draws nothing. With five frames, frame 0 has a hole of 1.5, frame 2
    // one of 0.525 times the reach, and frame 4 one of 1.05 times, which is an empty picture.
    IrisBlades(cr, w / 2, h / 2, std::max(1.5, open * reach * 1.05), reach, open * 0.8, FromHex(s.colour));
    return true;
}

bool Shield(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight, cx = w / 2;
    cairo_move_to(cr, w * 0.12, h * 0.1);
    cairo_line_to(cr, w * 0.88, h * 0.1);
    cairo_curve_to(cr, w * 0.88, h * 0.6, w * 0.7, h * 0.8, cx, h * 0.94);
    cairo_curve_to(cr, w * 0.3, h * 0.8, w * 0.12, h * 0.6, w * 0.12, h * 0.1);
    cairo_close_path(cr);
    FillOutlined(cr, FromHex(s.colour), 2.5);
    cairo_set_line_width(cr, w * 0.09);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A question mark: the arc starts at the left, goes over the top and ends almost straight
    // below its centre; the line then continues it down to the stem, and the filled circle below
    // is the dot.
    cairo_arc(cr, cx, h * 0.38, w * 0.13, -kPi, kPi * 0.45);
    cairo_line_to(cr, cx, h * 0.6);
    SetRgb(cr, palette::kCream);
    cairo_stroke(cr);
    cairo_arc(cr, cx, h * 0.74, w * 0.05, 0, 2 * kPi);
    cairo_fill(cr);
    return true;
}

// ---- The in-game menu's button pieces: a dark tab with a gold rim; three state frames
// stacked (normal, hover, pressed) or, for the end pieces, the ledge closing the row.
bool MenuPiece(cairo_t* cr, const ImageSpec& s, int frame)
{
    const bool end = s.part.find("-end") != std::string::npos;
    // Cuts off the four characters of "-end", so "right-end" gives the side "right".
    const std::string side = end ? s.part.substr(0, s.part.size() - 4) : s.part;
    const double w = s.frameWidth, h = s.frameHeight;
    Rgb body = FromHex(s.colour);
    if (frame == 1)
        body = Lighten(body, 0.25);
    else if (frame == 2)
        body = Darken(body, 0.25);
    if (end) {
        // The row's closing cap: a ledge half as tall as a button hanging from the top, open
        // towards the row and rounded at its far end: no slot, nothing that reads as a button.
        const double right = side == "right" ? w - 2 : w + 20;
        // The box starts 20 left of the frame and 10 above it, so its rim there falls outside the
        // picture. What shows ends at half the height, and for the right side at w - 2.
        RoundedRect(cr, -20, -10, right + 20, h * 0.5 + 10, 6);
        SetRgb(cr, Darken(body, 0.1), 1.0);
        cairo_fill_preserve(cr);
        SetRgb(cr, palette::kGold, 0.9);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        return true;
    }
    // Sides that meet another piece are pushed 20 beyond the frame, so their rounding and gold rim
    // are cut off and the pieces join flush. A "left" piece 40 wide is drawn from 1 to 59, and
    // only its left rim shows. The top is hidden the same way by starting at -10.
    const double left = side == "left" ? 0 : -20, right = side == "right" ? w : w + 20;
    RoundedRect(cr, left + 1, -10, right - left - 2, h + 9, 8);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
    AddStop(shade, 0, Darken(body, 0.2));
    AddStop(shade, 1, Lighten(body, 0.1));
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    SetRgb(cr, palette::kGold, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return true;
}

// ---- The history film strip: a dark strip of seven windows; the overlay holds the
// sprocket holes and the window frames over the pictures.
bool FilmStrip(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight, slot = w / 7.0;
    const bool base = s.part == "base";
    if (base) {
        RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 4);
        SetRgb(cr, FromHex(s.colour), 0.92);
        cairo_fill(cr);
        for (int i = 0; i < 7; ++i) {
            // The window's rectangle has to stay equal to the one in the overlay below, or the
            // frames would no longer sit on the windows. In a strip 700 wide a slot is 100, so
            // window 2 starts at 204 and is 92 wide.
            cairo_rectangle(cr, i * slot + 4, 9, slot - 8, h - 18);
            SetRgb(cr, FromHex(0x2c3a44));
            cairo_fill(cr);
        }
        return true;
    }
    for (int i = 0; i < 7; ++i) {
        // The two rows of holes mirror each other, 2.5 from the top and bottom edges, and their
        // height of 4 keeps them clear of the windows, which start at 9.
        for (double y : {2.5, h - 6.5})
            for (double dx : {slot * 0.25, slot * 0.6}) {
                cairo_rectangle(cr, i * slot + dx, y, 5, 4);
                SetRgb(cr, palette::kCream, 0.85);
                cairo_fill(cr);
            }
        cairo_rectangle(cr, i * slot + 4, 9, slot - 8, h - 18);
        SetRgb(cr, palette::kInk, 0.9);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    return true;
}

// ---- Countdown: a big outlined digit (or "GO!") over a burst.
bool CountDown(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    const bool go = s.part == "go";
    for (int i = 0; i < 16; ++i) {
        // Sixteen points alternate between a long and a short radius, which gives eight spikes.
        // Both radii come from the width.
        const double a = kPi * i / 8, r = i % 2 ? w * 0.3 : w * 0.48;
        cairo_line_to(cr, w / 2 + r * std::cos(a), h / 2 + r * std::sin(a));
    }
    cairo_close_path(cr);
    SetRgb(cr, FromHex(s.colour), 0.85);
    cairo_fill(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // Apart from "go", the part's name is itself the text that is drawn.
    const std::string text = go ? "GO!" : s.part;
    // The three characters of "GO!" are sized by the width so that they fit side by side; a digit
    // is sized by the height.
    cairo_set_font_size(cr, go ? w * 0.34 : h * 0.62);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Centres the visible ink and not the text's origin, which is why the bearings are subtracted.
    // With w = 100, an ink width of 40 and a bearing of 3, the origin is 27 and the ink runs from
    // 30 to 70.
    cairo_move_to(cr, w / 2 - e.width / 2 - e.x_bearing, h / 2 - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, text.c_str());
    SetRgb(cr, palette::kCream);
    cairo_fill_preserve(cr);
    SetRgb(cr, palette::kInk);
    cairo_set_line_width(cr, w * 0.025);
    cairo_stroke(cr);
    return true;
}

// ---- A chat icon: a speech balloon of the group's colour.
bool ChatIcon(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight;
    RoundedRect(cr, 1, 1, w - 2, h * 0.72, 3);
    // The pointer starts at 0.7 of the height, just inside the balloon's lower edge, so the two
    // shapes overlap. It is left unclosed: the fill closes it, while the outline draws no line
    // across its base.
    cairo_move_to(cr, w * 0.3, h * 0.7);
    cairo_line_to(cr, w * 0.2, h - 1);
    cairo_line_to(cr, w * 0.55, h * 0.7);
    FillOutlined(cr, FromHex(s.colour), 1.0);
    return true;
}

} // namespace

// Enters each look under the name that an image spec gives in its look field. The two skins share
// one painter and differ in opacity: the bubble is solid, and the chat frame lets the scene show
// through at 0.72.
void AddHudShareLooks(LookTable& table)
{
    table["belt-slot"] = BeltSlot;
    table["belt-wedge"] = BeltWedge;
    table["belt-divider"] = BeltDivider;
    table["bubble-frame"] = BoxLook(1.0, false);
    table["chat-frame"] = BoxLook(0.72, true);
    table["pictogram"] = Pictogram;
    table["expression"] = Expression;
    table["master-frame"] = MasterFrame;
    table["master-cover"] = MasterCover;
    table["iris-door"] = IrisDoor;
    table["shield"] = Shield;
    table["menu-piece"] = MenuPiece;
    table["film-strip"] = FilmStrip;
    table["count-down"] = CountDown;
    table["chat-icon"] = ChatIcon;
}

} // namespace artgen
