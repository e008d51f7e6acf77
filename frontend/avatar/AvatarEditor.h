#pragma once
// The avatar editor window: category tabs, the part grid of the current category and
// colour, the colour picker, a preview box with the six layers drawn in its centre, a pad of
// eight editing buttons (the same as the arrow, comma, period, equals and minus keys; Shift
// for all movable layers at once, Control for steps of ten) and "Save and Apply",
// "Publish", "Back", "Reset".
#include "frontend/avatar/AvatarLayers.h"
#include "frontend/avatar/AvatarUpload.h"
#include "gui/CheckBox.h"
#include "gui/FlimbsWindow3.h"

#include <functional>
#include <string>

class FlimbGroupPicker;
class SimpleLabel;
class ThumbnailViewer;

// DirectInput codes of the editing keys.
enum AvatarEditKey : int {
    kAvatarKeyUp = 200,
    kAvatarKeyDown = 208,
    kAvatarKeyLeft = 203,
    kAvatarKeyRight = 205,
    kAvatarKeyComma = 51,
    kAvatarKeyPeriod = 52,
    kAvatarKeyEquals = 13,
    kAvatarKeyMinus = 12,
};

// One category tab: its icon over the backing image while checked. A left press checks an
// unchecked tab; a checked tab ignores presses.
class AvatarTab : public CheckBox {
public:
    AvatarTab(int category, std::function<void(int)> onPicked);
    ~AvatarTab() override;

    Primitive* OnLeftButton(int x, int y, int phase) override;
    void Draw() override;
    bool GetSize(float* width, float* height) override;
    int Category() const { return category_; }

private:
    int category_;
    std::function<void(int)> onPicked_;
    AnimSurface* icon_ = nullptr;
    AnimSurface* backing_ = nullptr;
};

class AvatarEditor : public FlimbsWindow3a {
public:
    static constexpr const char* kName = "AVATAR_EDITOR";
    static constexpr int kStartCategory = kAvatarEyes;

    AvatarEditor();
    ~AvatarEditor() override;

    // Pressed editing keys (Shift and Control as the keyboard holds them).
    int OnKey(int value, int code, bool shift, IInputDevice& device) override;
    // The window, then the layers about the preview box's centre.
    void Draw() override;

    // One editing key: moves, turns or scales the current layer (every layer but the
    // background while shiftHeld; nothing for the background). Offsets stay within half the
    // preview box, the scale within 0.3 .. 1.0.
    void ApplyKey(int key, bool control, bool shiftHeld);
    void ResetLayers();
    // The tab of the category checked, the others cleared; the part list refilled; the
    // colour picker shown except for backgrounds.
    void SelectCategory(int category);
    void SetColour(int colour);
    // The part images of the current category and colour (backgrounds: every one; hair:
    // the no-hair part last).
    void FillPartList();
    // The current layer takes the picked part (the no-hair part empties it).
    void ApplySelectedPart(const std::string& path);

    // Reads an avatar file into the layers; the path is kept for the next save either way.
    bool LoadAvatarFile(const std::string& path);
    // Saves (numbering a new avatar); a failure is shown as "Error". False when it failed.
    bool SaveAvatar();
    // "Save and Apply": saved, then closed. "Publish": saved, then the upload hook.
    void SaveAndApply();
    void Publish();

    AvatarLayers& Layers() { return layers_; }
    int Category() const { return category_; }
    int Colour() const { return colour_; }
    const std::string& AvatarPath() const { return path_; }
    ThumbnailViewer* PartList() const { return partList_; }
    FlimbGroupPicker* ColourPicker() const { return colourPicker_; }
    Primitive* PreviewBox() const { return previewBox_; }
    AvatarTab* Tab(int category) const;

    // The upload behind "Publish" (the site upload unless replaced); the request it gets
    // saves the avatar once the account is known to be valid.
    std::function<AvatarUploadStatus(const AvatarUploadRequest&)> uploadHook;

private:
    void BuildLayout();
    void BuildControlPad(PrimContainer* content, float x, float y);
    void BuildTextButtons(PrimContainer* content, float x, float y, float width);

    AvatarLayers layers_;
    int colour_ = 0;
    int category_ = kAvatarBody;
    std::string path_;
    ThumbnailViewer* partList_ = nullptr;
    FlimbGroupPicker* colourPicker_ = nullptr;
    SimpleLabel* colourCaption_ = nullptr;
    Primitive* previewBox_ = nullptr;
    PrimContainer* tabs_ = nullptr;
};

// The start avatar's part images (prefix "Graphics\Avatar\"), layer order.
const char* const* AvatarStartParts();
