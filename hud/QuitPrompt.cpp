/*
 * Sorts a request to leave by who would be affected and puts up a message box when someone would.
 * The unasked path and the "Yes" button both end in EmitLeave, so leaving itself happens behind
 * that one hook.
 */
#include "hud/QuitPrompt.h"

#include "app/LanguageTexts.h"
#include "game/GameController.h"
#include "gui/MessageBox.h"
#include "session/GameClient.h"
#include "session/GameServer.h"
#include "world/GameHooks.h"

#include <string>

int QuitPromptKind()
{
    // The server test comes first: a hosting process never reaches the client question, and a
    // player count of 1 leaves unasked.
    if (CurrentServer())
        return Controller().CountPlayers(-1, true) > 1 ? 1 : 0;
    const GameClient* client = CurrentClient();
    return client && client->HasStream() ? 2 : 0;
}

void ShowQuitPrompt(Button*)
{
    const int kind = QuitPromptKind();
    if (kind == 0) {
        EmitLeave();
        return;
    }
    const std::string question = kind == 1 ? "Are you sure you want to drop all clients and exit multiplayer?"
                                           : "Are you sure you want to disconnect from the server?";
    ShowClosableMessageBox(TranslateText("Quit?"), TranslateText(question),
                           {MessageBoxButton{TranslateText("Yes"), [](Primitive*, Button*) { EmitLeave(); }},
                            MessageBoxButton{TranslateText("No"), nullptr}});
}
