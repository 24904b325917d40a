// One cell of the preview: a recording's thumbnail over three or four lines
// of text (status, start, duration, alarm types). Clicks go to the parent as
// WM_PREVIEW_CELL with the cell number.
#pragma once

#include "platform/wintypes.h"
#include "reelfmt_api.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

class CWndImg;

class CWndPreview : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPictureId = 1001;
    static constexpr WPARAM kClick = 1000;
    static constexpr WPARAM kDblClick = 1001;
    static constexpr WPARAM kRightClick = 1034;

    explicit CWndPreview(QWidget *parent = nullptr);

    void SetCellNumber(int n) { m_nCell = n; }
    int GetCellNumber() const { return m_nCell; }
    // FALSE (nothing changes) when the file does not exist.
    BOOL SetImagePath(const QString &path);
    QString GetImagePath() const;
    // The texts of the record; null empties them.
    void SetRecord(const FileGroupEx *record);
    void SetRecordIndex(int index) { m_nRecordIndex = index; }
    int GetRecordIndex() const { return m_nRecordIndex; }
    void SetSelected(BOOL selected);
    BOOL IsSelected() const { return m_bSelected; }
    BOOL IsAlarm() const { return m_bAlarm; }
    CWndImg *GetPictureWindow() const { return m_pPicture; }
    // The native window the engine draws the first frame into; 0 where
    // pictures are not drawn into X11 windows (offscreen tests).
    HWND GetPictureHwnd() const;

    // The lines the cell shows (three, or four with the alarm types) and the
    // row of line i in the text area.
    QStringList GetTextLines() const;
    QRect GetLineRect(int i, int lines) const;
    // The font of the lines: as large as m_nFontHeight where every line fits
    // its row, else smaller.
    QFont GetTextFont() const;
    QRect GetTextArea() const { return m_textArea; }
    QRect GetFrameArea() const { return m_frameArea; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // GetTextFont's choice, measured anew.
    QFont ChooseTextFont(const QStringList &lines) const;
    void RecalcLayout();
    void Notify(WPARAM what);

    CWndImg *m_pPicture = nullptr; // child, owned by Qt
    QRect m_frameArea;
    QRect m_textArea;
    int m_nCell = 0;
    BOOL m_bSelected = FALSE;
    int m_nFontHeight = 12;
    // The last font chosen and what it was chosen for: each paint asks, and
    // measuring the lines at every size is not cheap.
    mutable QFont m_chosenFont;
    mutable QStringList m_chosenForLines;
    mutable QSize m_chosenForArea;
    QString m_strStatus;
    QString m_strStart;
    QString m_strDuration;
    QString m_strAlarmTypes;
    int m_nRecordIndex = -1;
    BOOL m_bAlarm = FALSE;
};
