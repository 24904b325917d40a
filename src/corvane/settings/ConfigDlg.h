// The system settings: language, map, text on the video, the video area's
// split and panels, play options, the remembered password and the file
// associations. Written to the settings on OK, except the split, which
// applies at once.
#pragma once

#include "reelfmt_api.h"
#include "uiskin/DlgPopupBase.h"

#include <functional>
#include <map>
#include <vector>

class CKvxTextButton;
class QCheckBox;
class QComboBox;
class QLineEdit;

// What the dialog needs from the windows around it. Each may be left empty.
struct ConfigDlgLinks {
    // The playback view re-arranges its cells for WNDNUM 1, 2 or 3.
    std::function<void(int wndNum)> arrangeCells;
    // A copy of the main window's found recordings, taken under its list lock.
    std::function<std::vector<FileGroupEx>()> copyRecords;
};

class CConfigDlg : public CDlgPopupBase
{
    Q_OBJECT
public:
    // The main window that a restart closes is the parent's top-level window.
    explicit CConfigDlg(QWidget *parent = nullptr, ConfigDlgLinks links = {});

    int DoModal();
    // A control by its id (the table of controls below), or null.
    QWidget *GetCtrl(int id) const;

    // Largest OSD text positions on the picture.
    static constexpr int kMaxOsdX = 720;
    static constexpr int kMaxOsdY = 576;

public slots:
    void accept() override;

protected:
    BOOL OnInitDialog() override;

private:
    struct OsdRow {
        int checkId, xId, yId, posId;
    };

    void BuildControls();
    void SetTexts();
    // On a screen too low for the dialog, its rows move closer together.
    void FitScreenHeight();
    void OnSplitChanged(int index);
    void OnClearPassword();
    void OnFileAssociation();
    // The edit's integer, or a message with the focus on the edit.
    bool ReadInteger(int editId, int &value);
    // Shows text and puts the focus on the edit; always false.
    bool Refuse(const QString &text, int editId);
    void CloseMainWindowForRestart();

    template <typename T> T *Ctrl(int id) const { return static_cast<T *>(GetCtrl(id)); }

    ConfigDlgLinks m_links;
    std::map<int, QWidget *> m_ctrls; // children, owned by Qt
    CKvxTextButton *m_pOk = nullptr;
    CKvxTextButton *m_pCancel = nullptr;
    int m_nLanguageAtOpen = 0; // combo selection
    int m_nMapTypeAtOpen = 0;
};
