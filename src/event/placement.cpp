#include "event/placement.h"

void placeEventObjects() {}
