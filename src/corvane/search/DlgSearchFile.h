// The find-file dialog: a drive, a date folder on it, a start and an end time
// and the event types to look for. OK checks the choice, composes the folder
// path and keeps the check states.
#pragma once

#include "platform/wintypes.h"
#include "reelfmt_api.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class QComboBox;
class QDateTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

class CDlgSearchFile : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDriveId = 1056;
    static constexpr int kDateFolderId = 1091;
    static constexpr int kStartTimeId = 1057;
    static constexpr int kEndTimeId = 1058;
    static constexpr int kTypeListId = 1093;
    // The recorder's I/O inputs lead the event types.
    static constexpr int kIoRows = 8;

    // The recorder's I/O names of a record folder (the main window's query).
    using QueryEventsFn = std::function<void(const QString &folder, IOName *names)>;
    // Root folders offered as drives.
    using DriveListFn = std::function<QStringList()>;

    explicit CDlgSearchFile(QWidget *parent = nullptr);

    // Set before the dialog is shown.
    void SetTimes(const QDateTime &start, const QDateTime &end);
    void SetEventTypes(const QStringList &names, const std::vector<int> &checks);
    void SetQueryEvents(QueryEventsFn query) { m_queryEvents = std::move(query); }
    void SetDriveList(DriveListFn drives) { m_driveList = std::move(drives); }

    // Fills the controls; the constructor leaves that to the first show.
    void OnInitDialog();

    // What OK kept.
    const QString &GetPath() const { return m_strPath; }
    const std::vector<int> &GetChecks() const { return m_checks; }
    QDateTime GetStartTime() const { return m_start; }
    QDateTime GetEndTime() const { return m_end; }
    BOOL IsAllTypes() const { return m_bAllTypes; }

    // The drive and date folder joined into a folder path; empty without a
    // drive or without date folders.
    QString BuildPath() const;

    QComboBox *GetDriveCombo() const { return m_pDrive; }
    QComboBox *GetDateFolderCombo() const { return m_pDateFolder; }
    QDateTimeEdit *GetStartEdit() const { return m_pStart; }
    QDateTimeEdit *GetEndEdit() const { return m_pEnd; }
    QTreeWidget *GetTypeList() const { return m_pTypes; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetTexts();
    int FillDrives();
    void FillDateFolders();
    void FillTypeList();
    void InitChecks();
    void UpdateIONames();
    void ExchangeData();
    void StoreChecks();
    void SetRowChecked(int row, bool checked);
    bool IsRowChecked(int row) const;
    void OnTypeItemChanged(QTreeWidgetItem *item);
    QString CurrentDriveText() const;

    QComboBox *m_pDrive = nullptr; // children, owned by Qt
    QComboBox *m_pDateFolder = nullptr;
    QDateTimeEdit *m_pStart = nullptr;
    QDateTimeEdit *m_pEnd = nullptr;
    QTreeWidget *m_pTypes = nullptr;

    QDateTime m_start;
    QDateTime m_end;
    QString m_strDrive;
    QString m_strDateFolder;
    QStringList m_eventNames;
    QStringList m_dateFolders;
    BOOL m_bAllTypes = FALSE; // the all-types row has checked every type row
    QString m_strPath;
    std::vector<int> m_checks;
    QueryEventsFn m_queryEvents;
    DriveListFn m_driveList;
    bool m_bInitialised = false;
};
