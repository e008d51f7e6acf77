#pragma once
// Network settings for one test: loopback only, no UPnP, no STUN, no world server, LAN
// announcements on a test group over the loopback interface; the previous settings come
// back when the scope ends.
#include "net/NetSettings.h"

class NetSettingsScope {
public:
    NetSettingsScope() : saved_(GetNetSettings())
    {
        NetSettings& settings = GetNetSettings();
        settings.worldServerHost.clear();
        settings.stunServerHost.clear();
        settings.iceLocalAddresses = {"127.0.0.1"};
        settings.iceUpnp = false;
        settings.lanGroup = kTestLanGroup;
        settings.lanInterface = "127.0.0.1";
    }
    // An administratively scoped group of the tests, never the game's own.
    static constexpr const char* kTestLanGroup = "239.255.83.97";
    ~NetSettingsScope() { GetNetSettings() = saved_; }
    NetSettingsScope(const NetSettingsScope&) = delete;
    NetSettingsScope& operator=(const NetSettingsScope&) = delete;

private:
    NetSettings saved_;
};
