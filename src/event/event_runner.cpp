#include "event/event_runner.h"
#include "event/event_setup.h"

int startEvent(int32_t) { return 0; }
EventRunnerWork* eventRunnerWork() { return nullptr; }
void jumpToLabel(EventRunnerWork*, const uint8_t*, const char*) {}
void interpretStep(EventRunnerWork*) {}
void registerEventRunnerHooks() {}
