// The file panel's preview: the found recordings as pages of eight
// thumbnail cells with page buttons. Thumbnails not yet known are made by a
// thumbnail pass on a worker thread (the preview's own, or the main window's
// through PreparePass) and kept as picture paths in the shared record list.
#pragma once

#include "common/ThreadBase.h"
#include "corvane/preview/PreviewPass.h"
#include "corvane/widgets/ArrangeWindow.h"
#include "uiskin/TipSmart.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class CKvxVantorButton;
class CPreviewThumbEvent;
class CWndPreview;
class QLabel;
class QLineEdit;

class CDlgPreview : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCellsPerPage = 8;
    static constexpr int kCells = 16;
    static constexpr int kFirstCellId = 802;
    enum ButtonId { kPrevious = 1160, kNext = 1161, kFirst = 1162, kLast = 1163, kGo = 1164 };
    static constexpr int kPageEditId = 1173;
    static constexpr int kPageCountId = 1175;
    static constexpr int kRecordCountId = 1179;
    static constexpr WPARAM kPlayParam = 1002;
    static constexpr WPARAM kVideoTab = 1114;

    explicit CDlgPreview(QWidget *parent = nullptr);
    ~CDlgPreview() override;

    // Receiver of the play, tab and record-menu messages; the top-level
    // window when none is set.
    void SetMainWindow(QObject *mainWindow) { m_pMainWindow = mainWindow; }
    void SetPluginName(const PluginName name);
    // Tests put a maker of their own here; only while no pass runs.
    void SetThumbnailMaker(std::unique_ptr<IThumbnailMaker> maker);

    // The shared list of found recordings (the main window's). Stops a
    // running pass and shows page 1's counts; makes no thumbnails.
    void SetFileList(std::vector<FileGroupEx> *list);
    // The first eight cells show the background picture and no record.
    void ResetPage();
    // A pass over the current page for the main window's thumbnail thread:
    // run it there with RunPreviewPass. Prepared here on the UI thread.
    PreviewPassJob PreparePass();
    void StopWorker();
    BOOL IsWorkerRunning() const { return m_worker.IsRunning(); }
    // Pages to the record's page (the thumbnail strip's selection), unless a
    // pass of the preview's own worker is running.
    void ShowPreviewID(int record);
    void ShowPage(int page);
    void OnCommand(int id);
    void SelectCell(int n);

    int GetPage() const { return m_nPage; }
    int GetPageCount() const { return m_nPageCount; }
    int GetSelectedCell() const { return m_nSelected; }
    CWndPreview *GetCell(int n) const;
    CKvxVantorButton *GetButton(int id) const;
    QLineEdit *GetPageEdit() const { return m_pPageEdit; }
    QString GetCountText(int id) const;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void CreateCells();
    void RecalcLayout();
    void ShowCounts();
    void UpdatePageEdit();
    void EnableButtons(bool enable);
    void StartWorker();
    void OnCellMessage(WPARAM what, int cell);
    void OnThumbnail(const CPreviewThumbEvent &thumb);
    void OnPassDone(unsigned pass);
    QString BackgroundPicture() const;
    static DWORD WorkerBody(void *context);

    std::array<CKvxVantorButton *, 5> m_buttons{}; // children, owned by Qt
    QLineEdit *m_pPageEdit = nullptr;
    QLabel *m_pPageCount = nullptr;
    QLabel *m_pPageCountLabel = nullptr;
    QLabel *m_pRecordCount = nullptr;
    QLabel *m_pRecordCountLabel = nullptr;
    std::array<CWndPreview *, kCells> m_cells{};
    CArrangeWindow m_arrange;
    CTipSmart m_tip;
    QPointer<QObject> m_pMainWindow;
    int m_nPage = 1;
    int m_nSelected = 0;
    int m_nPageCount = 1;
    std::vector<FileGroupEx> *m_pList = nullptr; // the main window's
    PluginName m_szPluginName{};
    // Every pass has its own number; a list number changes with each list,
    // so late thumbnails of an older pass or list are told apart.
    unsigned m_nPass = 0;
    unsigned m_nList = 0;
    PreviewPassJob m_job;                      // the worker's pass; set while it is stopped
    std::unique_ptr<IThumbnailMaker> m_pMaker; // used by the worker while it runs
    CThreadBase m_worker;                      // stopped and joined in the destructor
};
