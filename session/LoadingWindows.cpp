/*
 * Opens, updates and closes two named windows that show a throbber beside a caption. Neither is
 * held in a variable here: the functions look a window up by name in the window list, so one
 * closed elsewhere is simply not found. The level loading window is only shown and given new
 * captions, while the catch-up window also presents its own frames, timed by one shared animation
 * record that starts afresh when its window is opened or closed here.
 */
#include "session/LoadingWindows.h"

#include "app/LanguageTexts.h"
#include "gui/Label.h"
#include "gui/LoadingScreen.h"
#include "gui/PrimContainer.h"
#include "gui/Throbber.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"

#include <algorithm>

namespace {

constexpr float kLoadingMargin = 14.0f; // design pixels round the content
constexpr float kLoadingGap = 10.0f;    // between the throbber and the caption
constexpr int kLoadingFont = 0;

struct NetLoadAnimation {
    uint32_t lastTurnMs = 0;  // when the throbber was last turned
    uint32_t lastShownMs = 0; // when its frame's present ended
    bool started = false;
    int frames = 0;
};

NetLoadAnimation& NetLoad()
{
    static NetLoadAnimation animation;
    return animation;
}

SessionLoadingWindow* OpenLoadingWindow(const char* name)
{
    return dynamic_cast<SessionLoadingWindow*>(FindOpenWindow(name));
}

void CloseNamedWindow(const char* name)
{
    if (Primitive* window = FindOpenWindow(name))
        window->Deactivate();
}

// Centred in the parent (the screen: 1000 x 1000).
void CentreIn(Primitive& window, const Primitive* parent)
{
    const float width = parent ? parent->rect.right - parent->rect.left : 1000.0f;
    const float height = parent ? parent->rect.bottom - parent->rect.top : 1000.0f;
    float w = 0.0f, h = 0.0f;
    window.GetSize(&w, &h);
    // A window larger than its parent is put at 0 instead of at a negative position.
    window.SetPosition(std::max(0.0f, (width - w) / 2.0f), std::max(0.0f, (height - h) / 2.0f));
}

} // namespace

SessionLoadingWindow::SessionLoadingWindow(const char* windowName, const std::string& caption)
{
    SetName(windowName);
    // The raw pointers are kept before release() hands the children over, and the caption is set
    // last because Fit measures both children.
    auto throbber = std::make_unique<Throbber>();
    throbber_ = throbber.get();
    AddChild(throbber.release());
    auto label = std::make_unique<Label>(kLoadingFont, 0xFFFFFFFF, kLabelLeft | kLabelVCentre);
    caption_ = label.get();
    AddChild(label.release());
    SetCaption(caption);
}

void SessionLoadingWindow::SetCaption(const std::string& caption)
{
    caption_->SetText(caption);
    caption_->FitToText();
    Fit();
}

std::string SessionLoadingWindow::Caption() const { return caption_->GetText(); }

// The taller child sets the content height and the other is centred against it. At a scale of one,
// a 32 x 32 throbber and a 100 x 20 caption give a window of 170 x 60, with the throbber at y 14
// and the caption at y 20.
void SessionLoadingWindow::Fit()
{
    const float marginX = DesignUnitsX(kLoadingMargin), marginY = DesignUnitsY(kLoadingMargin);
    float throbberW = 0.0f, throbberH = 0.0f, textW = 0.0f, textH = 0.0f;
    throbber_->GetSize(&throbberW, &throbberH);
    caption_->GetSize(&textW, &textH);
    const float contentH = std::max(throbberH, textH);
    throbber_->SetPosition(marginX, marginY + (contentH - throbberH) / 2.0f);
    caption_->SetPosition(marginX + throbberW + DesignUnitsX(kLoadingGap), marginY + (contentH - textH) / 2.0f);
    SetSize(marginX * 2.0f + throbberW + DesignUnitsX(kLoadingGap) + textW, marginY * 2.0f + contentH);
    UpdateAbsolutePosition();
}

void ShowLevelLoadingWindow(const std::string& caption, Primitive* parent)
{
    if (SessionLoadingWindow* shown = OpenLoadingWindow(kLevelLoadingWindowName)) {
        shown->SetCaption(caption);
        return;
    }
    auto window = std::make_unique<SessionLoadingWindow>(kLevelLoadingWindowName, caption);
    // A parent that is null or no PrimContainer gives null here, and the window is then centred on
    // the screen and opened through the window list.
    auto* container = dynamic_cast<PrimContainer*>(parent);
    CentreIn(*window, container);
    if (container) {
        container->AddChild(window.release());
        container->UpdateAbsolutePosition();
    } else {
        window->UpdateAbsolutePosition();
        OpenWindow(window.release(), true);
    }
}

void CloseLevelLoadingWindow() { CloseNamedWindow(kLevelLoadingWindowName); }

SessionLoadingWindow* LevelLoadingWindow() { return OpenLoadingWindow(kLevelLoadingWindowName); }

void AnimateNetLoadThrobber(const std::function<uint32_t()>& clock)
{
    const uint32_t nowMs = clock();
    NetLoadAnimation& animation = NetLoad();
    SessionLoadingWindow* window = OpenLoadingWindow(kNetLoadThrobberName);
    if (!window) {
        auto made = std::make_unique<SessionLoadingWindow>(kNetLoadThrobberName, TranslateText("Loading..."));
        CentreIn(*made, nullptr);
        made->UpdateAbsolutePosition();
        window = made.get();
        OpenWindow(made.release(), true);
        // Clears what a window closed by other means left behind, so the new one shows its first
        // frame at once.
        animation = NetLoadAnimation{};
    }
    if (animation.started && nowMs - animation.lastShownMs < kNetLoadFrameMs)
        return;
    // The first frame has no earlier turn to measure from and is shown unturned. After a turn at
    // 1000 whose present ended at 1030, the next frame comes at 1080 at the earliest and advances
    // the throbber by 80.
    if (animation.started)
        window->GetThrobber().Advance(nowMs - animation.lastTurnMs);
    animation.started = true;
    animation.lastTurnMs = nowMs;
    ++animation.frames;
    PresentLoadingFrame(*window);
    animation.lastShownMs = clock();
}

void CloseNetLoadThrobber()
{
    CloseNamedWindow(kNetLoadThrobberName);
    NetLoad() = NetLoadAnimation{};
}

int NetLoadThrobberFrames() { return NetLoad().frames; }
