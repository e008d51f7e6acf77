// FlimbsGame: starts every service, runs until a quit is requested, and stops them again.
#include "shell/CommandLine.h"
#include "shell/GameWnd.h"
#include "platform/window/MainWindow.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    platform::InstallQuitSignalHandlers();
    platform::InstallReportSignalHandler();
    SetProcessArguments(argc, argv);
    GameWnd game;
    int exitCode = 0;
    if (game.Init())
        exitCode = game.Run();
    else if (!game.HelpShown() && !game.HandedOver())
        exitCode = 1;
    game.Shutdown();
    if (game.LeftWorkersRunning())
        std::_Exit(exitCode);
    return exitCode;
}
