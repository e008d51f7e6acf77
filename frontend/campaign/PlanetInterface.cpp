/*
 * Builds and runs the campaign's planet screen and moves it between the globe and the training
 * with one FlimbMaster. Entering training can take several passes through SetView(1): one may play
 * an intro, a later one starts the loader, and the last, with map_ filled by TakeLoadedMap, slides
 * the panels away and opens the map. LeaveTraining brings the panels back and drops the map, so
 * the next visit loads a new one. Callbacks that need this screen look it up through Find, so they
 * do nothing once it has closed.
 */
#include "frontend/campaign/PlanetInterface.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "frontend/campaign/CampaignEntryPoints.h"
#include "frontend/campaign/FlimbMasterMap.h"
#include "frontend/campaign/UserFlimbMasters.h"
#include "frontend/planet/AvatarWindow.h"
#include "frontend/planet/FlimbMasterRibbon.h"
#include "frontend/planet/FlimbMasterWindow.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "frontend/planet/PlanetMenu.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/Animators.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FlimbsDataGrid.h"
#include "gui/FlimbsToolTip.h"
#include "gui/FrameWindow.h"
#include "gui/GraphicButtons.h"
#include "gui/GuiDevice.h"
#include "gui/GuiLoadWorker.h"
#include "gui/Label.h"
#include "gui/ScreenImage.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "hud/transitions/TransitionedCutscene.h"
#include "media/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kEscape = 1;
constexpr int kKeyGoesDown = 0x80;
constexpr const char* kBubbleName = "FM_VOICE_BUBBLE";
constexpr const char* kFadeName = "ANIMATE_ALPHA";

// Back to the main menu behind "Loading Main Menu".
void ReturnToMainMenuFromPlanet() { LoadMainMenu(); }

// Shared by the first update and EnterTraining, which needs it because StartIntroOrLoader stops
// the music for an intro.
void PlayPlanetMusic() { soundManager.PlayMusic(PlanetInterface::kMusic, true, false, PlanetInterface::kMusicVolume); }

// A fade of the target kept as its child "ANIMATE_ALPHA"; the existing one is restarted.
AnimateAlpha* FadeOf(PrimContainer* target)
{
    // Looking the fade up by name keeps a single fade per target, so two animations do not fight
    // over the same alpha. The target must not be null.
    if (auto* fade = dynamic_cast<AnimateAlpha*>(target->FindChild(kFadeName)))
        return fade;
    auto* fade = new AnimateAlpha(target);
    fade->SetName(kFadeName);
    target->AddChild(fade);
    return fade;
}

// Fades the target out and deactivates it at the end.
void FadeOutAndDrop(PrimContainer* target, uint32_t ms)
{
    AnimateAlpha* fade = FadeOf(target);
    // This replaces any handler the fade had, so a text change under way in ShowFlimbMasterSpeech
    // is given up and the bubble goes.
    fade->onFinished = [](Primitive* faded, Primitive*) { faded->Deactivate(); };
    fade->Start(AnimateAlpha::kFadeOut, ms);
}

FloatPoint HomeOf(const Primitive* target)
{
    const FloatRect r = target->GetRelativeRectVirtual();
    return FloatPoint{r.left, r.top};
}

// The FlimbMaster's bubble keeps its right edge 40 design pixels inside the screen's, whatever
// the length of what is said.
void PlaceSpeech(Primitive* bubble)
{
    const FloatPoint size = bubble->GetSizeVirtual();
    // With a bubble 300 units wide and a margin that converts to 50, x is 1000 - 50 - 300 = 650. A
    // bubble too wide for that starts at 0 instead of left of the screen. Call this after SetText,
    // since the size depends on the text.
    bubble->SetPosition(std::max(0.0f, 1000.0f - DesignUnitsX(40.0f) - size.x), DesignUnitsY(46.0f));
}

} // namespace

// The first matching test wins, so the exact counts stand before the ranges that contain them: 42
// must be tested before n < 60, and 108 before n < 140. For example, 41 falls through to n < 60
// and gets that text, while 140 and above reach the last line.
const char* PresidentMessage(int n)
{
    if (n <= 0)
        return "Welcome FlimbMaster trainee!\nPlease visit one of the FlimbMaster\nElders below to begin your training!";
    if (n < 30)
        return "You are doing well, however\nthere is still much to learn.";
    if (n == 42)
        return "Great Groop, you are doing\nwell my foonting turlingdromes.. 42\npuzzles completed!";
    if (n < 60)
        return "A fine FlimbMaster you have\nbecome!  There is no doubt you shall\nmake whole our ancient medallion.";
    if (n < 99)
        return "Your skills continue to improve!\nI advise you to create some puzzles\nof your own and share them.";
    if (n == 108)
        return "An auspicious day indeed, you've\ncompleted 108 puzzles!";
    if (n < 140)
        return "Over 100 puzzles completed!\nThere is no limit to the creativity\nyou possess.  Well done!";
    return "Thank you for working so hard!\nYour mind is masterful.";
}

PlanetInterface* PlanetInterface::Find() { return dynamic_cast<PlanetInterface*>(FindOpenWindow(kWindowName)); }

PlanetInterface::PlanetInterface() : mapBuilder(PlanetOpenFlimbMasterMap)
{
    // 1.
    SetPosition(0.0f, 0.0f);
    SetSize(1000.0f, 1000.0f);
    containerFlags |= kContainerTransparent;
    SetName(kWindowName);
    // 2. and 3.
    FramePieces frame;
    // The frame's pieces are built first because BuildTopBar needs their sizes, but they join the
    // screen only through ApplyPieces, after the panels.
    FrameWindow::Build(frame);
    auto* stars = new ScreenImage(std::string(kFolder) + "planet-stars.jpg");
    stars->SetPosition(0.0f, 0.0f);
    stars->SetSize(1000.0f, 1000.0f);
    // Only a backdrop, covering the screen: the pointer never stops at it, whatever lies over
    // it (the globe, the map, the panels) gets the hover and shows its tips.
    stars->enabled = 0;
    AddChild(stars);
    // 4.
    scene_ = new FlimbsPlanetScene;
    scene_->SetPosition(0.0f, 0.0f);
    scene_->SetSize(1000.0f, 1000.0f);
    scene_->interactive = true;
    scene_->onLevelClicked = PlanetMarkerClicked;
    AddChild(scene_);
    // 5.
    avatar_ = new AvatarWindow;
    const FloatPoint avatarSize = avatar_->GetSizeVirtual();
    avatar_->SetPosition(1000.0f - DesignUnitsX(50.0f) - avatarSize.x, DesignUnitsY(175.0f));
    AddChild(avatar_);
    // 6.
    ShowPresident();
    // 7. to 10.
    BuildTopBar(frame);
    // 11.
    ribbon_ = new FlimbMasterRibbon;
    const FloatPoint ribbonSize = ribbon_->GetSizeVirtual();
    // Centred along the bottom edge: a ribbon of 600 by 150 gets x = 500 - 300 = 200 and y = 1000
    // - 150 = 850.
    ribbon_->SetPosition(500.0f - ribbonSize.x * 0.5f, 1000.0f - ribbonSize.y);
    AddChild(ribbon_);
    UserFlimbMasterWindow* userWindow = BuildUserLevelGrid(*this);
    userLevelWindow = userWindow;
    userLevelGrid = userWindow->Grid();
    // The window's own slide carries both its toggles and the training view's moves.
    userWindowSlide_.animation = userWindow->Slide();
    userWindowSlide_.homeX = userWindow->home.x;
    userWindowSlide_.homeY = userWindow->home.y;
    FrameWindow::ApplyPieces(frame, this);
    // 12.
    avatarSlide_ = MakeSlide(avatar_, true);
    ribbonSlide_ = MakeSlide(ribbon_, true);
    topBarSlide_ = MakeSlide(topBar_, false);
    // 13. The music starts with the screen's first update: the build may run on a loader's
    // worker, and the sound manager belongs to the main thread.
    readyForMap_ = true;
    musicPending_ = true;
    closeHandler = [](PrimContainer*) { return PlanetBackToMainMenu(); };
    WriteLog("Worldmap loaded\n");
}

PlanetInterface::~PlanetInterface() = default;

void PlanetInterface::Update()
{
    if (musicPending_) {
        musicPending_ = false;
        PlayPlanetMusic();
    }
    PrimContainer::Update();
}

// HasChild is asked before active is read, so the stored pointer is not followed here once the
// window has left the screen. Callers must be ready for null.
FlimbMasterWindow* PlanetInterface::TrainingWindow() const
{
    // The window goes when the gate closes it or another FlimbMaster's replaces it.
    return flimbMasterWindow_ && HasChild(flimbMasterWindow_) && flimbMasterWindow_->active ? flimbMasterWindow_
                                                                                           : nullptr;
}

void PlanetInterface::BuildTopBar(const FramePieces& frame)
{
    const float left = frame.left ? frame.left->GetSizeVirtual().x : 0.0f;
    const float right = frame.right ? frame.right->GetSizeVirtual().x : 0.0f;
    const float top = frame.top ? frame.top->GetSizeVirtual().y : 0.0f;
    topBar_ = new PrimContainer;
    topBar_->SetName("PLANET_TOP_BAR");
    // The bar's art is stretched between the frame's sides at its own height.
    auto* bar = new ScreenImage(std::string(kFolder) + "planet-top-bar.png");
    // Side pieces of 20 and 30 units leave a bar 950 wide; a missing piece counts as 0. The
    // controls below are placed within this width, not the screen's.
    const FloatPoint barSize{1000.0f - left - right, bar->GetSizeVirtual().y};
    const float barWidth = barSize.x;
    bar->SetPosition(0.0f, 0.0f);
    bar->SetSize(barSize.x, barSize.y);
    topBar_->AddChild(bar);

    auto* title = new SimpleLabel(5, 0xFFFFFFFF, kLabelCentre, TranslateText("Flimbs Planet"));
    title->FitToText();
    title->hAlign = kAlignHCentre;
    title->vAlign = kAlignVCentre;
    title->SetPosition(barWidth * 0.5f, barSize.y * 0.5f);
    topBar_->AddChild(title);

    exitButton_ = new GraphicButton("Graphics\\Menu\\Planet", "planet-exit.png", 1);
    exitButton_->SetName("PLANET_EXIT");
    exitButton_->onClick = [](Primitive*, Button*) { ReturnToMainMenuFromPlanet(); };
    const FloatPoint exitSize = exitButton_->GetSizeVirtual();
    exitButton_->SetPosition(DesignUnitsX(20.0f), barSize.y * 0.5f - exitSize.y * 0.5f);
    topBar_->AddChild(exitButton_);

    auto* caption = new SimpleLabel(0, 0xFFEEEEEE, kLabelRight, TranslateText("User Generated Mode"));
    caption->FitToText();
    caption->hAlign = kAlignRight;
    caption->vAlign = kAlignVCentre;
    auto* userMode = new FlimbsCheckBox;
    userMode->SetName("PLANET_UGC");
    userMode->onChange = [](Primitive*, Primitive*) {
        if (PlanetInterface* planet = Find())
            planet->ToggleUserMade();
    };
    const FloatPoint boxSize = userMode->GetSizeVirtual();
    userMode->SetPosition(barWidth - DesignUnitsX(20.0f) - boxSize.x, barSize.y * 0.5f - boxSize.y * 0.5f);
    // The caption is right-aligned, so it ends 6 design pixels (26 - 20) left of the box however
    // long its translation is.
    caption->SetPosition(barWidth - DesignUnitsX(26.0f) - boxSize.x, barSize.y * 0.5f);
    topBar_->AddChild(caption);
    topBar_->AddChild(userMode);
    topBar_->SetPosition(left, top);
    topBar_->SetSize(barWidth, barSize.y);
    AddChild(topBar_);

    backButton_ = new GraphicButton("Graphics\\Menu\\Planet", "planet-back.png", 1);
    backButton_->SetName("PLANET_BACK");
    backButton_->onClick = [](Primitive*, Button*) {
        if (PlanetInterface* planet = Find())
            planet->SetView(0);
    };
    backButton_->SetPosition(DesignUnitsX(25.0f), DesignUnitsY(25.0f));
    // It would cover PLANET_EXIT on the bar: shown in the training view only.
    backButton_->SetVisible(0);
    AddChildNear(backButton_, topBar_, true);

    toolTip_ = new FlimbsToolTip(250.0f);
    toolTip_->excludeFromBounds = 1;
    toolTip_->SetTip(exitButton_, TranslateText("Back to the main menu"));
    toolTip_->SetTip(backButton_, TranslateText("Back to the planet"));
    toolTip_->SetTip(userMode, TranslateText("Show the FlimbMasters made by players"));
    AddChild(toolTip_);
}

// Records where the target stands now as its home and adds an animation for it to the screen
// without starting it. A null target gives a slide without an animation, which SlideTo ignores.
PlanetInterface::Slide PlanetInterface::MakeSlide(Primitive* target, bool)
{
    Slide slide;
    if (!target)
        return slide;
    const FloatPoint home = HomeOf(target);
    slide.homeX = home.x;
    slide.homeY = home.y;
    slide.animation = new AnimatePosition(target);
    AddChild(slide.animation);
    return slide;
}

void PlanetInterface::SlideTo(const Slide& slide, float x, float y)
{
    if (slide.animation)
        slide.animation->Retarget(x, y, kSlideMs);
}

PresidentWindow* PlanetInterface::ShowPresident()
{
    auto* president = new PresidentWindow;
    president->SetPosition(DesignUnitsX(50.0f), DesignUnitsY(175.0f));
    // Ten points count as one puzzle and the remainder is dropped: 425 points give 42, which picks
    // the greeting for exactly 42.
    const int solved = CurrentProfile().LoadSingleplayerTotals().pointsTotal / 10;
    auto* bubble = new FlimbMasterVoiceBubble;
    bubble->SetName(PresidentWindow::kBubbleName);
    bubble->clipToParent = 0;
    bubble->excludeFromBounds = 1;
    bubble->SetText(TranslateText(PresidentMessage(solved)));
    bubble->SetPosition(president->GetSizeVirtual().x, DesignUnitsY(41.0f));
    president->AddChild(bubble);
    auto* fade = new AnimateAlpha(president);
    fade->SetName(kFadeName);
    president->AddChild(fade);
    fade->Start(AnimateAlpha::kFadeIn, kFadeInMs);
    AddChild(president);
    return president;
}

void PlanetInterface::SetView(int mode)
{
    if (mode == 0)
        LeaveTraining();
    else if (mode == 1)
        EnterTraining();
}

// Works without an open training too: window may be null, and slides without an animation are
// skipped. map_ is cleared at once although the map is still folding away, which makes
// OnMapMessage ignore it and the next EnterTraining load a new one.
void PlanetInterface::LeaveTraining()
{
    FlimbMasterWindow* window = TrainingWindow();
    if (window)
        window->SetCollapsed(0);
    SlideTo(avatarSlide_, avatarSlide_.homeX, avatarSlide_.homeY);
    SlideTo(topBarSlide_, topBarSlide_.homeX, topBarSlide_.homeY);
    // EnterTraining sends both panels away, but only one of them belongs on the planet view;
    // userMadeMode tells which.
    if (userMadeMode)
        SlideTo(userWindowSlide_, userWindowSlide_.homeX, UserFlimbMasterWindow::kShownY);
    else
        SlideTo(ribbonSlide_, ribbonSlide_.homeX, ribbonSlide_.homeY);
    SlideTo(windowSlide_, windowSlide_.homeX, windowSlide_.homeY);
    if (window) {
        window->SetPortrait();
        if (window->AvatarPanel())
            window->AvatarPanel()->SetVisible(1);
    }
    scene_->interactive = true;
    scene_->hovering = true;
    const FlimbMasterEntry* level = window ? window->Level() : nullptr;
    // The camera goes to the body of the trained FlimbMaster, or stays with the current one when
    // there is no window. The clamp turns an id outside the list into its nearest end: with 3
    // bodies, 7 becomes 2 and -1 becomes 0. The list must not be empty.
    const int body = level ? std::clamp(level->planetId, 0, int(scene_->bodies.size()) - 1) : scene_->currentBody;
    scene_->SetZoom(1.0f, float(kSlideMs), body);
    const gfx::D3DXVECTOR3 centre = scene_->bodies[size_t(body)].centre;
    scene_->MoveTargetTo(centre.x, centre.y, centre.z, float(kSlideMs));
    if (auto* map = dynamic_cast<FlimbMasterMap*>(map_)) {
        // It folds into the screen centre and goes when the zoom ends.
        map->originX = int(std::lround(GetScreenWidth() * 0.5));
        map->originY = int(std::lround(GetScreenHeight() * 0.5));
        CloseFlimbMasterMap(map);
        map->onSelection = nullptr;
    } else if (map_) {
        map_->Deactivate();
    }
    map_ = nullptr;
    if (speech_)
        FadeOutSpeech();
    backButton_->SetVisible(0);
    view_ = 0;
    readyForMap_ = true;
}

// Called again at each stage on the way into training. Without a map it only starts the intro or
// the loader and returns; the end of either calls SetView(1) once more. It needs a FlimbMaster
// window with a level among the screen's children, and otherwise leaves everything as it is.
void PlanetInterface::EnterTraining()
{
    auto* window = dynamic_cast<FlimbMasterWindow*>(FindChild(FlimbMasterWindow::kWindowName));
    if (!window || !window->Level())
        return;
    flimbMasterWindow_ = window;
    const FlimbMasterEntry* level = window->Level();
    if (!map_) {
        StartIntroOrLoader(level);
        return;
    }
    // A second pass with the map already shown would make MakeSlide take the window's training
    // position as its home, and LeaveTraining could no longer bring it back.
    if (view_ == 1 && HasChild(map_))
        return;
    PlayPlanetMusic();
    window->SetCollapsed(1);
    if (windowSlide_.animation)
        windowSlide_.animation->Deactivate();
    // The slide is made anew on each entry because the window may be a different one; its present
    // position becomes the home LeaveTraining returns it to.
    windowSlide_ = MakeSlide(window, true);
    // The window's name tab rests just under the back button, not behind it.
    const float underBack = backButton_->GetRelativeRectVirtual().bottom + DesignUnitsY(4.0f);
    // The larger value wins: if 46 design pixels convert to 60 and the button's lower edge plus
    // the gap is 75, the window stops at 75.
    SlideTo(windowSlide_, DesignUnitsX(35.0f), std::max(DesignUnitsY(46.0f), underBack));
    windowSlide_.animation->onFinished = [](Primitive*, Primitive*) {
        if (PlanetInterface* planet = Find())
            planet->OnTrainingPanelArrived();
    };
    SlideTo(ribbonSlide_, ribbonSlide_.homeX, 1000.0f);
    SlideTo(topBarSlide_, topBarSlide_.homeX, -DesignUnitsY(40.0f) - topBar_->GetSizeVirtual().y);
    SlideTo(avatarSlide_, 1000.0f, avatarSlide_.homeY);
    SlideTo(userWindowSlide_, userWindowSlide_.homeX, UserFlimbMasterWindow::kHiddenCentreY);
    if (window->AvatarPanel())
        window->AvatarPanel()->SetVisible(0);
    scene_->interactive = false;
    scene_->hovering = false;
    scene_->FocusLevel(level);
    map_->SetPosition(0.0f, 0.0f);
    map_->SetSize(1000.0f, 1000.0f);
    if (!HasChild(map_))
        AddChildNear(map_, scene_, true);
    // The map builder may return another kind of primitive; that one simply covers the globe,
    // without opening from the marker or reporting selections.
    if (auto* map = dynamic_cast<FlimbMasterMap*>(map_)) {
        const IntPoint marker = MarkerScreenPoint(level);
        OpenFlimbMasterMap(
            map, marker.x, marker.y,
            [](int, FlimbMasterMap* shown) {
                if (PlanetInterface* planet = Find())
                    planet->OnMapMessage(shown);
            },
            nullptr);
    }
    // Drawn on top and offered the press first.
    InsertChild(backButton_, true);
    backButton_->SetVisible(1);
    view_ = 1;
    mapLoadPending_ = false;
}

// An intro not yet viewed goes first if its video is present. It is marked as viewed as soon as it
// opens, so when OnIntroCutsceneDone comes back through SetView(1), this method passes on to the
// loader.
void PlanetInterface::StartIntroOrLoader(const FlimbMasterEntry* level)
{
    FlimbMasterProgress progress;
    CurrentProfile().GetFlimbMasterProgress(level->bossName, progress);
    if (!progress.introViewed && FlimbMasterLevelList::IntroVideoPresent(*level)) {
        auto* intro = new TransitionedCutscene(this, level->introVideo, false);
        // The screen is back under the closing iris; then the cutscene is over.
        intro->onVideoEnded = [](Primitive*, TransitionedCutscene*) {
            if (PlanetInterface* planet = Find())
                planet->OnIntroCutsceneDone();
        };
        intro->onEnded = [](Primitive*, TransitionedCutscene*) { ContinueToTraining(); };
        OpenWindow(intro, true);
        CurrentProfile().SetIntroViewed(level->bossName, true);
        CurrentProfile().Save();
        // While this is false, TakeLoadedMap keeps a map that arrives but does not show it;
        // OnIntroCutsceneDone sets it again.
        readyForMap_ = false;
        soundManager.StopMusic();
        return;
    }
    // One loader at a time: the flag is lifted by a failed build, which allows another try, or
    // once EnterTraining has shown the map.
    if (mapLoadPending_)
        return;
    // The builder is copied into the closure, so the worker does not read the screen's mapBuilder
    // member. The record travels as a plain pointer through the loader's void argument and must
    // stay alive until the build ends; the builder receives it as const again.
    auto build = [builder = mapBuilder](void* argument) -> Primitive* {
        return builder ? builder(static_cast<const FlimbMasterEntry*>(argument)) : nullptr;
    };
    auto* loader = new StandardGuiLoader(
        build,
        [](Primitive*, StandardGuiLoader* done) {
            if (PlanetInterface* planet = Find())
                planet->TakeLoadedMap(done);
            done->Close();
        },
        const_cast<FlimbMasterEntry*>(level));
    OpenWindow(loader, true);
    CurrentProfile().SetIntroViewed(level->bossName, true);
    mapLoadPending_ = true;
    // Started last, so that a finished build finds the loader window open and the pending flag
    // set.
    loader->StartWorker();
}

void PlanetInterface::TakeLoadedMap(StandardGuiLoader* loader)
{
    Primitive* map = loader ? loader->TakeBuiltScreen() : nullptr;
    if (!map) {
        WriteLog("Planet: the FlimbMaster map could not be built\n");
        mapLoadPending_ = false;
        return;
    }
    if (map_ && map_ != map)
        map_->Deactivate();
    map_ = map;
    if (readyForMap_)
        SetView(1);
}

void PlanetInterface::OnIntroCutsceneDone()
{
    readyForMap_ = true;
    SetView(1);
}

// The handler is cleared first because LeaveTraining reuses this animation, and the slide home
// would otherwise end here again. If the player has left during the slide, map_ is null and
// nothing is said. A message of the selected node takes precedence over the welcome.
void PlanetInterface::OnTrainingPanelArrived()
{
    if (windowSlide_.animation)
        windowSlide_.animation->onFinished = nullptr;
    FlimbMasterWindow* window = TrainingWindow();
    if (map_ && window && window->Level() && PendingMapMessage().empty())
        ShowFlimbMasterSpeech(window->Level()->welcome.c_str());
}

std::string PlanetInterface::PendingMapMessage() const
{
    if (auto* map = dynamic_cast<const FlimbMasterMap*>(map_))
        return map->GetSelectedNodeMessage();
    return map_ ? map_->GetText() : std::string();
}

void PlanetInterface::OnMapMessage(FlimbMasterMap* map)
{
    if (!map || map != map_)
        return;
    const std::string message = map->GetSelectedNodeMessage();
    // An empty message is passed as null, because only null hides the bubble; an empty string
    // would be shown as a bubble without text.
    ShowFlimbMasterSpeech(message.empty() ? nullptr : message.c_str());
}

IntPoint PlanetInterface::MarkerScreenPoint(const FlimbMasterEntry* level) const
{
    // Off the view (behind the globe's camera) the screen centre stands in.
    float x = float(GetScreenWidth()) * 0.5f, y = float(GetScreenHeight()) * 0.5f;
    if (level) {
        const int body = std::clamp(level->planetId, 0, int(scene_->bodies.size()) - 1);
        const gfx::D3DXVECTOR3 p = scene_->LatLongElevToPoint(body, float(level->longitude), float(level->latitude),
                                                              float(level->elevation));
        scene_->Project(p, &x, &y);
    }
    return IntPoint{int(std::lround(x)), int(std::lround(y))};
}

// The mode is read back from the window instead of being flipped here, so without a window it is
// false and the box is unchecked.
void PlanetInterface::ToggleUserMade()
{
    ToggleUserLevels(*this);
    const UserFlimbMasterWindow* window = FindUserFlimbMasterWindow(*this);
    userMadeMode = window && window->userMode;
    if (auto* box = dynamic_cast<CheckBox*>(topBar_->FindChild("PLANET_UGC")))
        box->SetChecked(userMadeMode, false, false);
}

void PlanetInterface::ShowFlimbMasterSpeech(const char* text)
{
    if (!text) {
        if (speech_)
            FadeOutSpeech();
        return;
    }
    if (!speech_) {
        speech_ = new FlimbMasterVoiceBubble;
        speech_->SetName(kBubbleName);
        speech_->SetText(text);
        PlaceSpeech(speech_);
        AddChild(speech_);
        FadeOf(speech_)->Start(AnimateAlpha::kFadeIn, kFadeInMs);
        return;
    }
    // The shown bubble fades out, takes the new text and fades in again.
    AnimateAlpha* fade = FadeOf(speech_);
    // The text is copied because the fade outlives the caller's buffer: OnMapMessage passes a
    // local string. A further call during the fade-out replaces this handler, so the latest text
    // wins.
    fade->onFinished = [next = std::string(text)](Primitive* target, Primitive* animation) {
        if (auto* bubble = dynamic_cast<FlimbMasterVoiceBubble*>(target)) {
            bubble->SetText(next);
            PlaceSpeech(bubble);
        }
        if (auto* again = dynamic_cast<AnimateAlpha*>(animation)) {
            // Left in place, the handler would run again at the end of the fade-in and start
            // another one. The whole change takes 200 ms out and 200 ms in.
            again->onFinished = nullptr;
            again->Start(AnimateAlpha::kFadeIn, kFadeOutMs);
        }
    };
    fade->Start(AnimateAlpha::kFadeOut, kFadeOutMs);
}

// speech_ must be set. It is cleared while the bubble is still fading, so the next speech gets a
// new bubble instead of one about to be deactivated.
void PlanetInterface::FadeOutSpeech()
{
    FadeOutAndDrop(speech_, kFadeOutMs);
    speech_ = nullptr;
}

// The children are offered the key first, and one they take goes no further. Escape then steps
// back one level: from training to the planet, from the planet to the main menu.
int PlanetInterface::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    if (const int taken = PrimContainer::OnKey(value, code, shift, device))
        return taken;
    if (code != kEscape || !(value & kKeyGoesDown))
        return 0;
    if (view_ == 1)
        SetView(0);
    else
        ReturnToMainMenuFromPlanet();
    return 1;
}

Primitive* PlanetInterface::OnLeftButton(int x, int y, int phase)
{
    Primitive* hit = nullptr;
    if (phase == kPhaseDown && scene_ && scene_->interactive) {
        // The globe lies under the ribbon and the panels drawn over it: they take a press
        // first, the globe only what none of them took.
        scene_->interactive = false;
        hit = PrimContainer::OnLeftButton(x, y, phase);
        scene_->interactive = true;
        // The globe is called directly here, so whether it can take the press at all has to be
        // checked by hand. In training interactive is false and the plain path below is used.
        if (!hit && scene_->active && scene_->visible && scene_->enabled)
            hit = scene_->OnLeftButton(x, y, phase);
    } else {
        hit = PrimContainer::OnLeftButton(x, y, phase);
    }
    // A press on the bubble dismisses it; the hit is still returned, so the press counts as taken.
    if (phase == kPhaseDown && speech_ && hit && (hit == speech_ || hit->name == kBubbleName))
        FadeOutSpeech();
    return hit;
}
