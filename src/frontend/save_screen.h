// The save and load screen (slot 132): the five save files with their
// last-write time, map and leader level, a yes/no question for the file
// under the cursor, then the save, the load (which rebuilds the field and so
// ends the screen) or a refusal plate. The title opens it in load mode over
// an empty pool; the field menu opens it in either mode over the frozen
// field.
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "frontend/save_file.h"
#include "platform/files.h"

inline constexpr int32_t SAVE_MODE_SAVE = 0;
inline constexpr int32_t SAVE_MODE_LOAD = 1;

struct SaveScreenWork;
using SaveScreenStateFn = void (*)(SaveScreenWork*);

struct SaveScreenWork {
  uint32_t alive;
  uint32_t mode;       // SAVE_MODE_LOAD or SAVE_MODE_SAVE
  int32_t cursor;      // 0..4, the file under the cursor
  int32_t answer;      // 0 no, 1 yes
  uint32_t fromField;  // 1 over the field, 0 from the title
  SaveScreenStateFn state;
  // Per file, from the last scan; a missing or damaged file clears only its
  // exists flag.
  uint32_t exists[SAVE_FILE_COUNT];
  int32_t map[SAVE_FILE_COUNT];
  int32_t level[SAVE_FILE_COUNT];
  platform::LocalTime time[SAVE_FILE_COUNT];
};

// 1, or 0 when the screen is already open or slot 132 is taken.
int openSaveScreen(int32_t mode, int32_t fromField);
// The title's load item: the screen in load mode over an empty pool.
void openLoadFromTitle();
// The field menu's entry: mode 0 saves, 1 loads.
int openSaveScreenFromField(int32_t mode);

void updateSaveScreen(TaskSlot* slot);
void drawSaveScreen(TaskSlot* slot);
void scanSaveFiles(SaveScreenWork* work);
// 1 when file n holds a save that can be loaded, else 0.
int saveFileExists(int32_t n);
// 1 when saving is refused here: no leader walker, or the leader stands on
// a cell with an event.
int isSaveForbiddenHere();

// States.
void enterSaveSlotList(SaveScreenWork* work);
void handleSaveSlotList(SaveScreenWork* work);
void handleSaveYesNo(SaveScreenWork* work);
void waitSavedMessage(SaveScreenWork* work);
void waitNoDataMessage(SaveScreenWork* work);
void waitCannotSaveMessage(SaveScreenWork* work);
// The file could not be written: the failed plate, then back to the list.
void waitSaveFailedMessage(SaveScreenWork* work);

// The last-write time of a file at (x + 8, y): year, month, day, hour and
// minute each with its sign, or the empty plate when the file is missing.
void drawSaveTime(float x, float y, uint32_t exists, const platform::LocalTime& time);
