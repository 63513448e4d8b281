// What the event runner's own files share: the runner task,
// the message and question display, and the script commands the runner
// itself handles (flow, flags, items, sounds, map cells, the party record).
#pragma once

#include <cstdint>

#include "core/task_pool.h"
#include "event/event_runner.h"

// The runner task.
void updateEventRunner(TaskSlot* slot);
void drawEventRunner(TaskSlot* slot);
// Walkers of slots 0..3 onto whole units, their step cancelled.
void snapPartyToGrid();
// The first step of every event: hands over to interpretStep.
void enterInterpreter(EventRunnerWork* work);
// Bytes of the label before its first 0, at most EVENT_LABEL_SIZE.
uint32_t measureLabel(const char* label);
// 1 when the first `length` bytes of text and label are equal.
int matchLabel(const uint8_t* text, const char* label, uint32_t length);

// Messages and questions.
inline constexpr uint32_t MESSAGE_PORTRAIT_COLOUR = 0xFFFFFFFF;
inline constexpr uint32_t MESSAGE_FRAME_TINT = 0x64FFFFFF;
inline constexpr float MESSAGE_X = 124, MESSAGE_Y = 366;
inline constexpr float PORTRAIT_X = -4;
inline constexpr float ANSWER_BAR_RECT[4] = {1539, 250, 2047, 273};
extern const float g_portraitRects[PORTRAIT_COUNT][4];

void handleWindowFrameOp(EventRunnerWork* work);  // 4
void handleMessageOp(EventRunnerWork* work);      // 5
void handleQuestionOp(EventRunnerWork* work);     // 6
void handlePortraitOp(EventRunnerWork* work);     // 19
void clearEventMessage(EventRunnerWork* work);
void runMessageStep(EventRunnerWork* work);
void typeMessageStep(EventRunnerWork* work);
void waitMessageConfirm(EventRunnerWork* work);
void chooseAnswerStep(EventRunnerWork* work);
void drawPortrait(float x, int32_t portrait);
void drawMessageFrame(float x, float y);
void drawMessageText(const EventRunnerWork* work, float x, float y);
void drawChoiceCursor(float x, float y, int32_t choice);
void registerMessageCommands();

// Flow, state and map-cell commands.
void handleSetupPartyOp(EventRunnerWork* work);        // 1
void handleSetFlagOp(EventRunnerWork* work);           // 2
void handlePlaySoundOp(EventRunnerWork* work);         // 3
void handleWaitOp(EventRunnerWork* work);              // 10
void handleRemoveObjectOp(EventRunnerWork* work);      // 20
void handleHealAllOp(EventRunnerWork* work);           // 21
void handleSetMapCellOp(EventRunnerWork* work);        // 22
void handleRemoveTaggedOp(EventRunnerWork* work);      // 23
void handleClearPassabilityOp(EventRunnerWork* work);  // 25
void handleReorderPartyOp(EventRunnerWork* work);      // 27
void handleBranchOnFlagOp(EventRunnerWork* work);      // 33
void handleSaveAllowedOp(EventRunnerWork* work);       // 35
void handleBranchOnItemOp(EventRunnerWork* work);      // 40
void handleRemoveItemOp(EventRunnerWork* work);        // 41
void handleRebuildPassabilityOp(EventRunnerWork* work);  // 47
void handleGotoEventOp(EventRunnerWork* work);         // 98
void handleEndEventOp(EventRunnerWork* work);          // 99
void waitFramesStep(EventRunnerWork* work);
// 1 when some inventory entry holds the item.
int hasItem(uint32_t itemId);
// Frees the first live party walker or map character with the tag.
void removeObjectByTag(uint32_t tag);
void registerScriptCommands();
