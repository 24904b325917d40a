// Shows one BMP picture stretched over the window, less the edge trims of the
// settings, with an optional centred caption; reports clicks to an owner.
#pragma once

#include "platform/wintypes.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

class CWndImg : public QWidget
{
    Q_OBJECT
public:
    explicit CWndImg(QWidget *parent = nullptr);

    // FALSE (nothing changes) when the file does not exist.
    BOOL SetImagePath(const QString &path);
    void ClearImage();
    BOOL HasImage() const { return !m_strPath.isEmpty(); }
    const QString &GetImagePath() const { return m_strPath; }

    void SetCaption(const QString &caption);
    void SetIndex(int index) { m_nIndex = index; }
    void SetClickTarget(QObject *target, UINT message);
    void SetDblClickTarget(QObject *target, UINT message);
    void SetRClickTarget(QObject *target, UINT message);

    // Source rectangle of a picture of the given size after the edge trims.
    static QRect TrimmedSource(int pictureWidth, int pictureHeight, int left, int right, int top,
                               int bottom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_strPath;
    QString m_strCaption;
    QFont m_captionFont;
    int m_nIndex = 0;
    QPointer<QObject> m_pDblClickTarget;
    UINT m_uDblClickMsg = 0;
    QPointer<QObject> m_pClickTarget;
    UINT m_uClickMsg = 0;
    QPointer<QObject> m_pRClickTarget;
    UINT m_uRClickMsg = 0;
};
