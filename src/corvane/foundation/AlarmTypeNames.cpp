/*
 * Turns an alarm mask into language texts, one for each set bit.
 */
#include "corvane/foundation/AlarmTypeNames.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/foundation/TextIds.h"

QString GetAlarmTypeNamesOfMask(DWORD mask)
{
    if (mask == 0)
        return QString();
    if (mask == 1)
        return LangText(kAlarmTypeTextBase);
    QString names;
    // Bit 0 counts only when it stands alone: mask 3 gives just the text of bit 1.
    for (int bit = 1; bit < 32; ++bit) {
        if (mask & (DWORD(1) << bit))
            AppendWithSeparator(names, LangText(kAlarmTypeTextBase + bit), ",");
    }
    return names;
}
