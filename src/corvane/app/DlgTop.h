// The 60-pixel band across the top of the borderless main window in place
// of a system caption: logo and wrapped title, the File and Video tabs, the
// minimise, maximise/restore and exit buttons, and the settings button with
// the system menu. Dragging it moves the main window unless that is
// maximised.
#pragma once

#include "platform/wintypes.h"
#include "uiskin/WndChildBase.h"

#include <QWidget>
#include <functional>
#include <memory>

class CDlgStautsWndSetup;
class CImgBase;
class CKvxVantorButton;
class QMenu;

class CDlgTop : public CWndChildBase
{
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    enum ButtonId {
        kExit = 1111,
        kMinimise = 1110,
        kMaxRestore = 1112,
        kFileTab = 1113,
        kVideoTab = 1114,
        kSettings = 1187,
    };
    enum MenuCommand {
        kCmdSettings = 32786,
        kCmdAbout = 32787,
        kCmdUsers = 32788,
        kCmdStatusSetup = 32824,
    };

    explicit CDlgTop(QWidget *parent = nullptr);
    ~CDlgTop() override;

    // Runs the system settings modally; true when confirmed. Set by the main
    // window (the settings need its playback view and record list).
    void SetSettingsRunner(std::function<bool()> runner) { m_runSettings = std::move(runner); }
    // The main window's own maximise and restore (it knows its restored
    // size); without them the bar's window is maximised and shown normally.
    void SetWindowSizing(std::function<void()> maximize, std::function<void()> restore)
    {
        m_maximize = std::move(maximize);
        m_restore = std::move(restore);
    }
    // Loads the pictures and texts; call once.
    void OnInitDialog();

    // 0 File, 1 Video: the look of the tab buttons only.
    void SelectTab(int tab);
    // Runs a button's or a menu item's command.
    void OnCommand(int id);

    CKvxVantorButton *GetButton(int id) const;
    const QString &GetTitle() const { return m_strTitle; }
    // The title's text box and the part of it the wrapped text takes.
    void GetTitleLayout(QRect *box, QRect *text) const;
    // The right edge of the logo, 0 without one.
    int GetLogoRight() const;
    // The system menu as it would open now.
    std::unique_ptr<QMenu> BuildSystemMenu();
    CDlgStautsWndSetup *GetStatusSetup() const { return m_pStatusSetup; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LoadSkin();
    void RecalcLayout();
    void PaintTitle(QPainter &p);
    void OnMaxRestore();
    void OnSystemMenu();
    void ShowStatusSetup();
    CKvxVantorButton *MakeButton(int id);
    bool IsMainNarrowerThanScreen() const;

    CKvxVantorButton *m_pSettings = nullptr; // children, owned by Qt
    CKvxVantorButton *m_pVideoTab = nullptr;
    CKvxVantorButton *m_pFileTab = nullptr;
    CKvxVantorButton *m_pMaxRestore = nullptr;
    CKvxVantorButton *m_pMinimise = nullptr;
    CKvxVantorButton *m_pExit = nullptr;
    QString m_strTitle;
    std::unique_ptr<CImgBase> m_pLogo;
    CDlgStautsWndSetup *m_pStatusSetup = nullptr; // child, made on first use
    std::function<bool()> m_runSettings;
    std::function<void()> m_maximize;
    std::function<void()> m_restore;
};
