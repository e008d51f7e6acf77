/*
 * Decides whether the player may open a FlimbMaster and moves the game between loader, planet and
 * training. VisitPlanet starts a loader that builds the planet on a worker; its done callback then
 * clears the old windows, takes the built screen from the loader, opens it and shows the notices
 * carried over from the level. SelectFlimbMaster is the shared gate, and the callbacks that return
 * to the current FlimbMaster pass it -1 to get through. The functions keep no state of their own
 * here and look up open windows by name.
 */
#include "frontend/campaign/CampaignEntryPoints.h"

#include "app/ConsoleParam.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "frontend/campaign/MedallionAcquiredEffect.h"
#include "frontend/campaign/PlanetInterface.h"
#include "frontend/campaign/RecapStats.h"
#include "frontend/campaign/UserFlimbMasters.h"
#include "frontend/planet/AvatarWindow.h"
#include "frontend/planet/CampaignProgress.h"
#include "frontend/planet/FlimbMasterWindow.h"
#include "frontend/planet/FlimbsPlanetScene.h"
#include "game/FlimbMasterLevelList.h"
#include "game/GameController.h"
#include "game/GameServices.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "hud/EndOfLevelPopups.h"
#include "hud/transitions/TransitionGuiLoader.h"
#include "media/SoundManager.h"

#include <algorithm>

namespace {

// Lets the log lines take a null entry.
const char* BossName(const FlimbMasterEntry* level) { return level ? level->bossName.c_str() : "(none)"; }

bool GodMode()
{
    const ConsoleParam* god = ConsoleParam::Find("god");
    return god && god->GetInt() != 0;
}

// The president's window of the open planet screen (built when none is open) speaking the
// text; null without a planet screen.
PresidentWindow* PresidentSays(const std::string& text)
{
    // An open president window is reused, so a second refusal changes its text instead of stacking
    // another window.
    auto* president = dynamic_cast<PresidentWindow*>(FindOpenWindow(PresidentWindow::kWindowName));
    if (!president)
        if (PlanetInterface* planet = PlanetInterface::Find())
            president = planet->ShowPresident();
    if (!president)
        return nullptr;
    president->gateSpoken = 1;
    if (Primitive* voice = president->FindChild(PresidentWindow::kBubbleName))
        voice->SetText(text);
    return president;
}

// The built screen replaces every open window.
PlanetInterface* OpenBuiltPlanet(StandardGuiLoader* loader)
{
    Primitive* built = loader ? loader->TakeBuiltScreen() : nullptr;
    if (!built)
        return nullptr;
    OpenWindow(built, false);
    // The screen is open by now whatever its type; null here means that it is not a
    // PlanetInterface.
    return dynamic_cast<PlanetInterface*>(built);
}

// The notices of a win that the level's HUD could not show (Review took the screen) open
// over the planet once it stands, above its windows.
void ShowWaitingNotices(PlanetInterface* planet)
{
    if (planet)
        ShowCarriedEndOfLevelPopups(*planet);
}

} // namespace

// One puzzle counts as 10 points and the division drops the remainder: 120 required with 85 in
// hand gives 35 / 10 = 3 puzzles, while 50 required with 45 in hand gives 0, raised to 1 and
// worded as the last one.
std::string GateMessage(int required, int pointsTotal)
{
    // A shortfall below one puzzle still asks for one.
    const int missing = std::max(1, (required - pointsTotal) / 10);
    if (missing == 1)
        return TranslateText("Only one more puzzle stands between\nyou and training with this FlimbMaster!");
    char count[16];
    std::snprintf(count, sizeof count, "%d", missing);
    return TranslateText("You must solve ") + count + TranslateText(" more puzzles\nto train with this FlimbMaster.");
}

FlimbMasterWindow* SelectFlimbMaster(int required, const FlimbMasterEntry* level)
{
    WriteLog("SelectFlimbMaster(%d, %s)\n", required, BossName(level));
    if (!level)
        return nullptr;
    const SingleplayerTotals totals = CurrentProfile().LoadSingleplayerTotals();
    auto* open = dynamic_cast<FlimbMasterWindow*>(FindOpenWindow(FlimbMasterWindow::kWindowName));
    // A required value of -1 lies below any total from zero up, which is how FocusFlimbMaster and
    // ShowPlanetAfterMedallion get past the gate.
    if (required > totals.pointsTotal && !GodMode()) {
        PresidentSays(GateMessage(required, totals.pointsTotal));
        if (open)
            open->Close();
        return nullptr;
    }
    // The gate is open, so a refusal still on screen no longer applies.
    if (auto* president = dynamic_cast<PresidentWindow*>(FindOpenWindow(PresidentWindow::kWindowName))) {
        president->gateSpoken = 1;
        president->Close();
    }
    if (open) {
        // Entries are matched by boss name and not by address. Choosing the same FlimbMaster again
        // leads on to the training; another one falls through and gets a new window.
        if (open->Level() && open->Level()->bossName == level->bossName) {
            if (FlimbMasterOpenByTotals(*level))
                ContinueToTraining();
            return open;
        }
        open->Deactivate();
    }
    PlanetInterface* planet = PlanetInterface::Find();
    if (!planet)
        return nullptr;
    auto* window = new FlimbMasterWindow(level);
    window->SetPosition(DesignUnitsX(50.0f), DesignUnitsY(175.0f));
    planet->AddChild(window);
    return window;
}

void ContinueToTraining()
{
    if (PlanetInterface* planet = PlanetInterface::Find())
        planet->SetView(1);
    else
        WriteLog("ContinueToTraining: no planet screen is open\n");
}

void FocusFlimbMaster(const FlimbMasterEntry* level, PlanetInterface* screen, const std::string& levelName, bool jump)
{
    if (!level || !screen)
        return;
    // ToggleUserMade flips the mode, so it is called only while the screen is not yet in user-made
    // mode.
    if (level->fromUserLevels && !screen->userMadeMode)
        screen->ToggleUserMade();
    SelectFlimbMaster(-1, level);
    if (jump) {
        FlimbsPlanetScene* scene = screen->Scene();
        // An id outside the scene's bodies is pulled to the nearest one: with five bodies, 7
        // becomes 4 and -1 becomes 0.
        const int body = std::clamp(level->planetId, 0, int(scene->bodies.size()) - 1);
        scene->currentBody = body;
        const gfx::D3DXVECTOR3 centre = scene->bodies[size_t(body)].centre;
        scene->MoveTargetTo(centre.x, centre.y, centre.z, 0.0f);
        scene->SetZoom(1.0f, 0.0f, body);
    }
    screen->SetView(1);
    screen->lastLevelName = levelName;
}

void VisitPlanet(PlanetLoadedCallback done)
{
    // The records are read here, on the main thread, before the screen is built off it.
    FlimbMasterLevelList& list = FlimbMasterLevelList::Global();
    if (list.Entries().empty())
        list.Load(false);
    // The factory runs off the main thread, so it only constructs the screen; opening it is left
    // to the done callback.
    auto* loader = new TransitionGuiLoader([](void*) -> Primitive* { return new PlanetInterface; }, done);
    loader->SetTitle(TranslateText("Visiting Flimbs Planet"));
    OpenWindow(loader, true);
    WriteLog("Visiting Flimbs Planet\n");
    loader->StartWorker();
}

void OpenLoadedScreen(Primitive*, StandardGuiLoader* loader)
{
    // The old windows go first; called after OpenBuiltPlanet, this would deactivate the new planet
    // as well.
    DeactivateAllWindows();
    ShowWaitingNotices(OpenBuiltPlanet(loader));
}

void ShowPlanetInterface(Primitive*, StandardGuiLoader* loader)
{
    soundManager.StopMusic();
    DeactivateAllWindows();
    DeactivateAllWindows();
    PlanetInterface* planet = OpenBuiltPlanet(loader);
    if (const FlimbMasterEntry* current = CurrentFlimbMaster(); current && planet)
        FocusFlimbMaster(current, planet, Controller().GetLevelName(true), true);
    ShowWaitingNotices(planet);
}

void ShowPlanetAfterMedallion(Primitive*, StandardGuiLoader* loader)
{
    soundManager.StopMusic();
    DeactivateAllWindows();
    DeactivateAllWindows();
    PlanetInterface* planet = OpenBuiltPlanet(loader);
    if (const FlimbMasterEntry* current = CurrentFlimbMaster(); current && planet) {
        // Unlike ShowPlanetInterface, this brings back the FlimbMaster's window without the camera
        // jump, and the medallion effect opens after it.
        SelectFlimbMaster(-1, current);
        OpenWindow(new MedallionAcquiredEffect, true);
    }
    ShowWaitingNotices(planet);
    soundManager.PlayMusic(PlanetInterface::kMusic, true, false, PlanetInterface::kMusicVolume);
}

void ConfirmDeleteUserFlimbMaster(const FlimbMasterEntry* level)
{
    WriteLog("ConfirmDeleteUserFlimbMaster(%s)\n", BossName(level));
    ConfirmUserFlimbMasterDeletion(level);
}

Primitive* CreateRecapStats() { return new RecapStats; }

Primitive* ShowRecapStatsOver(PrimContainer& owner)
{
    auto* recap = new RecapStats;
    // Positions count in a screen of 1000 by 1000 units, so a window of 600 by 400 is placed at
    // (200, 300).
    const FloatPoint size = recap->GetSizeVirtual();
    recap->SetPosition(500.0f - size.x * 0.5f, 500.0f - size.y * 0.5f);
    owner.AddChild(recap);
    return recap;
}
