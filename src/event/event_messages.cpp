// Event messages: up to three lines of glyph codes typed one code a frame
// under an optional frame and portrait, and the two-answer question.
#include <algorithm>

#include "core/keyboard.h"
#include "event/event_commands.h"
#include "event/runner_parts.h"
#include "render/glyph_text.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"

// Each row is left, top, right, bottom in the UI sheet, indexed by the portrait number a script
// gives. Rows 13 and 14 are the same, so both numbers draw the same picture.
const float g_portraitRects[PORTRAIT_COUNT][4] = {
    {1870, 1498, 2047, 1677}, {1512, 1497, 1689, 1675}, {1691, 1482, 1868, 1677},
    {1333, 1492, 1510, 1675}, {1856, 1679, 2047, 1850}, {1498, 1677, 1675, 1850},
    {1677, 1682, 1854, 1877}, {1319, 1680, 1496, 1850}, {1875, 1852, 2047, 2047},
    {1688, 1879, 1873, 2047}, {1501, 1879, 1686, 2047}, {1320, 1852, 1499, 2047},
    {1512, 1325, 1689, 1495}, {1873, 889, 2046, 1054},  {1873, 889, 2046, 1054},
};

namespace {

constexpr float TEXT_DX = 16, TEXT_DY = 8;
constexpr float ANSWER_BAR_DX = 2, ANSWER_BAR_DY = 36;


}  // namespace

void handleWindowFrameOp(EventRunnerWork* work) {
  // Any non-zero argument is stored as 1, because drawEventRunner draws the frame only when
  // frameOn equals 1.
  work->frameOn = readNumber(&work->readPos, getEventText(work)) != 0 ? 1 : 0;
}

void handlePortraitOp(EventRunnerWork* work) {
  work->portrait = static_cast<int32_t>(readNumber(&work->readPos, getEventText(work)));
}

// Needed before each read: readGlyphLine stores no closing 0, so a shorter text would keep the
// tail of the one before. typeLine is still 3 after a finished message, and without the reset the
// next one would go straight to waiting for confirm.
void clearEventMessage(EventRunnerWork* work) {
  work->typeColumn = 0;
  work->typeLine = 0;
  for (int i = 0; i < MESSAGE_LINE_COUNT; ++i) {
    work->sourceLines[i] = GlyphLine{};
    work->shownLines[i] = GlyphLine{};
  }
}

void handleMessageOp(EventRunnerWork* work) {
  const uint8_t* block = getEventText(work);
  clearEventMessage(work);
  // The window holds three lines; further lines of the script are skipped.
  const uint32_t n = std::min<uint32_t>(readNumber(&work->readPos, block), MESSAGE_LINE_COUNT);
  // Lines from n up stay zeroed, and the typing passes over each of them in one frame.
  work->lineCount = n;
  for (uint32_t i = 0; i < n; ++i) readGlyphLine(&work->sourceLines[i], &work->readPos, block);
}

void handleQuestionOp(EventRunnerWork* work) {
  const uint8_t* block = getEventText(work);
  clearEventMessage(work);
  // The first answer is preselected, so confirming at once takes labels[0].
  work->choice = 0;
  work->lineCount = MESSAGE_LINE_COUNT;
  // Shown whole at once: the question and its two answers.
  for (GlyphLine& line : work->shownLines) readGlyphLine(&line, &work->readPos, block);
  for (char* label : work->labels) {
    // readLabel writes no terminator and measureLabel stops at the first 0 or at 20 bytes, so the
    // buffer must be zeroed or a short label would keep old bytes.
    std::fill(label, label + EVENT_LABEL_SIZE, '\0');
    readLabel(label, &work->readPos, block);
  }
}

void runMessageStep(EventRunnerWork* work) {
  // typeLine reaching 3 is the sign that the text is complete. The confirm that completes it is
  // used up in that frame; closing the message takes another one in a later frame.
  if (work->typeLine < MESSAGE_LINE_COUNT)
    typeMessageStep(work);
  else
    waitMessageConfirm(work);
}

void typeMessageStep(EventRunnerWork* work) {
  if (confirmKeyPressed()) {
    work->typeLine = MESSAGE_LINE_COUNT;
    for (int i = 0; i < MESSAGE_LINE_COUNT; ++i) work->shownLines[i] = work->sourceLines[i];
    requestSound(SOUND_PUYO, 0);
    return;
  }
  // Keeps sourceLines from being indexed past its end, even when the step is called directly.
  if (work->typeLine >= MESSAGE_LINE_COUNT) return;
  const GlyphLine& source = work->sourceLines[work->typeLine];
  // The column is tested before the code: a full line has no end code.
  if (work->typeColumn < MESSAGE_LINE_GLYPHS && source.codes[work->typeColumn] != 0) {
    work->shownLines[work->typeLine].codes[work->typeColumn] = source.codes[work->typeColumn];
    ++work->typeColumn;
  } else {
    // Changing line takes a frame of its own. A message of one line with five codes needs five
    // frames for the codes, one to leave that line and two for the empty lines: eight before it
    // waits for confirm.
    ++work->typeLine;
    work->typeColumn = 0;
  }
}

void waitMessageConfirm(EventRunnerWork* work) {
  if (!confirmKeyPressed()) return;
  // Leaving this step also removes the text, since drawEventRunner draws it only while the message
  // or question step is installed. The frame and portrait stay until a command changes them.
  work->step = interpretStep;
  requestSound(SOUND_PUYO, 0);
}

void chooseAnswerStep(EventRunnerWork* work) {
  if (confirmKeyPressed()) {
    work->step = interpretStep;
    requestSound(SOUND_PUYO, 0);
    // The search runs forward from readPos, which is already behind both labels of the question,
    // so the answer's branch must come later in the script. If the label is not found, the event
    // ends.
    jumpToLabel(work, getEventText(work), work->labels[work->choice == 1 ? 1 : 0]);
  } else if (keyPressed(KEY_RIGHT) || keyPressed(KEY_DOWN)) {
    // The choice stops at either end and does not wrap round.
    work->choice = std::min(work->choice + 1, 1);
    requestSound(SOUND_PUYO, 0);
  } else if (keyPressed(KEY_LEFT) || keyPressed(KEY_UP)) {
    work->choice = std::max(work->choice - 1, 0);
    requestSound(SOUND_PUYO, 0);
  }
}

void drawPortrait(float x, int32_t portrait) {
  // PORTRAIT_NONE (100) is outside the table, so a script takes the portrait away by giving 100 to
  // command 19.
  if (portrait < 0 || portrait >= PORTRAIT_COUNT) return;
  const float* rect = g_portraitRects[portrait];
  // Standing on the bottom edge of the screen.
  const float y = 480.0f - (rect[3] - rect[1]);
  drawImage(x, y, rect, UI_SHEET_SIZE, UI_SHEET_SIZE, MESSAGE_PORTRAIT_COLOUR, g_uiAtlas);
}

void drawMessageFrame(float x, float y) {
  drawTintedFrame(x, y, MESSAGE_FRAME_RECTS[0], UI_SHEET_SIZE, UI_SHEET_SIZE, MESSAGE_FRAME_TINT,
                  g_uiAtlas);
}

void drawMessageText(const EventRunnerWork* work, float x, float y) {
  const uint32_t lines = std::min<uint32_t>(work->lineCount, MESSAGE_LINE_COUNT);
  for (uint32_t i = 0; i < lines; ++i)
    drawGlyphLine(x + TEXT_DX, y + TEXT_DY + GLYPH_LINE_SPACING * static_cast<float>(i),
                  work->shownLines[i]);
}

void drawChoiceCursor(float x, float y, int32_t choice) {
  const float dy = ANSWER_BAR_DY + (choice == 1 ? GLYPH_LINE_SPACING : 0.0f);
  drawImage(x + ANSWER_BAR_DX, y + dy, ANSWER_BAR_RECT, UI_SHEET_SIZE, UI_SHEET_SIZE,
            MESSAGE_FRAME_TINT, g_uiAtlas);
}

// Commands without a wait step let the interpreter go on in the next frame. The other two hold the
// script until their step puts interpretStep back.
void registerMessageCommands() {
  registerEventCommand(4, handleWindowFrameOp, nullptr);
  registerEventCommand(5, handleMessageOp, runMessageStep);
  registerEventCommand(6, handleQuestionOp, chooseAnswerStep);
  registerEventCommand(19, handlePortraitOp, nullptr);
}
