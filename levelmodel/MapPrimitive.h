#pragma once
// A placed primitive: one image with a position, scale, rotation, tint and alpha, and the
// settings that decide how it is stamped into the landscape when the level loads.
#include "game/LevelObjectReads.h"
#include "levelmodel/MapObject.h"
#include "traps/PrimitiveRecord.h"

#include <string>

class AnimSurface;

class MapPrimitive : public MapObject, public PrimitiveValues {
public:
    MapPrimitive();
    // Also takes the named image from the image cache.
    explicit MapPrimitive(const std::string& imageName);
    // A primitive read from a level: its id and fields (its image is not taken).
    explicit MapPrimitive(const ReadLevelPrimitive& read);
    ~MapPrimitive() override;

    int GetKind() const override { return kMapPrimitive; }
    void SetPosition(int x, int y) override;
    void MoveTo(int x, int y) override { SetPosition(x, y); }
    // The position rounded to the nearest whole numbers (halves to even).
    void GetPosition(int& x, int& y) const override;
    void SetPositionF(float x, float y) override;
    void GetPositionF(float& x, float& y) const override;
    // "File: " and the file name after its last backslash.
    std::string GetLabel() const override;
    gfx::RECT GetBounds() const override;
    int GetZOrder() const override { return mapOrder; }
    int GetRotation() const override { return NearestInt(rotation); }
    void SetRotation(int degrees) override { rotation = static_cast<float>(NormaliseRotation(degrees)); }
    void GetScale(float& sx, float& sy) const override;
    void SetScale(float sx, float sy) override;
    std::unique_ptr<MapObject> Duplicate(bool keepId) const override;
    // The base, then the image again from the file name.
    void LoadState(const std::string& xml) override;
    uint32_t GetTint() const override { return tint; }
    void SetTint(uint32_t rgb) override { tint = rgb; }
    uint8_t GetAlpha() const override { return static_cast<uint8_t>(alpha); }
    void SetAlpha(uint8_t value) override { alpha = value; }
    // The panel "Terrain ID: <id>" (levelmodel/MapPrimitivePanel.cpp); the caller owns it.
    Primitive* BuildPropertiesPanel() override;
    // Takes the controls of a "Terrain ID" panel that the user changed; false for any other.
    bool ApplyConfigProps(Primitive* panel) override;
    void WriteProps(xmlNode* element) const override;
    // The level defaults' first primitive stands in for missing defaults.
    void ReadProps(xmlNode* element, xmlNode* defaults) override;

    // Takes the image of the name from the image cache (the name becomes fileName when
    // given); its hot spot at its centre. A name outside the game's graphics gives no image
    // (with a log line); the name is kept.
    void SetImage(const std::string& name);
    // The "sizeup" buttons: the panel's two scale boxes times the factor, applied at once.
    static void ScalePanelFields(Primitive* control, float factor);
    AnimSurface* Image() const { return image_; }
    // The image's size times |scale|, truncated.
    void GetScaledSize(int& w, int& h) const;

private:
    AnimSurface* image_ = nullptr; // one image-cache reference
};

// The placed primitive's values as a plain record, and back (the image stays as it is).
PrimitiveRecord RecordOf(const MapPrimitive& placed);
void AssignRecord(MapPrimitive& placed, const PrimitiveRecord& record);
// Appends a primitive element's children after its "objectID": the values, the file name
// given and the file's CRC.
void WritePrimitiveChildren(xmlNode* element, const PrimitiveRecord& values, const std::string& file);
