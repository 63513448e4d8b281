// The recorder of tests/replay/whole_game.keys: a player that runs the game
// on the headless harness from the title (a look at the options, the picture
// and the model gallery first) to the ending and back, walking
// toward the goals listed per map (path-finding on the cells, over water
// once the boat is held), answering messages, questions, the code lock and
// the inn, and fighting every battle with the attack command on the
// nearest monster, or by auto battle where the class has it. It grinds where the plan says until the party reaches a
// level. It writes the keys it held and, at every map change and at the
// end, the state the replay test checks.
//
//   whole_game_bot <data dir> <output dir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "battle/battle_menu.h"
#include "battle/guard_warp.h"
#include "battle/party_tactics.h"
#include "battle/turn_flow.h"
#include "battle/units.h"
#include "core/keyboard.h"
#include "core/shell.h"
#include "core/task_pool.h"
#include "core/task_slots.h"
#include "event/code_lock.h"
#include "event/event_runner.h"
#include "event/runner_parts.h"
#include "field/boat.h"
#include "field/grid.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "frontend/confirm_box.h"
#include "frontend/title.h"
#include "harness/harness.h"
#include "menu/command_menu.h"
#include "menu/field_menu.h"
#include "menu/inn.h"
#include "menu/item_menu.h"
#include "menu/shop.h"
#include "platform/testing/scratch.h"
#include "state/inventory.h"
#include "state/party.h"
#include "whole_game_checks.h"

namespace {

enum GoalKind { GO, TALK, GRIND, WARD, EQUIP, TITLE_END };

struct Goal {
  GoalKind kind = GO;
  int map = 0;
  int col = 0, row = 0;    // GO / TALK: the cell; GRIND: one end of the walk
  int col2 = 0, row2 = 0;  // GRIND: the other end
  int level = 0;           // GRIND: the least level every member must reach
  int healCol = -1, healRow = -1;  // GRIND: whom to talk to when hurt
  // TALK: what to buy when a shop opens (item, how many to hold);
  // EQUIP: what each member puts on (party place, item).
  std::vector<std::pair<int, int>> items;
};

Goal goal(GoalKind kind, int map, int c, int r) {
  Goal g;
  g.kind = kind;
  g.map = map;
  g.col = c;
  g.row = r;
  return g;
}
Goal go(int map, int c, int r) { return goal(GO, map, c, r); }
Goal talk(int map, int c, int r) { return goal(TALK, map, c, r); }
Goal buy(int map, int c, int r, std::vector<std::pair<int, int>> items) {
  Goal g = goal(TALK, map, c, r);
  g.items = std::move(items);
  return g;
}
// Arms and armour put on from the item menu.
Goal equip(int map, std::vector<std::pair<int, int>> items) {
  Goal g = goal(EQUIP, map, 0, 0);
  g.items = std::move(items);
  return g;
}
// The ward amulet used from the item menu.
Goal ward(int map) { return goal(WARD, map, 0, 0); }
Goal grind(int map, int c, int r, int c2, int r2, int level, int hc, int hr) {
  Goal g = goal(GRIND, map, c, r);
  g.col2 = c2;
  g.row2 = r2;
  g.level = level;
  g.healCol = hc;
  g.healRow = hr;
  return g;
}

// The journey, map by map (see data/maps/README.md).
std::vector<Goal> plan() {
  return {
      talk(0, 10, 9),  // the tamer lends his monsters
      go(0, 12, 3),    // the tower door: yes
      go(1, 5, 3),     // stairs up (the wolf chases on 2)
      go(2, 10, 3),    // past the spider's doorway, stairs up
      go(3, 10, 1),    // stairs up to the top
            go(4, 7, 6),     // the keeper's beasts
      talk(4, 2, 1),   // the iron key
      talk(4, 12, 1),  // a great herb
      talk(4, 7, 2),   // the soldier
      go(4, 7, 9),     // and all the way down
      go(3, 6, 9),
      go(2, 7, 9),
      go(1, 5, 7),
      talk(0, 4, 6),   // a night at the inn
      talk(0, 1, 10),  // the west gate: yes
      talk(5, 14, 3),  // the elder
      talk(5, 16, 3),  // the boat
      talk(5, 3, 14),  // the inn
      grind(5, 6, 12, 12, 12, 36, 3, 14),  // about the town, resting at the inn
      buy(5, 10, 14, {{12, 2}, {21, 2}, {14, 2}, {24, 2}}),  // the best arms and armour
      equip(5, {{0, 12}, {0, 21}, {1, 12}, {1, 21}, {2, 14}, {2, 24}, {3, 14}, {3, 24}}),
      talk(5, 3, 14),  // a night at the inn before the lake
      go(5, 4, 4),     // over the lake to the tower: yes
      talk(6, 1, 1),   // the code on the wall
      talk(6, 3, 1),   // the chest
      go(6, 14, 1),    // stairs up
      talk(7, 12, 6),  // the code lock
      talk(7, 1, 1),   // the chest
      go(7, 12, 2),    // stairs up
      grind(8, 1, 10, 5, 10, 46, 2, 9),
      talk(8, 2, 9),   // healed
      go(8, 7, 5),     // Epsilon
      talk(8, 7, 1),   // the shadow gate: yes
      go(9, 13, 1),
      go(10, 13, 2),
      talk(11, 13, 4),  // the chest in the court
      go(11, 2, 1),
      talk(12, 14, 2),  // the chest in the right room
      go(12, 2, 2),
      grind(13, 1, 12, 6, 12, 50, 2, 11),
      talk(13, 2, 11),
      go(13, 8, 8),   // Alpha
      go(13, 8, 2),   // the stairs out: yes
      talk(14, 3, 10),  // the inn
      buy(14, 10, 10, {{25, 1}}),  // the ward amulet
      ward(14),             // used: no random battles for a while
      go(14, 11, 2),        // the ruins
      go(15, 2, 2),     // up
      talk(16, 2, 1),
      talk(16, 14, 1),
      go(16, 2, 8),     // down
      go(15, 14, 2),    // down
      go(17, 12, 3),    // down
      talk(18, 13, 10),
      go(18, 7, 8),     // the guardians
      talk(18, 7, 3),   // the platinum key
      go(18, 7, 11),    // and back up and out
      go(17, 2, 1),
      go(15, 8, 11),
      go(14, 19, 3),    // the dark tower's door
      go(19, 12, 2),
      talk(20, 8, 4),   // the black key
      go(20, 14, 2),
      talk(21, 2, 4),   // healed
      go(21, 8, 3),     // the black door
      grind(22, 1, 11, 5, 11, 52, 2, 11),
      talk(22, 2, 11),
      go(22, 7, 6),     // Beta, and the ending
      goal(TITLE_END, 0, 0, 0),
  };
}

struct Bot {
  harness::GameHarness& h;
  std::vector<Goal> goals = plan();
  size_t goalIndex = 0;
  std::vector<std::vector<int>> keysByFrame;  // index: frame
  std::vector<wholegame::Check> checks;
  int lastMap = -1;
  uint32_t mapFrame = 0;
  std::set<int> fieldShot, messageShot, portraitShot;
  bool wardShot = false;
  std::string shots;  // playshot's frame:name list
  bool pressedLast = false;  // a menu key was held in the previous frame
  bool talkStarted = false;  // Return was pressed beside the one talked to
  bool onGoalMap = false;
  bool talkSeen = false;  // and the event ran
  uint32_t talkFrame = 0;
  bool grindToB = false;
  bool grindHealing = false;
  bool newGameStarted = false;
  bool finished = false;
  bool endingSeen = false;
  std::vector<int> titleVisits{TITLE_OPTIONS, TITLE_PICTURE, TITLE_GALLERY};
  int screenFrames = 0;
  int battles = 0;
  bool inBattle = false;
  uint32_t goalStartFrame = 0;
  std::string failure;
  bool verbose = std::getenv("BOT_VERBOSE") != nullptr;

  explicit Bot(harness::GameHarness& harness) : h(harness) {}

  static WalkerWork* leader() {
    if (!g_taskPool[0].inUse || g_taskPool[0].group != GROUP_PARTY_WALKER) return nullptr;
    return taskWork<WalkerWork>(&g_taskPool[0]);
  }
  static int leaderCell() {
    const WalkerWork* w = leader();
    return w ? cellIndexAt(w->x, w->z) : -1;
  }
  static bool leaderStanding() {
    const WalkerWork* w = leader();
    return w && w->state == leaderWalkState && w->subStepsLeft == 0 && g_taskPool[0].updateOn;
  }
  static BoatWork* boat() {
    return g_taskPool[SLOT_BOAT].inUse ? taskWork<BoatWork>(&g_taskPool[SLOT_BOAT]) : nullptr;
  }
  static int minLevel() {
    int m = 1 << 30;
    for (int i = 0; i < g_partyCount; ++i) m = std::min(m, g_partyTable[i].level);
    return m;
  }
  static bool hurt() {
    for (int i = 0; i < g_partyCount; ++i)
      if (g_partyTable[i].hp * 5 < g_partyTable[i].hpMax * 4) return true;
    return false;
  }

  // A press: the key in this frame, nothing in the next, so that each
  // press is seen as a key going down.
  std::vector<int> press(int key) {
    if (pressedLast) {
      pressedLast = false;
      return {};
    }
    pressedLast = true;
    return {key};
  }

  // The first step from `from` toward any of `targets`: the key, or -1.
  // Water is open with the boat; cells with an event are avoided unless
  // they are a target or there is no other way.
  int stepToward(int from, const std::set<int>& targets, bool sailing) {
    for (int pass = 0; pass < 2; ++pass) {
      const int w = g_mapWidth, n = g_mapWidth * g_mapHeight;
      std::vector<int> prev(static_cast<size_t>(n), -2);
      std::deque<int> q{from};
      prev[static_cast<size_t>(from)] = -1;
      int found = -1;
      while (!q.empty() && found < 0) {
        const int c = q.front();
        q.pop_front();
        const int dc[4] = {1, -1, 0, 0}, dr[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
          const int col = c % w + dc[d], row = c / w + dr[d];
          if (col < 0 || row < 0 || col >= w || row >= g_mapHeight) continue;
          const int nc = row * w + col;
          if (prev[static_cast<size_t>(nc)] != -2) continue;
          const int attr = g_cellAttr[nc];
          const bool target = targets.count(nc) > 0;
          const bool water = attr == CELL_WATER && (hasBoatItem() || sailing);
          const bool land = attr == CELL_FREE;
          if (!target && !water && !land) continue;
          if (!target && pass == 0 && g_mapEventCells[nc] != 0) continue;
          // A sailing boat moves only over water; it lands on free land.
          if (sailing && attr != CELL_WATER && !land && !target) continue;
          prev[static_cast<size_t>(nc)] = c;
          if (target) {
            found = nc;
            break;
          }
          q.push_back(nc);
        }
      }
      if (found < 0) continue;
      int c = found;
      while (prev[static_cast<size_t>(c)] != from) c = prev[static_cast<size_t>(c)];
      const int d = c - from;
      if (d == 1) return KEY_RIGHT;
      if (d == -1) return KEY_LEFT;
      if (d == g_mapWidth) return KEY_DOWN;
      return KEY_UP;
    }
    return -1;
  }

  std::vector<int> walkTo(const std::set<int>& targets) {
    if (BoatWork* b = boat()) {
      if (b->state != sailBoat) return {};
      const int k = stepToward(cellIndexAt(b->x, b->z), targets, true);
      return k < 0 ? std::vector<int>{} : std::vector<int>{k};
    }
    if (!leaderStanding()) return {};
    const int k = stepToward(leaderCell(), targets, false);
    if (k < 0) return {};
    return {k, KEY_A};
  }

  void fail(const std::string& why) {
    if (failure.empty()) failure = why;
  }

  void record() {
    noteShots();
    if (g_currentMap == lastMap) return;
    lastMap = g_currentMap;
    mapFrame = g_frameCounter;
    checks.push_back(wholegame::snapshot(g_frameCounter));
  }

  // Frames worth a screenshot: each map's field once the party is on it,
  // each map's first message typed out whole and its first with a portrait. A frame shows the state
  // its update starts from, so the frame after the one seen is noted.
  void noteShots() {
    if (!newGameStarted || g_currentMap < 0 || g_currentMap >= 23) return;
    const std::string map = (g_currentMap < 10 ? "0" : "") + std::to_string(g_currentMap);
    if (!fieldShot.count(g_currentMap) && g_frameCounter - mapFrame > 56 && leader() && !battleState() &&
        !eventRunnerWork() && !taskGroupExists(GROUP_WARP) && !g_taskPool[SLOT_MESSAGE_WINDOW].inUse) {
      fieldShot.insert(g_currentMap);
      shots += std::to_string(g_frameCounter + 1) + ":map" + map + " ";
    }
    if (!wardShot && g_taskPool[SLOT_ENCOUNTER_WARD].inUse && leaderStanding() && !itemMenuWork()) {
      wardShot = true;
      shots += std::to_string(g_frameCounter + 1) + ":ward" + map + " ";
    }
    const EventRunnerWork* r = eventRunnerWork();
    if (!messageShot.count(g_currentMap) && r && r->step == runMessageStep && r->typeLine == 3 &&
        !battleState()) {
      messageShot.insert(g_currentMap);
      shots += std::to_string(g_frameCounter + 1) + ":text" + map + " ";
    }
    if (!portraitShot.count(g_currentMap) && r && r->step == runMessageStep && r->typeLine == 3 &&
        r->portrait >= 0 && r->portrait <= 14 && !battleState()) {
      portraitShot.insert(g_currentMap);
      shots += std::to_string(g_frameCounter + 1) + ":face" + map + " ";
    }
  }

  // Keys for the next frame.
  std::vector<int> decide() {
    const Goal& goal = goals[goalIndex];
    // The title: a new game, once; back at the title after the ending the
    // journey is over.
    if (g_taskPool[SLOT_YES_NO_BOX].inUse) {
      const ConfirmBoxWork* b = taskWork<ConfirmBoxWork>(&g_taskPool[SLOT_YES_NO_BOX]);
      return press(b->cursor == 0 ? KEY_DOWN : KEY_RETURN);
    }
    if (g_taskPool[SLOT_TITLE_SCREEN].inUse) {
      if (goal.kind == TITLE_END || endingSeen) {
        finished = true;
        return {};
      }
      if (newGameStarted) {
        fail("back at the title before the end");
        return {};
      }
      const TitleWork* t = taskWork<TitleWork>(&g_taskPool[SLOT_TITLE_SCREEN]);
      if (t->state != handleTitleMenu) return {};
      // First a look at the options, the picture and the model gallery.
      const int want = titleVisits.empty() ? TITLE_NEW_GAME : titleVisits.front();
      if (t->selected == want) {
        std::vector<int> keys = press(KEY_RETURN);
        if (!keys.empty() && !titleVisits.empty()) titleVisits.erase(titleVisits.begin());
        screenFrames = 0;
        return keys;
      }
      return press(t->column != want % TITLE_COLUMNS ? KEY_RIGHT : KEY_DOWN);
    }
    if (g_taskPool[SLOT_OPTIONS_SCREEN].inUse) return ++screenFrames > 30 ? press(KEY_ESCAPE) : std::vector<int>{};
    if (g_taskPool[SLOT_PICTURE_SCREEN].inUse) return ++screenFrames > 60 ? press(KEY_RETURN) : std::vector<int>{};
    if (g_taskPool[SLOT_MODEL_GALLERY].inUse) {
      ++screenFrames;
      if (screenFrames == 40) return {KEY_RIGHT};  // the ring turns one model on
      return screenFrames > 160 ? press(KEY_ESCAPE) : std::vector<int>{};
    }
    if (g_partyCount > 0) newGameStarted = true;
    if (g_taskPool[SLOT_ENDING_ROLL].inUse) {
      endingSeen = true;
      return press(KEY_RETURN);
    }
    if (g_taskPool[SLOT_MESSAGE_WINDOW].inUse) return press(KEY_RETURN);
    if (BattleState* b = battleState()) {
      if (!inBattle) {
        inBattle = true;
        ++battles;
      }
      if (verbose && g_frameCounter % 1200 == 0) {
        std::fprintf(stderr, "    in battle %d:", battles);
        for (int sl = SLOT_SHARED_FIRST; sl < SLOT_SHARED_END; ++sl)
          if (const BattleUnit* v = unitInSlot(sl))
            std::fprintf(stderr, " %s%u:%d", v->record.side ? "m" : "p", v->record.id, v->record.hp);
        std::fprintf(stderr, "\n");
      }
      BattleUnit* u = b->currentUnit;
      if (!u || u->record.side != SIDE_PARTY) return {};
      if (u->state == runCommandMenu) {
        const int32_t row = commandRowOf(u->record.classId);
        // Auto battle where the class has it, else the attack, the warp
        // attack or a guard.
        uint32_t pick = 0;
        int rank = 9;
        for (int i = 0; i < g_commandCounts[row]; ++i) {
          const int32_t c = g_commandTable[row][i];
          const int r = c == COMMAND_AUTO           ? 0
                        : c == COMMAND_ATTACK      ? 1
                        : c == COMMAND_WARP_ATTACK ? 2
                        : c == COMMAND_GUARD       ? 3
                                                   : 9;
          if (r < rank) {
            rank = r;
            pick = static_cast<uint32_t>(i);
          }
        }
        return press(g_commandCursor == pick ? KEY_RETURN : KEY_DOWN);
      }
      if (u->state == autoBattleChoice) return press(u->yesNoCursor == 1 ? KEY_RETURN : KEY_DOWN);
      if (u->state == confirmGuard) return press(g_guardChoice == 0 ? KEY_DOWN : KEY_RETURN);
      if (u->state == chooseAttackTarget || u->state == chooseWarpAttackTarget) {
        int best = 0;
        float bestD = 1e9f;
        for (int i = 0; i < g_targetCursor.count && i < TARGET_CANDIDATES_MAX; ++i) {
          const BattleUnit* c = u->candidates[i];
          if (!c) continue;
          const float dx = c->position.x - u->position.x, dz = c->position.z - u->position.z;
          const float d = dx * dx + dz * dz;
          if (d < bestD) {
            bestD = d;
            best = i;
          }
        }
        return press(g_targetCursor.index == best ? KEY_RETURN : KEY_DOWN);
      }
      return {};
    }
    if (inBattle && verbose) {
      std::fprintf(stderr, "  battle %d on map %d at frame %u: hp", battles, g_currentMap, g_frameCounter);
      for (int i = 0; i < g_partyCount; ++i)
        std::fprintf(stderr, " %d/%d L%d", g_partyTable[i].hp, g_partyTable[i].hpMax, g_partyTable[i].level);
      std::fprintf(stderr, "\n");
    }
    inBattle = false;
    if (g_taskPool[SLOT_CODE_LOCK].inUse) {
      const CodeLockWork* l = taskWork<CodeLockWork>(&g_taskPool[SLOT_CODE_LOCK]);
      const int want[4] = {2, 7, 1, 4};
      for (int i = 0; i < 4; ++i) {
        if (l->digits[i] == want[i]) continue;
        if (l->cursor < i) return press(KEY_RIGHT);
        if (l->cursor > i) return press(KEY_LEFT);
        return press(KEY_DOWN);
      }
      return press(KEY_RETURN);
    }
    if (g_taskPool[SLOT_INN].inUse) {
      const InnWork* inn = taskWork<InnWork>(&g_taskPool[SLOT_INN]);
      if (inn->state == confirmInnStay) return press(inn->answer == 0 ? KEY_DOWN : KEY_RETURN);
      if (inn->state == waitInnRefusal) {
        fail("no money for the inn");
        return press(KEY_RETURN);
      }
      return {};
    }
    if (g_taskPool[SLOT_SHOP].inUse) return shop(goal.kind == TALK ? goal.items : std::vector<std::pair<int, int>>{});
    if (goal.kind == EQUIP && g_currentMap == goal.map) {
      std::vector<int> keys;
      if (putOn(goal.items, &keys)) return keys;
    }
    if (goal.kind == WARD && g_currentMap == goal.map) {
      std::vector<int> keys;
      if (useWard(&keys)) return keys;
    }
    if (EventRunnerWork* r = eventRunnerWork()) {
      if (talkStarted) talkSeen = true;
      if (r->step == runMessageStep || r->step == chooseAnswerStep) return press(KEY_RETURN);
      return {};
    }
    pressedLast = false;
    // A goal whose trigger or talk led to another map is done.
    if (taskGroupExists(GROUP_WARP) || taskGroupExists(GROUP_ENCOUNTER_TRANSITION)) return {};
    if (onGoalMap && g_currentMap != goal.map) return advance();
    if (g_currentMap == goal.map) onGoalMap = true;
    if (g_currentMap != goal.map) {
      // A goal's map is reached by the goals before it; arriving elsewhere
      // is a fault of the plan.
      if (goalIndex > 0 || g_currentMap != 0) fail("on map " + std::to_string(g_currentMap) +
                                                   " for a goal of map " + std::to_string(goal.map));
      return {};
    }
    const int w = g_mapWidth;
    const int cell = goal.row * w + goal.col;
    switch (goal.kind) {
      case GO:
        if (leaderStanding() && leaderCell() == cell) return advance();
        return walkTo({cell});
      case TALK: {
        if (talkSeen) return advance();
        if (talkStarted && g_frameCounter - talkFrame > 3) talkStarted = false;
        if (talkStarted) return {};
        std::set<int> near;
        for (int d : {1, -1, w, -w}) near.insert(cell + d);
        if (leaderStanding() && near.count(leaderCell())) {
          talkStarted = true;
          talkFrame = g_frameCounter;
          return press(KEY_RETURN);
        }
        std::set<int> open;
        for (int c : near)
          if (c >= 0 && c < w * g_mapHeight && g_cellAttr[c] == CELL_FREE) open.insert(c);
        return walkTo(open);
      }
      case GRIND: {
        if (minLevel() >= goal.level && !grindHealing) return advance();
        if (goal.healCol >= 0 && (grindHealing || hurt())) {
          grindHealing = true;
          const int heal = goal.healRow * w + goal.healCol;
          std::set<int> near;
          for (int d : {1, -1, w, -w}) near.insert(heal + d);
          if (leaderStanding() && near.count(leaderCell())) {
            if (!hurt()) {
              grindHealing = false;
              return {};
            }
            return press(KEY_RETURN);
          }
          std::set<int> open;
          for (int c : near)
            if (g_cellAttr[c] == CELL_FREE) open.insert(c);
          return walkTo(open);
        }
        const int a = goal.row * w + goal.col, b = goal.row2 * w + goal.col2;
        if (leaderStanding() && leaderCell() == (grindToB ? b : a)) grindToB = !grindToB;
        return walkTo({grindToB ? b : a});
      }
      case WARD:
      case EQUIP:
      case TITLE_END:
        return {};
    }
    return {};
  }

  static int inventorySlotOf(uint32_t item) {
    for (int i = 0; i < INVENTORY_SIZE; ++i)
      if (g_inventory[i].itemId == item && g_inventory[i].count > 0) return i;
    return -1;
  }

  static int heldCount(uint32_t item) {
    int n = 0;
    for (const InventorySlot& s : g_inventory)
      if (s.itemId == item) n += s.count;
    return n;
  }

  // The shop: buys one at a time of each listed item until that many are
  // held, then leaves.
  std::vector<int> shop(const std::vector<std::pair<int, int>>& items) {
    const ShopWork* w = taskWork<ShopWork>(&g_taskPool[SLOT_SHOP]);
    int item = -1;
    for (const auto& [id, count] : items)
      if (item < 0 && heldCount(static_cast<uint32_t>(id)) < count) item = id;
    const bool want = item >= 0;
    if (w->state == chooseShopAction)
      return press(!want ? KEY_ESCAPE : w->topCursor == 1 ? KEY_RETURN : KEY_DOWN);
    if (w->state == pickItemToBuy) {
      if (!want) return press(KEY_ESCAPE);
      int index = 0;
      for (int i = 0; i < w->itemCount; ++i)
        if (w->itemIds[i] == static_cast<uint32_t>(item)) index = i;
      return press(w->listCursor == index ? KEY_RETURN : KEY_DOWN);
    }
    if (w->state == chooseBuyQuantity) return press(KEY_RETURN);
    if (w->state == confirmPurchase) return press(w->answer == 1 ? KEY_RETURN : KEY_DOWN);
    return press(KEY_ESCAPE);
  }

  // The grid key toward an inventory slot in the item menu, Return on it.
  std::vector<int> gridKeyToward(const ItemMenuWork* w, int slot) {
    const int page = slot / 20, column = slot % 2, row = slot % 20 / 2;
    if (w->page != page) return press(KEY_RIGHT);
    if (w->column != column) return press(w->column < column ? KEY_RIGHT : KEY_LEFT);
    if (w->row != row) return press(KEY_DOWN);
    return press(KEY_RETURN);
  }

  // The way into the item menu from the field: Shift, the field menu's camp
  // commands, the command menu's items (or, when `leave`, out of the
  // command menu). False when neither menu is open and the leader cannot
  // open one now.
  bool keysTowardItemMenu(bool leave, std::vector<int>* keys) {
    if (g_taskPool[SLOT_COMMAND_MENU].inUse) {
      const CommandMenuWork* c = taskWork<CommandMenuWork>(&g_taskPool[SLOT_COMMAND_MENU]);
      const int column = COMMAND_ITEMS % 2, row = COMMAND_ITEMS / 2;
      *keys = press(leave ? KEY_ESCAPE : c->column != column ? KEY_RIGHT : c->row != row ? KEY_DOWN : KEY_RETURN);
      return true;
    }
    if (g_taskPool[SLOT_FIELD_MENU].inUse) {
      const FieldMenuWork* f = taskWork<FieldMenuWork>(&g_taskPool[SLOT_FIELD_MENU]);
      const bool onCamp = f->optionIds && f->optionIds[f->cursor] == FIELD_OPTION_CAMP;
      *keys = press(onCamp ? KEY_RETURN : KEY_DOWN);
      return true;
    }
    if (eventRunnerWork() || battleState() || g_taskPool[SLOT_MESSAGE_WINDOW].inUse) return false;
    if (!leaderStanding()) return false;
    if (!leave) *keys = press(KEY_SHIFT);
    return true;
  }

  // The ward amulet from the field menu's camp commands and the item menu;
  // false when there is nothing to do here (the ward runs, or the menus
  // wait on something else).
  bool useWard(std::vector<int>* keys) {
    if (g_taskPool[SLOT_ENCOUNTER_WARD].inUse) {
      advance();
      return true;
    }
    const int slot = inventorySlotOf(WARD_ITEM);
    if (slot < 0) {
      fail("no ward amulet to use");
      return true;
    }
    if (ItemMenuWork* w = itemMenuWork()) {
      if (w->state == chooseItemCommand) *keys = press(w->commandCursor == ITEM_COMMAND_USE ? KEY_RETURN : KEY_UP);
      else if (w->state == pickItemToUse) *keys = gridKeyToward(w, slot);
      else if (w->state == confirmSpecialItemUse) *keys = press(w->choice == 1 ? KEY_RETURN : KEY_DOWN);
      else *keys = press(KEY_RETURN);
      return true;
    }
    return keysTowardItemMenu(false, keys);
  }

  // A member's own arms or armour as the item menu's copies hold them.
  static bool wears(const CharacterRecord& m, int item) {
    return m.weaponId == static_cast<uint32_t>(item) || m.armourId == static_cast<uint32_t>(item);
  }

  // Puts each (member, item) on through the field menu's camp commands and
  // the item menu; false when there is nothing to do here.
  bool putOn(const std::vector<std::pair<int, int>>& items, std::vector<int>* keys) {
    auto pending = [&](const CharacterRecord* members) {
      for (const auto& [m, item] : items)
        if (m < g_partyCount && !wears(members[m], item)) return std::pair<int, int>{m, item};
      return std::pair<int, int>{-1, -1};
    };
    if (ItemMenuWork* w = itemMenuWork()) {
      const auto [member, item] = pending(w->members);
      if (w->state == chooseItemCommand)
        *keys = press(member < 0 ? KEY_ESCAPE : w->commandCursor == ITEM_COMMAND_USE ? KEY_RETURN : KEY_UP);
      else if (w->state == pickItemToUse) {
        if (member < 0) {
          *keys = press(KEY_ESCAPE);
          return true;
        }
        const int slot = inventorySlotOf(static_cast<uint32_t>(item));
        if (slot < 0) {
          fail("nothing to put on");
          return true;
        }
        *keys = gridKeyToward(w, slot);
      } else if (w->state == pickItemTargetMember) {
        const int at = w->memberScroll + w->memberCursor;
        *keys = press(at < member ? KEY_DOWN : at > member ? KEY_UP : KEY_RETURN);
      } else if (w->state == waitEquipFailMessage) {
        fail("the item menu refused an equip");
      }
      return true;
    }
    const bool done = pending(g_partyTable).first < 0;
    if (!keysTowardItemMenu(done, keys)) return false;
    if (done && keys->empty() && !g_taskPool[SLOT_COMMAND_MENU].inUse && !g_taskPool[SLOT_FIELD_MENU].inUse) {
      if (verbose) {
        std::fprintf(stderr, "  equipped at frame %u:", g_frameCounter);
        for (int i = 0; i < g_partyCount; ++i)
          std::fprintf(stderr, " %u/%u", g_partyTable[i].weaponId, g_partyTable[i].armourId);
        std::fprintf(stderr, " gold %d\n", g_gold);
      }
      advance();
    }
    return true;
  }

  std::vector<int> advance() {
    ++goalIndex;
    onGoalMap = false;
    talkStarted = false;
    talkSeen = false;
    goalStartFrame = g_frameCounter;
    grindToB = false;
    return {};
  }

  bool run(uint32_t frameLimit) {
    while (!finished && failure.empty()) {
      if (g_frameCounter >= frameLimit) {
        fail("out of frames");
        break;
      }
      const uint32_t goalFrames = goals[goalIndex].kind == GRIND ? 600000 : 60000;
      if (g_frameCounter - goalStartFrame > goalFrames) fail("stuck on a goal");
      std::vector<int> keys = decide();
      if (finished) break;
      const uint32_t next = g_frameCounter + 1;
      if (keysByFrame.size() <= next) keysByFrame.resize(next + 1);
      keysByFrame[next] = keys;
      h.holdKeysInFrame(next, keys);
      // The test devices log every call; a long run keeps none of it.
      h.graphics.clearLog();
      if (h.audio.device()) h.audio.device()->calls.clear();
      if (h.step(1) != 1) {
        fail("the game quit");
        break;
      }
      record();
      if (g_frameCounter % 20000 == 0 && battleState()) {
        BattleState* b = battleState();
        std::fprintf(stderr, "  battle state: intro %d select %d turn %d pause %d finish %d cont %d unit %p",
                     b->state == runBattleIntro, b->state == selectNextBattleUnit, b->state == runBattleTurn,
                     b->state == runBattlePauseChoice, b->state == finishBattleTask, b->state == continueBattle,
                     static_cast<void*>(b->currentUnit));
        if (b->currentUnit)
          std::fprintf(stderr, " side %u id %u menu %d target %d hp %d", b->currentUnit->record.side,
                       b->currentUnit->record.id, b->currentUnit->state == runCommandMenu,
                       b->currentUnit->state == chooseAttackTarget, b->currentUnit->record.hp);
        std::fprintf(stderr, "\n");
      }
      if (g_frameCounter % 20000 == 0)
        std::fprintf(stderr, "  frame %u goal %zu map %d battles %d level %d leader %d battle %d runner %d msg %d\n",
                     g_frameCounter, goalIndex, g_currentMap, battles, minLevel(), leaderCell(),
                     battleState() != nullptr, eventRunnerWork() != nullptr,
                     static_cast<int>(g_taskPool[SLOT_MESSAGE_WINDOW].inUse));
    }
    if (finished) checks.push_back(wholegame::snapshot(g_frameCounter));
    const Goal& g = goals[std::min(goalIndex, goals.size() - 1)];
    std::fprintf(stderr, "frame %u, goal %zu (map %d kind %d at %d,%d), map %d, battles %d, level %d, gold %d%s%s\n",
                 g_frameCounter, goalIndex, g.map, g.kind, g.col, g.row, g_currentMap, battles, minLevel(),
                 g_gold, failure.empty() ? "" : ": ", failure.c_str());
    return finished;
  }

  std::string keyText() const {
    static const char* names[KEY_COUNT] = {"Down",  "Up",    "Right", "Left", "Escape", "Control", "Return",
                                           "Z",     "Space", "Shift", "A",    "S",      "D",       "P"};
    std::ostringstream out;
    out << "# The whole game, from the title through every map, the bosses and the\n"
           "# ending roll back to the title. Recorded by whole_game_bot (see\n"
           "# tests/integration/whole_game_bot.cpp); frames count from start-up.\n";
    auto joined = [&](const std::vector<int>& keys) {
      std::string s;
      for (int k : keys) s += (s.empty() ? "" : "+") + std::string(names[k]);
      return s;
    };
    for (size_t f = 0; f < keysByFrame.size();) {
      if (keysByFrame[f].empty()) {
        ++f;
        continue;
      }
      size_t e = f;
      while (e + 1 < keysByFrame.size() && keysByFrame[e + 1] == keysByFrame[f]) ++e;
      if (e == f)
        out << f << " " << joined(keysByFrame[f]) << "\n";
      else
        out << f << "-" << e << " " << joined(keysByFrame[f]) << "\n";
      f = e + 1;
    }
    return out.str();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: whole_game_bot <data dir> <output dir>\n");
    return 2;
  }
  harness::GameHarness h;
  for (const char* name : {"data.dat", "mappack.dat", "epack.dat"}) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::readFileBytes(std::string(argv[1]) + "/" + name, &bytes, &error)) {
      std::fprintf(stderr, "whole_game_bot: %s\n", error.c_str());
      return 1;
    }
    h.writeFile(name, bytes);
  }
  h.graphics.logDraws = false;
  if (h.boot() != 1) return 1;
  Bot bot(h);
  const bool ok = bot.run(3000000);
  const std::string dir = argv[2];
  const std::pair<const char*, std::string> outputs[] = {
      {"whole_game.keys", bot.keyText()},
      {"whole_game.checks", wholegame::formatChecks(bot.checks)},
      {"whole_game.shots", bot.shots + "\n"}};
  for (const auto& [name, text] : outputs) {
    std::string error;
    if (!platform::writeFileBytes(dir + "/" + name, text.data(), text.size(), &error)) {
      std::fprintf(stderr, "whole_game_bot: %s\n", error.c_str());
      return 1;
    }
  }
  return ok ? 0 : 1;
}
