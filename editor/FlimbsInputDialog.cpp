/*
 * Builds a one-line text prompt and routes both ways of accepting it, Enter in the box and the
 * "OK" button, to one callback. The callback gets a control rather than the dialog, so it climbs
 * the parent chain to the dialog and asks that for the text. The dialog closes nothing itself;
 * that is left to the callback.
 */
#include "editor/FlimbsInputDialog.h"

#include "app/LanguageTexts.h"
#include "gui/FlimbsEditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/Label.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "platform/input/ScanCodes.h"

namespace {

// A one-line skinned box whose Enter runs the accept handler instead of committing.
class AcceptingEditBox : public FlimbsEditBox {
public:
    explicit AcceptingEditBox(ControlCallback onAccept) : onAccept_(std::move(onAccept)) {}

    int OnKey(int value, int code, bool shift, IInputDevice& device) override
    {
        // Enter counts as handled even when value is 0 or no handler is set, so the base class
        // never sees it while this box has the focus. The handler itself runs only for a nonzero
        // value.
        if ((code == kKeyEnter || code == kKeyNumpadEnter) && GetKeyboardFocus() == this && enabled && visible) {
            if (value != 0 && onAccept_) {
                const ControlCallback accept = onAccept_; // the handler may close the dialog
                accept(parent, this);
            }
            return 1;
        }
        return FlimbsEditBox::OnKey(value, code, shift, device);
    }

private:
    ControlCallback onAccept_;
};

} // namespace

FlimbsInputDialog::FlimbsInputDialog(const std::string& title, const std::string& prompt,
                                     const std::string& initialText, ControlCallback onAccept)
{
    SetName("FlimbsInputDialog");
    SetTitle(title.c_str());
    draggable = 1;
    FlimbsLayoutEngine layout(Client());
    const float marginX = DesignUnitsX(10.0f), marginY = DesignUnitsY(10.0f);
    layout.SetMargins(marginX, marginY, marginX, marginY);
    layout.AddLabel(prompt, nullptr, false);
    layout.NewRow();
    auto box = std::make_unique<AcceptingEditBox>(onAccept);
    box->SetSize(DesignUnitsX(200.0f), -999.0f);
    box->InitText(initialText, true);
    box_ = static_cast<EditBox*>(layout.AddControl(std::move(box), "ebox"));
    if (box_)
        layout.SetTip(box_, "Press ENTER to accept");
    TextButton* ok = layout.AddButton(TranslateText("OK"), "ok", -1);
    // The callback is captured by value because the constructor's parameter is gone by the time of
    // a click.
    if (ok)
        ok->onClick = [onAccept](Primitive* parent, Button* button) {
            if (onAccept)
                onAccept(parent, button);
        };
    layout.Finish();
    layout.FitContainer();
    AdjustSize(3, 0.0f, 0.0f);
}

std::string FlimbsInputDialog::Text() const
{
    return box_ ? box_->GetText() : std::string();
}

FlimbsInputDialog* FindInputDialog(Primitive* control)
{
    // The search starts at the control itself, so passing the dialog returns it. With nested
    // dialogs the innermost one wins.
    for (Primitive* at = control; at; at = at->parent)
        if (auto* dialog = dynamic_cast<FlimbsInputDialog*>(at))
            return dialog;
    return nullptr;
}
