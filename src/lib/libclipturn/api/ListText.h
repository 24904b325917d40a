// The ";"-separated lists of the text variants of the open calls.
#pragma once

#include <string>
#include <vector>

// Most items a list of the open calls holds.
inline constexpr int kMaxListItems = 16;

// Items in order; at most maxItems, each cut to maxLength characters.
std::vector<std::string> SplitList(const char *text, size_t maxItems, size_t maxLength);
