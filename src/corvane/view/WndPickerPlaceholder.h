// Stand-in for the thumbnail strip of the video panel until the strip
// itself exists: a plain frame that keeps the items it is given, with the
// calls the panel makes on the strip.
#pragma once

#include "platform/wintypes.h"

#include <QString>
#include <QWidget>
#include <vector>

class CWndPickerPlaceholder : public QWidget
{
    Q_OBJECT
public:
    struct Item {
        QString picture;
        QString caption;
        DWORD data1;
        DWORD data2;
    };

    explicit CWndPickerPlaceholder(QWidget *parent = nullptr);

    // Double clicks would post message with the item's first data word here.
    void SetTarget(QObject *target, UINT message);
    void SetVertical(bool vertical) { m_bVertical = vertical; }
    // Empties the strip and makes room for n items.
    void Clear(int n);
    void AddItem(const QString &picture, const QString &caption, DWORD data1, DWORD data2);
    void Refresh();

    const std::vector<Item> &GetItems() const { return m_items; }
    int GetRefreshCount() const { return m_nRefreshes; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<Item> m_items;
    QObject *m_pTarget = nullptr;
    UINT m_nMessage = 0;
    bool m_bVertical = false;
    int m_nRefreshes = 0;
};
