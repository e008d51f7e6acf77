/*
 * Stores log lines in a bounded, process-wide list and controls the window that shows them.
 * Enabling the console routes log output into AddLine, which any thread may call because the
 * store's lock guards the list. Readers get copies or counts, not references. Shutdown disables
 * the store before it destroys the view, so later lines are dropped.
 */
#include "hud/Console.h"

#include "app/ConsoleParam.h"
#include "app/GameClock.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "gui/WindowList.h"
#include "hud/ConsoleView.h"
#include "platform/window/MainWindow.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

namespace {

struct ConsoleStore {
    std::mutex lock;
    bool enabled = false;
    int32_t startTime = 0;
    std::deque<std::unique_ptr<ConsoleLine>> lines;
    uint64_t added = 0;
    ConsoleView* view = nullptr; // main thread only
};

// Lives for the whole process: threads and static destructors may still log after the
// console's own destructor has run, and then find it disabled.
ConsoleStore& Store()
{
    static ConsoleStore* store = new ConsoleStore;
    return *store;
}

// The console's static destructor.
struct ConsoleAtExit {
    // Recorded during static initialisation; AddLine subtracts it, so line times are relative to
    // program start.
    ConsoleAtExit() { Store().startTime = static_cast<int32_t>(SteadyMilliseconds()); }
    ~ConsoleAtExit() { Console::AtExit(); }
} g_consoleAtExit;

ConsoleParam g_helpCommand("help", ConsoleParamType::Command, "", "displays available commands and parameters",
                           [](ConsoleParam&) { Console::Help(); });
ConsoleParam g_quitCommand("quit", ConsoleParamType::Command, "", "quits the game", [](ConsoleParam&) { RequestQuit(); });
ConsoleParam g_closeCommand("close", ConsoleParamType::Command, "", "command description",
                            [](ConsoleParam&) { Console::Close(); });

} // namespace

ConsoleLine::ConsoleLine(std::string_view line) : time(static_cast<int32_t>(SteadyMilliseconds())), text(line)
{
    // Line breaks become blanks, so each entry stays a single row.
    for (char& c : text)
        if (c == '\n')
            c = ' ';
}

void Console::Enable()
{
    {
        std::lock_guard guard(Store().lock);
        Store().enabled = true;
    }
    // Called after the lock is released: the echo ends in AddLine, which takes the same
    // non-recursive mutex.
    SetLogEcho([](const std::string& line, uint32_t argb) { Console::AddLine(line, argb); });
}

bool Console::IsEnabled()
{
    std::lock_guard guard(Store().lock);
    return Store().enabled;
}

void Console::AddLine(std::string_view text, uint32_t colour)
{
    ConsoleStore& store = Store();
    std::lock_guard guard(store.lock);
    if (!store.enabled)
        return;
    auto line = std::make_unique<ConsoleLine>(CutUtf8(text, kMaxLineLength));
    line->colour = colour;
    line->time = static_cast<int32_t>(SteadyMilliseconds()) - store.startTime;
    store.lines.push_back(std::move(line));
    // The oldest line goes once the list is over its limit. added keeps counting, so a reader can
    // notice new lines even while the list size stands still.
    if (store.lines.size() > kMaxLines)
        store.lines.pop_front();
    ++store.added;
}

void Console::Shutdown()
{
    ConsoleStore& store = Store();
    ConsoleView* view = nullptr;
    {
        std::lock_guard guard(store.lock);
        // A second call ends here, so the view is deleted only once.
        if (!store.enabled)
            return;
        store.enabled = false;
        store.lines.clear();
        // The view is detached under the lock but destroyed outside it. Closing a window may log
        // or call the console, and that would deadlock while this thread held the mutex.
        view = store.view;
        store.view = nullptr;
    }
    if (view) {
        CloseWindow(view);
        delete view;
    }
}

void Console::AtExit()
{
    Shutdown();
    std::lock_guard guard(Store().lock);
    // Swapping with an empty deque also frees the container's own storage, which clear need not
    // do.
    std::deque<std::unique_ptr<ConsoleLine>>().swap(Store().lines);
}

void Console::Help()
{
    AddLine(kHelpFrame, kHelpFrameColour);
    char row[256];
    // An empty name ends the walk. Each AddLine locks separately, so lines from other threads can
    // land between the help rows.
    for (std::string name = ConsoleParam::FirstName(); !name.empty(); name = ConsoleParam::NextName(name)) {
        // Rows longer than the buffer are cut at 255 characters.
        std::snprintf(row, sizeof row, "%-10s - %s", name.c_str(), ConsoleParam::HelpTextOf(name).c_str());
        AddLine(row, kHelpRowColour);
    }
    AddLine(kHelpFrame, kHelpFrameColour);
}

void Console::Close()
{
    if (Primitive* view = FindOpenWindow(ConsoleView::kWindowName))
        view->Deactivate();
}

std::vector<ConsoleLine> Console::Lines()
{
    // The lines are copied in full under the lock, so the caller can go through them while other
    // threads keep adding. LineCount or LinesAdded is cheaper when only a number is needed.
    std::lock_guard guard(Store().lock);
    std::vector<ConsoleLine> copy;
    copy.reserve(Store().lines.size());
    for (const auto& line : Store().lines)
        copy.push_back(*line);
    return copy;
}

size_t Console::LineCount()
{
    std::lock_guard guard(Store().lock);
    return Store().lines.size();
}

uint64_t Console::LinesAdded()
{
    std::lock_guard guard(Store().lock);
    return Store().added;
}

void Console::SetView(ConsoleView* view)
{
    std::lock_guard guard(Store().lock);
    Store().view = view;
}

ConsoleView* Console::View()
{
    std::lock_guard guard(Store().lock);
    return Store().view;
}

void RequestQuit()
{
    platform::RequestQuit();
}

void ToggleConsoleView()
{
    // The open window list decides the direction, not the stored view pointer: an open console is
    // closed, otherwise a new view is made.
    if (FindOpenWindow(ConsoleView::kWindowName)) {
        Console::Close();
        return;
    }
    auto* view = new ConsoleView;
    OpenWindow(view, true);
    view->Relayout(); // shown now: the input line takes its place
    view->FocusInput();
}
