#pragma once
// The one-line text prompt: a titled skinned window with a prompt, the edit box "ebox" and
// an "OK" button. Enter in the box and a click on "OK" run the same accept handler, which
// finds the dialog from the control (FindInputDialog), reads the text, acts and closes it.
#include "gui/FlimbsWindow3.h"
#include "gui/WidgetText.h"

#include <string>

class EditBox;

class FlimbsInputDialog : public FlimbsWindow3a {
public:
    // Title and prompt are shown as given (callers translate).
    FlimbsInputDialog(const std::string& title, const std::string& prompt, const std::string& initialText,
                      ControlCallback onAccept);

    EditBox* Box() const { return box_; }
    // The box's text.
    std::string Text() const;

private:
    EditBox* box_ = nullptr;
};

// The input dialog a control lies in, or null.
FlimbsInputDialog* FindInputDialog(Primitive* control);
