/*
 * Wraps the standard double tangent for callers that work in float.
 */
#include "media/ViewMath.h"

#include <cmath>

float TanF(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }
