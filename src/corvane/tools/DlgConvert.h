// The conversion window: a time range of a recording into AVI files in the
// output folder, each checked channel on its own (the recorded H.264 stream
// kept) or all checked channels tiled into one MPEG-4 picture with the sound
// of one of them. The batch window drives a private instance with prompts off.
#pragma once

#include "corvane/engine/AVConvertor.h"
#include "corvane/tools/DlgRangeTask.h"
#include "corvane/tools/TaskProgressEvent.h"

class CDlgConvert : public CDlgRangeTask
{
    Q_OBJECT
public:
    // How the last run of the window ended, for the batch: done, failed
    // (GetFailureText says why), or stopped before its end.
    enum class RunOutcome { None, Running, Done, Failed, Stopped };

    explicit CDlgConvert(QWidget *parent = nullptr);
    ~CDlgConvert() override;

    // Ignored while converting; info may be null (zero-filled).
    void LoadFileGroup(const FileGroup *group, const TerminalInfo *info);
    void SetTimeRange(int startSeconds, int endSeconds) { SetRange(startSeconds, endSeconds); }
    // Stores the prompt flag and presses the start/stop button; without
    // prompts a failure is not shown either, only remembered.
    void ToggleConvert(bool showPrompts);
    bool IsConverting() const { return m_convertor.IsOpen(); }
    bool IsBusy() const override { return IsConverting(); }
    RunOutcome GetRunOutcome() const { return m_outcome; }
    // The number the events of the running job carry.
    int GetJobNumber() const { return m_target.job; }
    void OnStartStop() override;

    // The name of a job's file without folder and extension (name mode,
    // first path of the job, range start); public for the tests.
    QString MakeOutputName(const char *firstPath, int firstChannel) const;

    QComboBox *GetNameModeCombo() const { return m_pNameMode; }
    QComboBox *GetAudioCombo() const { return m_pAudio; }
    QCheckBox *GetTiledCheck() const { return m_pTiled; }

protected:
    BOOL OnInitDialog() override;
    void AddListColumns() override;
    QString GetFolder(bool create, FolderProblem *problem = nullptr) const override;
    void StoreFolder(const QString &folder) override;
    void StopTask() override;
    int FileColumn() const override { return 2; }
    void OnStartClicked() override;
    bool event(QEvent *event) override;

private:
    static void ConvertProgressProc(int code, int positionMs, void *user);

    void OnListItemChanged();
    void FillAudioCombo(bool checkedOnly);
    void StartNextChannel();
    void StartTiledJob();
    void StartJob(const std::vector<int> &rows, int type, int audioPlace);
    void ShowPictureSizes(const std::vector<int> &rows, int type, const int *widths,
                          const int *heights);
    void StopJob();
    void OnTaskProgress(const CTaskProgressEvent &event);
    // A job that cannot go on: stopped, the run ended, the text shown.
    // Ends the run with the failure shown; a clip it left part way is
    // removed, and the message says so below detail.
    void FailRun(int textId, const QString &detail = QString());

    QComboBox *m_pNameMode = nullptr; // children, owned by Qt
    QComboBox *m_pAudio = nullptr;
    QCheckBox *m_pTiled = nullptr;
    TerminalInfo m_terminal{};
    CAVConvertor m_convertor;
    TaskCallbackTarget m_target;
    int m_nJobs = 0;
    QString m_strTarget;    // the clip the running job writes
    int m_nStartOffset = 0; // seconds, of the running job
    int m_nRangeLength = 0;
    int m_nCurrentRow = -1;
    // The channels of this run whose files could not be opened, one line each.
    QString m_strUnreadable;
    RunOutcome m_outcome = RunOutcome::None;
};
