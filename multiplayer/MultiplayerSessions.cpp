/*
 * Supplies the sessions that the multiplayer screens join or host, and opens and closes their
 * windows. A caller gets a session from the shared factory and hands it to the opener, which
 * attaches both callbacks before the window appears.
 */
#include "multiplayer/MultiplayerSessions.h"

#include "app/ConsoleParam.h"
#include "app/Log.h"
#include "gui/WindowList.h"
#include "session/GameSessions.h"

MultiplayerSessionFactory& SessionFactory()
{
    // Function-local, so it is built on first use and shared by reference: a replaced member stays
    // in force for later callers.
    static MultiplayerSessionFactory factory{
        [](const std::string& address, int port) -> FlimbsGameClientBase* {
            return new FlimbsGameMultiClient(address, port);
        },
        [](int listingId) -> FlimbsGameClientBase* { return new FlimbsGameMultiClient(listingId); },
        [](int port) { return new FlimbsGameHost(port, true); },
        [](FlimbsGameHost& host, const std::string& levelName) { host.HostLevel(levelName); },
    };
    return factory;
}

FlimbsGameClientBase* OpenJoinSession(FlimbsGameClientBase* session, std::function<void()> started,
                                      SessionFailureHandler failed)
{
    // A null session still reports through the failure handler, if one was given, and opens no
    // window.
    if (!session) {
        WriteLog("ERROR: no session could be made\n");
        if (failed)
            failed("No session could be made");
        return nullptr;
    }
    session->SetStartedAction(std::move(started));
    session->SetFailureHandler(std::move(failed));
    OpenWindow(session, true);
    return session;
}

void CloseSessionWindow()
{
    if (Primitive* session = FindOpenWindow("FlimbsGameBase"))
        if (auto* container = dynamic_cast<PrimContainer*>(session))
            container->Close();
}

void OnSessionStarted()
{
    if (Primitive* backdrop = FindOpenWindow("FlimbsMenuTemplate"))
        if (auto* container = dynamic_cast<PrimContainer*>(backdrop))
            container->Close();
}

void SetConnectTarget(const std::string& address, int port)
{
    // Each variable is written only if it can be found; a missing one is skipped without a
    // message.
    if (ConsoleParam* ip = ConsoleParam::Find("connectIP"))
        ip->SetFromString(address);
    if (ConsoleParam* portParam = ConsoleParam::Find("connectPORT"))
        portParam->SetInt(port);
}
