// The GPS export window: the GPS and G-sensor data of a recording's range as
// NMEA text, G-sensor text, KML (written by libTrackout) or a spreadsheet
// (written here from the samples libTrackout hands over), one file for all
// chosen channels or one per channel.
#pragma once

#include "corvane/tools/DlgRangeTask.h"
#include "corvane/tools/GpsSpreadsheet.h"
#include "corvane/tools/TaskProgressEvent.h"
#include "trackout_api.h"

#include <memory>

class CGPSExport : public CDlgRangeTask
{
    Q_OBJECT
public:
    enum Kind { kKindNmea = 0, kKindSensor = 1, kKindKml = 2, kKindSpreadsheet = 3 };

    explicit CGPSExport(QWidget *parent = nullptr);
    ~CGPSExport() override;

    // Ignored while exporting.
    void LoadFileGroup(const FileGroup *group);
    bool IsBusy() const override { return m_pHandle != nullptr; }
    void OnStartStop() override;

    QComboBox *GetKindCombo() const { return m_pKind; }
    QCheckBox *GetOneFileCheck() const { return m_pOneFile; }

protected:
    BOOL OnInitDialog() override;
    void AddListColumns() override;
    QString GetFolder(bool create, FolderProblem *problem = nullptr) const override;
    void StoreFolder(const QString &folder) override;
    void StopTask() override { StopExport(); }
    int FileColumn() const override { return 1; }
    bool event(QEvent *event) override;

private:
    static void ExportSampleProc(int channel, const GpsStatusRecord *data, int length,
                                 uint32_t timeLow, uint32_t timeHigh, void *user);
    static void ExportEndProc(int code, void *user);

    void StartNextChannel();
    void StartExport(const std::vector<int> &rows);
    // False when the spreadsheet could not be written.
    bool StopExport();
    void OnTaskProgress(const CTaskProgressEvent &event);
    // A failed start: released again, the failure shown.
    void FailStart(int textId, const QString &detail = QString());

    QComboBox *m_pKind = nullptr; // children, owned by Qt
    QCheckBox *m_pOneFile = nullptr;
    TrackoutExport *m_pHandle = nullptr;
    std::unique_ptr<CGpsSpreadsheet> m_pSheet; // written on the export's thread while it runs
    TaskCallbackTarget m_target;
    QString m_strTarget; // the file the running export writes
    int m_nJobs = 0;
};
