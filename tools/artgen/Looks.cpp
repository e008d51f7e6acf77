// Basic looks: plain game images (the neutral no-picture tile, shaded disc,
// spinner, ring band, plain panel), and the table that finds a look by name.
#include "tools/artgen/Looks.h"
#include "tools/artgen/Paint.h"

#include "tools/artgen/CursorLooks.h"
#include "tools/artgen/MarkerLooks.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace artgen {
namespace {

// Each channel moves towards white by the share given in lighten: 0 leaves it alone and 1 gives
// white. A channel of 0x80 (0.50) lightened by 0.55 becomes about 0.78. Alpha is passed on
// unchanged.
void SetColour(cairo_t* cr, uint32_t rgb, double alpha = 1.0, double lighten = 0.0)
{
    auto channel = [&](int shift) {
        const double v = double((rgb >> shift) & 0xFF) / 255.0;
        return v + (1.0 - v) * lighten;
    };
    cairo_set_source_rgba(cr, channel(16), channel(8), channel(0), alpha);
}

// The neutral picture shown where there is none to show (no preview yet, no portrait, an
// image that could not be read): a slate tile with a dim framed landscape.
bool NoPicture(cairo_t* cr, const ImageSpec& s, int)
{
    const double w = s.frameWidth, h = s.frameHeight, size = std::min(w, h);
    // The half-pixel inset centres the 1 pixel outline on whole pixels, so it comes out sharp and
    // inside the frame.
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    SetColour(cr, 0x2b3340);
    cairo_fill_preserve(cr);
    SetColour(cr, 0x4a5566);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The inner picture is sized from the smaller side and then centred, so it keeps its shape in
    // any frame. In a 200 by 100 frame it is 56 by 42 at (72, 29).
    const double fw = size * 0.56, fh = size * 0.42, fx = (w - fw) / 2, fy = (h - fh) / 2;
    SetColour(cr, 0x6b7686);
    // Below about 29 pixels the scaled width would drop under one pixel, so it is held at 1.
    cairo_set_line_width(cr, std::max(1.0, size * 0.035));
    cairo_rectangle(cr, fx, fy, fw, fh);
    cairo_stroke(cr);
    cairo_move_to(cr, fx, fy + fh);
    cairo_line_to(cr, fx + fw * 0.35, fy + fh * 0.45);
    cairo_line_to(cr, fx + fw * 0.55, fy + fh * 0.7);
    cairo_line_to(cr, fx + fw * 0.75, fy + fh * 0.5);
    cairo_line_to(cr, fx + fw, fy + fh * 0.8);
    cairo_line_to(cr, fx + fw, fy + fh);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, fx + fw * 0.25, fy + fh * 0.3, size * 0.045, 0, 2 * kPi);
    cairo_fill(cr);
    return true;
}

// A shaded ball with a highlight.
bool Disc(cairo_t* cr, const ImageSpec& s, int)
{
    // The margin of 1.5 holds the outer half of the outline, which is 0.75 wide.
    const double r = std::min(s.frameWidth, s.frameHeight) / 2.0 - 1.5;
    const double cx = s.frameWidth / 2.0, cy = s.frameHeight / 2.0;
    // The small starting circle lies up and left of the centre and inside the outer one, which
    // makes the highlight sit off centre.
    cairo_pattern_t* shade = cairo_pattern_create_radial(cx - r / 3, cy - r / 3, r / 8, cx, cy, r);
    const auto c = s.colour;
    auto ch = [&](int shift, double lighten) {
        const double v = double((c >> shift) & 0xFF) / 255.0;
        return v + (1.0 - v) * lighten;
    };
    cairo_pattern_add_color_stop_rgb(shade, 0, ch(16, 0.6), ch(8, 0.6), ch(0, 0.6));
    // The rim is the plain colour at 60% of its brightness, while the highlight stop above is
    // moved 60% of the way to white.
    cairo_pattern_add_color_stop_rgb(shade, 1, ch(16, 0) * 0.6, ch(8, 0) * 0.6, ch(0, 0) * 0.6);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_set_source(cr, shade);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(shade);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return true;
}

// A busy indicator: twelve dots round a circle, the bright one moving on each frame.
bool Spinner(cairo_t* cr, const ImageSpec& s, int frame)
{
    const double cx = s.frameWidth / 2.0, cy = s.frameHeight / 2.0;
    const double size = std::min(s.frameWidth, s.frameHeight);
    const double orbit = size * 0.36, dot = size * 0.08;
    const int dots = 12;
    // The bright position is counted in dots, so one loop of frames makes one full turn: 12 frames
    // move it a dot at a time, 24 half a dot. The guard avoids dividing by a frame count of zero.
    const double lead = double(frame) * dots / std::max(1, s.frames);
    for (int i = 0; i < dots; ++i) {
        // Adding dots keeps the value given to fmod from going negative. On frame 0, dot 0 gives
        // 12 mod 12 = 0 and is brightest, dot 11 gives 1/12 and dot 1 gives 11/12, so the fading
        // tail follows behind the lead.
        double age = std::fmod(lead - i + dots, double(dots)) / dots; // 0 = brightest
        // The quarter turn back puts dot 0 at the top, and as y grows downwards the dots run
        // clockwise.
        const double a = 2 * kPi * i / dots - kPi / 2;
        SetColour(cr, s.colour, 1.0 - 0.8 * age);
        cairo_arc(cr, cx + orbit * std::cos(a), cy + orbit * std::sin(a), dot * (1.0 - 0.4 * age), 0, 2 * kPi);
        cairo_fill(cr);
    }
    return true;
}

// A band for textured rings: bright in the middle, fading to both edges (v runs across).
bool Ring(cairo_t* cr, const ImageSpec& s, int)
{
    // The gradient changes only from top to bottom, so all columns are alike and the left and
    // right ends match when the band is bent round or repeated.
    cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, 0, s.frameHeight);
    const auto c = s.colour;
    auto stop = [&](double at, double alpha, double lighten) {
        auto ch = [&](int shift) {
            const double v = double((c >> shift) & 0xFF) / 255.0;
            return v + (1.0 - v) * lighten;
        };
        cairo_pattern_add_color_stop_rgba(band, at, ch(16), ch(8), ch(0), alpha);
    };
    stop(0.0, 0.0, 0.0);
    // The middle is opaque and halfway to white; the stops on either side have no alpha, which
    // gives the soft edges.
    stop(0.5, 1.0, 0.5);
    stop(1.0, 0.0, 0.0);
    cairo_rectangle(cr, 0, 0, s.frameWidth, s.frameHeight);
    cairo_set_source(cr, band);
    cairo_fill(cr);
    cairo_pattern_destroy(band);
    return true;
}

// A window panel: rounded, filled, with a light rim.
bool Panel(cairo_t* cr, const ImageSpec& s, int)
{
    // The inset leaves room for the outer half of the 2 pixel rim.
    RoundedRect(cr, 1.5, 1.5, s.frameWidth - 3, s.frameHeight - 3, std::min(s.frameWidth, s.frameHeight) / 6.0);
    SetColour(cr, s.colour, 0.92);
    cairo_fill_preserve(cr);
    SetColour(cr, s.colour, 1.0, 0.55);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return true;
}

} // namespace

// DrawFrame runs this first when it fills its table. The functions are stored by look name, and
// only the spinner makes use of the frame number.
void AddBasicLooks(LookTable& table)
{
    table["no-picture"] = NoPicture;
    table["disc"] = Disc;
    table["spinner"] = Spinner;
    table["ring"] = Ring;
    table["panel"] = Panel;
}

bool DrawFrame(cairo_t* cr, const ImageSpec& spec, int frame)
{
    // The table is built on the first call and kept until the program ends. The language makes the
    // initialisation of a local static run once, even when several threads arrive together.
    static const LookTable looks = [] {
        LookTable table;
        AddBasicLooks(table);
        AddFrameLooks(table);
        AddStripLooks(table);
        AddControlLooks(table);
        AddHudLooks(table);
        AddStatLooks(table);
        AddMenuLooks(table);
        AddFlimbLooks(table);
        AddModeLooks(table);
        AddMaskLooks(table);
        AddParticleLooks(table);
        AddHudShareLooks(table);
        AddLevelLooks(table);
        AddFlowTrapLooks(table);
        AddTrapLooks(table);
        AddHudWindowLooks(table);
        AddViewLooks(table);
        AddHazardTrapLooks(table);
        AddPlaybackLooks(table);
        AddScriptTrapLooks(table);
        AddCreatureTrapLooks(table);
        AddDeviceTrapLooks(table);
        AddScenicTrapLooks(table);
        AddPlanetLooks(table);
        AddGroupLooks(table);
        AddAvatarLooks(table);
        return table;
    }();
    const auto look = looks.find(spec.look);
    // Cursor and marker looks are not in the table but test spec.look themselves. They are asked
    // only when the table has no such name, so an entry with the same name would hide them, and
    // the marker looks are tried only if the cursor looks return false.
    if (look == looks.end())
        return DrawCursorFrame(cr, spec, frame) || DrawMarkerFrame(cr, spec, frame);
    return look->second(cr, spec, frame);
}

} // namespace artgen
