#pragma once
// The symbols of the editor's tool bar buttons and palette icons, drawn in the current
// source colour round (cx, cy) within radius r.
#include <string>

typedef struct _cairo cairo_t;

namespace artgen {

// False for a symbol name it does not know.
bool DrawIconSymbol(cairo_t* cr, const std::string& symbol, double cx, double cy, double r);

} // namespace artgen
