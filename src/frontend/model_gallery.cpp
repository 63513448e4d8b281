/*
 * Shows the models on a ring seen by a fixed camera, with one selected at the front. Input changes
 * the selection and hands over to a turning state, which rotates all ring angles until the
 * selected one reaches the front heading and then gives control back to input. Separately, each
 * update moves the selected model's distance toward one limit and the others toward the opposite
 * one. Leaving by either key returns to the title.
 */
#include "frontend/model_gallery.h"

#include "core/keyboard.h"
#include "core/task_slots.h"
#include "core/util.h"
#include "frontend/title.h"
#include "render/camera.h"
#include "render/device.h"
#include "render/digits.h"
#include "render/menu_widgets.h"
#include "render/primitives.h"
#include "render/resources.h"
#include "sound/sound.h"

namespace {

constexpr float BACKDROP_TILE[4] = {404, 596, 436, 628};
constexpr float LEFT_ARROW_RECT[4] = {519, 675, 551, 707};
constexpr float RIGHT_ARROW_RECT[4] = {519, 641, 551, 673};
constexpr float SLASH_RECT[4] = {516, 572, 527, 594};
constexpr float HEADER_RECT[4] = {1842, 562, 2046, 587};
constexpr float ARROW_Y = 448, LEFT_ARROW_X = 32, RIGHT_ARROW_X = 576;
constexpr float COUNT_X = 276, COUNT_Y = 460, SLASH_X = 310, SLASH_Y = 459, TOTAL_X = 325;
constexpr float RING_START_STEP = 12.857142f;
constexpr float SPACING = 12.0f;
constexpr platform::Vec3 EYE{0.0f, 5.0f, -40.0f};

GalleryWork* galleryWork(TaskSlot* slot) { return taskWork<GalleryWork>(slot); }

void roundRingAngles(GalleryWork* w) {
  for (float& a : w->ringAngle) a = roundHalfAway(a);
}

// Turns every place by `step` degrees, keeping the angles in 0..360, and
// stops once the selected model has come to the front.
void turnRing(GalleryWork* w, float step) {
  // Each angle wraps and is rounded again on each call: 350 turned by 13 gives 363, stored as 3.
  for (float& a : w->ringAngle) {
    a += step;
    if (a >= 360.0f) a -= 360.0f;
    if (a < 0.0f) a += 360.0f;
    a = roundHalfAway(a);
  }
  float& front = w->ringAngle[w->selected];
  // Tested after the move. Once the selected model is less than one step away it is put exactly at
  // the front, since further whole steps could carry it past without ever matching.
  if (w->turnStep > absf(GALLERY_FRONT_HEADING - front)) {
    front = GALLERY_FRONT_HEADING;
    w->state = handleGalleryInput;
  }
}

// The caller must have changed selected already, because turnRing stops on that model. Resetting
// ownHeading makes the newly selected model start from the common heading.
void startTurn(GalleryWork* w, float spinDirection, GalleryStateFn turn) {
  w->spinDirection = spinDirection;
  roundRingAngles(w);
  w->idleCounter = 0;
  w->ownHeading = GALLERY_FRONT_HEADING;
  w->state = turn;
  requestSound(SOUND_PUYO, 0);
}

void leaveGallery(GalleryWork* w) {
  w->alive = 0;
  returnToTitle();
  requestSound(SOUND_PUYO, 0);
}

}  // namespace

void openGalleryFromTitle() {
  // Clearing the pool first also frees the gallery's own slot, without which startModelGallery
  // would return 0.
  killAllTasks();
  startModelGallery();
}

int startModelGallery() {
  TaskSlot* slot = takeTaskSlot(SLOT_MODEL_GALLERY);
  if (!slot) return 0;
  startTask(slot, GROUP_MODEL_GALLERY, updateModelGallery, drawModelGallery);
  GalleryWork* w = galleryWork(slot);
  w->alive = 1;
  w->modelCount = GALLERY_MODEL_COUNT;
  w->selected = 0;
  w->idleCounter = GALLERY_IDLE_START;
  w->spacing = SPACING;
  w->turnStep = roundHalfAway(static_cast<float>(GALLERY_IDLE_START) / w->spacing);
  w->ownHeading = GALLERY_FRONT_HEADING;
  w->spinDirection = 1.0f;
  for (int i = 0; i < GALLERY_MODEL_COUNT; ++i) {
    // Model 0 starts at the front, in agreement with selected = 0, and later models follow at
    // rising angles.
    float a = GALLERY_FRONT_HEADING + RING_START_STEP * static_cast<float>(i);
    while (a >= 360.0f) a -= 360.0f;
    w->ringAngle[i] = a;
    w->distance[i] = GALLERY_NEAR;
  }
  w->state = enterGalleryInput;
  return 1;
}

void updateModelGallery(TaskSlot* slot) {
  GalleryWork* w = galleryWork(slot);
  if (w->state) w->state(w);
  // Runs in every state, so models keep gliding in and out while the ring turns.
  stepGalleryDistances(w);
  setViewAndProjection(platform::Vec3{0.0f, 0.0f, 0.0f}, EYE);
  if (w->alive == 0) slot->inUse = 0;
}

void enterGalleryInput(GalleryWork* w) { w->state = handleGalleryInput; }

void handleGalleryInput(GalleryWork* w) {
  if (w->selected < 0 || w->selected >= GALLERY_MODEL_COUNT) w->selected = 0;
  if (keyPressed(KEY_ESCAPE)) {
    leaveGallery(w);
  } else if (keyPressed(KEY_LEFT)) {
    // Angles rise with the index, so the previous model lies at a smaller angle: with model 5 in
    // front, model 4 is about 13 degrees below it, and raising all angles brings it forward. The
    // right key does the reverse.
    w->selected = w->selected <= 0 ? GALLERY_MODEL_COUNT - 1 : w->selected - 1;
    startTurn(w, -1.0f, turnGalleryRingPlus);
  } else if (keyPressed(KEY_RIGHT)) {
    w->selected = w->selected >= GALLERY_MODEL_COUNT - 1 ? 0 : w->selected + 1;
    startTurn(w, 1.0f, turnGalleryRingMinus);
  } else if (confirmKeyPressed()) {
    leaveGallery(w);
  } else if (w->idleCounter + 1 > GALLERY_IDLE_MAX) {
    // After a turn the counter climbs from 0 to its maximum, one a frame, and is then held there
    // while the selected model spins one degree a frame, the way of the last turn.
    w->idleCounter = GALLERY_IDLE_MAX;
    w->ownHeading += w->spinDirection;
    if (w->ownHeading > 360.0f) w->ownHeading -= 360.0f;
    if (w->ownHeading < 0.0f) w->ownHeading += 360.0f;
  } else {
    ++w->idleCounter;
  }
}

void turnGalleryRingPlus(GalleryWork* w) { turnRing(w, w->turnStep); }
void turnGalleryRingMinus(GalleryWork* w) { turnRing(w, -w->turnStep); }

void stepGalleryDistances(GalleryWork* w) {
  for (int i = 0; i < GALLERY_MODEL_COUNT; ++i) {
    float& d = w->distance[i];
    // One unit a frame, clamped at both limits, so a change of selection in mid-glide simply
    // reverses from the current distance.
    d = i == w->selected ? (d + 1.0f > GALLERY_FAR ? GALLERY_FAR : d + 1.0f)
                         : (d - 1.0f < GALLERY_NEAR ? GALLERY_NEAR : d - 1.0f);
  }
}

void drawModelGallery(TaskSlot* slot) {
  GalleryWork* w = galleryWork(slot);
  // The backdrop must stay behind the models, so depth testing is off for it and back on before
  // they are drawn.
  setDepthTest(false);
  fillScreenWithTile(BACKDROP_TILE[0], BACKDROP_TILE[1], BACKDROP_TILE[2], BACKDROP_TILE[3]);
  setDepthTest(true);
  if (g_device) g_device->setTransform(platform::TransformKind::World, platform::matrixIdentity());
  for (int i = 0; i < GALLERY_MODEL_COUNT; ++i) {
    platform::Vec3 position{0.0f, 0.0f, 0.0f};
    polarOffset(&position.x, &position.z, 0.0f, 0.0f, w->ringAngle[i], w->distance[i]);
    float heading = i == w->selected ? w->ownHeading : GALLERY_FRONT_HEADING;
    platform::Matrix world;
    buildWorldMatrix(&world, position, &heading);
    // The place on the ring is also the mesh index, so the gallery shows the first
    // GALLERY_MODEL_COUNT meshes.
    drawMesh(&g_meshes[i], world);
  }
  drawUiImage(LEFT_ARROW_X, ARROW_Y, LEFT_ARROW_RECT);
  drawUiImage(RIGHT_ARROW_X, ARROW_Y, RIGHT_ARROW_RECT);
  // selected counts from 0, the display from 1.
  drawLargeNumber(COUNT_X, COUNT_Y, w->selected + 1);
  drawUiImage(SLASH_X, SLASH_Y, SLASH_RECT);
  drawLargeNumber(TOTAL_X, COUNT_Y, GALLERY_MODEL_COUNT);
  drawUiImage(0, 0, HEADER_RECT);
}
