/*
 * Builds modal message boxes, runs their buttons and hands modality back when they close. Build
 * lays out the children once, Show takes over modality and focus through ModalHandover, and clicks
 * and keys both end in Press, which runs the button's action and closes the box. Deactivate then
 * releases what Show took. The free functions at the end open a FlimbsMessageBox from a title and
 * text, and close or raise windows around the boxes that are open.
 */
#include "gui/MessageBox.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "gui/FlimbsMessageBox.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "gui/WindowOrder.h"
#include "media/Draw2D.h"
#include "media/Font.h"
#include "media/FontManager.h"
#include "platform/input/ScanCodes.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr uint32_t kPanelColour = 0xEE223344;
constexpr uint32_t kTitleColour = 0xFF334E66;
constexpr uint32_t kBorderColour = 0xFF8899AA;

float Scale() { return GetUiScale(); }

} // namespace

MessageBox::MessageBox(const std::string& title, const std::string& text, std::vector<MessageBoxButton> buttons,
                       bool closable)
    : title_(title), text_(text)
{
    name = "MESSAGE_BOX";
    containerFlags = kContainerModal | kContainerModalBlocks | kContainerWindow;
    // Build relies on at least one button: its size() - 1 is unsigned and would wrap to a huge row
    // width for an empty list.
    if (buttons.empty())
        buttons.push_back(MessageBoxButton{TranslateText("OK"), nullptr});
    Build(buttons, closable);
}

// Works in pixels and converts to virtual units when it places things. At a scale of 1 on a wide
// screen the box is 420 wide; two buttons of 80 with a gap of 10 make a row of 170, so they start
// at 125 and 215.
void MessageBox::Build(const std::vector<MessageBoxButton>& buttons, bool closable)
{
    const float scale = Scale();
    Font* font = FontManager::GetFont(0);
    const float lineHeight = font ? font->LineHeight(scale) : 16.0f * scale;
    const float padding = 12.0f * scale;
    const float width = std::min(420.0f * scale, static_cast<float>(GetScreenWidth()) - 2.0f * padding);
    wrapWidth_ = width - 2.0f * padding;
    titleHeight_ = lineHeight + 8.0f * scale;
    textTop_ = titleHeight_ + padding;
    const float textHeight = font ? font->MeasureText(text_, scale, scale, wrapWidth_).height : lineHeight;

    // The button row: equal buttons, centred.
    float buttonWidth = 80.0f * scale;
    for (const MessageBoxButton& spec : buttons)
        if (font)
            buttonWidth = std::max(buttonWidth, font->TextWidth(spec.caption, scale) + 24.0f * scale);
    const float buttonHeight = lineHeight + 10.0f * scale;
    const float gap = 10.0f * scale;
    const float rowWidth = static_cast<float>(buttons.size()) * buttonWidth +
                           static_cast<float>(buttons.size() - 1) * gap;
    // Many or long buttons may widen the box, while the text keeps the wrap width it was measured
    // with.
    const float boxWidth = std::max(width, rowWidth + 2.0f * padding);
    const float height = textTop_ + textHeight + padding + buttonHeight + padding;

    SetPosition(ToVirtualX((static_cast<float>(GetScreenWidth()) - boxWidth) / 2.0f),
                ToVirtualY((static_cast<float>(GetScreenHeight()) - height) / 2.0f));
    SetSize(ToVirtualX(boxWidth), ToVirtualY(height));

    float x = (boxWidth - rowWidth) / 2.0f;
    const float y = height - padding - buttonHeight;
    for (size_t index = 0; index < buttons.size(); ++index) {
        auto* button = new SimpleButton(buttons[index].caption);
        button->name = "message_button_" + std::to_string(index);
        button->SetPosition(ToVirtualX(x), ToVirtualY(y));
        button->SetSize(ToVirtualX(buttonWidth), ToVirtualY(buttonHeight));
        // The index is captured because buttons_ and actions_ are filled in step, and Press uses
        // it for both.
        button->onClick = [this, index](Primitive*, Button*) { Press(static_cast<int>(index)); };
        AddChild(button);
        buttons_.push_back(button);
        actions_.push_back(buttons[index].action);
        x += buttonWidth + gap;
    }
    if (closable) {
        auto* close = new SimpleButton("x");
        close->name = "close_button";
        const float side = titleHeight_ - 4.0f * scale;
        close->SetPosition(ToVirtualX(boxWidth - side - 2.0f * scale), ToVirtualY(2.0f * scale));
        close->SetSize(ToVirtualX(side), ToVirtualY(side));
        // The close button is not in buttons_, so it passes -1, which closes the box without
        // running an action.
        close->onClick = [this](Primitive*, Button*) { Press(-1); };
        AddChild(close);
        closeButton_ = close;
    }
}

Button* MessageBox::GetButton(int index) const
{
    if (index < 0 || index >= ButtonCount())
        return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

void ModalHandover::Take(Primitive* box)
{
    // The former modal window has to be read before the calls below replace it.
    previous_ = GetModalWindow();
    previousBlocks_ = IsModalActive();
    OpenWindow(box, true);
    SetModalWindow(box, true);
    SetKeyboardFocus(box);
}

void ModalHandover::Release(Primitive* box)
{
    // If another window has become modal in the meantime, it is left in place. The former one is
    // restored only while it is still open.
    if (GetModalWindow() == box) {
        if (previous_ && previous_ != box && IsWindowOpen(previous_))
            SetModalWindow(previous_, previousBlocks_);
        else
            SetModalWindow(nullptr, false);
    }
    // Focus is dropped only when it lies on the box or inside it, so focus that has moved
    // elsewhere is kept.
    if (GetKeyboardFocus() && box->IsSelfOrAncestorOf(GetKeyboardFocus()))
        SetKeyboardFocus(nullptr);
}

// Enter gives the first button and Escape the last: with three buttons, 0 and 2. With a single
// button Escape gives -1, a real answer that makes Press close the box without running that
// button's action.
int MessageBoxKeyButton(int value, int code, int buttonCount)
{
    if (value == 0)
        return kNotABoxKey;
    if (code == kKeyEnter)
        return 0;
    if (code == kKeyEscape)
        return buttonCount > 1 ? buttonCount - 1 : -1;
    return kNotABoxKey;
}

void MessageBox::Show() { modal_.Take(this); }

void MessageBox::Press(int index)
{
    // A press that arrives after the box has closed does nothing, so an action cannot run again
    // from a closed box.
    if (!active)
        return;
    // Stored before the action runs, so the action can already read it.
    pressedButton = index;
    if (Button* button = GetButton(index)) {
        // The action may close the box itself; it is closed here in any case.
        if (const ButtonCallback action = actions_[static_cast<size_t>(index)])
            action(this, button);
    }
    Close();
}

bool MessageBox::Deactivate()
{
    // The handover comes after the base call, and the base result is what the caller gets.
    const bool result = PrimContainer::Deactivate();
    modal_.Release(this);
    return result;
}

int MessageBox::OnKey(int value, int code, bool shift, IInputDevice& device)
{
    if (!active)
        return 0;
    // Enter and Escape are taken before the children see them. Any other key goes to the children,
    // but it is reported as used whatever they answer, as fits a modal box.
    const int button = MessageBoxKeyButton(value, code, ButtonCount());
    if (button != kNotABoxKey) {
        Press(button);
        return 1;
    }
    PrimContainer::OnKey(value, code, shift, device);
    return 1;
}

void MessageBox::Draw()
{
    // The box's alpha applies to the two texts; the panel, title bar and border use their fixed
    // colours.
    const uint32_t alphaBits = static_cast<uint32_t>(alpha) << 24;
    Draw2D::DrawFilledRect(rect.left, rect.top, rect.right, rect.bottom, kPanelColour);
    Draw2D::DrawFilledRect(rect.left, rect.top, rect.right, rect.top + titleHeight_, kTitleColour);
    Draw2D::DrawRectOutline(rect.left, rect.top, rect.right, rect.bottom, kBorderColour);
    if (Font* font = FontManager::GetFont(0)) {
        const float scale = Scale();
        const float padding = 12.0f * scale;
        font->DrawTextLines(rect.left + padding, rect.top + titleHeight_ / 2.0f, scale, scale, 0xFFFFFF | alphaBits,
                            title_, kTextVCentre);
        font->DrawTextLines(rect.left + padding, rect.top + textTop_, scale, scale, 0xFFFFFF | alphaBits, text_, 0,
                            wrapWidth_);
    }
    PrimContainer::Draw();
}

namespace {

FlimbsMessageBox* OpenBox(const std::string& title, const std::string& text, std::vector<MessageBoxButton> buttons,
                          bool logText, bool closable)
{
    // Logged before the slashes are changed, so the log keeps the text as it was given.
    if (logText)
        WriteLog("%s: %s\n", title.c_str(), text.c_str());
    // The game's paths are kept with backslashes; a player reads them with slashes. A
    // backslash standing alone (a list of characters) is no path's and stays.
    std::string shown = text;
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    for (size_t i = 1; i + 1 < shown.size(); ++i)
        if (shown[i] == '\\' && !isSpace(shown[i - 1]) && !isSpace(shown[i + 1]))
            shown[i] = '/';
    auto* box = new FlimbsMessageBox(title, shown, std::move(buttons), closable);
    box->Show();
    return box;
}

} // namespace

namespace {

bool IsOpenMessageBox(const Primitive* window)
{
    return window->active && (dynamic_cast<const MessageBox*>(window) || dynamic_cast<const FlimbsMessageBox*>(window));
}

} // namespace

void DeactivateAllWindowsButMessageBoxes()
{
    ReleaseAllCaptures();
    // Works on a copy because deactivating windows may change the open list. Each window is
    // checked again in the loop, since closing one may have closed another.
    const std::vector<Primitive*> windows = OpenWindows();
    for (Primitive* window : windows)
        if (IsWindowOpen(window) && !IsOpenMessageBox(window))
            window->Deactivate();
}

void RaiseMessageBoxes()
{
    const std::vector<Primitive*> windows = OpenWindows();
    // With A in front of B, B is raised first and A after it, so A ends up in front again.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) // the front box stays in front
        if (IsOpenMessageBox(*it))
            MoveWindowToFront(*it);
}

FlimbsMessageBox* ShowMessageBox(const std::string& title, const std::string& text,
                                 std::vector<MessageBoxButton> buttons, bool logText)
{
    return OpenBox(title, text, std::move(buttons), logText, false);
}

FlimbsMessageBox* ShowClosableMessageBox(const std::string& title, const std::string& text,
                                         std::vector<MessageBoxButton> buttons, bool logText)
{
    return OpenBox(title, text, std::move(buttons), logText, true);
}
