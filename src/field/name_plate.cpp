/*
 * Draws a map's name by using the map number as the row of a table of rectangles on the interface
 * sheet, so the rows must stay in map order.
 */
#include "field/name_plate.h"

#include "field/map_data.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"

namespace {

// Left, top, right, bottom texels; a one-texel or empty rectangle shows
// nothing.
constexpr float NAME_PLATE_RECTS[MAP_COUNT][4] = {
    {0, 0, 1, 1},           {1340, 272, 1391, 292}, {1393, 272, 1444, 292},
    {1446, 272, 1497, 292}, {1358, 295, 1409, 315}, {0, 0, 1, 1},
    {1411, 296, 1462, 316}, {1465, 296, 1516, 316}, {1342, 318, 1393, 338},
    {1395, 319, 1446, 339}, {1448, 318, 1499, 338}, {1342, 341, 1393, 361},
    {1395, 341, 1446, 361}, {1448, 341, 1499, 361}, {0, 0, 1, 1},
    {1237, 367, 1308, 387}, {1311, 367, 1381, 387}, {1383, 367, 1495, 387},
    {1237, 390, 1348, 410}, {1079, 723, 1191, 743}, {1193, 723, 1305, 743},
    {1079, 745, 1191, 765}, {0, 0, 0, 0},
};

}  // namespace

void drawMapNamePlate(float x, float y, int32_t map) {
  if (map < 0 || map >= MAP_COUNT) return;
  // The rectangle also sets the drawn size: map 1 spans 1340 to 1391 and 272 to 292, a plate of 51
  // x 20. The white, opaque tint leaves the image's colours alone.
  drawImage(x, y, NAME_PLATE_RECTS[map], UI_SHEET_SIZE, UI_SHEET_SIZE, 0xFFFFFFFF, g_uiAtlas);
}
