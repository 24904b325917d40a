// What the conversion and the GPS-export windows share: a recording's
// channels to check, a time range inside it, an output folder, the target
// file, progress and a start/stop button; the pending channels of a
// one-by-one run; the prompts. The derived window adds its own options and
// runs the task.
#pragma once

#include "corvane/foundation/Setting.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "reelfmt_api.h"
#include "uiskin/DlgPopupBase.h"

#include <QDateTime>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class CDlgRangeTask : public CDlgPopupBase
{
    Q_OBJECT
public:
    static constexpr int kPendingSlots = 16;

    // How a window shows a language text as a message box and gets the
    // answer (IDOK...); tests replace it.
    using MessageFn = std::function<int(int textId, int type)>;
    void SetMessageSink(MessageFn sink) { m_messageSink = std::move(sink); }

    // The plug-in that reads the loaded recording (the main window's).
    void SetPluginName(const char *name);
    const char *GetPluginName() const { return m_szPluginName; }

    const FileGroup &GetGroup() const { return m_group; }
    // Range start and end as whole seconds from the record start.
    int GetStartOffset() const;
    int GetEndOffset() const;
    // The pickers, to whole seconds from the record start (clamped as the
    // batch asks: a start outside the record is its start, an end outside
    // it is its end).
    void SetRange(int startSeconds, int endSeconds);
    int GetRecordSeconds() const { return m_group.nDuration / 1000; }

    virtual bool IsBusy() const = 0;

    QTreeWidget *GetChannelList() const { return m_pList; }
    QDateTimeEdit *GetStartPicker() const { return m_pStart; }
    QDateTimeEdit *GetEndPicker() const { return m_pEnd; }
    QPushButton *GetStartButton() const { return m_pStartStop; }
    QLineEdit *GetFolderEdit() const { return m_pFolder; }
    QLineEdit *GetTargetEdit() const { return m_pTarget; }
    QLineEdit *GetRecordTimeEdit() const { return m_pRecordTime; }
    QProgressBar *GetProgress() const { return m_pProgress; }

    // Start, or stop while busy (button 1011).
    virtual void OnStartStop() = 0;
    // The text of the last run's failure, 0 when it had none, and what the
    // message adds to it (which folder, why, what became of the file).
    int GetFailureText() const { return m_nFailureText; }
    const QString &GetFailureDetail() const { return m_strFailureDetail; }

protected:
    // fileColumn: the list column of the file path (after channel and,
    // for the conversion, the picture size).
    CDlgRangeTask(int titleId, QWidget *parent);

    BOOL OnInitDialog() override;
    // The user pressed button 1011.
    virtual void OnStartClicked() { OnStartStop(); }
    // Adds the list columns; each window has its own.
    virtual void AddListColumns() = 0;
    // The output folder; with create it is made, or empty with problem set.
    virtual QString GetFolder(bool create, FolderProblem *problem = nullptr) const = 0;
    virtual void StoreFolder(const QString &folder) = 0;
    virtual void StopTask() = 0;
    virtual int FileColumn() const = 0;
    // The window's own controls, a row each, in the options grid.
    QGridLayout *Options() const { return m_pOptions; }

    // Copies the group and fills the list with its channels, all checked.
    void LoadGroupRows(const FileGroup &group);
    // The target shown, the window widened for it when needed.
    void SetTargetPath(const QString &path);
    // The window as wide as the paths it shows, up to the screen.
    void FitPaths();
    // The checked rows into the pending slots; the two messages when the
    // choice does not hold. False: nothing starts.
    bool CheckInput();
    // The first pending row (its slot emptied), -1 when none is left.
    int TakeNextPending();
    void FillPendingFromChecks();
    std::vector<int> CheckedRows() const;
    // Channel number and path of a list row (the group's order).
    int RowChannel(int row) const { return m_group.nChannel[row]; }
    const char *RowPath(int row) const { return m_group.szPath[row]; }

    // Inputs disabled and the button's stop text while running.
    void ShowRunning(bool running, int startTextId, int stopTextId);
    void SetInputsEnabled(bool enabled);
    // detail: lines shown below the text.
    int ShowMessage(int textId, int type = MB_OK, const QString &detail = QString());
    // A failure of the run: remembered for whoever drives the window, and
    // shown unless the run is a quiet one (a batch shows it in its list).
    void ReportFailure(int textId, const QString &detail = QString());
    void SetQuietFailures(bool quiet) { m_bQuietFailures = quiet; }
    void ClearFailure()
    {
        m_nFailureText = 0;
        m_strFailureDetail.clear();
    }
    // The output folder made for a task; empty when it cannot be written,
    // with detail naming the folder and the system's reason (also logged).
    QString MakeOutputFolder(QString &detail);
    // Empty when a file can be created in folder, else the same detail.
    static QString FolderWriteProblem(const QString &folder);
    bool Prompts() const { return m_bPrompt; }
    void SetPrompts(bool prompt) { m_bPrompt = prompt; }
    QWidget *InputWidgets(int i) const;

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

    void OnChangeFolder();
    void OnOpenFolder();
    void OnOpenTarget();
    // No program could show the folder: the user is told which it is.
    void ReportNoFileManager(const QString &folder);
    void OnListDoubleClick();

    int m_pending[kPendingSlots];
    QDateTime m_recordStart;
    QDateTime m_recordEnd;
    bool m_bLoading = false;

private:
    void OnCancel();

    FileGroup m_group{};
    char m_szPluginName[48] = {};
    MessageFn m_messageSink;
    bool m_bPrompt = true;
    bool m_bQuietFailures = false;
    int m_nFailureText = 0;
    QString m_strFailureDetail;
    int m_nTitleId;

    QTreeWidget *m_pList = nullptr; // children, owned by Qt
    QLineEdit *m_pRecordTime = nullptr;
    QDateTimeEdit *m_pStart = nullptr;
    QDateTimeEdit *m_pEnd = nullptr;
    QLineEdit *m_pFolder = nullptr;
    QPushButton *m_pChangeFolder = nullptr;
    QPushButton *m_pOpenFolder = nullptr;
    QLineEdit *m_pTarget = nullptr;
    QPushButton *m_pOpenTarget = nullptr;
    QProgressBar *m_pProgress = nullptr;
    QPushButton *m_pStartStop = nullptr;
    QGridLayout *m_pOptions = nullptr;
};

// The record start of a group as local date and time (invalid when the
// group's start is not a calendar time).
QDateTime GroupStart(const FileGroup &group);
// Whole seconds between two times, half a second away from zero.
int RoundedSeconds(const QDateTime &from, const QDateTime &to);
