/*
 * Switches a full-size globe on and off over the editor's "MOUSEPORT" child, turned to a given
 * place with a marker on it. ToggleEditorPlanetReference removes the panel if it is there and
 * otherwise builds it, and the install function puts that toggle into the game hooks. The panel's
 * name in the view is the only record that it is shown. The HUD is hidden while it stands, so
 * removal should go through TakeDownEditorPlanetReference, which shows the HUD again.
 */
#include "editor/PlanetReference.h"

#include "app/Log.h"
#include "editor/LevelEditorHUD.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "levelmodel/EditorServices.h"
#include "levelmodel/MapEditor.h"
#include "media/AnimatedMesh.h"
#include "media/DXManager.h"

#include <algorithm>
#include <memory>

namespace {

constexpr float kFullSize = 1000.0f;
constexpr float kTurnMs = 10.0f;
constexpr float kRadiansPerDegree = 3.14159265358979f / 180.0f;
constexpr float kPlanetQuarterTurn = 3.14159265358979f / 2.0f;
// No level set: the scene lists none of the campaign's markers, only the place's own.
constexpr uint8_t kNoLevelSet = 0xFF;

// The marker standing on the globe at the place, upright as the campaign's are.
std::unique_ptr<IMesh3d> PlaceMarker(const PlanetScene& scene, const PlanetPlace& place)
{
    // A model that does not load gives null, and the globe is then shown without its marker.
    std::unique_ptr<AnimatedMesh> mesh =
        AnimatedMesh::LoadFromFile("Graphics\\Models\\marker_completed.x", DXManager::GetDevice());
    if (!mesh) {
        WriteLog("Planet preview: the marker model cannot be loaded\n");
        return nullptr;
    }
    const gfx::D3DXVECTOR3 at = scene.LatLongElevToPoint(place.planet, float(place.longitude),
                                                         float(place.latitude), float(place.elevation));
    gfx::D3DXMATRIX rx, ry, rz, move;
    gfx::D3DXMatrixRotationX(&rx, kPlanetQuarterTurn);
    // The tilt shrinks as the latitude grows: latitude 0 gives a quarter turn, and latitude 90
    // gives none.
    gfx::D3DXMatrixRotationY(&ry, kPlanetQuarterTurn - float(place.latitude) * kRadiansPerDegree);
    gfx::D3DXMatrixRotationZ(&rz, float(place.longitude) * kRadiansPerDegree);
    gfx::D3DXMatrixTranslation(&move, at.x, at.y, at.z);
    // D3DX matrices apply from left to right, so the marker is turned about its own origin first
    // and then moved; moving it earlier would swing it around the scene's origin.
    mesh->SetWorldMatrix(rx * ry * rz * move);
    return mesh;
}

// Null when the editor is closed or has no such container, so callers must test it.
PrimContainer* EditorView()
{
    MapEditor& editor = Editor();
    return editor.IsOpen() ? dynamic_cast<PrimContainer*>(editor.FindChild("MOUSEPORT")) : nullptr;
}

void ShowEditorHud(MapEditor& editor, bool shown)
{
    if (Primitive* hud = editor.FindChild(LevelEditorHUD::kName))
        hud->visible = shown ? 1 : 0;
}

} // namespace

// Returns whether a panel was there to remove, which the toggle uses to choose between hiding and
// showing.
bool TakeDownEditorPlanetReference(MapEditor& editor)
{
    auto* view = dynamic_cast<PrimContainer*>(editor.FindChild("MOUSEPORT"));
    Primitive* shown = view ? view->FindChild(kPlanetReferenceName) : nullptr;
    if (!shown)
        return false;
    view->RemoveChild(shown, true);
    ShowEditorHud(editor, true);
    return true;
}

PrimContainer* FindEditorPlanetReference()
{
    PrimContainer* view = EditorView();
    return view ? dynamic_cast<PrimContainer*>(view->FindChild(kPlanetReferenceName)) : nullptr;
}

// True both when the globe appears and when it goes; false means that there is no editor view.
bool ToggleEditorPlanetReference(const PlanetPlace& place)
{
    PrimContainer* view = EditorView();
    if (!view)
        return false;
    if (TakeDownEditorPlanetReference(Editor()))
        return true;
    PlanetPlace at = place;
    // The number indexes the scene's bodies below, so it is forced into range: -1 becomes 0 and 5
    // becomes 1.
    at.planet = std::clamp(at.planet, 0, 1);
    auto panel = std::make_unique<PrimContainer>();
    panel->SetName(kPlanetReferenceName);
    panel->SetPosition(0.0f, 0.0f);
    panel->SetSize(kFullSize, kFullSize);
    auto scene = std::make_unique<FlimbsPlanetScene>();
    // Set before RefreshMarkers, so that the refresh already works with this level set.
    scene->levelSet = kNoLevelSet;
    scene->RefreshMarkers();
    scene->SetPosition(0.0f, 0.0f);
    scene->SetSize(kFullSize, kFullSize);
    const PlanetScene::Body& body = scene->bodies[size_t(at.planet)];
    scene->currentBody = at.planet;
    scene->MoveTargetTo(body.centre.x, body.centre.y, body.centre.z, 0.0f);
    scene->RotateTo(float(at.longitude), float(at.latitude), kTurnMs);
    if (std::unique_ptr<IMesh3d> marker = PlaceMarker(*scene, at))
        scene->AdoptMesh(std::move(marker));
    // Each release hands the object to its new parent, so the scene pointer must not be used after
    // this.
    panel->AddChild(scene.release());
    view->AddChild(panel.release());
    ShowEditorHud(Editor(), false);
    WriteLog("Planet preview: planet %d, longitude %d, latitude %d, elevation %d\n", at.planet, at.longitude,
             at.latitude, at.elevation);
    return true;
}

void InstallEditorPlanetReference() { CurrentGameHooks().togglePlanetReference = ToggleEditorPlanetReference; }
