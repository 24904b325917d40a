/*
 * Splits ";"-separated text into ordered items and drops an empty last item. It keeps at most
 * maxItems and cuts each to maxLength; null or empty text gives none.
 */
#include "ListText.h"

#include "common/CommonFunc.h"

std::vector<std::string> SplitList(const char *text, size_t maxItems, size_t maxLength)
{
    std::vector<std::string> items;
    if (!text || !*text)
        return items;
    SplitString(text, ';', items);
    if (!items.empty() && items.back().empty())
        items.pop_back(); // a trailing separator ends the list
    if (items.size() > maxItems)
        items.resize(maxItems);
    for (auto &item : items)
        if (item.size() > maxLength)
            item.resize(maxLength);
    return items;
}
