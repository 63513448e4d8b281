// The image of a map's name on the interface sheet, shown in the field's
// top left corner and beside each save file.
#pragma once

#include <cstdint>

// The map's name image at its own size at (x, y); a map outside 0..22
// draws nothing, and maps without a name have an empty stand-in.
void drawMapNamePlate(float x, float y, int32_t map);
