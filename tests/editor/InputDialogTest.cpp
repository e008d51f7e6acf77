// The one-line prompt: Enter in its box and its "OK" button run the one accept handler,
// which finds the dialog from the control it is given.
#include "EditorWindowsFixture.h"

#include "editor/FlimbsInputDialog.h"
#include "gui/EditBox.h"
#include "gui/TextButtons.h"
#include "media/KBManager.h"

namespace {

using InputDialog = EditorWindowsFixture;

// Takes a new prompt through each of its three ways to accept: Enter, the numeric pad's Enter and
// the "OK" button. The handler gets just the control that was used, finds the dialog from it,
// stores the text and ends the dialog. The stored list must hold a single entry, so a handler that
// ran twice for one accept would fail too.
TEST_F(InputDialog, EnterAndOkRunTheSameAcceptHandlerOnTheTypedText)
{
    enum class Accept { Enter, NumpadEnter, Ok };
    for (const Accept way : {Accept::Enter, Accept::NumpadEnter, Accept::Ok}) {
        SCOPED_TRACE(static_cast<int>(way));
        std::vector<std::string> accepted;
        auto* dialog = new FlimbsInputDialog("Morph Limit", "Enter Number Of Morphs", "10",
                                             [&accepted](Primitive*, Primitive* control) {
                                                 FlimbsInputDialog* found = FindInputDialog(control);
                                                 ASSERT_NE(found, nullptr);
                                                 accepted.push_back(found->Text());
                                                 found->Deactivate();
                                             });
        OpenWindow(dialog, true);
        ASSERT_NE(dialog->Box(), nullptr);
        EXPECT_EQ(dialog->Box()->name, "ebox");
        EXPECT_EQ(dialog->Text(), "10");
        // Differs from the 10 given at the start, so the stored text must have been read at the
        // moment of accepting.
        dialog->Box()->SetText("42");
        if (way == Accept::Ok) {
            Press(dialog->FindChild("ok"));
        } else {
            // The key goes through the keyboard manager and not to the box directly, so the box
            // needs the focus first.
            dialog->Box()->TakeFocus();
            PressKey(way == Accept::Enter ? kKeyEnter : kKeyNumpadEnter, kbManager);
        }
        EXPECT_EQ(accepted, std::vector<std::string>{"42"});
        EXPECT_FALSE(IsWindowOpen(dialog));
        Step(10);
    }
}

TEST_F(InputDialog, EnterWithoutTheFocusDoesNotAccept)
{
    int accepted = 0;
    auto* dialog = new FlimbsInputDialog("Name", "Enter a name", "", [&accepted](Primitive*, Primitive*) { ++accepted; });
    OpenWindow(dialog, true);
    // Nothing gave the box the focus, and opening the window is not enough for Enter to accept.
    PressKey(kKeyEnter, kbManager);
    EXPECT_EQ(accepted, 0);
}

} // namespace
