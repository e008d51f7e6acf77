/*
 * Holds the editor's switches as plain data, with defaults that stand until a stored file is read
 * over them. The level resize code reads and updates the resize modes and the copy switch here
 * too.
 */
#pragma once
// The level editor's display and editing switches, kept between runs in
// "Cache\Settings\editor.cfg".
#include <cstdint>
#include <string>

struct EditorOptions {
    static constexpr int32_t kDefaultGrid = 16;
    static constexpr int32_t kMinGrid = 1;
    static constexpr int32_t kMaxGrid = 256;

    bool showZOrder = true;
    bool showMetalPrims = false;
    bool showHotspots = false;
    bool showSky = true;
    bool showTraps = true;
    bool showPrims = true;
    bool enableGrid = false;
    bool snapGrid = false;
    int32_t gridResolution = kDefaultGrid;
    bool multiselectTraps = true;
    bool multiselectPrims = true;
    bool showAxis = false;
    bool stackPixel = true;
    bool trapGuides = true;

    // On a resize, 1 moves the objects by half the change, 2 by all of it, and other values not at
    // all.
    int32_t xResizeMode = 1;
    int32_t yResizeMode = 1;
    bool copyAllGroups = false;
    std::string primitiveFolder = "Graphics\\primitives";
};

// A grid spacing kept within 1..256.
int32_t ClampGridResolution(int32_t value);
