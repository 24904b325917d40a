/*
 * Stores OSD font size factors and face under the font settings lock; a null face becomes empty,
 * longer ones keep 31 characters.
 */
#include "BaseDisplayer.h"

#include <cstring>

namespace glasspan
{

void BaseDisplayer::SetOSDFont(int heightFactor, int widthFactor, const char *face)
{
    CAutoLock lock(&m_fontSettingsLock);
    m_heightFactor = heightFactor;
    m_widthFactor = widthFactor;
    m_fontFace.assign(face ? face : "", face ? strnlen(face, 31) : 0);
}

} // namespace glasspan
