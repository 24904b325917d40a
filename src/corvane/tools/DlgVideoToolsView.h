// The playback view as the tools see it.
#pragma once

#include "corvane/tools/PlaybackTools.h"

class CDlgVideo;

// Adapter from a CDlgVideo to IToolsView; each override forwards to the view.
class CDlgVideoToolsView : public IToolsView
{
public:
    // The pointer is stored as given, never checked or deleted; the view must outlive this
    // adapter.
    explicit CDlgVideoToolsView(CDlgVideo *view) : m_pView(view) {}

    bool IsOpen() const override;
    int GetPlayTimeMs() override;
    void GetMarks(int *a, int *b, bool *aSet) const override;
    void SetMarks(int a, int b, bool aSet) override;
    int GetClipsAdded() const override;
    void SetClipsAdded(int n) override;
    const FileGroupEx *GetCurrentRecord() const override;
    TerminalInfo GetTerminalInfo() const override;
    int GetSoundChannel() const override;
    int GetChannelCount() const override;
    int GetShownCellCount() const override;
    void GetVehicleState(int *speed, int *speedUnit, int *direction) const override;
    bool Capture(int channel, const QString &path, int type) override;
    void ShowOsdLine(int line, const QString &text, const OsdOption &place,
                     COLORREF colour) override;
    CDlgCtrlBar *GetCtrlBar() const override;

private:
    CDlgVideo *m_pView; // not owned
};
