// The boat: with the boat item in the inventory, the leader walking against
// water places a boat on the water cell ahead; the four walkers walk onto
// it one after another and it then sails cell by cell over water under the
// arrow keys, carrying them. Steering toward free land lands the party there
// and the boat is gone. While it runs the walkers are idle: no encounters,
// no step counting, no trail.
#pragma once

#include <cstdint>

struct TaskSlot;

inline constexpr uint32_t BOAT_ITEM_ID = 26;
inline constexpr int32_t BOAT_TILE = 12;
inline constexpr float BOAT_HALF_SIZE = 1.4f;
inline constexpr float BOAT_SPEED = 0.25f;
inline constexpr int32_t BOAT_SUB_STEPS = 8;

struct BoatWork;
using BoatStateFn = void (*)(BoatWork*);

struct BoatWork {
  uint32_t alive;  // 1 while the boat exists
  float x, y, z;
  int32_t heading;  // 0, 90, 180 or 270
  int32_t tile;     // tile texture drawn for the boat
  int32_t subStepsLeft;
  BoatStateFn state;
};

// What the boat calls in the menus above the field; the default opens
// nothing and answers 0.
struct BoatHooks {
  // 1 when the field menu, without saving, opened on this frame's Shift.
  int (*openFieldMenuOnKeyNoSave)();
};
extern BoatHooks g_boatHooks;
BoatHooks defaultBoatHooks();
// Resets the boat's hooks and puts boarding into the walkers' hooks.
void registerBoatHooks();

// 1 when some inventory slot holds the boat item.
int hasBoatItem();
// From the leader's walk against water: idles the walkers, frees the
// leader's cell and places the boat 2.0 ahead along the heading.
void boardBoat(float x, float y, float z, float heading);
// 1 when the boat task started in its slot, 0 when that slot is taken.
int createBoat(float x, float y, float z, int32_t heading, int32_t tile);
void updateBoat(TaskSlot* slot);
void drawBoat(TaskSlot* slot);

// Boat states.
void waitBoarding(BoatWork* boat);
void sailBoat(BoatWork* boat);
void boatStepRight(BoatWork* boat);
void boatStepLeft(BoatWork* boat);
void boatStepDown(BoatWork* boat);
void boatStepUp(BoatWork* boat);
void disembark(BoatWork* boat);

// The walkers in slots 0..3 whose step is done and who stand on the cell of
// the point.
int countMembersOnBoatCell(float x, float z);
// Every walker onto the point, turned toward the heading.
void placeMembersOnBoat(float x, float z, int32_t heading);
