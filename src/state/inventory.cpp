#include "state/inventory.h"

InventorySlot g_inventory[INVENTORY_SIZE];

void resetInventory() {
  for (InventorySlot& s : g_inventory) s = {ITEM_NONE, 0};
  g_inventory[0] = {0, 4};
  g_inventory[1] = {2, 4};
  g_inventory[2] = {4, 1};
  g_inventory[3] = {5, 1};
}
