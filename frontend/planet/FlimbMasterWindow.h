#pragma once
// The window beside the globe for one chosen FlimbMaster: its portrait (a silhouette while
// locked), its name ("Unknown" while locked), the door to the training, the zoom button,
// and a "Video" button (replays of the films seen) or, for a user-made boss, "Delete". A
// callout line runs from the title to the boss's marker while the marker faces the viewer.
// Also the speakers' bubble and the "Which video?" prompt.
#include "gui/FlimbsWindow3.h"
#include "gui/VoiceBubble.h"
#include "modes/SuperNovaPrompt.h"

#include <string>

struct FlimbMasterEntry;
class AnimateSize;
class FlimbsDoor;
class FlimbsToolTip;
class FlimbsPlanetScene;
class GraphicButton;
class IconButton;
class PlanetLedgerLine;
class PrimContainer;
class Label;
class SimpleLabel;

class FlimbMasterWindow : public FlimbsWindow3 {
public:
    static constexpr const char* kWindowName = "FlimbMasterWindow";
    static constexpr const char* kDefaultPortrait = "Graphics\\default.png";
    static constexpr const char* kPlanetFolder = "Graphics\\Menu\\Planet\\";
    static constexpr const char* kDoorFolder = "Graphics\\Menu\\FlimbsDoor\\";
    static constexpr int kDoorFrames = 9;
    static constexpr float kPortraitPixels = 108.0f;
    static constexpr uint32_t kGlobeMs = 1500;
    static constexpr uint32_t kCollapseMs = 1500;

    explicit FlimbMasterWindow(const FlimbMasterEntry* level);
    ~FlimbMasterWindow() override;

    // Title and portrait by the player's progress (or "god" at 1).
    void SetPortrait();
    void PointGlobeAtLevel();
    // Shows the callout on the marker while it is in view, hides it otherwise.
    void UpdateCalloutLine();
    // The window's layout, then the callout starts at the title's right end.
    void UpdateAbsolutePosition() override;
    bool GetSize(float* width, float* height) override;
    // 1: the avatar panel folds to width 0, its buttons stop taking the mouse and the rows
    // under the portrait leave the window; 0: back.
    void SetCollapsed(int state);
    void PlayIntro();
    void PlayOutro();
    void OpenReplayPrompt();

    const FlimbMasterEntry* Level() const { return level_; }
    bool Unlocked() const { return unlocked_; }
    GraphicButton* Portrait() const { return portrait_; }
    GraphicButton* ZoomButton() const { return zoomButton_; }
    // The "Video" or "Delete" button, or null.
    IconButton* ActionButton() const { return actionButton_; }
    FlimbsDoor* Door() const { return door_; }
    PlanetLedgerLine* CalloutLine() const { return calloutLine_; }
    PrimContainer* AvatarPanel() const { return avatarPanel_; }
    AnimateSize* SizeAnimation() const { return sizeAnimation_; }
    FlimbsToolTip* ToolTips() const { return toolTip_; }
    float BuiltWidth() const { return builtWidth_; }

private:
    void PlayFilm(const std::string& file);
    void RefreshTips();

    PrimContainer* avatarPanel_ = nullptr;
    PlanetLedgerLine* calloutLine_ = nullptr;
    FlimbsPlanetScene* scene_ = nullptr;
    const FlimbMasterEntry* level_;
    GraphicButton* zoomButton_ = nullptr;
    GraphicButton* portrait_ = nullptr;
    AnimateSize* sizeAnimation_ = nullptr;
    float builtWidth_ = 0.0f;
    float collapsedWidth_ = 0.0f;
    IconButton* actionButton_ = nullptr;
    FlimbsDoor* door_ = nullptr;
    bool unlocked_ = false;
    FlimbsToolTip* toolTip_ = nullptr;
};

// A speaker's bubble with black text centred in it, in the type and size of the other
// speech bubbles, wrapped into lines beyond a width.
class FlimbMasterVoiceBubble : public VoiceBubble2 {
public:
    // Design pixels: the widest the text runs before it wraps.
    static constexpr float kTextWidth = 320.0f;

    FlimbMasterVoiceBubble();
    void SetText(const std::string& text) override;
    std::string GetText() override;
    Label* TextLabel() const { return label_; }

private:
    Label* label_;
};

// "Which video?": Intro or Outro of the FlimbMaster.
class ChooseReplayPrompt : public SuperNovaWindow {
public:
    explicit ChooseReplayPrompt(FlimbMasterWindow* owner);
    Button* IntroButton() const { return intro_; }
    Button* OutroButton() const { return outro_; }

private:
    Button* intro_ = nullptr;
    Button* outro_ = nullptr;
};
