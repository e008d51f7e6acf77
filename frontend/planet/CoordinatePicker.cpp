/*
 * Builds a modal window round a live globe and keeps three number boxes in step with right clicks
 * on it. The constructor places the globe first and the rows over it, then turns the globe to the
 * starting place. A right click goes through the window's own handling, is picked against the
 * globe and is written to the boxes. Data flows one way: typing in a box does not turn the globe.
 * The boxes are read back when Ok is pressed.
 */
#include "frontend/planet/CoordinatePicker.h"

#include "app/LanguageTexts.h"
#include "app/StringUtil.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "gui/ComboBox.h"
#include "gui/EditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/TextButtons.h"
#include "world/GameHooks.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kPickerGlideMs = 1500.0f;
constexpr float kPickerTurnMs = 10.0f;
constexpr float kPickerEyeStep = 0.1f;

void MoveToBody(FlimbsPlanetScene& scene, int body)
{
    scene.currentBody = body;
    // The index is clamped to the bodies the scene holds, so a number past the last body moves to
    // the last one.
    const PlanetScene::Body& b = scene.bodies[size_t(std::clamp(body, 0, int(scene.bodies.size()) - 1))];
    scene.MoveTargetTo(b.centre.x, b.centre.y, b.centre.z, kPickerGlideMs);
}

} // namespace

CoordinatePicker::CoordinatePicker(int planetId, int longitude, int latitude, int elevation)
{
    SetTitle(TranslateText("Set Coordinates").c_str());
    SetSize(500.0f, 500.0f);
    SetPosition(ToVirtualX(100.0f * GetUiScale()), 100.0f);
    containerFlags |= kContainerModal;
    UpdateAbsolutePosition();
    containerFlags |= kContainerWindow;
    UpdateAbsolutePosition();

    PrimContainer* client = Client();
    // The globe fills the client; the rows lie over its top-left corner.
    auto scene = std::make_unique<FlimbsPlanetScene>();
    // The plain pointer is taken before release() empties the unique_ptr; from then on the client
    // holds the globe and scene_ only refers to it.
    scene_ = scene.get();
    client->AddChild(scene.release());
    const FloatPoint inside = client->GetSizeVirtual();
    scene_->SetPosition(0, 0);
    scene_->SetSize(inside.x, inside.y);
    planetId = std::clamp(planetId, 0, 1);
    MoveToBody(*scene_, planetId);
    // The turn takes 10 ms against 1500 ms for the glide, so the place faces the viewer almost at
    // once while the look-at point is still travelling.
    scene_->RotateTo(float(longitude), float(latitude), kPickerTurnMs);

    FlimbsLayoutEngine layout(client);
    layout.SetMargins(DesignUnitsX(10.0f), DesignUnitsY(10.0f), DesignUnitsX(10.0f), DesignUnitsY(10.0f));
    layout.SetSpacing(DesignUnitsX(4.0f), DesignUnitsY(4.0f));
    layout.SetCaptionWidth(DesignUnitsX(80.0f));
    layout.SetControlWidth(DesignUnitsX(90.0f));
    layout.AddCaption(TranslateText("Planet"), "planet_id");
    ComboBox* planet = layout.AddComboBox("planet_id", this);
    planet->AddItem(TranslateText("Planet"), 0);
    planet->AddItem(TranslateText("Moon"), 1);
    planet->SetSelection(planetId, false);
    // Attached after the first selection, so that filling the combo does not start a second glide.
    planet->onChange = &CoordinatePicker::PlanetChanged;
    const struct {
        const char* caption;
        const char* key;
        int value;
    } rows[] = {{"Longitude", "longitude", longitude}, {"Latitude", "latitude", latitude},
                {"Elevation", "elevation", elevation}};
    for (const auto& row : rows) {
        layout.AddCaption(TranslateText(row.caption), row.key);
        EditBox* box = layout.AddEditBox(row.key, StringPrintf("%d", row.value), false);
        box->SetCapacity(256);
    }
    layout.NewRow();
    layout.AddButton(TranslateText("Ok"), "ok_button", -1);
    layout.Finish();
}

void CoordinatePicker::PlanetChanged(Primitive* parent, ComboBox* combo)
{
    (void)parent;
    // A static callback has no picker of its own, so it is recovered from the window that owns the
    // combo; a null combo or another kind of window ends here without effect.
    auto* picker = dynamic_cast<CoordinatePicker*>(combo ? combo->FindOwningWindow() : nullptr);
    if (picker && picker->scene_)
        MoveToBody(*picker->scene_, std::clamp(combo->GetIntValue(), 0, 1));
}

Primitive* CoordinatePicker::OnRightButton(int x, int y, int phase)
{
    Primitive* taker = FlimbsWindow3::OnRightButton(x, y, phase);
    // A click the window does not take leaves the boxes alone.
    if (!taker || !scene_)
        return taker;
    gfx::D3DXVECTOR3 point;
    // A click beside the globe is still taken by the window, but the boxes keep their numbers.
    if (!scene_->Pick(x, y, &point))
        return taker;
    const PlanetScene::LatLongElev place = scene_->PointToLatLongElev(scene_->currentBody, point);
    const struct {
        const char* key;
        float value;
    } fields[] = {{"longitude", place.longitude}, {"latitude", place.latitude}, {"elevation", place.elevation}};
    for (const auto& field : fields)
        if (Primitive* box = FindChild(field.key))
            box->SetIntValue(int(std::lround(field.value)));
    return taker;
}

Primitive* CoordinatePicker::OnWheel(int up)
{
    if (scene_)
        scene_->camera.StepEyeTowardsTarget(up ? kPickerEyeStep : -kPickerEyeStep);
    return this;
}

CoordinatePicker* OpenCoordinatePickerFor(const PlanetPlace& start, std::function<void(const PlanetPlace& picked)> onOk)
{
    auto* picker = new CoordinatePicker(start.planet, start.longitude, start.latitude, start.elevation);
    if (auto* ok = dynamic_cast<Button*>(picker->FindChild("ok_button"))) {
        // The click comes after this function has returned, so the handler keeps its own copy of
        // onOk.
        ok->onClick = [picker, onOk](Primitive*, Button*) {
            // atoi reads an empty or non-numeric box as 0 and stops at the first character that is
            // no digit, so "12x" gives 12.
            const auto number = [picker](const char* key) { return std::atoi(picker->GetChildText(key).c_str()); };
            PlanetPlace picked;
            if (Primitive* planet = picker->FindChild("planet_id"))
                picked.planet = planet->GetIntValue();
            picked.longitude = number("longitude");
            picked.latitude = number("latitude");
            picked.elevation = number("elevation");
            if (onOk)
                onOk(picked);
            // Closed last: the boxes are read and onOk has run while the picker is still open.
            picker->Close();
        };
    }
    OpenWindow(picker, true);
    return picker;
}
