#pragma once
// A stand-in for the campaign's planet screen: an empty full-screen window named
// "PlanetInterface" that the planet's windows add their prompts and cutscenes to.
#include "gui/PrimContainer.h"

class PlanetInterfaceStandIn : public PrimContainer {
public:
    PlanetInterfaceStandIn()
    {
        SetName("PlanetInterface");
        containerFlags |= kContainerWindow;
        SetPosition(0.0f, 0.0f);
        SetSize(1000.0f, 1000.0f);
    }
};
