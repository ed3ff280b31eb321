// The event loop on Qt, background turns, and the report of an error that ends the program.
#pragma once

#include "platform/core/class_table.h"

namespace rt {

void _RuntimeRun();
// Lets the framework handle pending work (repaints, timers, the user's scrolling and
// editing) without starting new user actions; cheap enough to call after every item of a
// long loop: most calls return at once.
void RuntimeBackgroundTask();
// Platform-internal, for the framework's own waits inside the program's action (a plugin
// waiting for its worker): a background turn by the same rules and on the same clock, when
// one is due, not logged (the program's turns are what the call log counts). Gives the
// milliseconds until the next turn is due. May leave the action as a turn does.
int RuntimeTurnWhileWaiting();

void _UnhandledException(Object* error);
// Tells the user which error ended the program, then returns.
void RuntimeUnhandledException(Object* error);

// Platform-internal, for RuntimeInit and RuntimeExit: the Qt application of the run.
void StartEventLoop();
void EndEventLoop();

}  // namespace rt
