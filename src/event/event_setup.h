// What the event scripts register when the game is put together: the
// field's hooks into them and the script commands each part owns.
#pragma once

// Event texts and placement: the field's loadEventTexts and
// placeEventObjects hooks.
void registerEventTextHooks();
// The runner: the field's startEvent hook and the commands the runner owns.
void registerEventRunnerHooks();
// The party and the camera in cut scenes (commands 7, 8, 9, 18, 24, 26, 45).
void registerPartyCommands();
// Tagged walkers moved, spun, turned and placed (commands 11, 12, 28, 46).
void registerMoveCommands();
// Map change, warps and reload (commands 16, 29 and 36).
void registerWarpCommands();
// Map characters: the type-1 placement record and command 32.
void registerNpcCommands();
// Field enemies: commands 34, 38 and 39.
void registerEnemyCommands();
// The four-digit code lock (command 42).
void registerCodeLockCommands();
// Treasure chests (command 17).
void registerChestCommands();
// The encounter transition without a battle (command 50).
void registerEncounterCommands();
// The pulse tint and the sliding trap (commands 30, 31 and 43).
void registerTrapCommands();
// The fade to the ending and the ending roll (command 97).
void registerEndingCommands();
