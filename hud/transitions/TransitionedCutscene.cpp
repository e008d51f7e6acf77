/*
 * Runs a clip as a chain of iris callbacks and a polled clock. When the first iris shuts, the
 * video goes in and the screen is hidden; when it has opened, playing_ is set, and from then on
 * Update compares position with duration until the end or a skip starts the closing stage.
 * SetClosing or closing_ makes that happen once. The base class closes with a second iris, while
 * the two outros override Update and end with a planet visit or a credits loader. The functions at
 * the bottom check the clip's path, choose the class and open the window.
 */
#include "hud/transitions/TransitionedCutscene.h"

#include "app/ConsoleParam.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "game/FlimbMasterLevelList.h"
#include "gui/Animators.h"
#include "gui/GuiDevice.h"
#include "gui/Label.h"
#include "gui/ScreenImage.h"
#include "gui/ScreenVideo.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "hud/HudHooks.h"
#include "hud/transitions/FlimbsTransition.h"
#include "hud/transitions/TransitionGuiLoader.h"
#include "platform/input/ScanCodes.h"

namespace {

constexpr int kTextStyle = 9; // the large shaded font
constexpr uint32_t kTextColour = 0xFFFFFFFF;
constexpr uint32_t kFadeInMs = 600;
constexpr float kRibbonScale = 4.0f;
constexpr const char* kVideoFolder = "Graphics\\Videos\\";

bool GodModeOne()
{
    // A missing parameter counts as off, and so does a value other than 1, such as 2.
    const ConsoleParam* god = ConsoleParam::Find("god");
    return god && god->GetInt() == 1;
}

Label* MakeText(const char* english, float scale, int32_t vAlign)
{
    auto* label = new Label(kTextStyle, kTextColour, kLabelCentre, TranslateText(english));
    // The scale is set before the fit, so that the label's size is that of the scaled text. The
    // closing texts are stacked by reading this size back through Bottom and Top.
    label->SetScale(scale);
    label->FitToText();
    label->hAlign = kAlignHCentre;
    label->vAlign = vAlign;
    return label;
}

ScreenImage* MakeRibbon()
{
    auto* ribbon = new ScreenImage(TransitionedCutscene3::kRibbonImage);
    ribbon->SetScale(kRibbonScale, kRibbonScale);
    ribbon->hAlign = kAlignHCentre;
    ribbon->vAlign = kAlignVCentre;
    return ribbon;
}

float Bottom(Primitive* primitive)
{
    return primitive->GetRelativeRectVirtual().bottom;
}

float Top(Primitive* primitive)
{
    return primitive->GetRelativeRectVirtual().top;
}

// The front end's closing credits (built on the loader's worker thread).
Primitive* BuildFinalCredits(void*)
{
    // Without a builder the result is null, and the loader then opens the front end.
    const HudScreenHooks& screens = CurrentHudScreenHooks();
    return screens.buildFinalCredits ? screens.buildFinalCredits() : nullptr;
}

void OpenFinalCredits(Primitive*, StandardGuiLoader* loader)
{
    // The old windows go before the credits open, or the credits would be deactivated with them.
    // The cutscene is one of those old windows: TransitionedCutscene3 has no second iris and so
    // never reaches Finish.
    DeactivateAllWindows();
    if (Primitive* credits = loader->TakeBuiltScreen())
        OpenWindow(credits, true);
}

} // namespace

// ---- TransitionedCutscene -------------------------------------------------------------------

TransitionedCutscene::TransitionedCutscene(Primitive* hiddenWindow, const std::string& videoFile, bool skippable)
    : videoFile_(videoFile), hiddenWindow_(hiddenWindow), skippable_(skippable)
{
    containerFlags |= kContainerWindow;
    SetPosition(0.0f, 0.0f);
    SetSize(1000.0f, 1000.0f);
    firstIris_ = new FlimbsTransition;
    firstIris_->onClosed = [this](Primitive*, FlimbsTransition*) { ShowVideo(); };
    firstIris_->onFinished = [this](Primitive*, FlimbsTransition*) {
        // Running holds only from here on. A skip asked for while the iris was still moving is
        // kept in skipRequested_ and takes effect at the next Update.
        playing_ = true;
        firstIris_ = nullptr; // it goes once it has opened
    };
    AddChild(firstIris_);
}

int TransitionedCutscene::OnKey(int, int code, bool, IInputDevice&)
{
    if (code != kKeyEscape)
        return 0;
    if (skippable_ || GodModeOne())
        skipRequested_ = true;
    return 1;
}

Primitive* TransitionedCutscene::OnLeftButton(int, int, int phase)
{
    if (phase == kPhaseDown && (skippable_ || GodModeOne()))
        skipRequested_ = true;
    return this;
}

void TransitionedCutscene::ReadPosition(int64_t& position, int64_t& duration) const
{
    position = video_ ? video_->GetPosition() : 0;
    duration = video_ ? video_->GetDuration() : 0;
}

void TransitionedCutscene::Update()
{
    PrimContainer::Update();
    if (!Running())
        return;
    int64_t position = 0, duration = 0;
    ReadPosition(position, duration);
    // A 60 s clip lasts 600000000 units, so its end starts at 590000000. Without a loaded clip
    // both values are 0, the test 0 < -10000000 fails, and the end starts at once; a clip shorter
    // than a second does the same.
    if (position < duration - kSecond && !skipRequested_)
        return;
    secondIris_ = new FlimbsTransition;
    secondIris_->onClosed = [this](Primitive*, FlimbsTransition*) { EndVideo(); };
    secondIris_->onFinished = [this](Primitive*, FlimbsTransition*) { Finish(); };
    AddChild(secondIris_);
    // Running is false from now on, so later updates do not add another iris.
    closing_ = true;
}

void TransitionedCutscene::ShowVideo()
{
    video_ = new ScreenVideo(videoFile_);
    int width = 0, height = 0;
    video_->GetNaturalSize(&width, &height);
    // Full width with the clip's aspect on this screen; a clip that did not load keeps the
    // whole screen (it draws nothing and counts as ended).
    float shownHeight = 1000.0f;
    if (width > 0 && height > 0)
        shownHeight = Primitive::ToVirtualY(float(GetScreenWidth()) * float(height) / float(width));
    // The height may exceed the screen. On 1920 x 1080 a 1920 x 800 clip is 800 pixels high, about
    // 741 of the 1000 virtual units, and leaves bars; a 640 x 480 clip becomes 1440 pixels, about
    // 1333 units, and loses equal parts above and below, as it is centred on 500.
    video_->SetSize(1000.0f, shownHeight);
    video_->vAlign = kAlignVCentre;
    video_->SetPosition(0.0f, 500.0f);
    video_->Restart();
    AddChild(video_, false); // first in the list: drawn under the iris
    if (hiddenWindow_)
        hiddenWindow_->visible = 0;
    // Comes last, when the clip is in place and the old screen is hidden, because this flag lets
    // the iris open.
    firstIris_->screenReady = true;
}

void TransitionedCutscene::EndVideo()
{
    // The screen is visible again before onVideoEnded runs, so the callback can already change
    // what the iris will open on.
    if (hiddenWindow_)
        hiddenWindow_->visible = 1;
    if (video_)
        video_->Deactivate(); // it goes in the next update
    video_ = nullptr;
    if (onVideoEnded)
        onVideoEnded(nullptr, this);
    secondIris_->screenReady = true;
}

void TransitionedCutscene::Finish()
{
    secondIris_ = nullptr; // it goes once it has opened
    if (onEnded)
        onEnded(nullptr, this);
    // Closing comes after the callback, which therefore still gets an open cutscene.
    Close();
}

void TransitionedCutscene::AddFadingIn(Primitive* child)
{
    AddChild(child);
    auto* fade = new AnimateAlpha(child);
    // The animator becomes a child as well, so that it is updated along with the cutscene's other
    // children.
    AddChild(fade);
    fade->Start(AnimateAlpha::kFadeIn, kFadeInMs);
}

// ---- TransitionedCutscene2 ------------------------------------------------------------------

TransitionedCutscene2::TransitionedCutscene2(Primitive* hiddenWindow, const std::string& videoFile)
    : TransitionedCutscene(hiddenWindow, videoFile, true), visitPlanet(CurrentHudScreenHooks().visitPlanetAfterMedallion)
{
}

void TransitionedCutscene2::Update()
{
    // Calls the container's Update and not TransitionedCutscene's, which would add the second
    // iris.
    PrimContainer::Update();
    if (!Running())
        return;
    int64_t position = 0, duration = 0;
    ReadPosition(position, duration);
    if (position >= duration - 2 * kSecond || SkipRequested()) {
        if (visitPlanet)
            visitPlanet();
        SetClosing();
    }
    // In a 30 s clip the line appears at 240000000 and the visit starts at 280000000. A clip that
    // did not load reports 0 and 0, so both happen in the same update.
    if (!congratulation_ && position >= duration - 6 * kSecond) {
        congratulation_ = MakeText(kCongratulation, 1.0f, kAlignVCentre);
        congratulation_->SetPosition(500.0f, 800.0f);
        AddFadingIn(congratulation_);
    }
}

// ---- TransitionedCutscene3 ------------------------------------------------------------------

TransitionedCutscene3::TransitionedCutscene3(Primitive* hiddenWindow, const std::string& videoFile)
    : TransitionedCutscene(hiddenWindow, videoFile, true)
{
}

void TransitionedCutscene3::Update()
{
    PrimContainer::Update();
    if (!Running())
        return;
    // Waits for the first running update, when the clip already covers the screen. The flag is set
    // even if no such window was found, so the search is made once.
    if (!gameWindowClosed_) {
        if (Primitive* game = FindOpenWindow("FlimbsGameBase"))
            game->Deactivate();
        gameWindowClosed_ = true;
    }
    int64_t position = 0, duration = 0;
    ReadPosition(position, duration);
    if (position >= duration - 2 * kSecond || SkipRequested())
        StartFinalCredits();
    // The label pointers double as "already shown" marks. A clip that ends before 33 s never shows
    // these texts.
    if (!masterful_ && position >= kFirstTextsAt)
        ShowFirstTexts();
    if (!thanks_ && position >= kSecondTextsAt)
        ShowSecondTexts();
}

void TransitionedCutscene3::ShowFirstTexts()
{
    const FloatRect videoRect = Video()->GetRelativeRectVirtual();
    ribbon1_ = MakeRibbon();
    masterful_ = MakeText("Masterful!", 2.0f, kAlignTop);
    masterful_->SetPosition(500.0f, videoRect.top);
    AddFadingIn(ribbon1_);
    AddFadingIn(masterful_);
    ribbon1_->SetPosition(500.0f, Bottom(masterful_));
    magnificent_ = MakeText("Your mind is magnificent!", 1.0f, kAlignTop);
    magnificent_->SetPosition(500.0f, Bottom(masterful_));
    AddFadingIn(magnificent_);
}

void TransitionedCutscene3::ShowSecondTexts()
{
    const FloatRect videoRect = Video()->GetRelativeRectVirtual();
    const float lift = DesignToVirtualY(15.0f);
    ribbon2_ = MakeRibbon();
    trueMaster_ = MakeText("You are a true FlimbMaster!", 1.1f, kAlignBottom);
    trueMaster_->SetPosition(500.0f, videoRect.bottom - lift);
    AddFadingIn(ribbon2_);
    AddFadingIn(trueMaster_);
    ribbon2_->SetPosition(500.0f, Top(trueMaster_));
    thanks_ = MakeText("Thank you for playing!", 1.0f, kAlignBottom);
    thanks_->SetPosition(500.0f, Top(trueMaster_));
    AddFadingIn(thanks_);
}

void TransitionedCutscene3::StartFinalCredits()
{
    auto* loader = new TransitionGuiLoader(BuildFinalCredits, OpenFinalCredits);
    loader->SetTitle(TranslateText("Final Credits"));
    OpenWindow(loader, true);
    loader->StartWorker();
    // Keeps Update from opening a second loader. The cutscene itself stays open under the loader
    // until OpenFinalCredits deactivates the windows.
    SetClosing();
}

// ---- Entry points ---------------------------------------------------------------------------

std::string FlimbMasterVideo(const FlimbMasterEntry& entry, bool outro)
{
    const std::string& path = outro ? entry.outroVideo : entry.introVideo;
    const size_t folder = std::char_traits<char>::length(kVideoFolder);
    // The length test comes first because substr throws when the start lies past the end of the
    // string.
    const std::string leaf = path.size() > folder ? path.substr(folder) : std::string();
    // The folder is compared without regard to case, and the rest must be a bare file name.
    // "Graphics\Videos\boss-outro.ogv" passes; "Graphics\Videos\..\boss.ogv" fails on its
    // separator, and a leaf of just ".ogv" fails on its length.
    const bool confined = StartsWithNoCase(path, kVideoFolder) && leaf.find_first_of("\\/:") == std::string::npos &&
                          leaf.find("..") == std::string::npos && EndsWithNoCase(leaf, ".ogv") && leaf.size() > 4;
    if (confined)
        return path;
    WriteLog("Refused the cutscene video [%s] of %s\n", path.c_str(), entry.bossName.c_str());
    return {};
}

TransitionedCutscene* PlayFlimbMasterIntro(const FlimbMasterEntry& entry, Primitive* hiddenWindow, bool skippable)
{
    auto* cutscene = new TransitionedCutscene(hiddenWindow, FlimbMasterVideo(entry, false), skippable);
    OpenWindow(cutscene, true);
    return cutscene;
}

TransitionedCutscene* PlayFlimbMasterOutro(const FlimbMasterEntry& entry, Primitive* hiddenWindow,
                                           bool lastFlimbMaster)
{
    const std::string clip = FlimbMasterVideo(entry, true);
    // The cast gives both branches one type, since pointers to two sibling classes have no common
    // type of their own.
    TransitionedCutscene* cutscene = lastFlimbMaster
                                         ? static_cast<TransitionedCutscene*>(new TransitionedCutscene3(hiddenWindow, clip))
                                         : new TransitionedCutscene2(hiddenWindow, clip);
    OpenWindow(cutscene, true);
    return cutscene;
}
