/*
 * Feeds synthetic SDL events through the input system and checks what its keyboard, mouse and pad
 * report, both as buffered events and as a state snapshot. Most tests hand events straight to
 * Feed; the foreground test and the moving-window test also push them through SDL's queue, so that
 * the window's handlers deliver them. A device has to be acquired before the events it should
 * report are fed, and reading its buffer empties it, so each check sees only what came since the
 * last read. The later tests add the scaling between the window's client area and the frame shown
 * in it.
 */
#include "platform/input/InputSystem.h"
#include "platform/input/KeyboardDevice.h"
#include "platform/input/MouseDevice.h"
#include "platform/input/PadDevice.h"
#include "platform/window/FrameFit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;

namespace {

// Builds the event SDL would queue for a key. The scancode says where the key is and the symbol
// what the layout types there, so a test can make the two disagree.
SDL_Event KeyEvent(bool down, SDL_Scancode scancode, SDL_Keycode symbol, uint32_t stamp = 0, int repeat = 0)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = stamp;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = static_cast<Uint8>(repeat);
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = symbol;
    return event;
}

// Takes what the device has buffered and leaves it empty. The count goes in as the room available,
// 64, and comes back as the number written, which the vector is then cut to.
std::vector<DeviceEvent> Drain(BufferedDevice& device)
{
    std::vector<DeviceEvent> events(64);
    int count = static_cast<int>(events.size());
    EXPECT_TRUE(Succeeded(device.GetData(events.data(), count)));
    events.resize(static_cast<std::size_t>(count));
    return events;
}

} // namespace

TEST(InputDevices, KeyboardBuffersScanCodesWithStampsAndSharedSequence)
{
    InputSystem system;
    auto keyboard = system.CreateKeyboard();
    auto mouse = system.CreateMouse();
    EXPECT_EQ(keyboard->Acquire(), InputResult::Ok);
    EXPECT_EQ(keyboard->Acquire(), InputResult::AlreadyAcquired);
    ASSERT_EQ(mouse->Acquire(), InputResult::Ok);

    // Two devices are fed in turn so that their events interleave: A down, click, Home down, A up.
    // The repeat between the first two must leave no trace, or the keyboard would hold four events
    // instead of three.
    system.Feed(KeyEvent(true, SDL_SCANCODE_A, SDLK_a, 100));
    system.Feed(KeyEvent(true, SDL_SCANCODE_A, SDLK_a, 130, 1)); // typematic repeat: ignored
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.timestamp = 140;
    system.Feed(click);
    system.Feed(KeyEvent(true, SDL_SCANCODE_HOME, SDLK_HOME, 150));
    system.Feed(KeyEvent(false, SDL_SCANCODE_A, SDLK_a, 160));

    uint8_t state[kKeyCount] = {};
    ASSERT_EQ(keyboard->GetState(state), InputResult::Ok);
    // The snapshot shows the keys as they are after the last event: A went down and up again, so
    // its entry is 0, while Home is still held. The buffer read below keeps the whole history.
    EXPECT_EQ(state[30], 0);
    EXPECT_EQ(state[199], kButtonDown);

    const auto keys = Drain(*keyboard);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].code, 30u);
    EXPECT_EQ(keys[0].value, kButtonDown);
    EXPECT_EQ(keys[0].timeStamp, 100u);
    EXPECT_EQ(keys[1].code, 199u);
    EXPECT_EQ(keys[2].code, 30u);
    EXPECT_EQ(keys[2].value, 0u);
    const auto buttons = Drain(*mouse);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].code, kMouseLeft);
    // Each device has its own buffer, so the order between them survives only in the sequence
    // number, which both draw from one source. The click falls between the A press and the Home
    // press.
    EXPECT_LT(keys[0].sequence, buttons[0].sequence);
    EXPECT_LT(buttons[0].sequence, keys[1].sequence);
}

TEST(InputDevices, FullBufferDropsNewEventsAndSaysSo)
{
    InputSystem system;
    auto keyboard = system.CreateKeyboard();
    ASSERT_EQ(keyboard->Acquire(), InputResult::Ok);
    // Twenty presses and releases make 40 events for a buffer that holds 32, so the last 8 are
    // refused.
    for (int i = 0; i < 20; ++i) {
        system.Feed(KeyEvent(true, SDL_SCANCODE_B, SDLK_b, 10 + i));
        system.Feed(KeyEvent(false, SDL_SCANCODE_B, SDLK_b, 10 + i));
    }
    std::vector<DeviceEvent> events(64);
    int count = 64;
    EXPECT_EQ(keyboard->GetData(events.data(), count), InputResult::BufferOverflow);
    EXPECT_EQ(count, 32);
    // The oldest event is still first. Had the first 8 been pushed out instead, the front of the
    // buffer would be the fifth press, stamped 14.
    EXPECT_EQ(events[0].timeStamp, 10u);
}

TEST(InputDevices, KeysFollowTheCharacterTheLayoutTypes)
{
    InputSystem system;
    auto keyboard = system.CreateKeyboard();
    ASSERT_EQ(keyboard->Acquire(), InputResult::Ok);
    struct Case {
        SDL_Scancode place;
        SDL_Keycode symbol;
        // The code the device buffers, which depends on the place alone.
        uint32_t positional;
        // The code ToUsLayout should give: the key that types the same character on a US keyboard,
        // or the positional code if there is none.
        uint32_t usKey;
    };
    const Case cases[] = {
        {SDL_SCANCODE_Q, SDLK_a, 16, 30},          // French: the key at Q types "a"
        {SDL_SCANCODE_W, 'Z', 17, 44},             // upper-case symbols count too
        {SDL_SCANCODE_M, SDLK_COMMA, 50, 51},
        {SDL_SCANCODE_SEMICOLON, SDLK_m, 39, 50},
        {SDL_SCANCODE_2, 0xE9, 3, 3},              // a character no US key types: stays
        {SDL_SCANCODE_1, SDLK_AMPERSAND, 2, 2},    // shifted on US: stays
        {SDL_SCANCODE_F5, SDLK_F5, 63, 63},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 28, 28},
    };
    for (const Case& c : cases) {
        // The press comes before the question because it is what teaches the device which symbol
        // this place types. For the first case the buffer holds 16, the place of Q, and
        // ToUsLayout(16) then gives 30, the place of A.
        system.Feed(KeyEvent(true, c.place, c.symbol));
        const auto events = Drain(*keyboard);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, c.positional);
        EXPECT_EQ(keyboard->ToUsLayout(c.positional), c.usKey) << "scancode " << c.place;
    }
    // A key never seen asks the current (US) layout.
    EXPECT_EQ(keyboard->ToUsLayout(48), 48u);
}

TEST(InputDevices, EventsOutsideTheForegroundAreDroppedAndInputIsLost)
{
    MainWindow window;
    ASSERT_TRUE(window.Create("Flimbs", {0, 0, 320, 200}));
    InputSystem system;
    MainWindow::Handlers handlers;
    // AttachWindow fills in the handlers, so they can be given to the window only after it.
    system.AttachWindow(window, handlers);
    window.SetHandlers(handlers);
    auto keyboard = system.CreateKeyboard();
    window.PumpEvents();

    // The window exists but has not been shown, so it is not in the foreground and the device is
    // refused.
    EXPECT_EQ(keyboard->Acquire(), InputResult::OtherAppHasPriority);
    window.Show();
    window.Raise();
    ASSERT_EQ(keyboard->Acquire(), InputResult::Ok);

    SDL_Event key = KeyEvent(true, SDL_SCANCODE_X, SDLK_x);
    // SDL copies the event into its queue, so the variable can be reused for the next key.
    // PumpEvents then carries it through the window's handlers to the system.
    SDL_PushEvent(&key);
    window.PumpEvents();
    EXPECT_EQ(Drain(*keyboard).size(), 1u);

    window.Hide(); // another window has the foreground now
    key = KeyEvent(true, SDL_SCANCODE_Y, SDLK_y);
    SDL_PushEvent(&key);
    window.PumpEvents();
    EXPECT_TRUE(Drain(*keyboard).empty());

    // Focus loss is told to the system directly here. From then on reading the state fails with
    // InputLost, and acquiring is refused until the window is in front again.
    system.OnFocusChanged(false);
    uint8_t state[kKeyCount] = {};
    EXPECT_EQ(keyboard->GetState(state), InputResult::InputLost);
    EXPECT_EQ(keyboard->Acquire(), InputResult::OtherAppHasPriority);
    window.Show();
    window.Raise();
    EXPECT_EQ(keyboard->Acquire(), InputResult::Ok);
    EXPECT_EQ(keyboard->GetState(state), InputResult::Ok);
    EXPECT_EQ(state[45], 0); // X was down before the focus left: cleared
}

TEST(InputDevices, TheClickThatBringsTheWindowForwardIsKeptAndTheLossStillReported)
{
    bool front = true;
    InputSystem system;
    // Replaces the question of who has the foreground with a flag the test flips, so no window is
    // needed. The lambda refers to the local, which is declared before the system and so outlives
    // it.
    system.SetForegroundTest([&front] { return front; });
    auto mouse = system.CreateMouse();
    auto keyboard = system.CreateKeyboard(); // never acquired by its owner
    ASSERT_EQ(mouse->Acquire(), InputResult::Ok);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    SDL_Event key = KeyEvent(true, SDL_SCANCODE_X, SDLK_x);

    front = false;
    system.OnFocusChanged(false);
    // Arrives while another window is in front, so it must not show up in the single event counted
    // below.
    system.Feed(press);
    EXPECT_EQ(mouse->IsAcquired(), false);

    // The focus comes back with the press in the same batch of window events.
    front = true;
    system.OnFocusChanged(true);
    system.Feed(press);
    system.Feed(key);
    // The mouse is acquired again by the focus return itself, because its owner held it when the
    // focus went. The keyboard was never acquired, so the same return leaves it alone and its key
    // press is not taken.
    const auto events = Drain(*mouse);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, kMouseLeft);
    EXPECT_FALSE(keyboard->IsAcquired());
    // The owner still learns of the loss once; acquiring again keeps what came since.
    MouseState state;
    EXPECT_EQ(mouse->GetState(state), InputResult::InputLost);
    EXPECT_EQ(mouse->Acquire(), InputResult::AlreadyAcquired);
    ASSERT_EQ(mouse->GetState(state), InputResult::Ok);
    EXPECT_EQ(state.buttons[0], kButtonDown);
    mouse->Unacquire(); // given up: the window's return does not take it again
    system.OnFocusChanged(false);
    system.OnFocusChanged(true);
    EXPECT_FALSE(mouse->IsAcquired());
}

TEST(InputDevices, MouseReportsFieldOffsetsAndCursor)
{
    InputSystem system;
    auto mouse = system.CreateMouse();
    ASSERT_EQ(mouse->Acquire(), InputResult::Ok);
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 50;
    event.motion.y = 60;
    event.motion.xrel = 5;
    event.motion.yrel = -3;
    system.Feed(event);
    event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = -2;
    system.Feed(event);
    for (Uint8 button : {SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
        event = {};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = button;
        event.button.x = 70;
        event.button.y = 80;
        system.Feed(event);
    }
    const auto events = Drain(*mouse);
    // The motion gives two events, one for each axis, the wheel one and the buttons one each. The
    // wheel value is 120 for each notch, so -2 becomes -240.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].code, kMouseX);
    EXPECT_EQ(static_cast<int32_t>(events[0].value), 5);
    EXPECT_EQ(events[1].code, kMouseY);
    EXPECT_EQ(static_cast<int32_t>(events[1].value), -3);
    EXPECT_EQ(events[2].code, kMouseWheel);
    EXPECT_EQ(static_cast<int32_t>(events[2].value), -240);
    EXPECT_EQ(events[3].code, kMouseRight);
    EXPECT_EQ(events[4].code, kMouseMiddle);
    EXPECT_EQ(events[4].value, kButtonDown);

    MouseState state;
    ASSERT_EQ(mouse->GetState(state), InputResult::Ok);
    // The buttons were pressed at (70, 80), away from the motion's (50, 60). That moves the cursor
    // but adds nothing to the movement, which stays 5.
    EXPECT_EQ(state.dx, 5);
    EXPECT_EQ(state.wheel, -240);
    EXPECT_EQ(state.buttons[1], kButtonDown);
    ASSERT_EQ(mouse->GetState(state), InputResult::Ok);
    // Movement is counted since the last read, so a second read with nothing fed between finds 0.
    EXPECT_EQ(state.dx, 0);
    EXPECT_EQ(mouse->CursorX(), 70);
    EXPECT_EQ(mouse->CursorY(), 80);
    mouse->SetCursorPosition(12, 34);
    EXPECT_EQ(mouse->CursorX(), 12);
}

// A 1920x1080 window showing a 1280x720 frame, its input system attached to it and its
// mouse acquired.
class LetterboxedMouse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(window.Create("Flimbs", {0, 0, 1920, 1080}));
        window.SetFrameSize(1280, 720);
        window.Show();
        MainWindow::Handlers handlers;
        system.AttachWindow(window, handlers);
        window.SetHandlers(handlers);
        // Makes acquiring independent of whether the desktop really gave this window the focus.
        system.SetForegroundTest([] { return true; });
        mouse = system.CreateMouse();
        ASSERT_EQ(mouse->Acquire(), InputResult::Ok);
    }
    void TearDown() override { window.Destroy(); }

    // Members are destroyed in reverse order, so the mouse goes before the system that created it,
    // and the system before the window it is attached to. Keep this order when adding members.
    MainWindow window;
    InputSystem system;
    std::unique_ptr<MouseDevice> mouse;
};

// A pointer that stays still while the picture moves under it (the window resized or moved,
// the frame given a new size) is found again where it now lands, with no movement reported.
TEST_F(LetterboxedMouse, TheCursorFollowsThePictureWhenTheFitChangesUnderAStillPointer)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 960;
    event.motion.y = 540;
    system.Feed(event);
    // The window shows the frame 1.5 times as large, so client column 960 is frame column 640.
    ASSERT_EQ(mouse->CursorX(), 640);
    MouseState state;
    // This read uses up the movement of the first motion, so the zero checked at the end can only
    // be about the changes of fit.
    ASSERT_EQ(mouse->GetState(state), InputResult::Ok);

    window.SetPlacement({0, 0, 1280, 720});
    window.PumpEvents();
    int width = 0, height = 0;
    window.GetClientSize(width, height);
    ASSERT_EQ(width, 1280);
    EXPECT_EQ(mouse->CursorX(), 960); // shown 1:1 now
    EXPECT_EQ(mouse->CursorY(), 540);

    window.SetFrameSize(640, 360); // shown twice as large
    EXPECT_EQ(mouse->CursorX(), 480);
    EXPECT_EQ(mouse->CursorY(), 270);

    // The rectangle is left, top, right, bottom, so the size stays 1280x720. The pointer stays at
    // (960, 540) on the desktop, which is now (860, 490) in the client area, and at twice the size
    // that is frame pixel (430, 245).
    window.SetPlacement({100, 50, 1380, 770}); // the window slides right and down
    event = {};
    event.type = SDL_WINDOWEVENT; // as a window manager says it (the headless driver does not)
    event.window.event = SDL_WINDOWEVENT_MOVED;
    event.window.windowID = window.Id();
    SDL_PushEvent(&event);
    window.PumpEvents();
    EXPECT_EQ(mouse->CursorX(), 430);
    EXPECT_EQ(mouse->CursorY(), 245);
    ASSERT_EQ(mouse->GetState(state), InputResult::Ok);
    EXPECT_EQ(state.dx, 0);
    EXPECT_EQ(state.dy, 0);
}

TEST(InputDevices, GameControllerButtonsAndDirections)
{
    InputSystem system;
    auto pad = system.CreatePad();
    EXPECT_FALSE(pad->IsAttached());
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr);
    SDL_Event event;
    SDL_PumpEvents();
    // The pad was created before the controller existed; it becomes attached when the system is
    // fed the event announcing the new device.
    while (SDL_PollEvent(&event))
        system.Feed(event);
    ASSERT_TRUE(pad->IsAttached());
    ASSERT_EQ(pad->Acquire(), InputResult::Ok);

    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    // Values set on a virtual joystick become events only when SDL next updates its joysticks,
    // which pumping does.
    SDL_PumpEvents();
    while (SDL_PollEvent(&event))
        system.Feed(event);

    const auto events = Drain(*pad);
    ASSERT_EQ(events.size(), 3u);
    // The axis comes first although it was set last, because SDL reports a virtual joystick's axes
    // before its buttons. The directional pad's left button arrives as the X axis at its negative
    // end, not as a button.
    EXPECT_EQ(events[0].code, kPadY);
    EXPECT_EQ(static_cast<int32_t>(events[0].value), kPadAxisMax);
    EXPECT_EQ(events[1].code, kPadButton0 + 1);
    EXPECT_EQ(events[1].value, kButtonDown);
    EXPECT_EQ(events[2].code, kPadX);
    EXPECT_EQ(static_cast<int32_t>(events[2].value), -kPadAxisMax);
    PadState state;
    ASSERT_EQ(pad->GetState(state), InputResult::Ok);
    EXPECT_EQ(state.buttons[1], kButtonDown);

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(index);
    SDL_PumpEvents();
    // The removal is also an event, so the pad stays attached until the queue has been fed to the
    // system.
    while (SDL_PollEvent(&event))
        system.Feed(event);
    EXPECT_FALSE(pad->IsAttached());
}

// The frame's place in a client area of another size or aspect: the largest rectangle of the
// frame's aspect, centred; client pixels map into it and back, clamped at its edges.
TEST(InputDevices, FrameFitsTheClientAreaWithItsAspectAndMapsBothWays)
{
    struct Case {
        int frameW, frameH, clientW, clientH;
        // The initialisers below begin with the frame size, followed by the four values named
        // here.
        FrameFit expected; // left, top, width, height
    };
    // For 1280x720 in 800x600 the width decides: 800 wide is 450 high, and the 150 rows left over
    // are split into 75 above and below. For 1024x768 in 1920x1080 the height decides: 1440 wide,
    // with 240 columns on each side. An empty client area gives the frame at its own size.
    const Case cases[] = {
        {1280, 720, 1280, 720, {1280, 720, 0, 0, 1280, 720}},
        {1280, 720, 1920, 1080, {1280, 720, 0, 0, 1920, 1080}},   // same aspect, scaled 1.5
        {1280, 720, 800, 600, {1280, 720, 0, 75, 800, 450}},      // bars above and below
        {1024, 768, 1920, 1080, {1024, 768, 240, 0, 1440, 1080}}, // bars left and right
        {1280, 720, 0, 0, {1280, 720, 0, 0, 1280, 720}},          // no client yet
    };
    for (const Case& c : cases) {
        const FrameFit fit = FitFrame(c.frameW, c.frameH, c.clientW, c.clientH);
        EXPECT_EQ(fit.left, c.expected.left) << c.clientW << "x" << c.clientH;
        EXPECT_EQ(fit.top, c.expected.top) << c.clientW << "x" << c.clientH;
        EXPECT_EQ(fit.width, c.expected.width) << c.clientW << "x" << c.clientH;
        EXPECT_EQ(fit.height, c.expected.height) << c.clientW << "x" << c.clientH;
    }
    const FrameFit fit = FitFrame(1024, 768, 1920, 1080);
    int x = 0, y = 0;
    fit.ClientToFrame(240, 0, x, y); // the picture's top-left pixel
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The picture covers client columns 240 to 1679. The last is 1439 columns in, and 1439 * 1024
    // / 1440 is 1023.3, so it lands on the last frame column.
    fit.ClientToFrame(1679, 1079, x, y); // its bottom-right one
    EXPECT_EQ(x, 1023);
    EXPECT_EQ(y, 767);
    fit.ClientToFrame(960, 540, x, y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
    fit.ClientToFrame(10, -40, x, y); // over the left bar, above the window
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    fit.ClientToFrame(1900, 2000, x, y);
    EXPECT_EQ(x, 1023);
    EXPECT_EQ(y, 767);
    // Every frame pixel comes back to itself through the client.
    for (int fx : {0, 1, 511, 1022, 1023})
        for (int fy : {0, 383, 767}) {
            int cx = 0, cy = 0;
            // The scale here is 1.40625, so the rounding matters. Frame column 1 begins 1.40625
            // client pixels into the picture; cut down to 1, it would map back to 0.71, which
            // truncates to column 0.
            fit.FrameToClient(fx, fy, cx, cy);
            fit.ClientToFrame(cx, cy, x, y);
            EXPECT_EQ(x, fx);
            EXPECT_EQ(y, fy);
        }
}

// The mouse of a window whose picture is letterboxed reports frame pixels: positions from
// the absolute pointer, movement as the change of that position.
TEST_F(LetterboxedMouse, MouseOfALetterboxedWindowReportsFramePixels)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = 960;
    event.motion.y = 540;
    event.motion.xrel = 30;
    event.motion.yrel = 0;
    system.Feed(event);
    EXPECT_EQ(mouse->CursorX(), 640);
    EXPECT_EQ(mouse->CursorY(), 360);
    MouseState state;
    ASSERT_EQ(mouse->GetState(state), InputResult::Ok);
    // The pointer came from client column 930, which is frame column 620, and went to 640. No
    // earlier position was fed, so the distance has to come from the event's relative movement.
    EXPECT_EQ(state.dx, 20); // 30 client pixels are 20 frame pixels
    event = {};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = 1919;
    event.button.y = 0;
    system.Feed(event);
    // A button event's position is scaled as well: 1919 / 1.5 is 1279.3, the frame's last column.
    EXPECT_EQ(mouse->CursorX(), 1279);
    EXPECT_EQ(mouse->CursorY(), 0);
}
