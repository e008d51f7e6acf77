#pragma once
// Small maths helpers of the drawing code (views, the HUD, the editor). Not for the
// simulation, which keeps to app/SimMath.h.

// The tangent of x (radians), computed in double precision and rounded to float.
float TanF(float x);
