/*
 * Asks for a file name and a level type in a small dialog and saves the level under them. The Save
 * button, Enter in the name box and Enter elsewhere in the window all end in AcceptSaveAs. It
 * checks the name, closes the dialog, works out the target file and either saves at once or first
 * asks about overwriting. The level's settings take the new name and type only in SaveUnderName,
 * just before SaveLevel does the writing. Handlers that run later fetch the editor again through
 * Editor() and find controls by name, so they hold no pointers to the dialog.
 */
#include "editor/EditorSaveAs.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "app/StringUtil.h"
#include "app/UserFolders.h"
#include "editor/EditorSave.h"
#include "editor/EditorScreen.h"
#include "editor/EditorServices.h"
#include "gui/EditBox.h"
#include "gui/FlimbsEditBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/FlimbsWindow3.h"
#include "gui/ListBox.h"
#include "gui/MessageBox.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "gui/WindowList.h"
#include "levelmodel/MapEditor.h"
#include "media/SoundManager.h"
#include "platform/input/ScanCodes.h"
#include "platform/window/MainWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kSaveAsSavedSound = 1;
constexpr int kSaveAsNameLimit = 60;

// Window positions count in thousandths of the screen, while the view area is in pixels. With a
// screen 1920 wide and an area from 200 to 1720, the middle is 960 pixels or 500 units, so a
// window 300 wide goes to x = 350. The window needs its final size before this call. Negative
// positions become 0, and the lower bound of 1 on the screen size avoids a division by zero.
void CentreSaveAsOnView(Primitive* window)
{
    const gfx::RECT& area = TheEditorScreen().viewArea;
    const float width = static_cast<float>(std::max(GetScreenWidth(), 1));
    const float height = static_cast<float>(std::max(GetScreenHeight(), 1));
    float w = 0.0f, h = 0.0f;
    window->GetSize(&w, &h);
    const float x = std::round(static_cast<float>(area.left + area.right) / 2.0f / width * 1000.0f) - w / 2.0f;
    const float y = std::round(static_cast<float>(area.top + area.bottom) / 2.0f / height * 1000.0f) - h / 2.0f;
    window->SetPosition(std::max(0.0f, x), std::max(0.0f, y));
}

// The file name and type the dialog holds.
void ReadSaveAsDialog(MapEditor& editor, std::string& name, int& fileType)
{
    // A missing name box reads as an empty name, which AcceptSaveAs refuses; a missing list reads
    // as type 0.
    name = Trim(editor.FindChild("save_name") ? editor.FindChild("save_name")->GetText() : std::string());
    Primitive* type = editor.FindChild("save_type");
    fileType = type ? type->GetIntValue() : 0;
}

// Controls that are not present are skipped, so this can be called whether or not the settings
// window has been built.
void ShowFileNameControls(MapEditor& editor)
{
    for (const char* name : {"LevelName", "LevelName_label", "gen"})
        if (Primitive* control = editor.FindChild(name))
            control->SetVisible(1);
}

// A value of 0 is a key release; without this test one stroke could save twice.
bool IsEnterPress(int value, int code)
{
    return value != 0 && (code == kKeyEnter || code == kKeyNumpadEnter);
}

void AcceptTheDialog()
{
    MapEditor& editor = Editor();
    // A key that reaches the dialog again once it has saved and closed does nothing.
    if (!editor.FindChild(kSaveAsDialogName))
        return;
    std::string name;
    int fileType = 0;
    ReadSaveAsDialog(editor, name, fileType);
    AcceptSaveAs(editor, name, fileType); // may close the dialog: nothing of it is used after
}

// Enter in the name box saves, as the Save button does (the box has the keys first).
class SaveAsNameBox : public FlimbsEditBox {
public:
    // Both press and release of Enter are consumed while the box has the focus, but only the press
    // saves. Saving may close the dialog that holds this box, so no member may be used after
    // AcceptTheDialog.
    int OnKey(int value, int code, bool shift, IInputDevice& device) override
    {
        if ((code == kKeyEnter || code == kKeyNumpadEnter) && GetKeyboardFocus() == this && enabled && visible) {
            if (IsEnterPress(value, code))
                AcceptTheDialog();
            return 1;
        }
        return FlimbsEditBox::OnKey(value, code, shift, device);
    }
};

// Enter elsewhere in the dialog saves too.
class SaveAsWindow : public FlimbsWindow3a {
public:
    int OnKey(int value, int code, bool shift, IInputDevice& device) override
    {
        if (IsEnterPress(value, code)) {
            AcceptTheDialog();
            return 1;
        }
        return FlimbsWindow3a::OnKey(value, code, shift, device);
    }
};

} // namespace

// Blanks alone count as no name. The untrimmed text is what gets validated, so " door" also needs
// a new name because of its blank.
bool LevelNeedsFileName(const MapEditor& editor)
{
    const std::string name = editor.FieldText("LevelName");
    return Trim(name).empty() || !IsValidLevelName(name);
}

// An existing name is kept as far as it is legal: " my_door " is offered as "my-door". A name made
// from the title ends in a random code and so differs each time the dialog opens. With neither,
// the box starts empty.
std::string SuggestedFileName(const MapEditor& editor)
{
    const std::string name = Trim(editor.FieldText("LevelName"));
    if (!name.empty())
        return SuggestLevelName(name);
    const std::string title = editor.FieldText("LevelTitle");
    return title.empty() ? std::string() : SanitizeFileName(title);
}

PrimContainer* OpenSaveAsDialog(MapEditor& editor)
{
    // An open dialog goes first, because controls are found by name and two dialogs would both
    // hold a "save_name".
    if (auto* open = dynamic_cast<PrimContainer*>(editor.FindChild(kSaveAsDialogName)))
        open->Close();
    auto* window = new SaveAsWindow;
    window->SetName(kSaveAsDialogName);
    window->SetTitle(TranslateText("Save Level As").c_str());
    window->draggable = 1;
    FlimbsLayoutEngine layout(window->Client());
    layout.SetMargins(DesignUnitsX(10.0f), DesignUnitsY(10.0f), DesignUnitsX(10.0f), DesignUnitsY(10.0f));
    layout.SetSpacing(DesignUnitsX(4.0f), DesignUnitsY(4.0f));
    layout.SetCaptionWidth(DesignUnitsX(90.0f));
    layout.SetControlWidth(DesignUnitsX(200.0f));
    layout.AddCaption(TranslateText("Filename"), "save_name");
    const std::string offered = SuggestedFileName(editor);
    auto made = std::make_unique<SaveAsNameBox>();
    made->SetSize(DesignUnitsX(200.0f), -999.0f);
    EditBox* box = static_cast<EditBox*>(layout.AddControl(std::move(made), "save_name"));
    if (box) {
        box->SetCapacity(kSaveAsNameLimit + 1);
        box->InitText(offered, true);
        layout.SetTip(box, TranslateText("Letters, digits and - only; not / \\ : * ? \" < > | ^ & ! $ _ or a blank."));
    }
    layout.AddCaption(TranslateText("Level Type"), "save_type");
    if (ListBox* type = layout.AddListBox("save_type")) {
        // The order of the rows is the file type itself: row 0 is stored as type 0 and row 1 as
        // type 1.
        type->AddItem(TranslateText("Single-Player"));
        type->AddItem(TranslateText("Multi-Player"));
        // As high as its two rows and a little more (rounding at some sizes loses a pixel or
        // two): a lower box shows fewer.
        float rowsHeight = 0.0f;
        type->GetSize(nullptr, &rowsHeight);
        type->SetSize(DesignUnitsX(200.0f), rowsHeight * 1.15f);
        const int current = std::atoi(editor.FieldText("filetype").c_str());
        // Any type other than 1 shows as Single-Player, since the dialog offers only these two.
        // The second argument is false for this first setting.
        type->SetSelection(current == 1 ? 1 : 0, false);
    }
    layout.NewRow();
    if (TextButton* save = layout.AddButton(TranslateText("Save"), "save_as_ok", -1))
        save->onClick = [](Primitive*, Button*) {
            // The editor is looked up at the click, and the values are copied to locals because
            // AcceptSaveAs may close the dialog they come from.
            MapEditor& target = Editor();
            std::string name;
            int fileType = 0;
            ReadSaveAsDialog(target, name, fileType);
            AcceptSaveAs(target, name, fileType);
        };
    if (TextButton* cancel = layout.AddButton(TranslateText("Cancel"), "save_as_cancel", -1))
        cancel->onClick = [](Primitive*, Button* button) { button->CloseOwningWindow(); };
    // The order matters: the layout is finished and the window sized to it before it is centred,
    // as centring reads the window's size. The focus is set last, once the window belongs to the
    // editor.
    layout.Finish();
    layout.FitContainer();
    window->AdjustSize(3, 0.0f, 0.0f);
    CentreSaveAsOnView(window);
    editor.AddChild(window);
    if (box)
        SetKeyboardFocus(box);
    WriteLog("Level editor: Save As asks for a file name (offered [%s])\n", offered.c_str());
    return window;
}

namespace {

// MakeLevelFileName reads the settings, so the new name and type are put there for a moment and
// then taken back. The old type is restored as text, which keeps an empty field empty instead of
// turning it into 0.
std::string SaveAsFileName(MapEditor& editor, const std::string& name, int fileType)
{
    const std::string oldName = editor.FieldText("LevelName");
    const std::string oldType = editor.FieldText("filetype");
    editor.SetFieldText("LevelName", name);
    editor.SetFieldValue("filetype", fileType);
    const std::string fileName = MakeLevelFileName(editor, true);
    editor.SetFieldText("LevelName", oldName);
    editor.SetFieldText("filetype", oldType);
    return fileName;
}

// Follows the same rule as SaveLevel: the level's own file never counts as overwritten. The two
// must agree, or SaveLevel would ask a second time after this check has passed.
bool SaveAsWouldOverwrite(const MapEditor& editor, const std::string& target)
{
    std::string own = editor.path;
    std::replace(own.begin(), own.end(), '/', '\\');
    if (!own.empty() && EqualsNoCase(own, target))
        return false;
    std::error_code error;
    return std::filesystem::exists(GetUserPath(target), error);
}

// The new name and type stay in the settings even when SaveLevel refuses. The modified mark is set
// first because a successful write clears it, so after a failure the level still counts as
// changed.
bool SaveUnderName(MapEditor& editor, const std::string& name, int fileType, bool overwrite)
{
    editor.SetFieldText("LevelName", name);
    editor.SetFieldValue("filetype", fileType);
    editor.modified = true;
    ShowFileNameControls(editor);
    if (!SaveLevel(editor, overwrite))
        return false;
    editor.messages.Add(TranslateText("Your level has been saved."), -1);
    soundManager.PlayEffect(kSaveAsSavedSound, 1.0f);
    return true;
}

} // namespace

// Returns true only when the level has been written by this call. For an empty or illegal name the
// dialog stays open for another try; false also comes back while the overwrite question waits.
bool AcceptSaveAs(MapEditor& editor, const std::string& typed, int fileType)
{
    const std::string name = Trim(typed);
    Primitive* box = editor.FindChild("save_name");
    if (name.empty()) {
        ShowEditorMessage("Error", "Please enter a file name for the level.");
        return false;
    }
    if (!IsValidLevelName(name)) {
        const std::string legal = SuggestLevelName(name);
        // The box is used only while the dialog is still open; after the Close below, the pointer
        // must not be touched.
        if (box)
            box->SetText(legal);
        ShowEditorMessage("Error", "Invalid character in level name ( / \\ : * ? \" ! $ ^ & < > | _ SPACE)\n\n\"" +
                                       legal + "\" is offered instead.");
        return false;
    }
    const int type = std::clamp(fileType, 0, 1);
    if (auto* dialog = dynamic_cast<PrimContainer*>(editor.FindChild(kSaveAsDialogName)))
        dialog->Close();
    // Onto another level's file the level takes the new name only once "Yes" is answered: a
    // declined overwrite leaves it pointed at its own file.
    const std::string target = std::string("Level\\") + SaveAsFileName(editor, name, type);
    if (SaveAsWouldOverwrite(editor, target)) {
        WriteLog("File Exists: %s\n", target.c_str());
        ShowClosableMessageBox("File Exists", "File exists!  Do you want to overwrite?",
                               {{TranslateText("Yes"),
                                 [name, type](Primitive*, Button*) { SaveUnderName(Editor(), name, type, true); }},
                                {TranslateText("No"), nullptr}});
        return false;
    }
    return SaveUnderName(editor, name, type, false);
}
