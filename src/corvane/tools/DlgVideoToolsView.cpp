/*
 * Implements IToolsView by forwarding each call to the CDlgVideo it was given, and capture and
 * on-screen text to that view's player. It keeps nothing but the view pointer, so each answer is
 * the view's at the moment of the call.
 */
#include "corvane/tools/DlgVideoToolsView.h"

#include "corvane/engine/Clipturner.h"
#include "corvane/view/DlgVideo.h"

bool CDlgVideoToolsView::IsOpen() const
{
    return m_pView->IsOpen();
}

int CDlgVideoToolsView::GetPlayTimeMs()
{
    return m_pView->GetPlayTime();
}

// All three pointers are written without a null check and must be valid; the marks and whether
// mark A is set come from two separate view calls.
void CDlgVideoToolsView::GetMarks(int *a, int *b, bool *aSet) const
{
    m_pView->GetClipMarks(a, b);
    *aSet = m_pView->IsMarkASet();
}

void CDlgVideoToolsView::SetMarks(int a, int b, bool aSet)
{
    m_pView->SetClipMarks(a, b, aSet);
}

int CDlgVideoToolsView::GetClipsAdded() const
{
    return m_pView->GetClipsAdded();
}

void CDlgVideoToolsView::SetClipsAdded(int n)
{
    m_pView->SetClipsAdded(n);
}

const FileGroupEx *CDlgVideoToolsView::GetCurrentRecord() const
{
    return m_pView->GetCurrentRecord();
}

TerminalInfo CDlgVideoToolsView::GetTerminalInfo() const
{
    // Zeroed first, so fields the view leaves unset read as zero.
    TerminalInfo info{};
    m_pView->GetTerminalInfo(&info);
    return info;
}

int CDlgVideoToolsView::GetSoundChannel() const
{
    return m_pView->GetSoundChannel();
}

int CDlgVideoToolsView::GetChannelCount() const
{
    return m_pView->GetOpenedChannels();
}

// Counts the cells of the view's current arrangement, apart from GetChannelCount's opened
// channels.
int CDlgVideoToolsView::GetShownCellCount() const
{
    return m_pView->GetArrange().GetCellCount();
}

// All three outputs are written without a null check and must be valid.
void CDlgVideoToolsView::GetVehicleState(int *speed, int *speedUnit, int *direction) const
{
    *speed = m_pView->GetSpeed();
    *speedUnit = m_pView->GetSpeedUnit();
    *direction = m_pView->GetDirection();
}

bool CDlgVideoToolsView::Capture(int channel, const QString &path, int type)
{
    return m_pView->GetPlayer()->Capture(channel, &path, type);
}

void CDlgVideoToolsView::ShowOsdLine(int line, const QString &text, const OsdOption &place,
                                     COLORREF colour)
{
    // -1 goes first, then the line and the text's address, then left, top and pos from place, and
    // the colour.
    m_pView->GetPlayer()->ShowOSDText(-1, line, &text, place.left, place.top, place.pos, colour);
}

CDlgCtrlBar *CDlgVideoToolsView::GetCtrlBar() const
{
    return m_pView->GetCtrlBar();
}
