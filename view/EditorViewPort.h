#pragma once
// The level editor's view: the wheel always zooms, and zoom requests stay within
// [200, 1.25 x the coarse zoom that shows the whole landscape]. Outside the developer's
// Ctrl override the view may reach past the landscape's edges.
#include "view/InteractiveVP.h"

class EditorViewPort : public InteractiveVP {
public:
    EditorViewPort();
    ~EditorViewPort() override;

    Primitive* OnWheel(int delta) override;
    void SetZoom(float zoom, int duration) override;
    // Page Up and Page Down zoom only while this is set; otherwise the editor has them.
    int OnKey(int value, int code, bool shift, IInputDevice& device) override;

    bool pageKeysZoom = true;
};
