#pragma once
// Saves that fail where the player cannot see it (the profile, the game's settings file) are
// told once per kind and run: every failure is logged, the first of each kind also goes to
// the handler the screens install (an error box).
#include <functional>
#include <string>

enum class SaveKind { Profile, Configuration };

void SetSaveFailureHandler(std::function<void(const std::string& text)> handler);
// Logs "ERROR: <text>"; the first failure of its kind goes to the handler too.
void ReportSaveFailure(SaveKind kind, const std::string& text);
// The caller told the player itself (a box of its own): the kind counts as told.
void MarkSaveFailureTold(SaveKind kind);
// Every kind may be told again (a new run; tests).
void ResetSaveFailureReports();
