/*
 * Turns the running play-through into a flat byte image and back. Saving runs captureSaveGame,
 * then encodeSaveGame, then one whole-file write. Loading reads and decodes into a local SaveGame
 * and checks it completely, and only after that clears the task pool, overwrites the globals and
 * rebuilds the field. Nothing in the bytes marks where a field starts, so the writing and reading
 * helpers must handle the same fields in the same order.
 */
#include "frontend/save_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/task_pool.h"
#include "core/task_slots.h"
#include "field/field_view.h"
#include "field/map_data.h"
#include "frontend/save_walkers.h"
#include "frontend/title.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "render/camera.h"
#include "sound/sound.h"

namespace {

// Positions far beyond any map are as good as damaged; the bound keeps
// every later conversion of them to whole cells in range.
constexpr float WALKER_COORD_LIMIT = 1.0e6f;

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  // The old size is kept as an offset, not a pointer, because the resize may move the buffer.
  const size_t at = out.size();
  out.resize(at + 4);
  platform::storeU32(out.data() + at, v);
}
void putI32(std::vector<uint8_t>& out, int32_t v) { putU32(out, static_cast<uint32_t>(v)); }
void putF32(std::vector<uint8_t>& out, float v) {
  uint32_t u;
  // Copies the bits instead of converting the value: 1.0f goes out as 0x3F800000.
  std::memcpy(&u, &v, 4);
  putU32(out, u);
}
void putU16(std::vector<uint8_t>& out, uint16_t v) {
  // Low byte first, so 0x3042 is written as 42 30.
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void putRect(std::vector<uint8_t>& out, const TexelRect& r) {
  putF32(out, r.left);
  putF32(out, r.top);
  putF32(out, r.right);
  putF32(out, r.bottom);
}
// The chain stops at the first read that fails, leaving the later edges as they were.
bool getRect(platform::ByteReader& in, TexelRect& r) {
  return in.f32(r.left) && in.f32(r.top) && in.f32(r.right) && in.f32(r.bottom);
}

// Two flag words and a 240-byte record give 248 bytes an entry.
void writeRosterEntry(std::vector<uint8_t>& out, const RosterEntry& e) {
  putU32(out, e.inUse);
  putU32(out, e.chosen);
  writeCharacterRecord(out, e.record);
}
bool readRosterEntry(platform::ByteReader& in, RosterEntry& e) {
  return in.u32(e.inUse) && in.u32(e.chosen) && readCharacterRecord(in, e.record);
}

bool isUsablePosition(const SavedWalker& w) {
  // The isfinite test is needed beside the limit: a NaN compares false with any bound and would
  // otherwise pass.
  for (float v : {w.x, w.y, w.z, w.facing})
    if (!std::isfinite(v) || std::fabs(v) > WALKER_COORD_LIMIT) return false;
  return true;
}

bool isFlag(uint32_t v) { return v <= 1; }

// Everything but the sizes, which decoding has already checked.
bool isUsableSaveGame(const SaveGame& g) {
  if (g.map < 0 || g.map >= MAP_COUNT) return false;
  if (g.gold < 0 || g.gold > GOLD_MAX) return false;
  // Party members are characters of the player's side, each at most once:
  // the battle writes a unit back onto the member with its id.
  for (int32_t i = 0; i < g.partyCount; ++i) {
    // The id bound and the side are tested apart from the record's own invariants, because a valid
    // record may also describe a monster.
    if (!isValidCharacterRecord(g.party[i]) || g.party[i].id >= CHARACTER_COUNT ||
        g.party[i].side != SIDE_PARTY)
      return false;
    // Comparing with earlier members only is enough to meet each pair once: member 2 is held
    // against 0 and 1.
    for (int32_t j = 0; j < i; ++j)
      if (g.party[j].id == g.party[i].id) return false;
  }
  // The height is checked too, although a load puts the walkers at WALKER_GROUND_Y.
  for (const SavedWalker& w : g.walkers)
    if (!isUsablePosition(w)) return false;
  for (uint32_t flag : g.eventFlags)
    if (!isFlag(flag)) return false;
  for (const InventorySlot& slot : g.inventory)
    if (!isValidInventorySlot(slot)) return false;
  int32_t used = 0;
  for (int32_t i = 0; i < ROSTER_MAX; ++i) {
    const RosterEntry& e = g.roster[i];
    if (!isFlag(e.inUse) || !isFlag(e.chosen)) return false;
    // The record of an unused entry is not examined, so stale contents there do not spoil a file;
    // its two flags still have to be 0 or 1.
    if (!e.inUse) continue;
    // The battle writes a monster back into the entry its record names; a
    // captured monster is a record of the monster table.
    if (e.record.rosterIndex != static_cast<uint32_t>(i) || !isValidCharacterRecord(e.record) ||
        e.record.id >= MONSTER_COUNT)
      return false;
    ++used;
  }
  // Equality also bounds the stored count, since used can only lie in 0..ROSTER_MAX.
  return g.rosterCount == used;
}

// The walker's entry from its slot's work area; a slot without a live
// walker repeats the entry before it, so every entry stays a real point.
void captureWalkers(SavedWalker walkers[WALKER_COUNT]) {
  // The starting value serves entries with no live walker before them. With walkers only in the
  // first two slots, entries 2 and 3 repeat entry 1; with none, all four are the origin at ground
  // height.
  SavedWalker previous{0.0f, WALKER_GROUND_Y, 0.0f, 0.0f};
  for (int i = 0; i < WALKER_COUNT; ++i) {
    TaskSlot* slot = g_taskPool ? &g_taskPool[SLOT_PARTY_WALKER_FIRST + i] : nullptr;
    // The group is tested before the work area is read as WalkerWork, since a slot in use by
    // another kind of task holds a different layout.
    if (slot && slot->inUse && slot->group == GROUP_PARTY_WALKER) {
      const WalkerWork* w = taskWork<WalkerWork>(slot);
      previous = {w->x, w->y, w->z, w->facing};
    }
    walkers[i] = previous;
  }
}

float cameraEyeHeight() {
  TaskSlot* slot = g_taskPool ? findTaskOfGroup(GROUP_CAMERA) : nullptr;
  return slot ? taskWork<CameraWork>(slot)->eyeHeight : SAVE_CAMERA_HEIGHT;
}

// Expects a game that passed isUsableSaveGame, as nothing is checked again here. leaderLevel and
// cameraHeight are not applied: the level is already in the first party record, and
// tryLoadSaveFile gives the camera a fixed height.
void applySaveGame(const SaveGame& g) {
  g_currentMap = g.map;
  g_gold = g.gold;
  g_partyCount = g.partyCount;
  // Has to come before the copy loop, which fills only the first partyCount rows.
  clearParty();
  for (int32_t i = 0; i < g.partyCount; ++i) copyCharacterRecord(g_partyTable[i], g.party[i]);
  std::memcpy(g_eventFlags, g.eventFlags, sizeof g_eventFlags);
  std::memcpy(g_inventory, g.inventory, sizeof g_inventory);
  g_rosterCount = g.rosterCount;
  std::memcpy(g_monsterRoster, g.roster, sizeof g_monsterRoster);
}

// After the tasks are gone: the field could not be built, so the
// play-through ends at the title.
LoadResult abandonLoad() {
  returnToTitle();
  return LOAD_BROKEN;
}

}  // namespace

void saveFileName(int32_t n, char name[SAVE_NAME_SIZE]) {
  std::memset(name, 0, SAVE_NAME_SIZE);
  std::snprintf(name, SAVE_NAME_SIZE, "save%d.dat", static_cast<int>(n));
}

// Writes field by field, not as one struct copy, so the order of these statements is the file
// format. Any change here needs the same change in readCharacterRecord and breaks existing files.
void writeCharacterRecord(std::vector<uint8_t>& out, const CharacterRecord& r) {
  // Bytes 0..135: 34 words.
  for (uint32_t v : {r.id, static_cast<uint32_t>(r.level), r.modelId, r.side, r.classId,
                     r.equipMask, r.status})
    putU32(out, v);
  for (int32_t v : {r.hp, r.hpMax, r.mp, r.mpMax}) putI32(out, v);
  for (float v : {r.attack, r.defence, r.spellAttack, r.spellDefence, r.moveValue, r.growthValue,
                  r.meleeHitValue, r.spellHitValue, r.spareStat})
    putF32(out, v);
  putU32(out, r.weaponId);
  putU32(out, r.armourId);
  putRect(out, r.portraitRect);
  putRect(out, r.nameLabelRect);
  // Written out like any other field: the 30 words before them and these make up the 34, and
  // dropping them would shift the names and everything after.
  for (uint32_t v : r.reserved) putU32(out, v);
  // 136..175 the glyph name, 176..223 the text name.
  for (uint32_t v : r.nameGlyphs) putU32(out, v);
  for (char16_t c : r.nameText) putU16(out, static_cast<uint16_t>(c));
  // 224..239.
  putU32(out, r.gold);
  putI32(out, r.experience);
  putU32(out, r.behaviourKind);
  putU32(out, r.rosterIndex);
}

bool readCharacterRecord(platform::ByteReader& in, CharacterRecord& r) {
  bool ok = in.u32(r.id) && in.i32(r.level) && in.u32(r.modelId) && in.u32(r.side) &&
            in.u32(r.classId) && in.u32(r.equipMask) && in.u32(r.status) && in.i32(r.hp) &&
            in.i32(r.hpMax) && in.i32(r.mp) && in.i32(r.mpMax);
  // The list holds addresses because a list of the floats themselves would be copies, and the
  // values read would be lost.
  for (float* v : {&r.attack, &r.defence, &r.spellAttack, &r.spellDefence, &r.moveValue,
                   &r.growthValue, &r.meleeHitValue, &r.spellHitValue, &r.spareStat})
    ok = ok && in.f32(*v);
  ok = ok && in.u32(r.weaponId) && in.u32(r.armourId) && getRect(in, r.portraitRect) &&
       getRect(in, r.nameLabelRect);
  for (uint32_t& v : r.reserved) ok = ok && in.u32(v);
  for (uint32_t& v : r.nameGlyphs) ok = ok && in.u32(v);
  for (char16_t& c : r.nameText) {
    // Starting from 0 means that once a read has failed, the rest of the name becomes zeros.
    uint16_t u = 0;
    ok = ok && in.u16(u);
    c = static_cast<char16_t>(u);
  }
  return ok && in.u32(r.gold) && in.i32(r.experience) && in.u32(r.behaviourKind) &&
         in.u32(r.rosterIndex);
}

std::vector<uint8_t> encodeSaveGame(const SaveGame& g) {
  // The clamped count is used for the stored number, the record loop and the reserved size alike,
  // so they agree: a count of 7 is written as 4 with four records.
  const int32_t count = g.partyCount < 0 ? 0 : g.partyCount > PARTY_MAX ? PARTY_MAX : g.partyCount;
  std::vector<uint8_t> out;
  // Two members, for example, need 25928 + 2 * 240 = 26408 bytes.
  out.reserve(saveFileSize(count));
  putI32(out, g.map);
  putI32(out, g.leaderLevel);
  putI32(out, g.gold);
  putI32(out, count);
  for (int32_t i = 0; i < count; ++i) writeCharacterRecord(out, g.party[i]);
  for (const SavedWalker& w : g.walkers)
    for (float v : {w.x, w.y, w.z, w.facing}) putF32(out, v);
  putF32(out, g.cameraHeight);
  for (uint32_t flag : g.eventFlags) putU32(out, flag);
  for (const InventorySlot& slot : g.inventory) {
    putU32(out, slot.itemId);
    putI32(out, slot.count);
  }
  putI32(out, g.rosterCount);
  for (int copy = 0; copy < SAVE_ROSTER_COPIES; ++copy)
    for (const RosterEntry& e : g.roster) writeRosterEntry(out, e);
  return out;
}

bool decodeSaveGame(const uint8_t* data, size_t size, SaveGame& g) {
  // Party rows beyond the stored count are never read from the file, so this is what makes them
  // zero.
  std::memset(static_cast<void*>(&g), 0, sizeof g);
  platform::ByteReader in(data, size);
  // Read as unsigned so that one comparison covers both ends: a stored -1 becomes 4294967295 and
  // is refused as too large.
  uint32_t count = 0;
  if (!in.i32(g.map) || !in.i32(g.leaderLevel) || !in.i32(g.gold) || !in.u32(count)) return false;
  // The party table holds four; the size must be exactly what N asks for.
  if (count > static_cast<uint32_t>(PARTY_MAX)) return false;
  g.partyCount = static_cast<int32_t>(count);
  // Must follow the count check, which keeps the size formula in range. Four members ask for
  // exactly 26888 bytes; one byte more or less is refused.
  if (size != saveFileSize(g.partyCount)) return false;
  bool ok = true;
  for (int32_t i = 0; i < g.partyCount; ++i) ok = ok && readCharacterRecord(in, g.party[i]);
  for (SavedWalker& w : g.walkers)
    ok = ok && in.f32(w.x) && in.f32(w.y) && in.f32(w.z) && in.f32(w.facing);
  // Read only to stay in step with the layout; no range check is made on it.
  ok = ok && in.f32(g.cameraHeight);
  for (uint32_t& flag : g.eventFlags) ok = ok && in.u32(flag);
  for (InventorySlot& slot : g.inventory) ok = ok && in.u32(slot.itemId) && in.i32(slot.count);
  ok = ok && in.i32(g.rosterCount);
  // Ten copies of the roster, one over the other: the last one stays.
  for (int copy = 0; copy < SAVE_ROSTER_COPIES; ++copy)
    for (RosterEntry& e : g.roster) ok = ok && readRosterEntry(in, e);
  // The value checks come last in the chain, so they see only a fully decoded game.
  return ok && in.remaining() == 0 && isUsableSaveGame(g);
}

void captureSaveGame(SaveGame& g) {
  std::memset(static_cast<void*>(&g), 0, sizeof g);
  g.map = g_currentMap;
  g.leaderLevel = g_partyTable[0].level;
  g.gold = g_gold;
  g.partyCount = g_partyCount;
  // Copies all PARTY_MAX rows whatever the count; encodeSaveGame then writes just the first
  // partyCount.
  for (int32_t i = 0; i < PARTY_MAX; ++i) copyCharacterRecord(g.party[i], g_partyTable[i]);
  captureWalkers(g.walkers);
  g.cameraHeight = cameraEyeHeight();
  std::memcpy(g.eventFlags, g_eventFlags, sizeof g.eventFlags);
  std::memcpy(g.inventory, g_inventory, sizeof g.inventory);
  g.rosterCount = g_rosterCount;
  std::memcpy(g.roster, g_monsterRoster, sizeof g.roster);
}

int writeSaveFile(int32_t n) {
  if (n < 0 || n >= SAVE_FILE_COUNT) return 0;
  platform::Files* files = platform::g_platform.files;
  if (!files) return 0;
  SaveGame game;
  captureSaveGame(game);
  const std::vector<uint8_t> bytes = encodeSaveGame(game);
  char name[SAVE_NAME_SIZE];
  saveFileName(n, name);
  return files->writeWholeFile(name, bytes.data(), bytes.size()) ? 1 : 0;
}

// Touches nothing but `out`, so it can be used to look at a file while a game runs.
bool readSaveFile(int32_t n, SaveGame& out) {
  if (n < 0 || n >= SAVE_FILE_COUNT) return false;
  platform::Files* files = platform::g_platform.files;
  if (!files) return false;
  char name[SAVE_NAME_SIZE];
  saveFileName(n, name);
  std::vector<uint8_t> bytes;
  if (!files->readWholeFile(name, bytes)) return false;
  // The order matters: the walker check uses the map index and turns positions into cells, and
  // decodeSaveGame has already bounded both.
  return decodeSaveGame(bytes.data(), bytes.size(), out) && savedWalkersStandOnTheirMap(out);
}

int recreatePartyWalkers(const float x[WALKER_COUNT], const float z[WALKER_COUNT],
                         const float facing[WALKER_COUNT]) {
  WalkerWork* ahead = nullptr;
  for (int32_t i = 0; i < WALKER_COUNT; ++i) {
    // Each walker is handed the one made just before it, so the first gets null and has nobody to
    // follow.
    ahead = spawnPartyWalker(x[i], WALKER_GROUND_Y, z[i], facing[i], i, SPAWN_WALK,
                             WALKER_TAG_FIRST + i, ahead);
    // Walkers already made are left in the pool; tryLoadSaveFile then goes through returnToTitle,
    // which frees them.
    if (!ahead) return 0;
  }
  return 1;
}

LoadResult tryLoadSaveFile(int32_t n) {
  SaveGame game;
  // The last exit that leaves the current game intact. From the next line on a failure can only
  // end at the title, with the file's values already in the globals.
  if (!readSaveFile(n, game)) return LOAD_REFUSED;
  killAllTasks();
  clearTaskPool();
  applySaveGame(game);
  float x[WALKER_COUNT], z[WALKER_COUNT], facing[WALKER_COUNT];
  for (int i = 0; i < WALKER_COUNT; ++i) {
    // Only x, z and facing are taken over; the saved height is dropped.
    x[i] = game.walkers[i].x;
    z[i] = game.walkers[i].z;
    facing[i] = game.walkers[i].facing;
  }
  // Set before loadMap, so a value the map brings replaces it.
  g_encounterCountdown = LOAD_ENCOUNTER_COUNTDOWN;
  if (!recreatePartyWalkers(x, z, facing)) return abandonLoad();
  clearMapBuffers();
  // A map that cannot be loaded has shown its message; the field is built
  // all the same.
  loadMap(g_currentMap);
  if (!createFieldViewTask()) return abandonLoad();
  // Starts at the first walker's point, the one cameraFollowLeader is meant to track, and at the
  // constant height instead of the file's.
  if (!createCamera(x[0], WALKER_GROUND_Y, z[0], 270.0f, SAVE_CAMERA_HEIGHT, cameraFollowLeader))
    return abandonLoad();
  // Reached only when the walkers, the field view and the camera all exist.
  g_saveAllowed = 1;
  playMusic(MUSIC_FIELD);
  return LOAD_DONE;
}

// Folds LOAD_REFUSED and LOAD_BROKEN into 0. A caller that must know whether the old game is still
// there needs tryLoadSaveFile.
int loadSaveFile(int32_t n) { return tryLoadSaveFile(n) == LOAD_DONE ? 1 : 0; }
