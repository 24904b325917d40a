// A plain framed area that holds the place of a panel still to come (the
// curve panel of the video panel).
#pragma once

#include <QWidget>

class CPanelPlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit CPanelPlaceholder(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
