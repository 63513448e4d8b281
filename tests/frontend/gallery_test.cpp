/*
 * Opens the model gallery on a booted game and runs it frame by frame, comparing its work area and
 * the recorded draws with exact angles, distances and counts. A turn is a state of its own: keys
 * are read only in handleGalleryInput, so turnWith presses a key and runs frames until that state
 * is back. The idle spin and the steps forward and back advance once per frame, so one extra step
 * in a test shifts the numbers it expects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/task_slots.h"
#include "frontend/model_gallery.h"
#include "frontend/title.h"
#include "frontend_test_util.h"
#include "render/menu_widgets.h"
#include "render/resources.h"
#include "render/ui_test_util.h"

namespace {

using frontendtest::BootedTitle;

GalleryWork* gallery() { return taskWork<GalleryWork>(&g_taskPool[SLOT_MODEL_GALLERY]); }

class Gallery : public BootedTitle {
 protected:
  void SetUp() override {
    BootedTitle::SetUp();
    openGalleryFromTitle();
    h.step(1);  // enters its input state
  }
  // Presses the key and counts the frames the ring turns before input is
  // read again.
  int turnWith(int key) {
    // press() would run two frames and hide one of the turn, so only the key's own frame runs
    // before counting. The cap of 400 ends the loop if input never comes back.
    h.holdKeysInFrame(g_frameCounter + 1, {key});
    h.step(1);
    int frames = 0;
    while (gallery()->state != handleGalleryInput && frames < 400) {
      h.step(1);
      ++frames;
    }
    return frames;
  }
};

TEST_F(Gallery, OpensFromTheTitleWithTheModelsOnTheRing) {
  killAllTasks();
  startTitleScreen();
  h.step(1);
  press({KEY_DOWN});
  press({KEY_DOWN});
  press({KEY_RIGHT});
  press({KEY_Z});
  ASSERT_TRUE(slotLive(SLOT_MODEL_GALLERY));
  EXPECT_FALSE(slotLive(SLOT_TITLE_SCREEN));
  EXPECT_EQ(g_taskPool[SLOT_MODEL_GALLERY].group, GROUP_MODEL_GALLERY);
  EXPECT_EQ(startModelGallery(), 0);
  const GalleryWork* w = gallery();
  EXPECT_EQ(w->turnStep, 2.0f);
  EXPECT_EQ(w->selected, 0);
  EXPECT_EQ(w->ownHeading, 270.0f);
  // The models stand 360 / 28 = 12.857 degrees apart, starting at 270, the front: model 8 is at
  // 270 + 102.857 - 360 = 12.857, and model 27 is one gap short of the front.
  EXPECT_NEAR(w->ringAngle[1], 282.857f, 0.001f);
  EXPECT_NEAR(w->ringAngle[8], 12.857f, 0.001f);
  EXPECT_NEAR(w->ringAngle[27], 257.14f, 0.01f);
}

TEST_F(Gallery, TurningBringsTheNextOrPreviousModelToTheFrontAndIgnoresKeys) {
  struct Case {
    int key;
    int32_t selected;
    int frames;
  };
  // All cases share one gallery, so each starts from the model the case before left in front.
  const Case cases[] = {
      {KEY_LEFT, 27, 6},  // from the first model round to the last
      {KEY_RIGHT, 0, 6},
      {KEY_RIGHT, 1, 6},
      {KEY_RIGHT, 2, 7},
      {KEY_LEFT, 1, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(turnWith(c.key), c.frames) << c.selected;
    EXPECT_EQ(gallery()->selected, c.selected);
    // Exact equality: 12.857 degrees is no multiple of the 2 degree step, so the turn must end on
    // 270 itself, not on the last full step.
    EXPECT_EQ(gallery()->ringAngle[c.selected], 270.0f);
  }
  // A key during the turn is not read.
  h.holdKeysInFrame(g_frameCounter + 1, {KEY_RIGHT});
  // These two keys fall inside the turn to model 2. Had they been read, the ring would go on or
  // the gallery would close.
  h.holdKeysInFrame(g_frameCounter + 3, {KEY_RIGHT});
  h.holdKeysInFrame(g_frameCounter + 4, {KEY_ESCAPE});
  h.step(20);
  EXPECT_EQ(gallery()->selected, 2);
  EXPECT_TRUE(slotLive(SLOT_MODEL_GALLERY));
}

TEST_F(Gallery, TheFrontModelSpinsWhenLeftAloneInTheDirectionOfTheLastTurn) {
  h.step(82);  // the idle counter reaches 100
  EXPECT_EQ(gallery()->idleCounter, 100);
  EXPECT_EQ(gallery()->ownHeading, 270.0f);
  h.step(91);
  EXPECT_EQ(gallery()->ownHeading, 1.0f);  // 361 wraps
  turnWith(KEY_LEFT);
  EXPECT_EQ(gallery()->ownHeading, 270.0f);
  // The turn has restarted the wait, so 100 frames leave the heading alone and the next 3 turn it
  // back one degree each.
  h.step(100);
  EXPECT_EQ(gallery()->ownHeading, 270.0f);
  h.step(3);
  EXPECT_EQ(gallery()->ownHeading, 267.0f);
}

TEST_F(Gallery, TheFrontModelStepsForwardAndTheOthersBackWithinLimits) {
  h.step(30);
  EXPECT_EQ(gallery()->distance[0], 25.0f);
  EXPECT_EQ(gallery()->distance[1], 10.0f);
  // The key's frame, 6 frames of turning and the 3 below make ten, at one unit a frame.
  turnWith(KEY_RIGHT);
  h.step(3);
  EXPECT_EQ(gallery()->distance[0], 15.0f);  // ten frames back from 25
  EXPECT_EQ(gallery()->distance[1], 20.0f);
  h.step(30);
  EXPECT_EQ(gallery()->distance[0], 10.0f);
  EXPECT_EQ(gallery()->distance[1], 25.0f);

  // Drawn: the backdrop with the depth test off, then the models, the front
  // one 25 units toward the camera.
  h.graphics.clearLog();
  h.step(1);
  const std::vector<platform::RecordedDraw>& d = h.graphics.draws;
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.front().kind, platform::DrawKind::Screen);
  EXPECT_FALSE(d.front().depthTest);
  std::vector<const platform::RecordedDraw*> meshes;
  for (const platform::RecordedDraw& r : d)
    if (r.kind == platform::DrawKind::Mesh) meshes.push_back(&r);
  ASSERT_EQ(meshes.size(), 28u * g_meshes[0].materialCount);
  // Models are drawn in index order and are taken to have as many materials as model 0, so model 1
  // begins after the first materialCount draws.
  const platform::RecordedDraw* front = meshes[g_meshes[0].materialCount];
  EXPECT_TRUE(front->depthTest);
  EXPECT_EQ(front->mesh, g_meshes[1].mesh);
  EXPECT_NEAR(front->worldMatrix.m[3][0], 0.0f, 0.1f);
  EXPECT_NEAR(front->worldMatrix.m[3][2], -25.0f, 0.01f);
  // The counter reads 2 / 28 after the arrows, and the header comes last.
  const std::vector<ScreenImage> images = screenImages(h.graphics, UI_SHEET_SIZE);
  ASSERT_EQ(images.size(), 300u + 2 + 1 + 1 + 2 + 1);
  EXPECT_EQ(images[302].screen.l, 276);  // "2"
  EXPECT_EQ(images[303].texel, (Rect4{516, 572, 527, 594}));
  EXPECT_EQ(images[304].screen.l, 325);  // "28"
  EXPECT_EQ(images.back().texel, (Rect4{1842, 562, 2046, 587}));
}

TEST_F(Gallery, EscapeReturnOrZGoBackToTheTitle) {
  for (int key : {KEY_ESCAPE, KEY_RETURN, KEY_Z}) {
    killAllTasks();
    ASSERT_EQ(startModelGallery(), 1);
    h.step(1);
    press({key});
    EXPECT_FALSE(slotLive(SLOT_MODEL_GALLERY)) << key;
    EXPECT_TRUE(slotLive(SLOT_TITLE_SCREEN));
    EXPECT_TRUE(musicPlaying(MUSIC_OPENING));
  }
}

}  // namespace
