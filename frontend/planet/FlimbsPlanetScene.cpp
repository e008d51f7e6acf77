/*
 * Builds a globe and its moon and puts a marker on each level of the chosen set whose point and
 * fragment thresholds the player's totals reach. The hit test records the level under the mouse,
 * and the cursor and the click handler read that record instead of picking again. Focusing a level
 * starts a turn, a zoom and a target move together, and the frame update fades the markers with
 * the field of view. Markers point into the global level list, so RefreshMarkers must run again
 * after that list or levelSet changes.
 */
#include "frontend/planet/FlimbsPlanetScene.h"

#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/GuiClock.h"
#include "media/DXManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGlobePi = 3.14159265358979f;
constexpr float kGlobeHalfPi = kGlobePi / 2;
constexpr float kGlobeDeg = kGlobePi / 180.0f;
constexpr float kMarkerHoverDistance = 0.1f;

gfx::D3DXVECTOR3 UnitOr(const gfx::D3DXVECTOR3& v, const gfx::D3DXVECTOR3& fallback)
{
    const float length = gfx::D3DXVec3Length(&v);
    // The negated comparison also catches a NaN length, so degenerate and non-finite vectors both
    // give the fallback.
    if (!(length > 1.0e-6f) || !std::isfinite(length))
        return fallback;
    return v * (1.0f / length);
}

} // namespace

FlimbsPlanetScene::FlimbsPlanetScene()
{
    gfx::Device* device = DXManager::GetDevice();
    gfx::D3DXMATRIX turn;
    gfx::D3DXMatrixRotationX(&turn, kGlobeHalfPi);
    Body& planet = bodies[0];
    planet = Body{{0, 0, 0}, nullptr, 1.0f, 1.0f, 0.75f};
    if (auto mesh = AnimatedMesh::LoadFromFile("Graphics\\Models\\planet.x", device)) {
        mesh->SetWorldMatrix(turn);
        mesh->SetClosedBody(gfx::D3DCULL_CW); // the globes' outside faces wind counter-clockwise on screen
        planet.mesh = AdoptMesh(std::move(mesh));
    }
    Body& moon = bodies[1];
    moon = Body{{0, 4.0f, 0}, nullptr, 1.8f, 0.4f, 0.4f};
    if (auto mesh = AnimatedMesh::LoadFromFile("Graphics\\Models\\moon.x", device)) {
        gfx::D3DXMATRIX scale, move;
        gfx::D3DXMatrixScaling(&scale, 0.75f, 0.75f, 0.75f);
        gfx::D3DXMatrixTranslation(&move, moon.centre.x, moon.centre.y, moon.centre.z);
        // Vectors multiply from the left, so this shrinks, turns, then moves. With the move first,
        // the offset would be scaled and turned too.
        mesh->SetWorldMatrix(scale * turn * move);
        mesh->SetClosedBody(gfx::D3DCULL_CW);
        moon.mesh = AdoptMesh(std::move(mesh));
    }
    markerMesh_ = AnimatedMesh::LoadFromFile("Graphics\\Models\\marker_completed.x", device);
    // Runs after the marker model is loaded, since each marker refers to that one mesh. levelSet
    // is still 0 here.
    RefreshMarkers();
    SetZoom(1.0f, 1.0f, 0);
    focusedLevel = nullptr;
    WriteLog("PlanetScene ok\n");
}

// The scene's mesh list holds plain pointers to the markers' meshes, so they leave it before the
// members that own them are destroyed.
FlimbsPlanetScene::~FlimbsPlanetScene() { RemoveMarkers(); }

void FlimbsPlanetScene::RemoveMarkers()
{
    for (Marker& m : markers_)
        RemoveMesh(m.mesh.get());
    markers_.clear();
}

void FlimbsPlanetScene::RefreshMarkers()
{
    RemoveMarkers();
    const SingleplayerTotals totals = CurrentProfile().LoadSingleplayerTotals();
    for (const auto& entry : FlimbMasterLevelList::Global().Entries()) {
        const FlimbMasterEntry& e = *entry;
        // A total equal to the threshold is enough: minPoints 50 opens at 50 points.
        if (uint8_t(e.fromUserLevels ? 1 : 0) != levelSet || e.minPoints > totals.pointsTotal
            || e.minFragments > totals.medallionTotal)
            continue;
        Marker m;
        m.level = &e;
        m.position = LatLongElevToPoint(e.planetId, float(e.longitude), float(e.latitude), float(e.elevation));
        m.mesh = std::make_unique<AnimatedMeshReference>(markerMesh_.get());
        gfx::D3DXMATRIX rx, ry, rz, move;
        gfx::D3DXMatrixRotationX(&rx, kGlobeHalfPi);
        // After the first turn the model's Y axis points along Z, the pole. Tilting by 90 minus
        // the latitude and then turning by the longitude aims it outward: latitude 30 tilts it 60
        // degrees.
        gfx::D3DXMatrixRotationY(&ry, kGlobeHalfPi - float(e.latitude) * kGlobeDeg);
        gfx::D3DXMatrixRotationZ(&rz, float(e.longitude) * kGlobeDeg);
        gfx::D3DXMatrixTranslation(&move, m.position.x, m.position.y, m.position.z);
        m.mesh->SetWorldMatrix(rx * ry * rz * move);
        if (markerMesh_)
            AddMesh(m.mesh.get());
        markers_.push_back(std::move(m));
    }
    // The previous focus or hover may name a level that no longer has a marker.
    focusedLevel = nullptr;
    hoveredLevel = nullptr;
}

const gfx::D3DXVECTOR3* FlimbsPlanetScene::MarkerPosition(const FlimbMasterEntry* level) const
{
    for (const Marker& m : markers_)
        if (m.level == level)
            return &m.position;
    return nullptr;
}

void FlimbsPlanetScene::FocusLevel(const FlimbMasterEntry* level)
{
    if (!level)
        return;
    // Aims 18 degrees of longitude and 15 of latitude short of the level, so it sits off the
    // centre of the view.
    RotateTo(float(level->longitude) - 18.0f, float(level->latitude) - 15.0f, 1500.0f);
    SetZoom(0.0f, 1500.0f, level->planetId);
    const float lat = float(level->latitude) * kGlobeDeg, lon = float(level->longitude) * kGlobeDeg;
    const gfx::D3DXVECTOR3 p =
        gfx::D3DXVECTOR3(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat))
        * (float(level->elevation) / 1000.0f);
    const Body& body = BodyAt(level->planetId);
    const float s = body.focusOffsetScale;
    const gfx::D3DXVECTOR3 z(0, 0, 1);
    gfx::D3DXVECTOR3 zp, pa;
    gfx::D3DXVec3Cross(&zp, &z, &p);
    // At a pole (or the centre) Z x p vanishes: the east of the level's longitude stands in.
    const gfx::D3DXVECTOR3 a = UnitOr(zp, gfx::D3DXVECTOR3(-std::sin(lon), std::cos(lon), 0)) * (0.4f * s);
    // The two offsets are local east and north. At latitude 0, longitude 0, p lies along X, a
    // along Y and b along Z, so the target moves diagonally by 0.4 times the body's scale on each
    // axis.
    gfx::D3DXVec3Cross(&pa, &p, &a);
    const gfx::D3DXVECTOR3 b = UnitOr(pa, gfx::D3DXVECTOR3(0, 0, 1)) * (0.4f * s);
    const gfx::D3DXVECTOR3 goal = body.centre + b + a;
    MoveTargetTo(goal.x, goal.y, goal.z, 1500.0f);
    focusedLevel = level;
}

void FlimbsPlanetScene::SetZoom(float zoom, float duration, int body)
{
    PlanetScene::SetZoom(zoom, duration, body);
    // FocusLevel zooms to 0 and so passes this by; only a zoom of exactly 1 drops the focus.
    if (zoom == 1.0f)
        focusedLevel = nullptr;
}

uint8_t FlimbsPlanetScene::MarkerAlpha() const
{
    constexpr double kQuarter = 3.14159265358979323846 / 4, kEighth = 3.14159265358979323846 / 8;
    // Maps the angle linearly: pi/8 gives 0, pi/4 gives 1, and 3*pi/16 gives 0.5, which rounds to
    // alpha 128.
    const double f = (double(zoomDivisor) * double(fovAnim.value) - kQuarter) / kEighth + 1.0;
    if (!(f >= 0.0))
        return 0;
    if (f > 1.0)
        return 255;
    return uint8_t(std::lround(f * 255.0));
}

Primitive* FlimbsPlanetScene::HitTest(int x, int y)
{
    Primitive* answer = PlanetScene::HitTest(x, y);
    // Cleared before the early returns, so a miss or a non-interactive globe leaves no stale hover
    // for the cursor or a click.
    hoveredLevel = nullptr;
    if (!interactive)
        return answer;
    gfx::D3DXVECTOR3 point;
    if (!Pick(x, y, &point))
        return answer;
    for (const Marker& m : markers_) {
        const gfx::D3DXVECTOR3 d = m.position - point;
        // The first marker in list order within range wins, even if a later one is nearer.
        if (gfx::D3DXVec3Length(&d) < kMarkerHoverDistance) {
            hoveredLevel = m.level;
            break;
        }
    }
    return answer;
}

std::string FlimbsPlanetScene::GetCursorName()
{
    return hoveredLevel ? "highlight" : PlanetScene::GetCursorName();
}

Primitive* FlimbsPlanetScene::OnLeftButton(int x, int y, int phase)
{
    if (!interactive)
        return nullptr;
    if (phase == kPhaseDown && hoveredLevel && onLevelClicked)
        onLevelClicked(hoveredLevel);
    // The press on a marker also grabs the globe, as any press on it does.
    return PlanetScene::OnLeftButton(x, y, phase);
}

void FlimbsPlanetScene::Update()
{
    PlanetScene::Update();
    // The markers share this mesh, so its animation advances once per frame, not once per marker.
    if (markerMesh_)
        markerMesh_->Update(float(GuiFrameElapsed()));
    const uint8_t alpha = MarkerAlpha();
    for (Marker& m : markers_)
        m.mesh->SetAlpha(alpha);
}
