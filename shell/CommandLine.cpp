/*
 * Turns the process's arguments into options and the files they name into paths the game can open.
 * main stores the arguments once, and every later parse reads that stored copy. A level given by
 * host path is first matched against the two level folders by CommandLineLevelName; if it lies
 * outside both, LevelFileCanBeCopiedIn decides whether it may be offered for copying, and
 * CopyLevelIntoPlayerFolder brings it in. Failures come back as an empty string, with the reason
 * in the optional output text.
 */
#include "shell/CommandLine.h"

#include "app/AtomicFile.h"
#include "app/FileManager.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

const char* const kCommandLineHelp = "FlimbsGame [options]\n"
                                     "\t-h, --help\tShow Help\n"
                                     "\t-e <filename>\tEdit Level\n"
                                     "\t-l <filename>\tLaunch Level\n"
                                     "\t-m\t\tAllow Multiple Instances\n"
                                     "\t+connect <id>\tConnect to Multiplayer Server\n";

namespace {

std::vector<std::string>& StoredArguments()
{
    static std::vector<std::string> arguments;
    return arguments;
}

// The server's listing id after the first ':' (0 to 2^31 - 1); -1 when there is none or the
// text behind the colon is no such number.
int32_t ListingIdAfterColon(const std::string& argument)
{
    const size_t colon = argument.find(':');
    if (colon == std::string::npos)
        return -1;
    const char* digits = argument.c_str() + colon + 1;
    // strtoll itself would skip leading blanks and take a sign, so text such as " 5", "+5" or
    // "-5", and an empty rest, is turned away here.
    if (*digits < '0' || *digits > '9')
        return -1;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like a range error.
    errno = 0;
    char* end = nullptr;
    const long long id = std::strtoll(digits, &end, 10);
    // The whole rest must be digits: "host:27" gives 27, "host:27x" gives -1, and 2147483648 is
    // one too large.
    if (errno == ERANGE || *end != '\0' || id > INT32_MAX)
        return -1;
    return static_cast<int32_t>(id);
}

} // namespace

// Fields without a matching argument keep what the caller had in them. When -l or -e is repeated,
// the last value wins. The word behind an option is taken as its value whatever it looks like, so
// "-l -m" names a file "-m" and does not set allowMultiple.
void ParseCommandLine(const std::vector<std::string>& arguments, CommandLineOptions& options)
{
    const size_t count = arguments.size();
    for (size_t i = 0; i < count; ++i) {
        const std::string& word = arguments[i];
        const bool hasValue = i + 1 < count;
        if (word == "-l" && hasValue) {
            options.launchFile = arguments[++i];
        } else if (word == "-e" && hasValue) {
            options.editFile = arguments[++i];
        } else if (word == "+connect" && hasValue) {
            const int32_t port = ListingIdAfterColon(arguments[i + 1]);
            if (port >= 0)
                options.connectPort = port;
            // The value is skipped even when its id was refused, or it would be taken for a loose
            // argument on the next turn.
            ++i;
        } else if (word == "-m") {
            options.allowMultiple = true;
        } else if (word == "-h" || word == "--help") {
            options.showHelp = true;
        } else if (i > 0 && options.unknownOption.empty() && word != "-l" && word != "-e" && word != "+connect" &&
                   (word.starts_with('-') || word.starts_with('+'))) {
            // Index 0 is the program's own name and is left out. The three options that need a
            // value are left out too, so a trailing "-l" is ignored and not reported as unknown.
            options.unknownOption = word;
        } else if (i > 0 && options.looseArgument.empty() && !word.starts_with('-') && !word.starts_with('+')) {
            options.looseArgument = word;
        }
    }
}

std::string LooseArgumentNotice(const CommandLineOptions& options)
{
    if (options.looseArgument.empty())
        return {};
    return options.looseArgument + " was not opened: name a level with -l <filename> to play it or with -e <filename> "
                                   "to edit it (a level from outside the level folders is then offered to be copied "
                                   "in).";
}

std::string CommandLineLevelName(const std::string& argument, std::string* refusal)
{
    namespace fs = std::filesystem;
    if (argument.find('/') == std::string::npos)
        return argument;
    std::error_code error;
    // Links and ".." are resolved on both sides before comparing, since the comparison below looks
    // only at the path's text. The weak form also accepts a file that does not exist.
    const fs::path file = fs::weakly_canonical(fs::absolute(argument, error), error);
    for (const std::string& folder : {GetUserPath("Level"), GetProgramFolder() + "/Level"}) {
        std::error_code folderError;
        const fs::path root = fs::weakly_canonical(folder, folderError);
        if (error || folderError)
            continue;
        const fs::path inside = file.lexically_relative(root);
        // A first part ".." means the file lies outside this root, "." means it is the folder
        // itself, and empty means no relative path exists.
        if (inside.empty() || *inside.begin() == ".." || inside == ".")
            continue;
        // Both roots map to the same prefix: Custom/a.flevel below either of them becomes
        // Level\Custom\a.flevel.
        std::string name = "Level";
        for (const fs::path& part : inside)
            name += "\\" + part.string();
        return name;
    }
    WriteLog("Command line: [%s] lies outside the level folders; not opened\n", argument.c_str());
    if (refusal)
        *refusal = "The level " + argument +
                   " was not opened: the game opens levels only from its level folders (" + GetUserPath("Level") +
                   " and " + GetProgramFolder() + "/Level).";
    return {};
}

bool LevelFileCanBeCopiedIn(const std::string& argument)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file(argument);
    // A name whose stem is only blanks is refused, and the error overload makes an unreadable path
    // count as no file where the other would throw.
    return argument.find('/') != std::string::npos && EqualsNoCase(file.extension().string(), ".flevel") &&
           file.stem().string().find_first_not_of(' ') != std::string::npos && fs::is_regular_file(file, error);
}

namespace {

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

std::string CopyLevelIntoPlayerFolder(const std::string& argument, std::string* failure)
{
    namespace fs = std::filesystem;
    // Each way out goes through here, so the log and the caller get the same reason and the result
    // is empty.
    const auto fail = [&](const std::string& why) {
        WriteLog("Command line: [%s] not copied into the level folder: %s\n", argument.c_str(), why.c_str());
        if (failure)
            *failure = "The level " + argument + " could not be copied into " + GetUserPath("Level") + ": " + why;
        return std::string();
    };
    if (!LevelFileCanBeCopiedIn(argument))
        return fail("it is no level file (*.flevel)");
    std::string bytes;
    if (!ReadWholeFile(argument, bytes))
        return fail("it cannot be read");
    const std::string fileName = fs::path(argument).filename().string();
    const fs::path target = fs::path(GetUserPath("Level")) / fileName;
    std::error_code error;
    if (fs::exists(target, error)) {
        // The same file sent a second time has equal bytes: nothing is written, and the existing
        // copy is indexed and returned.
        std::string there;
        if (!ReadWholeFile(target, there) || there != bytes)
            return fail("a different level named " + fileName + " is already there; rename the file to copy it in");
    } else {
        // An error here is not checked by itself; a missing folder shows up as the failed write
        // that follows.
        fs::create_directories(target.parent_path(), error);
        if (!SaveBytesAtomically(target.string(), bytes.data(), bytes.size()))
            return fail("the file cannot be written there");
    }
    WriteLog("Command line: [%s] copied into the level folder as [%s]\n", argument.c_str(), target.string().c_str());
    const std::string gamePath = "Level\\" + fileName;
    // Written during the run: the file index learns of it, or the game would not find it.
    if (fileManager)
        fileManager->IndexNames(nullptr, 0, gamePath.c_str());
    return gamePath;
}

void SetProcessArguments(int argc, char** argv)
{
    StoredArguments().assign(argv, argv + argc);
}

const std::vector<std::string>& ProcessArguments()
{
    return StoredArguments();
}

void ParseCommandLine(CommandLineOptions& options)
{
    ParseCommandLine(StoredArguments(), options);
}
