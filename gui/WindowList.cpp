/*
 * Keeps one shared routing state with the open windows, button captures, hover, focus and modal
 * window, and feeds mouse, wheel and key events from it to the primitives. A press looks for a
 * taker and captures it, UpdateGuiInput repeats the held click and refreshes the hover, and the
 * release goes back to the captured primitive. Handlers may open, close or dispose of windows, so
 * the input and update loops that run them walk a snapshot of the list, and the deletion of a
 * primitive in use waits for the outermost dispatch.
 */
#include "gui/WindowList.h"
#include "gui/WindowOrder.h"

#include "gui/Container.h"
#include "gui/GuiClock.h"
#include "gui/GuiDevice.h"
#include "media/ButtonPresses.h"
#include "media/MSManager.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Serves the two buttons as well as the hover and under records; the latter two use only the
// position and the primitive and leave the times and flags at their defaults.
struct PointerRecord {
    uint32_t pressTime = 0;
    uint32_t lastRepeat = 0;
    int x = 0;
    int y = 0;
    uint8_t pressed = 0;
    bool repeating = false;
    Primitive* primitive = nullptr;
};

struct RoutingState {
    // Front first: index 0 is offered input first and drawn last. A window stands here at most
    // once, because OpenWindow skips one that is already listed.
    std::vector<Primitive*> windows;
    // Atomic: also raised by containers that a loader's worker thread builds.
    struct ChangedFlag {
        std::atomic<bool> value{false};
        ChangedFlag() = default;
        // std::atomic cannot be copied, so the value is loaded and stored by hand; without this
        // operator RoutingState could not be assigned as a whole, as ResetGuiInput does.
        ChangedFlag& operator=(const ChangedFlag& other) { value.store(other.value.load()); return *this; }
        ChangedFlag& operator=(bool set) { value.store(set); return *this; }
        operator bool() const { return value.load(); }
    } changed;
    Primitive* focus = nullptr;
    // One step of history: when the holder gives up the focus it returns to this primitive, and
    // the slot is then empty.
    Primitive* previousFocus = nullptr;
    Primitive* modal = nullptr;
    bool modalActive = false;
    PointerRecord left;
    PointerRecord right;
    PointerRecord hover;
    PointerRecord under;
    std::string cursorName = "regular";
    // While the windows get input or their update, primitives that leave the tree are kept
    // until the outermost dispatch returns: a handler may close the screen of the very
    // control whose press it runs.
    int dispatchDepth = 0;
    std::vector<Primitive*> disposed;
    // The primitives whose input or update handlers run now, outermost first.
    std::vector<Primitive*> inDispatch;
    // While the open windows are drawn: what waits to be drawn over all of them.
    bool drawingWindows = false;
    std::vector<Primitive*> drawnLast;
};

// Never destroyed: primitives that outlive the program's static objects still forget
// themselves here.
RoutingState& State()
{
    static RoutingState* state = new RoutingState;
    return *state;
}

// The thread that routes the input. Primitives made and destroyed on another thread (the
// landscape of a level preview drawn on a worker) were never routed: they leave the
// records alone instead of reading them while the GUI thread writes them.
std::atomic<std::thread::id>& GuiThread()
{
    static std::atomic<std::thread::id> id{};
    return id;
}

bool OnGuiThread()
{
    // Until some input has been routed no thread is recorded, and every thread counts as the GUI
    // thread. Relaxed order is enough because only the id itself is compared.
    const std::thread::id gui = GuiThread().load(std::memory_order_relaxed);
    return gui == std::thread::id() || gui == std::this_thread::get_id();
}

RoutingState& RoutingOnGuiThread()
{
    GuiThread().store(std::this_thread::get_id(), std::memory_order_relaxed);
    return State();
}

// Marks the windows' input or update being dispatched; the outermost one deletes what was
// disposed meanwhile.
class DispatchScope {
public:
    DispatchScope() { ++State().dispatchDepth; }
    ~DispatchScope()
    {
        RoutingState& s = State();
        if (--s.dispatchDepth > 0)
            return;
        // At depth 0, a DispatchScope opened by a destructor would start its own round over the
        // same list and delete entries twice.
        ++s.dispatchDepth; // destructors may dispose of more; they join this round
        // Goes by index and reads the size anew each time, since a destructor that disposes of
        // more may make the vector reallocate.
        for (size_t i = 0; i < s.disposed.size(); ++i)
            delete s.disposed[i];
        s.disposed.clear();
        --s.dispatchDepth;
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};

bool InList(const Primitive* window)
{
    const auto& windows = State().windows;
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

bool ListUsable(const Primitive* window)
{
    return window->active && window->visible && window->enabled;
}

// Calls fn for each window in list order that is still listed when its turn comes; stops
// when fn returns true.
template <class Fn>
void ForEachWindowSafely(Fn fn)
{
    // The copy keeps the loop valid while fn changes the list. InList only compares pointers, so a
    // window deleted by an earlier fn is skipped without being read; one opened by fn waits for
    // the next call.
    const std::vector<Primitive*> snapshot = State().windows;
    for (Primitive* window : snapshot)
        if (InList(window) && fn(window))
            return;
}

void ClearRecordsOf(const Primitive* primitive)
{
    RoutingState& s = State();
    for (PointerRecord* record : {&s.left, &s.right, &s.hover, &s.under})
        if (record->primitive == primitive)
            *record = PointerRecord{};
}

void RouteButton(bool right, int phase, uint32_t time, int x, int y)
{
    RoutingState& s = RoutingOnGuiThread();
    const DispatchScope dispatch;
    PointerRecord& record = right ? s.right : s.left;
    // Marks the target for the length of its handler, so that disposing of it or of an ancestor
    // from inside is put off until the dispatch ends.
    auto send = [right](Primitive* target, int px, int py, int ph) {
        const PrimitiveInDispatch busy(target);
        return right ? target->OnRightButton(px, py, ph) : target->OnLeftButton(px, py, ph);
    };
    if (phase == kPhaseDown) {
        Primitive* taker = nullptr;
        // A visible, enabled modal window is the sole candidate: a press it declines reaches no
        // other window. A hidden or disabled one does not stand in the way.
        if (s.modal && s.modal->visible && s.modal->enabled) {
            taker = send(s.modal, x, y, kPhaseDown);
        } else {
            ForEachWindowSafely([&](Primitive* window) {
                if (ListUsable(window))
                    taker = send(window, x, y, kPhaseDown);
                return taker != nullptr;
            });
        }
        if (!taker)
            return;
        // The taker, which may be a control deep inside the window, is captured here: it gets the
        // repeats and the release wherever the pointer goes. Both times start at the press.
        record = PointerRecord{time, time, x, y, 1, false, taker};
        if (taker != s.focus)
            SetKeyboardFocus(taker);
    } else if (phase == kPhaseUp) {
        // The record is emptied before the handler runs, so the handler already sees the button as
        // free and a press it causes is not wiped afterwards.
        Primitive* captured = record.primitive;
        record = PointerRecord{};
        if (captured)
            send(captured, x, y, kPhaseUp);
    }
}

void RepeatClick(bool right, int x, int y, uint32_t now)
{
    RoutingState& s = State();
    PointerRecord& record = right ? s.right : s.left;
    Primitive* captured = record.primitive;
    if (!captured || !record.pressed)
        return;
    const RepeatSetting& repeat = right ? captured->rightRepeat : captured->leftRepeat;
    if (!repeat.enabled)
        return;
    // The first repeat waits for the delay, later ones for the rate. With delay 500, rate 100 and
    // a press at 1000, a call at 1499 does nothing, one at 1500 repeats, and the next is due at
    // 1600. Unsigned subtraction keeps the differences right when the millisecond counter wraps.
    const bool due = record.repeating ? now - record.lastRepeat >= static_cast<uint32_t>(repeat.rate)
                                      : now - record.pressTime >= static_cast<uint32_t>(repeat.delay);
    if (!due)
        return;
    record.repeating = true;
    // Counted from now, not from the time it was due, so a long frame yields one repeat instead of
    // a burst of missed ones.
    record.lastRepeat = now;
    const PrimitiveInDispatch busy(captured);
    if (right)
        captured->OnRightButton(x, y, kPhaseHeld);
    else
        captured->OnLeftButton(x, y, kPhaseHeld);
}

void HoverPass(int x, int y)
{
    RoutingState& s = State();
    Primitive* under = nullptr;
    // A held button pins the hover to its captured primitive even when the pointer has left it;
    // the left button wins when both are held.
    if (s.left.primitive && s.left.pressed) {
        under = s.left.primitive;
    } else if (s.right.primitive && s.right.pressed) {
        under = s.right.primitive;
    } else if (s.modal && s.modal->visible && s.modal->enabled) {
        under = s.modal->HitTest(x, y);
    } else {
        for (Primitive* window : s.windows) {
            if (!ListUsable(window))
                continue;
            if ((under = window->HitTest(x, y)))
                break;
        }
    }
    // Written on each pass, even over nothing, because GetPointerPosition reads it; the hover
    // record's position changes only when the hovered primitive does.
    s.under.primitive = under;
    s.under.x = x;
    s.under.y = y;
    if (under != s.hover.primitive) {
        Primitive* old = s.hover.primitive;
        s.hover.primitive = under;
        s.hover.x = x;
        s.hover.y = y;
        if (old)
            old->OnPointerLeft(under);
    }
    // Read again rather than taken from under: the OnPointerLeft handler may have made
    // ForgetPrimitive clear the hover.
    const Primitive* now = s.hover.primitive;
    s.cursorName = now ? s.hover.primitive->GetCursorName() : "regular";
}

bool StandsInOpenWindow(const Primitive* primitive)
{
    const Primitive* root = primitive;
    while (root->parent)
        root = root->parent;
    return root->active && InList(root);
}

void CheckFocusHolder()
{
    RoutingState& s = State();
    // Each round hands the focus to the previous holder, or to none. If A and its predecessor B
    // both stand in closed windows, round one moves it from A to B and round two from B to null.
    // The limit stops focus handlers that keep claiming it back; the focus is then cleared without
    // notice.
    for (int attempt = 0; attempt < 3 && s.focus && !StandsInOpenWindow(s.focus); ++attempt)
        SetKeyboardFocus(nullptr);
    if (s.focus && !StandsInOpenWindow(s.focus)) {
        s.focus = nullptr;
        s.previousFocus = nullptr;
    }
}

void DropClosedWindows()
{
    ForEachWindowSafely([](Primitive* window) {
        if (window->active)
            return false;
        // Forgetting comes before disposal, so the window is out of the list and all records even
        // if its deletion is put off.
        ForgetPrimitive(window);
        if (window->deleteWhenClosed)
            DisposePrimitive(window);
        return false;
    });
}

} // namespace

PrimitiveInDispatch::PrimitiveInDispatch(Primitive* primitive)
{
    if (!primitive || !OnGuiThread())
        return;
    State().inDispatch.push_back(primitive);
    // Remembers that a push took place, so the destructor pops only then. Scopes must end in
    // reverse order of their start, since the last entry is what goes.
    marked_ = true;
}

PrimitiveInDispatch::~PrimitiveInDispatch()
{
    if (marked_)
        State().inDispatch.pop_back();
}

void DisposePrimitive(Primitive* primitive)
{
    if (!primitive)
        return;
    RoutingState& s = State();
    // With a button marked, disposing of it or of its window waits, while an unrelated window goes
    // at once. Marks made outside a dispatch do not count, because no DispatchScope would come to
    // empty the list.
    const bool inUse = OnGuiThread() && s.dispatchDepth > 0 &&
                       std::any_of(s.inDispatch.begin(), s.inDispatch.end(),
                                   [primitive](Primitive* busy) { return primitive->IsSelfOrAncestorOf(busy); });
    if (!inUse) {
        delete primitive;
        return;
    }
    // A second entry for the same primitive would delete it twice.
    if (std::find(s.disposed.begin(), s.disposed.end(), primitive) != s.disposed.end())
        return;
    ForgetPrimitive(primitive);
    primitive->parent = nullptr;
    primitive->active = 0;
    primitive->visible = 0;
    s.disposed.push_back(primitive);
}

void OpenWindow(Primitive* window, bool atFront)
{
    if (!window)
        return;
    // The flags are raised only when highlight is off; a window that already has it keeps its
    // active and visible state as it is.
    if (!window->highlight) {
        window->visible = 1;
        window->highlight = 1;
        window->active = 1;
    }
    if (InList(window))
        return;
    auto& windows = State().windows;
    if (atFront)
        windows.insert(windows.begin(), window);
    else
        windows.push_back(window);
    State().changed = true;
}

bool IsWindowOpen(const Primitive* window)
{
    return window && window->active && InList(window);
}

Primitive* FindOpenWindow(const std::string& name)
{
    for (Primitive* window : State().windows) {
        if (!window->active)
            continue;
        if (window->name == name)
            return window;
        // Descendants are searched before the next window, so a child of the front window wins
        // over a window of the same name behind it.
        if (window->GetPrimitiveKind() == 2)
            if (auto* container = dynamic_cast<Container<Primitive>*>(window))
                if (Primitive* child = container->FindChild(name))
                    return child;
    }
    return nullptr;
}

void DeactivateAllWindows()
{
    // Comes first so that held controls get their release before their windows are deactivated.
    // The windows stay listed here; DropClosedWindows later removes those it finds inactive.
    ReleaseAllCaptures();
    ForEachWindowSafely([](Primitive* window) {
        if (window->active)
            window->Deactivate();
        return false;
    });
}

void MoveWindowToFront(Primitive* window)
{
    auto& windows = State().windows;
    const auto place = std::find(windows.begin(), windows.end(), window);
    if (place == windows.end() || place == windows.begin())
        return;
    windows.erase(place);
    // Inserts by the pointer, because the erase has made place invalid.
    windows.insert(windows.begin(), window);
    State().changed = true;
}

void ForgetPrimitive(Primitive* primitive)
{
    if (!primitive)
        return;
    const std::thread::id gui = GuiThread().load(std::memory_order_relaxed);
    if (gui != std::thread::id() && gui != std::this_thread::get_id())
        return;
    RoutingState& s = State();
    ClearRecordsOf(primitive);
    // The holder is told first, then the previous holder takes over and is told as well, so the
    // focus does not stay on a primitive that is going away.
    if (s.focus == primitive) {
        primitive->OnFocusLost(nullptr);
        s.focus = s.previousFocus;
        s.previousFocus = nullptr;
        if (s.focus)
            s.focus->OnFocusGained();
    }
    if (s.previousFocus == primitive)
        s.previousFocus = nullptr;
    if (s.modal == primitive) {
        s.modal = nullptr;
        s.modalActive = false;
    }
    buttonPresses.Forget(primitive);
    auto& windows = s.windows;
    const auto place = std::find(windows.begin(), windows.end(), primitive);
    if (place != windows.end()) {
        windows.erase(place);
        s.changed = true;
    }
}

void CloseWindow(Primitive* window)
{
    ForgetPrimitive(window);
}

void CloseAllWindows()
{
    // The list is emptied before any window is handled, so handlers run below find no open
    // windows; ForgetPrimitive still clears the captures, focus and modal entry of each.
    const std::vector<Primitive*> windows = State().windows;
    State().windows.clear();
    State().changed = true;
    for (Primitive* window : windows) {
        ForgetPrimitive(window);
        if (window->deleteWhenClosed)
            DisposePrimitive(window);
        else
            window->Deactivate();
    }
}

void SetKeyboardFocus(Primitive* primitive)
{
    RoutingState& s = State();
    if (primitive == s.focus)
        return;
    Primitive* old = s.focus;
    // Null means "give it back": after A and then B took the focus, one null call returns it to A
    // and a second leaves no holder.
    if (!primitive) {
        s.focus = s.previousFocus;
        s.previousFocus = nullptr;
    } else {
        s.previousFocus = old;
        s.focus = primitive;
    }
    // Both slots are already set, so a handler that asks for the focus sees the new state.
    if (old)
        old->OnFocusLost(nullptr);
    if (s.focus)
        s.focus->OnFocusGained();
}

Primitive* GetKeyboardFocus() { return State().focus; }
Primitive* GetPreviousKeyboardFocus() { return State().previousFocus; }

void ReleaseAllCaptures()
{
    RoutingState& s = State();
    if (s.left.primitive && s.left.pressed) {
        // Lowered before the call, so a handler that comes back here does not send a second
        // release. The coordinates sent are those of the press, not the pointer's current ones.
        s.left.pressed = 0;
        s.left.primitive->OnLeftButton(s.left.x, s.left.y, kPhaseUp);
    }
    if (s.right.primitive && s.right.pressed) {
        s.right.pressed = 0;
        s.right.primitive->OnRightButton(s.right.x, s.right.y, kPhaseUp);
    }
    if (s.hover.primitive)
        s.hover.primitive->OnPointerLeft(nullptr);
    if (s.focus)
        s.focus->OnFocusLost(nullptr);
    // The previous holder is dropped too instead of getting the focus back, and the pointer
    // position reads (0, 0) until the next hover pass.
    s.left = s.right = s.hover = s.under = PointerRecord{};
    s.focus = nullptr;
    s.previousFocus = nullptr;
}

void GetPointerPosition(int* x, int* y)
{
    if (x)
        *x = State().under.x;
    if (y)
        *y = State().under.y;
}

Primitive* GetModalWindow() { return State().modal; }
bool IsModalActive() { return State().modalActive; }

void SetModalWindow(Primitive* window, bool blocksRest)
{
    State().modal = window;
    // Within the routing, this flag decides only whether an outside focus holder loses its keys
    // and whether the window is drawn last; presses, hover and wheel look at the modal window
    // itself.
    State().modalActive = window && blocksRest;
}

const std::vector<Primitive*>& OpenWindows() { return State().windows; }
bool WindowListChanged() { return State().changed; }
void MarkWindowListChanged() { State().changed = true; }

void RouteLeftButton(int phase, uint32_t time, int x, int y) { RouteButton(false, phase, time, x, y); }
void RouteRightButton(int phase, uint32_t time, int x, int y) { RouteButton(true, phase, time, x, y); }

void RouteWheel(int value)
{
    RoutingState& s = RoutingOnGuiThread();
    const DispatchScope dispatch;
    const int direction = value < 1 ? 0 : 1;
    // The modal window takes the wheel whatever its visible and enabled flags say, and the other
    // windows are not asked.
    if (s.modal) {
        const PrimitiveInDispatch busy(s.modal);
        s.modal->OnWheel(direction);
        return;
    }
    ForEachWindowSafely([&](Primitive* window) {
        const PrimitiveInDispatch busy(window);
        return ListUsable(window) && window->OnWheel(direction) != nullptr;
    });
}

void RouteWheel(int value, int x, int y)
{
    // The pointer may have moved since the frame's hover pass (motion and wheel in one
    // frame): the wheel goes to what lies under the pointer now.
    RoutingOnGuiThread();
    // The inner RouteWheel opens a nested scope, so anything disposed of by the hover or wheel
    // handlers lives until this outer one ends.
    const DispatchScope dispatch;
    HoverPass(x, y);
    RouteWheel(value);
}

IKeyTarget* RouteKeyToGui(int value, int code, bool shift, IInputDevice& device)
{
    RoutingState& s = RoutingOnGuiThread();
    const DispatchScope dispatch;
    // While a blocking modal window is open, a focus holder outside it gets no keys.
    const bool holderBlocked = s.modal && s.modalActive && s.focus && !s.modal->IsSelfOrAncestorOf(s.focus);
    if (Primitive* holder = s.focus; holder && holder->visible && holder->enabled && !holderBlocked) {
        const PrimitiveInDispatch busy(holder);
        if (holder->OnKey(value, code, shift, device) != 0)
            return holder;
    }
    // A key declined by the focus holder comes here. The modal window's answer is final: if it
    // declines too, no other window is asked.
    if (Primitive* modal = s.modal) {
        const PrimitiveInDispatch busy(modal);
        return modal->OnKey(value, code, shift, device) != 0 ? modal : nullptr;
    }
    IKeyTarget* taker = nullptr;
    ForEachWindowSafely([&](Primitive* window) {
        const PrimitiveInDispatch busy(window);
        if (ListUsable(window) && window->OnKey(value, code, shift, device) != 0)
            taker = window;
        return taker != nullptr;
    });
    return taker;
}

Primitive* GetLeftCapture() { return State().left.primitive; }
Primitive* GetRightCapture() { return State().right.primitive; }
Primitive* GetHoverPrimitive() { return State().hover.primitive; }
const std::string& GetPointerCursorName() { return State().cursorName; }

void UpdateGuiInput(int pointerX, int pointerY)
{
    RoutingState& s = RoutingOnGuiThread();
    const DispatchScope dispatch;
    DropClosedWindows();
    if (s.changed) {
        // Lowered before the pass, so a change made by a hover handler raises it again for the
        // next frame.
        s.changed = false;
        HoverPass(pointerX, pointerY);
    }
    CheckFocusHolder();
    const uint32_t now = GuiNow();
    RepeatClick(false, pointerX, pointerY, now);
    RepeatClick(true, pointerX, pointerY, now);
    // Runs again after the repeats, whose handlers may have moved, opened or closed what lies
    // under the pointer.
    HoverPass(pointerX, pointerY);
}

void UpdateOpenWindows()
{
    const DispatchScope dispatch;
    ForEachWindowSafely([](Primitive* window) {
        const PrimitiveInDispatch busy(window);
        if (window->active && window->visible)
            window->Update();
        return false;
    });
}

void DrawOpenWindows()
{
    // The loop below walks the live list, so a Draw must not open, close or reorder windows.
    RoutingState& s = State();
    const GuiViewport full = FullScreenViewport();
    s.drawingWindows = true;
    s.drawnLast.clear();
    // From the back to the front: the front window, which input reaches first, lies on top.
    for (auto it = s.windows.rbegin(); it != s.windows.rend(); ++it) {
        Primitive* window = *it;
        if (!window->visible || !window->highlight || !window->enabled)
            continue;
        if (s.modalActive && window == s.modal)
            continue;
        // Set before each window, so none depends on the viewport another Draw left behind.
        SetDeviceViewport(&full);
        window->Draw();
    }
    if (s.modalActive && s.modal && s.modal->visible) {
        SetDeviceViewport(&full);
        s.modal->Draw();
    }
    // Lowered before the final draws: a primitive that calls DrawAfterOpenWindows again now gets
    // false and draws itself instead of being queued once more.
    s.drawingWindows = false;
    const std::vector<Primitive*> last = std::move(s.drawnLast);
    s.drawnLast.clear();
    for (Primitive* primitive : last) {
        SetDeviceViewport(&full);
        primitive->Draw();
    }
}

bool DrawAfterOpenWindows(Primitive* primitive)
{
    RoutingState& s = State();
    if (!s.drawingWindows)
        return false;
    s.drawnLast.push_back(primitive);
    return true;
}

void ForgetDrawAfterOpenWindows(const Primitive* primitive)
{
    auto& last = State().drawnLast;
    last.erase(std::remove(last.begin(), last.end(), primitive), last.end());
}

void InstallGuiInputRouting()
{
    buttonPresses.SetGuiRouter(RouteKeyToGui);
    MSManager::PointerHooks hooks;
    hooks.button = [](int button, int value, int x, int y, uint32_t time) {
        // Repeats reported by the mouse manager are ignored, since RepeatClick makes its own from
        // each primitive's delay and rate.
        if (value == kPressRepeating)
            return;
        const int phase = value != 0 ? kPhaseDown : kPhaseUp;
        if (button == 0)
            RouteLeftButton(phase, time, x, y);
        else
            RouteRightButton(phase, time, x, y);
    };
    hooks.wheel = [](int delta, int x, int y, uint32_t) { RouteWheel(delta, x, y); };
    msManager.SetPointerHooks(std::move(hooks));
}

void RemoveGuiInputRouting()
{
    buttonPresses.SetGuiRouter({});
    msManager.SetPointerHooks({});
}

void ResetGuiInput()
{
    // The recorded GUI thread lies outside this state and survives the reset.
    State() = RoutingState{};
}
