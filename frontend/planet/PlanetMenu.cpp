/*
 * Puts a titled loader window up while a worker builds the main menu's backdrop, and passes the
 * planet screen's clicks on to the menu and campaign functions. The windows are swapped in the
 * loader's done callback, so the current ones stay active until the build has ended.
 */
#include "frontend/planet/PlanetMenu.h"

#include "app/LanguageTexts.h"
#include "frontend/FrontEndServices.h"
#include "frontend/campaign/CampaignEntryPoints.h"
#include "frontend/campaign/FlimbMasterMap.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "gui/WindowList.h"
#include "hud/transitions/TransitionGuiLoader.h"

TransitionGuiLoader* LoadMainMenu()
{
    auto* loader = new TransitionGuiLoader([](void*) -> Primitive* { return FlimbsMenuTemplate::Build(); },
                                           [](Primitive*, StandardGuiLoader* done) {
                                               DeactivateAllWindows();
                                               // A null backdrop is skipped, and the main menu is
                                               // still shown afterwards.
                                               if (Primitive* backdrop = done->TakeBuiltScreen())
                                                   OpenWindow(backdrop, true);
                                               ShowMainMenu(false);
                                           });
    // The loader is opened and titled before its worker starts.
    OpenWindow(loader, true);
    loader->SetTitle(TranslateText("Loading Main Menu"));
    loader->StartWorker();
    return loader;
}

bool PlanetBackToMainMenu()
{
    ReturnToMainMenu();
    return true;
}

Primitive* PlanetOpenFlimbMasterMap(const FlimbMasterEntry* level) { return BuildFlimbMasterMap(level); }

void PlanetMarkerClicked(const FlimbMasterEntry* level) { SelectFlimbMaster(-1, level); }
