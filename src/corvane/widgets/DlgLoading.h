// Busy popup: a rounded grey panel with an animated picture and a text,
// shown while a search runs.
#pragma once

#include <QDialog>
#include <QFont>
#include <memory>

class QLabel;
class QMovie;

class CDlgLoading : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTextId = 1185, kPictureId = 1184;

    explicit CDlgLoading(QWidget *parent = nullptr);
    ~CDlgLoading() override;

    void ShowLoading();
    void HideLoading();
    bool IsAnimating() const;
    QLabel *GetTextLabel() const { return m_pText; }
    QLabel *GetPicture() const { return m_pPicture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CentreOnParent();

    QLabel *m_pText = nullptr;    // child, owned by Qt
    QLabel *m_pPicture = nullptr; // child, owned by Qt
    std::unique_ptr<QMovie> m_pMovie;
    QString m_strText;
    QFont m_font;
};
