#include "event/event_setup.h"
#include "event/event_text.h"

uint8_t g_eventStaging[EVENT_STAGING_SIZE];

int loadEventTexts(const char*) { return 0; }
int decodeEventBlock(uint8_t*, const uint8_t*, uint32_t*) { return 0; }
void clearEventFlags() {}
void registerEventTextHooks() {}
