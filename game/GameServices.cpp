/*
 * Sets up and tears down what the shell needs around play, and holds the globals for the update
 * counter and the rate line. LoadProfileResources clears the controller's level state, loads the
 * two documents, then resets the controller and hooks the captions to language loads.
 * FreeProfileResources undoes the documents, players and hook.
 */
#include "game/GameServices.h"

#include "app/ConsoleParam.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/XmlUtil.h"
#include "game/FlimbMasterLevelList.h"
#include "game/GameController.h"
#include "modes/ModeServices.h"


ControllerGlobals controllerGlobals;
UpdateCounterRef gameUpdateCounter;
int rateDisplay = 0;
FrameStatistics frameStatistics;

namespace {

ConsoleParam showFps("showfps", ConsoleParamType::Int, "0", "Shows the frame rate line (1)",
                     [](ConsoleParam& p) { rateDisplay = p.GetInt(); });

struct LoadedSpecs {
    XmlDocument animation;
};

// The local static is built on the first call, so it does not depend on the order in which globals
// are initialised.
LoadedSpecs& Specs()
{
    static LoadedSpecs specs;
    return specs;
}

} // namespace

void LoadProfileResources()
{
    GameController& controller = Controller();
    ClearCurrentGameMode();
    controller.levelFile.clear();
    controller.levelTitle.clear();
    controller.localPlayer = nullptr;
    // A throw here leaves the level names cleared but the controller not reset and the language
    // handler not set.
    Specs().animation = XmlLoadFileOrThrow("Graphics\\Animations\\animation-spec.xml", "Cannot load the animation-spec.xml file!");
    LoadLevelDefaultsDocument();
    ResetGameController();
    // The flimb-type captions follow every language load from now on.
    LanguageDatabase::SetLanguageLoadedHandler(RefreshFlimbTypeCaptions);
    // The handler only covers later loads; this call fills the captions for the current language.
    RefreshFlimbTypeCaptions();
}

void FreeProfileResources()
{
    Specs().animation.reset();
    FreeLevelDefaultsDocument();
    Controller().ClearPlayers();
    LanguageDatabase::SetLanguageLoadedHandler(nullptr);
}

void ResetControllerGlobals()
{
    // Restores the member defaults, so flimbLimit returns to 80, not 0.
    controllerGlobals = ControllerGlobals{};
}

void ReleaseGameState() {}
void ReleaseLevelLists() {}

void ReleaseController()
{
    ResetControllerGlobals();
}


void GameViewCentre(float& x, float& y)
{
    x = 0.0f;
    y = 0.0f;
}

// The boss levels of Level\ (Level\UGC\ loads again when a screen asks for it).
void ReloadFlimbMasterLevelList()
{
    FlimbMasterLevelList& list = FlimbMasterLevelList::Global();
    list.Clear();
    list.Load(false);
}
