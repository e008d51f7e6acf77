/*
 * Builds two small planet windows, one with the player's avatar and medallion, one with the
 * president's picture, and supplies the columns of a data row. Both windows hide their close
 * button, fill the client through a layout engine and adjust their size last. The medallion's
 * percentage is derived from the profile's medallion total, read afresh at each update. The
 * president window also handles presses on a speech bubble placed in it, fading the bubble out
 * before closing it.
 */
#include "frontend/planet/AvatarWindow.h"

#include "app/LanguageTexts.h"
#include "app/PlayerProfile.h"
#include "frontend/campaign/CampaignEntryPoints.h"
#include "frontend/planet/CampaignProgress.h"
#include "frontend/planet/FlimbMasterWindow.h"
#include "frontend/planet/Medallion.h"
#include "gui/Animators.h"
#include "gui/FlimbsDoor.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/GraphicButtons.h"
#include "gui/ScreenImage.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "media/AvatarPicture.h"
#include "media/SoundManager.h"

#include <algorithm>

namespace {

constexpr const char* kAvatarPlanetFolder = "Graphics\\Menu\\Planet\\";
constexpr int kMedallionSound = 2;

int MedallionTotal() { return CurrentProfile().LoadSingleplayerTotals().medallionTotal; }

void HideCloseButton(FlimbsWindow3& window)
{
    window.Title()->name = "flimbs_title";
    window.CloseButton()->SetVisible(0);
}

} // namespace

// ---- AvatarWindow

AvatarWindow::AvatarWindow()
{
    HideCloseButton(*this);
    SetTitle(CurrentProfile().Name().c_str());
    SetName(kWindowName);
    const float ui = GetUiScale();
    FlimbsLayoutEngine layout(Client());
    layout.SetMargins(DesignUnitsX(6.0f), DesignUnitsY(6.0f), DesignUnitsX(6.0f), DesignUnitsY(6.0f));
    layout.SetSpacing(DesignUnitsX(3.0f), DesignUnitsY(3.0f));
    layout.AddImageView("avatar", ShownAvatarPicture(CurrentProfile().AvatarPath()), ToVirtualX(108.0f * ui), ToVirtualY(108.0f * ui));
    layout.NewRow();
    layout.AddImage("spacer", std::string(kAvatarPlanetFolder) + "avatar_spacer3.png");
    layout.NewRow();

    auto panel = std::make_unique<PrimContainer>();
    PrimContainer* doorPanel = panel.get();
    // The background, the door and their panel share this one size, so the two pictures cover the
    // panel exactly.
    const float w = ToVirtualX(108.0f * ui), h = ToVirtualY(81.0f * ui);
    auto* back = new ScreenImage(std::string(kAvatarPlanetFolder) + "avatar_door_back.png");
    back->SetSize(w, h);
    doorPanel->AddChild(back);
    auto* door = new FlimbsDoor(FlimbMasterWindow::kDoorFolder, "door_small_left_logo.png",
                                "door_small_right_logo.png", FlimbMasterWindow::kDoorFrames);
    door->SetSize(w, h);
    door->SetOpening(90.0f, 250);
    doorPanel->AddChild(door);
    medallion_ = new Medallion;
    const FloatPoint badge = medallion_->GetSizeVirtual();
    // Half the panel less half the badge centres it: a panel 108 wide and a badge 40 wide give a
    // left edge of 34.
    medallion_->SetPosition(w * 0.5f - badge.x * 0.5f, h * 0.5f - badge.y * 0.5f);
    doorPanel->AddChild(medallion_);
    doorPanel->SetSize(w, h);
    // The panel pointer is given up here; from now on the medallion is reached only through its
    // raw member pointer, which stays usable as long as the panel's new owner keeps it.
    layout.AddControl(std::move(panel), "door_panel");
    medallion_->SetPercent(MedallionPercentOf(MedallionTotal()));

    layout.NewRow();
    IconButton* stats = layout.AddIconButton(TranslateText("Stats"), "stats", "Graphics\\Menu\\Eom\\Rank\\trophy.png", -1);
    stats->margins.left = 6.0f * ui;
    stats->onClick = [](Primitive*, Button*) {
        // The planet window is looked up at the moment of the click, so nothing is captured that
        // could go stale, and a click without that window open does nothing.
        if (auto* planet = dynamic_cast<PrimContainer*>(FindOpenWindow("PlanetInterface")))
            ShowRecapStatsOver(*planet);
    };
    layout.Finish();
    layout.FitContainer();
    AdjustSize(3, 0.0f, 0.0f);
}

void AvatarWindow::ShowPreviousMedallionPercent()
{
    // Shows the state one medallion ago, so that a following CountUpMedallion has a step to
    // animate. A total of 0 asks for the percentage of -1, and the maximum keeps a negative result
    // from being shown.
    medallion_->SetPercent(std::max(0, MedallionPercentOf(MedallionTotal() - 1)));
}

void AvatarWindow::CountUpMedallion()
{
    medallion_->AnimateTo(MedallionPercentOf(MedallionTotal()));
    soundManager.PlayEffect(kMedallionSound, 1.0f);
}

FloatPoint AvatarWindow::MedallionCentre() const
{
    // The midpoint is taken from the screen rectangle, not from the position inside the panel:
    // edges at 100 and 140 give 120.
    const FloatRect r = medallion_->GetScreenRect();
    return FloatPoint{(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f};
}

bool AvatarWindow::GetSize(float* width, float* height)
{
    FlimbsWindow3::GetSize(width, height);
    return true;
}

// ---- PresidentWindow

PresidentWindow::PresidentWindow()
{
    HideCloseButton(*this);
    std::string title;
    // A failed lookup and an empty translation both fall back to the English word, so the title is
    // never blank.
    if (!LanguageDatabase::FindText("President", title) || title.empty())
        title = "President";
    SetTitle(title.c_str());
    SetName(kWindowName);
    const float ui = GetUiScale();
    FlimbsLayoutEngine layout(Client());
    layout.SetMargins(DesignUnitsX(6.0f), DesignUnitsY(3.0f), DesignUnitsX(6.0f), DesignUnitsY(3.0f));
    layout.AddImageView("president", std::string(kAvatarPlanetFolder) + "league_president.png", ToVirtualX(96.0f * ui),
                        ToVirtualY(96.0f * ui));
    layout.Finish();
    layout.FitContainer();
    AdjustSize(3, 0.0f, 0.0f);
}

bool PresidentWindow::GetSize(float* width, float* height)
{
    // The base size goes into locals, so either output pointer may be null; each requested
    // dimension then grows by 6 design units.
    float w = 0.0f, h = 0.0f;
    FlimbsWindow3::GetSize(&w, &h);
    if (width)
        *width = w + DesignUnitsX(6.0f);
    if (height)
        *height = h + DesignUnitsY(6.0f);
    return true;
}

Primitive* PresidentWindow::OnLeftButton(int x, int y, int phase)
{
    // The base class handles every phase first, and its result stands unless the press lands on a
    // visible bubble.
    Primitive* taker = FlimbsWindow3::OnLeftButton(x, y, phase);
    if (phase != kPhaseDown)
        return taker;
    // The bubble lies over the client, which takes every press inside it first.
    Primitive* bubble = FindChild(kBubbleName);
    // The bubble's direct parent is needed, as the fade is added there beside the bubble and not
    // inside it.
    auto* owner = bubble ? dynamic_cast<PrimContainer*>(bubble->parent) : nullptr;
    if (!owner || !bubble->visible || !bubble->PointInRect(x, y))
        return taker;
    auto* fade = new AnimateAlpha(bubble);
    // Closing waits for the end of the fade; closing at once would leave nothing to fade.
    fade->onFinished = [](Primitive* target, Primitive*) {
        if (auto* closing = dynamic_cast<PrimContainer*>(target))
            closing->Close();
    };
    owner->AddChild(fade);
    fade->Start(AnimateAlpha::kFadeOut, kBubbleFadeMs);
    return bubble;
}

// ---- UGCDataRow

int UGCDataRow::ColumnType(int index) const { return index >= 0 && index < 3 ? kFieldText : kFieldNone; }

// The cases must cover the same indexes, 0 to 2, for which ColumnType reports text. The pointers
// lead into this row, so they must not be used after it is gone.
const void* UGCDataRow::ColumnField(int index) const
{
    switch (index) {
    case 0:
        return &user;
    case 1:
        return &title;
    case 2:
        return &description;
    default:
        return nullptr;
    }
}
