/*
 * Shows the groups that pass a filter as animated buttons on a ring, with the session's players
 * and spectators drawn around them. The constructor makes the grid, then the buttons, and places
 * them last, because a ring point depends on the grid's box and on the final number of buttons. A
 * press changes the selected group at once, while the change handler waits for the click. Drawing
 * also moves time on: a button steps its jump and the selector turns the player circles by the
 * frame's elapsed time, so neither advances while it is not drawn.
 */
#include "editor/FlimbGroupSelector.h"

#include "app/LanguageTexts.h"
#include "app/Random.h"
#include "game/GameController.h"
#include "gui/GuiClock.h"
#include "gui/LayoutEngine.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "gui/WidgetText.h"
#include "media/AnimSurface.h"
#include "media/Font.h"
#include "media/ImageCache.h"
#include "session/SessionServices.h"
#include "world/Groups.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kSelectorPi = 3.14159265358979323846;
constexpr int kSessionPlayerIds = 16;
constexpr int kSelectorFont = 4;
constexpr float kPlayerRadiusPx = 65.0f;
constexpr float kAvatarPlayerRadiusPx = 95.0f;
constexpr float kAvatarSidePx = 48.0f;
constexpr float kSpectatorLineUnits = 20.0f;
constexpr int kRandomStartFrames = 50;

// With both bits set a group must pass both tests; a filter of 0 shows every group.
bool GroupShown(int group, uint32_t filter)
{
    const GroupEntry& entry = Controller().groups[static_cast<size_t>(group)];
    if ((filter & FlimbGroupSelector::kOnlyGroupsInUse) && !entry.inUse)
        return false;
    if ((filter & FlimbGroupSelector::kOnlyAvailableGroups) && !entry.listed)
        return false;
    return true;
}

std::string StandStrip(int group)
{
    return std::string("Graphics\\Actions\\Stand\\stand-front-") + kGroupNames[static_cast<size_t>(group)] + ".png";
}

} // namespace

FlimbSelectAnimButton::FlimbSelectAnimButton(int group)
    : AnimButton(StandStrip(group), kStandFrameWidth, kStandFrameHeight, kFrameMs), group_(group)
{
    // The image is held until the destructor releases it. It may be null, and the button then
    // keeps standing when pressed.
    joy_ = ImageCache::GetImageFromParts("Graphics\\Actions\\Joy",
                                         std::string("joy-") + kGroupNames[static_cast<size_t>(group)] + ".png");
    if (joy_)
        joy_->SetFrameSize(kJoyFrameWidth, kJoyFrameHeight);
    scaleX = scaleY = ScreenImageScale();
    SetSize(kKeepCoordinate, kKeepCoordinate);
    // A random start keeps the flimbs from moving in step. The draw gives 0 to 49, and a number
    // beyond the strip falls back to 0: with 30 frames, 42 becomes 0.
    frame = DrawRand() % kRandomStartFrames;
    if (animation && frame >= animation->frameCount)
        frame = 0;
}

FlimbSelectAnimButton::~FlimbSelectAnimButton()
{
    ImageCache::ReleaseImage(joy_);
}

Primitive* FlimbSelectAnimButton::OnLeftButton(int x, int y, int phase)
{
    Primitive* taken = AnimButton::OnLeftButton(x, y, phase);
    // Only a press that the base button takes counts. Another press during a jump starts it again
    // from the first frame.
    if (taken && phase == kPhaseDown) {
        joyState_ = kJoyRunning;
        joyFrame_ = 0;
        joyClock_ = 0;
        if (onSelect)
            onSelect(this);
    }
    return taken;
}

bool FlimbSelectAnimButton::StepJoy()
{
    // At least 1, so a strip that is absent or reports no frames still wraps instead of counting
    // on.
    const int count = joy_ ? std::max(1, joy_->frameCount) : 1;
    joyClock_ += GuiFrameElapsed();
    bool wrapped = false;
    // Time left over is kept for the next draw: 100 ms moves two frames of 38 ms and leaves 24 ms.
    // A slow frame thus skips pictures but does not slow the jump.
    while (joyClock_ >= kFrameMs) {
        joyClock_ -= kFrameMs;
        if (++joyFrame_ >= count) {
            joyFrame_ = 0;
            wrapped = true;
        }
    }
    return !wrapped;
}

void FlimbSelectAnimButton::Draw()
{
    if (!visible || !highlight)
        return;
    if (joyState_ == kJoyRunning) {
        if (!StepJoy())
            joyState_ = kJoyFinishing;
    } else if (joyState_ == kJoyFinishing && joyFrame_ == 0) {
        joyState_ = kIdle;
    }
    // Without a joy strip the standing picture is drawn in every state.
    if (joyState_ == kIdle || !joy_) {
        AnimButton::Draw();
        return;
    }
    // The joy frame (49 x 61) is larger than the standing one (44 x 55). At scale 1 the shift
    // makes it reach 2 pixels further left, 3 right, 5 up and 1 down, so the flimb does not seem
    // to jump sideways.
    const float left = rect.left - 2.0f * scaleX, top = rect.top - 5.0f * scaleY;
    const FloatRect dest{left, top, left + kJoyFrameWidth * scaleX, top + kJoyFrameHeight * scaleY};
    DrawImageFrame(joy_, kJoyFrameWidth, kJoyFrameHeight, joyFrame_, dest, WithAlpha(colour, alpha));
}

FlimbGroupSelector::FlimbGroupSelector(ChangeHandler onChange, uint32_t filter)
    : onChange_(std::move(onChange)), filter_(filter)
{
    SetName(TranslateText(kName).c_str());
    // Each group gets its own angle from 0 to 359, where the first player of its circle stands.
    for (float& angle : startAngles_)
        angle = static_cast<float>(DrawRand() % 360);
    grid_ = new ScreenImage(kGridImage);
    grid_->SetName("group_selector_grid");
    grid_->SetScale(ScreenImageScale() / GetUiScale(), ScreenImageScale() / GetUiScale());
    AddChild(grid_);
    grid_->SetPosition(DesignUnitsX(40.0f), 100.0f);
    for (int group = 0; group < kGroupCount; ++group) {
        // The entry in buttons_ stays null, which is how the other methods know that a group is
        // left out.
        if (!GroupShown(group, filter_))
            continue;
        auto* button = new FlimbSelectAnimButton(group);
        button->SetName(("group_flimb_" + std::to_string(group)).c_str());
        button->onSelect = [this](FlimbSelectAnimButton* pressed) { selected_ = pressed->Group(); };
        // The global qualifier is needed because the member function Button hides the class of
        // that name here.
        button->onClick = [this](Primitive*, ::Button* clicked) {
            if (onChange_)
                onChange_(this, static_cast<FlimbSelectAnimButton*>(clicked)->Group());
        };
        buttons_[static_cast<size_t>(group)] = button;
        AddChild(button);
    }
    // A second pass, because the angle between neighbours depends on ShownCount, which is final
    // only once all buttons exist.
    for (int group = 0; group < kGroupCount; ++group) {
        FloatPoint point;
        // Goes from the ring point to the button's top left corner. The offsets are close to half
        // the standing frame's width and its full height, which puts the feet near the point.
        if (FlimbSelectAnimButton* button = Button(group); button && GetButtonPosition(group, &point))
            button->SetPosition(point.x - DesignUnitsX(23.0f), point.y - DesignUnitsY(54.0f));
    }
}

FlimbGroupSelector::~FlimbGroupSelector()
{
    ImageCache::ReleaseImage(highlight_);
}

FlimbSelectAnimButton* FlimbGroupSelector::Button(int group) const
{
    // Numbers out of range give null, so callers may pass a selection of -1 untested.
    return group >= 0 && group < kGroupCount ? buttons_[static_cast<size_t>(group)] : nullptr;
}

int FlimbGroupSelector::ShownCount() const
{
    int count = 0;
    for (const FlimbSelectAnimButton* button : buttons_)
        count += button ? 1 : 0;
    return count;
}

bool FlimbGroupSelector::GetButtonPosition(int group, FloatPoint* point) const
{
    if (!Button(group) || !point)
        return false;
    // The place on the ring counts shown groups only, so left-out groups leave no gap. With groups
    // 0, 2 and 5 shown, group 5 has index 2 and stands at 240 degrees, left of the centre and
    // above it.
    int index = 0;
    for (int before = 0; before < group; ++before)
        index += Button(before) ? 1 : 0;
    const FloatRect grid = grid_->GetRelativeRectVirtual();
    const double w = grid.right - grid.left, h = grid.bottom - grid.top;
    const double cx = (grid.left + grid.right) / 2.0, cy = (grid.top + grid.bottom) / 2.0;
    // The group itself has a button, as tested above, so the count is at least 1 and the division
    // holds.
    const double angle = 2.0 * kSelectorPi * index / ShownCount();
    point->x = static_cast<float>(cx + std::round(std::cos(angle) * w / 2.0));
    point->y = static_cast<float>(cy + std::round(std::sin(angle) * h / 2.0));
    return true;
}

bool FlimbGroupSelector::GetSize(float* width, float* height)
{
    float w = 0.0f, h = 0.0f;
    PrimContainer::GetSize(&w, &h);
    // Either pointer may be null when the caller wants only one of the two.
    if (width)
        *width = w + DesignUnitsX(40.0f);
    if (height)
        *height = h + 50.0f;
    return true;
}

std::string FlimbGroupSelector::PlayerLabel(const PlayerRecord& player) const
{
    std::string label = player.name;
    // The star goes to players whose flag is clear, and to everyone when no starFlag is set. With
    // stars, pings and ready marks on, a ready player Ann with ping 45 and a clear flag reads
    // "Ann*(45) [OK]".
    if (showStars && !(starFlag && starFlag(player)))
        label += "*";
    if (showPings) {
        char ping[16];
        std::snprintf(ping, sizeof ping, "%d", static_cast<int>(player.ping));
        label += std::string("(") + ping + ")";
    }
    if (IsPlayerReadyMarkOff())
        label += player.ready ? " [OK]" : " [X]";
    return label;
}

std::vector<GroupPlayerMark> FlimbGroupSelector::PlayerMarks(int group) const
{
    std::vector<GroupPlayerMark> marks;
    const FlimbSelectAnimButton* button = Button(group);
    if (!button)
        return marks;
    const GameController& controller = Controller();
    const int count = controller.CountPlayers(group, false);
    // Also keeps the step below from dividing by zero.
    if (count <= 0)
        return marks;
    // Marks are in screen pixels, taken from the button's drawn rectangle, unlike the virtual
    // units of GetButtonPosition.
    const double radius = (showAvatars ? kAvatarPlayerRadiusPx : kPlayerRadiusPx) * GetUiScale();
    const double cx = (button->rect.left + button->rect.right) / 2.0;
    const double cy = (button->rect.top + button->rect.bottom) / 2.0;
    const double step = 360.0 / count;
    for (int id = 0; id < kSessionPlayerIds; ++id) {
        const PlayerRecord* player = controller.FindPlayer(static_cast<uint8_t>(id));
        if (!player || player->spectator || player->team != group)
            continue;
        // The number of marks made so far is the player's place, so gaps between ids do not show.
        // Players 2, 7 and 9 with a start angle of 30 stand at 30, 150 and 270 degrees.
        const double degrees = StartAngle(group) + step * static_cast<double>(marks.size());
        const double radians = degrees * kSelectorPi / 180.0;
        marks.push_back({static_cast<uint8_t>(id), static_cast<float>(cx + std::cos(radians) * radius),
                         static_cast<float>(cy + std::sin(radians) * radius), PlayerLabel(*player)});
    }
    return marks;
}

std::vector<std::string> FlimbGroupSelector::SpectatorLines() const
{
    std::vector<std::string> lines;
    for (int id = 0; id < kSessionPlayerIds; ++id) {
        const PlayerRecord* player = Controller().FindPlayer(static_cast<uint8_t>(id));
        if (!player || !player->spectator)
            continue;
        // Spectators get neither star nor ready mark, whatever the options say.
        std::string line = player->name;
        if (showPings)
            line += "(" + std::to_string(player->ping) + ")";
        lines.push_back(std::move(line));
    }
    return lines;
}

void FlimbGroupSelector::Rotate()
{
    rotationClock_ += GuiFrameElapsed();
    // Half a degree every 20 ms makes a full turn in 14.4 seconds at any frame rate. A frame of 50
    // ms turns 1 degree and keeps 10 ms for the next.
    while (rotationClock_ >= kRotationMs) {
        rotationClock_ -= kRotationMs;
        for (float& angle : startAngles_)
            angle = std::fmod(angle + kRotationStepDegrees, 360.0f);
    }
}

void FlimbGroupSelector::DrawPlayers()
{
    const float scale = GetUiScale();
    const uint32_t colour = WithAlpha(0xFFFFFFFF, alpha);
    for (int group = 0; group < kGroupCount; ++group) {
        for (const GroupPlayerMark& mark : PlayerMarks(group)) {
            // The label sits on the mark itself, and moves to the avatar's lower edge only when
            // there is an avatar to draw.
            float textY = mark.y;
            if (showAvatars) {
                PlayerRecord* player = Controller().FindPlayer(mark.playerId);
                if (AnimSurface* avatar = player ? Controller().GetPlayerAvatar(*player) : nullptr) {
                    const float half = kAvatarSidePx * scale / 2.0f;
                    const FloatRect dest{mark.x - half, mark.y - half, mark.x + half, mark.y + half};
                    DrawImageFrame(avatar, avatar->frameWidth, avatar->frameHeight, 0, dest, colour);
                    textY = mark.y + half;
                }
            }
            DrawWidgetText(kSelectorFont, mark.x, textY, 1.0f, colour, mark.label, kTextCentre);
        }
    }
    // Turned after drawing, so the new angles show in the next frame; with showPlayers off the
    // circles stand still.
    Rotate();
}

void FlimbGroupSelector::Draw()
{
    if (!visible || !highlight)
        return;
    PrimContainer::Draw();
    FloatPoint ring;
    // Fails for a selection of -1 or a left-out group, and no highlight is drawn then.
    if (highlightSelected && GetButtonPosition(selected_, &ring)) {
        // Loaded when first needed and kept for later frames; the destructor releases it.
        if (!highlight_)
            highlight_ = ImageCache::GetImage(kHighlightImage);
        if (highlight_) {
            // The ring point is relative and in virtual units, so it is turned into pixels and
            // moved by the selector's own corner.
            const float x = rect.left + ToPixelsX(ring.x), y = rect.top + ToPixelsY(ring.y);
            const float w = static_cast<float>(highlight_->frameWidth), h = static_cast<float>(highlight_->frameHeight);
            const FloatRect dest{x - w / 2.0f, y - h / 2.0f, x + w / 2.0f, y + h / 2.0f};
            DrawImageFrame(highlight_, highlight_->frameWidth, highlight_->frameHeight, 0, dest,
                           WithAlpha(0xFFFFFFFF, alpha));
        }
    }
    if (showPlayers)
        DrawPlayers();
    const std::vector<std::string> spectators = SpectatorLines();
    if (spectators.empty())
        return;
    const FloatRect grid = grid_->rect;
    // Lines are centred under the grid and start 10, 30, 50 units below it. They are drawn even
    // when showPlayers is off.
    float y = grid.bottom + ToPixelsY(kSpectatorLineUnits / 2.0f);
    for (const std::string& line : spectators) {
        DrawWidgetText(kSelectorFont, (grid.left + grid.right) / 2.0f, y, 1.0f, WithAlpha(0xFFFFFFFF, alpha), line,
                       kTextCentre);
        y += ToPixelsY(kSpectatorLineUnits);
    }
}

FlimbGroupSelector* AddGroupSelector(LayoutEngine& layout, const std::string& key,
                                     FlimbGroupSelector::ChangeHandler onChange, uint32_t filter)
{
    // Ownership passes to the layout call, and the returned pointer is only for the caller's use.
    auto selector = std::make_unique<FlimbGroupSelector>(std::move(onChange), filter);
    return static_cast<FlimbGroupSelector*>(layout.AddControl(std::move(selector), key));
}
