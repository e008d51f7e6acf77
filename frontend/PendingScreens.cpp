// Stand-ins for the campaign planet until it is built; each is replaced by the real entry
// point of its screen.
#include "frontend/PendingScreens.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "gui/WindowList.h"
#include "hud/transitions/TransitionGuiLoader.h"

void VisitPlanet()
{
    // A build that gives no screen: the loader opens the front end once the iris is shut.
    auto* loader = new TransitionGuiLoader([](void*) -> Primitive* { return nullptr; }, nullptr);
    loader->SetTitle(TranslateText("Visiting Flimbs Planet"));
    OpenWindow(loader, true);
    WriteLog("Front end: the planet is not available yet\n");
    loader->StartWorker();
}
