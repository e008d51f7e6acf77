// What the screens answer to the floors below them: the session's and the HUD's hooks, and
// where movie recording's notices go.
#include "app/SaveFailures.h"
#include "editor/EditorScreen.h"
#include "editor/EditorPickingWindow.h"
#include "editor/EditorServices.h"
#include "editor/LevelChooser.h"
#include "editor/PlanetReference.h"
#include "frontend/FrontEndServices.h"
#include "frontend/campaign/CampaignEntryPoints.h"
#include "frontend/PendingScreens.h"
#include "frontend/planet/CoordinatePicker.h"
#include "frontend/menus/Credits.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "frontend/options/OptionsMenu.h"
#include "game/GameController.h"
#include "world/GameHooks.h"
#include "gui/MessageBox.h"
#include "gui/WindowList.h"
#include "hud/HudGame.h"
#include "hud/HudHooks.h"
#include "media/MovieRecording.h"
#include "multiplayer/PreGameLobby.h"
#include "session/SessionHooks.h"

#include <memory>
#include <string>

namespace {

// The editor's level chooser as the level-change window's panel, showing the levels of the
// running level's kind ("s" single-player, "m" multiplayer; all for any other).
class LevelChooserPanel : public LevelChooserView {
public:
    explicit LevelChooserPanel(const std::string& category) : chooser_(std::make_unique<LevelChooser>(Config(category)))
    {
    }
    Primitive* Panel() override { return chooser_.get(); }
    std::string SelectedLevel() const override { return chooser_->GetSelectedLevelFile(); }

private:
    static LevelChooserConfig Config(const std::string& category)
    {
        LevelChooserConfig config;
        config.gameType = category == "s" ? 0 : category == "m" ? 1 : -1;
        config.gameMode = -1;
        config.rows = 8;
        config.width = 260;
        config.showGameType = true;
        config.showSearch = true;
        return config;
    }

    std::unique_ptr<LevelChooser> chooser_;
};

// The closing credits on a fresh menu backdrop; their close returns to the main menu.
Primitive* BuildFinalCredits()
{
    PrimContainer* backdrop = FlimbsMenuTemplate::Build();
    CreditsWindow* credits = ShowCredits();
    credits->closeHandler = [](PrimContainer*) {
        DeactivateAllWindows();
        ReturnToMainMenu();
        return true;
    };
    FlimbsMenuTemplate::AddScreen(backdrop, credits);
    return backdrop;
}

// The reduced options menu; its close runs `onClosed` and lets the menu go.
PrimContainer* MakeReducedOptions(std::function<void()> onClosed)
{
    return ShowOptionsMenu(
        [onClosed = std::move(onClosed)](PrimContainer*) {
            if (onClosed)
                onClosed();
            return false;
        },
        false);
}

} // namespace

void InstallScreenHooks()
{
    InstallEditorScreen();
    InstallEditorFileChooser();
    InstallEditorPickingWindow();
    InstallEditorPlanetReference();
    CurrentGameHooks().openLevelInEditor = [](const std::string& levelName) { return EditLevel(levelName); };
    CurrentGameHooks().openCoordinatePicker = [](const PlanetPlace& start, std::function<void(const PlanetPlace&)> onOk) {
        OpenCoordinatePickerFor(start, std::move(onOk));
    };
    SessionScreenHooks session;
    session.showFrontEnd = ShowFrontEnd;

    HudScreenHooks hud;
    hud.showFrontEnd = ShowFrontEnd;
    hud.buildFinalCredits = BuildFinalCredits;
    hud.visitPlanet = [] { VisitPlanet(ShowPlanetInterface); };
    hud.visitPlanetAfterMedallion = [] { VisitPlanet(ShowPlanetAfterMedallion); };
    hud.makeOptionsMenu = MakeReducedOptions;
    hud.makeLevelChooser = [](const std::string& category) -> std::unique_ptr<LevelChooserView> {
        return std::make_unique<LevelChooserPanel>(category);
    };
    hud.returnToEditor = [] { ReturnToEditorFromTestPlay(); };
    InstallMultiplayerScreenHooks(session, hud);
    SetSessionScreenHooks(std::move(session));
    SetHudScreenHooks(std::move(hud));

    MovieRecording::SetNoticeHandler([](const std::string& text) { Controller().messages.Add(text, -2); });
    SetSaveFailureHandler([](const std::string& text) { ShowMessageBox("Error", text, {}, true); });
}
