// Script commands: '#', an opcode and its arguments. The runner executes one
// command a frame; a command that takes time installs a wait step. Each part
// of the game registers the commands it owns in one table at start; an
// opcode with no handler does nothing.
#pragma once

#include <cstdint>

#include "event/event_runner.h"
#include "field/grid.h"  // cellIndexOf

inline constexpr uint32_t EVENT_OPCODE_END = 100;  // opcodes 1..99

using EventHandler = void (*)(EventRunnerWork*);

struct EventCommand {
  EventHandler handler;  // reads the arguments at readPos and acts
  EventStep wait;        // installed after the handler; null: none
};

// Registers (or replaces) the handler and wait step of an opcode 1..99.
void registerEventCommand(uint32_t opcode, EventHandler handler, EventStep wait);
// The table entry of an opcode (empty outside 1..99).
EventCommand eventCommand(uint32_t opcode);
// Finds the next '#' from readPos and executes its command; without one
// the event ends.
void stepEvent(EventRunnerWork* work);
