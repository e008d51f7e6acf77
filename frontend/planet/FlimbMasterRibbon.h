#pragma once
// The strip of FlimbMaster portraits under the globe: framed portraits (silhouettes while
// locked) with a mirror image under each, magnified near the pointer like a dock, faded at
// the ends and scrolled by whole portraits with two arrows when there are more than eleven.
#include "gui/Button.h"
#include "gui/PrimContainer.h"
#include "gui/Transforms.h"
#include "world/Timers.h"

#include <vector>

struct FlimbMasterEntry;
class AnimSurface;
class FlimbsToolTip;
class GraphicButton;

class FlimbMasterRibbonButton : public Button {
public:
    static constexpr const char* kFrameImage = "Graphics\\Menu\\Planet\\ribbon-button-frame.png";

    explicit FlimbMasterRibbonButton(const FlimbMasterEntry* level);
    ~FlimbMasterRibbonButton() override;

    // Portrait and pulse by the player's progress.
    void Refresh();
    // k: the size relative to the full size.
    void SetScaleFactor(float k);
    float ScaleFactor() const { return scaleFactor_; }
    // Stores the alpha.
    uint8_t SetFlag(uint8_t value, int recursive) override;
    bool GetSize(float* width, float* height) override;
    void Update() override;
    void Draw() override;

    // The two reflections' alphas for a button alpha: the portrait's, the frame's.
    static int PortraitReflectionAlpha(uint8_t alpha);
    static int FrameReflectionAlpha(uint8_t alpha);

    const FlimbMasterEntry* Level() const { return level_; }
    uint8_t Alpha() const { return alpha_; }
    bool Unlocked() const { return unlocked_; }
    const PingPongCounter& Pulse() const { return pulse_; }
    const AnimSurface* PortraitImage() const { return portrait_; }

private:
    AnimSurface* frame_ = nullptr;
    AnimSurface* portrait_ = nullptr;
    const FlimbMasterEntry* level_;
    uint8_t alpha_ = 255;
    PingPongCounter pulse_;
    float scaleFactor_ = 1.0f;
    bool unlocked_ = false;
};

class FlimbMasterRibbon : public PrimContainer {
public:
    static constexpr int kMaxVisible = 11;
    static constexpr float kFarScale = 0.6f;
    static constexpr uint32_t kScrollMs = 500;

    // The global level list's bosses.
    FlimbMasterRibbon();
    // Those of the given records, in order: not user-made, and not hidden unless open.
    explicit FlimbMasterRibbon(const std::vector<const FlimbMasterEntry*>& levels);

    // By one portrait (+1 right, -1 left) inside the scroll range.
    void ScrollBy(int step);
    void RefreshButtons();
    void Update() override;
    Primitive* HitTest(int x, int y) override;
    bool GetSize(float* width, float* height) override;
    // The dock layout at the pointer's position.
    void UpdateAbsolutePosition() override;

    const std::vector<FlimbMasterRibbonButton*>& Buttons() const { return buttons_; }
    int VisibleCount() const { return visibleCount_; }
    float ScrollPosition() const { return scrollPosition_; }
    float ScrollTarget() const { return scrollTarget_; }
    float ButtonWidth() const { return buttonWidth_; }
    GraphicButton* LeftArrow() const { return leftArrow_; }
    GraphicButton* RightArrow() const { return rightArrow_; }
    // Each portrait's tip: its FlimbMaster's name, "Unknown" while locked.
    FlimbsToolTip* ToolTips() const { return toolTip_; }
    // The dock layout for a pointer at (mx, my), screen thousandths.
    void LayoutAt(float mx, float my);
    // The nominal centre (thousandths) of button i at the present scroll position.
    float NominalCentre(size_t i) const;

private:
    float HalfVisible() const { return float(visibleCount_) / 2.0f; }
    void RefreshTips();

    std::vector<FlimbMasterRibbonButton*> buttons_;
    int count_ = 0;
    float scrollPosition_ = 0.0f;
    float scrollTarget_ = 0.0f;
    float spare_ = 2.5f;
    AcceleratedTransform scroll_;
    float buttonWidth_ = 0.0f;
    int visibleCount_ = 0;
    float rowY_ = 0.0f;
    GraphicButton* leftArrow_ = nullptr;
    GraphicButton* rightArrow_ = nullptr;
    bool laying_ = false;
    FlimbsToolTip* toolTip_ = nullptr;
};
