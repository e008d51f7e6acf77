#pragma once
// "InstantMatchWindow": joins a match without a choice by the player. It asks the internet
// listing for servers, listens to the LAN meanwhile, and then tries servers one after
// another (the first LAN server heard, once, then the listing's entries in order) until a
// session starts or none is left. Made with a listing id it joins that one server.
#include "gui/FlimbsWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Button;
class LanServerListener;
class SimpleLabel;
class Throbber;

class InstantMatchWindow : public FlimbsWindow {
public:
    static constexpr const char* kName = "InstantMatchWindow";
    static constexpr int kFetching = 0;
    static constexpr int kConnecting = 2;
    static constexpr int kChooseNext = 3;
    // How long the LAN may stay silent after the listing's answer before it is skipped.
    static constexpr uint32_t kLanWaitMs = 1500;
    using Clock = std::function<uint32_t()>;

    // A negative id: a plain instant match; else the listing id of the one server to join.
    // The clock (game time) defaults to the program clock.
    explicit InstantMatchWindow(int32_t ssClientId, Clock clock = {});
    // Abandons a listing request under way without waiting for it.
    ~InstantMatchWindow() override;

    void Update() override;

    int State() const { return state_; }
    // A failed join sends the window back to choosing the next server.
    void SetState(int state) { state_ = state; }
    bool ListingRequestRunning() const { return workerRunning_; }
    bool ShowsNoServers() const { return noServers_; }
    std::string StatusText() const;
    LanServerListener* LanListener() const { return lanListener_.get(); }
    Throbber* Spinner() const { return throbber_; }

    struct Shared;

private:
    void StartListingRequest();
    // Takes the worker's answer once it has arrived; true when it has.
    bool TakeAnswer();
    void ChooseServer(uint32_t elapsed);
    void ShowNoServers();

    int32_t ssClientId_;
    Clock clock_;
    uint32_t lastUpdate_ = 0;
    int state_ = kFetching;
    size_t nextIndex_ = 0;
    bool lanDone_ = false;
    uint32_t lanWaited_ = 0;
    bool workerRunning_ = false;
    bool noServers_ = false;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<LanServerListener> lanListener_;
    SimpleLabel* status_ = nullptr;
    Button* cancel_ = nullptr;
    Throbber* throbber_ = nullptr;
};

// Makes the window, not yet shown.
InstantMatchWindow* CreateInstantMatchWindow(int32_t ssClientId);
// Shows the window centred at (500, 500) in the menu backdrop (before its front bubbles);
// `onClose` is its close action.
InstantMatchWindow* ShowInstantMatchWindow(int32_t ssClientId, std::function<bool(PrimContainer*)> onClose);
// The failure handler of the window's sessions: the next server, or (the window gone) the
// multiplayer menu and an "Error" box.
void OnInstantMatchConnectError(const std::string& message);
