/*
 * Pins the save file down byte by byte, then checks that loading brings a play-through back and
 * that a bad file leaves the running game as it was. The tests fill the global game state, or take
 * a valid file and alter it, write it under one of the numbers 0 to 4 and read it back. Party,
 * gold, map and walkers are globals shared with the helpers, so marker values such as 77 gold are
 * set after the helper calls that would overwrite them.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "frontend/save_file.h"
#include "frontend/title.h"
#include "platform/platform.h"
#include "platform/byte_reader.h"
#include "save_test_util.h"

namespace {

using frontendtest::intervalOfMap;
using frontendtest::widthOfMap;
using platform::loadU32;

class SaveFile : public frontendtest::SaveGameTest {
 protected:
  // A read that fails is recorded with EXPECT and gives an empty vector, because ASSERT can only
  // be used in a function returning void. Callers that index into the bytes check the size first
  // or rely on a write that has just succeeded.
  std::vector<uint8_t> fileBytes(const char* name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(platform::g_platform.files->readWholeFile(name, bytes)) << name;
    return bytes;
  }
};

// The bits are copied, not converted: the word 0x40F00000 comes back as 7.5, where a cast of its
// value would give about 1.09 billion.
float loadF32(const uint8_t* p) {
  const uint32_t u = loadU32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// The comparison with the bytes in memory also shows that the struct has no padding and no field
// out of order. A field added to CharacterRecord changes the 240 and with it every offset behind
// the party in the file.
TEST(SaveLayout, ARecordIsItsFieldsInOrderAndTheFileSizeFollowsThePartyCount) {
  // The 240 bytes of a record in field order are its bytes in memory on a
  // little-endian machine.
  for (const CharacterRecord& r : g_builtinRecords) {
    std::vector<uint8_t> bytes;
    writeCharacterRecord(bytes, r);
    ASSERT_EQ(bytes.size(), 240u);
    EXPECT_EQ(std::memcmp(bytes.data(), &r, 240), 0) << r.id;
    // Starts zeroed, so a field the reader skipped would differ from the source wherever the
    // source is not zero.
    CharacterRecord back{};
    platform::ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(readCharacterRecord(in, back));
    EXPECT_EQ(std::memcmp(&back, &r, 240), 0);
  }
  // Without members the size is 16 header bytes plus a fixed 25912: 64 for the walkers, 4 for the
  // camera, 400 for the flags, 640 for the inventory, 4 for the roster count and 24800 for the
  // rosters. Each member adds 240, so two give 25928 + 480 = 26408.
  EXPECT_EQ(saveFileSize(0), 25928u);
  EXPECT_EQ(saveFileSize(2), 26408u);
  EXPECT_EQ(saveFileSize(4), 26888u);
}

TEST_F(SaveFile, EveryFieldLiesAtItsOffset) {
  buildField(3, 2, 2);
  fillPlayThrough();
  // buildField puts everyone at ground height and turns walker 2 to 2 * 90 = 180 degrees. These
  // two values match no other walker's, so a swapped walker or field shows up.
  walker(1)->y = 7.5f;
  walker(2)->facing = 135.0f;
  g_currentMap = 3;
  ASSERT_EQ(writeSaveFile(4), 1);
  const std::vector<uint8_t> f = fileBytes("save4.dat");
  ASSERT_EQ(f.size(), saveFileSize(2));
  // Start of the part behind the party records, which moves with the party count. The offsets
  // below that use b hold for two members only.
  const size_t b = 16 + 240 * 2;
  ASSERT_EQ(b, 496u);
  struct Word {
    size_t offset;
    uint32_t value;
  };
  // Flags are one word each, so flag 17 lies at b + 68 + 68. Inventory slots are two words, id
  // then count, so slot 10 starts 80 bytes in. Slot 0 is not set by fillPlayThrough itself: its 4
  // of item 0 are what resetInventory puts there.
  const Word words[] = {
      {0, 3},
      {4, 20},  // the leader's level
      {8, 4321},
      {12, 2},
      {16 + 0, 3},  // record 0: id, hp, experience
      {16 + 28, 57},
      {16 + 228, 321},
      {16 + 240 + 4, 23},  // record 1's level
      {b + 68, 1},         // flags 0, 1, 17, 99
      {b + 72, 0},
      {b + 68 + 17 * 4, 1},
      {b + 68 + 99 * 4, 1},
      {b + 468, 0},  // inventory slot 0 (0, 4), slot 10, slot 79
      {b + 472, 4},
      {b + 468 + 80, 7},
      {b + 468 + 84, 3},
      {b + 468 + 79 * 8, 33},
      {b + 468 + 79 * 8 + 4, 99},
      {b + 1108, 1},
  };
  for (const Word& w : words) EXPECT_EQ(loadU32(&f[w.offset]), w.value) << w.offset;
  // Covers the record fields the word list leaves out, for both members at once.
  EXPECT_EQ(std::memcmp(&f[16], &g_partyTable[0], 480), 0);
  for (int i = 0; i < WALKER_COUNT; ++i) {
    const uint8_t* e = &f[b + 16 * i];
    EXPECT_EQ(loadF32(e), walker(i)->x);
    EXPECT_EQ(loadF32(e + 4), walker(i)->y);
    EXPECT_EQ(loadF32(e + 8), walker(i)->z);
    EXPECT_EQ(loadF32(e + 12), walker(i)->facing);
  }
  // Walker 1 starts at b + 16 and its y is 4 further on; walker 2 starts at b + 32 and its facing
  // is 12 further on. The float at b + 64, after the four walkers, is the camera's eye height.
  EXPECT_EQ(loadF32(&f[b + 20]), 7.5f);
  EXPECT_EQ(loadF32(&f[b + 44]), 135.0f);
  EXPECT_EQ(loadF32(&f[b + 64]), 60.0f);
  // Ten copies of the roster as it lies in memory.
  for (int copy = 0; copy < 10; ++copy)
    EXPECT_EQ(std::memcmp(&f[b + 1112 + 2480 * copy], g_monsterRoster, 2480), 0) << copy;
}

TEST_F(SaveFile, ARoundTripRestoresThePlayThroughAndRebuildsTheField) {
  buildField(3, 2, 2);
  fillPlayThrough();
  g_currentMap = 3;
  walker(0)->y = 9.0f;  // stored, but loading puts everyone on the ground
  // Has to be taken before the reset below, since it reads the running game and is the only copy
  // of the expected values outside the file.
  SaveGame before;
  captureSaveGame(before);
  ASSERT_EQ(writeSaveFile(1), 1);

  // Another game on another map, with saving forbidden.
  resetNewGameState();
  // Every value set here differs from the saved one: 4 members against 2, 1 gold against 4321,
  // entry 5 in use against empty, map 0 against map 3. A value that loading forgot to replace
  // therefore fails a check below.
  g_partyCount = 4;
  g_gold = 1;
  g_monsterRoster[5].inUse = 1;
  g_saveAllowed = 0;
  buildField(0, 1, 1);
  ASSERT_EQ(loadSaveFile(1), 1);

  SaveGame after;
  captureSaveGame(after);
  EXPECT_EQ(g_currentMap, 3);
  EXPECT_EQ(g_mapWidth, widthOfMap(3));
  EXPECT_EQ(g_gold, 4321);
  EXPECT_EQ(g_partyCount, 2);
  // Only the two saved members are compared, because the file holds no record beyond the party
  // count.
  EXPECT_EQ(std::memcmp(after.party, before.party, 2 * sizeof(CharacterRecord)), 0);
  EXPECT_EQ(std::memcmp(after.eventFlags, before.eventFlags, sizeof before.eventFlags), 0);
  EXPECT_EQ(std::memcmp(after.inventory, before.inventory, sizeof before.inventory), 0);
  EXPECT_EQ(std::memcmp(after.roster, before.roster, sizeof before.roster), 0);
  EXPECT_EQ(g_monsterRoster[5].inUse, 0u);  // the released entry stays empty
  EXPECT_EQ(g_rosterCount, 1);
  EXPECT_EQ(g_saveAllowed, 1);
  // The countdown has no place in the file; loading starts it at the map's full interval, 20 + 3 =
  // 23.
  EXPECT_EQ(g_encounterCountdown, intervalOfMap(3));
  for (int i = 0; i < WALKER_COUNT; ++i) {
    const TaskSlot& s = g_taskPool[SLOT_PARTY_WALKER_FIRST + i];
    ASSERT_TRUE(s.inUse);
    EXPECT_EQ(s.tag, static_cast<uint32_t>(WALKER_TAG_FIRST + i));
    EXPECT_EQ(walker(i)->x, before.walkers[i].x);
    EXPECT_EQ(walker(i)->z, before.walkers[i].z);
    EXPECT_EQ(walker(i)->y, WALKER_GROUND_Y);
    EXPECT_EQ(walker(i)->facing, before.walkers[i].facing);
    // Each follower must point at the newly made walker in front of it. A pointer kept from the
    // old field would refer to a task that loading has replaced.
    EXPECT_EQ(walker(i)->ahead, i == 0 ? nullptr : walker(i - 1));
  }
  ASSERT_TRUE(slotLive(SLOT_CAMERA));
  ASSERT_TRUE(slotLive(SLOT_FIELD_VIEW));
  // The file has a word for the eye height but none for the heading, so the 270 cannot have been
  // read from it.
  EXPECT_EQ(camera()->heading, 270.0f);
  EXPECT_EQ(camera()->eyeHeight, 60.0f);
  EXPECT_EQ(camera()->targetX, before.walkers[0].x);
  EXPECT_TRUE(musicPlaying(MUSIC_FIELD));
  EXPECT_TRUE(h.window.messages.empty());
  // The rebuilt field runs at once.
  h.step(2);
  // No key is held, so the leader is updated but must still stand on its saved spot.
  EXPECT_TRUE(g_taskPool[SLOT_PARTY_WALKER_FIRST].updateOn);
  EXPECT_EQ(walker(0)->x, before.walkers[0].x);
}

TEST_F(SaveFile, TheLastOfTheTenRosterCopiesIsLoaded) {
  std::vector<uint8_t> f = validFile();
  const size_t roster = 16 + 480 + 1112;
  // The early copies hold another monster in entry 7; the last holds none.
  for (int copy = 0; copy < 9; ++copy) {
    // An entry is 248 bytes: the in-use word, the chosen word, then the 240-byte record at 8.
    // Loading succeeds although the copies disagree, so the first nine are not compared with the
    // last.
    uint8_t* e = &f[roster + 2480 * copy + 248 * 7];
    platform::storeU32(e, 1);
    std::memcpy(e + 8, &g_monsterTable[1], 240);
  }
  h.writeFile("save0.dat", f);
  ASSERT_EQ(loadSaveFile(0), 1);
  EXPECT_EQ(g_monsterRoster[7].inUse, 0u);
  EXPECT_EQ(g_monsterRoster[2].inUse, 1u);
}

TEST_F(SaveFile, DamagedFilesAreRefusedBeforeAnythingChanges) {
  const std::vector<uint8_t> good = validFile();
  const size_t b = 16 + 480;
  // Roster damage has to go into the tenth copy, as the earlier ones do not decide what is loaded.
  // With two members it starts at 496 + 1112 + 22320 = 23928, exactly 2480 bytes before the end.
  const size_t lastRoster = b + 1112 + 2480 * 9;
  // Both helpers capture the offset and value by copy, so the returned function stays usable after
  // the helper has returned.
  auto word = [](size_t at, uint32_t v) {
    return [at, v](std::vector<uint8_t>& f) { platform::storeU32(&f[at], v); };
  };
  auto f32 = [](size_t at, float v) {
    return [at, v](std::vector<uint8_t>& f) {
      uint32_t u;
      std::memcpy(&u, &v, 4);
      platform::storeU32(&f[at], u);
    };
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // Apart from the cases that change the length, the damage is to single words of a file that is
  // otherwise valid. Records start at 16 and 256, so 16 + 240 + 80 is the second member's weapon.
  // Offsets with lastRoster + 248 * 2 + 8 point into the captured monster's record, whose last
  // word, at 236, must name its own entry, 2.
  const Case cases[] = {
      {"empty", [](std::vector<uint8_t>& f) { f.clear(); }},
      {"only the header words", [](std::vector<uint8_t>& f) { f.resize(8); }},
      {"one byte short", [](std::vector<uint8_t>& f) { f.pop_back(); }},
      {"one byte long", [](std::vector<uint8_t>& f) { f.push_back(0); }},
      {"five members", word(12, 5)},
      {"a huge party count", word(12, 0x80000001u)},
      {"three members in a file of two", word(12, 3)},
      {"map 23", word(0, 23)},
      {"map -1", word(0, 0xFFFFFFFFu)},
      {"negative gold", word(8, 0xFFFFFFFFu)},
      {"gold above the cap", word(8, 10000000)},
      {"a member of class 0", word(16 + 16, 0)},
      {"a weapon outside the item table", word(16 + 240 + 80, 34)},
      {"a glyph outside the glyph table", word(16 + 136, 0x7FFFFFFF)},
      {"a walker at NaN", f32(b + 16, std::numeric_limits<float>::quiet_NaN())},
      {"a facing of infinity", f32(b + 12, std::numeric_limits<float>::infinity())},
      {"a walker far off", f32(b, 1.0e9f)},
      {"a flag of 2", word(b + 68 + 40, 2)},
      {"an item id outside the table", word(b + 468 + 80, 34)},
      {"an empty slot with a count", word(b + 468 + 8 * 50 + 4, 1)},
      {"a stack of 100", word(b + 468 + 84, 100)},
      {"a roster count that disagrees", word(b + 1108, 2)},
      {"a roster entry in use twice over", word(lastRoster + 248 * 2, 2)},
      {"a used entry naming another entry", word(lastRoster + 248 * 2 + 8 + 236, 3)},
      {"a used entry with a bad record", word(lastRoster + 248 * 2 + 8 + 8, 30)},
      {"a chosen word of 7", word(lastRoster + 248 * 4 + 4, 7)},
      // Party record 0 (character 3, 57 of 200 HP) field by field.
      {"attack NaN", f32(16 + 44, std::numeric_limits<float>::quiet_NaN())},
      {"defence +infinity", f32(16 + 48, std::numeric_limits<float>::infinity())},
      {"move NaN", f32(16 + 60, std::numeric_limits<float>::quiet_NaN())},
      {"move 1e30", f32(16 + 60, 1.0e30f)},
      {"spell attack 2e6", f32(16 + 52, 2.0e6f)},
      {"spell defence -1", f32(16 + 56, -1.0f)},
      {"growth NaN", f32(16 + 64, std::numeric_limits<float>::quiet_NaN())},
      {"melee hit 0", f32(16 + 68, 0.0f)},
      {"spell hit infinity", f32(16 + 72, std::numeric_limits<float>::infinity())},
      {"spare stat -infinity", f32(16 + 76, -std::numeric_limits<float>::infinity())},
      {"HP -50 with HP max 0", [](std::vector<uint8_t>& f) {
         // With a maximum of 0, -50 still passes a test of HP against its maximum, so this needs
         // the lower bound as well.
         platform::storeU32(&f[16 + 28], static_cast<uint32_t>(-50));
         platform::storeU32(&f[16 + 32], 0);
       }},
      {"HP above HP max", word(16 + 28, 201)},
      {"HP INT_MIN", word(16 + 28, 0x80000000u)},
      {"MP above MP max (0)", word(16 + 36, 1)},
      {"MP max -1", word(16 + 40, 0xFFFFFFFFu)},
      {"level -1", word(16 + 4, 0xFFFFFFFFu)},
      {"level 1000", word(16 + 4, 1000)},
      {"status 0xFFFFFFFF", word(16 + 24, 0xFFFFFFFFu)},
      {"equipment bit 16", word(16 + 20, 16)},
      {"id 0xFFFFFFFF", word(16, 0xFFFFFFFFu)},
      {"a monster's id 12 in the party", word(16, 12)},
      {"experience -1", word(16 + 228, 0xFFFFFFFFu)},
      {"side 77", word(16 + 12, 77)},
      {"a party member on the monsters' side", word(16 + 12, 1)},
      {"a portrait at NaN", f32(16 + 88, std::numeric_limits<float>::quiet_NaN())},
      {"a name label off the sheet", f32(16 + 104 + 8, 5000.0f)},
      {"a gold reward above the money cap", word(16 + 224, 10000000)},
      {"a roster index of 10", word(16 + 236, 10)},
      {"the second member's armour 9998", word(16 + 240 + 84, 9998)},
      {"character 3 twice in the party", word(16 + 240, 3)},
      {"a consumable as a member's weapon", word(16 + 80, 1)},
      {"an armour as a member's weapon", word(16 + 80, 21)},
      {"a key item as a member's armour", word(16 + 84, 26)},
      {"a weapon as a member's armour", word(16 + 240 + 84, 13)},
      // The captured monster in roster entry 2.
      {"a roster monster of id 15", word(lastRoster + 248 * 2 + 8, 15)},
      {"a roster monster of side 2", word(lastRoster + 248 * 2 + 8 + 12, 2)},
      {"a roster monster with a herb for a weapon", word(lastRoster + 248 * 2 + 8 + 80, 0)},
      {"a roster monster with a key for armour", word(lastRoster + 248 * 2 + 8 + 84, 33)},
      {"a roster monster at HP INT_MIN", word(lastRoster + 248 * 2 + 8 + 28, 0x80000000u)},
      {"a roster monster with attack NaN",
       f32(lastRoster + 248 * 2 + 8 + 44, std::numeric_limits<float>::quiet_NaN())},
  };
  SaveGame decoded;
  // The undamaged file must decode first; otherwise the refusals below would prove nothing about
  // the damage.
  ASSERT_TRUE(decodeSaveGame(good.data(), good.size(), decoded));
  // Each damaged byte alone still leaves a file the right size.
  for (const Case& c : cases) {
    // A fresh copy for each case keeps the damage from adding up.
    std::vector<uint8_t> f = good;
    c.damage(f);
    EXPECT_FALSE(decodeSaveGame(f.data(), f.size(), decoded)) << c.what;
    h.writeFile("save3.dat", f);
    // The title is started anew for each case, so finding it alive afterwards shows that this
    // refusal did not end it.
    killAllTasks();
    ASSERT_EQ(startTitleScreen(), 1);
    // Neither value is in the file, which holds 4321 gold and map 3, so even a load that stopped
    // halfway would be noticed.
    g_gold = 77;
    g_currentMap = 9;
    SaveGame before, after;
    captureSaveGame(before);
    EXPECT_EQ(tryLoadSaveFile(3), LOAD_REFUSED) << c.what;
    EXPECT_TRUE(slotLive(SLOT_TITLE_SCREEN)) << c.what;
    EXPECT_EQ(g_gold, 77);
    EXPECT_EQ(g_currentMap, 9);
    captureSaveGame(after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << c.what;
  }
  // Missing files and numbers outside 0..4 are refused the same way.
  for (int32_t n : {-1, 2, 5}) EXPECT_EQ(tryLoadSaveFile(n), LOAD_REFUSED) << n;
  EXPECT_TRUE(slotLive(SLOT_TITLE_SCREEN));
}

TEST_F(SaveFile, AFailedWriteKeepsTheOldFile) {
  const std::vector<uint8_t> old = validFile();
  h.writeFile("save2.dat", old);
  // Makes the running game differ from the old file, so that unchanged bytes mean nothing was
  // written over them.
  buildField(5, 2, 2);
  g_gold = 5;
  // The temporary file cannot be made where a directory stands.
  ASSERT_EQ(::mkdir((h.dir() + "/save2.dat.tmp").c_str(), 0755), 0);
  EXPECT_EQ(writeSaveFile(2), 0);
  EXPECT_EQ(fileBytes("save2.dat"), old);
  for (int32_t n : {-1, 5}) EXPECT_EQ(writeSaveFile(n), 0) << n;
  // Another file is written as usual.
  EXPECT_EQ(writeSaveFile(0), 1);
  // Gold is the third header word, at 8. The vector is a temporary, but it lives until the whole
  // expression has been evaluated, so the pointer into it holds for the read.
  EXPECT_EQ(loadU32(fileBytes("save0.dat").data() + 8), 5u);
}

}  // namespace

namespace {

// A save whose walkers cannot stand where it puts them on its map is refused
// before anything of the running game changes.
TEST_F(SaveFile, WalkersOffTheMapOrOnCellsNoWalkerStandsOnAreRefused) {
  // Sets the leader and the last follower together; passing -6 or 0 leaves that one where the
  // valid file has it.
  auto walkers = [](float x0, float x3) {
    return [x0, x3](SaveGame& g) {
      g.walkers[0].x = x0;
      g.walkers[3].x = x3;
    };
  };
  // Cells are 2 units wide and the grid is centred on 0, so the same x means another column on
  // another map. Map 9 has 15 cells, from -15 to 15: x -6 falls in column 4 and x 0 in column 7,
  // both floor, and the edited save loads.
  struct Case {
    const char* what;
    std::function<void(SaveGame&)> edit;
    bool refused;
  };
  // Map 3 is 9 x 5 cells: x from -9 to 9, z from -5 to 5, walled round;
  // the valid file stands the party at x -6, -4, -2, 0 on row 2.
  const Case cases[] = {
      {"as written", [](SaveGame&) {}, false},
      {"a follower east of the grid", walkers(-6.0f, 40.0f), true},
      {"the leader north of the grid", [](SaveGame& g) { g.walkers[0].z = 30.0f; }, true},
      {"the leader in the west wall", walkers(-8.0f, 0.0f), true},
      {"a follower on the south wall", [](SaveGame& g) { g.walkers[2].z = -4.0f; }, true},
      // Map 0 is 6 wide: x -6 is its west wall.
      {"the map edited to a narrower one", [](SaveGame& g) { g.map = 0; }, true},
      {"the map edited to a wider one", [](SaveGame& g) { g.map = 9; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveGame game;
    const std::vector<uint8_t> valid = validFile();
    // The edit is made on the decoded fields and encoded again, so the file keeps its proper form
    // and only the walkers' places on the map can be the reason for a refusal.
    ASSERT_TRUE(decodeSaveGame(valid.data(), valid.size(), game));
    c.edit(game);
    h.writeFile("save1.dat", encodeSaveGame(game));
    // The running game: the field of map 5 with its party.
    buildField(5, 2, 2);
    g_gold = 77;
    const float leaderX = walker(0)->x;
    const LoadResult r = tryLoadSaveFile(1);
    // A successful load replaces the field of map 5, so the checks below hold only for refused
    // files.
    if (!c.refused) {
      EXPECT_EQ(r, LOAD_DONE);
      continue;
    }
    EXPECT_EQ(r, LOAD_REFUSED);
    SaveGame read;
    // Reading without loading refuses as well, so the places are judged before the load touches
    // the game.
    EXPECT_FALSE(readSaveFile(1, read));
    EXPECT_EQ(g_currentMap, 5);
    EXPECT_EQ(g_mapWidth, widthOfMap(5));
    EXPECT_EQ(g_gold, 77);
    EXPECT_TRUE(slotLive(SLOT_FIELD_VIEW));
    EXPECT_EQ(walker(0)->x, leaderX);
  }
}

TEST_F(SaveFile, WaterUnderAWalkerIsRefusedAndNoMapPackJudgesNothing) {
  std::vector<databuild::MapDef> maps = frontendtest::smallMaps();
  // Row 2 of the 9-wide map starts at index 18, and column 4 is centred on x = 2 * 4 + 1 - 9 = 0.
  maps[3].cells[2 * 9 + 4] = 45;  // water under the last follower (x 0, row 2)
  h.writeFile(MAP_PACK_FILE, databuild::writeMapPack(maps));
  h.writeFile("save1.dat", validFile());
  SaveGame game;
  EXPECT_FALSE(readSaveFile(1, game));
  // Without the pack the file cannot be judged; loading it reports the map.
  std::remove((h.dir() + "/" + MAP_PACK_FILE).c_str());
  // The same save that was refused with the water map is now accepted, because there are no cells
  // to check the walkers against.
  EXPECT_TRUE(readSaveFile(1, game));
}

}  // namespace
