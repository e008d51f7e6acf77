/*
 * Holds the one settings object of the network layer and the console parameters that write into
 * it.
 */
#include "net/NetSettings.h"

#include "app/ConsoleParam.h"

NetSettings& GetNetSettings()
{
    // Being local to the function, the object is built on first call, so a parameter callback
    // finds it ready even during static initialisation.
    static NetSettings settings;
    return settings;
}

namespace {

// Each callback copies its parameter into the settings, which is where network code such as the
// LAN sockets reads it.
ConsoleParam worldServerParam("worldserver", ConsoleParamType::Text, "", "the world server's host name",
                              [](ConsoleParam& param) { GetNetSettings().worldServerHost = param.GetString(); });
ConsoleParam stunServerParam("stunserver", ConsoleParamType::Text, "", "the STUN server's host name",
                             [](ConsoleParam& param) { GetNetSettings().stunServerHost = param.GetString(); });

ConsoleParam lanInterfaceParam("laninterface", ConsoleParamType::Text, "",
                               "the address of the network interface for LAN games (empty: all)",
                               [](ConsoleParam& param) { GetNetSettings().lanInterface = param.GetString(); });

ConsoleParam iceUpnpParam("iceupnp", ConsoleParamType::Int, "0",
                          "1: ICE asks the router for a port mapping (UPnP); 0: never (the default)",
                          [](ConsoleParam& param) { GetNetSettings().iceUpnp = param.GetInt() != 0; });

} // namespace
