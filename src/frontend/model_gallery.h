// The model gallery (slot 133): the first 28 models stand on a ring around
// the origin before a fixed camera. Left and Right turn the ring to bring
// the previous or next model to the front, where it steps forward and, left
// alone, spins slowly. Escape, Return or Z go back to the title.
#pragma once

#include <cstdint>

#include "core/task_pool.h"

inline constexpr int GALLERY_MODEL_COUNT = 28;
// The heading that faces the camera: the front place of the ring.
inline constexpr float GALLERY_FRONT_HEADING = 270.0f;
inline constexpr float GALLERY_NEAR = 10.0f, GALLERY_FAR = 25.0f;
inline constexpr int32_t GALLERY_IDLE_START = 18, GALLERY_IDLE_MAX = 100;

struct GalleryWork;
using GalleryStateFn = void (*)(GalleryWork*);

struct GalleryWork {
  uint32_t alive;
  int32_t modelCount;   // 28
  int32_t selected;     // the model in front
  int32_t idleCounter;  // frames without input, held at 100
  float turnStep;       // degrees a frame while the ring turns
  float spacing;
  float ownHeading;     // heading of the selected model
  float spinDirection;  // -1 or +1 degree a frame
  float ringAngle[GALLERY_MODEL_COUNT];
  float distance[GALLERY_MODEL_COUNT];
  GalleryStateFn state;
};

// The title's action: frees every task and opens the gallery.
void openGalleryFromTitle();
// 1, or 0 when slot 133 is taken.
int startModelGallery();

void updateModelGallery(TaskSlot* slot);
void drawModelGallery(TaskSlot* slot);
void enterGalleryInput(GalleryWork* work);
void handleGalleryInput(GalleryWork* work);
void turnGalleryRingPlus(GalleryWork* work);
void turnGalleryRingMinus(GalleryWork* work);
// The front model one unit nearer the camera, the rest one unit back.
void stepGalleryDistances(GalleryWork* work);
