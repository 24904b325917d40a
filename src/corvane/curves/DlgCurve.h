// The curve panel under the playback view: the speed curve, the I/O rows, the
// G-sensor curves and the template window, exactly one shown at a time, and
// on the left the tree of curve items that picks which. The main window and
// the playback view feed the four windows directly.
#pragma once

#include "corvane/widgets/WndTree.h"
#include "reelfmt_api.h"

#include <QWidget>
#include <array>

class CKvxVantorButton;
class CWndCurveBase;
class CWndCurveTemplate;
class CWndIO;
class CWndSensor;
class CWndSpeedCurve;

class CDlgCurve : public QWidget, public ITreeOwner
{
    Q_OBJECT
public:
    enum CurveWindow { kSpeedWindow = 0, kIOWindow = 1, kSensorWindow = 2, kTemplateWindow = 3 };
    static constexpr int kSensorButtonId = 1135;
    static constexpr int kSpeedButtonId = 1132;
    static constexpr int kIOButtonId = 1133;
    static constexpr int kTreeId = 205;

    explicit CDlgCurve(QWidget *parent = nullptr);
    ~CDlgCurve() override;

    void ShowCurveWindow(int n);
    // The shown window's number, -1 when none.
    int GetShownWindow() const;
    // The status items to show changed.
    void ReloadItems();
    // A recording opened: the speed and I/O curves start empty from it, the
    // G-sensor and template windows take its start.
    void OnFileOpened(const FileInfo &info);
    // The playback position was dragged: the speed and I/O curves drop what
    // lies after this second of the day.
    void RemoveCurvesAfter(int secondOfDay);

    CWndSpeedCurve *GetSpeedCurve() const { return m_pSpeed; }
    CWndIO *GetIO() const { return m_pIO; }
    CWndSensor *GetSensor() const { return m_pSensor; }
    CWndCurveTemplate *GetTemplate() const { return m_pTemplate; }
    CWndTree *GetTree() const { return m_pTree; }
    // Control id of a child window (201 to 205, the buttons' ids), 0 when none.
    static int ControlId(const QWidget *child);

    void OnTreeItemSelected(int statusItemId) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateChildren();
    void RecalcLayout();
    CWndCurveBase *CurveWindow(int n) const;

    std::array<CKvxVantorButton *, 3> m_buttons{}; // 1135, 1132, 1133; children
    CWndSpeedCurve *m_pSpeed = nullptr;
    CWndIO *m_pIO = nullptr;
    CWndSensor *m_pSensor = nullptr;
    CWndCurveTemplate *m_pTemplate = nullptr;
    CWndTree *m_pTree = nullptr;
};
