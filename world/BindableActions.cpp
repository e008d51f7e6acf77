// The key action table: name, handler, tab and tooltip of every game action a key can be
// bound to, in the key binding window's order.
#include "world/BindableAction.h"

#include "world/PlayKeyHooks.h"
#include "world/SimulationState.h"

namespace {

using PlainKeyHandler = void (*)(int pressed);

// The play keys take a flag; the views install them (world/PlayKeyHooks.h).
template <PlayKey Key>
void PlayAction(int pressed)
{
    // The key is a template argument, so every play key gets a plain function of its own that fits
    // the handler column of the table below. Any non-zero value counts as pressed and 0 as
    // released.
    RunPlayKey(Key, pressed != 0);
}

// "PauseGame" asks the game server; the session installs its handler
// (SetBindableActionHandler), so without one there is nothing to ask.
void NoSessionYet(int) {}

// The HUD's actions act on HUD controls: the HUD installs its handlers when its console
// starts, and until then none is open.
void NoHudYet(int) {}

// The hint key flips the level's hint switch.
void HintKey(int pressed)
{
    // Reacts to key down alone; acting on the release too would undo the flip at once. The value
    // is set to exactly 0 or 1.
    if (pressed)
        Simulation().hintsShown = Simulation().hintsShown ? 0 : 1;
}

// One fixed row of the built-in table. These rows never change at run time, so they remain the
// record of each action's own handler after the live table has been given others.
struct ActionRow {
    const char* name;
    // Null marks an action that can never take a handler: SetBindableActionHandler checks this
    // field, not the live table, before it installs one.
    PlainKeyHandler handler;
    const char* category;
    const char* description;
};

// clang-format off
constexpr ActionRow kActionRows[] = {
    {"Clob", PlayAction<PlayKey::kClob>, "Common", "Issues the Clob Morph to the selected flimb."},
    {"Mold", PlayAction<PlayKey::kMold>, "Common", "Issues the Mold Morph to the selected flimb."},
    {"Nova", PlayAction<PlayKey::kNova>, "Common", "Issues the Nova Morph to the selected flimb."},
    {"Drill", PlayAction<PlayKey::kDrill>, "Common", "Issues the Drill Morph to the selected flimb."},
    {"Gulp", PlayAction<PlayKey::kGulp>, "Common", "Issues the Gulp Down Morph to the selected flimb."},
    {"Doppel", PlayAction<PlayKey::kDoppel>, "Common", "Issues the Doppel Morph to the selected flimb."},
    {"Atomize", PlayAction<PlayKey::kAtomize>, "Common", "Issues the Atomize Morph to the selected flimb."},
    {"Lop", PlayAction<PlayKey::kLop>, "Common", "Issues the Lop Morph to the selected flimb."},
    {"Puff", PlayAction<PlayKey::kPuff>, "Common", "Issues the Puff Morph to the selected flimb."},
    {"Spin", PlayAction<PlayKey::kSpin>, "Common", "Issues the Spin Morph to the selected flimb."},
    {"GulpUp", PlayAction<PlayKey::kGulpUp>, "Common", "Issues the Gulp Up Morph to the selected flimb."},
    {"Walk", PlayAction<PlayKey::kWalk>, "Common", "Cancels the Mold, Drill, Gulp, Clob, or Puff Morph for the selected flimb."},
    {"ChatMode", NoHudYet, "Common", "Enter chat mode during multiplayer."},
    {"SuperNova", NoHudYet, "Common", "Issues a Nova Morph to all your flimbs."},
    {"ShowFuture", NoHudYet, "Common", "Displays the future of the selected flimb."},
    {"PauseGame", NoSessionYet, "Common", "Pauses the game. (server only)"},
    {"ShowScores", PlayAction<PlayKey::kShowScores>, "Advanced", "Shows multiplayer score."},
    {"WalkLeft", PlayAction<PlayKey::kWalkLeft>, "Advanced", "Move a light flimb to the left."},
    {"WalkRight", PlayAction<PlayKey::kWalkRight>, "Advanced", "Move a light flimb to the right"},
    {"Jump", PlayAction<PlayKey::kJump>, "Advanced", "Make a light flimb jump."},
    {"LeftFlimb", PlayAction<PlayKey::kLeftFlimb>, "Advanced", "Select the nearest flimb to the left of the currently selected flimb."},
    {"RightFlimb", PlayAction<PlayKey::kRightFlimb>, "Advanced", "Select the nearest flimb to the right of the currently selected flimb."},
    {"HideOwnTeam", PlayAction<PlayKey::kHideOwnTeam>, "Advanced", "Hide all flimbs in your group. (to spot opponent flimbs)"},
    {"HideOtherTeams", PlayAction<PlayKey::kHideOtherTeams>, "Advanced", "Hide all flimbs in groups you do not control. (to spot your own flimbs)"},
    {"MiniMap", NoHudYet, "Common", "Displays the mini-map for the current level."},
    {"ShowFlimbCounts", NoHudYet, "Advanced", "Displays the number of flimbs underneath the mouse cursor."},
    {"ShowFMView", NoHudYet, "Advanced", "During a Multiverse match this will cycle through each FlimbMaster's view."},
    {"ShowHint", HintKey, "Advanced", "Display puzzle hints. (not all levels have hints)"},
    {"Quick", PlayAction<PlayKey::kQuick>, "Common", "Speed up/slow down time in singleplayer."},
    {"LoadCheckpoint", NoHudYet, "Common", "Load the auto or user checkpoint in singleplayer."},
    {"SaveCheckpoint", NoHudYet, "Common", "Save a user checkpoint in singleplayer."},
    {"FollowFlimb", PlayAction<PlayKey::kFollowFlimb>, "Advanced", "Enable follow-flimb mode. (camera will follow selected flimb)"},
    {"HoldBelt", PlayAction<PlayKey::kHoldBelt>, "Advanced", "Hold the belt open after you select a morph. (for quick combos)"},
    {"ChatHistory", NoHudYet, "Advanced", "Show/hide the chat history window in multiplayer."},
    {"NextHistory", NoHudYet, "Advanced", "Cycle through the flimbs in the history filmstrip."},
    {"PrevHistory", NoHudYet, "Advanced", "Cycle through the flimbs in the history filmstrip."},
    {"PinFlimb", NoHudYet, "Advanced", "Pins the selected flimb in the history filmstrip."},
    {"ForceLeft", PlayAction<PlayKey::kForceLeft>, "Advanced", "Force the next selection/morph to only apply to flimbs facing left."},
    {"ForceRight", PlayAction<PlayKey::kForceRight>, "Advanced", "Force the next selection/morph to only apply to flimbs facing right."},
    {"Stamp", NoHudYet, "Advanced", "Show the stamp menu."},
    {"Decoration", NoHudYet, "Advanced", "Show the decoration menu if a flimb is selected."},
    {"TrapAction", nullptr, "Advanced", "Perform action when flimb is in a trap."},
    {"TrapExit", nullptr, "Advanced", "Exit a trap that a flimb is in."},
    {"FreezeTime", NoHudYet, "Advanced",
     "Freeze time to help issue morphs. Increases the time stat and lowers your ranking."},
};
// clang-format on
static_assert(std::size(kActionRows) == 44);

// Copies the fixed rows, in their order, into records whose handlers can be replaced later.
std::vector<BindableAction> MakeActionTable()
{
    std::vector<BindableAction> table;
    for (const ActionRow& row : kActionRows) {
        BindableAction action{row.name, {}, row.category, row.description};
        // For a null row the std::function stays empty. RunBindableAction tests for that, because
        // calling an empty one throws std::bad_function_call.
        if (row.handler)
            action.handler = row.handler;
        table.push_back(std::move(action));
    }
    return table;
}

// The live table, built on the first call. Afterwards only the handler fields are changed and no
// row is added or removed, so pointers and references to its rows stay valid.
std::vector<BindableAction>& ActionTable()
{
    static std::vector<BindableAction> table = MakeActionTable();
    return table;
}

// Looks in the fixed rows, where the built-in handler can be read whatever has been installed
// since. The match is exact, so "clob" does not find "Clob".
const ActionRow* FindActionRow(const std::string& name)
{
    for (const ActionRow& row : kActionRows)
        if (name == row.name)
            return &row;
    return nullptr;
}

} // namespace

// Gives the live table itself, so a handler installed later is seen through this reference. A row
// copied out of it keeps the handler it had at that moment.
const std::vector<BindableAction>& BindableActions()
{
    return ActionTable();
}

// Searches the live table, so the row returned carries the handler in force now, unlike the one
// from FindActionRow.
const BindableAction* FindBindableAction(const std::string& name)
{
    for (const BindableAction& action : ActionTable())
        if (action.name == name)
            return &action;
    return nullptr;
}

// Answers from the fixed rows, so installing or resetting a handler never changes the result.
// Actions whose built-in handler does nothing, such as "ChatMode", still count as having one.
bool BindableActionHasHandler(const std::string& name)
{
    const ActionRow* row = FindActionRow(name);
    return row && row->handler;
}

// True means that a handler was called, not that it had an effect: "PauseGame" returns true even
// while its handler is the empty built-in one.
bool RunBindableAction(const std::string& name, int pressed)
{
    const BindableAction* action = FindBindableAction(name);
    if (!action || !action->handler)
        return false;
    // Runs the function stored in the table, not a copy, so a handler must not replace its own
    // row's handler while it runs: the assignment would destroy the function being executed.
    action->handler(pressed);
    return true;
}

// Installs or resets a handler in the live table. The fixed row is checked first, as it decides
// whether the action may have one and supplies the handler to go back to.
void SetBindableActionHandler(const std::string& name, std::function<void(int pressed)> handler)
{
    const ActionRow* row = FindActionRow(name);
    if (!row || !row->handler)
        return; // unknown, or one of the two actions without a handler
    for (BindableAction& action : ActionTable())
        if (action.name == name) {
            // Passing null for "ShowHint" puts HintKey back. The built-in pointer is wrapped in a
            // std::function so that both branches have the same type.
            action.handler = handler ? std::move(handler) : std::function<void(int)>(row->handler);
            return;
        }
}
