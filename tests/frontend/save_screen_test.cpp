/*
 * Drives the save and load screen with key presses, from the title and from a frozen field, and
 * checks its state, the images it draws, its sounds and the files it leaves. A choice runs from
 * the list through a yes/no question to a message or a finished load, and the screen's state
 * function tells which step it is in. Drawing is checked by source rectangle: a frame is logged,
 * then filtered for the plate in question. Files, gold and map cells are changed directly between
 * key presses to bring about each outcome.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <iterator>
#include <vector>

#include "frontend/save_screen.h"
#include "frontend/title.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/ui_test_util.h"
#include "save_test_util.h"

namespace {

using platform::AudioCallKind;

// Source rectangles on the UI sheet as left, top, right, bottom. Plates are recognised by an exact
// match, so moving one on the sheet means changing it here too.
constexpr Rect4 EMPTY_PLATE{642, 856, 888, 877};
constexpr Rect4 NO_DATA_PLATE{642, 766, 919, 794};
constexpr Rect4 SAVED_PLATE{642, 796, 796, 824};
constexpr Rect4 CANNOT_SAVE_PLATE{642, 826, 898, 854};
constexpr Rect4 SAVE_FAILED_PLATE{750, 1072, 1008, 1100};
constexpr Rect4 CURSOR{228, 620, 239, 641};
constexpr Rect4 MAP3_NAME_PLATE{1446, 272, 1497, 292};

// Looked up again at each use, because the screen's task comes and goes during a test.
SaveScreenWork* screen() { return taskWork<SaveScreenWork>(&g_taskPool[SLOT_SAVE_LOAD_SCREEN]); }

class SaveScreen : public frontendtest::SaveGameTest {
 protected:
  // The title's load item: Right, Down, then confirm.
  void openFromTitle() {
    // The title's first update just enters its menu, so one frame passes before the first key.
    h.step(1);
    press({KEY_RIGHT});
    press({KEY_DOWN});
    press({KEY_Z});
    ASSERT_TRUE(slotLive(SLOT_SAVE_LOAD_SCREEN));
  }
  // The field of map 3, frozen under the screen as the field menu leaves it.
  void openFromField(int32_t mode) {
    buildField(3, 2, 2);
    fillPlayThrough();
    // The freeze comes before the screen is opened, so the screen's own task is not stopped with
    // the field.
    setAllTaskFlags(TASK_FLAGS_STOP_UPDATE);
    ASSERT_EQ(openSaveScreenFromField(mode), 1);
    h.step(1);
  }
  // Yes on the question for the file under the cursor.
  void answerYes() {
    // The question starts on answer 0, so Down is needed to reach yes. That Down moves the
    // question's cursor and leaves the list's cursor on its file.
    press({KEY_Z});
    press({KEY_DOWN});
    press({KEY_Z});
  }
  // Clears the log and runs one more frame, so the result holds that frame alone. The game
  // advances by a frame with each call.
  std::vector<ScreenImage> drawn() {
    h.graphics.clearLog();
    h.step(1);
    return screenImages(h.graphics, UI_SHEET_SIZE);
  }
  // Keeps the drawing order, which lets a test match the nth plate with the nth file.
  static std::vector<ScreenImage> withTexel(const std::vector<ScreenImage>& images, Rect4 texel) {
    std::vector<ScreenImage> out;
    for (const ScreenImage& i : images)
      if (i.texel == texel) out.push_back(i);
    return out;
  }
  // The count runs from the start of the test, so callers note it before an action and expect one
  // more afterwards.
  int plays(int sound) {
    return h.audio.device()->countCalls(AudioCallKind::Play, g_soundBuffers[sound]);
  }
};

TEST_F(SaveScreen, FromTheTitleItListsEmptyPlatesAndItsCursorWraps) {
  openFromTitle();
  EXPECT_EQ(liveSlotCount(), 1);
  EXPECT_EQ(g_taskPool[SLOT_SAVE_LOAD_SCREEN].group, GROUP_SAVE_LOAD_SCREEN);
  EXPECT_EQ(screen()->mode, 1u);
  EXPECT_EQ(screen()->fromField, 0u);
  // A second opening is refused while the screen is up, and the open one keeps its load mode.
  EXPECT_EQ(openSaveScreen(SAVE_MODE_SAVE, 1), 0);
  EXPECT_EQ(screen()->mode, 1u);
  EXPECT_TRUE(musicPlaying(MUSIC_OPENING));

  const std::vector<ScreenImage> images = drawn();
  // The backdrop tile is 32 by 32, so covering 640 by 480 takes 20 * 15 = 300 of them.
  EXPECT_EQ(withTexel(images, Rect4{404, 596, 436, 628}).size(), 300u);  // the backdrop
  const std::vector<ScreenImage> plates = withTexel(images, EMPTY_PLATE);
  ASSERT_EQ(plates.size(), 5u);
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(plates[n].screen.l, 52);
    // Rows are 28 apart: file 0 at 143, file 4 at 255. The cursor sits one pixel lower than its
    // plate.
    EXPECT_EQ(plates[n].screen.t, 143 + 28 * n);
  }

  struct Case {
    std::vector<int> keys;
    int32_t cursor;
  };
  // The cases run on from each other: the cursor goes 0, 4, 0, 1, 0, 4, 0. With Up and Down in one
  // frame Up wins, taking 1 to 0. The last case would close the screen if Escape were obeyed.
  const Case cases[] = {
      {{KEY_UP}, 4}, {{KEY_DOWN}, 0}, {{KEY_DOWN}, 1}, {{KEY_UP, KEY_DOWN}, 0}, {{KEY_UP}, 4},
      {{KEY_DOWN, KEY_ESCAPE}, 0},  // one key a frame: Down wins
  };
  for (const Case& c : cases) {
    press(c.keys);
    EXPECT_EQ(screen()->cursor, c.cursor);
    const std::vector<ScreenImage> arrow = withTexel(drawn(), CURSOR);
    ASSERT_EQ(arrow.size(), 1u);
    EXPECT_EQ(arrow[0].screen.l, 24);
    EXPECT_EQ(arrow[0].screen.t, 144 + 28 * c.cursor);
  }
}

TEST_F(SaveScreen, EscapeReturnsToTheTitleOrToTheRunningField) {
  openFromTitle();
  press({KEY_ESCAPE});
  EXPECT_FALSE(slotLive(SLOT_SAVE_LOAD_SCREEN));
  EXPECT_TRUE(slotLive(SLOT_TITLE_SCREEN));

  openFromField(SAVE_MODE_LOAD);
  // The field is still drawn while its tasks do not update; closing the screen has to set them
  // going again.
  EXPECT_FALSE(g_taskPool[SLOT_PARTY_WALKER_FIRST].updateOn);
  const std::vector<ScreenImage> over = drawn();
  EXPECT_TRUE(withTexel(over, Rect4{404, 596, 436, 628}).empty());  // the field shows
  // but not its map name plate, whose corner the screen's title takes.
  EXPECT_TRUE(withTexel(over, MAP3_NAME_PLATE).empty());
  press({KEY_ESCAPE});
  EXPECT_FALSE(slotLive(SLOT_SAVE_LOAD_SCREEN));
  EXPECT_FALSE(slotLive(SLOT_TITLE_SCREEN));
  EXPECT_TRUE(g_taskPool[SLOT_PARTY_WALKER_FIRST].updateOn);
  const std::vector<ScreenImage> plate = withTexel(drawn(), MAP3_NAME_PLATE);
  ASSERT_EQ(plate.size(), 1u);
  EXPECT_EQ(plate[0].screen.l, 0);
  EXPECT_EQ(plate[0].screen.t, 0);
}

TEST_F(SaveScreen, LoadingFromTheTitleRefusesMissingAndDamagedFilesAndLoadsAGoodOne) {
  std::vector<uint8_t> good = validFile();
  h.writeFile("save2.dat", good);
  // The map is the first word and is stored low byte first, so this one byte turns map 3 into map
  // 99.
  good[0] = 99;  // map 99
  h.writeFile("save1.dat", good);
  // Set after validFile, which left 4321 in the live gold, so that a load can be told from a
  // refusal.
  g_gold = 1;
  openFromTitle();
  EXPECT_EQ(screen()->exists[1], 0u);
  EXPECT_EQ(screen()->exists[2], 1u);
  EXPECT_EQ(screen()->map[2], 3);
  EXPECT_EQ(screen()->level[2], 20);
  const std::vector<ScreenImage> images = drawn();
  // The damaged file 1 is listed as empty like the three missing ones; file 2 alone shows its map.
  EXPECT_EQ(withTexel(images, EMPTY_PLATE).size(), 4u);
  const std::vector<ScreenImage> plate = withTexel(images, Rect4{1446, 272, 1497, 292});
  ASSERT_EQ(plate.size(), 1u);
  EXPECT_EQ(plate[0].screen.l, 348);
  EXPECT_EQ(plate[0].screen.t, 143 + 28 * 2);

  // Answer 0 goes back to the list.
  press({KEY_Z});
  EXPECT_EQ(screen()->state, handleSaveYesNo);
  press({KEY_RETURN});
  EXPECT_EQ(screen()->state, handleSaveSlotList);

  // File 0 is missing, file 1 damaged: the no-data plate, and the list stays.
  for (int32_t file : {0, 1}) {
    // The cursor starts on file 0, and the Down at the end of each round moves it on, so it stands
    // on file 2 after the loop.
    const int fails = plays(SOUND_FAIL);
    answerYes();
    EXPECT_EQ(screen()->state, waitNoDataMessage) << file;
    EXPECT_EQ(plays(SOUND_FAIL), fails + 1);
    const std::vector<ScreenImage> message = withTexel(drawn(), NO_DATA_PLATE);
    ASSERT_EQ(message.size(), 1u);
    EXPECT_EQ(message[0].screen.t, 180);
    // The plate is 277 wide, which leaves (640 - 277) / 2 = 181.5 on each side; it is drawn at
    // 182.
    EXPECT_EQ(message[0].screen.l, 182);  // centred
    EXPECT_TRUE(musicPlaying(MUSIC_OPENING));
    EXPECT_EQ(g_gold, 1);
    press({KEY_Z});
    EXPECT_EQ(screen()->state, handleSaveSlotList);
    press({KEY_DOWN});
  }

  answerYes();  // file 2 holds the good save
  EXPECT_FALSE(slotLive(SLOT_SAVE_LOAD_SCREEN));
  EXPECT_FALSE(slotLive(SLOT_TITLE_SCREEN));
  EXPECT_TRUE(slotLive(SLOT_PARTY_WALKER_FIRST));
  EXPECT_TRUE(slotLive(SLOT_CAMERA));
  EXPECT_EQ(g_currentMap, 3);
  EXPECT_EQ(g_gold, 4321);
  EXPECT_TRUE(musicPlaying(MUSIC_FIELD));
  EXPECT_FALSE(musicPlaying(MUSIC_OPENING));
}

TEST_F(SaveScreen, SavingFromTheFieldWritesTheFileAndShowsItInTheList) {
  openFromField(SAVE_MODE_SAVE);
  g_currentMap = 3;
  // Chooses file 1, so a save that ignored the cursor would land in the wrong file.
  press({KEY_DOWN});
  const int saves = plays(SOUND_SAVE);
  answerYes();
  EXPECT_EQ(screen()->state, waitSavedMessage);
  EXPECT_EQ(plays(SOUND_SAVE), saves + 1);
  EXPECT_EQ(withTexel(drawn(), SAVED_PLATE).size(), 1u);
  EXPECT_EQ(saveFileExists(1), 1);
  // The list must take in the new file without the screen being reopened.
  EXPECT_EQ(screen()->exists[1], 1u);
  EXPECT_EQ(screen()->map[1], 3);
  EXPECT_EQ(screen()->level[1], 20);
  EXPECT_GT(screen()->time[1].year, 2000);
  press({KEY_Z});
  EXPECT_EQ(screen()->state, handleSaveSlotList);
  EXPECT_EQ(withTexel(drawn(), EMPTY_PLATE).size(), 4u);
  // Saving over the file replaces it.
  g_gold = 99;
  answerYes();
  press({KEY_RETURN});
  SaveGame game;
  ASSERT_TRUE(readSaveFile(1, game));
  EXPECT_EQ(game.gold, 99);
  // Saving does not end the screen, so the field must not start to move beneath it.
  EXPECT_FALSE(g_taskPool[SLOT_PARTY_WALKER_FIRST].updateOn);  // still frozen
}

TEST_F(SaveScreen, SavingIsRefusedOnAnEventCellAndWithoutALeader) {
  // The leader stands on a cell with an event, or there is no leader to save a position for.
  const std::vector<std::function<void()>> refusals = {
      [] { g_mapEventCells[cellIndexAt(walker(0)->x, walker(0)->z)] = 5; },
      [] { g_taskPool[SLOT_PARTY_WALKER_FIRST].inUse = 0; },
  };
  for (const auto& refuse : refusals) {
    openFromField(SAVE_MODE_SAVE);
    // Done after the screen is open, so the conditions have to be tested when the save is
    // confirmed and not just at opening.
    refuse();
    const int fails = plays(SOUND_FAIL);
    answerYes();
    EXPECT_EQ(screen()->state, waitCannotSaveMessage);
    EXPECT_EQ(plays(SOUND_FAIL), fails + 1);
    const std::vector<ScreenImage> message = withTexel(drawn(), CANNOT_SAVE_PLATE);
    ASSERT_EQ(message.size(), 1u);
    EXPECT_EQ(message[0].screen.t, 180);
    EXPECT_EQ(saveFileExists(0), 0);
    press({KEY_Z});
    // Unlike a failed write, which returns to the list, this refusal closes the screen and lets
    // the field run again.
    EXPECT_FALSE(slotLive(SLOT_SAVE_LOAD_SCREEN));
    EXPECT_TRUE(g_taskPool[SLOT_FIELD_VIEW].updateOn);
  }
}

TEST_F(SaveScreen, AFileThatCannotBeWrittenShowsTheFailedPlateAndKeepsTheOldSave) {
  openFromField(SAVE_MODE_SAVE);
  // Makes a good save first, so there is an old file that the failed write could harm.
  answerYes();
  press({KEY_Z});  // the saved message
  SaveGame before;
  ASSERT_TRUE(readSaveFile(0, before));
  // The temporary file the writer goes through cannot be made.
  ASSERT_EQ(::mkdir((h.dir() + "/save0.dat.tmp").c_str(), 0755), 0);
  // Must differ from the gold in the first save, or the comparison at the end would prove nothing.
  g_gold = 77;
  const int fails = plays(SOUND_FAIL);
  answerYes();
  EXPECT_EQ(screen()->state, waitSaveFailedMessage);
  EXPECT_EQ(plays(SOUND_FAIL), fails + 1);
  const std::vector<ScreenImage> images = drawn();
  const std::vector<ScreenImage> message = withTexel(images, SAVE_FAILED_PLATE);
  ASSERT_EQ(message.size(), 1u);
  EXPECT_EQ(message[0].screen.t, 180);
  EXPECT_TRUE(withTexel(images, CANNOT_SAVE_PLATE).empty());
  SaveGame after;
  ASSERT_TRUE(readSaveFile(0, after));
  EXPECT_EQ(after.gold, before.gold);
  // Confirmed, the list is back to try again.
  press({KEY_Z});
  EXPECT_EQ(screen()->state, handleSaveSlotList);
  EXPECT_TRUE(slotLive(SLOT_SAVE_LOAD_SCREEN));
}

TEST_F(SaveScreen, TheTimeIsDrawnPieceByPieceWithoutLeadingZeros) {
  const DigitRectTable digits = standardDigitTable();
  auto digit = [&](int d) {
    const float* r = digits.rects[d];
    return Rect4{r[0], r[1], r[2], r[3]};
  };
  // The date and time 2024, 3, 7, 9, 5, each followed by its unit image. One-digit values take one
  // digit, which makes 8 digits and 5 units; the seconds are not drawn.
  const Rect4 expected[] = {
      digit(2), digit(0), digit(2), digit(4), Rect4{799, 804, 819, 824}, digit(3),
      Rect4{821, 804, 837, 823}, digit(7), Rect4{840, 804, 854, 823}, digit(9),
      Rect4{857, 804, 877, 824}, digit(5), Rect4{881, 804, 901, 824},
  };
  h.graphics.clearLog();
  drawSaveTime(44, 143, 1, platform::LocalTime{2024, 3, 7, 9, 5, 0});
  const std::vector<ScreenImage> images = screenImages(h.graphics, UI_SHEET_SIZE);
  ASSERT_EQ(images.size(), std::size(expected));
  // The text starts 8 pixels right of the given x: 44 + 8 = 52.
  float pen = 52;
  for (size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(images[i].texel, expected[i]) << i;
    EXPECT_EQ(images[i].screen.l, pen) << i;
    EXPECT_EQ(images[i].screen.t, 143);
    const float width = expected[i].r - expected[i].l;
    // Unit images are the ones whose source top is 804. They add just their width, while a digit
    // adds its width plus one.
    pen += width + (expected[i].t == 804 ? 0.0f : 1.0f);  // digits keep a pixel apart
  }
  h.graphics.clearLog();
  // With the exists argument 0 the time is ignored and the empty plate is drawn at the same left
  // edge.
  drawSaveTime(44, 171, 0, platform::LocalTime{2024, 3, 7, 9, 5, 0});
  const std::vector<ScreenImage> empty = screenImages(h.graphics, UI_SHEET_SIZE);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].texel, EMPTY_PLATE);
  EXPECT_EQ(empty[0].screen.l, 52);
}

}  // namespace
