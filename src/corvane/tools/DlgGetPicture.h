// The report: for the moment of the playing recording, the vehicle on a map
// of its own, the channel pictures, the driver and the speed. Beside it the
// notes window takes notes, prints the two-page report and saves a channel
// picture. The capture files handed to it and the map pictures it makes are
// deleted when it closes.
#pragma once

#include "corvane/engine/GMap.h"
#include "reelfmt_api.h"
#include "uiskin/DlgPopupBase.h"

#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

class CDlgPrintNotes;
class CKvxTextButton;
class CPrintWnd;
class CWndImg;
class QLabel;
class QPrinter;

class CDlgGetPicture : public CDlgPopupBase
{
    Q_OBJECT
public:
    static constexpr int kPictureWindows = 9;
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 640;
    // The chosen path of the save dialog that proposes a path, empty when
    // cancelled (tests replace it).
    using SavePathFn = std::function<QString(const QString &defaultPath)>;

    explicit CDlgGetPicture(QWidget *parent = nullptr);
    ~CDlgGetPicture() override;

    // Base paths of channel captures: each exists as base + ".bmp" and
    // base + ".jpg". Before the report is shown.
    void AddPictureFiles(const QStringList &basePaths);
    void SetTerminalInfo(const TerminalInfo &info) { m_terminal = info; }
    // An empty position takes the map's stored start.
    void SetVehicle(const QString &longitude, const QString &latitude, const QString &speed,
                    int direction);
    void SetSavePathChooser(SavePathFn chooser) { m_chooseSavePath = std::move(chooser); }
    // Where the Save-as dialog opens; after a save, the folder saved into.
    void SetSaveFolder(const QString &folder) { m_strSaveFolder = folder; }
    const QString &GetSaveFolder() const { return m_strSaveFolder; }

    // The map as shown goes to a new picture file (the previous one is
    // deleted), then the pages are printed on the printer, or on the one
    // the print dialog gives.
    void PrintReport(QPrinter *printer = nullptr);
    // The selected picture copied under a chosen name: its JPEG for ".jpg",
    // its BMP for ".bmp" (any case), nothing for another extension.
    void SavePicture();
    // Page 1 is the report, page 2 the notes.
    void DrawPage(int page, QPainter &painter, const QRect &pageRect, double sx, double sy);
    // Closing leaves nothing behind: the map, the notes window, the files.
    void done(int result) override;

    const QStringList &GetPictureFiles() const { return m_pictures; }
    int GetSelectedPicture() const { return m_nSelected; }
    const QString &GetMapPicturePath() const { return m_strMapPicture; }
    CDlgPrintNotes *GetNotesWindow() const { return m_pNotes; }
    CWndImg *GetPictureWindow(int i) const { return m_pictureWindows[size_t(i)]; }
    QWidget *GetMapHost() const { return m_pMapHost; }
    QLabel *GetDriverLabel() const { return m_pDriver; }
    QLabel *GetSpeedLabel() const { return m_pSpeed; }
    QLabel *GetNoteLabel() const { return m_pNote; }
    QWidget *GetCenterButton() const;
    const QRect &GetPictureArea() const { return m_pictureArea; }
    CGMap &GetMap() { return m_map; }

protected:
    BOOL OnInitDialog() override;
    void OnPopupSize(int, int width, int height) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void InitMap();
    void CreatePictureWindows();
    void PlaceWindows();
    void RecalcLayout();
    void ArrangePictures(int rows, int columns);
    void OnTimer();
    void OnCenterVehicle();
    void OnPictureClick(int index);
    void SetMapPicture(const QString &path);
    void DrawPictures(QPainter &painter, const QRect &area, int rows, int columns, double sx);
    QString DefaultPictureName() const;
    // What the report leaves behind: the map, the notes window, the files.
    void CloseReport();

    CKvxTextButton *m_pCenter = nullptr; // children, owned by Qt
    QLabel *m_pNote = nullptr;
    QLabel *m_pSpeed = nullptr;
    QLabel *m_pDriver = nullptr;
    QWidget *m_pMapHost = nullptr;
    CDlgPrintNotes *m_pNotes = nullptr;
    std::array<CWndImg *, kPictureWindows> m_pictureWindows{};
    QStringList m_pictures;
    QString m_strMapPicture;
    CGMap m_map;
    TerminalInfo m_terminal{};
    QString m_strLongitude;
    QString m_strLatitude;
    QString m_strSpeed;
    int m_nDirection = 0;
    bool m_bClosed = false;
    std::unique_ptr<CPrintWnd> m_pPrintWnd;
    int m_nSelected = 0;
    QRect m_pictureArea;
    QTimer m_vehicleTimer;
    SavePathFn m_chooseSavePath;
    QString m_strSaveFolder;
};
