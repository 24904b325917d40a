// The ";"-separated lists of the text variants of the open calls.
#pragma once

#include <string>
#include <vector>

// Items in order; at most maxItems, each cut to maxLength characters.
std::vector<std::string> SplitList(const char *text, size_t maxItems, size_t maxLength);
