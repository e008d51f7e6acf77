// The HUD window's construction: the game view, the frame, the top bar, the two bottom
// panels with their controls, the FlimbMaster display, the wide-screen extenders, the chat
// windows, the statistics strip and the two layers, in that order.
#include "hud/FlimbsHUD.h"

#include "app/KeyBindings.h"
#include "app/LanguageTexts.h"
#include "app/PlayerProfile.h"
#include "gui/CheckBox.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FlimbsDoor.h"
#include "gui/FlimbsToolTip.h"
#include "gui/FrameWindow.h"
#include "gui/GraphicButtons.h"
#include "gui/ScreenImage.h"
#include "gui/SliderBar.h"
#include "gui/StretchGraphicButton.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "hud/BeltWorld.h"
#include "hud/ChatEditBox.h"
#include "hud/ChatWindows.h"
#include "hud/FlimbActionButton.h"
#include "hud/FlimbMasterDisplay.h"
#include "hud/HistoryFilmStrip.h"
#include "hud/HudActions.h"
#include "hud/HudGame.h"
#include "hud/InGameMenu.h"
#include "hud/Selectors.h"
#include "hud/TimeControls.h"
#include "modes/GameMode.h"
#include "modes/ModeServices.h"

#include <algorithm>

namespace {

constexpr const char* kFolder = FlimbsHUD::kFolder;
constexpr int kMultiverseMode = 4;
constexpr int kNoTeam = 99;

float Scale()
{
    return GetUiScale();
}

// Design pixels to 1/1000 units of the screen.
float DX(float design)
{
    // The two axes convert separately, so widths and x positions go through DX, heights and y
    // positions through DY. At a UI scale of 1 on a screen 2000 pixels wide, DX(20) is 20 pixels,
    // which is 10 units.
    return Primitive::ToVirtualX(design * Scale());
}

float DY(float design)
{
    return Primitive::ToVirtualY(design * Scale());
}

// An image button's frame (its picture's own pixels) times the UI scale; image check boxes
// size themselves at the screen's scale.
void ScaleToUi(Primitive* control)
{
    // The factor is applied to the current size, so a second call on the same control would scale
    // it twice. A control whose GetSize fails keeps the size it has.
    float w = 0.0f, h = 0.0f;
    if (control->GetSize(&w, &h))
        control->SetSize(w * Scale(), h * Scale());
}

void Centre(Primitive* control)
{
    // After this the control's position names its middle instead of its top-left corner.
    // Coordinates of centred and plain controls in the panels below can therefore not be compared
    // directly.
    control->hAlign = kAlignHCentre;
    control->vAlign = kAlignVCentre;
}

void FitToChildren(PrimContainer* container)
{
    // Relies on GetSize reporting the extent the children need, not the size set earlier. The
    // panels are given 1000 x 1000 while they are filled and would otherwise stay that large.
    float w = 0.0f, h = 0.0f;
    container->GetSize(&w, &h);
    container->SetSize(w, h);
}

// A bottom panel fitted to its children and its picture made as tall as it: the controls
// that reach below the picture's own height stand on it, and it stands on the frame.
void FitPanel(PrimContainer* panel, ScreenImage* art)
{
    // The panel is fitted first because the picture takes its height from the result. The picture
    // is itself a child, so its own height already counts in that fit.
    FitToChildren(panel);
    art->SetSize(art->GetSizeVirtual().x, panel->GetSizeVirtual().y);
}

GraphicButton* MakeButton(const char* file, int frames)
{
    // The button is handed back without a parent, already at its final size, so callers can
    // measure it at once. They still have to add it to a container.
    auto* button = new GraphicButton(kFolder, file, frames);
    ScaleToUi(button);
    return button;
}

// An image check box sizes itself to its picture at the screen's scale.
GraphicCheckBox* MakeCheckBox(const char* file, int frames)
{
    auto* box = new GraphicCheckBox(JoinImagePath(kFolder, file), frames);
    box->notifyOnToggle = 1;
    return box;
}

ScreenImage* MakeImage(const char* file)
{
    auto* image = new ScreenImage(kFolder, file);
    image->SetScale(1.0f, 1.0f);
    return image;
}

// A picture of the frame: drawn, never under the pointer (the controls over it are).
ScreenImage* MakeBackdrop(const char* file)
{
    ScreenImage* image = MakeImage(file);
    image->enabled = 0;
    return image;
}

// A control action that takes the control (the HUD actions' form).
ButtonCallback Click(void (*action)(Primitive*))
{
    // The function pointer is captured by value, so the callback does not depend on the table row
    // or local it came from. The callback's first argument is dropped and the action gets the
    // clicked button.
    return [action](Primitive*, Button* button) { action(button); };
}

ControlCallback Change(void (*action)(Primitive*))
{
    return [action](Primitive*, Primitive* control) { action(control); };
}

// The morph key action of each flimb type (the binding store's names).
const char* MorphAction(int type)
{
    static const char* const names[] = {"Clob", "Mold", "Nova", "Drill", "Gulp", "Doppel",
                                        "Puff", "Spin", "Atomize", "Lop", "Walk", "Squish"};
    // The bound 12 is written out and has to follow the length of the array. Type 4 gives "Gulp",
    // while -1 and 12 both fail the test before the array is read.
    return type >= 0 && type < 12 ? names[type] : "";
}

std::string TypeName(int type)
{
    // An installed belt world supplies the name to show. Without one the key action's name is used
    // as it stands, with no translation.
    if (IBeltWorld* world = GetBeltWorld())
        return world->TypeName(type);
    return MorphAction(type);
}

} // namespace

// ---- StatsContainer ---------------------------------------------------------------------

StatsContainer::StatsContainer() : toolTip_(new FlimbsToolTip(250.0f))
{
    // The tip is a child only so that it is drawn with the strip. Its size must not count when the
    // strip's extent is worked out.
    toolTip_->excludeFromBounds = 1;
    AddChild(toolTip_);
}

StatsContainer::~StatsContainer()
{
    // The tip belongs to the strip, so it is detached and deleted here first, and the loop then
    // meets widgets alone. The loop walks a copy because RemoveChild changes the list itself.
    RemoveChild(toolTip_, false);
    delete toolTip_;
    for (Primitive* child : CopyChildList())
        RemoveChild(child, false); // the widgets are the game mode's
}

void StatsContainer::ReleaseWidgets()
{
    // The copied list holds the tip as well, so the loop detaches it along with the widgets. It is
    // put back afterwards, which leaves the strip empty but able to take new widgets and tips.
    for (Primitive* child : CopyChildList()) {
        toolTip_->RemoveTip(child); // the widgets are the game mode's: no tip outlives its place
        RemoveChild(child, false);
    }
    AddChild(toolTip_);
}

// ---- FlimbsHUD --------------------------------------------------------------------------

FlimbsHUD* FindFlimbsHUD()
{
    // The result is null when no window is open under the name, and also when the window found
    // there is of another class.
    return dynamic_cast<FlimbsHUD*>(FindOpenWindow(FlimbsHUD::kName));
}

FlimbsHUD* OpenFlimbsHUD()
{
    // The order matters: the old HUD's chat text is stored before that HUD is deactivated, and
    // both happen before the new one is constructed, because its chat line reads the stored text
    // while the left panel is built.
    if (FlimbsHUD* open = FindFlimbsHUD()) {
        open->SaveChatText();
        open->Deactivate();
    }
    auto* hud = new FlimbsHUD;
    OpenWindow(hud, true);
    return hud;
}

std::string& FlimbsHUD::SavedChatText()
{
    // The text lives in a function static rather than in a HUD object, so it outlasts the window
    // that stored it and reaches the next one. The caller gets a reference and may change it.
    static std::string text;
    return text;
}

void FlimbsHUD::AddOnTop(Primitive* child)
{
    // The order of calls is the stacking order: a child added later lies over those added before.
    // Moving a step of the constructor therefore changes what covers what.
    AddChild(child, false);
}

void FlimbsHUD::SetTip(Primitive* control, const std::string& text)
{
    // Key tokens such as <MiniMap> are replaced here, once, so a tip shows the key bound at the
    // time of the call. After a change of bindings the tip has to be set again. A null control is
    // ignored.
    if (control && toolTip_)
        toolTip_->SetTip(control, ExpandKeyTokens(text));
}

std::string FlimbsHUD::TipOf(const Primitive* control) const
{
    return toolTip_ && control ? toolTip_->TipFor(control) : std::string();
}

GraphicCheckBox* FlimbsHUD::CameraBox(int direction) const
{
    // Direction 1 has no case of its own: it shares the default with every value outside 0 to 3,
    // so an unexpected direction yields the up box, not null.
    switch (direction) {
    case 0:
        return cameraDown_;
    case 2:
        return cameraLeft_;
    case 3:
        return cameraRight_;
    default:
        return cameraUp_;
    }
}

// Later steps measure what earlier ones made. The frame's pieces give the edges that everything
// else is placed against, the panels' pictures give the gap for the extenders, and the left
// panel's top carries both chat windows. The layers and the tip come last so that they lie over
// the rest.
FlimbsHUD::FlimbsHUD()
{
    HudGame& game = CurrentHudGame();
    const bool multiplayer = game.IsMultiplayer();
    const float s = Scale();
    const float width = float(GetScreenWidth());

    // 1. The window.
    SetName(kName);
    // Panels opened over the HUD go to the front of its list.
    containerFlags |= kContainerWindow | kContainerTransparent | kContainerFrontOnTop;
    SetPosition(0.0f, 0.0f);
    SetSize(1000.0f, 1000.0f);
    // Made before the panels although it is added as the last child: SetTip does nothing while
    // this pointer is null, so the panels' tips would be lost without any error.
    toolTip_ = new FlimbsToolTip(250.0f);
    toolTip_->excludeFromBounds = 1;

    // 2. The game view.
    std::unique_ptr<Primitive> view = MakeHudGameView();
    // The raw pointer is kept before the owner lets go of the view below, where the HUD takes it
    // as a child. The cast leaves view_ null when the view is of another class, which is why its
    // uses are tested.
    viewPanel_ = view.get();
    view_ = dynamic_cast<HudGameView*>(viewPanel_);
    viewPanel_->SetName("MOUSEPORT");
    AddOnTop(view.release());
    viewPanel_->SetPosition(ToVirtualX(20.0f * s), ToVirtualY(39.0f * s));
    viewPanel_->SetSize(ToVirtualX(width - 40.0f * s), ToVirtualY(590.0f * s));
    // This rectangle is the panel's own area again, but in pixels and as edges instead of a size.
    // At scale 1 on a screen 1920 pixels wide it runs from 20 to 1900 and from 39 to 629, matching
    // the 1880 x 590 panel. The two must be changed together.
    if (view_)
        view_->SetViewRect(20.0f * s, 39.0f * s, width - 20.0f * s, 629.0f * s);

    // 3. The frame (added in step 18).
    FramePieces frame;
    // The pieces are made now because their sizes are needed at once, but they stay without a
    // parent until they are added over the other controls.
    FrameWindow::Build(frame);
    const float frameLeft = frame.left->GetSizeVirtual().x;
    const float frameRight = 1000.0f - frame.right->GetSizeVirtual().x;
    const float frameTop = frame.top->GetSizeVirtual().y;
    const float frameBottom = 1000.0f - frame.bottom->GetSizeVirtual().y;

    // 4. The top bar between the frame's sides, under its top piece.
    topBar_ = MakeBackdrop("top_bar.png");
    topBar_->SetPosition(frameLeft, frameTop);
    // Only the width is stretched; the picture keeps its height. The size is read back afterwards
    // because the menu button is centred on that height.
    topBar_->SetSize(frameRight - frameLeft, kKeepCoordinate);
    AddOnTop(topBar_);
    const FloatPoint barSize = topBar_->GetSizeVirtual();

    // 5. The score button at the bar's left end.
    if (multiplayer) {
        auto* score = new ScoreButton;
        score->SetPosition(frameLeft, frameTop - DY(11.0f));
        AddOnTop(score);
    }

    // 6. The menu button at the bar's right end.
    auto* menu = new IconButton(TranslateText("Menu"), "Graphics\\HUD\\InGame\\drop_arrow.png");
    menu->vAlign = kAlignVCentre;
    menu->onClick = [](Primitive*, Button* button) { OpenInGameMenu(button); };
    float menuWidth = 0.0f, menuHeight = 0.0f;
    menu->GetSize(&menuWidth, &menuHeight);
    // The size just read is set explicitly, so the width used to place the button is the one it
    // keeps. With the right frame edge at 990, a width of 60 and a margin of 15 units, its left
    // edge falls at 915.
    menu->SetSize(menuWidth, menuHeight);
    menu->SetPosition(frameRight - menuWidth - DX(30.0f), frameTop + barSize.y / 2.0f - DY(1.0f));
    AddOnTop(menu);

    // 7 - 12. The bottom panels.
    BuildLeftPanel(frameLeft, frameBottom);
    BuildRightPanel(frameRight, frameBottom);

    // 13. The FlimbMaster display in the middle, on the frame's bottom piece.
    masterDisplay_ = new FlimbMasterDisplay;
    masterDisplay_->hAlign = kAlignHCentre;
    // With these alignments the position names the middle of the bottom edge: 500 is half the
    // screen's 1000 units, whatever the display's width.
    masterDisplay_->vAlign = kAlignBottom;
    masterDisplay_->SetPosition(500.0f, frameBottom);
    AddOnTop(masterDisplay_);

    // 14. Wide screens: the gap between the panels' pictures, half to each side's extender,
    // under the panels, so that the panel art meets the display (the history strip reaches
    // past the left picture's edge).
    const float leftEdge = frameLeft + leftArt_->GetSizeVirtual().x;
    const float rightEdge = frameRight - rightArt_->GetSizeVirtual().x;
    // A gap of half a unit or less, or pictures that overlap, gets no extenders. With edges at 300
    // and 700 the middle is 500 and each extender is 200 wide.
    if (rightEdge - leftEdge > 0.5f) {
        const float middle = (leftEdge + rightEdge) / 2.0f;
        leftExtender_ = MakeBackdrop("widescreen_extenders_left.png");
        leftExtender_->vAlign = kAlignBottom;
        leftExtender_->SetPosition(leftEdge, frameBottom);
        leftExtender_->SetSize(middle - leftEdge, DY(125.0f));
        rightExtender_ = MakeBackdrop("widescreen_extenders_right.png");
        rightExtender_->vAlign = kAlignBottom;
        rightExtender_->SetPosition(middle, frameBottom);
        rightExtender_->SetSize(rightEdge - middle, DY(125.0f));
        // Placed next to its panel in the child list instead of on top, since by now the panels
        // are already added and AddOnTop would draw the extender over their controls.
        AddChildNear(leftExtender_, leftPanel_, true);
        AddChildNear(rightExtender_, rightPanel_, true);
    }

    // 15. The small chat window over the left panel.
    const float leftPanelTop = leftPanel_->GetScreenRect().top;
    chatWindow_ = new ChatWindow(&HudMessageLog());
    FitToChildren(chatWindow_);
    chatWindow_->vAlign = kAlignBottom;
    chatWindow_->SetPosition(frameLeft, leftPanelTop);
    chatWindow_->highlight = 0;
    AddOnTop(chatWindow_);

    // 16. The chat pop-up.
    chatPopup_ = new ChatWindow2(&HudMessageLog());
    chatPopup_->SetName("CHAT_POPUP");
    FitToChildren(chatPopup_);
    chatPopup_->vAlign = kAlignBottom;
    chatPopup_->SetPosition(frameLeft + DX(34.0f), leftPanelTop - DY(43.0f));
    chatPopup_->visible = 0;
    AddOnTop(chatPopup_);

    // 17. The statistics strip along the top bar.
    statsStrip_ = new StatsContainer;
    statsStrip_->containerFlags |= kContainerTransparent;
    statsStrip_->SetPosition(0.0f, frameTop);
    statsStrip_->SetSize(1000.0f, DY(27.0f));
    AddOnTop(statsStrip_);

    // 18. The frame over everything so far.
    for (ScreenImage* piece : {frame.topLeft, frame.top, frame.topRight, frame.left, frame.right, frame.bottomLeft,
                               frame.bottom, frame.bottomRight})
        if (piece) {
            // The frame lies over all the controls added so far, so its pieces must not take the
            // pointer from anything beneath them.
            piece->enabled = 0;
            AddOnTop(piece);
        }

    // 19, 20. The layers: the overlay layer, the menu layer over it.
    overlayLayer_ = new PrimContainer;
    overlayLayer_->SetName("HUD_OVERLAY_LAYER");
    menuLayer_ = new PrimContainer;
    menuLayer_->SetName("HUD_MENU_LAYER");
    for (PrimContainer* layer : {overlayLayer_, menuLayer_}) {
        layer->containerFlags |= kContainerTransparent;
        layer->SetPosition(0.0f, 0.0f);
        layer->SetSize(1000.0f, 1000.0f);
        // A layer spans the whole screen but is only a holder for other windows, so its extent
        // must not count as content of the HUD.
        layer->excludeFromBounds = 1;
        AddOnTop(layer);
    }
    // Added after both layers so that a tip also shows over whatever is opened in them.
    AddOnTop(toolTip_);

    // 21.
    RefreshRestoreCheckpoint();
}

FlimbsHUD::~FlimbsHUD()
{
    // The statistics strip must leave the mode's widgets alone before the children go.
    if (statsStrip_)
        statsStrip_->ReleaseWidgets();
}

void FlimbsHUD::BuildLeftPanel(float frameLeft, float frameBottom)
{
    // The children are placed in the panel's own coordinates, measured from its top-left corner.
    // Fitting comes at the end, before the panel is put on the frame, because bottom alignment
    // works from the final height.
    HudGame& game = CurrentHudGame();
    const bool multiplayer = game.IsMultiplayer();
    auto* panel = new PrimContainer;
    leftPanel_ = panel;
    panel->containerFlags |= kContainerTransparent;
    panel->SetSize(1000.0f, 1000.0f); // room while the children are placed; fitted below

    leftArt_ = MakeBackdrop("hud-left-frame.png");
    panel->AddChild(leftArt_);

    if (multiplayer) {
        chatIcon_ = MakeImage("chat_icon.png");
        Centre(chatIcon_);
        chatIcon_->SetPosition(DX(133.0f), DY(10.0f));
        chatIcon_->highlight = 0;
        panel->AddChild(chatIcon_);

        chatHistoryBox_ = new CollapseCheckBox;
        chatHistoryBox_->SetName("chatCheck");
        Centre(chatHistoryBox_);
        chatHistoryBox_->SetPosition(DX(114.0f), DY(10.0f));
        chatHistoryBox_->onChange = [](Primitive*, Primitive* box) { OnChatHistoryToggled(box); };
        panel->AddChild(chatHistoryBox_);
        SetTip(chatHistoryBox_, TranslateText("View chat history") + ": <ChatHistory>");
    }

    GraphicButton* arrow = MakeButton("arrow_up.png", 3);
    Centre(arrow);
    arrow->SetPosition(DX(17.0f), DY(24.0f));
    panel->AddChild(arrow);

    // The view option column.
    struct OptionRow {
        const char* name;
        const char* image;
        const char* tip;
        void (*action)(Primitive*);
        GraphicCheckBox** member;
    };
    const OptionRow options[] = {
        {"MinimapCheckBox", "minimap_mode.png", "Show mini map: <MiniMap>", MiniMapToggled, nullptr},
        {"HideOwnTeamCheckBox", "hideteam_mode.png", "Hide own team: <HideOwnTeam>", HideOwnTeamToggled, &hideOwnBox_},
        {"HideOtherTeamsCheckBox", "hideothers_mode.png", "Hide other teams: <HideOtherTeams>",
         HideOtherTeamsToggled, &hideOthersBox_},
        {"ShowCountsCheckBox", "showcounts_mode.png", "Show flimb counts: <ShowFlimbCounts>", ShowFlimbCountsToggled,
         &countsBox_},
    };
    float y = DY(34.0f);
    // Each box is placed below the real height of the one before it, as the boxes size themselves.
    // With boxes 20 design pixels tall the rows would start at 34, 57, 80 and 103.
    for (const OptionRow& row : options) {
        GraphicCheckBox* box = MakeCheckBox(row.image, 2);
        box->SetName(row.name);
        box->SetPosition(DX(6.0f), y);
        box->onChange = Change(row.action);
        panel->AddChild(box);
        const std::string tip = row.tip;
        // Only the words before the key token are translated: "Show mini map: <MiniMap>" splits
        // into "Show mini map" and ": <MiniMap>". Every row's tip must contain that separator,
        // because without it the second substr would start past the end of the string and throw.
        const size_t colon = tip.find(": <");
        SetTip(box, TranslateText(tip.substr(0, colon)) + tip.substr(colon));
        y += box->GetSizeVirtual().y + DY(3.0f);
        if (row.member)
            *row.member = box;
    }

    // Zoom and camera.
    struct ZoomRow {
        const char* image;
        float x, y;
        bool centred;
        const char* tip;
        void (*action)(Primitive*);
    };
    const ZoomRow zooms[] = {
        {"zoom_in.png", 44, 13, false, "Zoom in : PAGE UP", ZoomIn},
        {"zoom_out.png", 46, 38, false, "Zoom out : PAGE DOWN", ZoomOut},
        {"zoom_nominal.png", 53, 39, true, "Zoom nominal : HOME", ZoomNominal},
    };
    for (const ZoomRow& row : zooms) {
        GraphicButton* button = MakeButton(row.image, 3);
        // The table mixes two kinds of position: (53, 39) is the middle of the nominal button,
        // while the other two rows give a top-left corner.
        if (row.centred)
            Centre(button);
        button->SetPosition(DX(row.x), DY(row.y));
        button->onClick = Click(row.action);
        panel->AddChild(button);
        // These tips name their keys as plain words inside the text, so the whole string is looked
        // up for translation and the key shown does not follow the bindings.
        SetTip(button, TranslateText(row.tip));
    }
    ScreenImage* base = MakeBackdrop("camera_base.png");
    Centre(base);
    base->SetPosition(DX(67.0f), DY(94.0f));
    panel->AddChild(base);

    struct CameraRow {
        const char* image;
        float x, y;
        const char* tip;
        void (*action)(Primitive*);
        GraphicCheckBox** member;
    };
    const CameraRow cameras[] = {
        {"camera_down.png", 46, 102, "Orient camera down", OrientCameraDown, &cameraDown_},
        {"camera_up.png", 46, 58, "Orient camera up", OrientCameraUp, &cameraUp_},
        {"camera_left.png", 30, 73, "Orient camera left", OrientCameraLeft, &cameraLeft_},
        {"camera_right.png", 78, 73, "Orient camera right", OrientCameraRight, &cameraRight_},
    };
    // Each row has a member to fill, so the pointer is written without the test the option rows
    // need. CameraBox later picks among these four boxes.
    for (const CameraRow& row : cameras) {
        GraphicCheckBox* box = MakeCheckBox(row.image, 2);
        box->SetPosition(DX(row.x), DY(row.y));
        box->onChange = Change(row.action);
        panel->AddChild(box);
        SetTip(box, TranslateText(row.tip));
        *row.member = box;
    }
    autoAlignBox_ = MakeCheckBox("camera_autoalign.png", 2);
    Centre(autoAlignBox_);
    // The same centre as the camera base picture, which puts the box in the middle of it. Moving
    // one means moving the other.
    autoAlignBox_->SetPosition(DX(67.0f), DY(94.0f));
    autoAlignBox_->onChange = Change(AutoAlignToggled);
    // The box starts from the view's own flag, so the view has to exist before this panel is
    // built. With no view of the expected class it starts unchecked.
    autoAlignBox_->SetChecked(view_ && view_->FollowFlag(), false, false);
    panel->AddChild(autoAlignBox_);
    SetTip(autoAlignBox_, TranslateText("Auto-align camera with flimb"));

    if (multiplayer) {
        auto* chat = new ChatEditBox;
        chat->vAlign = kAlignVCentre;
        chat->SetSize(DX(290.0f), DY(14.0f));
        chat->SetPosition(DX(146.0f), DY(7.0f));
        // The pressed flag tells the two kinds of text apart: 0 for the hint, 1 for text carried
        // over from an earlier HUD.
        const std::string& saved = SavedChatText();
        if (saved.empty()) {
            chat->SetText(TranslateText("Press ") + KeyNameForAction("ChatMode") +
                          TranslateText(" to enter chat mode."));
            chat->pressed = 0; // a hint: cleared when the line takes the focus
        } else {
            chat->SetText(saved);
            chat->pressed = 1;
            // The chat line is not yet part of an open window here, so the focus is only noted as
            // pending, not given.
            chatFocusPending_ = 1;
        }
        panel->AddChild(chat);
    }

    avatar_ = new ScreenImage;
    avatar_->SetPosition(DX(114.0f), DY(25.0f));
    panel->AddChild(avatar_);
    RefreshAvatar();

    auto* strip = new HistoryFilmStrip;
    strip->vAlign = kAlignBottom;
    strip->SetPosition(DX(114.0f), DY(130.0f));
    panel->AddChild(strip);

    PrimContainer* other = BuildOtherControls();
    // Aligned by its right edge, so x = 427 stays put while the strip grows to the left. Its width
    // differs with the mode and the player's rights.
    other->hAlign = kAlignRight;
    other->SetPosition(DX(427.0f), DY(27.0f));
    panel->AddChild(other);

    // The door slides its leaves apart: a frame of its size keeps them inside its opening.
    auto* doorFrame = new PrimContainer;
    doorFrame->containerFlags |= kContainerTransparent;
    // The opening covers x from 111 to 428 and y from 22 to 131, which takes in the avatar, the
    // bottom of the history strip at 130 and the right edge of the controls at 427. The door
    // inside has the same size and sits at the frame's own origin.
    doorFrame->SetPosition(DX(111.0f), DY(22.0f));
    doorFrame->SetSize(DX(317.0f), DY(109.0f));
    door_ = new FlimbsDoor(kFolder, "hud-door-left.png", "hud-door-right.png", 11);
    door_->SetSize(DX(317.0f), DY(109.0f));
    door_->SetOpening(0.0f, 250);
    door_->SetPosition(0.0f, 0.0f);
    doorFrame->AddChild(door_);
    panel->AddChild(doorFrame);

    FitPanel(panel, leftArt_);
    panel->vAlign = kAlignBottom;
    panel->SetPosition(frameLeft, frameBottom);
    AddOnTop(panel);
}

void FlimbsHUD::BuildRightPanel(float frameRight, float frameBottom)
{
    HudGame& game = CurrentHudGame();
    auto* panel = new PrimContainer;
    rightPanel_ = panel;
    panel->containerFlags |= kContainerTransparent;
    panel->SetSize(1000.0f, 1000.0f);
    rightArt_ = MakeBackdrop("hud-right-frame.png");
    panel->AddChild(rightArt_);

    GraphicButton* stamp = MakeButton("stamp.png", 3);
    stamp->SetName("stamp");
    Centre(stamp);
    stamp->SetPosition(DX(50.0f), DY(49.0f));
    stamp->onClick = Click(OpenStampSelector);
    panel->AddChild(stamp);
    SetTip(stamp, TranslateText("Stamps") + " : <stamp>");

    decorationButton_ = MakeButton("decoration.png", 3);
    decorationButton_->SetName("decoration");
    Centre(decorationButton_);
    decorationButton_->SetPosition(DX(50.0f), DY(105.0f));
    decorationButton_->onClick = Click(OpenDecorationSelector);
    panel->AddChild(decorationButton_);
    SetTip(decorationButton_, TranslateText("Decorations") + " : <decoration>");

    // 9. The belt: two rows of six from (87, 23).
    const int group = game.LocalGroup();
    float x = DX(87.0f), y = DY(23.0f), rowHeight = 0.0f;
    for (int i = 0; i < kBeltSize; ++i) {
        // The second row starts back at the left, below the tallest button of the first. With
        // buttons 40 x 50 design pixels, slots 0 to 5 would stand at x = 87 to 287 and y = 23, and
        // slot 6 at (87, 73).
        if (i == 6) {
            x = DX(87.0f);
            y += rowHeight;
            rowHeight = 0.0f;
        }
        const int type = kBeltTypes[size_t(i)];
        // The Gulp Up slot is told apart by its index, not by its type, so the button gets a flag
        // for it, and its name and tip are chosen by the same test. Reordering the belt means
        // keeping that index in step.
        auto* button = new FlimbActionButton(group, type, i == kGulpUpIndex);
        button->SetPosition(x, y);
        button->SetName((i == kGulpUpIndex ? std::string("MORPH_GulpUp") : "MORPH_" + std::string(MorphAction(type))).c_str());
        // All the slots share one handler, which learns from the clicked button which morph is
        // meant.
        button->onClick = [](Primitive*, Button* clicked) { OnMorphButton(clicked); };
        panel->AddChild(button);
        if (i == kGulpUpIndex)
            SetTip(button, TranslateText("Gulp Up : ") + KeyNameForAction("GulpUp"));
        else
            SetTip(button, TypeName(type) + " : " + KeyNameForAction(MorphAction(type)));
        const FloatPoint size = button->GetSizeVirtual();
        x += size.x;
        rowHeight = std::max(rowHeight, size.y);
        belt_[size_t(i)] = button;
    }

    // 10, 11. Quantum Time, and Freeze Time alone.
    auto* quantum = new QuantumTimeCheckBox;
    quantum->SetName(QuantumTimeCheckBox::kName);
    quantum->vAlign = kAlignVCentre;
    quantum->SetPosition(DX(20.0f), DY(10.5f));
    // The time boxes and SuperNova stand on the panel's top edge, half above it: drawn and
    // pressed whole, not cut by the panel.
    quantum->clipToParent = 0;
    panel->AddChild(quantum);
    SetTip(quantum, TranslateText("Toggle Quantum Time") + " : <ShowFuture>");
    if (!game.IsMultiplayer()) {
        auto* freeze = new FreezeTimeCheckBox;
        freeze->vAlign = kAlignVCentre;
        // Placed by the Quantum Time box's measured width, so that box must be sized first. If it
        // were 60 design pixels wide, this one would start at 20 + 60 + 5 = 85.
        freeze->SetPosition(DX(20.0f) + quantum->GetSizeVirtual().x + DX(5.0f), DY(10.5f));
        freeze->clipToParent = 0;
        panel->AddChild(freeze);
        SetTip(freeze, TranslateText("Freeze Time") + " : <FreezeTime>");
    }

    // 12. SuperNova.
    GraphicButton* nova = MakeButton("supernova.png", 3);
    Centre(nova);
    nova->SetPosition(DX(403.0f), DY(11.0f));
    nova->onClick = Click(GoSuperNova);
    nova->clipToParent = 0;
    panel->AddChild(nova);
    SetTip(nova, TranslateText("Go SuperNova!") + " : <SuperNova>");

    FitPanel(panel, rightArt_);
    // The position set below now names the panel's bottom-right corner, so the panel extends to
    // the left and upwards from the frame whatever its fitted size.
    panel->hAlign = kAlignRight;
    panel->vAlign = kAlignBottom;
    panel->SetPosition(frameRight, frameBottom);
    AddOnTop(panel);
}

// Controls are created in their order from left to right, and only afterwards sized and placed,
// because which of them exist depends on the mode and the player's rights. The strip is returned
// without a parent; the left panel adds it.
PrimContainer* FlimbsHUD::BuildOtherControls()
{
    HudGame& game = CurrentHudGame();
    const bool multiplayer = game.IsMultiplayer();
    const bool admin = game.IsAdmin();
    // With no current game mode the index is -1, which differs from the multiverse index, so the
    // tests below treat that case as any other mode.
    const int mode = CurrentGameMode() ? game.ModeIndex() : -1;
    auto* strip = new PrimContainer;
    strip->SetName("OTHER_CONTROLS");
    strip->containerFlags |= kContainerTransparent;
    strip->SetSize(1000.0f, 1000.0f);
    std::vector<Primitive*> row;
    // Enters a control in both the strip and the layout list. One added to the strip alone would
    // be drawn but left out of the sizing and spacing at the end.
    auto add = [&](Primitive* control) {
        strip->AddChild(control);
        row.push_back(control);
        return control;
    };
    auto divider = [&] { add(MakeBackdrop("buttons_divider.png")); };

    if (admin && multiplayer && mode != kMultiverseMode) {
        auto* players = new FlimbsButton2(TranslateText("Players"));
        players->onClick = [](Primitive*, Button*) { CurrentHudGame().OpenAdminPlayersPanel(); };
        // Greyed while the lobby's players panel is not there to open.
        if (!game.AdminPlayersPanelAvailable()) {
            players->enabled = 0;
            players->alpha = 110;
        }
        playersButton_ = players;
        add(players);
    }
    if (playersButton_)
        playersButton_->highlight = admin ? 1 : 0;

    // Stays null unless the branch below makes a slider, so users of the member have to test it.
    speedSlider_ = nullptr;
    if (admin && (multiplayer || game.LevelKind() != 4)) {
        GraphicButton* clock = MakeButton("speed_clock.png", 3);
        clock->onClick = Click(ToggleGameSpeed);
        add(clock);
        SetTip(clock, TranslateText("Toggle speed") + ": <Quick>");

        auto* slider = new GraphicSliderBar(kFolder, "speed_bar.png", "speed_gripper.png");
        slider->SetName("SPEED_SLIDER");
        float w = 0.0f, h = 0.0f;
        slider->GetSize(&w, &h);
        slider->SetSize(DX(50.0f), h);
        // The margin is given in pixels, unlike the size above, so the design value goes through
        // screen units and back, which leaves 7 times the UI scale.
        slider->SetMargins(ToPixelsX(DX(7.0f)), 0.0f, 0.0f, 0.0f);
        // Range and marks are in units of game speed itself, not fractions: the current speed is
        // set directly as the value, and a change is sent back as the slider's integer value.
        if (multiplayer) {
            slider->SetRange(20.0f, 150.0f);
            slider->SetMarks({40.0f, 90.0f, 150.0f});
        } else {
            slider->SetRange(2.0f, 75.0f);
            slider->SetMarks({2.0f, 40.0f, 75.0f});
        }
        slider->SetValue(float(game.GameSpeed()), false);
        // Assigned after the starting value is set, so filling in the current speed cannot run it
        // and request a speed change.
        slider->onChange = [](Primitive*, Primitive* control) { SetGameSpeed(control->GetIntValue()); };
        add(slider);
        SetTip(slider, TranslateText("Game speed"));
        speedSlider_ = slider;
    }
    if (CurrentGameMode() && mode == kMultiverseMode) {
        GraphicButton* multiview = MakeButton("multiview.png", 3);
        multiview->onClick = Click(ShowOtherView);
        add(multiview);
        SetTip(multiview, TranslateText(multiplayer ? "Show other player view" : "Show other FlimbMaster view") +
                              ": <ShowFMView>");
        if (!(multiplayer && game.OtherViewSwitch() == 0))
            divider();
    }
    if (admin) {
        GraphicButton* restart = MakeButton("icon_restart.png", 3);
        restart->onClick = [](Primitive*, Button*) { RestartLevel(); };
        add(restart);
        SetTip(restart, TranslateText("Restart level"));
    }
    restoreButton_ = nullptr;
    if (!multiplayer) {
        divider();
        GraphicButton* set = MakeButton("checkpoint_set.png", 1);
        set->SetName("setcheckpoint");
        set->onClick = Click(SetCheckpoint);
        add(set);
        SetTip(set, TranslateText("Set checkpoint") + ": <SaveCheckpoint>");

        divider();
        GraphicButton* restore = MakeButton("checkpoint_restore.png", 1);
        restore->onClick = Click(RestoreCheckpoint);
        // Starts dimmed and disabled. The constructor calls RefreshRestoreCheckpoint as its last
        // step, when this button already exists.
        restore->highlight = 0;
        restore->enabled = 0;
        add(restore);
        SetTip(restore, TranslateText("Restore checkpoint") + ": <LoadCheckpoint>");
        restoreButton_ = restore;

        // This divider does not end the row: outside multiplayer the play button follows in any
        // case.
        divider();
    }
    if (!multiplayer || admin) {
        auto* play = new PlayPauseButton;
        // Made without MakeButton, so it has to be scaled here, before the row is measured.
        ScaleToUi(play);
        add(play);
        SetTip(play, TranslateText("Play/Pause") + ": <PauseGame>");
    }

    // One row, 2 design pixels apart, centred on the tallest; each control fitted.
    for (Primitive* control : row) {
        float w = 0.0f, h = 0.0f;
        if (control->GetSize(&w, &h))
            control->SetSize(w, h);
    }
    // The tallest height must be known before any control is placed, hence the separate pass. In a
    // row whose tallest is 20 units, a control 14 high is put at y = 3.
    float tallest = 0.0f;
    for (Primitive* control : row)
        tallest = std::max(tallest, control->GetSizeVirtual().y);
    float x = 0.0f;
    for (Primitive* control : row) {
        const FloatPoint size = control->GetSizeVirtual();
        control->SetPosition(x, (tallest - size.y) / 2.0f);
        // The gap is also added after the last control, but x is not used for the strip's width:
        // the fit below measures the children, so no empty space is left at the right end.
        x += size.x + DX(2.0f);
    }
    FitToChildren(strip);
    return strip;
}
