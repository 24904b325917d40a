// Clips are made under a temporary name beside their own ("clip.avi.tmpXXXXXX")
// and locked while they are written. A conversion that was killed leaves
// its file behind; the next conversion into that folder removes it.
#pragma once

#include <string>

// Locks a clip file being written (fd open on it) for as long as fd stays
// open; false when it could not be locked.
bool LockClipBeingWritten(int fd);

// Removes the temporary clip files in the folder of clipPath that no
// conversion holds locked. Links and other files are left alone.
void RemoveStaleClipFiles(const std::string &clipPath);
