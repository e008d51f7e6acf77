#pragma once
// What the editor screen (editor/) adds to the level editor's model: the view and options
// when it opens, the options file when it closes, the drawing and the map input. The screen
// installs itself at start-up; without it the model opens and closes on its own (tests of
// the model, tools).
#include <cstdint>
#include <string>

class IInputDevice;
class MapEditor;
class Primitive;

class IEditorScreen {
public:
    virtual ~IEditorScreen() = default;
    // After the model has made its undo history.
    virtual void Opened(MapEditor& editor) = 0;
    // Before the model empties itself.
    virtual void Closing(MapEditor& editor) = 0;
    virtual void Draw(MapEditor& editor) = 0;
    // Null when the screen leaves the event to the editor's children.
    virtual Primitive* OnLeftButton(MapEditor& editor, int x, int y, int phase) = 0;
    virtual Primitive* OnRightButton(MapEditor& editor, int x, int y, int phase) = 0;
    virtual Primitive* OnWheel(MapEditor& editor, int delta) = 0;
    // Non-zero when the key was taken.
    virtual int OnKey(MapEditor& editor, int value, int code, bool shift, IInputDevice& device) = 0;
    // The cursor over the editor.
    virtual std::string CursorName(MapEditor& editor) = 0;
    // True while a drag, rubber band or pan keeps the mouse with the editor.
    virtual bool HoldsPointer(MapEditor& editor) = 0;
};

// The installed screen, or null.
void SetEditorScreen(IEditorScreen* screen);
IEditorScreen* InstalledEditorScreen();
