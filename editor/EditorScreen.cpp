/*
 * Runs the level editor's screen: sets it up when an editor opens, draws the level each frame, and
 * finds spots for new pieces. Opened loads the options, makes sure of a view, landscape, overlays
 * and grid, and Closing gives the drawing resources back. Draw makes the editor's view current,
 * refills the visible lists when the view or the object order changed, then layers sky, traps,
 * flimbs, primitives and overlays inside the view's area, with the windows last. Placement keeps
 * its own state between calls (the last piece's right edge, its middle line, the row's height and
 * the round), so pieces placed one after another line up in rows. InstallEditorScreen connects the
 * one shared screen to the rest of the program.
 */
#include "editor/EditorScreen.h"

#include "editor/AddTrapWindow.h"
#include "editor/EditorWindows.h"

#include "app/GameClock.h"
#include "app/Log.h"
#include "editor/EditorOptionsFile.h"
#include "editor/EditorSelection.h"
#include "editor/EditorWindows.h"
#include "editor/PlanetReference.h"
#include "world/GameHooks.h"
#include "levelmodel/EditorPicking.h"
#include "view/EditorViewPort.h"
#include "view/ViewDraw.h"
#include "gui/GuiDevice.h"
#include "gui/WindowList.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "media/AnimSurface.h"
#include "media/DXManager.h"
#include "media/KBManager.h"
#include "media/MSManager.h"
#include "world/AnimationSpec.h"
#include "editor/EditorSelection.h"
#include "media/Draw2D.h"
#include "media/FontManager.h"
#include "media/Font.h"
#include "media/ImageCache.h"
#include "media/SoundManager.h"
#include "traps/Trap.h"
#include "traps_flow/SkyTrap.h"
#include "world/Flimb.h"
#include "world/Landscape.h"
#include "world/TrapKinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// How much further right each round of placed rows starts than the last.
constexpr int kPlaceRoundShift = 24;
// Colours here are ARGB with alpha in the top byte, except the neutral tint, which is compared
// with the low 24 bits of a primitive's tint.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kNeutralTint = 0x808080u;
constexpr uint32_t kBoundsColour = 0xFFFFFFFFu;
constexpr uint32_t kSelectionColour = 0xFF00FF00u;
constexpr uint32_t kHoverColour = 0xFFFFFF00u;
constexpr uint32_t kGridColour = 0x60C0C0C0u;
constexpr uint32_t kMetalHighlight = 0xFF40A0FFu;
constexpr uint32_t kGuideColour = 0xFF80FFFFu;
constexpr int kSlashKey = 0x35;
constexpr int kGuideKey = 0x12; // E
// 26 frames a second.
constexpr float kFlimbFrameMs = 38.46154f;

// Edges count as meeting: a rectangle ending at x = 100 meets one starting at x = 100. An object
// of no width or height on the view's border is therefore still listed.
bool Meets(const gfx::RECT& a, const gfx::RECT& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// A world rectangle's outline through the current view.
void OutlineWorldRect(const gfx::RECT& r, uint32_t colour)
{
    // The four corners are placed one by one because the view can be turned as well as scaled; two
    // corners would give an upright box instead of the turned outline.
    const ViewPlacement a = PlaceInView(static_cast<float>(r.left), static_cast<float>(r.top));
    const ViewPlacement b = PlaceInView(static_cast<float>(r.right), static_cast<float>(r.top));
    const ViewPlacement c = PlaceInView(static_cast<float>(r.right), static_cast<float>(r.bottom));
    const ViewPlacement d = PlaceInView(static_cast<float>(r.left), static_cast<float>(r.bottom));
    Draw2D::DrawLine(a.x, a.y, b.x, b.y, colour);
    Draw2D::DrawLine(b.x, b.y, c.x, c.y, colour);
    Draw2D::DrawLine(c.x, c.y, d.x, d.y, colour);
    Draw2D::DrawLine(d.x, d.y, a.x, a.y, colour);
}

// The anchor alone goes through the view: neither its scale nor its turn is handed to the font.
// Without the console font nothing is drawn.
void WorldText(float x, float y, uint32_t colour, const std::string& text)
{
    Font* font = FontManager::GetFont(FontManager::kConsoleFontId);
    if (!font)
        return;
    const ViewPlacement at = PlaceInView(x, y);
    font->DrawTextTransformed(at.x, at.y, colour, text);
}

// Gives null for a null object and for one that is not a MapTrap, so callers can pass any object
// of the level, or a failed lookup, and test the result once.
Trap* TrapOf(const MapObject* object)
{
    const auto* placed = dynamic_cast<const MapTrap*>(object);
    return placed ? placed->GetTrap() : nullptr;
}

// The device's stencil for a primitive by its bash settings. Bash type 0 never stamps the
// terrain: it keeps reference 3 with GREATER and clears the stencil where it draws. Other
// primitives test against reference 3 (the value the bash-type-0 pass compares with):
// land-to-bash 0x200D6 only where the stencil equals it, 1 where it is greater; both keep
// the stencil (pass KEEP).
void SetPrimitiveStencil(gfx::Device& device, const MapPrimitive& prim)
{
    // Direct3D compares the reference with the stored value, in that order: with reference 3 and a
    // full mask, GREATER passes where the stencil holds 0, 1 or 2, and EQUAL only where it holds
    // exactly 3.
    if (prim.bashType == 0) {
        device.SetRenderState(gfx::D3DRS_STENCILENABLE, 1);
        device.SetRenderState(gfx::D3DRS_STENCILREF, 3);
        device.SetRenderState(gfx::D3DRS_STENCILFUNC, gfx::D3DCMP_GREATER);
        device.SetRenderState(gfx::D3DRS_STENCILPASS, gfx::D3DSTENCILOP_ZERO);
        return;
    }
    if (prim.landToBash == 0x200D6u || prim.landToBash == 1u) {
        device.SetRenderState(gfx::D3DRS_STENCILENABLE, 1);
        device.SetRenderState(gfx::D3DRS_STENCILREF, 3);
        device.SetRenderState(gfx::D3DRS_STENCILFUNC,
                              prim.landToBash == 1u ? gfx::D3DCMP_GREATER : gfx::D3DCMP_EQUAL);
        device.SetRenderState(gfx::D3DRS_STENCILPASS, gfx::D3DSTENCILOP_KEEP);
        return;
    }
    // Render states stay on the device between draws, so a primitive without a stencil rule has to
    // switch the test off; otherwise it would be cut by the settings of the primitive before it.
    device.SetRenderState(gfx::D3DRS_STENCILENABLE, 0);
}

} // namespace

EditorScreen::EditorScreen() = default;

EditorScreen::~EditorScreen()
{
    ReleaseOverlays();
}

// Gives back the two images Opened takes from the cache, together with the turned copies. The
// pointers go to null so that a second call cannot release the same image twice and DrawOverlays
// skips the hot spot marker.
void EditorScreen::ReleaseOverlays()
{
    turnedImages_.Clear();
    ImageCache::ReleaseImage(gridOverlay_);
    ImageCache::ReleaseImage(hotspotOverlay_);
    gridOverlay_ = hotspotOverlay_ = nullptr;
}

// Must run before LoadEditorOptions, as Opened does it: run afterwards, it would replace the
// loaded options with the defaults. The placement round is not reset here, because NextPlacement
// does that itself when it starts fresh.
void EditorScreen::SetDefaultOptions()
{
    options = EditorOptions{};
    placeX = placeY = placeRowHeight = 0;
    placeFresh = true;
}

// Can run again on an editor already set up: the view is built only when no MOUSEPORT child
// exists, a level size already known is kept, and the landscape is created only if it is not yet.
// The options come before the grid, whose spacing depends on them.
void EditorScreen::Opened(MapEditor& editor)
{
    soundManager.StopMusic();
    if (Landscape* land = GameLandscape())
        land->ClearPrimitives();
    cursorName = "regular";
    // Drops any drag or button state left from the last session, which would otherwise carry on
    // with the first mouse movement.
    input = EditorInputState{};
    // Drags reach the editor at every input update while a button is held.
    editor.leftRepeat = RepeatSetting{1, 0, 0};
    editor.rightRepeat = RepeatSetting{1, 0, 0};
    // A key press is one step; a held key repeats only after the system's delay.
    editor.keyRepeat = kHeldKeyRepeat;
    placeFresh = true; // the first piece of a level opened goes to the view's centre
    // The terrain picker's folder outlives a test play and a level opened.
    if (lastPrimitive.empty())
        lastPrimitive = "Graphics\\primitives\\";
    editor.SetPosition(0.0f, 0.0f);
    editor.SetSize(1000.0f, 1000.0f);
    if (!editor.FindChild("MOUSEPORT")) {
        // An area with no width or height, such as one SetViewArea has not filled yet, becomes the
        // whole screen.
        if (viewArea.right <= viewArea.left || viewArea.bottom <= viewArea.top)
            viewArea = gfx::RECT{0, 0, GetScreenWidth(), GetScreenHeight()};
        auto view = std::make_unique<EditorViewPort>();
        view->SetName("MOUSEPORT");
        view->SetViewRect(static_cast<float>(viewArea.left), static_cast<float>(viewArea.top),
                          static_cast<float>(viewArea.right), static_cast<float>(viewArea.bottom));
        // The editor keeps a plain pointer for drawing, taken before release() hands the view over
        // to AddChild. Closing sets that pointer back to null.
        editor.view = view.get();
        editor.AddChild(view.release());
    }
    SetDefaultOptions();
    LoadEditorOptions(editor, *this);
    BuildEditorWindows(editor);
    // A second Open after a load keeps the loaded level's size.
    if (editor.width <= 0 || editor.height <= 0)
        editor.SetLevelSize(1024, 1024);
    // Releases the images of an earlier opening before the pointers are overwritten, as they would
    // otherwise be lost without a release.
    ReleaseOverlays();
    gridOverlay_ = ImageCache::GetImage("Graphics\\HUD\\LevelEditor\\hash.png");
    hotspotOverlay_ = ImageCache::GetImage("Graphics\\HUD\\LevelEditor\\hotspot.png");
    // Makes pixel (7, 7) of the marker the point that lands on the position DrawOverlays gives it.
    if (hotspotOverlay_)
        hotspotOverlay_->SetHotspot(7, 7);
    editor.orderChanged = false;
    // Makes the next Draw refill the visible lists even if the view's rectangle and zoom equal the
    // cached ones, since the lists may still describe another level.
    refillPending_ = true;
    // The size comes from the level's text fields. atoi gives 0 for an empty or non-numeric text,
    // and each side falls back to 1024 separately: "800" and "" make 800 by 1024.
    if (Landscape* land = GameLandscape(); land && !land->IsCreated()) {
        const int32_t w = std::atoi(editor.FieldText("width").c_str());
        const int32_t h = std::atoi(editor.FieldText("height").c_str());
        land->Create(w > 0 ? w : 1024, h > 0 ? h : 1024);
    }
    // Comes after the options and the level size are settled, because the grid is built from both.
    RebuildGrid(editor);
    editor.SetVisible(1);
    OpenWindow(&editor, false);
}

// Saves the options and gives up what Opened took for drawing. With the view pointer null, Draw
// falls back to drawing the children alone and VisibleWorldRect returns an empty rectangle.
void EditorScreen::Closing(MapEditor& editor)
{
    SaveEditorOptions(options);
    TakeDownEditorPlanetReference(editor);
    grid.Release();
    ReleaseOverlays();
    // The map is keyed by object address. A later object allocated at the same address would
    // inherit an old frame time if the entries stayed.
    flimbFrameTimes_.clear();
    editor.view = nullptr;
    CloseWindow(&editor);
}

// Uses the editor's own size where it is positive and the text field otherwise, each side by
// itself. The buffer holds the result, so a change of level size or grid resolution shows only
// after another call.
void EditorScreen::RebuildGrid(const MapEditor& editor)
{
    const int32_t w = editor.width > 0 ? editor.width : std::atoi(editor.FieldText("width").c_str());
    const int32_t h = editor.height > 0 ? editor.height : std::atoi(editor.FieldText("height").c_str());
    grid.CreateVertexBuffer(w, h, options.gridResolution);
}

// Copies the panel's controls into the options. A null panel changes nothing. A control that is
// not found leaves its option as it was, so a panel holding only some of the controls can be read
// too.
void EditorScreen::ReadOptionsPanel(MapEditor& editor, Primitive* panel)
{
    if (!panel)
        return;
    auto* container = dynamic_cast<PrimContainer*>(panel);
    // The container is tested first because the panel may be a Primitive that is no PrimContainer;
    // the cast then gives null and no field is touched.
    const auto flag = [&](const char* key, bool& field) {
        if (Primitive* control = container ? container->FindChild(key) : nullptr)
            field = control->IsChecked();
    };
    flag("showz", options.showZOrder);
    flag("highlight_metal", options.showMetalPrims);
    flag("show_hotspots", options.showHotspots);
    flag("show_background", options.showSky);
    flag("showTraps", options.showTraps);
    flag("showPrims", options.showPrims);
    flag("enable_grid", options.enableGrid);
    flag("snap_grid", options.snapGrid);
    flag("multiselect_traps", options.multiselectTraps);
    flag("multiselect_prims", options.multiselectPrims);
    flag("show_axis", options.showAxis);
    flag("stack_pixel", options.stackPixel);
    flag("trap_guides", options.trapGuides);
    // The number in the control is free input, so it is clamped before it reaches the grid buffer
    // built below.
    if (Primitive* control = container ? container->FindChild("grid_size") : nullptr)
        options.gridResolution = ClampGridResolution(control->GetIntValue());
    RebuildGrid(editor);
}

// The area is remembered even while no view exists, and Opened then builds the view from it. Draw
// needs no notice: the visible world rectangle changes with the area and sets off a refill.
void EditorScreen::SetViewArea(MapEditor& editor, const gfx::RECT& area)
{
    viewArea = area;
    if (auto* view = dynamic_cast<EditorViewPort*>(editor.FindChild("MOUSEPORT")))
        view->SetViewRect(static_cast<float>(area.left), static_cast<float>(area.top),
                          static_cast<float>(area.right), static_cast<float>(area.bottom));
}

// Pans to a world point and sets the zoom. Zero is not a zoom but a request to derive one from the
// view's share of the screen width.
void EditorScreen::CentreViewOn(MapEditor& editor, int x, int y, float zoom)
{
    auto* view = dynamic_cast<EditorViewPort*>(editor.FindChild("MOUSEPORT"));
    if (!view)
        return; // nothing to centre before the view exists
    view->PanTo(x, y, -1, false);
    if (zoom != 0.0f) {
        view->SetZoom(zoom, -1);
    } else {
        // A view as wide as the screen gets 1005, and one of 600 pixels on an 800 pixel screen
        // gets 753.75. The screen width is held to at least 1 so that the division cannot be by
        // zero.
        const FloatRect& rect = view->ViewRect();
        const int screenW = std::max(1, GetScreenWidth());
        view->SetZoom((rect.right - rect.left) * 1005.0f / static_cast<float>(screenW), 500);
    }
}

// Gives the part of the world the view area shows, or an empty rectangle without a landscape or
// view, which NextPlacement takes as nothing in view.
gfx::RECT EditorScreen::VisibleWorldRect(MapEditor& editor) const
{
    Landscape* land = GameLandscape();
    if (!land || !editor.view)
        return {};
    // ScreenRectToWorld takes no view argument and works through the current one, so the editor's
    // view has to be current during the conversion. Draw calls this while it holds such a scope
    // itself.
    Landscape::CurrentViewScope current(land, editor.view);
    FloatRect area{static_cast<float>(viewArea.left), static_cast<float>(viewArea.top),
                   static_cast<float>(viewArea.right), static_cast<float>(viewArea.bottom)};
    Landscape::ScreenRectToWorld(area);
    // Rounds to the nearest unit instead of cutting towards zero, so both sides of the origin
    // behave alike: -0.6 becomes -1 and 0.6 becomes 1.
    return gfx::RECT{static_cast<int32_t>(std::lround(area.left)), static_cast<int32_t>(std::lround(area.top)),
                     static_cast<int32_t>(std::lround(area.right)), static_cast<int32_t>(std::lround(area.bottom))};
}

// Tests the point where the next piece would join: placeX is the last piece's right edge, placeY
// its vertical middle. A point exactly on the view's border still counts as in view.
void EditorScreen::ResetPlacement(MapEditor& editor)
{
    // The picker opened again goes on beside the last piece while that one is in view: the
    // view's centre would put the next piece on a piece placed there before.
    const gfx::RECT visible = VisibleWorldRect(editor);
    if (placeX < visible.left || placeX > visible.right || placeY < visible.top || placeY > visible.bottom)
        placeFresh = true;
}

// Returns the centre for a piece of w by h, both at least 1, and remembers where the next one
// joins. In an area 1000 wide, a 100 by 60 piece centred on (500, 400) leaves placeX 550 and
// placeY 400; an 80 by 40 piece then gets (590, 400), touching it.
EditorPoint EditorScreen::NextPlacement(MapEditor& editor, int w, int h)
{
    // The part of the level in view; the level itself when none of it is.
    int32_t width = 0, height = 0;
    EditorLevelSize(editor, width, height);
    const gfx::RECT visible = VisibleWorldRect(editor);
    gfx::RECT area{0, 0, width, height};
    if (visible.right > visible.left && visible.bottom > visible.top) {
        // The overlap of view and level. If they do not overlap, area stays the whole level, so a
        // piece is still put inside the level's bounds.
        const gfx::RECT shared{std::max<int32_t>(visible.left, 0), std::max<int32_t>(visible.top, 0),
                               std::min<int32_t>(visible.right, width), std::min<int32_t>(visible.bottom, height)};
        if (shared.left < shared.right && shared.top < shared.bottom)
            area = shared;
    }
    // A view moved away from the last piece starts again at its middle.
    if (placeX < area.left || placeX > area.right || placeY < area.top || placeY > area.bottom)
        placeFresh = true;
    int x = 0, y = 0;
    if (placeFresh) {
        // The first piece goes to the middle of the view.
        EditorViewCentre(editor, x, y);
        // A fresh start also begins a new row and round; an old height would push the next row too
        // far down.
        placeRowHeight = 0;
        placeRound = 0;
    } else {
        // Beside the last piece; a row that is full goes on below it, the last row at the top.
        x = placeX + w / 2;
        y = placeY;
        // w - w / 2 is the larger half of an odd width: 5 splits into 2 on the left and 3 on the
        // right. The right edge is thus tested exactly.
        if (x + (w - w / 2) > area.right) {
            // Half of the tallest piece in the row plus half of the new one makes the rows touch:
            // a row 60 high centred on 400 ends at 430, and a piece 40 high gets centre 450, with
            // its top at 430.
            y = placeY + (placeRowHeight + h) / 2;
            placeRowHeight = 0;
            if (y + (h - h / 2) > area.bottom) {
                // Round again from the top, each round a little further right: a small part
                // of the level in view still gives each piece a spot of its own.
                y = area.top + h / 2;
                ++placeRound;
            }
            // The remainder keeps the shifted start inside the area, and the minimum of 1 avoids a
            // remainder by zero when the piece is as wide as the area or wider. In an area 300
            // wide, a 250 wide piece has 50 to spare, so rounds 0 to 3 shift by 0, 24, 48 and 22.
            const int slack = std::max(1, static_cast<int>(area.right - area.left) - w);
            x = area.left + w / 2 + (placeRound * kPlaceRoundShift) % slack;
        }
    }
    // Whole inside the area where the piece fits, else on its middle.
    const auto fit = [](int centre, int size, int low, int high) {
        // The size test has to come first: std::clamp needs its low bound not above its high one,
        // which fails for a piece larger than the area. A size of 5 between 0 and 100 allows
        // centres from 2 to 97.
        return high - low <= size ? (low + high) / 2 : std::clamp(centre, low + size / 2, high - (size - size / 2));
    };
    const EditorPoint at{fit(x, w, area.left, area.right), fit(y, h, area.top, area.bottom)};
    placeFresh = false;
    // Stored from the fitted centre, not the one asked for, so the next piece joins where this one
    // really lies.
    placeX = at.x + (w - w / 2);
    placeY = at.y;
    placeRowHeight = std::max(placeRowHeight, h);
    return at;
}

// Adds a primitive at the next free spot and returns a pointer the editor still owns, or null when
// AddObject gives none. The size is needed before the spot can be chosen, and a side without size
// counts as 1.
MapObject* EditorScreen::PlacePrimitive(MapEditor& editor, const std::string& fileName)
{
    auto prim = std::make_unique<MapPrimitive>(fileName);
    lastPrimitive = fileName;
    int w = 0, h = 0;
    prim->GetScaledSize(w, h);
    const EditorPoint at = NextPlacement(editor, std::max(w, 1), std::max(h, 1));
    prim->SetPosition(at.x, at.y);
    editor.selection.clear(); // the new piece alone is selected, as a new trap is
    MapObject* placed = editor.AddObject(std::move(prim), true, true);
    if (placed) {
        // The log reports the position read back from the added object, which need not be the one
        // asked for.
        int x = 0, y = 0;
        placed->GetPosition(x, y);
        WriteLog("Level editor: added [%s] at (%d, %d)\n", fileName.c_str(), x, y);
    }
    soundManager.PlayEffect(13, 1.0f);
    return placed;
}

// The lists hold plain pointers to objects the editor owns, so after an object is deleted they
// must be refilled before the next draw. Selected objects are listed even out of view. Both trap
// lists get the same traps in the same order; the pass decides what is drawn from them.
void EditorScreen::RefreshVisibleLists(MapEditor& editor, const gfx::RECT& visible)
{
    editor.visiblePrimitives.clear();
    editor.visibleTraps.clear();
    editor.visibleTrapsFront.clear();
    for (const auto& object : editor.Primitives())
        if (Meets(object->GetBounds(), visible) || editor.IsSelected(object.get()))
            editor.visiblePrimitives.push_back(object.get());
    for (const auto& object : editor.Traps())
        if (Meets(object->GetBounds(), visible) || editor.IsSelected(object.get())) {
            editor.visibleTrapsFront.push_back(object.get());
            editor.visibleTraps.push_back(object.get());
        }
}

// Treats skyTrapId as a remembered answer: a negative id, one no longer found, or one naming
// another kind of trap leads to a search, and the first sky trap found is stored for the next
// call. A level without one draws nothing and is searched again each time.
void EditorScreen::DrawSky(MapEditor& editor)
{
    MapObject* named = editor.skyTrapId >= 0 ? editor.FindTrap(static_cast<uint32_t>(editor.skyTrapId)) : nullptr;
    Trap* sky = TrapOf(named);
    if (!sky || sky->kind != SkyTrap::kKind) {
        sky = nullptr;
        for (const auto& object : editor.Traps())
            if (Trap* trap = TrapOf(object.get()); trap && trap->kind == SkyTrap::kKind) {
                sky = trap;
                editor.skyTrapId = static_cast<int32_t>(object->id);
                break;
            }
    }
    if (sky)
        sky->Draw();
}

// The front pass draws each trap's back layer, and the whole of the traps kept behind the
// landscape ("zorder"); the main pass draws the others.
void EditorScreen::DrawTrapPass(MapEditor& editor, bool frontPass, bool, const gfx::RECT&)
{
    const std::vector<MapObject*>& list = frontPass ? editor.visibleTrapsFront : editor.visibleTraps;
    for (MapObject* object : list) {
        Trap* trap = TrapOf(object);
        if (!trap || trap->kind == SkyTrap::kKind)
            continue;
        // With the guides off, only visible traps of layered kinds are drawn; with them on, this
        // test lets all through. Sky traps were already left out above, as DrawSky draws them.
        if (!options.trapGuides && !(KindTraits(trap->kind).layered && trap->visible))
            continue;
        if (frontPass) {
            trap->DrawBack();
            if (trap->zorder)
                trap->Draw();
        } else {
            if (!trap->zorder)
                trap->Draw();
            ++objectsDrawnLastFrame; // each trap once, in the main pass
        }
    }
}

// Advances and draws the flimbs, each with its own frame time. The frame moves on before the test
// against the view's area, so flimbs out of sight keep animating.
void EditorScreen::DrawFlimbs(MapEditor& editor, const gfx::RECT& clip)
{
    const uint32_t now = gameClock.Now();
    for (const auto& object : editor.Flimbs()) {
        const auto* placed = dynamic_cast<const MapFlimb*>(object.get());
        Flimb* flimb = placed ? placed->GetFlimb() : nullptr;
        if (!flimb || !flimb->animation)
            continue;
        AnimSurface* sprite = flimb->animation;
        // A flimb seen for the first time gets an entry of 0, so its frame usually steps at once.
        // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x20 is 48,
        // enough for a step. A draw steps one frame at most, and late time is not made up.
        uint32_t& last = flimbFrameTimes_[object.get()];
        if (static_cast<float>(now - last) >= kFlimbFrameMs) {
            last = now;
            flimb->frame = static_cast<int8_t>(flimb->frame + 1 >= sprite->frameCount ? 0 : flimb->frame + 1);
        }
        // The 0x80 flag is tested first, so it decides the tint when both flags are set.
        const uint32_t tint = (flimb->flags & 0x80) ? 0xFFDDDDDDu : (flimb->flags & 0x40) ? 0xFF000000u : kWhite;
        float sx = 1.0f, sy = 1.0f;
        object->GetScale(sx, sy);
        const ViewPlacement at = PlaceInView(flimb->x, flimb->y);
        // Flimbs wholly outside the view's area are not drawn: the farthest corner of the
        // frame from its hot spot bounds the turned and scaled sprite.
        const float reachX = static_cast<float>(std::max(std::abs(sprite->hotspotX),
                                                         std::abs(sprite->frameWidth - sprite->hotspotX)));
        const float reachY = static_cast<float>(std::max(std::abs(sprite->hotspotY),
                                                         std::abs(sprite->frameHeight - sprite->hotspotY)));
        // The sum of both reaches is never less than the diagonal, so it holds for any turn
        // without a square root: 30 and 40 give 70, while the true distance is 50. Some flimbs
        // just outside are drawn needlessly, but none in view is dropped.
        const float reach = (reachX + reachY) * std::max(std::fabs(sx), std::fabs(sy)) * std::fabs(at.scale) + 2.0f;
        if (at.x + reach < static_cast<float>(clip.left) || at.x - reach > static_cast<float>(clip.right)
            || at.y + reach < static_cast<float>(clip.top) || at.y - reach > static_cast<float>(clip.bottom))
            continue;
        // The sign of the horizontal scale mirrors the sprite. It comes from turnSign alone, which
        // is why the object's own scale goes in as an absolute value.
        const float mirror = flimb->turnSign < 0 ? -1.0f : 1.0f;
        DrawTurnedFrame(sprite, flimb->frame, at.x, at.y, mirror * std::fabs(sx) * at.scale,
                        std::fabs(sy) * at.scale, at.turn, tint);
        ++objectsDrawnLastFrame;
    }
}

// Draws the visible primitives in list order, setting the stencil for each one, and turns the
// stencil test off at the end so that the traps and overlays drawn afterwards are not cut by it.
void EditorScreen::DrawPrimitives(MapEditor& editor, bool, const gfx::RECT&)
{
    gfx::Device* device = DXManager::GetDevice();
    for (MapObject* object : editor.visiblePrimitives) {
        auto* prim = dynamic_cast<MapPrimitive*>(object);
        if (!prim || !prim->Image())
            continue;
        if (device)
            SetPrimitiveStencil(*device, *prim);
        const bool metal = options.showMetalPrims && prim->bashType == 2;
        if (metal && device) {
            // Switches the second texture stage on for this primitive; it is disabled again right
            // after the draw, or the following primitives would be highlighted as well.
            device->SetTextureStageState(1, gfx::D3DTSS_COLOROP, gfx::D3DTOP_BLENDTEXTUREALPHA);
        }
        const ViewPlacement at = PlaceInView(prim->posX, prim->posY);
        // The tint adds to the image as the landscape stamps it (0x808080 leaves it as it
        // is); a neutral tint at full alpha draws the image itself.
        const uint32_t alpha = static_cast<uint32_t>(std::clamp(prim->alpha, 0, 255));
        const bool plain = (prim->tint & 0xFFFFFFu) == kNeutralTint && alpha == 255;
        // Holds the additive mode until the end of this pass of the loop. Being optional, it is
        // entered only for a tinted or translucent primitive, and leaves with it.
        std::optional<Draw2D::SignedAddScope> signedAdd;
        if (!plain)
            signedAdd.emplace();
        const uint32_t colour = plain ? kWhite : (alpha << 24) | (prim->tint & 0xFFFFFFu);
        const float sx = prim->scaleX * at.scale, sy = prim->scaleY * at.scale;
        // The primitive's rotation is in degrees and the view's turn in radians: 90 degrees adds
        // about 1.571.
        const float turn = at.turn + prim->rotation * 3.14159265f / 180.0f;
        // Centred on its position, as its bounds are, whatever hot spot the shared image has.
        const AnimSurface* image = prim->Image();
        const gfx::RECT whole{0, 0, image->frameWidth, image->frameHeight};
        const float pivotX = static_cast<float>(image->frameWidth / 2), pivotY = static_cast<float>(image->frameHeight / 2);
        // The turned-image cache is tried first. When the image has no bitmap or the cache reports
        // that it did not draw, the frame is drawn directly with the same pivot, so both ways put
        // it in the same place.
        if (!image->bitmap ||
            !turnedImages_.Draw(image->bitmap->texture, whole, pivotX, pivotY, at.x, at.y, sx, sy, turn, colour))
            DrawTurnedFrame(image, 0, at.x, at.y, sx, sy, turn, colour, pivotX, pivotY);
        if (metal) {
            if (device)
                device->SetTextureStageState(1, gfx::D3DTSS_COLOROP, gfx::D3DTOP_DISABLE);
            OutlineWorldRect(prim->GetBounds(), kMetalHighlight);
        }
        ++objectsDrawnLastFrame;
    }
    if (device)
        device->SetRenderState(gfx::D3DRS_STENCILENABLE, 0);
}

// Draws the editor's marks over the level. World points go through PlaceInView, so the marks
// follow pan, zoom and turn, and later steps cover earlier ones.
void EditorScreen::DrawOverlays(MapEditor& editor, const gfx::RECT& clip)
{
    // 1. The level's bounds.
    OutlineWorldRect(gfx::RECT{0, 0, editor.width, editor.height}, kBoundsColour);
    WorldText(0.0f, -18.0f, kWhite, "Level Bounds");
    // 2. The selection.
    for (MapObject* object : editor.selection) {
        const gfx::RECT bounds = object->GetBounds();
        OutlineWorldRect(bounds, kSelectionColour);
        if (options.showZOrder && object->GetZOrder() >= 0)
            WorldText(static_cast<float>(bounds.left + 2), static_cast<float>(bounds.top + 2), kWhite,
                      std::to_string(object->GetZOrder()));
        if (options.showHotspots && hotspotOverlay_) {
            const ViewPlacement at = PlaceInView((bounds.left + bounds.right) / 2.0f, (bounds.top + bounds.bottom) / 2.0f);
            hotspotOverlay_->Draw(at.x, at.y);
        }
        if (options.trapGuides) {
            if (Trap* trap = TrapOf(object))
                trap->DrawEditorLinks(nullptr, true);
            // The links are collected when the list is empty and kept afterwards. An object
            // without any links is therefore asked again in each frame it is selected with the
            // guides on.
            if (object->linkedTrapIds.empty())
                editor.CollectLinkedTraps(object);
            for (uint32_t id : object->linkedTrapIds)
                if (id != 0xFFFFFFFFu)
                    if (Trap* linking = editor.FindTrapObject(id))
                        linking->DrawEditorLinks(object, true);
        }
    }
    // 3. The object under the cursor while nothing is dragged and the cursor is outside
    // the selection; the selection's bounds while dragging or when it holds several.
    const EditorPoint cursor = ToWorld(editor, msManager.X(), msManager.Y());
    // These are the bounds as last computed; Draw brings them up to date when it refills the
    // lists, before it comes here.
    const gfx::RECT& sel = editor.selectionBounds;
    const bool inSelection = !editor.selection.empty() && cursor.x >= sel.left && cursor.x <= sel.right &&
                             cursor.y >= sel.top && cursor.y <= sel.bottom;
    if (!input.leftDragging && !inSelection)
        if (MapObject* under = PickObjectAt(editor, options, cursor.x, cursor.y)) {
            const gfx::RECT bounds = under->GetBounds();
            OutlineWorldRect(bounds, kHoverColour);
            if (under->GetZOrder() >= 0)
                WorldText(static_cast<float>(bounds.left + 2), static_cast<float>(bounds.top + 2), kHoverColour,
                          std::to_string(under->GetZOrder()));
        }
    if (input.leftDragging || editor.selection.size() >= 2)
        OutlineWorldRect(editor.selectionBounds, kHoverColour);
    // 4. At the cursor: a flimb's sprite while "/" is held, else the guide lines of E.
    if (kbManager.IsKeyDown(kSlashKey)) {
        if (AnimSurface* sprite = AnimationSpec::GetGroupAnimation(0, kWalk, 0, false)) {
            const ViewPlacement at = PlaceInView(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
            DrawTurnedFrame(sprite, 0, at.x, at.y, at.scale, at.scale, at.turn, kWhite);
        }
    } else if (kbManager.IsKeyDown(kGuideKey)) {
        // World offsets from the cursor, each line about 447 units long (the root of 200 squared
        // plus 400 squared), so the guides grow and shrink with the zoom.
        static constexpr int kGuides[8][2] = {{-200, -400}, {200, -400}, {400, -200}, {400, 200},
                                              {200, 400},   {-200, 400}, {-400, 200}, {-400, -200}};
        const ViewPlacement from = PlaceInView(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
        for (const auto& offset : kGuides) {
            const ViewPlacement to =
                PlaceInView(static_cast<float>(cursor.x + offset[0]), static_cast<float>(cursor.y + offset[1]));
            Draw2D::DrawLine(from.x, from.y, to.x, to.y, kGuideColour);
        }
    }
    // 5. The grid.
    if (options.enableGrid)
        grid.Draw(kGridColour, clip);
    // 6. The axes through the level's middle.
    if (options.showAxis) {
        // Dividing as a float keeps the half of an odd size: a width of 1025 puts the axis at
        // 512.5.
        const float mx = static_cast<float>(editor.width) / 2.0f, my = static_cast<float>(editor.height) / 2.0f;
        const ViewPlacement a = PlaceInView(mx, 0.0f), b = PlaceInView(mx, static_cast<float>(editor.height));
        const ViewPlacement c = PlaceInView(0.0f, my), d = PlaceInView(static_cast<float>(editor.width), my);
        Draw2D::DrawLine(a.x, a.y, b.x, b.y, 0xFFFF4040u);
        Draw2D::DrawLine(c.x, c.y, d.x, d.y, 0xFF40FF40u);
    }
}

// Draws one frame from back to front. Without a landscape or view only the child windows are
// drawn, and the frame is not counted. The view scope opened here has to last through all the
// level drawing, as the drawing helpers place things through the current view.
void EditorScreen::Draw(MapEditor& editor)
{
    Landscape* land = GameLandscape();
    if (!land || !editor.view) {
        editor.DrawChildren();
        return;
    }
    Landscape::CurrentViewScope current(land, editor.view);
    const gfx::RECT visible = VisibleWorldRect(editor);
    const float zoom = editor.view->GetZoom();
    // Refills on a pending request, a changed order, or a moved or zoomed view. Comparing the zoom
    // exactly is enough, since it is tested against a stored copy of itself. A change that touches
    // none of these has to set one of the two flags to show up.
    const bool refill = refillPending_ || editor.orderChanged || !(visible == cachedRect_) || zoom != cachedZoom_;
    if (refill) {
        cachedRect_ = visible;
        cachedZoom_ = zoom;
        editor.orderChanged = false;
        refillPending_ = false;
        editor.UpdateSelectionBounds();
        RefreshVisibleLists(editor, visible);
    }
    objectsDrawnLastFrame = 0;
    // Everything of the level stays inside the view's area of the screen.
    GuiViewport kept;
    GetDeviceViewport(&kept);
    const int32_t clipLeft = std::clamp(viewArea.left, 0, GetScreenWidth());
    const int32_t clipTop = std::clamp(viewArea.top, 0, GetScreenHeight());
    // The right and bottom edges are clamped from the left and top ones up, so a reversed area
    // gives a size of 0 and not a negative one, which would become huge as unsigned. An area from
    // -100 to 700 on a 1024 wide screen gives X 0 and width 700.
    const int32_t clipRight = std::clamp(viewArea.right, clipLeft, GetScreenWidth());
    const int32_t clipBottom = std::clamp(viewArea.bottom, clipTop, GetScreenHeight());
    GuiViewport clip = kept;
    clip.X = static_cast<uint32_t>(clipLeft);
    clip.Y = static_cast<uint32_t>(clipTop);
    clip.Width = static_cast<uint32_t>(clipRight - clipLeft);
    clip.Height = static_cast<uint32_t>(clipBottom - clipTop);
    if (clip.Width > 0 && clip.Height > 0)
        SetDeviceViewport(&clip);
    gfx::Device* device = DXManager::GetDevice();
    if (device) {
        device->SetRenderState(gfx::D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(gfx::D3DRS_SRCBLEND, gfx::D3DBLEND_SRCALPHA);
        device->SetRenderState(gfx::D3DRS_DESTBLEND, gfx::D3DBLEND_INVSRCALPHA);
    }
    if (options.showSky)
        DrawSky(editor);
    if (options.showTraps)
        DrawTrapPass(editor, true, refill, visible);
    DrawFlimbs(editor, gfx::RECT{clipLeft, clipTop, clipRight, clipBottom});
    if (options.showPrims)
        DrawPrimitives(editor, refill, visible);
    // The sky and the traps' front layers again, over the primitives.
    if (options.showSky)
        DrawSky(editor);
    // The same pass as before the primitives, so a trap's back layer, and the whole of a trap with
    // zorder set, is drawn twice in a frame. The drawing must not rely on running once.
    if (options.showTraps)
        DrawTrapPass(editor, true, refill, visible);
    if (options.showTraps)
        DrawTrapPass(editor, false, refill, visible);
    DrawOverlays(editor, gfx::RECT{clipLeft, clipTop, clipRight, clipBottom});
    // The full viewport has to return before the children are drawn, or windows lying outside the
    // view's area would be cut off.
    SetDeviceViewport(&kept);
    // The view and the editor's windows over the level.
    editor.DrawChildren();
    ++framesDrawn;
}

// The screen is built at the first call and lasts until the program ends, so the pointer and the
// callbacks installed below can rely on it.
EditorScreen& TheEditorScreen()
{
    static EditorScreen screen;
    return screen;
}

// Registers the screen and two callbacks. They capture nothing and fetch the editor and screen
// when called, so they hold no pointer that could go stale.
void InstallEditorScreen()
{
    SetEditorScreen(&TheEditorScreen());
    CurrentGameHooks().convertSelection = [] {
        MapEditor& editor = Editor();
        if (!editor.IsOpen())
            return;
        // The panel is closed before the conversion and opened after it, so the new one is built
        // from the selection as the conversion leaves it.
        editor.CloseObjectPanel(false);
        ConvertSelection(editor);
        TheEditorScreen().OpenSelectionPanel(editor);
    };
    // Rebuilds the panel instead of updating it, and only when the changed object is selected and
    // a panel is already open; a change elsewhere neither opens a panel nor disturbs the present
    // one.
    SetPanelRefresher([](MapObject* object) {
        MapEditor& editor = Editor();
        if (!editor.IsOpen() || !object || !editor.IsSelected(object) || !editor.propsPanel)
            return;
        editor.CloseObjectPanel(false);
        TheEditorScreen().OpenSelectionPanel(editor);
    });
}
