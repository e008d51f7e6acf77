/*
 * Builds the binding pages from the binding store's entries and captures new keys for them. A
 * box's name, "<action>_<index>", is also its field name in the profile's bindings, so loading and
 * saving are plain walks over the box tree with a map. A press in a box creates a KeyPressWatcher,
 * whose input methods all lead to Capture; that writes the key's name into the box and closes the
 * watcher. Nothing captured reaches the store until SaveKeyBindingsAndClose collects the texts.
 * Opening hides the options menu, and the window's close handler shows it again.
 */
#include "frontend/options/KeyBindingWindow.h"

#include "app/KeyBindings.h"
#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/PlayerProfile.h"
#include "app/StringUtil.h"
#include "frontend/menus/FlimbsMenuTemplate.h"
#include "frontend/menus/ScreenLayout.h"
#include "gui/FlimbsTabControl.h"
#include "gui/FlimbsWindow.h"
#include "gui/Label.h"
#include "gui/StretchGraphicButton.h"
#include "gui/WindowList.h"
#include "hud/HudActions.h"
#include "media/KBManager.h"
#include "media/KeyTables.h"
#include "media/MSManager.h"
#include "platform/input/ScanCodes.h"
#include "world/BindableAction.h"

#include <algorithm>
#include <map>

namespace {

// Input codes handed to KeyName together with msManager; the middle one is also polled through
// IsButtonDown.
constexpr int kMouseLeft = 12;
constexpr int kMouseRight = 13;
constexpr int kMouseMiddle = 14;
constexpr int kMouseWheel = 8;
// Each string is a page's name, its tab caption and the filter compared with an action's category,
// so an action of another category gets no row.
constexpr const char* kCategories[] = {"Common", "Advanced"};
constexpr float kBoxWidth = 125.0f; // design pixels
constexpr float kFrameWidth = 16.0f; // the page frame drawn inside its edges, both sides

bool IsPress(int value)
{
    // Of the key values, 0 and 2 are not a fresh press; any other value is.
    return value != 0 && value != 2;
}

KeyBindingWindow* WindowOf(Primitive* primitive)
{
    // The walk starts at the primitive itself and goes up the parents; null in, or no such window
    // above, gives null.
    for (Primitive* walk = primitive; walk; walk = walk->parent)
        if (auto* window = dynamic_cast<KeyBindingWindow*>(walk))
            return window;
    return nullptr;
}

template <class Fn>
void ForEachBox(Container<Primitive>* container, Fn fn)
{
    if (!container)
        return;
    // Boxes may sit at any depth below the container, so other containers are searched
    // recursively. The loop runs over a copy of the child list.
    for (Primitive* child : container->CopyChildList()) {
        if (auto* box = dynamic_cast<KeyBinderBox*>(child))
            fn(box);
        else if (auto* inner = dynamic_cast<Container<Primitive>*>(child))
            ForEachBox(inner, fn);
    }
}

// The width of the longest action caption as the pages lay it out.
float WidestActionCaption()
{
    // The captions are measured in a throwaway window through the same engine and the same text
    // splitting as the real pages, so the widths agree. Actions of both tabs count, which gives
    // the pages one common column width; with no entries the result is 0 and the caller's minimum
    // applies.
    FlimbsWindow scratch;
    ScreenLayoutEngine e(&scratch);
    float widest = 0.0f;
    for (const BindingEntry& entry : GetBindingStore().Entries())
        if (const BindableAction* action = FindBindableAction(entry.action))
            if (SimpleLabel* caption = e.AddCaption(SplitCamelCase(action->name), action->name))
                widest = std::max(widest, caption->GetSizeVirtual().x);
    return widest;
}

} // namespace

std::string SplitCamelCase(const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < name.size() && out.size() < 255; ++i) {
        if (i > 0 && name[i] >= 'A' && name[i] <= 'Z') {
            // The blank counts towards the limit too: after 254 characters a capital adds the
            // blank as the 255th, and the loop stops before the letter.
            out.push_back(' ');
            if (out.size() >= 255)
                break;
        }
        out.push_back(name[i]);
    }
    return out;
}

// ---- KeyBindingWindow

KeyBindingWindow::KeyBindingWindow()
{
    SetName(kName);
    containerFlags |= kContainerWindow;
    closeHandler = ShowOptionsOnClose;
    // The tab control becomes a child at once; the pages and buttons are added to it and to the
    // window below.
    tabs_ = new FlimbsTabControl;
    AddChild(tabs_);
    // High enough for the longer tab's actions in two columns; at least 825 design pixels wide,
    // wider where the longest action name needs it.
    const float pageHeight = DesignY(360.0f);
    // In design pixels, a 120 caption gives a column of 120 + 2 * (6 + 125) = 382 and a page of 24
    // + 764 + 20 + 16 = 824, so the minimum of 825 wins. A 150 caption gives 412 and 884, and the
    // page grows.
    const float captionWidth = std::max(DesignX(120.0f), WidestActionCaption());
    const float columnWidth = captionWidth + 2.0f * (DesignX(6.0f) + DesignX(kBoxWidth));
    const float pageWidth =
        std::max(DesignX(825.0f), 2.0f * DesignX(12.0f) + 2.0f * columnWidth + DesignX(20.0f) + DesignX(kFrameWidth));
    for (const char* category : kCategories) {
        auto* page = new FlimbsWindow;
        page->SetName(category);
        page->SetSize(pageWidth, pageHeight);
        tabs_->AddPage(category, page);
        ScreenLayoutEngine e(page);
        e.SetMargins(DesignX(12.0f), DesignY(10.0f), DesignX(12.0f), DesignY(10.0f));
        e.SetSpacing(DesignX(6.0f), DesignY(4.0f));
        e.SetCaptionWidth(captionWidth);
        e.AddToolTip(std::string());
        float boxHeight = 0.0f;
        // A temporary box is measured just for its height, which sets the row step before any real
        // box exists.
        KeyBinderBox("", 0).GetSize(nullptr, &boxHeight);
        const float rowHeight = boxHeight + e.SpacingY();
        // This y is counted by hand beside the engine's own flow. It has to start at the top
        // margin set above and grow by the same spacing, or the column break would come at the
        // wrong row.
        float y = DesignY(10.0f);
        for (const BindingEntry& entry : GetBindingStore().Entries()) {
            const BindableAction* action = FindBindableAction(entry.action);
            if (!action || action->category != category)
                continue;
            // The row must end at least 30 virtual units above the page's bottom; otherwise a new
            // column starts and y goes back to the top margin.
            if (y + rowHeight > pageHeight - 30.0f) {
                e.NewColumn(DesignX(20.0f));
                y = DesignY(10.0f);
            }
            SimpleLabel* caption = e.AddCaption(SplitCamelCase(action->name), action->name);
            if (caption && !action->description.empty())
                e.SetTip(caption, action->description);
            for (int i = 0; i < 2; ++i) {
                auto box = std::make_unique<KeyBinderBox>(action->name, i);
                float height = 0.0f;
                box->GetSize(nullptr, &height);
                box->SetSize(DesignX(kBoxWidth), height);
                box->tabStop = 1;
                // Place takes the ownership, so from here on the box is reached through the
                // returned pointer. The name given here is the key that loading, saving and Box()
                // look for.
                KeyBinderBox* placed = e.Place(std::move(box), StringPrintf("%s_%d", action->name.c_str(), i));
                if (placed && !action->description.empty())
                    e.SetTip(placed, action->description);
            }
            y += rowHeight;
        }
        e.Finish();
    }
    tabs_->SetSize(pageWidth, pageHeight + DesignY(34.0f));
    tabs_->SetPosition(0.0f, 0.0f);

    const float bottom = tabs_->GetRelativeRectVirtual().bottom + DesignY(6.0f);
    float x = 0.0f;
    const auto button = [&](const char* caption, ButtonCallback handler) {
        auto* made = new FlimbsTabButton(TranslateText(caption));
        // The name stays the untranslated caption, so it is the same in each language.
        made->SetName(caption);
        made->onClick = std::move(handler);
        float width = 0.0f, height = 0.0f;
        made->GetSize(&width, &height);
        made->SetSize(width, height);
        made->SetPosition(x, bottom);
        AddChild(made);
        // Each call moves x past the button just made, which puts the buttons side by side in the
        // order of the calls.
        x += width + DesignX(10.0f);
    };
    button("Okay", SaveKeyBindingsAndClose);
    button("Reset to Defaults", ResetKeyBindings);
    FitToChildren(this);
    // Comes last because it fills existing boxes and finds them by walking the finished tree.
    LoadBoxesFromStore();
}

KeyBinderBox* KeyBindingWindow::Box(const std::string& action, int index)
{
    return dynamic_cast<KeyBinderBox*>(FindChild(StringPrintf("%s_%d", action.c_str(), index)));
}

void KeyBindingWindow::LoadBoxesFromStore()
{
    std::map<std::string, std::string> fields;
    CurrentProfile().LoadBindings(fields);
    ForEachBox(this, [&](KeyBinderBox* box) {
        const auto it = fields.find(box->name);
        // A box without a field is emptied rather than skipped, so no old key name survives a
        // reset to defaults.
        box->InitText(it == fields.end() ? std::string() : it->second, true);
    });
}

// ---- KeyBinderBox

KeyBinderBox::KeyBinderBox(const std::string& action, int index) : action_(action), index_(index)
{
    readOnly = 1;
}

Primitive* KeyBinderBox::OnLeftButton(int x, int y, int phase)
{
    // Null tells the caller that the press is not for this box: it is disabled, hidden or lies
    // elsewhere.
    if (!enabled || !visible || !PointInRect(x, y))
        return nullptr;
    // Only the press opens a watcher; the other phases are just claimed, so one click cannot open
    // two.
    if (phase == kPhaseDown) {
        auto* watcher = new KeyPressWatcher(this);
        watcher->Show();
    }
    return this;
}

void KeyBinderBox::OnFocusLost(Primitive*)
{
    focus = 0;
}

int KeyBinderBox::OnKey(int, int, bool, IInputDevice&)
{
    // The key is reported as not used, and the text stays untouched.
    return 0;
}

// ---- KeyPressWatcher

KeyPressWatcher::KeyPressWatcher(KeyBinderBox* owner)
    : FlimbsMessageBox(TranslateText("Key binding"), TranslateText("Press any key.")), owner_(owner)
{
    name = "KeyPressWatcher";
    if (StretchGraphicButton* ok = GetButton(0))
        ok->visible = 0; // every key and button is taken, none presses it
    hAlign = kAlignHCentre;
    vAlign = kAlignVCentre;
    SetPosition(500.0f, 500.0f);
    // The button's state at opening is the starting point, so a middle button already held down is
    // not taken for a new press.
    middleWasDown_ = msManager.IsButtonDown(kMouseMiddle);
}

int KeyPressWatcher::OnKey(int value, int code, bool, IInputDevice& device)
{
    if (active && IsPress(value))
        Capture(code, device);
    return 1; // releases and repeats are the watcher's too
}

Primitive* KeyPressWatcher::OnLeftButton(int, int, int phase)
{
    if (active && phase == kPhaseDown)
        Capture(kMouseLeft, msManager);
    return this;
}

Primitive* KeyPressWatcher::OnRightButton(int, int, int phase)
{
    if (active && phase == kPhaseDown)
        Capture(kMouseRight, msManager);
    return this;
}

Primitive* KeyPressWatcher::OnWheel(int)
{
    // The direction is not looked at: turning the wheel either way gives the same code and thus
    // the same binding.
    if (active)
        Capture(kMouseWheel, msManager);
    return this;
}

void KeyPressWatcher::Update()
{
    const bool middleDown = msManager.IsButtonDown(kMouseMiddle);
    // A press is the change from up to down between two updates. The state is stored afterwards in
    // any case, so holding the button captures once.
    if (active && middleDown && !middleWasDown_)
        Capture(kMouseMiddle, msManager);
    middleWasDown_ = middleDown;
    FlimbsMessageBox::Update();
}

void KeyPressWatcher::Capture(int code, const IInputDevice& device)
{
    if (!active)
        return;
    KeyBinderBox* owner = owner_;
    // Only the keyboard's Escape unbinds: code 1 is also a pad's "PADRIGHT".
    const bool unbind = code == kKeyEscape && &device == static_cast<const IInputDevice*>(&kbManager);
    // An unbind goes on with an empty name, which empties the owner's box and skips the search for
    // duplicates.
    const std::string keyName = unbind ? std::string() : KeyName(code, &device);
    if (owner) {
        owner->SetText(keyName);
        // The search covers the boxes under the owner's parent, so the other tab is left alone. It
        // takes a key away only where both actions have a handler. The action's own second box is
        // included: with "G" set in one box, "g" in its neighbour is emptied.
        if (!keyName.empty() && BindableActionHasHandler(owner->Action()))
            ForEachBox(dynamic_cast<Container<Primitive>*>(owner->parent), [&](KeyBinderBox* box) {
                if (box != owner && BindableActionHasHandler(box->Action()) && EqualsNoCase(box->GetText(), keyName))
                    box->SetText(std::string());
            });
    }
    Close();
}

// ---- handlers

void OpenKeyBindingWindow(Primitive*, Button*)
{
    if (Primitive* options = FindOpenWindow("options_menu"))
        options->visible = 0;
    auto* window = new KeyBindingWindow;
    // The new window is handed over in one of three ways: as a child of the menu backdrop, over
    // the HUD, or as an open window of its own. The first match wins, so a backdrop goes before a
    // HUD.
    if (auto* backdrop = dynamic_cast<PrimContainer*>(FindOpenWindow(FlimbsMenuTemplate::kName))) {
        PlaceScreen(window);
        backdrop->AddChild(window);
    } else if (FindOpenWindow("FLIMBS_HUD")) {
        PositionOverHud(std::unique_ptr<PrimContainer>(window), true);
    } else {
        window->hAlign = kAlignHCentre;
        window->vAlign = kAlignVCentre;
        window->SetPosition(500.0f, 500.0f);
        OpenWindow(window, true);
    }
    LogScreen(window->name);
}

bool ShowOptionsOnClose(PrimContainer*)
{
    if (Primitive* options = FindOpenWindow("options_menu"))
        options->visible = 1;
    // False lets the close go on, as with the avatar editor's handler.
    return false;
}

void SaveKeyBindingsAndClose(Primitive*, Button* button)
{
    KeyBindingWindow* window = WindowOf(button);
    if (!window)
        return;
    std::map<std::string, std::string> fields;
    // Empty boxes go into the map as empty strings, which is how an unbound key gets to the
    // profile.
    ForEachBox(window, [&](KeyBinderBox* box) { fields[box->name] = box->GetText(); });
    CurrentProfile().SaveBindings(fields);
    // Closing runs ShowOptionsOnClose, which brings the options menu back.
    window->Close();
}

void ResetKeyBindings(Primitive*, Button* button)
{
    KeyBindingWindow* window = WindowOf(button);
    // The defaults are loaded even when no window is found; the window is needed only to show
    // them.
    CurrentProfile().LoadDefaults(PlayerProfile::kDefaultBindings);
    if (window)
        window->LoadBoxesFromStore();
}
