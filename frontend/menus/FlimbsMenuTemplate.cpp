/*
 * Builds the shared backdrop of the menus, puts screens into it and leads back to the main menu.
 * The order of the backdrop's children is its depth order, so Build adds them from back to front
 * and AddScreen slips a screen in under the front bubbles. ShowMainMenu gets a backdrop, chooses
 * between menu and new-user prompt, then adds, places and animates that screen in this order. The
 * other ways back end in ShowMainMenu, and code elsewhere finds the open backdrop and its parts by
 * their names.
 */
#include "frontend/menus/FlimbsMenuTemplate.h"

#include "app/ConsoleParam.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "editor/EditorServices.h"
#include "frontend/FrontEndServices.h"
#include "frontend/menus/Bubbles.h"
#include "frontend/menus/MainMenu.h"
#include "frontend/menus/MenuAnimations.h"
#include "frontend/menus/PromptForNewUser.h"
#include "frontend/menus/ScreenLayout.h"
#include "game/GameServices.h"
#include "gui/Animators.h"
#include "gui/FrameWindow.h"
#include "gui/Label.h"
#include "gui/ScreenImage.h"
#include "gui/ToolTip.h"
#include "gui/MessageBox.h"
#include "gui/WindowList.h"
#include "media/KBManager.h"
#include "media/SoundManager.h"
#include "platform/input/ScanCodes.h"

#include <algorithm>

namespace {


// Called from both Show and Build, so a backdrop built directly by ShowMainMenu(true) has its
// music too.
void StartIntroMusic()
{
    soundManager.PlayMusic("intro", true, false, 1.0f);
}

ScreenImage* MakeImage(const char* file)
{
    auto* image = new ScreenImage(FlimbsMenuTemplate::kFolder, file);
    image->SetScale(1.0f, 1.0f); // design pixels: the backdrop follows the UI scale
    return image;
}

FloatRect Box(Primitive* primitive)
{
    return primitive->GetRelativeRectVirtual();
}

// The image's pixel size as its sprite origin's centre.
void CentreOrigin(ScreenImage* image)
{
    image->SetOrigin(image->FrameWidth() * 0.5f, image->FrameHeight() * 0.5f);
    image->hAlign = kAlignHCentre;
    image->vAlign = kAlignVCentre;
}

} // namespace

namespace FlimbsMenuTemplate {

std::string VersionText()
{
    // The minor version is padded to two digits: 4 would read as ".04", not ".4".
    return StringPrintf("%s - v%d.%02d", kSiteAddress, kMajorVersion, kMinorVersion);
}

PrimContainer* Show()
{
    StartIntroMusic();
    if (auto* open = dynamic_cast<PrimContainer*>(FindOpenWindow(kName)))
        return open;
    // Message boxes are spared here and raised again after the backdrop opens, since the backdrop
    // opens at the front and would otherwise cover them.
    DeactivateAllWindowsButMessageBoxes();
    PrimContainer* backdrop = Build();
    OpenWindow(backdrop, true);
    RaiseMessageBoxes();
    return backdrop;
}

PrimContainer* Build()
{
    StartIntroMusic();
    auto* backdrop = new MenuBackdrop;
    backdrop->SetPosition(0.0f, 0.0f);
    backdrop->SetSize(1000.0f, 1000.0f);
    backdrop->SetName(kName);

    ScreenImage* stars = MakeImage("main_menu_stars.jpg");
    // Replaces the scale of 1 set by MakeImage.
    stars->SetScale(4.5f, 4.5f);
    stars->opaque = 1; // a photo: nothing under it shows through
    CentreOrigin(stars);
    stars->SetRotation(0.0f);
    stars->SetPosition(500.0f, 500.0f);
    backdrop->AddChild(stars);
    backdrop->AddChild(new ImageScalingAnimation(stars));

    ScreenImage* flimbs = MakeImage("main_menu_flimbs.png");
    const FloatPoint flimbsSize = flimbs->GetSizeVirtual();
    // Centred with its foot on the bottom edge: a picture of 600 by 250 units goes to (200, 750).
    flimbs->SetPosition(500.0f - flimbsSize.x / 2.0f, 1000.0f - flimbsSize.y);
    backdrop->AddChild(flimbs);

    // Built early because the sizes of its pieces place the start pictures and the version line;
    // the pieces are applied to the backdrop further down, after the pictures.
    FramePieces frame;
    FrameWindow::Build(frame);
    const float topHeight = frame.top->GetSizeVirtual().y;

    ScreenImage* startLeft = MakeImage("main_menu_start_left.png");
    startLeft->SetPosition(frame.left->GetSizeVirtual().x, topHeight);
    backdrop->AddChild(startLeft);

    ScreenImage* startRight = MakeImage("main_menu_start_right.png");
    startRight->SetPosition(1000.0f - frame.right->GetSizeVirtual().x - startRight->GetSizeVirtual().x, topHeight);
    backdrop->AddChild(startRight);

    // The strip joins the two start pieces and overlaps each by d.
    ScreenImage* electricity = MakeImage("main_menu_electricity.png");
    const float d = DesignX(124.0f);
    const float leftEdge = Box(startLeft).right;
    const float rightEdge = Box(startRight).left;
    electricity->SetPosition(leftEdge - d, 65.0f);
    // If the start pieces end at 300 and begin at 700 and d is 100, the strip starts at 200 and is
    // 600 wide, so it reaches 800.
    electricity->SetSize(rightEdge - leftEdge + 2.0f * d, kKeepCoordinate);
    backdrop->AddChild(electricity);
    // The still pictures over the stars are kept with them.
    for (ScreenImage* still : {flimbs, startLeft, startRight, electricity})
        still->DrawOnto(stars);
    // Its place among the children matters: it follows the last still picture and comes before the
    // bubbles and the logo, which move and are not drawn onto the stars.
    backdrop->AddChild(new KeptPictureEnd(stars));

    // The layer behind the logo ticks every 30 ms against 100 ms for the front one, so it is the
    // denser of the two.
    backdrop->AddChild(new Bubbles(30));

    ScreenImage* logo = MakeImage("main_menu_logo_Flimbs.png");
    logo->SetScale(1.2f, 1.2f);
    CentreOrigin(logo);
    // The position names the logo's centre, so half its height is added to bring its top edge to
    // 100.
    logo->SetPosition(500.0f, 100.0f + logo->GetSizeVirtual().y / 2.0f);
    backdrop->AddChild(logo);

    auto* front = new Bubbles(100);
    // AddScreen looks for this name; without it screens would be appended over the bubbles.
    front->SetName(kFrontBubbles);
    backdrop->AddChild(front);

    backdrop->AddChild(new ImageRotationAnimation2(logo));

    auto* version = new SimpleLabel(6, 0xFFFFFFFFu, kLabelCentre, VersionText());
    version->SetName(kVersionLabel);
    version->SetScale(0.5f);
    version->FitToText();
    version->hAlign = kAlignHCentre;
    version->vAlign = kAlignBottom;
    // Bottom-aligned, so the text stands directly on the frame's lower piece.
    version->SetPosition(500.0f, 1000.0f - frame.bottom->GetSizeVirtual().y);
    backdrop->AddChild(version);

    FrameWindow::ApplyPieces(frame, backdrop);
    // The pictures only decorate: the pointer passes through them to the screens (the
    // stars cover the whole screen and come first), so controls show their tips.
    for (Primitive* decoration : backdrop->Children())
        decoration->enabled = 0;

    // Added after the loop above so that it stays enabled. Screens are inserted later still and
    // keep their own setting.
    backdrop->AddChild(new SimpleToolTip(250, 0x7F000000u));
    return backdrop;
}

// With no backdrop given, Show supplies one; callers should go on with the returned pointer. A
// null screen leaves the backdrop as it is.
PrimContainer* AddScreen(PrimContainer* backdrop, Primitive* screen)
{
    if (!backdrop)
        backdrop = Show();
    if (!backdrop || !screen)
        return backdrop;
    if (screen->parent)
        if (auto* old = dynamic_cast<Container<Primitive>*>(screen->parent))
            old->RemoveChild(screen, false);
    Primitive* front = backdrop->FindChild(kFrontBubbles);
    // FindChild is not relied on to give a direct child: unless the layer's parent is this
    // backdrop, the screen is simply added at the end.
    if (front && front->parent == backdrop)
        backdrop->AddChildNear(screen, front, false);
    else
        backdrop->AddChild(screen);
    return backdrop;
}

} // namespace FlimbsMenuTemplate

int MenuBackdrop::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    // The children get the key first, so a screen that uses Escape itself keeps it.
    if (const int taken = PrimContainer::OnKey(value, code, shift, device))
        return taken;
    if (code != kKeyEscape || &device != static_cast<IInputDevice*>(&kbManager) || FindOpenWindow("Console"))
        return 0;
    // Escape goes back from the front screen that has a way back; elsewhere (the main menu,
    // the new-user prompt) it is left to the key's action.
    PrimContainer* screen = FrontScreenWithWayBack();
    if (!screen)
        return 0;
    // Values 0 and 2 close nothing, but they are still reported as taken while such a screen is in
    // front, which keeps them from the key's action.
    if (value != 0 && value != 2)
        screen->Close();
    return 1;
}

PrimContainer* MenuBackdrop::FrontScreenWithWayBack() const
{
    PrimContainer* found = nullptr;
    // The loop does not stop at the first match: later children lie further forward, so the last
    // match is the front one. Hidden or disabled screens are passed over, as is the backdrop's own
    // decoration.
    for (Primitive* child : Children()) {
        auto* screen = dynamic_cast<PrimContainer*>(child);
        if (screen && screen->active && screen->visible && screen->enabled &&
            (screen->containerFlags & kContainerWindow) && screen->closeHandler)
            found = screen;
    }
    return found;
}

void FitToChildren(PrimContainer* container)
{
    if (!container)
        return;
    float width = 0.0f, height = 0.0f;
    // Reads the extent the children need and then fixes it as the container's size, so this has to
    // be repeated after children are added.
    container->GetSize(&width, &height);
    container->SetSize(width, height);
}

float ScreenAreaBottom()
{
    auto* backdrop = dynamic_cast<PrimContainer*>(FindOpenWindow(FlimbsMenuTemplate::kName));
    Primitive* version = backdrop ? backdrop->FindChild(FlimbsMenuTemplate::kVersionLabel) : nullptr;
    // Without an open backdrop or a visible version line the whole height down to 1000 is free.
    if (!version || !version->visible)
        return 1000.0f;
    // Leaves a gap of 4 pixels above the version line.
    return version->GetScreenRect().top - Primitive::ToVirtualY(4.0f);
}

void PlaceScreen(Primitive* screen, float y)
{
    if (!screen)
        return;
    // A screen too tall for the screen area below its place moves up as far as it must, at
    // most to the frame's top edge; the version line below stays uncovered.
    const FloatPoint size = screen->GetSizeVirtual();
    const float bottom = ScreenAreaBottom();
    const float top = Primitive::ToVirtualY(12.0f);
    // With the bottom at 950, a screen 600 high asked to stand at 380 would end at 980, so it
    // moves up to 350.
    if (y + size.y > bottom)
        y = std::max(top, bottom - size.y);
    screen->SetPosition(500.0f - size.x / 2.0f, y);
}

void LogScreen(const std::string& name)
{
    WriteLog("Front end: %s\n", name.c_str());
}

PrimContainer* ShowMainMenu(bool rebuild)
{
    // Done before either screen is built, so neither starts with an old campaign still set.
    ClearCampaignContext();
    PrimContainer* backdrop = rebuild ? FlimbsMenuTemplate::Build() : FlimbsMenuTemplate::Show();
    if (rebuild)
        OpenWindow(backdrop, true);
    const ConsoleParam* profile = ConsoleParam::Find("profile");
    const std::string name = profile ? profile->GetString() : PlayerProfile::kDefaultName;
    // Both conditions must hold: a profile whose file has gone leads to the prompt just like the
    // default name.
    if (name != PlayerProfile::kDefaultName && ProfileFileExists(name)) {
        MainMenu* menu = ShowMainMenuScreen();
        FlimbsMenuTemplate::AddScreen(backdrop, menu);
        PlaceScreen(menu);
        FlyInChildren(menu);
        LogScreen(menu->name);
    } else {
        PromptForNewUser* prompt = ShowPromptForNewUser();
        backdrop = FlimbsMenuTemplate::AddScreen(backdrop, prompt);
        PlaceScreen(prompt);
        // Takes the x that PlaceScreen has just set, so the placing has to come first.
        SlideInFromBelow(prompt, prompt->GetPositionVirtual().x);
        LogScreen(prompt->name);
    }
    return backdrop;
}

bool ReturnToMainMenuOnClose(PrimContainer*)
{
    ReturnToMainMenu();
    return false;
}

PrimContainer* ReturnToMainMenu()
{
    // The level list is read again before the menu appears.
    ReloadFlimbMasterLevelList();
    return ShowMainMenu(false);
}

void ShowFrontEnd()
{
    // A level tested from the editor goes back to the editor, however it was left.
    if (ReturnToEditorFromTestPlay())
        return;
    // With the backdrop already open there is nothing to do, and the screen in it is left alone.
    if (FindOpenWindow(FlimbsMenuTemplate::kName))
        return;
    ShowMainMenu(false);
}
