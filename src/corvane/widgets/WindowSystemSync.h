// Waiting for the X server: the engine draws into our windows over an X
// connection of its own, so what Qt still holds of ours (a window mapped,
// moved or resized) must have reached the server before it draws there.
#pragma once

// Sends what Qt's connection still holds and waits until the X server has
// done it. Nothing off X11.
void SyncWindowSystem();
