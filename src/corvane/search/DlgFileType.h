// The search panel at the top of the file panel: one button per local drive
// and a browse button to start a search, check boxes that filter by alarm
// (all, without alarm, with alarm of chosen types), twelve two-hour buttons
// and a query button that applies the filters again. It rebuilds its drive
// buttons 3 s after the last drive arrived or went.
#pragma once

#include "platform/wintypes.h"

#include <QFont>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class CKvxVantorButton;
class CButtonSTEX;
class CTipSmart;
class QCheckBox;
class QLabel;

class CDlgFileType : public QWidget
{
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kDriveLabelId = 1156, kAlarmLabelId = 1157, kHourLabelId = 1158;
    static constexpr int kPreviewViewId = 1176, kListViewId = 1177;
    static constexpr int kFirstDriveId = 201, kBrowseId = 299;
    static constexpr int kFirstItemId = 301;
    static constexpr int kFirstHourId = 401, kAllHoursId = 499, kHourButtons = 12;
    static constexpr int kQueryId = 501, kAlarmTypeId = 502;
    static constexpr int kDriveTimerId = 2012, kDriveTimerMs = 1000, kDriveSettleMs = 3000;
    // Drive events (as the mount watcher reports them).
    static constexpr UINT kDeviceArrival = 0x8000, kDeviceRemoveComplete = 0x8004;
    // Values of the alarm items.
    static constexpr int kItemAll = -1, kItemNormal = 0, kItemAlarm = 1;

    struct FilterItem {
        QCheckBox *pButton = nullptr; // child
        int nValue = 0;
        QString strText;
        int nWidth = 0;
    };

    explicit CDlgFileType(QWidget *parent = nullptr);
    ~CDlgFileType() override;

    // Where the drive names come from and the tick clock of the drive wait;
    // set before OnInitDialog (tests drive both).
    void SetDriveSource(std::function<QStringList()> source) { m_driveSource = std::move(source); }
    void SetTickSource(std::function<DWORD()> tick) { m_tickSource = std::move(tick); }
    // Receiver of the search requests (the main window) and of the drive
    // choice (the file panel, by default the parent).
    void SetMainWindow(QObject *mainWindow) { m_pMainWindow = mainWindow; }
    void SetFilePanel(QObject *filePanel) { m_pFilePanel = filePanel; }
    // Makes the controls; call once.
    void OnInitDialog();

    // The filters the search reads.
    int GetAlarmMask() const;
    bool IsAlarmFilter() const;
    int GetHourMask() const;
    QString GetFolder() const { return m_strFolder; }
    int GetNeededHeight() const { return m_nNeededHeight; }
    // The height every row needs at a width (0 before OnInitDialog).
    int GetNeededHeight(int width) const;
    void EnableButtons(BOOL enable);

    // A drive event of the mount watcher; arrival and removal restart the
    // 3-second wait.
    void OnDeviceEvent(UINT eventType, const void *data);
    // Timer 2012: rebuilds the drives once the wait has passed.
    void OnDriveTimer();
    bool IsDriveTimerActive() const { return m_driveTimer.isActive(); }
    // New events arrived: lay out again.
    void OnEventsArrived() { RecalcLayout(); }

    // Commands of the buttons (as their clicks give them).
    void OnDriveButton(int id);
    void OnItemButton(int id);
    void OnHourButton(int id);
    void OnQuery();
    void OnAlarmTypes();

    // State, for the file panel and tests.
    const QStringList &GetDriveNames() const { return m_drives; }
    const std::vector<CKvxVantorButton *> &GetDriveButtons() const { return m_driveButtons; }
    const std::vector<FilterItem> &GetItems() const { return m_items; }
    bool IsItemChecked(int index) const;
    const std::vector<CButtonSTEX *> &GetHourButtons() const { return m_hourButtons; }
    int GetHourBits() const { return m_nHourBits; }
    int GetSelectedDrive() const { return m_nSelectedDrive; }
    int GetAlarmTypeMask() const { return m_nAlarmMask; }
    void SetAlarmTypeMask(int mask) { m_nAlarmMask = mask; }
    CKvxVantorButton *GetQueryButton() const { return m_pQuery; }
    CKvxVantorButton *GetAlarmTypeButton() const { return m_pAlarmType; }
    QLabel *GetLabel(int id) const;
    // Runs the alarm-type dialog; replaced by tests.
    void SetAlarmTypeRunner(std::function<bool(int &mask)> runner)
    {
        m_alarmTypeRunner = std::move(runner);
    }

signals:
    // The browse button: the main window opens its folder picker.
    void browseRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void LoadDrives();
    void InitItems();
    void CreateControls();
    void CreateDriveButtons();
    void DestroyDriveButtons();
    void CreateItemButtons();
    void CreateHourButtons();
    // Where the buttons go at a width, and the height that takes.
    struct Places {
        std::vector<QRect> drives, hours, items;
        QRect alarmLabel, alarmType, query;
        int neededHeight = 0;
    };
    Places PlaceControls(int width) const;
    void RecalcLayout();
    void SelectDrive(int n);
    void ToggleAllItems();
    void UpdateAllItem();
    void SetItemCheck(int index, bool checked);
    void ToggleAllHours();
    void UpdateAllHour();
    void StartDriveTimer();
    void ReloadDrives();
    QString SkinFile(const QString &name) const;

    QObject *m_pMainWindow = nullptr;
    QObject *m_pFilePanel = nullptr;
    std::function<QStringList()> m_driveSource;
    std::function<DWORD()> m_tickSource;
    std::function<bool(int &mask)> m_alarmTypeRunner;

    QLabel *m_pDriveLabel = nullptr; // children, owned by Qt
    QLabel *m_pHourLabel = nullptr;
    QLabel *m_pAlarmLabel = nullptr;
    QWidget *m_pPreviewView = nullptr;
    QWidget *m_pListView = nullptr;
    std::vector<CKvxVantorButton *> m_driveButtons; // the browse button last
    QStringList m_drives;
    int m_nSelectedDrive = -1;
    QString m_strFolder;
    std::vector<FilterItem> m_items;
    std::vector<BYTE> m_itemChecks;
    std::vector<CButtonSTEX *> m_hourButtons; // all-hours first, then 401..412
    int m_nHourBits = -1;
    int m_nAlarmMask = -1;
    CKvxVantorButton *m_pQuery = nullptr;
    CKvxVantorButton *m_pAlarmType = nullptr;
    int m_nNeededHeight = 0;
    QFont m_font;
    DWORD m_dwDriveEventTick = 0;
    QTimer m_driveTimer;
    std::unique_ptr<CTipSmart> m_pTips;
    bool m_bInitialised = false;
};
