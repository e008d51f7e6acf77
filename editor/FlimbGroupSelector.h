#pragma once
// Choosing one of a level's eight groups on a ring of animated flimbs over a grid picture
// ("GroupSelector"). A press makes the flimb jump for joy and selects its group; the change
// handler runs on the release. Optionally it highlights the selected group and shows the
// session's players circling round their group's flimb (name, star, ping and ready mark, or
// their avatars) with the spectators listed under the grid. The group settings window, the
// lobby and the score panels use it.
#include "gui/GraphicButtons.h"
#include "gui/PrimContainer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class AnimSurface;
class FlimbGroupSelector;
class LayoutEngine;
class ScreenImage;
struct PlayerRecord;

// One group's flimb in the selector: it stands (a 38 ms strip from a random frame) and
// jumps for joy once when pressed.
class FlimbSelectAnimButton : public AnimButton {
public:
    static constexpr int kStandFrameWidth = 44;
    static constexpr int kStandFrameHeight = 55;
    static constexpr int kJoyFrameWidth = 49;
    static constexpr int kJoyFrameHeight = 61;
    static constexpr uint32_t kFrameMs = 38;
    enum JoyState : int { kIdle = 0, kJoyRunning = 1, kJoyFinishing = 2 };

    explicit FlimbSelectAnimButton(int group);
    ~FlimbSelectAnimButton() override;

    // The press starts the joy and runs the select handler after the button's own handling.
    Primitive* OnLeftButton(int x, int y, int phase) override;
    void Draw() override;

    int Group() const { return group_; }
    int JoyState() const { return joyState_; }
    int JoyFrame() const { return joyFrame_; }

    std::function<void(FlimbSelectAnimButton* button)> onSelect;

private:
    // Advances the joy strip by the frame's time; false when it wrapped to its start.
    bool StepJoy();

    int group_;
    AnimSurface* joy_ = nullptr;
    int joyState_ = kIdle;
    int joyFrame_ = 0;
    uint32_t joyClock_ = 0;
};

// Where a player's label goes round its group's flimb (pixels) and what it says.
struct GroupPlayerMark {
    uint8_t playerId = 0;
    float x = 0.0f;
    float y = 0.0f;
    std::string label;
};

class FlimbGroupSelector : public PrimContainer {
public:
    static constexpr const char* kName = "GroupSelector";
    static constexpr const char* kGridImage = "Graphics\\Menu\\FlimbGroupSelector\\grid.png";
    static constexpr const char* kHighlightImage = "Graphics\\Menu\\FlimbGroupSelector\\group-select.png";
    // Filter bits: leave out groups not in use, leave out groups not open to players.
    static constexpr uint32_t kOnlyGroupsInUse = 1;
    static constexpr uint32_t kOnlyAvailableGroups = 2;
    static constexpr uint32_t kRotationMs = 20;
    static constexpr float kRotationStepDegrees = 0.5f;

    // Runs with the selector and the selected group after a click.
    using ChangeHandler = std::function<void(FlimbGroupSelector* selector, int group)>;

    FlimbGroupSelector(ChangeHandler onChange, uint32_t filter);
    ~FlimbGroupSelector() override;

    // The children, then the highlight, the players round their groups and the spectators.
    void Draw() override;
    // The children's box, 40 pixels (x UI scale) wider and 50 units higher.
    bool GetSize(float* width, float* height) override;
    // The selected group (-1: none).
    int GetIntValue() override { return selected_; }
    void SetIntValue(int group) override { selected_ = group; }

    // The ring point of a shown group (virtual units, relative to the selector); false for a
    // group that is not shown.
    bool GetButtonPosition(int group, FloatPoint* point) const;
    // The flimb of a group, null when it is left out.
    FlimbSelectAnimButton* Button(int group) const;
    int ShownCount() const;
    ScreenImage* Grid() const { return grid_; }

    // The players of the group round its flimb, in player-id order (none without a flimb).
    std::vector<GroupPlayerMark> PlayerMarks(int group) const;
    // The spectators' lines, in player-id order.
    std::vector<std::string> SpectatorLines() const;
    float StartAngle(int group) const { return startAngles_[static_cast<size_t>(group)]; }
    void SetStartAngle(int group, float degrees) { startAngles_[static_cast<size_t>(group)] = degrees; }

    // Display options, set by the owner after construction.
    bool highlightSelected = false;
    bool showPlayers = true;
    bool showAvatars = false;
    bool showPings = false;
    bool showStars = false;
    // The player's star flag (the lobby's); none: clear for everyone.
    std::function<bool(const PlayerRecord& player)> starFlag;

private:
    std::string PlayerLabel(const PlayerRecord& player) const;
    void Rotate();
    void DrawPlayers();

    ChangeHandler onChange_;
    uint32_t filter_;
    int selected_ = 0;
    ScreenImage* grid_ = nullptr;
    std::array<FlimbSelectAnimButton*, 8> buttons_{};
    std::array<float, 8> startAngles_{};
    uint32_t rotationClock_ = 0;
    AnimSurface* highlight_ = nullptr;
};

// The layout engine's selector maker: a selector under the key (its name stays
// "GroupSelector" when the key is empty), placed in the flow.
FlimbGroupSelector* AddGroupSelector(LayoutEngine& layout, const std::string& key,
                                     FlimbGroupSelector::ChangeHandler onChange, uint32_t filter);
