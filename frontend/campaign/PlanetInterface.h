#pragma once
// The campaign's main screen: the globe with a marker per opened FlimbMaster, the top bar,
// the player's and the president's windows, the FlimbMaster ribbon and, on demand, the
// user-made FlimbMasters. View 0 is the planet; view 1 the training with one FlimbMaster,
// whose map (built on a loader thread) covers the globe while the side panels slide away.
#include "gui/PrimContainer.h"
#include "gui/UiScale.h"

#include <functional>
#include <string>

struct FlimbMasterEntry;
struct FramePieces;
class AnimatePosition;
class AvatarWindow;
class FlimbMasterMap;
class FlimbMasterRibbon;
class FlimbMasterVoiceBubble;
class FlimbMasterWindow;
class FlimbsToolTip;
class FlimbsPlanetScene;
class GraphicButton;
class PresidentWindow;
class StandardGuiLoader;

class PlanetInterface : public PrimContainer {
public:
    static constexpr const char* kWindowName = "PlanetInterface";
    static constexpr const char* kFolder = "Graphics\\Menu\\Planet\\";
    static constexpr const char* kMusic = "planet01";
    static constexpr float kMusicVolume = 0.65f;
    static constexpr uint32_t kSlideMs = 1500;
    static constexpr uint32_t kFadeInMs = 500;
    static constexpr uint32_t kFadeOutMs = 200;

    // Builds the whole screen (also on a loader thread); logs "Worldmap loaded".
    PlanetInterface();
    ~PlanetInterface() override;

    // 0 the planet, 1 the training with the FlimbMaster of the open FlimbMaster window;
    // other values do nothing.
    void SetView(int mode);
    PresidentWindow* ShowPresident();
    // Null hides the bubble.
    void ShowFlimbMasterSpeech(const char* text);

    void Update() override;
    int OnKey(int value, int code, bool shift, IInputDevice& device) override;
    Primitive* OnLeftButton(int x, int y, int phase) override;

    // The loader's built map is handed over; the training view follows unless an intro
    // still plays.
    void TakeLoadedMap(StandardGuiLoader* loader);
    void OnIntroCutsceneDone();
    void OnTrainingPanelArrived();
    // The map's selection changed: its boss says what it has to say about the node (the
    // bubble goes when there is nothing). Messages of a map already leaving are dropped.
    void OnMapMessage(FlimbMasterMap* map);
    // Flips between the official and the user-made FlimbMasters; the check box follows.
    void ToggleUserMade();

    int View() const { return view_; }
    bool MapLoadPending() const { return mapLoadPending_; }
    bool ReadyForMap() const { return readyForMap_; }
    Primitive* Map() const { return map_; }
    FlimbsPlanetScene* Scene() const { return scene_; }
    AvatarWindow* Avatar() const { return avatar_; }
    FlimbMasterRibbon* Ribbon() const { return ribbon_; }
    PrimContainer* TopBar() const { return topBar_; }
    // The tips of the exit, back and user-made controls.
    FlimbsToolTip* ToolTips() const { return toolTip_; }
    // The FlimbMaster window of the training view while it is open, else null.
    FlimbMasterWindow* TrainingWindow() const;
    FlimbMasterVoiceBubble* SpeechBubble() const { return speech_; }
    // The record's globe marker on the screen (pixels); the screen centre when unseen.
    IntPoint MarkerScreenPoint(const FlimbMasterEntry* level) const;
    // The open screen, or null.
    static PlanetInterface* Find();

    // Builds the FlimbMaster map of a record on the loader thread (null: none).
    std::function<Primitive*(const FlimbMasterEntry*)> mapBuilder;
    std::string lastLevelName;
    // The user-made FlimbMasters' grid and its window (none until they are built).
    Primitive* userLevelGrid = nullptr;
    Primitive* userLevelWindow = nullptr;
    bool userMadeMode = false;

private:
    struct Slide {
        AnimatePosition* animation = nullptr;
        float homeX = 0.0f, homeY = 0.0f;
    };

    void BuildTopBar(const FramePieces& frame);
    Slide MakeSlide(Primitive* target, bool overshoot);
    void SlideTo(const Slide& slide, float x, float y);
    void LeaveTraining();
    void EnterTraining();
    void StartIntroOrLoader(const FlimbMasterEntry* level);
    void FadeOutSpeech();
    // What the shown map has to say (the selected node's message); empty when nothing.
    std::string PendingMapMessage() const;

    FlimbsPlanetScene* scene_ = nullptr;
    AvatarWindow* avatar_ = nullptr;
    FlimbMasterRibbon* ribbon_ = nullptr;
    PrimContainer* topBar_ = nullptr;
    GraphicButton* backButton_ = nullptr;
    GraphicButton* exitButton_ = nullptr;
    FlimbsToolTip* toolTip_ = nullptr;
    FlimbMasterWindow* flimbMasterWindow_ = nullptr;
    Primitive* map_ = nullptr;
    FlimbMasterVoiceBubble* speech_ = nullptr;
    Slide avatarSlide_, ribbonSlide_, topBarSlide_, windowSlide_, userWindowSlide_;
    int view_ = 0;
    bool mapLoadPending_ = false;
    bool readyForMap_ = true;
    bool musicPending_ = false;
};

// The president's greeting for a count of solved puzzles.
const char* PresidentMessage(int solvedPuzzles);
