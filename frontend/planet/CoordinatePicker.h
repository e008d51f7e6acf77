#pragma once
// The "Set Coordinates" dialog: a campaign globe fills the window; a right click on the
// globe (pressed, held or released) writes the place under the cursor into the
// "longitude", "latitude" and "elevation" boxes; "planet_id" switches between the planet
// and the moon; the wheel moves the eye in and out. The caller gives "ok_button" its
// click and reads the boxes back by name.

#include "gui/FlimbsWindow3.h"

#include <functional>

struct PlanetPlace;

class ComboBox;
class FlimbsPlanetScene;

class CoordinatePicker : public FlimbsWindow3 {
public:
    // Whole numbers, as a FlimbMaster level records them.
    CoordinatePicker(int planetId, int longitude, int latitude, int elevation);

    Primitive* OnRightButton(int x, int y, int phase) override;
    // Any upward turn moves the eye a tenth of the way to the look-at point, else a tenth away.
    Primitive* OnWheel(int up) override;

    FlimbsPlanetScene* Scene() const { return scene_; }

private:
    // The combo's change: the globe turns to the chosen body.
    static void PlanetChanged(Primitive* parent, ComboBox* combo);

    FlimbsPlanetScene* scene_ = nullptr; // a child of the client
};

// Opens a picker at the place given; its "ok_button" hands the boxes' place to onOk and
// closes the picker (the editor's FlimbMaster panel reaches it through the game hooks).
CoordinatePicker* OpenCoordinatePickerFor(const PlanetPlace& start, std::function<void(const PlanetPlace& picked)> onOk);
