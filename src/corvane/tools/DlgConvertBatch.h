// The batch window: clips (a recording and a range of it, marked with the
// A/B command) converted one after another through a private conversion
// window with prompts off, polled every 2 seconds for the end of a clip.
#pragma once

#include "corvane/tools/BatchClipModel.h"
#include "corvane/tools/DlgConvert.h"
#include "corvane/widgets/DlgMsgTip.h"
#include "reelfmt_api.h"
#include "uiskin/DlgPopupBase.h"

#include <QTimer>
#include <functional>
#include <memory>

class CDlgCtrlBar;
class QPushButton;
class QTableView;

class CDlgConvertBatch : public CDlgPopupBase
{
    Q_OBJECT
public:
    enum Command {
        kCmdCheckAll = 32809,
        kCmdInvertChecks = 32810,
        kCmdDeleteChecked = 32811,
        kCmdDeleteUnchecked = 32814,
        kCmdDeleteSelected = 32816
    };

    explicit CDlgConvertBatch(QWidget *parent = nullptr);
    ~CDlgConvertBatch() override;

    void SetCtrlBar(CDlgCtrlBar *bar) { m_pCtrlBar = bar; }
    void SetPluginName(const char *name);
    // Also given to the private conversion window.
    void SetMessageSink(CDlgRangeTask::MessageFn sink);
    void SetPollInterval(int ms) { m_timer.setInterval(ms); }

    void AddClip(const FileGroupEx *record, int start, int end);
    // Ends a running run first.
    void ClearClips();
    int GetClipCount() const { return m_model.Count(); }
    const BatchClip &GetClip(int i) const { return m_model.Clip(i); }
    bool IsRunning() const { return m_bRunning || m_timer.isActive(); }

    void OnStartStop();
    void OnCommand(int id);
    QString RowText(int row, int column) const { return m_model.RowText(row, column); }
    // The message the last run ended with when some of its clips failed.
    const QString &GetEndText() const { return m_strEndText; }

    CBatchClipModel *GetModel() { return &m_model; }
    QTableView *GetList() const { return m_pList; }
    QPushButton *GetStartButton() const { return m_pStartStop; }
    CDlgConvert *GetConvertWindow() const { return m_pConvert.get(); }

protected:
    BOOL OnInitDialog() override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void StartClip(int i);
    void OnTimer();
    void EndRun();
    void RemoveClips(const std::function<bool(int row)> &which);
    void ShowListMenu(const QPoint &at);
    void OnListDoubleClick(const QModelIndex &index);
    // text: the message as shown, when it is more than the language text.
    int ShowMessage(int textId, int type = MB_OK, const QString &text = QString());
    void SetRunning(bool running);
    int SelectedRow() const;
    // Wide enough for the header and every state text.
    int StateColumnWidth() const;
    void FitPaths();

    CBatchClipModel m_model;
    std::unique_ptr<CDlgConvert> m_pConvert;
    int m_nCurrent = 0;
    int m_nRunClips = 0; // clips queued at the start of the run
    QString m_strEndText;
    bool m_bRunning = false;
    CDlgCtrlBar *m_pCtrlBar = nullptr; // not owned
    char m_szPluginName[48] = {};
    CDlgRangeTask::MessageFn m_messageSink;
    QTimer m_timer;
    QTableView *m_pList = nullptr; // children, owned by Qt
    QPushButton *m_pStartStop = nullptr;
    QPushButton *m_pShowConvert = nullptr;
};
