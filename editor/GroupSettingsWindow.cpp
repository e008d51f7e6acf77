/*
 * Lays out the controls for one group's settings and passes values between them and the group
 * records. The handlers end in one of two paths: ShowSelectedGroup fills the controls from a
 * record, and Apply reads the controls back into it. The default group takes a separate path,
 * through the field calls the window answers as the editor's registered store. The window
 * registers at the end of its construction and withdraws in its destructor.
 */
#include "editor/GroupSettingsWindow.h"

#include "app/LanguageTexts.h"
#include "app/Log.h"
#include "editor/AddTrapWindow.h"
#include "editor/EditorLevelSize.h"
#include "editor/EditorScreen.h"
#include "editor/FlimbGroupPicker.h"
#include "editor/FlimbGroupSelector.h"
#include "editor/MorphLimits.h"
#include "gui/ComboBox.h"
#include "gui/FlimbsCheckBox.h"
#include "gui/FlimbsLayoutEngine.h"
#include "gui/TextButtons.h"
#include "gui/UiScale.h"
#include "levelmodel/EditorServices.h"
#include "levelmodel/MapEditor.h"
#include "world/Flimb.h"
#include "world/Groups.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr const char* kDefaultGroupField = "default_group";

CheckBox* AddCaptionedCheckBox(FlimbsLayoutEngine& layout, const std::string& key, const std::string& caption,
                               bool checked)
{
    auto box = std::make_unique<FlimbsCheckBox>(caption);
    box->SetChecked(checked, false, false);
    float w = 0.0f, h = 0.0f;
    box->GetSize(&w, &h);
    box->SetSize(w, h);
    return static_cast<CheckBox*>(layout.AddControl(std::move(box), key));
}

void ClearMark(PrimContainer& window, const std::string& key)
{
    if (Primitive* control = window.FindChild(key))
        control->ClearPressed();
}

} // namespace

GroupSettingsWindow::GroupSettingsWindow(MapEditor& editor) : editor_(editor)
{
    SetName(kName);
    SetTitle(TranslateText(kName).c_str());
    draggable = 1;
    // Closing only hides the window. The object stays registered with the editor, so the default
    // group can still be read and set, and OpenGroupSettingsWindow can show the same window again.
    closeHandler = [this](PrimContainer*) {
        visible = 0;
        highlight = 0;
        return true;
    };

    FlimbsLayoutEngine layout(Client());
    const float marginX = DesignUnitsX(10.0f), marginY = DesignUnitsY(10.0f);
    layout.SetMargins(marginX, marginY, marginX, marginY);
    layout.SetSpacing(DesignUnitsX(6.0f), DesignUnitsY(6.0f));

    selector_ = AddGroupSelector(
        layout, FlimbGroupSelector::kName, [this](FlimbGroupSelector*, int) { OnGroupSelected(); }, 0);
    if (selector_) {
        selector_->highlightSelected = true;
        selector_->showPlayers = false;
    }
    layout.NewRow();

    if (CheckBox* available = AddCaptionedCheckBox(layout, "available_group", TranslateText("Available"), true)) {
        layout.SetTip(available, TranslateText("Is the selected group available for players to control?"));
        available->onChange = [this](Primitive*, Primitive*) { OnGroupControlChanged(); };
    }
    layout.NewRow();
    layout.AddLabel(TranslateText("Camera"), "group_grav", true);
    if (ComboBox* gravity = layout.AddComboBox("group_grav", nullptr)) {
        // The item values follow the list order, from 0 for "Down" to 4 for "Auto", so reordering
        // the words changes the value each one stands for.
        int index = 0;
        for (const char* direction : {"Down", "Up", "Left", "Right", "Auto"})
            gravity->AddItem(TranslateText(direction), index++);
        gravity->SetSelection(0, false);
        float w = 0.0f, h = 0.0f;
        gravity->GetSize(&w, &h);
        gravity->SetSize(std::max(w, DesignUnitsX(110.0f)), h);
        // Attached after the initial selection, so filling the list cannot write anything into a
        // group's record.
        gravity->onChange = [this](Primitive*, ComboBox*) { OnGroupControlChanged(); };
    }
    layout.NewRow();
    if (IconButton* add = layout.AddIconButton(TranslateText("Add Flimb"), "add_flimb",
                                               "Graphics\\HUD\\InGame\\stat_flimb_all.png", -1)) {
        layout.SetTip(add, TranslateText("Add a single flimb to the level."));
        add->onClick = [this](Primitive*, Button*) { AddFlimb(editor_); };
    }

    layout.NewColumn(DesignUnitsX(6.0f));
    auto morphs = std::make_unique<FlimbsMorphsConfig>([this](FlimbMorphConfig*) { OnMorphsChanged(); });
    morphs_ = static_cast<FlimbsMorphsConfig*>(layout.AddControl(std::move(morphs), "morphs_config"));
    if (morphs_)
        for (int type = 0; type < kMorphTypeCount; ++type)
            if (FlimbMorphConfig* row = morphs_->Row(type)) {
                // The morph's picture says which morph the row limits.
                const std::string morphName = TranslateText(FlimbTypeName(type));
                layout.SetTip(row->FindChild("on_img"), morphName);
                layout.SetTip(row->FindChild("off_img"), morphName);
                layout.SetTip(row->FindChild("enable"), TranslateText("Enable Morph"));
                layout.SetTip(row->FindChild("infinite"), TranslateText("Infinite Morphs"));
                layout.SetTip(row->FindChild("down"), TranslateText("Decrease Morphs"));
                layout.SetTip(row->FindChild("up"), TranslateText("Increase Morphs"));
            }
    layout.NewRow();
    // The box gets no change handler, so ticking it applies nothing by itself; its state counts at
    // the next morph change.
    if (CheckBox* sync = AddCaptionedCheckBox(layout, "copy_all_groups", TranslateText("Sync Groups"), false))
        layout.SetTip(sync, TranslateText("Synchronizes morphs with all groups"));
    layout.NewRow();
    layout.AddLabel(TranslateText("Default Group"), kDefaultGroupField, true);
    defaultGroup_ = AddGroupPicker(layout, kDefaultGroupField, 0, false);
    if (defaultGroup_)
        defaultGroup_->onChange = [this](Primitive*, FlimbGroupPicker*) { OnDefaultGroupPicked(); };
    layout.Finish();
    layout.FitContainer();
    AdjustSize(-1, 0.0f, 0.0f);

    // A default group the level set before the window existed is taken over.
    if (const std::string held = editor_.FieldText(kDefaultGroupField); !held.empty() && defaultGroup_)
        SetFieldText(kDefaultGroupField, held);
    // Registered last, after the held text has been fetched through the editor. From here on the
    // editor's calls for this field can reach a fully built window.
    editor_.groupSettingsStore = this;
}

GroupSettingsWindow::~GroupSettingsWindow()
{
    // Cleared only while it still points here, so destroying this window cannot remove a store
    // that was registered after it.
    if (editor_.groupSettingsStore == this)
        editor_.groupSettingsStore = nullptr;
}

bool GroupSettingsWindow::SetFieldText(const std::string& field, const std::string& text)
{
    // False means that the field does not belong to this store or that there is no picker to hold
    // it. Once past this test the call returns true, even when the text is refused.
    if (field != kDefaultGroupField || !defaultGroup_)
        return false;
    int group = 0;
    const char* end = text.data() + text.size();
    // The number must fill the whole text: "3" is taken, "3x" is refused. Empty text needs its own
    // test, because from_chars would then stop at the end as well and look successful.
    if (text.empty() || std::from_chars(text.data(), end, group).ptr != end) {
        WriteLog("Group settings: default group \"%s\" is no number; group %d kept\n", text.c_str(),
                 defaultGroup_->Group());
        return true;
    }
    if (group < 0 || group >= kGroupCount) {
        // With eight groups, 9 becomes 7 and -2 becomes 0.
        const int clamped = std::clamp(group, 0, kGroupCount - 1);
        WriteLog("Group settings: default group %d does not exist; group %d taken\n", group, clamped);
        group = clamped;
    }
    defaultGroup_->ShowGroup(group);
    return true;
}

bool GroupSettingsWindow::FieldText(const std::string& field, std::string& text) const
{
    // On false the caller's text is left untouched.
    if (field != kDefaultGroupField || !defaultGroup_)
        return false;
    text = std::to_string(defaultGroup_->Group());
    return true;
}

void GroupSettingsWindow::ResetFields()
{
    if (defaultGroup_)
        defaultGroup_->ShowGroup(0);
}

void GroupSettingsWindow::ShowSelectedGroup()
{
    ShowGroupSettings(editor_, TheEditorScreen(), this);
}

void GroupSettingsWindow::Apply(bool skipMorphs)
{
    // The controls are read before their marks are cleared, since the marks tell which controls
    // have changed. With skipMorphs the marks of the morph rows stay set, so a later call that
    // includes the rows still finds them.
    ReadGroupSettings(editor_, TheEditorScreen(), this, skipMorphs);
    ClearMark(*this, "available_group");
    ClearMark(*this, "group_grav");
    if (morphs_ && !skipMorphs)
        for (int type = 0; type < kMorphTypeCount; ++type)
            if (FlimbMorphConfig* row = morphs_->Row(type))
                row->Field()->ClearPressed();
}

void GroupSettingsWindow::OnGroupSelected()
{
    ShowSelectedGroup();
}

void GroupSettingsWindow::OnGroupControlChanged()
{
    // True leaves the morph rows out, so a change of availability or camera is not mixed with a
    // change of limits.
    Apply(true);
}

void GroupSettingsWindow::OnMorphsChanged()
{
    Apply(false);
}

void GroupSettingsWindow::OnDefaultGroupPicked()
{
    if (!defaultGroup_ || !selector_)
        return;
    const int group = defaultGroup_->Group();
    // A picker value outside the group range must not reach the selector, which decides whose
    // record is shown and edited.
    if (group < 0 || group >= kGroupCount)
        return;
    // The selector moves first, because the refill that follows works on the selected group.
    selector_->SetIntValue(group);
    ShowSelectedGroup();
}

GroupSettingsWindow* BuildGroupSettingsWindow(MapEditor& editor)
{
    // The constructor already registers the window, so FindGroupSettingsWindow returns it even
    // before the caller has added it to a parent.
    return new GroupSettingsWindow(editor);
}

GroupSettingsWindow* FindGroupSettingsWindow(MapEditor& editor)
{
    // The editor holds only the store interface; a store of another class gives null here, just as
    // no store does.
    return editor.groupSettingsStore ? dynamic_cast<GroupSettingsWindow*>(editor.groupSettingsStore) : nullptr;
}
