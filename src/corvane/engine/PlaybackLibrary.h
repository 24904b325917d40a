// Start and end of the playback engine for the main program.
#pragma once

// Starts the engine once and installs the poster that carries the engine's
// window messages to their receivers. Returns the engine's result.
int InitPlaybackLibrary();
// Ends the engine (after the main window has closed).
void UnInitPlaybackLibrary();
