/*
 * Records which levels the player has finished and unlocks the matching puzzle file the first
 * time. RecordLevelCompleted passes the controller's current level to CompleteLevel, which checks
 * the record, extracts the puzzle and its preview, and only then writes the level into the record.
 * Levels are keyed by file title, not by full path or displayed title.
 */
#include "game/LevelCompletion.h"

#include "app/FileManager.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/XmlUtil.h"
#include "game/GameController.h"
#include "game/LevelManager.h"
#include "game/UserDocument.h"
#include "modes/ModeServices.h"

#include <libxml/tree.h>

#include <string_view>

namespace LevelCompletion {
namespace {

constexpr const char* kRoot = "levels_complete";

// A broken record is set aside, never overwritten.
XmlDocument Load()
{
    return LoadUserDocument(kFile, kRoot);
}

// Compares the text of each "level" child exactly, case included.
bool Holds(xmlDoc* doc, const std::string& title)
{
    for (xmlNode* n = XmlGetChild(XmlChildren(XmlRoot(doc)), "level"); n; n = XmlGetChild(XmlNext(n), "level"))
        if (XmlNodeText(n) == title)
            return true;
    return false;
}

} // namespace

bool IsComplete(const std::string& levelPath)
{
    XmlDocument doc = Load();
    // The key must be built just as in MarkComplete, or recorded levels would not be found.
    return doc && Holds(doc.get(), GetFileTitle(levelPath, true));
}

bool MarkComplete(const std::string& levelPath)
{
    const std::string title = GetFileTitle(levelPath, true);
    if (title.empty())
        return false;
    XmlDocument doc = Load();
    // With no document loaded, the record starts as a new one holding just the root.
    if (!doc)
        doc = XmlNewDocument(kRoot);
    // A duplicate returns before the save, so the file is left untouched.
    if (Holds(doc.get(), title))
        return false;
    // xmlNewTextChild escapes characters such as & in the title, which xmlNewChild would not.
    xmlNewTextChild(XmlRoot(doc.get()), nullptr, BAD_CAST "level", BAD_CAST title.c_str());
    SaveUserDocument(doc.get(), kFile);
    return true;
}

std::string PuzzleFile(const std::string& levelPath, const std::string& title, int modeIndex)
{
    const std::string code = GameModeShortCode(modeIndex);
    const std::string byTitle = StringPrintf("Level\\s_%s_%s.flevel", code.c_str(), SafeLevelTitle(title).c_str());
    if (fileManager && fileManager->Exists(byTitle, -1))
        return byTitle;
    // A shipped puzzle is named by its file, not its title: the level played is the puzzle.
    const std::string own = "Level\\" + GetFileTitle(levelPath, true) + ".flevel";
    // The played file counts as the puzzle only if its name carries this mode's code.
    const std::string prefix = "s_" + code + "_";
    if (fileManager && StartsWithNoCase(GetFileTitle(levelPath, true), prefix) && fileManager->Exists(own, -1))
        return own;
    // Nothing was found: the title-based path still goes back, so the caller has a name to try and
    // to log.
    return byTitle;
}

Outcome CompleteLevel(const std::string& levelPath, const std::string& title, int modeIndex)
{
    if (IsComplete(levelPath))
        return Outcome::AlreadyComplete;
    // The puzzle first: the player is told of it only once it is in the level folder.
    const std::string puzzle = PuzzleFile(levelPath, title, modeIndex);
    // An empty title skips the extraction, since the path would end in "_.flevel" with no name.
    const bool unlocked = !title.empty() && ExtractFile(puzzle);
    if (!unlocked)
        WriteLog("WARNING: the puzzle %s could not be unlocked\n", puzzle.c_str());
    const std::string preview = LevelManager::GetPreviewPath(puzzle);
    // A missing or failed preview does not change the outcome; the puzzle still counts as
    // unlocked.
    if (unlocked && fileManager && fileManager->Exists(preview, -1) && !ExtractFile(preview))
        WriteLog("WARNING: the preview %s could not be unlocked\n", preview.c_str());
    if (!MarkComplete(levelPath))
        return Outcome::AlreadyComplete;
    return unlocked ? Outcome::PuzzleUnlocked : Outcome::RecordedOnly;
}

} // namespace LevelCompletion

std::string SafeLevelTitle(const std::string& title)
{
    // Replaces one character for one, so "Up & Down?" becomes "Up---Down-". Different titles can
    // give the same name: "A B" and "A-B" both give "A-B".
    std::string safe = title;
    for (char& c : safe)
        if (std::string_view("/\\:*?\"<>|^&!$ ").find(c) != std::string_view::npos)
            c = '-';
    return safe;
}

bool RecordLevelCompleted()
{
    const GameController& controller = Controller();
    const LevelCompletion::Outcome outcome =
        LevelCompletion::CompleteLevel(controller.levelFile, controller.levelTitle, CurrentGameModeIndex());
    if (outcome == LevelCompletion::Outcome::PuzzleUnlocked)
        AnnounceMessage(TranslateText("Kudos! You have unlocked this puzzle in the level editor."), false);
    // True also for RecordedOnly, when the level was newly recorded but no puzzle was unlocked.
    return outcome != LevelCompletion::Outcome::AlreadyComplete;
}
