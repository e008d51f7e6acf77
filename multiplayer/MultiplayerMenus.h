#pragma once
// The multiplayer menu "multiplayer_menu" (instant match, find, host, direct connect) and
// the Direct Connect menu "DirectConnectMenu".
#include "gui/FlimbsWindow.h"

#include <string>

class AnimateSize;
class Button;
class FlimbsMenuBar;
class ScreenImage;
class SimpleLabel;
class ToolTip;

// A skinned window titled "Direct Connect". While it connects it shows the connecting
// picture below its buttons; its height follows over 400 ms both ways.
class DirectConnectMenu : public FlimbsWindow2 {
public:
    static constexpr const char* kName = "DirectConnectMenu";
    static constexpr const char* kPicture = "Graphics\\Menu\\DirectConnect\\connecting-flimb.png";
    static constexpr uint32_t kResizeMs = 400;

    DirectConnectMenu();
    // Connect: a session to "ip" and "port" (a port outside 1..65535 is refused with
    // "Connect Error" and the reason as the status tooltip). Idle: the session goes, the
    // status reads "Idle", Connect is enabled and the left button reads "Back".
    void SetConnecting(bool connect);
    // "connectIP" and "connectPORT" from the fields (a port with no number stores 0).
    void StoreFields();
    void ShowError(const std::string& message);

    std::string StatusText() const;
    std::string StatusTip() const;
    Button* ConnectButton() const { return connect_; }
    Button* LeftButton() const { return left_; }
    std::string Title() const;
    ScreenImage* Picture() const { return picture_; }
    // The height the window grows or shrinks to: its content's (the picture only while
    // shown) plus 10 units.
    float TargetHeight() const;

private:
    FlimbsMenuBar* title_ = nullptr;
    ScreenImage* picture_ = nullptr;
    AnimateSize* sizer_ = nullptr;
    float buttonsBottom_ = 0.0f;
    float pictureBottom_ = 0.0f;
    SimpleLabel* status_ = nullptr;
    ToolTip* tip_ = nullptr;
    Button* connect_ = nullptr;
    Button* left_ = nullptr;
};

DirectConnectMenu* ShowDirectConnectMenu();
// The direct join's failure handler.
void OnDirectConnectError(const std::string& message);
