// One plain symbol per editor tool and contraption kind, in a single colour so that each
// reads on its tile at 32 to 48 pixels.
#include "tools/artgen/IconSymbols.h"
#include "tools/artgen/Paint.h"

#include <cairo.h>

#include <cmath>
#include <map>

namespace artgen {
namespace {

// Coordinates in units of the radius round the centre: -1 .. 1 both ways.
struct Pen {
    // Borrowed from the caller: the pen neither references nor destroys it.
    cairo_t* cr;
    double cx, cy, r;
    // X and Y place a point, while L only scales a length. With cx = 20 and r = 16, X(0.5) is 28
    // but L(0.5) is 8. Negative v lies above the centre, since y grows downwards.
    double X(double u) const { return cx + u * r; }
    double Y(double v) const { return cy + v * r; }
    double L(double d) const { return d * r; }
    void Move(double u, double v) const { cairo_move_to(cr, X(u), Y(v)); }
    void Line(double u, double v) const { cairo_line_to(cr, X(u), Y(v)); }
    void Curve(double u1, double v1, double u2, double v2, double u3, double v3) const
    {
        cairo_curve_to(cr, X(u1), Y(v1), X(u2), Y(v2), X(u3), Y(v3));
    }
    void Circle(double u, double v, double radius) const
    {
        // Starting a new sub-path keeps the circle from being joined to the last point, so several
        // circles can share one fill, as the eyes do in Groups.
        cairo_new_sub_path(cr);
        cairo_arc(cr, X(u), Y(v), L(radius), 0, 2 * kPi);
    }
    void Rect(double u, double v, double w, double h) const { cairo_rectangle(cr, X(u), Y(v), L(w), L(h)); }
    void Round(double u, double v, double w, double h, double radius) const
    {
        RoundedRect(cr, X(u), Y(v), L(w), L(h), L(radius));
    }
    void Stroke(double width = 0.13) const
    {
        // Width, cap and join stay set on the context after the call, so code that strokes through
        // cairo directly must set its own, as Path does. The stroke consumes the path.
        cairo_set_line_width(cr, L(width));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    void Fill() const { cairo_fill(cr); }
    // Cuts the next fills out of the symbol drawn so far, then draws normally again.
    void Erase(bool on) const { cairo_set_operator(cr, on ? CAIRO_OPERATOR_CLEAR : CAIRO_OPERATOR_OVER); }
    // An arrow head at (u, v) pointing along (du, dv).
    void Head(double u, double v, double du, double dv, double size = 0.26) const
    {
        // Only the direction of (du, dv) counts, not its length, but it must not be zero, because
        // it is divided by that length. The tip lies 0.4 of the size ahead of (u, v) and the base
        // 0.6 behind. Head(0.52, 0, 1, 0, 0.4) has its tip at u = 0.68 and its base at 0.28,
        // covering the end of the shaft.
        const double len = std::sqrt(du * du + dv * dv);
        du /= len;
        dv /= len;
        Move(u + du * size * 0.4, v + dv * size * 0.4);
        Line(u - du * size * 0.6 - dv * size * 0.7, v - dv * size * 0.6 + du * size * 0.7);
        Line(u - du * size * 0.6 + dv * size * 0.7, v - dv * size * 0.6 - du * size * 0.7);
        cairo_close_path(cr);
        Fill();
    }
    void Plus(double u, double v, double size) const
    {
        // The size is the length of one arm, so the whole sign is twice as wide. It strokes
        // whatever path is pending, so callers must finish their own shapes first.
        Move(u - size, v);
        Line(u + size, v);
        Move(u, v - size);
        Line(u, v + size);
        Stroke(0.14);
    }
};

using Symbol = void (*)(const Pen&);

// A question mark: the hook starts at the left, runs clockwise over the top to 2.35 pi, which is
// low on the right, and from there a line goes to the stem's foot. The dot is a separate fill.
void Help(const Pen& p)
{
    p.Move(-0.3, -0.28);
    cairo_arc(p.cr, p.X(0), p.Y(-0.28), p.L(0.3), kPi, kPi * 2.35);
    p.Line(0, 0.22);
    p.Stroke(0.17);
    p.Circle(0, 0.5, 0.1);
    p.Fill();
}

// Three sliders with their knobs.
void Sliders(const Pen& p)
{
    // Centres of the knobs along their rails. Subtracting 0.13, half the knob's width, gives the
    // left side that Round expects.
    const double knob[3] = {-0.25, 0.3, -0.05};
    for (int i = 0; i < 3; ++i) {
        const double v = -0.45 + i * 0.45;
        p.Move(-0.6, v);
        p.Line(0.6, v);
        p.Stroke(0.09);
        p.Round(knob[i] - 0.13, v - 0.15, 0.26, 0.3, 0.06);
        p.Fill();
    }
}

void Gear(const Pen& p)
{
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a = i * kPi / teeth;
        const double outer = i % 2 ? 0.48 : 0.64;
        // Each step covers pi / 16 to either side of its angle, so it ends where the next begins.
        // The change of radius there draws the straight flank of a tooth.
        const double a0 = a - kPi / teeth / 2, a1 = a + kPi / teeth / 2;
        const double u0 = std::cos(a0) * outer, v0 = std::sin(a0) * outer;
        i ? p.Line(u0, v0) : p.Move(u0, v0);
        p.Line(std::cos(a1) * outer, std::sin(a1) * outer);
    }
    cairo_close_path(p.cr);
    p.Fill();
    p.Erase(true);
    p.Circle(0, 0, 0.2);
    p.Fill();
    p.Erase(false);
}

// A hill of ground and a plus.
void AddTerrain(const Pen& p)
{
    // The hill is filled before Plus runs, as the plus would otherwise stroke its outline too.
    p.Move(-0.65, 0.55);
    p.Curve(-0.5, -0.05, -0.05, -0.1, 0.1, 0.2);
    p.Curve(0.25, 0.0, 0.5, 0.05, 0.65, 0.55);
    cairo_close_path(p.cr);
    p.Fill();
    p.Plus(0.35, -0.4, 0.22);
}

// A palette of four tiles, one of them a plus.
void AddContraption(const Pen& p)
{
    for (int i = 0; i < 3; ++i) {
        // The remainder picks the column and the quotient the row: top left, top right, bottom
        // left. The free fourth cell starts at 0.06 and is 0.54 wide, so its middle is 0.33, where
        // the plus goes.
        const double u = i % 2 ? 0.06 : -0.6, v = i / 2 ? 0.06 : -0.6;
        p.Round(u, v, 0.54, 0.54, 0.1);
        p.Fill();
    }
    p.Plus(0.33, 0.33, 0.24);
}

// Three flimbs side by side: the groups.
void Groups(const Pen& p)
{
    for (int i = 0; i < 3; ++i) {
        // The raised middle head keeps the three apart: neighbours are sqrt(0.42 * 0.42 + 0.24 *
        // 0.24), about 0.484, from centre to centre, just over the two radii of 0.24. If they
        // overlapped, a later head could cover the eyes cut from the one before.
        const double u = -0.42 + i * 0.42, v = i == 1 ? -0.12 : 0.12;
        p.Circle(u, v, 0.24);
        p.Fill();
        p.Erase(true);
        p.Circle(u - 0.08, v - 0.05, 0.06);
        p.Circle(u + 0.08, v - 0.05, 0.06);
        p.Fill();
        p.Erase(false);
    }
}

// The jaw is made by cutting a slot from the middle of the head outwards. The slot runs to 0.7,
// well past the head's rim at about 0.47 on the diagonal, so the end comes out open.
void Wrench(const Pen& p)
{
    p.Move(-0.5, 0.5);
    p.Line(0.12, -0.12);
    p.Stroke(0.22);
    p.Circle(0.26, -0.26, 0.3);
    p.Fill();
    p.Erase(true);
    p.Move(0.26, -0.26);
    p.Line(0.7, -0.7);
    p.Stroke(0.2);
    p.Erase(false);
}

// The triangle reaches further right than left, which puts its centre of mass at u = -0.05, close
// to the middle of the tile.
void Play(const Pen& p)
{
    p.Move(-0.35, -0.55);
    p.Line(0.55, 0);
    p.Line(-0.35, 0.55);
    cairo_close_path(p.cr);
    p.Fill();
}

// A floppy disk: body, shutter and label.
void Save(const Pen& p)
{
    p.Move(-0.6, -0.6);
    p.Line(0.4, -0.6);
    p.Line(0.6, -0.4);
    p.Line(0.6, 0.6);
    p.Line(-0.6, 0.6);
    cairo_close_path(p.cr);
    p.Fill();
    p.Erase(true);
    p.Rect(-0.32, -0.6, 0.56, 0.36);
    p.Rect(-0.4, 0.08, 0.8, 0.4);
    p.Fill();
    p.Erase(false);
    // This bar is put back inside the shutter just cut out, so it has to come after the cut and
    // stay within its edges.
    p.Rect(0.04, -0.54, 0.12, 0.24);
    p.Fill();
}

// An open folder with a turning-back arrow: restoring a backup.
void OpenBackup(const Pen& p)
{
    p.Move(-0.65, 0.5);
    p.Line(-0.65, -0.45);
    p.Line(-0.3, -0.45);
    p.Line(-0.2, -0.3);
    p.Line(0.45, -0.3);
    p.Line(0.45, -0.1);
    p.Line(-0.4, -0.1);
    cairo_close_path(p.cr);
    p.Fill();
    // The front starts at v = -0.02, a little below the back's edge at -0.1, so a strip of tile
    // shows between them. In a single colour that strip is all that separates the two.
    p.Move(-0.65, 0.55);
    p.Line(-0.42, -0.02);
    p.Line(0.65, -0.02);
    p.Line(0.42, 0.55);
    cairo_close_path(p.cr);
    p.Fill();
}

// A door with an arrow leaving it.
void ExitDoor(const Pen& p)
{
    // The frame is left open on the right, where the arrow passes out.
    p.Move(0.1, -0.62);
    p.Line(-0.55, -0.62);
    p.Line(-0.55, 0.62);
    p.Line(0.1, 0.62);
    p.Stroke(0.13);
    p.Move(-0.25, 0);
    p.Line(0.4, 0);
    p.Stroke(0.15);
    p.Head(0.52, 0, 1, 0, 0.4);
}

// A sun behind a cloud.
void Sky(const Pen& p)
{
    p.Circle(0.22, -0.2, 0.3);
    p.Fill();
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4;
        p.Move(0.22 + std::cos(a) * 0.4, -0.2 + std::sin(a) * 0.4);
        p.Line(0.22 + std::cos(a) * 0.55, -0.2 + std::sin(a) * 0.55);
    }
    p.Stroke(0.08);
    // A larger cloud is cut out of the sun first, then the real one is drawn inside it. The
    // circles differ by 0.08 in radius, which leaves a clear border; without it sun and cloud
    // would merge. The overlapping parts run the same way round, so they fill as one shape.
    p.Erase(true);
    p.Circle(-0.25, 0.2, 0.34);
    p.Circle(0.15, 0.28, 0.28);
    p.Rect(-0.6, 0.24, 0.95, 0.38);
    p.Fill();
    p.Erase(false);
    p.Circle(-0.25, 0.2, 0.26);
    p.Circle(0.15, 0.28, 0.2);
    p.Rect(-0.55, 0.28, 0.84, 0.24);
    p.Fill();
}

// A framed picture of hills.
void Background(const Pen& p)
{
    p.Rect(-0.62, -0.5, 1.24, 1.0);
    p.Stroke(0.11);
    p.Move(-0.62, 0.5);
    p.Line(-0.2, -0.05);
    p.Line(0.05, 0.2);
    p.Line(0.3, -0.15);
    p.Line(0.62, 0.25);
    p.Line(0.62, 0.5);
    cairo_close_path(p.cr);
    p.Fill();
    p.Circle(-0.3, -0.22, 0.11);
    p.Fill();
}

// A star: the abilities a group is given.
void Actions(const Pen& p)
{
    const int points = 5;
    for (int i = 0; i < points * 2; ++i) {
        // Starting at -pi / 2 turns the first point straight up. The corners are 36 degrees apart
        // and alternate between radius 0.65 and 0.27.
        const double a = -kPi / 2 + i * kPi / points;
        const double rr = i % 2 ? 0.27 : 0.65;
        i ? p.Line(std::cos(a) * rr, std::sin(a) * rr) : p.Move(std::cos(a) * rr, std::sin(a) * rr);
    }
    cairo_close_path(p.cr);
    p.Fill();
}

// Six arms 60 degrees apart, each with two twigs that leave it at 0.38 and lean 0.7 radians to
// either side. All lines gather in one path, so a single stroke draws the whole flake.
void Snowflake(const Pen& p)
{
    for (int i = 0; i < 6; ++i) {
        const double a = i * kPi / 3, c = std::cos(a), s = std::sin(a);
        p.Move(0, 0);
        p.Line(c * 0.65, s * 0.65);
        for (double side : {-1.0, 1.0}) {
            const double b = a + side * 0.7;
            p.Move(c * 0.38, s * 0.38);
            p.Line(c * 0.38 + std::cos(b) * 0.2, s * 0.38 + std::sin(b) * 0.2);
        }
    }
    p.Stroke(0.1);
}

// A slug: a long low body with two eye stalks.
void Slug(const Pen& p)
{
    p.Move(-0.65, 0.4);
    p.Curve(-0.6, 0.05, 0.0, 0.05, 0.25, -0.05);
    p.Curve(0.55, -0.2, 0.7, 0.2, 0.62, 0.4);
    cairo_close_path(p.cr);
    p.Fill();
    // The stalks begin slightly inside the body, so no gap shows at their feet.
    p.Move(0.35, -0.05);
    p.Line(0.3, -0.5);
    p.Move(0.5, -0.02);
    p.Line(0.6, -0.45);
    p.Stroke(0.07);
    p.Circle(0.3, -0.52, 0.08);
    p.Circle(0.6, -0.47, 0.08);
    p.Fill();
}

// A glowing dot with a ring: the collectible.
void Qdot(const Pen& p)
{
    p.Circle(0, 0, 0.28);
    p.Fill();
    // The ring's inner edge is at 0.46 and the dot's rim at 0.28, which leaves a gap of 0.18 to
    // keep them distinct at small sizes.
    p.Circle(0, 0, 0.5);
    p.Stroke(0.08);
    for (int i = 0; i < 4; ++i) {
        const double a = kPi / 4 + i * kPi / 2;
        p.Move(std::cos(a) * 0.58, std::sin(a) * 0.58);
        p.Line(std::cos(a) * 0.7, std::sin(a) * 0.7);
    }
    p.Stroke(0.09);
}

void Camera(const Pen& p)
{
    p.Round(-0.62, -0.3, 1.24, 0.8, 0.12);
    p.Rect(-0.25, -0.45, 0.4, 0.2);
    p.Fill();
    p.Erase(true);
    p.Circle(0, 0.1, 0.26);
    p.Fill();
    p.Erase(false);
    // The small disc goes back into the hole after erasing is off, so the lens reads as a ring of
    // tile 0.13 wide round a solid middle.
    p.Circle(0, 0.1, 0.13);
    p.Fill();
}

// Two chevrons: faster.
void Speed(const Pen& p)
{
    // Each chevron has its own move and stays open; closing it would make a triangle.
    for (double u : {-0.4, 0.05}) {
        p.Move(u, -0.5);
        p.Line(u + 0.4, 0);
        p.Line(u, 0.5);
    }
    p.Stroke(0.17);
}

// An arrow through a wall that it can only pass one way.
void OneWay(const Pen& p)
{
    p.Rect(-0.1, -0.65, 0.2, 1.3);
    p.Fill();
    // The wall and the shaft share one colour and merge where they cross, so the direction is told
    // by the head alone.
    p.Move(-0.6, 0);
    p.Line(0.35, 0);
    p.Stroke(0.14);
    p.Head(0.45, 0, 1, 0, 0.38);
}

// A spiral.
void Blackhole(const Pen& p)
{
    p.Move(0, 0);
    // Sixty steps of 0.2 radians make 12 radians, nearly two turns, and the radius ends at 0.03 +
    // 0.63 = 0.66. Turns lie about 0.33 apart, three times the stroke's width, so they do not run
    // together.
    for (int i = 1; i <= 60; ++i) {
        const double a = i * 0.2, rr = 0.03 + i * 0.0105;
        p.Line(std::cos(a) * rr, std::sin(a) * rr);
    }
    p.Stroke(0.11);
    p.Circle(0, 0, 0.12);
    p.Fill();
}

// A hatch with an arrow coming out of it: where flimbs enter.
void Start(const Pen& p)
{
    p.Round(-0.55, -0.65, 1.1, 0.24, 0.06);
    p.Fill();
    p.Move(0, -0.35);
    p.Line(0, 0.3);
    p.Stroke(0.16);
    // The tip comes to 0.42 + 0.18 = 0.6, just above the ground line, whose upper edge is at 0.61.
    // A larger head would touch it.
    p.Head(0, 0.42, 0, 1, 0.45);
    p.Move(-0.55, 0.65);
    p.Line(0.55, 0.65);
    p.Stroke(0.08);
}

// An arched doorway with an arrow going in.
void ExitArch(const Pen& p)
{
    p.Move(-0.45, 0.62);
    p.Line(-0.45, -0.1);
    cairo_arc(p.cr, p.X(0), p.Y(-0.1), p.L(0.45), kPi, 2 * kPi);
    p.Line(0.45, 0.62);
    cairo_close_path(p.cr);
    p.Fill();
    p.Erase(true);
    // Door and arrow have the same colour, so a fatter arrow is cut out first and the real one
    // drawn in the gap. The shaft is 0.3 wide when cut and 0.13 when drawn, leaving 0.085 of tile
    // on each side. Keep both arrows on the same line, v = 0.2.
    p.Move(-0.7, 0.2);
    p.Line(0.05, 0.2);
    p.Stroke(0.3);
    p.Head(0.15, 0.2, 1, 0, 0.6);
    p.Erase(false);
    p.Move(-0.7, 0.2);
    p.Line(0.0, 0.2);
    p.Stroke(0.13);
    p.Head(0.1, 0.2, 1, 0, 0.38);
}

// Two linked rings.
void Entangle(const Pen& p)
{
    // The scale flattens the circle into an ellipse and is undone before the stroke, so the line
    // keeps an even width. The path survives the restore, because cairo does not save it with the
    // rest of the state.
    cairo_save(p.cr);
    cairo_translate(p.cr, p.X(-0.22), p.Y(0));
    cairo_scale(p.cr, 1.0, 0.75);
    cairo_arc(p.cr, 0, 0, p.L(0.38), 0, 2 * kPi);
    cairo_restore(p.cr);
    p.Stroke(0.13);
    cairo_save(p.cr);
    cairo_translate(p.cr, p.X(0.22), p.Y(0));
    cairo_scale(p.cr, 1.0, 0.75);
    cairo_arc(p.cr, 0, 0, p.L(0.38), 0, 2 * kPi);
    cairo_restore(p.cr);
    p.Stroke(0.13);
}

// Two overlapping sheets.
void Copier(const Pen& p)
{
    p.Round(-0.6, -0.6, 0.8, 0.8, 0.1);
    p.Stroke(0.12);
    // The back sheet is only outlined and the front one filled, which tells them apart where they
    // overlap.
    p.Round(-0.2, -0.2, 0.8, 0.8, 0.1);
    p.Fill();
}

// A nucleus and its orbits.
void Particle(const Pen& p)
{
    p.Circle(0, 0, 0.14);
    p.Fill();
    for (int i = 0; i < 3; ++i) {
        cairo_save(p.cr);
        // The calls work on the circle in reverse: it is flattened, then turned, then moved to the
        // centre. Swapping the turn and the scale would skew the orbits. Turns of 0, 60 and 120
        // degrees are enough, since an ellipse looks the same after half a turn.
        cairo_translate(p.cr, p.cx, p.cy);
        cairo_rotate(p.cr, i * kPi / 3);
        cairo_scale(p.cr, 1.0, 0.38);
        cairo_arc(p.cr, 0, 0, p.L(0.62), 0, 2 * kPi);
        cairo_restore(p.cr);
        p.Stroke(0.07);
    }
}

// A cup with a dot falling in.
void Receptacle(const Pen& p)
{
    p.Move(-0.55, -0.1);
    p.Line(0.55, -0.1);
    p.Line(0.4, 0.6);
    p.Line(-0.4, 0.6);
    cairo_close_path(p.cr);
    p.Fill();
    // The dot ends at v = -0.3, so 0.2 of tile lies between it and the rim of the cup.
    p.Circle(0, -0.45, 0.15);
    p.Fill();
}

// A page with a folded corner and lines of text.
void Note(const Pen& p)
{
    p.Move(-0.5, -0.65);
    p.Line(0.25, -0.65);
    p.Line(0.5, -0.4);
    p.Line(0.5, 0.65);
    p.Line(-0.5, 0.65);
    cairo_close_path(p.cr);
    p.Fill();
    p.Erase(true);
    for (int i = 0; i < 4; ++i) {
        p.Move(-0.3, -0.3 + i * 0.25);
        // The last line stops at 0.05 rather than 0.3, like the end of a paragraph.
        p.Line(i == 3 ? 0.05 : 0.3, -0.3 + i * 0.25);
    }
    p.Stroke(0.09);
    p.Erase(false);
}

// A flimb face with a wand's spark: the flimb changed.
void ModifyFlimb(const Pen& p)
{
    p.Circle(-0.12, 0.12, 0.45);
    p.Fill();
    p.Erase(true);
    p.Circle(-0.28, 0.02, 0.1);
    p.Circle(0.04, 0.02, 0.1);
    p.Fill();
    p.Erase(false);
    for (int i = 0; i < 4; ++i) {
        const double a = i * kPi / 2;
        // The rays start 0.08 from the spark's centre and so leave its middle open.
        p.Move(0.45 + std::cos(a) * 0.08, -0.45 + std::sin(a) * 0.08);
        p.Line(0.45 + std::cos(a) * 0.24, -0.45 + std::sin(a) * 0.24);
    }
    p.Stroke(0.08);
}

// A flag on a pole.
void Flag(const Pen& p)
{
    p.Move(-0.4, 0.65);
    p.Line(-0.4, -0.62);
    p.Stroke(0.12);
    p.Move(-0.4, -0.62);
    // The upper edge bends up and then down, and the lower edge follows the same wave on its way
    // back to the pole, so the cloth keeps a fairly even height.
    p.Curve(-0.05, -0.75, 0.15, -0.35, 0.55, -0.5);
    p.Line(0.55, -0.05);
    p.Curve(0.15, 0.1, -0.05, -0.3, -0.4, -0.15);
    cairo_close_path(p.cr);
    p.Fill();
}

// A ball pulled down onto the ground.
void Gravitize(const Pen& p)
{
    p.Circle(0, -0.38, 0.24);
    p.Fill();
    p.Move(0, -0.05);
    p.Line(0, 0.25);
    p.Stroke(0.13);
    // The tip ends near v = 0.47, short of the ground line, so the arrow and the ground stay
    // apart.
    p.Head(0, 0.33, 0, 1, 0.36);
    p.Move(-0.6, 0.62);
    p.Line(0.6, 0.62);
    p.Stroke(0.12);
}

// A cup with handles: winning.
void Trophy(const Pen& p)
{
    p.Move(-0.42, -0.6);
    p.Line(0.42, -0.6);
    p.Curve(0.42, 0.0, 0.2, 0.15, 0, 0.15);
    p.Curve(-0.2, 0.15, -0.42, 0.0, -0.42, -0.6);
    p.Fill();
    p.Move(-0.42, -0.45);
    p.Curve(-0.75, -0.45, -0.7, -0.05, -0.3, 0.0);
    p.Move(0.42, -0.45);
    p.Curve(0.75, -0.45, 0.7, -0.05, 0.3, 0.0);
    p.Stroke(0.09);
    // The stem overlaps both the bowl, which ends at 0.15, and the foot, which starts at 0.4, so
    // the three join without a seam.
    p.Rect(-0.07, 0.1, 0.14, 0.32);
    p.Round(-0.35, 0.4, 0.7, 0.2, 0.05);
    p.Fill();
}

// A dotted winding way with an arrow at its end.
void Path(const Pen& p)
{
    // The dashes are scaled by the radius like every other length, so the pattern looks the same
    // at any icon size.
    const double dash[] = {p.L(0.16), p.L(0.14)};
    cairo_set_dash(p.cr, dash, 2, 0);
    p.Move(-0.6, 0.55);
    p.Curve(-0.1, 0.55, -0.6, -0.1, 0.0, -0.1);
    p.Curve(0.35, -0.1, 0.25, -0.45, 0.45, -0.45);
    cairo_set_line_width(p.cr, p.L(0.13));
    // Pen's Stroke is not used here because its round caps would add 0.065 to both ends of each
    // dash and shrink the gap of 0.14 to 0.01, making the line look solid.
    cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(p.cr);
    // The dash pattern is state of the context, so it is switched off again to keep later strokes
    // whole.
    cairo_set_dash(p.cr, nullptr, 0, 0);
    p.Head(0.55, -0.45, 1, 0, 0.36);
}

// A wrapped gift with a bow.
void Gift(const Pen& p)
{
    p.Rect(-0.55, -0.2, 1.1, 0.8);
    p.Fill();
    p.Erase(true);
    p.Rect(-0.08, -0.2, 0.16, 0.8);
    p.Rect(-0.55, 0.0, 1.1, 0.12);
    p.Fill();
    p.Erase(false);
    // Both loops start and end at the knot, (0, -0.25), and mirror each other in u.
    p.Move(0, -0.25);
    p.Curve(-0.5, -0.7, -0.55, -0.2, 0, -0.25);
    p.Move(0, -0.25);
    p.Curve(0.5, -0.7, 0.55, -0.2, 0, -0.25);
    p.Stroke(0.1);
}

// A map pin: a level on the map.
void Pin(const Pen& p)
{
    p.Move(0, 0.68);
    // The last control point lies straight below the arc's start, so the side runs into the round
    // head without a kink. The other side repeats the points mirrored.
    p.Curve(-0.2, 0.3, -0.48, 0.05, -0.48, -0.2);
    cairo_arc(p.cr, p.X(0), p.Y(-0.2), p.L(0.48), kPi, 2 * kPi);
    p.Curve(0.48, 0.05, 0.2, 0.3, 0, 0.68);
    p.Fill();
    p.Erase(true);
    p.Circle(0, -0.2, 0.18);
    p.Fill();
    p.Erase(false);
}

// The balls sit slightly above the three points and overlap them, so each one joins its tip.
void Crown(const Pen& p)
{
    p.Move(-0.6, 0.45);
    p.Line(-0.6, -0.35);
    p.Line(-0.3, 0.0);
    p.Line(0, -0.5);
    p.Line(0.3, 0.0);
    p.Line(0.6, -0.35);
    p.Line(0.6, 0.45);
    cairo_close_path(p.cr);
    p.Fill();
    p.Circle(-0.6, -0.42, 0.09);
    p.Circle(0, -0.58, 0.09);
    p.Circle(0.6, -0.42, 0.09);
    p.Fill();
}

// A flimb and a plus: one more flimb.
void AddFlimb(const Pen& p)
{
    // The restore comes before the fill, and the stretched outline is kept as it was laid down.
    // The eyes are placed evenly about the body's middle at u = -0.15.
    cairo_save(p.cr);
    cairo_translate(p.cr, p.X(-0.15), p.Y(0.15));
    cairo_scale(p.cr, 1.0, 1.15);
    cairo_arc(p.cr, 0, 0, p.L(0.42), 0, 2 * kPi);
    cairo_restore(p.cr);
    p.Fill();
    p.Erase(true);
    p.Circle(-0.3, 0.05, 0.1);
    p.Circle(0.0, 0.05, 0.1);
    p.Fill();
    p.Erase(false);
    p.Plus(0.45, -0.42, 0.22);
}

// The table is built on the first call and lives until the program ends, so references and
// iterators into it stay valid. Mind two close keys: "exit" is the tool with the open frame,
// "exit-door" the contraption with the arch.
const std::map<std::string, Symbol>& Symbols()
{
    static const std::map<std::string, Symbol> table = {
        // The editor's tool bar.
        {"help", Help},
        {"level-settings", Sliders},
        {"add-terrain", AddTerrain},
        {"add-contraption", AddContraption},
        {"groups", Groups},
        {"options", Gear},
        {"tools", Wrench},
        {"test", Play},
        {"save", Save},
        {"open-backup", OpenBackup},
        {"exit", ExitDoor},
        // Contraption kinds.
        {"sky", Sky},
        {"background", Background},
        {"actions", Actions},
        {"frozenflimb", Snowflake},
        {"slug", Slug},
        {"qdot", Qdot},
        {"camera", Camera},
        {"speed", Speed},
        {"onewayblock", OneWay},
        {"blackhole", Blackhole},
        {"start", Start},
        {"exit-door", ExitArch},
        {"entanglement", Entangle},
        {"copier", Copier},
        {"particle", Particle},
        {"receptacle", Receptacle},
        {"annotation", Note},
        {"modifyflimb", ModifyFlimb},
        {"checkpoint", Flag},
        {"gravitize", Gravitize},
        {"winlose", Trophy},
        {"path", Path},
        {"bonus", Gift},
        {"level", Pin},
        {"flimbmaster", Crown},
        {"add-flimb", AddFlimb},
    };
    return table;
}

} // namespace

// Paints the named symbol in the context's current source, so the caller must set the colour
// first. It should also leave no path open, as that would join the symbol's first shape. An
// unknown name returns false and paints nothing.
bool DrawIconSymbol(cairo_t* cr, const std::string& symbol, double cx, double cy, double r)
{
    const auto found = Symbols().find(symbol);
    if (found == Symbols().end())
        return false;
    // Drawn as a mask of the caller's colour, so that cut-outs show the tile beneath.
    cairo_pattern_t* colour = cairo_pattern_reference(cairo_get_source(cr));
    cairo_push_group(cr);
    // The mask uses only the alpha of the group, so any opaque colour would do here.
    cairo_set_source_rgb(cr, 0, 0, 0);
    found->second(Pen{cr, cx, cy, r});
    // Ending the group also restores the state saved when it began, so widths, caps and operators
    // set by the symbol do not reach the caller. The returned pattern is owned here and released
    // below.
    cairo_pattern_t* shape = cairo_pop_group(cr);
    cairo_set_source(cr, colour);
    cairo_mask(cr, shape);
    cairo_pattern_destroy(shape);
    // Gives back the reference taken before the group began, which kept the caller's pattern alive
    // while another source was set.
    cairo_pattern_destroy(colour);
    return true;
}

} // namespace artgen
