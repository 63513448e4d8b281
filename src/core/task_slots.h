// The task-slot plan: the fixed slot or slot range and the group id of every
// kind of task. Ranges are [first, end). Group ids are a number space of
// their own; a group equal to a slot number means nothing.
#pragma once

#include <cstdint>

// Field
inline constexpr int SLOT_PARTY_WALKER_FIRST = 0, SLOT_PARTY_WALKER_END = 4;
// Four slots, 0 to 3. Script command 20 removes tagged tasks of this group and of
// GROUP_MAP_CHARACTER alone, so a walker started under another group would be out of its reach.
inline constexpr uint32_t GROUP_PARTY_WALKER = 12;
inline constexpr int SLOT_BOAT = 5;
inline constexpr uint32_t GROUP_BOAT = 13;
inline constexpr int SLOT_FIELD_VIEW = 7;
inline constexpr uint32_t GROUP_FIELD_VIEW = 10;
inline constexpr int SLOT_ARENA_VIEW = 8;
inline constexpr uint32_t GROUP_ARENA_VIEW = 11;
// Twenty slots, 10 to 29; slot 30 is outside the range.
inline constexpr int SLOT_MAP_OBJECT_FIRST = 10, SLOT_MAP_OBJECT_END = 30;
// Second of the two groups that script command 20 looks at; a task of another group stays in its
// slot there even when its tag matches.
inline constexpr uint32_t GROUP_MAP_CHARACTER = 14;  // map characters and field enemies

// The shared range of battle units, shots, spell visuals and the field's
// floor triggers, talk objects and sliding traps.
inline constexpr int SLOT_SHARED_FIRST = 40, SLOT_SHARED_END = 90;
// Fifty slots, 40 to 89, serve several kinds of task, so code that finds a task here has to look
// at its group to know the kind. The value 99 has nothing to do with the camera's slot 99.
inline constexpr uint32_t GROUP_BATTLE_UNIT = 99;
inline constexpr uint32_t GROUP_SPELL_VISUAL = 100;
inline constexpr uint32_t GROUP_BATTLE_PROJECTILE = 103;
inline constexpr uint32_t GROUP_FLOOR_TRIGGER = 15;
inline constexpr uint32_t GROUP_TALK_OBJECT = 16;
inline constexpr uint32_t GROUP_SLIDING_TRAP = 114;

// The lock's wait step watches whether this slot is in use and not which task holds it, so another
// kind of task placed here would hold up the script too.
inline constexpr int SLOT_CODE_LOCK = 95;
inline constexpr uint32_t GROUP_CODE_LOCK = 610;
inline constexpr int SLOT_PULSE_TINT = 96;
inline constexpr uint32_t GROUP_PULSE_TINT = 113;
inline constexpr int SLOT_SHOP = 97;
inline constexpr uint32_t GROUP_SHOP = 608;
inline constexpr int SLOT_INN = 98;
inline constexpr uint32_t GROUP_INN = 609;
inline constexpr int SLOT_CAMERA = 99;
inline constexpr uint32_t GROUP_CAMERA = 108;
inline constexpr int SLOT_EVENT_RUNNER = 100;
inline constexpr uint32_t GROUP_EVENT_RUNNER = 106;
inline constexpr int SLOT_AUTO_RUN_EVENT = 101;
inline constexpr uint32_t GROUP_AUTO_RUN_EVENT = 107;
inline constexpr int SLOT_TREASURE_CHEST = 102;
// Equal to its slot number, yet the two are not interchangeable: GROUP_WARP is 111, the slot
// number of the encounter transition, while the warp itself sits in slot 199.
inline constexpr uint32_t GROUP_TREASURE_CHEST = 102;
inline constexpr int SLOT_BATTLE_CONTROLLER = 110;
inline constexpr uint32_t GROUP_BATTLE_CONTROLLER = 110;
inline constexpr int SLOT_ENCOUNTER_TRANSITION = 111;
inline constexpr uint32_t GROUP_ENCOUNTER_TRANSITION = 109;

// Menus and screens
inline constexpr int SLOT_FIELD_MENU = 120;
inline constexpr uint32_t GROUP_FIELD_MENU = 500;
inline constexpr int SLOT_TITLE_SCREEN = 121;
inline constexpr uint32_t GROUP_TITLE_SCREEN = 510;
inline constexpr int SLOT_OPTIONS_SCREEN = 123;
inline constexpr uint32_t GROUP_OPTIONS_SCREEN = 530;
inline constexpr int SLOT_YES_NO_BOX = 124;
inline constexpr uint32_t GROUP_YES_NO_BOX = 520;
inline constexpr int SLOT_COMMAND_MENU = 125;
inline constexpr uint32_t GROUP_COMMAND_MENU = 600;
inline constexpr int SLOT_STATUS_SCREEN = 126;
inline constexpr uint32_t GROUP_STATUS_SCREEN = 602;
inline constexpr int SLOT_MAGIC_MENU = 127;
inline constexpr uint32_t GROUP_MAGIC_MENU = 603;
inline constexpr int SLOT_ITEM_MENU = 128;
inline constexpr uint32_t GROUP_ITEM_MENU = 604;
inline constexpr int SLOT_PARTY_ORDER_MENU = 129;
inline constexpr uint32_t GROUP_PARTY_ORDER_MENU = 605;
inline constexpr int SLOT_MONSTER_MENU = 130;
inline constexpr uint32_t GROUP_MONSTER_MENU = 601;
inline constexpr int SLOT_ROSTER_SCREEN = 131;
inline constexpr uint32_t GROUP_ROSTER_SCREEN = 606;
inline constexpr int SLOT_SAVE_LOAD_SCREEN = 132;
inline constexpr uint32_t GROUP_SAVE_LOAD_SCREEN = 607;
inline constexpr int SLOT_MODEL_GALLERY = 133;
inline constexpr uint32_t GROUP_MODEL_GALLERY = 540;
inline constexpr int SLOT_PICTURE_SCREEN = 134;
inline constexpr uint32_t GROUP_PICTURE_SCREEN = 545;

// Battle pop-ups
inline constexpr int SLOT_RISING_LABEL_FIRST = 150, SLOT_RISING_LABEL_END = 159;
// Nine slots, 150 to 158, as the end is exclusive; slot 159 lies in neither pop-up range.
inline constexpr uint32_t GROUP_RISING_LABEL = 901;
inline constexpr int SLOT_DAMAGE_DIGIT_FIRST = 160, SLOT_DAMAGE_DIGIT_END = 180;
inline constexpr uint32_t GROUP_DAMAGE_DIGIT = 900;

// Overlays
inline constexpr int SLOT_MESSAGE_WINDOW = 190;
inline constexpr uint32_t GROUP_MESSAGE_WINDOW = 898;
// The roll can start only when this slot is free; fadeToEnding sees to that by freeing the tasks
// first.
inline constexpr int SLOT_ENDING_ROLL = 192;
inline constexpr uint32_t GROUP_ENDING_ROLL = 902;
inline constexpr int SLOT_ENCOUNTER_WARD = 197;
inline constexpr uint32_t GROUP_ENCOUNTER_WARD = 550;
inline constexpr int SLOT_MAP_RELOAD = 198;
inline constexpr uint32_t GROUP_MAP_RELOAD = 112;
// The highest slot in the plan, so the pool must hold at least 200 slots.
inline constexpr int SLOT_WARP = 199;
inline constexpr uint32_t GROUP_WARP = 111;
