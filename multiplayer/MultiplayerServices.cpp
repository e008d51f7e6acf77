/*
 * Runs the multiplayer menu and the Direct Connect menu, and turns a listing id into a join. The
 * menu's rows lead to the instant match window, the server browser, the server menu or Direct
 * Connect, and closing Direct Connect or a plain instant match brings the menu back. Direct
 * Connect switches between an idle and a connecting state in SetConnecting, which changes the
 * controls, the window height and the session together. Its address and port live in console
 * parameters, so they are filled in again the next time. A failed join comes back through
 * OnDirectConnectError, which works whether or not the menu is still open.
 */
#include "multiplayer/MultiplayerServices.h"

#include "app/ConsoleParam.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "frontend/menus/MainMenu.h"
#include "gui/Animators.h"
#include "gui/FlimbsEditBox.h"
#include "gui/FlimbsMenuBar.h"
#include "gui/FlimbsTabControl.h"
#include "gui/FlimbsWindow.h"
#include "gui/Label.h"
#include "gui/MessageBox.h"
#include "gui/ScreenImage.h"
#include "gui/ToolTip.h"
#include "gui/WindowList.h"
#include "multiplayer/InstantMatch.h"
#include "multiplayer/MultiplayerMenus.h"
#include "multiplayer/MultiplayerSessions.h"
#include "multiplayer/ServerBrowser.h"
#include "multiplayer/ServerMenu.h"
#include "platform/input/ScanCodes.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

// Negative ids are refused because InstantMatchWindow takes them as a request for any server, not
// one server. The result true means that the window was opened, not that the join succeeded.
bool ConnectToServer(int listingId)
{
    if (listingId < 0)
        return false;
    ShowInstantMatchWindow(listingId, ReturnToMainMenuOnClose);
    return true;
}

namespace {

constexpr const char* kMultiplayerMenuName = "multiplayer_menu";

// The rows leave the menu without its close action, which would bring the main menu back
// over the screen they open.
void LeaveMenuOf(Button* button)
{
    if (button)
        button->DeactivateOwningWindow();
}

void InstantMatchRow(Primitive*, Button* button)
{
    LeaveMenuOf(button);
    // The -1 asks for a plain instant match. The close action goes back to the multiplayer menu,
    // where ConnectToServer's goes to the main menu.
    ShowInstantMatchWindow(-1, [](PrimContainer*) {
        OpenMultiplayerMenu(0, 0);
        return false;
    });
}

// Unlike the other three rows, this one does not take the menu down before opening its screen.
// OpenMultiplayerMenu can then find the open menu and make it visible again.
void FindTournamentRow(Primitive*, Button*)
{
    ShowServerBrowser();
}

void HostTournamentRow(Primitive*, Button* button)
{
    LeaveMenuOf(button);
    ShowServerMenu();
}

void DirectConnectRow(Primitive*, Button* button)
{
    LeaveMenuOf(button);
    ShowDirectConnectMenu();
}

class MultiplayerMenu : public PrimContainer {
public:
    MultiplayerMenu()
    {
        SetName(kMultiplayerMenuName);
        containerFlags |= kContainerWindow;
        closeHandler = ReturnToMainMenuOnClose;
        const MenuRow rows[] = {
            {"instant_match.png", InstantMatchRow, TranslateText("Instant Match"),
             TranslateText("Automatically join multiplayer game")},
            {"find_tournament.png", FindTournamentRow, TranslateText("Find Tournament"),
             TranslateText("Find a tournament game to join")},
            {"host_tournament.png", HostTournamentRow, TranslateText("Host Tournament"),
             TranslateText("Host tournament multiplayer game")},
            {"direct_connect_02.png", DirectConnectRow, TranslateText("Direct Connect"),
             TranslateText("Connect directly to game via hostname/IP")},
        };
        FlimbsMenuBar* title = MakeMenuTitle(TranslateText("Tournament"));
        title->SetPosition(0.0f, 0.0f);
        AddChild(title);
        FlimbsWindow2* block = BuildMenuColumn(rows, 4);
        // The column is a window class in its own right. Clearing its window flag makes it a plain
        // part of this menu, so that a row's button belongs to the menu's window and leaving or
        // closing acts on the whole screen.
        block->containerFlags &= ~uint32_t(kContainerWindow);
        block->SetPosition(0.0f, title->GetSizeVirtual().y);
        AddChild(block);
        // The title can be centred only now, once the column's width is known: a column 300 wide
        // puts its centre at 150. Its first placement was just for stacking the column below it.
        title->hAlign = kAlignHCentre;
        title->SetPosition(block->GetSizeVirtual().x / 2.0f, 0.0f);
        auto* back = new FlimbsTabButton(TranslateText("Back"));
        float width = 0.0f, height = 0.0f;
        back->GetSize(&width, &height);
        back->SetSize(width, height);
        back->SetName("back_button");
        back->onClick = [](Primitive*, Button* pressed) { pressed->CloseOwningWindow(); };
        back->SetPosition(0.0f, block->GetRelativeRectVirtual().bottom + 20.0f);
        AddChild(back);
        // Comes last, because the menu's size has to take in the title, the column and the Back
        // button.
        FitToChildren(this);
    }
};

// A field of the Direct Connect menu: Return commits the text and connects.
class ConnectField : public FlimbsEditBox {
public:
    int OnKey(int value, int code, bool shift, IInputDevice& device) override
    {
        // The text is committed before onEnter runs, because connecting reads the fields through
        // GetChildText and should see what was just typed. Without a handler, Return gets the edit
        // box's normal treatment.
        if (value == 1 && (code == kKeyEnter || code == kKeyNumpadEnter) && onEnter) {
            Commit();
            onEnter();
            return 1;
        }
        return FlimbsEditBox::OnKey(value, code, shift, device);
    }
    std::function<void()> onEnter;
};

void FitToCaption(Button* button)
{
    float width = 0.0f, height = 0.0f;
    button->GetSize(&width, &height);
    button->SetSize(width, height);
}

DirectConnectMenu* OpenDirectConnectMenu()
{
    return dynamic_cast<DirectConnectMenu*>(FindOpenWindow(DirectConnectMenu::kName));
}

} // namespace

// An open menu is shown again instead of being built twice. Both arguments are ignored.
bool OpenMultiplayerMenu(int, int)
{
    if (Primitive* open = FindOpenWindow(kMultiplayerMenuName)) {
        open->visible = 1;
        return true;
    }
    PrimContainer* backdrop = FlimbsMenuTemplate::Show();
    auto* menu = new MultiplayerMenu;
    FlimbsMenuTemplate::AddScreen(backdrop, menu);
    PlaceScreen(menu, 380.0f);
    FlyInChildren(menu);
    LogScreen(menu->name);
    return true;
}

// ---- Direct Connect -------------------------------------------------------------------------

DirectConnectMenu::DirectConnectMenu()
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    closeHandler = [](PrimContainer*) {
        OpenMultiplayerMenu(0, 0);
        return false;
    };
    const ConsoleParam* ip = ConsoleParam::Find("connectIP");
    const ConsoleParam* port = ConsoleParam::Find("connectPORT");
    title_ = MakeMenuTitle(TranslateText("Direct Connect"));
    title_->SetName("direct_connect_title");
    float titleWidth = 0.0f, titleHeight = 0.0f;
    title_->GetSize(&titleWidth, &titleHeight);
    AddChild(title_);
    float y = titleHeight + 10.0f;
    // Adds one caption and field pair and moves y down 34 units for the next. The key becomes the
    // field's name, which StoreFields and SetConnecting use to read it, so "ip" and "port" must
    // match there.
    const auto addField = [this, &y](const char* key, const char* caption, const std::string& text) {
        auto* label = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText(caption));
        label->SetPosition(10.0f, y);
        label->SetSize(120.0f, 24.0f);
        AddChild(label);
        auto* field = new ConnectField;
        field->SetName(key);
        field->SetText(text);
        field->SetPosition(130.0f, y);
        field->SetSize(150.0f, -999.0f);
        field->onChange = [this](Primitive*, Primitive*) { StoreFields(); };
        field->onEnter = [this] {
            // The Connect button doubles as the state flag: it is disabled while connecting, so
            // Return in a field cannot start a second session. The button is made further down,
            // but this runs only on a key press, after the constructor has set it.
            if (connect_->enabled)
                SetConnecting(true);
        };
        AddChild(field);
        y += 34.0f;
    };
    addField("ip", "Hostname/IP", ip ? ip->ValueText() : std::string());
    addField("port", "Port", port ? port->ValueText() : std::string("9877"));
    auto* statusCaption = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText("Status:"));
    statusCaption->SetPosition(10.0f, y);
    statusCaption->SetSize(120.0f, 24.0f);
    AddChild(statusCaption);
    status_ = new SimpleLabel(0, 0xFFFFFFFF, 0, TranslateText("Idle"));
    status_->SetName("statusLabel");
    status_->SetPosition(130.0f, y);
    status_->SetSize(200.0f, 24.0f);
    AddChild(status_);
    y += 40.0f;
    left_ = new FlimbsTabButton(TranslateText("Back"));
    left_->SetName("Back");
    left_->SetPosition(10.0f, y);
    left_->onClick = [](Primitive*, Button* button) { button->CloseOwningWindow(); };
    AddChild(left_);
    connect_ = new FlimbsTabButton(TranslateText("Connect"));
    connect_->SetName("Connect");
    connect_->SetPosition(180.0f, y);
    connect_->onClick = [this](Primitive*, Button*) { SetConnecting(true); };
    AddChild(connect_);
    // The buttons get their final size before their bottoms are read, since the window height and
    // the picture's place are worked out from that edge.
    for (Button* button : {left_, connect_}) {
        float buttonWidth = 0.0f, buttonHeight = 0.0f;
        button->GetSize(&buttonWidth, &buttonHeight);
        button->SetSize(buttonWidth, buttonHeight);
    }
    buttonsBottom_ = std::max(left_->GetRelativeRectVirtual().bottom, connect_->GetRelativeRectVirtual().bottom);
    picture_ = new ScreenImage(kPicture);
    picture_->SetName("connecting_picture");
    float pictureWidth = 0.0f, pictureHeight = 0.0f;
    picture_->GetSize(&pictureWidth, &pictureHeight);
    picture_->SetSize(pictureWidth, pictureHeight);
    // The picture starts hidden but is still measured and placed, so that TargetHeight can give
    // the larger height as soon as it is shown.
    picture_->visible = 0;
    AddChild(picture_);
    tip_ = new ToolTip;
    AddChild(tip_);
    sizer_ = new AnimateSize(this);
    AddChild(sizer_);
    FitToChildren(this);
    const float width = GetSizeVirtual().x + 10.0f;
    title_->hAlign = kAlignHCentre;
    title_->SetPosition(width / 2.0f, 0.0f);
    picture_->SetPosition((width - pictureWidth) / 2.0f, buttonsBottom_ + 10.0f);
    // With the buttons ending at 200 and a picture 120 high this is 330, so the window is 210 high
    // when idle and 340 while connecting.
    pictureBottom_ = buttonsBottom_ + 10.0f + pictureHeight;
    SetSize(width, TargetHeight());
}

std::string DirectConnectMenu::Title() const { return title_->GetText(); }

float DirectConnectMenu::TargetHeight() const
{
    // From the layout, not the drawn places: the controls may still be flying in.
    return (picture_->visible ? pictureBottom_ : buttonsBottom_) + 10.0f;
}

std::string DirectConnectMenu::StatusText() const { return status_->GetText(); }

std::string DirectConnectMenu::StatusTip() const { return tip_->TipFor(status_); }

// Runs on every field change and again before a connect. The port is stored as typed, without a
// range check, and text without a number gives 0; SetConnecting does the refusing. The profile is
// saved each time.
void DirectConnectMenu::StoreFields()
{
    if (ConsoleParam* ip = ConsoleParam::Find("connectIP"))
        ip->SetFromString(GetChildText("ip"));
    if (ConsoleParam* port = ConsoleParam::Find("connectPORT"))
        port->SetInt(std::atoi(GetChildText("port").c_str()));
    CurrentProfile().Save();
}

void DirectConnectMenu::ShowError(const std::string& message)
{
    status_->SetText(TranslateText("Connect Error"));
    tip_->SetTip(status_, message);
}

// Moves the menu between its two states. In both directions the picture's visibility is set before
// TargetHeight is asked, because that height depends on it; the other way round the window would
// animate to the old size. The left button changes its caption and action together, closing the
// menu when idle and cancelling the join while connecting.
void DirectConnectMenu::SetConnecting(bool connect)
{
    if (!connect) {
        picture_->visible = 0;
        sizer_->Start(kKeepCoordinate, TargetHeight(), kResizeMs);
        CloseSessionWindow();
        status_->SetText(TranslateText("Idle"));
        tip_->RemoveTip(status_);
        connect_->enabled = 1;
        left_->SetText(TranslateText("Back"));
        FitToCaption(left_);
        left_->onClick = [](Primitive*, Button* button) { button->CloseOwningWindow(); };
        return;
    }
    StoreFields();
    const std::string address = GetChildText("ip");
    // Reads the leading number only, so "9877x" counts as 9877, while empty or non-numeric text
    // gives 0 and is refused. The refusal comes before any control changes, so the menu stays idle
    // with Connect enabled.
    const long port = std::strtol(GetChildText("port").c_str(), nullptr, 10);
    if (port < 1 || port > 65535) {
        ShowError(TranslateText("The port must be a number from 1 to 65535."));
        return;
    }
    picture_->visible = 1;
    sizer_->Start(kKeepCoordinate, TargetHeight(), kResizeMs);
    status_->SetText(TranslateText("Connecting"));
    tip_->RemoveTip(status_);
    connect_->enabled = 0;
    left_->SetText(TranslateText("Cancel"));
    FitToCaption(left_);
    left_->onClick = [this](Primitive*, Button*) { SetConnecting(false); };
    // The session is opened last. Should the failure handler run during this call, it finds the
    // connecting state complete and can undo it.
    OpenJoinSession(SessionFactory().joinDirect(address, int(port)), OnSessionStarted, OnDirectConnectError);
}

DirectConnectMenu* ShowDirectConnectMenu()
{
    auto* menu = new DirectConnectMenu;
    PrimContainer* backdrop = FlimbsMenuTemplate::Show();
    FlimbsMenuTemplate::AddScreen(backdrop, menu);
    // Takes off half the menu's height so that its middle lies at 400: a menu 210 high is placed
    // at 295.
    PlaceScreen(menu, 400.0f - menu->GetSizeVirtual().y / 2.0f);
    FlyInChildren(menu);
    LogScreen(menu->name);
    return menu;
}

void OnDirectConnectError(const std::string& message)
{
    CloseSessionWindow();
    if (DirectConnectMenu* menu = OpenDirectConnectMenu()) {
        // Going idle has to come first, because it writes "Idle" and removes the tooltip. In the
        // other order the error would be wiped as soon as it was shown.
        menu->SetConnecting(false);
        menu->ShowError(message);
        return;
    }
    // With the menu gone, a new one is opened, already idle and filled from the stored address.
    // The reason then goes into a message box, which is left out when there is no text to show.
    ShowDirectConnectMenu();
    if (!message.empty())
        ShowMessageBox(TranslateText("Error"), message);
}
