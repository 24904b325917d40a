/*
 * Builds the OSD line texts from a recording's status block, input names and terminal header
 * slots. The functions keep no state and do not depend on each other. Language texts come from
 * LangText. Strings from the recording pass through FromLibraryText, bounded by their field's
 * size.
 */
#include "corvane/view/OsdTexts.h"

#include "corvane/foundation/Language.h"
#include "corvane/foundation/TextCodec.h"

namespace
{

QString Slot(const TerminalInfo &info, int n)
{
    // The slot's full byte size is passed as the length bound, so reading stops at the end of the
    // field.
    return FromLibraryText(info.szText[n], int(sizeof(info.szText[n])));
}

} // namespace

QString IoAlarmOsdText(const IoStatusInfo &io, const IOName &names)
{
    const QString separator = LangText(10033);
    // Clamps the count so that a negative count names no input. For example, with nCount 3 and
    // bits 0 and 5 set, the text is the first stored name, the separator, then "IN6".
    const int named = std::clamp(names.nCount, 0, 16);
    QString text;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(io.status[7] & (1u << bit)))
            continue;
        // An empty stored name also falls back to "IN<n>".
        QString name = bit < named ? FromLibraryText(names.szName[bit], 20) : QString();
        if (name.isEmpty())
            name = QString("IN%1").arg(bit + 1);
        AppendWithSeparator(text, name, separator);
    }
    return text;
}

QString StatusOsdText(const IoStatusInfo &io)
{
    const QString separator = LangText(10033);
    QString text = LangText(io.status[0] != 0 ? 10027 : 10028);
    if (io.status[1] != 0)
        text += separator + LangText(10034);
    for (int bit = 0; bit < 4; ++bit)
        if (io.status[2] & (1u << bit))
            text += separator + LangText(10029 + bit);
    return text;
}

QString DriverOsdText(const TerminalInfo &info)
{
    QString text = Slot(info, 1);
    if (!text.isEmpty())
        text += ", ";
    return text + Slot(info, 3);
}

QString PlateOsdText(const TerminalInfo &info)
{
    return Slot(info, 2);
}
