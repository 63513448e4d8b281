#include "event/event_setup.h"

void registerWarpCommands() {}
