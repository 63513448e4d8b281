#include "field/treasure_chest.h"

#include "core/task_slots.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "render/glyph_codes.h"
#include "render/message_window.h"
#include "sound/sound.h"
#include "state/inventory.h"
#include "state/party.h"

namespace {

// After the amount: "G found".
constexpr auto GOLD_FOUND_TEXT = glyphs::codesOf(U"Gてにいれた");
// After the item's name: "found" / "cannot be carried".
constexpr auto ITEM_FOUND_TEXT = glyphs::codesOf(U"をてにいれた");
constexpr auto ITEM_REFUSED_TEXT = glyphs::codesOf(U"はもてない");
constexpr auto INVENTORY_FULL_TEXT = glyphs::codesOf(U"もちものが　いっぱいで　はいりません。");

static_assert(GOLD_FOUND_TEXT.size() == 6 && ITEM_FOUND_TEXT.size() == 6 &&
              ITEM_REFUSED_TEXT.size() == 5 && INVENTORY_FULL_TEXT.size() == 19);

MessageWindowWork* openChestMessage() {
  return openMessageWindow(CHEST_MESSAGE_Y, MESSAGE_CLOSE_CHEST, MESSAGE_FRAME_BATTLE,
                           MESSAGE_TINT_TRANSLUCENT);
}

}  // namespace

ChestWork* createChestTask() {
  TaskSlot* slot = takeTaskSlot(SLOT_TREASURE_CHEST);
  if (!slot) return nullptr;
  startTask(slot, GROUP_TREASURE_CHEST, updateChest, drawChest);
  ChestWork* w = taskWork<ChestWork>(slot);
  *w = ChestWork{};
  w->alive = 1;
  w->state = chestOpenState;
  return w;
}

int isChestTaskLive() { return g_taskPool[SLOT_TREASURE_CHEST].inUse ? 1 : 0; }

void updateChest(TaskSlot* slot) { runStateTask<ChestWork>(slot); }

void drawChest(TaskSlot*) {}

void chestOpenState(ChestWork* work) {
  if (work->mode == CHEST_GOLD)
    takeChestGold(work);
  else
    takeChestItem(work);
}

void takeChestGold(ChestWork* work) {
  MessageWindowWork* window = openChestMessage();
  // Script numbers have at most six digits, so the amount fits an int32.
  const int32_t amount = static_cast<int32_t>(work->goldAmount > static_cast<uint32_t>(GOLD_MAX)
                                                  ? static_cast<uint32_t>(GOLD_MAX)
                                                  : work->goldAmount);
  GlyphLine line{};
  appendNumberGlyphs(&line, amount);
  appendGlyphs(&line, GOLD_FOUND_TEXT);
  queueMessageLine(window, line);
  addGold(amount);
  requestSound(SOUND_COIN, 0);
  finishChest(work);
  work->state = endChestTask;
}

void takeChestItem(ChestWork* work) {
  if (work->itemId >= ITEM_COUNT) {
    endChestTask(work);
    return;
  }
  MessageWindowWork* window = openChestMessage();
  GlyphLine line{};
  appendGlyphs(&line, g_itemTable[work->itemId].nameGlyphs);
  if (canAddItem(work->itemId, 1)) {
    appendGlyphs(&line, ITEM_FOUND_TEXT);
    queueMessageLine(window, line);
    addItem(work->itemId, 1);
    requestSound(SOUND_MAHOU2, 0);
    finishChest(work);
    return;
  }
  appendGlyphs(&line, ITEM_REFUSED_TEXT);
  queueMessageLine(window, line);
  queueMessageLine(window, INVENTORY_FULL_TEXT);
  // The chest stays untaken; the task ends once the window has closed, so
  // the script goes on and the chest can be opened again later.
  work->state = endChestTask;
}

void finishChest(ChestWork* work) {
  const int32_t cell = cellIndexOf(work->cellColumn, work->cellRow);
  if (cell >= 0 && g_cellAttr) g_cellAttr[cell] = CELL_FREE;
  // Tag 0 is every untagged task (the runner, the camera, the window).
  if (work->modelTag != 0) killTasksByTag(work->modelTag);
  if (work->flag < static_cast<uint32_t>(EVENT_FLAG_COUNT)) g_eventFlags[work->flag] = 1;
  work->alive = 0;
}

void endChestTask(ChestWork* work) { work->alive = 0; }
