#pragma once
// Shrinking an image by area averaging: each target pixel is the coverage-weighted mean of
// the source pixels under it (colour weighted by alpha, so transparent pixels lend no colour).
#include "platform/image/ImageCodec.h"

namespace platform::image {

// A target of width x height (each at least 1, at most the source's); false for an empty
// source or a bad size.
bool ShrinkAreaAverage(const Image& source, int width, int height, Image& out);

} // namespace platform::image
