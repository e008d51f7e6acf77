#pragma once
// The editor's windows on the software device at 1280 x 720: the game folder's files, the
// shipped level defaults and the landscape, and an editor of the test's own installed as
// the run's editor.
#include "../gui/VideoFixture.h"

#include "app/ConsoleParam.h"
#include "gui/Button.h"
#include "levelmodel/EditorScreenHook.h"
#include "levelmodel/EditorServices.h"
#include "levelmodel/MapEditor.h"
#include "platform/input/ScanCodes.h"
#include "tests/support/LevelFixture.h"

#include <memory>
#include <string>

class EditorWindowsFixture : public VideoFixture {
protected:
    void SetUp() override
    {
        VideoFixture::SetUp();
        screenBefore_ = InstalledEditorScreen();
        StartScreen(1280, 720);
        InstallLevelServices();
        SetCurrentEditor(&editor);
    }
    void TearDown() override
    {
        // The windows go first: a level list's preview thread still reading the level
        // defaults is joined before they are freed.
        CloseAllWindows();
        editor.Reset();
        SetCurrentEditor(nullptr);
        // "New" installs the editor's screen: the next test finds the one the run had.
        SetEditorScreen(screenBefore_);
        ReleaseLevelServices();
        VideoFixture::TearDown();
    }
    // Runs a button's click handler as a click would.
    static void Press(Primitive* control)
    {
        auto* button = dynamic_cast<Button*>(control);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->onClick);
        button->onClick(button->parent, button);
    }
    static void PressKey(int code, IInputDevice& device)
    {
        RouteKeyToGui(0x80, code, false, device);
        RouteKeyToGui(0, code, false, device);
    }

    MapEditor editor;

private:
    IEditorScreen* screenBefore_ = nullptr;
};

// Sets a text console variable for the scope and puts its text back; one that no subsystem
// registers is made for the scope.
class ScopedConsoleText {
public:
    ScopedConsoleText(const char* name, const std::string& value) : param_(ConsoleParam::Find(name))
    {
        if (!param_) {
            name_ = name;
            owned_ = std::make_unique<ConsoleParam>(name_.c_str(), ConsoleParamType::Text, "", "test variable");
            param_ = owned_.get();
        }
        old_ = param_->ValueText();
        param_->SetFromString(value);
    }
    ~ScopedConsoleText()
    {
        if (!owned_)
            param_->SetFromString(old_);
    }
    ScopedConsoleText(const ScopedConsoleText&) = delete;
    ScopedConsoleText& operator=(const ScopedConsoleText&) = delete;

private:
    ConsoleParam* param_;
    std::string name_;
    std::string old_;
    std::unique_ptr<ConsoleParam> owned_;
};
