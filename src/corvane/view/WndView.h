// The picture window of a video cell: a native X11 child the engine draws
// the channel's pictures into. While its channel does not play it shows
// black and the empty-cell picture; while it plays Qt never paints it, so
// nothing is drawn over the engine's pictures.
#pragma once

#include <QString>
#include <QWidget>

class CWndVideo;

class CWndView : public QWidget
{
    Q_OBJECT
public:
    explicit CWndView(CWndVideo *cell);
    ~CWndView() override;

    void SetPlaying(bool playing);
    bool IsPlaying() const { return m_bPlaying; }
    // A line shown in the empty cell (why its channel does not play), or none.
    void SetNote(const QString &note);
    QString GetNote() const { return m_strNote; }
    QPaintEngine *paintEngine() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    CWndVideo *m_pCell;
    bool m_bPlaying = false;
    QString m_strNote;
};
