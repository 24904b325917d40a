// The map window: Web-Mercator tiles around a centre at zoom 1..19, dragged
// with the mouse and zoomed with the wheel; tracks and vehicles drawn on top,
// the selected vehicle with its bubble; a toolbar to pick the map type.
// A tile that is neither cached nor fetched shows as a light grid.
#pragma once

#include "MapOverlay.h"
#include "MapTypeConfig.h"
#include "TileCache.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <map>

class QComboBox;
class CTileFetcher;

using MapMarkerNotify = void (*)(int, const char16_t *, int, int, void *);

class CKartuMapWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLoadLimitMs = 5000;

    // Shows the map centred at the coordinate at zoom, filling host.
    CKartuMapWidget(QWidget *host, const CMapTypeConfig &config, int mapType,
                    const QString &language, const QList<int> &offeredTypes, double longitude,
                    double latitude, int zoom);
    ~CKartuMapWidget() override;

    // Fills the host again.
    void FitToHost();
    void SetCenter(double longitude, double latitude, int zoom);
    QPointF Center() const; // longitude, latitude
    int Zoom() const { return m_nZoom; }
    void ShowToolbar(bool show);
    void SetMarkerCallback(MapMarkerNotify callback, void *context);
    // The first round of visible tiles has settled, or the limit has passed.
    bool IsLoadComplete() const;

    std::map<int, MapTrack> &Tracks() { return m_tracks; }
    std::map<int, MapVehicle> &Vehicles() { return m_vehicles; }
    void SelectVehicle(int id);
    int SelectedVehicle() const { return m_nSelected; }
    // Widget pixel of a coordinate at the current view.
    QPointF PixelOf(double longitude, double latitude) const;
    // Tile keys the current view covers.
    QList<TileKey> VisibleTiles() const;
    QComboBox *Toolbar() const { return m_pToolbar; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RefreshTiles();
    void OnTileArrived(const TileKey &key, const QImage &image);
    void OnTileFailed(const TileKey &key);
    void SettleFirstRound(const TileKey &key);
    void OnToolbarChoice(int index);
    QPointF TopLeftWorld() const;
    double WorldSize() const;
    // Calls visit with each tile the view covers and where its top-left
    // corner lies in the widget; tiles wrap around east and west.
    void
    VisitVisibleTiles(const std::function<void(const TileKey &, const QPointF &)> &visit) const;
    void DrawTiles(QPainter &p);
    void DrawTracks(QPainter &p);
    void DrawVehicles(QPainter &p);
    void DrawAttribution(QPainter &p);

    QPointer<QWidget> m_host;
    MapTypeEntry m_type;
    CTileCache m_cache;
    CTileFetcher *m_pFetcher = nullptr; // child
    QComboBox *m_pToolbar = nullptr;    // child
    QList<int> m_offeredTypes;

    QPointF m_centre; // fraction of the world
    int m_nZoom = 16;
    QHash<TileKey, QImage> m_tiles;
    QSet<TileKey> m_failed;
    QSet<TileKey> m_firstRound;
    bool m_bFirstRoundStarted = false;
    QElapsedTimer m_sinceCreation;

    std::map<int, MapTrack> m_tracks;
    std::map<int, MapVehicle> m_vehicles;
    int m_nSelected = -1;

    MapMarkerNotify m_marker = nullptr;
    void *m_pMarkerContext = nullptr;
    QPoint m_dragStart;
    QPointF m_dragCentre;
    bool m_bDragging = false;
    QImage m_gridTile;
};
