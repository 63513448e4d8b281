/*
 * Runs the people and creatures of the field as state machines in task slots: each update calls
 * the state function held in the character's work area and frees the slot once alive is 0. A
 * standing character alternates between npcStand and npcWaitTalkEnd; a wanderer goes from
 * npcWander through npcPickDirection to a move state and back. All of this rests on the shared
 * cell attributes, where a character marks its cell occupied and, when it sets off, reserves the
 * next one. Talking hands the character's tag to the field hooks as the event to start.
 */
#include "field/map_characters.h"

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "field/field_enemies.h"
#include "field/field_hooks.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "render/camera.h"
#include "render/primitives.h"
#include "render/resources.h"

namespace {

WalkerStateFn moveStateOf(int32_t heading) {
  switch (heading) {
    case 0: return npcMove0;
    case 90: return npcMove90;
    case 180: return npcMove180;
    default: return npcMove270;
  }
}

bool isMoveState(WalkerStateFn s) {
  return s == npcMove0 || s == npcMove90 || s == npcMove180 || s == npcMove270;
}

// The first 0.25 of a walk toward the heading; false when its cell is not
// enterable.
bool tryWalk(WalkerWork* w, int32_t heading) {
  // A refused step returns before state, heading and step count change, so the caller can try
  // another heading from the same standing.
  if (tryStep(&w->x, &w->z, heading, WALK_SPEED) != 0) return false;
  w->state = moveStateOf(heading);
  w->heading = heading;
  // The step just taken counts as part of the walk, so the step count must be set before this is
  // called.
  w->subStepsLeft -= 1;
  return true;
}

// A walk toward `heading`, else toward the side `pref` names (0: first, 1:
// second); a blocked side turns the preference over for the next attempt.
void tryWalkOrSide(WalkerWork* w, int32_t heading, int32_t* pref, int32_t firstSide,
                   int32_t secondSide) {
  if (tryWalk(w, heading)) return;
  // One side at most is tried per call. With heading 0 blocked and the preference at 0, 270 is
  // tried; if that fails too the preference becomes 1, and 90 is the side for the next blocked
  // attempt.
  if (*pref == 1) {
    if (!tryWalk(w, secondSide)) *pref = 0;
  } else {
    if (!tryWalk(w, firstSide)) *pref = 1;
  }
}

}  // namespace

MapCharacterHooks defaultMapCharacterHooks() { return MapCharacterHooks{npcNoBehaviour}; }

MapCharacterHooks g_mapCharacterHooks = defaultMapCharacterHooks();

int32_t cellOffsetFromLeader(float x, float z) {
  const WalkerWork* w = leaderWalker();
  if (!w) return 0;
  int32_t own = cellIndexAt(x, z), theirs = cellIndexAt(w->x, w->z);
  // Off the grid gives the same 0 as sharing the leader's cell, and callers take both as not
  // adjacent.
  if (own < 0 || theirs < 0) return 0;
  // On a map 20 cells wide, a character in cell 45 and a leader in cell 25 give 20, one whole row
  // apart.
  return own - theirs;
}

int isLeaderAdjacent(float x, float z) {
  int32_t d = cellOffsetFromLeader(x, z);
  // The test for 0 also keeps a map width of 0 from making equal cells count as neighbours.
  return d != 0 && (d == 1 || d == -1 || d == g_mapWidth || d == -g_mapWidth) ? 1 : 0;
}

WalkerWork* spawnMapCharacter(float x, float y, float z, float angle, int32_t modelId,
                              int32_t tag, int32_t kind) {
  TaskSlot* slot = takeFreeTaskSlot(SLOT_MAP_OBJECT_FIRST, SLOT_MAP_OBJECT_END);
  if (!slot) return nullptr;
  startTask(slot, GROUP_MAP_CHARACTER, updateMapCharacter, drawMapCharacter);
  slot->tag = static_cast<uint32_t>(tag);
  WalkerWork* w = taskWork<WalkerWork>(slot);
  w->alive = 1;
  w->modelId = modelId;
  w->heading = wholeHeading(angle);
  w->facing = angle;
  // Talking changes facing only; this copy is what the character turns back to afterwards.
  w->savedFacing = angle;
  w->speed = WALK_SPEED;
  w->tag = tag;
  w->x = x;
  w->y = y;
  w->z = z;
  markStepStart(w);
  w->sideStepX = 0;
  w->sideStepZ = 0;
  w->timer = 0;
  w->subStepsLeft = 0;
  setNpcBehaviour(w, kind);
  return w;
}

int spawnNpc(float x, float y, float z, float angle, int32_t modelId, int32_t tag, int32_t kind) {
  return spawnMapCharacter(x, y, z, angle, modelId, tag, kind) ? 1 : 0;
}

void setNpcBehaviour(WalkerWork* work, int32_t kind) {
  switch (kind) {
    case NPC_STANDING: work->state = npcStand; break;
    case NPC_WANDERING: work->state = npcWander; break;
    // The hook is read at this moment, so filling it in later does not change characters that
    // already have their state.
    case NPC_FIELD_ENEMY: work->state = g_mapCharacterHooks.fieldEnemyWander; break;
    default: work->state = npcNoBehaviour; break;
  }
}

void updateMapCharacter(TaskSlot* slot) {
  WalkerWork* w = taskWork<WalkerWork>(slot);
  markStepStart(w);
  if (w->state) w->state(w);
  if (w->alive == 0) {
    // The state function may have cleared alive. The cell is given back along with the slot, or it
    // would stay blocked with nobody on it.
    slot->inUse = 0;
    setCellAttr(w->x, w->z, CELL_FREE);
  }
}

void drawMapCharacter(TaskSlot* slot) {
  WalkerWork* w = taskWork<WalkerWork>(slot);
  // A lurking field enemy stays unseen.
  if (!isSphereInView(w->x, w->y, w->z, NPC_VIEW_RADIUS) || isLurking(w)) return;
  platform::Matrix world;
  buildWorldMatrix(&world, platform::Vec3{w->x, w->y, w->z}, &w->facing);
  // A model id the data set does not hold draws nothing; the character
  // still stands and talks.
  if (w->modelId < 0 || w->modelId >= MESH_COUNT) return;
  drawMesh(&g_meshes[w->modelId], world);
}

// Heading 0 looks toward the next column, 180 the previous, 90 the previous row and 270 the next.
// An offset of 1 puts the character one column past the leader, so it looks back along 180 while
// the leader looks along 0.
void faceLeaderAndNpc(WalkerWork* work) {
  WalkerWork* leader = leaderWalker();
  if (!leader) return;
  int32_t d = cellOffsetFromLeader(work->x, work->z);
  if (d == 0) return;
  if (d == 1) {
    work->facing = 180.0f;
    leader->facing = 0.0f;
  } else if (d == -1) {
    work->facing = 0.0f;
    leader->facing = 180.0f;
  } else if (d == g_mapWidth) {
    work->facing = 90.0f;
    leader->facing = 270.0f;
  } else if (d == -g_mapWidth) {
    work->facing = 270.0f;
    leader->facing = 90.0f;
  }
}

void npcTalk(WalkerWork* work, WalkerStateFn next) {
  if (!confirmKeyPressed()) return;
  faceLeaderAndNpc(work);
  // Refused or not, the character waits until the leader has left its side.
  g_fieldHooks.startEvent(work->tag);
  work->state = next;
  work->timer = 0;
}

void npcStand(WalkerWork* work) {
  // Marked again on every update, so the cell stays closed even if something else has set it free
  // in between.
  setCellAttr(work->x, work->z, CELL_OCCUPIED);
  if (isLeaderAdjacent(work->x, work->z)) npcTalk(work, npcWaitTalkEnd);
}

void npcWaitTalkEnd(WalkerWork* work) {
  setCellAttr(work->x, work->z, CELL_OCCUPIED);
  // No key is read while the leader stays, so one conversation cannot start again until the leader
  // steps away and returns.
  if (isLeaderAdjacent(work->x, work->z)) return;
  work->state = npcStand;
  work->facing = work->savedFacing;
}

void npcWander(WalkerWork* work) {
  // A character placed from a record starts mid-walk (8 sub-steps left):
  // until that walk ends it neither occupies its cell nor talks.
  if (work->subStepsLeft < 1) {
    // The snap comes before the mark and the neighbour test because both work from the cell under
    // x and z.
    work->subStepsLeft = 0;
    snapWalkerToMapCell(work);
    markStepStart(work);
    setCellAttr(work->x, work->z, CELL_OCCUPIED);
    if (isLeaderAdjacent(work->x, work->z)) {
      // It does not walk off while the leader stands beside it.
      npcTalk(work, npcWanderWaitTalkEnd);
      // The pause starts over as long as the leader is near, so a full 200 updates pass after it
      // leaves before the next walk.
      work->timer = 0;
      return;
    }
  }
  work->timer += 1;
  if (work->timer >= NPC_STAND_FRAMES) {
    work->timer = 0;
    work->state = npcPickDirection;
  }
}

// Rolls a heading and tries to set off. If heading and side are both blocked the state stays here,
// so the next update rolls again without a new pause.
void npcPickDirection(WalkerWork* work) {
  if (work->subStepsLeft < 1) {
    snapWalkerToMapCell(work);
    markStepStart(work);
  }
  int r = randomBelow(4);
  setStepCount(work);
  switch (r) {
    case 0:
      // The roll is remembered for its axis and becomes the side preference when a later walk
      // along the other axis is blocked: 0 here makes 90 and 270 give way toward 0, while 1 makes
      // them give way toward 180.
      work->sideStepX = 0;
      npcTryWalk0(work);
      break;
    case 1:
      work->sideStepX = 1;
      npcTryWalk180(work);
      break;
    case 2:
      work->sideStepZ = 0;
      npcTryWalk270(work);
      break;
    default:
      work->sideStepZ = 1;
      npcTryWalk90(work);
      break;
  }
  npcReserveCell(work);
}

void npcTryWalk0(WalkerWork* work) { tryWalkOrSide(work, 0, &work->sideStepZ, 270, 90); }
void npcTryWalk180(WalkerWork* work) { tryWalkOrSide(work, 180, &work->sideStepZ, 270, 90); }
void npcTryWalk90(WalkerWork* work) { tryWalkOrSide(work, 90, &work->sideStepX, 0, 180); }
void npcTryWalk270(WalkerWork* work) { tryWalkOrSide(work, 270, &work->sideStepX, 0, 180); }

void npcMove0(WalkerWork* work) { npcStep(work, 0); }
void npcMove90(WalkerWork* work) { npcStep(work, 90); }
void npcMove180(WalkerWork* work) { npcStep(work, 180); }
void npcMove270(WalkerWork* work) { npcStep(work, 270); }

void npcStep(WalkerWork* work, int32_t heading) {
  stepAlongHeading(&work->x, &work->z, work->x, work->z, static_cast<float>(heading), WALK_SPEED);
  work->facing = static_cast<float>(heading);
  work->savedFacing = static_cast<float>(heading);
  work->subStepsLeft -= 1;
  // The last sub-step hands over to npcWander, whose next update snaps the position to the cell
  // and marks it.
  if (work->subStepsLeft < 1) {
    work->subStepsLeft = 0;
    work->state = npcWander;
    work->timer = 0;
    markStepStart(work);
  }
}

void npcReserveCell(WalkerWork* work) {
  // After a blocked attempt the state is still npcPickDirection, and the character keeps the cell
  // it stands on.
  if (!isMoveState(work->state)) return;
  float ax, az;
  polarOffset(&ax, &az, work->x, work->z, static_cast<float>(work->heading), CELL_SIZE);
  setCellAttr(ax, az, CELL_OCCUPIED);
  setCellAttr(work->x, work->z, CELL_FREE);
}

// The cell is not marked here; the mark npcWander made before the talk still holds.
void npcWanderWaitTalkEnd(WalkerWork* work) {
  if (isLeaderAdjacent(work->x, work->z)) return;
  work->state = npcWander;
  work->facing = work->savedFacing;
}

// A character in this state keeps its slot and is drawn, but it neither occupies its cell nor
// answers the leader.
void npcNoBehaviour(WalkerWork*) {}
