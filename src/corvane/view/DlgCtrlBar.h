// The strip of controls under the video cells: image buttons that each post
// one play command to the view, the seek and volume bars, the time, period
// and rate texts, and the A/B clip marks with the batch clips' mark pairs.
#pragma once

#include "platform/wintypes.h"
#include "reelfmt_api.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

class CKvxVantorButton;
class CStaticProgress;
class ICtrlBarOwner;

class CDlgCtrlBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSeekBarId = 507;
    static constexpr int kVolumeBarId = 502;
    static constexpr int kHeight = 70;
    // The width the bar needs for all of its buttons.
    static int NeededWidth(bool showAlarmType);

    struct ClipMark {
        int start;
        int end;
        QRect startRect;
        QRect endRect;
    };

    explicit CDlgCtrlBar(QWidget *parent = nullptr);
    ~CDlgCtrlBar() override;

    void SetOwner(ICtrlBarOwner *owner) { m_pOwner = owner; }
    void SetOwnerWindow(QObject *target) { m_target = target; }
    // Buttons, bars, tooltips and layout; call once after construction.
    void OnInitDialog();

    void OnCommandButton(int id);
    void SetPlayImage(bool play);
    void SetSoundImage(bool on);
    void SetZoomImages();
    void UpdateRateText();
    void SetFileInfo(const FileInfo &info, int durationSeconds);
    void SetPlayTime(int seconds);
    void ShowHoverTime(int x);
    void UpdateMarks();
    void AddClipMark(int startSecond, int endSecond);
    void RemoveClipMark(int n);
    void ClearClipMarks();
    void UpdateClipMarks();

    CStaticProgress *GetSeekBar() const { return m_pSeek; }
    CStaticProgress *GetVolumeBar() const { return m_pVolume; }
    CKvxVantorButton *GetButton(int id) const;
    const QString &GetPositionText() const { return m_strPosition; }
    const QString &GetPeriodText() const { return m_strPeriod; }
    const QString &GetDateTimeText() const { return m_strDateTime; }
    const QString &GetRateText() const { return m_strRate; }
    QRect GetMarkRect(int which) const { return which == 0 ? m_rcMarkA : m_rcMarkB; }
    const std::vector<ClipMark> &GetClipMarks() const { return m_clipMarks; }
    const QRect &GetSeparatorRect(int n) const { return m_rcSeparator[n]; }
    // The mark rectangle of a second in this bar's coordinates; empty when
    // the bar has no range or the mark is not set.
    QRect MarkRect(int second) const;
    // The text drawn for the current date-time (time only unless maximised).
    QString DisplayedDateTime() const;
    // Where that text is drawn and what of it fits: centred over the bar, or,
    // when that would run into the period or position text, centred and elided
    // in the room between them.
    struct PlacedText {
        QRect rect;
        QString text;
    };
    PlacedText PlaceDateTime() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ArrangeControls();
    void InitControls();
    void InitTooltips();
    void LoadButtonImages();
    QString SkinPath(const QString &name) const;

    ICtrlBarOwner *m_pOwner = nullptr;
    QPointer<QObject> m_target;
    std::map<int, CKvxVantorButton *> m_buttons; // children
    CStaticProgress *m_pSeek = nullptr;          // child
    CStaticProgress *m_pVolume = nullptr;        // child
    QRect m_rcRate;
    QRect m_rcTime;
    QRect m_rcSeparator[2];
    QRect m_rcMarkA;
    QRect m_rcMarkB;
    QString m_strPosition = QStringLiteral("00:00/00:00");
    QString m_strPeriod;
    QString m_strDateTime;
    QString m_strRate = QStringLiteral("1X");
    int m_nDuration = 0; // seconds
    INT64 m_llStart = 0; // seconds (UTC scale)
    SYSTEMTIME m_stStart{};
    std::vector<ClipMark> m_clipMarks;
    QImage m_separator;
    QImage m_bkLeft;
    QImage m_bkMid;
    QImage m_bkRight;
    bool m_bShowAlarmType = true;
};
