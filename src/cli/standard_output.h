#pragma once
// What the command line writes must arrive: a command whose output was lost (a full disk, a
// closed standard output) ends with an error, never with success.

namespace cli {

// Gives each closed standard stream a stand-in that refuses writing, so that no file the
// program opens later takes its number (and receives what was meant for the terminal). Call
// first thing.
void guardStandardStreams();

// Flushes and closes the standard output. When that fails, or a write failed before, and the
// command had succeeded (`code` 0), says so on standard error in Spanish and returns 1;
// otherwise returns `code`.
int finishOutput(int code);

}  // namespace cli
