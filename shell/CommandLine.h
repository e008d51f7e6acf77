#pragma once
// The game's command line: the level to launch or edit, the server to join, and switches.
#include <cstdint>
#include <string>
#include <vector>

struct CommandLineOptions {
    std::string launchFile;  // -l <file>
    std::string editFile;    // -e <file>
    int32_t connectPort = -1; // +connect <host>:<listing id>
    bool allowMultiple = false; // -m
    bool showHelp = false;      // -h, --help
    std::string unknownOption;  // the first option word the game does not know
    std::string looseArgument;  // the first other word (a file named without -l or -e)
};

// Why the loose word was not opened, for a box in front of the menus; "" when there is none.
std::string LooseArgumentNotice(const CommandLineOptions& options);

// The help text shown for -h.
extern const char* const kCommandLineHelp;

// Reads the arguments (argv[0] included; option words are matched exactly). An option word
// without a value behind it is ignored; the first unknown word starting with '-' or '+' is
// kept in `unknownOption`, the first other word in `looseArgument` (and otherwise ignored). A listing id that is no
// number from 0 to 2^31 - 1 is treated as absent.
void ParseCommandLine(const std::vector<std::string>& arguments, CommandLineOptions& options);

// A level named on the command line by its host path, as the desktop passes it: its game
// path ("Level\\..." with backslashes) when it lies in the player's or the game's level
// folder, else empty (logged, and the reason given in `refusal` when asked). An argument
// without a '/' is a game name and stays.
std::string CommandLineLevelName(const std::string& argument, std::string* refusal = nullptr);

// A level file named on the command line from outside the level folders ("sent" to the
// player) that may be copied into the player's level folder: a regular file named *.flevel.
bool LevelFileCanBeCopiedIn(const std::string& argument);
// Copies such a file into the player's level folder under its own name and returns its game
// path ("Level\\name.flevel"); a file of that name already there is used only when it holds
// the same bytes. Empty, with the reason in `failure`, when it cannot be copied.
std::string CopyLevelIntoPlayerFolder(const std::string& argument, std::string* failure);

// The process's arguments, stored once by main.
void SetProcessArguments(int argc, char** argv);
const std::vector<std::string>& ProcessArguments();
// ParseCommandLine over the stored process arguments.
void ParseCommandLine(CommandLineOptions& options);
