#pragma once
// How the multiplayer screens start sessions. The factory makes the session windows (tests
// put their own in place); the helpers open one at the front with its started action and
// its failure handler.
#include <functional>
#include <string>

class FlimbsGameClientBase;
class FlimbsGameHost;

struct MultiplayerSessionFactory {
    // A client that connects straight to an address and port.
    std::function<FlimbsGameClientBase*(const std::string& address, int port)> joinDirect;
    // A client that joins a server of the internet listing by its listing id.
    std::function<FlimbsGameClientBase*(int listingId)> joinListed;
    // A networked host on the port (0: a free one); throws GameException when its server
    // cannot be made.
    std::function<FlimbsGameHost*(int port)> host;
    // Has the host load the level; throws GameException when it cannot.
    std::function<void(FlimbsGameHost& host, const std::string& levelName)> hostLevel;
};

// The factory in use; its default members make the game's own sessions.
MultiplayerSessionFactory& SessionFactory();

using SessionFailureHandler = std::function<void(const std::string& message)>;

// Makes the session (null and logged when the factory gives none), gives it the actions and
// opens it at the front.
FlimbsGameClientBase* OpenJoinSession(FlimbsGameClientBase* session, std::function<void()> started,
                                      SessionFailureHandler failed);

// Closes the session window "FlimbsGameBase" when one is open.
void CloseSessionWindow();
// The started action of the joins and the hosting: closes the menu backdrop.
void OnSessionStarted();
// The console variables the screens write.
void SetConnectTarget(const std::string& address, int port);
