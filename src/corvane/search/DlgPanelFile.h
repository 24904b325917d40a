// The file panel, the left tab of the main window: the record calendar on
// the left, the search panel across the top right, the thumbnail preview
// below it and the channel record bars across the bottom. It lays them out,
// forwards the search panel's requests to the main window and repaints the
// record bars when the thumbnail thread has filled them.
#pragma once

#include "corvane/search/RecordCalendarModel.h"
#include "platform/wintypes.h"

#include <QWidget>

class CDlgFileType;

class CDlgPanelFile : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCalendarId = 401, kRecordBarsId = 402;
    static constexpr int kCalendarWidth = 172;
    static constexpr int kSearchHeight = 80, kSearchHeightWithAlarm = 114;
    static constexpr COLORREF kLineColour = 0x7F7F7F;

    explicit CDlgPanelFile(QWidget *parent = nullptr);
    ~CDlgPanelFile() override;

    // Receiver of the search requests (the main window); set before
    // CreateChildren.
    void SetMainWindow(QObject *mainWindow) { m_pMainWindow = mainWindow; }
    // The top bar's File tab, where the panel's top line opens.
    void SetFileTab(QWidget *tab) { m_pFileTab = tab; }
    // Makes the children; call once.
    void CreateChildren();

    void EnableSearch(BOOL enable);
    QString GetFolder() const;
    CDlgFileType *GetSearchPanel() const { return m_pSearchPanel; }
    CRecordCalendarModel &GetCalendar() { return m_calendar; }

    // The places of the calendar, the preview and the record bars. Until
    // their windows come they hold plain frames; a window put in takes the
    // place (and the frame is deleted).
    QWidget *GetCalendarWindow() const { return m_pCalendarWnd; }
    QWidget *GetPreviewWindow() const { return m_pPreviewWnd; }
    QWidget *GetRecordBarsWindow() const { return m_pRecordBarsWnd; }
    QWidget *GetListWindow() const { return m_pListWnd; }
    void SetCalendarWindow(QWidget *window);
    void SetPreviewWindow(QWidget *window);
    void SetRecordBarsWindow(QWidget *window);

    void RecalcLayout();
    // 1176 shows the preview, 1177 the list (never shown, kept empty).
    void ShowView(int id);

signals:
    // The search panel's browse button.
    void openFolderRequested();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void OnFileTypeButton(WPARAM command, LPARAM value);
    QWidget *MakePlaceholder(const QString &name);
    void PutWindow(QWidget *&place, QWidget *window);

    QObject *m_pMainWindow = nullptr;
    QWidget *m_pFileTab = nullptr;
    CDlgFileType *m_pSearchPanel = nullptr; // children, owned by Qt
    QWidget *m_pCalendarWnd = nullptr;
    QWidget *m_pPreviewWnd = nullptr;
    QWidget *m_pListWnd = nullptr;
    QWidget *m_pRecordBarsWnd = nullptr;
    CRecordCalendarModel m_calendar;
};
