// The main menu's planet visit, and stand-ins for the avatar screens until they are built.
#include "frontend/PendingScreens.h"

#include "app/LanguageTexts.h"
#include "app/FileManager.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "frontend/campaign/CampaignEntryPoints.h"
#include "frontend/options/OptionsMenu.h"
#include "gui/WindowList.h"

void VisitPlanet() { VisitPlanet(OpenLoadedScreen); }

void PreviousAvatarPicture(Primitive*, Button*)
{
    WriteLog("Front end: the avatar browser is not available yet\n");
}

void NextAvatarPicture(Primitive*, Button*)
{
    WriteLog("Front end: the avatar browser is not available yet\n");
}

void NewAvatarFromOptions(Primitive*, Button*)
{
    WriteLog("Front end: the avatar editor is not available yet\n");
}

void EditAvatarFromOptions(Primitive*, Button*)
{
    WriteLog("Front end: the avatar editor is not available yet\n");
}

void UpdateAvatarEditButton(PrimContainer* menu)
{
    auto* options = dynamic_cast<OptionsMenu*>(menu);
    if (!options || !options->AvatarEditButton())
        return;
    const std::string source = CurrentProfile().AvatarDataPath();
    options->AvatarEditButton()->visible = fileManager && fileManager->Exists(source, -1) ? 1 : 0;
}
