// The one-line strip over a spell grid: the description of the spell under
// the cursor, its MP cost and the caster's MP left. The camp magic menu
// draws it; the battle's spell menu shows the same strip.
#pragma once

#include <cstdint>

inline constexpr int32_t SPELL_GRID_COLUMNS = 3;
inline constexpr int32_t SPELL_GRID_ROWS = 4;
inline constexpr int32_t SPELL_PAGE_CELLS = SPELL_GRID_COLUMNS * SPELL_GRID_ROWS;
inline constexpr int32_t SPELL_PAGE_COUNT = 2;
inline constexpr int32_t SPELL_CELL_COUNT = SPELL_PAGE_CELLS * SPELL_PAGE_COUNT;

// The cell of a grid position: page * 12 + column + 3 * row. Cells 0..15
// hold the spell of that id, the rest are empty.
int32_t spellGridCell(int32_t page, int32_t column, int32_t row);

// The strip's frame at (x, y) with its inside in the tint; for a cell that
// holds a spell, the description, the cost and `mp` beside it. The
// contents stand at fixed x.
void drawSpellInfo(float x, float y, int32_t page, int32_t column, int32_t row, int32_t mp,
                   uint32_t tint);
