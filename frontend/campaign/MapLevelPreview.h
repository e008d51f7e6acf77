#pragma once
// The window that slides up over a FlimbMaster map when a puzzle node is clicked: its
// "Preview" tab shows the level's title, its picture and (when the player may try it)
// "Play"; a "History" tab, present only when the player has playbacks of the level, lists
// them by date and offers "Replay".
//
// The picture comes from the preview cache at once (the default picture when none is
// cached); a worker thread renders or refreshes it while a throbber turns and the window is
// disabled, and the update takes the new picture over. The worker shares only the preview
// file and an atomic ready flag (held by both sides), so the window may close while the
// worker still runs: the worker finishes on its own and nothing of the window is touched;
// the shutdown stops and waits for it (frontend/campaign/PreviewWorkers.h).
#include "gui/FlimbsTabControl.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

struct FlimbMasterEntry;
class BitmapBaseSurface;
class Button;
class FlimbsToolTip;
class FlimbsListBox;
class LevelTrap;
class Primitive;
class Throbber;

// The ready flag a preview's worker sets once, shared with the window so that it outlives
// whichever of the two ends first.
struct MapPreviewWorkerFlag {
    std::atomic<bool> ready{false};
};

class MapLevelPreview : public FlimbsTabControl {
public:
    static constexpr const char* kWindowName = "levelWindow";
    static constexpr const char* kPictureName = "PREVIEW_IMG";
    static constexpr const char* kThrobberName = "THROBBER";
    static constexpr const char* kHistoryName = "HISTORY_LIST";
    static constexpr const char* kDefaultPicture = "Graphics\\default.png";
    static constexpr const char* kDecoration = "Graphics\\Menu\\Planet\\avatar_lower_portion.png";
    static constexpr const char* kPlayIcon = "Graphics\\Menu\\Eom\\ButtonIcons\\replay.png";
    // Container flag of a preview window: the Play handler finds the window by it.
    static constexpr uint32_t kPreviewFlag = 4;

    // The node and the boss are not owned; playable: whether "Play" is offered.
    MapLevelPreview(LevelTrap* node, const FlimbMasterEntry* boss, bool playable);
    ~MapLevelPreview() override;
    MapLevelPreview(const MapLevelPreview&) = delete;
    MapLevelPreview& operator=(const MapLevelPreview&) = delete;

    // Takes the worker's picture over when it is ready.
    void Update() override;
    // While loading, a press on the window is taken (and does nothing), so that it never
    // falls through to the map under it.
    Primitive* OnLeftButton(int x, int y, int phase) override;

    LevelTrap* Node() const { return node_; }
    const FlimbMasterEntry* Boss() const { return boss_; }
    const std::string& LevelFile() const { return levelFile_; }
    // A worker was started and has not been taken over yet.
    bool Loading() const { return loading_; }
    // The picture widget's surface (null while the default picture shows).
    const BitmapBaseSurface* PictureSurface() const;
    // Tests: waits until the worker has written its flag (at most timeoutMs).
    bool WaitForWorker(uint32_t timeoutMs) const;
    // The worker's flag (null when no worker runs for the window): it outlives the window.
    std::shared_ptr<const MapPreviewWorkerFlag> WorkerState() const { return worker_; }
    // Pixels: the fitted picture box of the level.
    float PictureWidth() const { return pictureWidth_; }
    float PictureHeight() const { return pictureHeight_; }
    // The skinned tooltip of the preview page (shows "Play"'s tip on hover).
    FlimbsToolTip* ToolTips() const { return toolTip_; }

    // The button handlers (the pressed button's parent and the button).
    static void OnPlay(Primitive* parent, Button* button);
    static void OnReplay(Primitive* parent, Button* button);

private:
    void StartPreviewWorker();
    void BuildHistory();

    LevelTrap* node_;
    const FlimbMasterEntry* boss_;
    std::string levelFile_;
    std::shared_ptr<MapPreviewWorkerFlag> worker_;
    bool loading_ = false;
    Primitive* picture_ = nullptr;
    Throbber* throbber_ = nullptr;
    FlimbsToolTip* toolTip_ = nullptr;
    float pictureWidth_ = 0.0f;
    float pictureHeight_ = 0.0f;
};

// The level's playbacks as history rows: the text "%4d-%02d-%02d %02d:%02d:%02d" of the
// file's local modification time and the file's path under the profile folder.
struct PlaybackRow {
    std::string text;
    std::string path;
};
std::vector<PlaybackRow> ListPlaybackRows(const std::string& levelFile);

// The level request's failure callback: back to the planet, with an "Error" message box
// when a message is given.
void ReturnToPlanetWithError(const std::string& message);
// After a playback of the history: back to the planet.
void ReturnToPlanetAfterPlayback();
