#include "event/event_commands.h"

namespace {
EventCommand s_commands[EVENT_OPCODE_END];
}  // namespace

void registerEventCommand(uint32_t opcode, EventHandler handler, EventStep wait) {
  if (opcode == 0 || opcode >= EVENT_OPCODE_END) return;
  s_commands[opcode] = EventCommand{handler, wait};
}

EventCommand eventCommand(uint32_t opcode) {
  if (opcode == 0 || opcode >= EVENT_OPCODE_END) return EventCommand{nullptr, nullptr};
  return s_commands[opcode];
}

void stepEvent(EventRunnerWork*) {}
