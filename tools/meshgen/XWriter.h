#pragma once
// Writes text .x files: UV spheres with texture coordinates by longitude and latitude, and
// the level marker pin with its spin.

#include <string>

namespace meshgen {

// A UV sphere of the given radius, poles on the model's y axis. A model point turned by
// pi/2 about x has world longitude atan2(-z, x) and latitude asin(y / r); u runs with the
// longitude from -180 (u = 0) to 180, v from the north pole (0) to the south pole (1).
std::string SphereFile(const std::string& name, float radius, int slices, int stacks, const std::string& texture);

// The marker of a level: a pin standing on +y, at most 0.08 tall, a stem and a head of two
// materials, spinning slowly about y.
std::string MarkerFile();

} // namespace meshgen
