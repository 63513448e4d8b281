/*
 * Fills the global hook tables in one pass, resetting each to its defaults before the
 * registrations that build on it. The order matters, because a reset replaces the whole table.
 */
#include "frontend/game_setup.h"

#include "battle/battle.h"
#include "core/shell.h"
#include "event/event_setup.h"
#include "field/boat.h"
#include "field/encounter.h"
#include "field/field_enemies.h"
#include "field/field_hooks.h"
#include "field/map_data.h"
#include "field/walkers.h"
#include "frontend/title.h"
#include "menu/inn.h"
#include "menu/shop.h"
#include "menu/menu_hooks.h"
#include "render/render_hooks.h"
#include "sound/sound.h"
#include "state/party.h"

void installGameHooks() {
  g_shellHooks = defaultShellHooks();
  registerRenderHooks(g_shellHooks);
  registerSoundHooks(g_shellHooks);
  registerStateHooks(g_shellHooks);
  registerMapDataHooks(g_shellHooks);
  // Replaces all four walker entries, so a part must set its own after this line; until then the
  // walkers get answers of 0.
  g_walkerHooks = defaultWalkerHooks();
  registerEncounterHooks();
  registerBoatHooks();
  registerFieldEnemyHooks();
  g_fieldHooks = defaultFieldHooks();
  registerEventTextHooks();
  registerEventRunnerHooks();
  registerPartyCommands();
  registerMoveCommands();
  registerNpcCommands();
  registerEnemyCommands();
  registerWarpCommands();
  registerCodeLockCommands();
  registerChestCommands();
  registerEncounterCommands();
  registerTrapCommands();
  registerEndingCommands();
  registerBattleHooks();
  // The same rule holds here: an entry set before this assignment would be lost.
  g_menuHooks = defaultMenuHooks();
  registerMenuHooks();
  registerInnCommands();
  registerShopCommands();
  registerFrontendHooks();
}
