/*
 * Shows one FlimbMaster beside the campaign globe and leads on to the training, the films or the
 * deletion. SetPortrait decides whether the level is unlocked, and the portrait, door, zoom button
 * and tips follow that flag. The constructor builds the rows, finds the open globe scene by name,
 * turns it to the level and hooks its camera, so that camera moves re-aim the callout line. Films
 * pass through PlayFilm, which stops the menu music and has it restarted afterwards. The replay
 * prompt calls back into the window through a plain pointer. The voice bubble stands alone.
 */
#include "frontend/planet/FlimbMasterWindow.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "frontend/campaign/CampaignEntryPoints.h"
#include "frontend/planet/CampaignProgress.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "frontend/planet/PlanetLedgerLine.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/Animators.h"
#include "gui/FlimbsDoor.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/FlimbsToolTip.h"
#include "gui/GraphicButtons.h"
#include "gui/Label.h"
#include "gui/ScreenImage.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "hud/transitions/TransitionedCutscene.h"
#include "media/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kCalloutReach = 0.2f;
constexpr float kIconScale = 0.4f;
constexpr float kIconEdgePixels = 6.0f;
constexpr const char* kDeleteName = "delugc";

// The folder and the file of a game path, split at its last backslash.
std::pair<std::string, std::string> SplitImagePath(const std::string& path)
{
    const size_t cut = path.find_last_of('\\');
    // "Graphics\Menu\a.png" gives "Graphics\Menu" and "a.png"; a path without a backslash is all
    // file, with an empty folder.
    if (cut == std::string::npos)
        return {std::string(), path};
    return {path.substr(0, cut), path.substr(cut + 1)};
}

IconButton* AddActionButton(FlimbsLayoutEngine& layout, const char* caption, const char* key, const char* icon)
{
    IconButton* button = layout.AddIconButton(TranslateText(caption), key, "", -1);
    button->iconScale = kIconScale;
    button->iconInset = kIconEdgePixels * GetUiScale();
    button->SetIcon(icon, 1, 1, true);
    // From here on the button's position means its centre, which is why the constructor places it
    // again after the layout.
    button->hAlign = kAlignHCentre;
    return button;
}

// The door of an unlocked FlimbMaster, standing open, leads to the training as the
// portrait does; a shut door takes no press.
class TrainingDoor : public FlimbsDoor {
public:
    using FlimbsDoor::FlimbsDoor;
    Primitive* OnLeftButton(int x, int y, int phase) override
    {
        // Only the press itself counts; holding, releasing or a point outside returns null, so the
        // door does not claim it.
        if (!leadsToTraining || phase != kPhaseDown || !PointInRect(x, y))
            return nullptr;
        ContinueToTraining();
        return this;
    }
    bool leadsToTraining = false;
};

void RestartMenuMusic(const std::string& track)
{
    // An empty name means there is no track to bring back.
    if (!track.empty())
        soundManager.PlayMusic(track, true);
}

} // namespace

FlimbMasterWindow::FlimbMasterWindow(const FlimbMasterEntry* level) : level_(level)
{
    Title()->name = "flimbs_title";
    CloseButton()->SetVisible(0);
    SetName(kWindowName);

    const float ui = GetUiScale();
    FlimbsLayoutEngine layout(Client());
    layout.SetMargins(DesignUnitsX(6.0f), DesignUnitsY(6.0f), DesignUnitsX(6.0f), DesignUnitsY(6.0f));
    layout.SetSpacing(DesignUnitsX(3.0f), DesignUnitsY(3.0f));

    const auto [folder, file] = SplitImagePath(kDefaultPortrait);
    auto portrait = std::make_unique<GraphicButton>(folder, file, 1);
    portrait->SetSize(ToVirtualX(kPortraitPixels * ui), ToVirtualY(kPortraitPixels * ui));
    // The layout takes the button over, and the pointer it returns is kept for later changes of
    // picture.
    portrait_ = static_cast<GraphicButton*>(layout.AddControl(std::move(portrait), "portrait"));
    // Must come before the door and the zoom button, since it sets the unlocked_ flag that both
    // are built by.
    SetPortrait();
    layout.NewRow();
    layout.AddImage("spacer", std::string(kPlanetFolder) + "avatar_spacer3.png");
    layout.NewRow();

    auto panel = std::make_unique<PrimContainer>();
    PrimContainer* avatarPanel = panel.get();
    auto* doorBack = new ScreenImage(std::string(kPlanetFolder) + "avatar_door_back.png");
    doorBack->SetSize(ToVirtualX(kPortraitPixels * ui), ToVirtualY(81.0f * ui));
    avatarPanel->AddChild(doorBack);
    auto* door = new TrainingDoor(kDoorFolder, "door_small_left_logo.png", "door_small_right_logo.png", kDoorFrames);
    // SetPortrait ran before there was a door, so the flag is handed over here.
    door->leadsToTraining = unlocked_;
    door_ = door;
    door_->SetSize(ToVirtualX(kPortraitPixels * ui), ToVirtualY(81.0f * ui));
    avatarPanel->AddChild(door_);
    if (unlocked_)
        door_->SetOpening(90.0f, 750);
    else
        door_->SetOpening(0.0f, 250);
    avatarPanel->SetSize(ToVirtualX(kPortraitPixels * ui), ToVirtualY(81.0f * ui));
    avatarPanel_ = static_cast<PrimContainer*>(layout.AddControl(std::move(panel), "avatar_panel"));

    // A locked level gets no zoom button at all, so later code must allow for null.
    if (unlocked_) {
        layout.NewRow();
        zoomButton_ = layout.AddImageButton("zoom_button", "Graphics\\Menu\\Planet", "zoom_button.png", 4);
        zoomButton_->onClick = [](Primitive*, Button*) { ContinueToTraining(); };
    }

    layout.NewRow();
    // The Video button wins over Delete: a user-made level whose intro has been viewed and is
    // present offers no deletion here.
    if (level_ && FlimbMasterIntroSeen(*level_) && FlimbMasterLevelList::IntroVideoPresent(*level_)) {
        actionButton_ = AddActionButton(layout, "Video", "video", "Graphics\\Traps\\Icons\\icon_trap_camera.png");
        actionButton_->onClick = [this](Primitive*, Button*) {
            // Asked at the press, not at building: the choice of films appears only if the outro
            // is present and has been viewed, else the intro plays directly.
            if (FlimbMasterLevelList::OutroVideoPresent(*level_) && FlimbMasterOutroSeen(*level_))
                OpenReplayPrompt();
            else
                PlayIntro();
        };
    } else if (level_ && level_->fromUserLevels) {
        actionButton_ = AddActionButton(layout, "Delete", kDeleteName, "Graphics\\Traps\\Icons\\red_x.png");
        actionButton_->onClick = [this](Primitive*, Button*) { ConfirmDeleteUserFlimbMaster(level_); };
    }
    layout.Finish();
    layout.FitContainer();
    // The action button is anchored at its centre: its place is the middle of its row (the
    // layout put its centre on the row's left edge, cutting off half the button).
    if (actionButton_)
        actionButton_->SetPosition(Client()->GetSizeVirtual().x / 2.0f, actionButton_->GetPositionVirtual().y);
    AdjustSize(3, 0.0f, 0.0f);

    // Remembered after the layout has settled, as the width to return to when the window unfolds.
    builtWidth_ = avatarPanel_->GetSizeVirtual().x;
    // Without an open globe scene this stays null; the window still works, but no globe turns and
    // the line stays hidden.
    scene_ = dynamic_cast<FlimbsPlanetScene*>(FindOpenWindow("PLANET_SCENE"));
    PointGlobeAtLevel();
    if (scene_) {
        // The window is looked up by name on each call instead of being captured, so the handler
        // holds no pointer to a closed window.
        scene_->onCameraMoved = [](void*, PlanetScene*) {
            if (auto* window = dynamic_cast<FlimbMasterWindow*>(FindOpenWindow(kWindowName)))
                window->UpdateCalloutLine();
        };
        scene_->onCameraStopped = [](void*, PlanetScene*) {};
    }
    calloutLine_ = new PlanetLedgerLine;
    // The line runs from the title out to the globe, so it must neither be cut at the window's
    // edge nor stretch the window's bounds.
    calloutLine_->clipToParent = 0;
    calloutLine_->excludeFromBounds = 1;
    // Only drawn: the pointer passes through the line to what lies under it.
    calloutLine_->enabled = 0;
    UpdateCalloutLine();
    AddChild(calloutLine_);
    // What the window's controls do, under the pointer.
    toolTip_ = new FlimbsToolTip(250.0f);
    toolTip_->excludeFromBounds = 1;
    AddChild(toolTip_);
    // The earlier call from SetPortrait found no tool tip yet, so the tips are set now.
    RefreshTips();
    sizeAnimation_ = new AnimateSize(avatarPanel_);
    // When the width has settled, the panel's parent is fitted round it again.
    sizeAnimation_->onFinished = [this](Primitive*, Primitive*) {
        if (Primitive* up = avatarPanel_->parent)
            up->AdjustSize(3, 0.0f, 0.0f);
    };
    avatarPanel_->AddChild(sizeAnimation_);
}

FlimbMasterWindow::~FlimbMasterWindow()
{
    // The scene may have closed before this window, so it is touched only if the open scene is
    // still the same one.
    if (scene_ && FindOpenWindow("PLANET_SCENE") == scene_)
        scene_->onCameraMoved = nullptr;
}

void FlimbMasterWindow::SetPortrait()
{
    if (!level_)
        return;
    // Unlike the ribbon's portraits, this also accepts the console variable "god".
    unlocked_ = FlimbMasterOpenForPlayer(*level_);
    SetTitle(unlocked_ ? level_->bossName.c_str() : TranslateText("Unknown").c_str());
    const auto [folder, file] = SplitImagePath(unlocked_ ? level_->image : level_->silhouette);
    // The size is noted before the swap and set again after it, so a picture of other dimensions
    // is shown in the same square.
    const FloatPoint size = portrait_->GetSizeVirtual();
    GraphicButton fresh(folder, file, 1);
    // The button keeps its place and size; only its picture changes.
    std::swap(portrait_->image, fresh.image);
    portrait_->SetSize(size.x, size.y);
    if (unlocked_)
        portrait_->onClick = [](Primitive*, Button*) { ContinueToTraining(); };
    else
        portrait_->onClick = nullptr;
    // During construction the door is still missing and the cast gives null.
    if (auto* door = dynamic_cast<TrainingDoor*>(door_))
        door->leadsToTraining = unlocked_;
    RefreshTips();
}

void FlimbMasterWindow::RefreshTips()
{
    // SetPortrait calls this once before the tool tip has been made.
    if (!toolTip_)
        return;
    const std::string train = TranslateText("Train with this FlimbMaster");
    for (Primitive* way : {static_cast<Primitive*>(portrait_), static_cast<Primitive*>(door_)}) {
        if (!way)
            continue;
        if (unlocked_)
            toolTip_->SetTip(way, train);
        else
            toolTip_->SetTip(way, TranslateText("This FlimbMaster is still locked"));
    }
    if (zoomButton_)
        toolTip_->SetTip(zoomButton_, train);
    // Both uses share one button, so its name tells whether the tip speaks of deleting or of the
    // video.
    if (actionButton_)
        toolTip_->SetTip(actionButton_, actionButton_->name == kDeleteName
                                            ? TranslateText("Delete this user-made FlimbMaster")
                                            : TranslateText("Watch this FlimbMaster's video again"));
}

void FlimbMasterWindow::PointGlobeAtLevel()
{
    if (!scene_ || !level_)
        return;
    // The turn, the glide and the zoom share one duration, so they end together.
    scene_->RotateTo(float(level_->longitude), float(level_->latitude), float(kGlobeMs));
    // The level's planet number is held within the scene's bodies before it is used as an index.
    const int body = std::clamp(level_->planetId, 0, int(scene_->bodies.size()) - 1);
    scene_->currentBody = body;
    const gfx::D3DXVECTOR3 centre = scene_->bodies[size_t(body)].centre;
    scene_->MoveTargetTo(centre.x, centre.y, centre.z, float(kGlobeMs));
    scene_->SetZoom(1.0f, float(kGlobeMs), level_->planetId);
}

void FlimbMasterWindow::UpdateCalloutLine()
{
    if (!calloutLine_)
        return;
    bool shown = false;
    if (scene_ && level_) {
        const gfx::D3DXVECTOR3 p = scene_->LatLongElevToPoint(level_->planetId, float(level_->longitude),
                                                              float(level_->latitude), float(level_->elevation));
        float x = 0.0f, y = 0.0f;
        gfx::D3DXVECTOR3 hit;
        // Tests whether the place is on the near side: it is projected to the screen and that
        // pixel is picked back. For a place behind the globe the pick meets the front surface, far
        // from p.
        if (scene_->Project(p, &x, &y) && scene_->Pick(int(std::lround(x)), int(std::lround(y)), &hit)) {
            const float dx = hit.x - p.x, dy = hit.y - p.y, dz = hit.z - p.z;
            // Squares are compared, so no root is needed: offsets of 0.1 on all three axes give
            // 0.03, within the limit of 0.04.
            if (dx * dx + dy * dy + dz * dz <= kCalloutReach * kCalloutReach) {
                shown = true;
                calloutLine_->endX = x;
                calloutLine_->endY = y;
            }
        }
    }
    // A hidden line keeps its last end point; it is set afresh before the line shows again.
    calloutLine_->SetVisible(shown ? 1 : 0);
}

void FlimbMasterWindow::UpdateAbsolutePosition()
{
    // The base goes first, because the line starts from the title's rectangle, which must be up to
    // date.
    FlimbsWindow3::UpdateAbsolutePosition();
    if (calloutLine_) {
        calloutLine_->startX = Title()->rect.right;
        calloutLine_->startY = (Title()->rect.top + Title()->rect.bottom) * 0.5f;
    }
}

bool FlimbMasterWindow::GetSize(float* width, float* height)
{
    FlimbsWindow3::GetSize(width, height);
    return true;
}

void FlimbMasterWindow::SetCollapsed(int state)
{
    // Any state other than 1 unfolds the window.
    const bool collapse = state == 1;
    // Only the width is animated; the change of rows below takes effect at once.
    sizeAnimation_->Start(collapse ? collapsedWidth_ : builtWidth_, kKeepCoordinate, kCollapseMs);
    // The portrait stays in sight when folded but takes no press, so training cannot be entered
    // from it.
    for (Primitive* taker : {static_cast<Primitive*>(zoomButton_), static_cast<Primitive*>(portrait_),
                             static_cast<Primitive*>(door_)})
        if (taker)
            taker->enabled = collapse ? 0 : 1;
    // Folded, the window keeps its name and portrait: the rows below them (door, zoom, Video
    // or Delete) leave the map's left side, where the puzzle preview rises, and come back
    // when the window unfolds.
    // The avatar panel stays shown while its width animates (a hidden one is not updated).
    if (avatarPanel_)
        avatarPanel_->excludeFromBounds = collapse ? 1 : 0;
    // Any of the three may be missing: the zoom button needs an unlocked level, and the action
    // button a viewed film or a user-made level.
    for (Primitive* row : {Client()->FindChild("spacer"), static_cast<Primitive*>(zoomButton_),
                           static_cast<Primitive*>(actionButton_)}) {
        if (!row)
            continue;
        row->excludeFromBounds = collapse ? 1 : 0;
        row->SetVisible(collapse ? 0 : 1);
    }
    if (actionButton_)
        actionButton_->enabled = collapse ? 0 : 1;
    // The client keeps the larger of its rows and its own size: it is cut to its rows first.
    float rowsHeight = 0.0f;
    Client()->PrimContainer::GetSize(nullptr, &rowsHeight);
    // If the rows shrink from 400 to 150, a client left at 400 would keep the window tall.
    Client()->SetSize(kKeepCoordinate, rowsHeight);
    AdjustSize(3, 0.0f, 0.0f);
}

void FlimbMasterWindow::PlayFilm(const std::string& file)
{
    // The name must be read before the music stops, so that the track can be restarted.
    const std::string music = soundManager.GetMusicStatus().name;
    soundManager.StopMusic();
    Primitive* planet = FindOpenWindow("PlanetInterface");
    if (!planet) {
        WriteLog("FlimbMasterWindow: no planet screen to play \"%s\" over", file.c_str());
        // The music has already been stopped, so the failed start must bring it back itself.
        RestartMenuMusic(music);
        return;
    }
    auto* cutscene = new TransitionedCutscene(planet, file, true);
    // The handler carries a copy of the track name and not the window, so the music returns even
    // if this window has closed meanwhile.
    cutscene->onEnded = [music](Primitive*, TransitionedCutscene*) { RestartMenuMusic(music); };
    // A cutscene that is already among the open windows is not opened a second time.
    if (!IsWindowOpen(cutscene))
        OpenWindow(cutscene, true);
}

void FlimbMasterWindow::PlayIntro()
{
    if (level_)
        PlayFilm(level_->introVideo);
}

void FlimbMasterWindow::PlayOutro()
{
    if (level_)
        PlayFilm(level_->outroVideo);
}

void FlimbMasterWindow::OpenReplayPrompt()
{
    Primitive* planet = FindOpenWindow("PlanetInterface");
    auto* container = dynamic_cast<PrimContainer*>(planet);
    // The cast gives null both for a missing planet screen and for one that cannot hold children.
    if (!container) {
        WriteLog("FlimbMasterWindow: no planet screen for the replay prompt");
        return;
    }
    // The prompt's buttons keep this pointer, so the window must outlive the prompt.
    auto* prompt = new ChooseReplayPrompt(this);
    prompt->hAlign = kAlignHCentre;
    prompt->vAlign = kAlignVCentre;
    const FloatPoint size = prompt->GetSizeVirtual();
    prompt->SetPosition(500.0f - size.x * 0.5f, 500.0f - size.y * 0.5f);
    container->AddChild(prompt);
}

// ---- FlimbMasterVoiceBubble

FlimbMasterVoiceBubble::FlimbMasterVoiceBubble()
{
    // Font 6 is the speech type of the game's bubbles; font 0 at this scale was too small to
    // read on the smaller screens.
    label_ = new Label(6, 0xFF000000u, kLabelCentre | kLabelVCentre);
    label_->SetScale(0.65f);
    label_->SetFit(TextFit::Wrap);
    AddChild(label_);
}

void FlimbMasterVoiceBubble::SetText(const std::string& text)
{
    // One paragraph (line breaks of the texts read as spaces): a short one takes its own
    // width, a long one wraps at the bubble's widest.
    std::string paragraph = text;
    // A "\r\n" pair becomes two spaces.
    std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
    std::replace(paragraph.begin(), paragraph.end(), '\r', ' ');
    // An earlier long text may have left the label wrapping, so wrapping is switched off to
    // measure the natural width on one line.
    label_->SetFit(TextFit::None);
    label_->SetText(paragraph);
    label_->FitToText();
    const float widest = DesignUnitsX(kTextWidth);
    if (label_->GetSizeVirtual().x > widest) {
        label_->SetFit(TextFit::Wrap);
        // The width is fixed first, and the second fit then finds the height for the wrapped
        // lines.
        label_->SetSize(widest, kKeepCoordinate);
        label_->FitToText();
    }
    // The bubble fits itself round its content plus its right and bottom margins: the label
    // inset by the left and top ones is centred in it.
    const FloatRect m = GetMarginsVirtual();
    label_->SetPosition(m.left, m.top);
    // Comes last, since the bubble's size depends on the label's final size and place.
    Relayout();
}

std::string FlimbMasterVoiceBubble::GetText() { return label_->GetText(); }

// ---- ChooseReplayPrompt

ChooseReplayPrompt::ChooseReplayPrompt(FlimbMasterWindow* owner)
{
    containerFlags |= kContainerWindow;
    // Modal, so the choice is made before the windows beneath are used again.
    containerFlags |= kContainerModal;
    auto* question = new SimpleLabel(0, 0xFFFFFFFFu, 0, TranslateText("Which video?"));
    question->FitToText();
    question->SetPosition(DesignUnitsX(36.0f), DesignUnitsY(13.0f));
    AddChild(question);
    // The buttons start below the question's measured height, which changes with the language.
    const float top = DesignUnitsY(13.0f) + question->GetSizeVirtual().y + DesignUnitsY(5.0f);
    float x = DesignUnitsX(36.0f);
    float right = x, bottom = top;
    const struct {
        const char* caption;
        const char* icon;
        float iconScale;
        bool intro;
    } rows[] = {{"Intro", "Graphics\\HUD\\PreLevelIcons\\speakers.png", 1.0f, true},
                {"Outro", "Graphics\\HUD\\PreLevelIcons\\medallion.png", 0.56f, false}};
    for (const auto& row : rows) {
        auto* button = new SuperNovaButton(SuperNovaButton::kFolder, "large-button.png", 4);
        button->SetCaption(TranslateText(row.caption).c_str());
        button->SetIcon(row.icon, DesignUnitsY(-10.0f), row.iconScale);
        const FloatPoint size = button->GetSizeVirtual();
        button->SetSize(size.x, DesignUnitsY(75.0f));
        button->SetPosition(x, top);
        // Copied into a plain value for the handler, which runs long after the local table is
        // gone.
        const bool intro = row.intro;
        button->onClick = [owner, intro](Primitive*, Button* pressed) {
            if (intro)
                owner->PlayIntro();
            else
                owner->PlayOutro();
            // The film is started first and the prompt put away afterwards, found through the
            // button that was pressed.
            if (Primitive* window = pressed->FindOwningWindow())
                window->Deactivate();
        };
        AddChild(button);
        (intro ? intro_ : outro_) = button;
        // Each step adds the button and a gap: from 36, two buttons of 200 with gaps of 5 stand at
        // 36 and 241 and leave the right edge at 446.
        x += size.x + DesignUnitsX(5.0f);
        right = x;
        bottom = std::max(bottom, top + DesignUnitsY(75.0f));
    }
    SetSize(right + DesignUnitsX(5.0f), bottom + DesignUnitsY(5.0f));
}
