// Every language text id the program uses: the one list that the language
// files must cover (the tests check both shipped files against it).
#pragma once

#include <vector>

struct TextIdRange {
    int first;
    int last; // inclusive
};

// The ids as ranges, in ascending order.
const std::vector<TextIdRange> &TextIdRanges();
// The same ids one by one.
std::vector<int> AllTextIds();

// Alarm type n (bit n of a recording's alarm mask) is named by this id + n.
constexpr int kAlarmTypeTextBase = 40000;
