/*
 * Runs tests against the installed editor screen without a real window, clock or input device.
 * SetUp puts test-controlled sources behind the clock, the foreground checks and the message sink,
 * then opens the editor with a fixed level size and view. Input helpers feed SDL events into
 * system_, poll the keyboard and mouse managers so they take them in, and then pass the mouse to
 * the GUI. Object helpers hand new objects to the editor and return borrowed pointers. TearDown
 * undoes the process-wide state, which later tests share, so whatever SetUp replaces needs a
 * counterpart there.
 */
#pragma once
// The real editor screen open on the game's landscape at 1280x720, its view one world pixel
// to a screen pixel, with the mouse and keyboard fed through the input queue and the GUI's
// routing, and a few placed objects made on request.
#include "app/GameClock.h"
#include "editor/EditorSave.h"
#include "editor/EditorScreen.h"
#include "editor/LevelEditorHUD.h"
#include "view/EditorViewPort.h"
#include "world/GameHooks.h"
#include "gui/GuiDevice.h"
#include "gui/WindowList.h"
#include "levelmodel/EditorPicking.h"
#include "levelmodel/MapEditor.h"
#include "levelmodel/MapFlimb.h"
#include "levelmodel/MapPrimitive.h"
#include "levelmodel/MapTrap.h"
#include "media/DXManager.h"
#include "media/KBManager.h"
#include "media/MSManager.h"
#include "platform/input/InputSystem.h"
#include "tests/support/LevelFixture.h"
#include "traps/Trap.h"
#include "world/Flimb.h"
#include "world/Landscape.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The test's current time. It sits in a function static of an inline function, so every source
// file that includes this header shares one value and the captureless clock source can read it. It
// moves only when a test assigns to it.
inline uint32_t& EditorTestNow()
{
    static uint32_t now = 0;
    return now;
}

// Collects what the editor reports through its message sink, oldest first, so back() is the latest
// message. SetUp empties it, because the static outlives each test.
inline std::vector<EditorSaveMessage>& EditorTestMessages()
{
    static std::vector<EditorSaveMessage> messages;
    return messages;
}

class EditorScreenFixture : public LevelFixture {
protected:
    static constexpr int kLevelWidth = 2048;
    static constexpr int kLevelHeight = 1024;

    void SetUp() override
    {
        LevelFixture::SetUp();
        savedWidth_ = DXManager::screenWidth;
        savedHeight_ = DXManager::screenHeight;
        SetScreenSize(1280, 720);
        // The time is set before the clock starts, so the clock begins from a known value rather
        // than from one an earlier test left behind.
        EditorTestNow() = 10000;
        gameClock.SetSource([] { return EditorTestNow(); });
        gameClock.Start();
        system_.SetForegroundTest([] { return true; });
        kbManager.Init(system_);
        msManager.Init(system_);
        InteractiveVP::foregroundTest = [] { return true; };
        EditorTestMessages().clear();
        SetEditorMessageSink([](const EditorSaveMessage& message) { EditorTestMessages().push_back(message); });
        // Both are read before InstallEditorScreen() below, since TearDown uses them to tell
        // whether a screen was already installed and to put its view area back.
        screenBefore_ = InstalledEditorScreen();
        viewAreaBefore_ = screen().viewArea;
        InstallEditorScreen();
        SetCurrentEditor(&editor);
        editor.ClearObjects();
        editor.Open();
        screen().SetDefaultOptions();
        editor.SetLevelSize(kLevelWidth, kLevelHeight);
        GameLandscape()->SetSize(kLevelWidth, kLevelHeight);
        // A fatal failure leaves this function at once, which keeps the view calls below from
        // using a null pointer. GoogleTest still runs TearDown afterwards.
        ASSERT_NE(editor.view, nullptr);
        // The whole screen for the view (the HUD's lower panel leaves it less, and takes what
        // lands on it: hidden here).
        screen().SetViewArea(editor, gfx::RECT{0, 0, 1280, 720});
        if (LevelEditorHUD* hud = FindLevelEditorHUD(editor); hud && hud->lowerPanel)
            hud->lowerPanel->visible = 0;
        // 640 and 360 are half of the 1280x720 view area set above, so the two have to change
        // together.
        editor.view->LookAt(640.0f, 360.0f, editor.view->GetNormalZoom());
        editor.view->Update();
        // Gives the mouse manager a known starting position, from which the next MouseTo works out
        // its relative motion.
        MouseTo(0, 0);
    }
    void TearDown() override
    {
        // Captures and picking belong to the GUI and the editor as a whole, not to this fixture,
        // so a test that stops in the middle of a drag would otherwise pass them on to the next
        // one.
        ReleaseAllCaptures();
        CancelPicking();
        editor.Reset();
        SetCurrentEditor(nullptr);
        screen().viewArea = viewAreaBefore_;
        if (screenBefore_) {
            InstallEditorScreen(); // as the start-up left it
        } else {
            // No screen was installed before SetUp, so the screen, the selection hook and the
            // panel refresher are all cleared instead of being left for tests that run without an
            // editor.
            SetEditorScreen(nullptr);
            CurrentGameHooks().convertSelection = nullptr;
            SetPanelRefresher(nullptr);
        }
        SetEditorMessageSink(nullptr);
        CloseAllWindows();
        ResetGuiInput();
        // The managers were initialised with system_, a member of this fixture, so they are shut
        // down before it is destroyed.
        kbManager.Shutdown();
        msManager.Shutdown();
        gameClock.SetSource(nullptr);
        gameClock.Start();
        DXManager::screenWidth = savedWidth_;
        DXManager::screenHeight = savedHeight_;
        LevelFixture::TearDown();
    }

    static EditorScreen& screen() { return TheEditorScreen(); }

    // ---- Objects
    MapPrimitive* Prim(int x, int y, const char* image = "Graphics\\Terrain\\ground.png")
    {
        // Ownership moves to the editor. The returned pointer is only borrowed and must not be
        // used once the editor has dropped the object.
        auto made = std::make_unique<MapPrimitive>(image);
        made->SetPosition(x, y);
        return static_cast<MapPrimitive*>(editor.AddObject(std::move(made)));
    }
    MapTrap* PlaceTrap(int32_t kind, int x, int y)
    {
        auto made = std::make_unique<MapTrap>(Trap::Create(kind));
        made->SetPosition(x, y);
        return static_cast<MapTrap*>(editor.AddObject(std::move(made)));
    }
    MapFlimb* PlaceFlimb(int x, int y)
    {
        auto flimb = std::make_unique<Flimb>();
        flimb->Init();
        auto made = std::make_unique<MapFlimb>(std::move(flimb));
        made->SetPosition(x, y);
        return static_cast<MapFlimb*>(editor.AddObject(std::move(made)));
    }
    static std::pair<int, int> Pos(const MapObject* object)
    {
        int x = 0, y = 0;
        object->GetPosition(x, y);
        return {x, y};
    }

    // ---- Input: the screen point of a world point; the mouse, buttons and keys
    std::pair<int, int> ScreenOf(int worldX, int worldY)
    {
        // Makes the editor's view the landscape's current one for the length of this call, so the
        // conversion uses the editor's position and zoom. The result holds only until the view
        // moves.
        Landscape::CurrentViewScope current(GameLandscape(), editor.view);
        int32_t x = 0, y = 0;
        GameLandscape()->WorldToScreen(x, y, 0.0f, worldX, worldY);
        return {x, y};
    }
    void MouseTo(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        // The relative motion is taken from the manager's position before the event is fed. With
        // the mouse at 100,50, a move to 130,40 gives 30 and -10.
        event.motion.xrel = x - msManager.X();
        event.motion.yrel = y - msManager.Y();
        system_.Feed(event);
        Poll();
        UpdateGuiInput(x, y); // a held button's drag reaches its taker
    }
    void MouseToWorld(int worldX, int worldY)
    {
        const auto [x, y] = ScreenOf(worldX, worldY);
        MouseTo(x, y);
    }
    void MouseButton(bool right, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
        // A button event happens wherever the mouse was last moved, so tests call MouseTo or
        // MouseToWorld first.
        event.button.x = msManager.X();
        event.button.y = msManager.Y();
        system_.Feed(event);
        // The managers take in the new button state before the GUI is routed the same press, so
        // handlers that ask msManager see the button as it now is.
        Poll();
        const int phase = down ? kPhaseDown : kPhaseUp;
        if (right)
            RouteRightButton(phase, EditorTestNow(), msManager.X(), msManager.Y());
        else
            RouteLeftButton(phase, EditorTestNow(), msManager.X(), msManager.Y());
    }
    // A left (or right) drag in world pixels from one point through the others.
    void Drag(bool right, std::vector<std::pair<int, int>> path)
    {
        // The path needs at least one point, as front() on an empty vector is undefined. Each
        // point is converted when its turn comes, so a view that scrolls during the drag is taken
        // into account.
        MouseToWorld(path.front().first, path.front().second);
        MouseButton(right, true);
        for (size_t i = 1; i < path.size(); ++i)
            MouseToWorld(path[i].first, path[i].second);
        MouseButton(right, false);
    }
    // A path of one point skips the loop in Drag, leaving a press and a release at the same place.
    void Click(bool right, int worldX, int worldY) { Drag(right, {{worldX, worldY}}); }
    void Hold(SDL_Scancode place, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = place;
        system_.Feed(event);
        Poll();
    }
    // A key pressed and released through the GUI's key routing, with the held keys' state.
    void Press(int code)
    {
        // This bypasses system_, so kbManager does not see the key as held. Shift is read from the
        // manager, so a shifted key needs Hold() on the shift key first.
        RouteKeyToGui(1, code, kbManager.IsShiftDown(), kbManager);
        RouteKeyToGui(0, code, kbManager.IsShiftDown(), kbManager);
    }
    void Poll()
    {
        kbManager.Update();
        msManager.Update();
    }

    MapEditor editor;
    platform::InputSystem system_;

private:
    int savedWidth_ = 0, savedHeight_ = 0;
    IEditorScreen* screenBefore_ = nullptr;
    gfx::RECT viewAreaBefore_{};
};
