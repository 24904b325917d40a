/*
 * Draws a tiled map inside a host widget and keeps tile loading in step with the view. The view is
 * a centre held as a fraction of the world plus a zoom; construction, SetCenter, resizes, drags
 * and wheel steps all call RefreshTiles, which fills m_tiles from m_cache or asks CTileFetcher,
 * whose TileArrived and TileFailed signals feed m_tiles and m_failed back. paintEvent draws tiles,
 * tracks, vehicles with the selected one's bubble, and the attribution, in that order. A toolbar
 * choice is not applied here; it is only reported through the marker callback.
 */
#include "MapWidget.h"

#include "TileFetcher.h"
#include "TileMath.h"

#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{

// Only once the in-memory tiles exceed this does RefreshTiles drop every tile not on view.
constexpr int kMaxMemoryTiles = 512;
constexpr int kBubbleWidth = 260;
constexpr double kBubbleMargin = 2.0; // keeps the bubble's frame off the map's edges
// Points per polyline piece; neighbouring pieces share one point.
constexpr size_t kTrackPiece = 256;

// Bubble texts come from record files: nothing they name is ever loaded.
class CNoResourceDocument : public QTextDocument
{
protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

// An image that is not loaded would show as a broken-image sign; it is left
// out altogether.
void RemoveImages(QTextDocument &document)
{
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Collected first, since removing text while walking the fragments would invalidate the
        // iterator.
        std::vector<std::pair<int, int>> images; // position, length
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                images.emplace_back(fragment.position(), fragment.length());
        }
        // Back to front, so the positions still ahead stay valid.
        for (auto image = images.rbegin(); image != images.rend(); ++image) {
            cursor.setPosition(image->first);
            cursor.setPosition(image->first + image->second, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
}

QImage MakeGridTile()
{
    QImage tile(kartu::kTileSize, kartu::kTileSize, QImage::Format_RGB32);
    tile.fill(QColor(242, 242, 238));
    QPainter p(&tile);
    p.setPen(QColor(222, 222, 216));
    // A line every 32 pixels from the tile's left and top edges.
    for (int i = 0; i < kartu::kTileSize; i += 32) {
        p.drawLine(i, 0, i, kartu::kTileSize - 1);
        p.drawLine(0, i, kartu::kTileSize - 1, i);
    }
    return tile;
}

} // namespace

QPointF WorldFraction(double longitude, double latitude)
{
    // Zoom 0 world is 256 pixels wide.
    const QPointF world = kartu::ProjectToWorld(longitude, latitude, 0);
    // The result is zoom-free; the widget scales it by WorldSize for the current zoom.
    return QPointF(world.x() / kartu::kTileSize / 2.0, world.y() / kartu::kTileSize / 2.0);
}

CKartuMapWidget::CKartuMapWidget(QWidget *host, const CMapTypeConfig &config, int mapType,
                                 const QString &language, const QList<int> &offeredTypes,
                                 double longitude, double latitude, int zoom)
    : QWidget(host), m_host(host), m_offeredTypes(offeredTypes),
      m_centre(WorldFraction(longitude, latitude)), m_nZoom(kartu::ClampZoom(zoom)),
      m_gridTile(MakeGridTile())
{
    // An unknown type leaves the default entry (no tiles, no attribution), yet the value is still
    // set so tile keys and the toolbar compare against the requested type.
    if (const MapTypeEntry *entry = config.Find(mapType))
        m_type = *entry;
    m_type.value = mapType;
    m_sinceCreation.start();
    // Without tracking, mouseMoveEvent only comes while a button is held, i.e. during a drag.
    setMouseTracking(false);
    // DrawTiles fills every pixel first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_pFetcher = new CTileFetcher(this);
    m_pFetcher->SetAddress(m_type.tiles);
    connect(m_pFetcher, &CTileFetcher::TileArrived, this, &CKartuMapWidget::OnTileArrived);
    connect(m_pFetcher, &CTileFetcher::TileFailed, this, &CKartuMapWidget::OnTileFailed);

    m_pToolbar = new QComboBox(this);
    for (int value : m_offeredTypes)
        m_pToolbar->addItem(config.Caption(value, language), value);
    // A type not on offer gives -1 and the box shows no selection.
    const int current = m_pToolbar->findData(mapType);
    m_pToolbar->setCurrentIndex(current);
    m_pToolbar->move(6, 6);
    m_pToolbar->adjustSize();
    m_pToolbar->hide();
    // activated comes only from a user choice, not from the setCurrentIndex above.
    connect(m_pToolbar, &QComboBox::activated, this, &CKartuMapWidget::OnToolbarChoice);

    // Resizes of the host reach eventFilter and refit this widget.
    if (host)
        host->installEventFilter(this);
    FitToHost();
    show();
}

CKartuMapWidget::~CKartuMapWidget()
{
    // m_host is a QPointer, so it is null once the host is gone.
    if (m_host)
        m_host->removeEventFilter(this);
}

void CKartuMapWidget::FitToHost()
{
    if (m_host)
        setGeometry(m_host->rect());
    RefreshTiles();
}

bool CKartuMapWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The base result is returned, so the host still handles its own resize.
    if (watched == m_host && event->type() == QEvent::Resize)
        FitToHost();
    return QWidget::eventFilter(watched, event);
}

double CKartuMapWidget::WorldSize() const
{
    return static_cast<double>(kartu::kTileSize) * kartu::TileCount(m_nZoom);
}

QPointF CKartuMapWidget::TopLeftWorld() const
{
    const double size = WorldSize();
    // Centre in world pixels minus half the widget: world size 1024, centre (0.5, 0.5) and a
    // 400x300 widget give (312, 362).
    return QPointF(m_centre.x() * size - width() / 2.0, m_centre.y() * size - height() / 2.0);
}

void CKartuMapWidget::SetCenter(double longitude, double latitude, int zoom)
{
    m_centre = WorldFraction(longitude, latitude);
    m_nZoom = kartu::ClampZoom(zoom);
    RefreshTiles();
    update();
}

QPointF CKartuMapWidget::Center() const
{
    const double size = WorldSize();
    return kartu::WorldToCoordinate(QPointF(m_centre.x() * size, m_centre.y() * size), m_nZoom);
}

QPointF CKartuMapWidget::PixelOf(double longitude, double latitude) const
{
    const QPointF f = WorldFraction(longitude, latitude);
    const double size = WorldSize();
    return QPointF(f.x() * size, f.y() * size) - TopLeftWorld();
}

void CKartuMapWidget::ShowToolbar(bool show)
{
    m_pToolbar->setVisible(show);
}

void CKartuMapWidget::SetMarkerCallback(MapMarkerNotify callback, void *context)
{
    m_marker = callback;
    m_pMarkerContext = context;
}

void CKartuMapWidget::OnToolbarChoice(int index)
{
    const int value = m_pToolbar->itemData(index).toInt();
    // Picking the shown type does nothing; with no callback the choice is dropped.
    if (value == m_type.value || !m_marker)
        return;
    const QString text = QString::number(value);
    // Code 1, the value as UTF-16 text and two zeros; the text pointer lives only until this call
    // returns.
    m_marker(1, reinterpret_cast<const char16_t *>(text.utf16()), 0, 0, m_pMarkerContext);
}

bool CKartuMapWidget::IsLoadComplete() const
{
    // After kLoadLimitMs (5000 ms) the load counts as complete even with tiles pending.
    if (m_sinceCreation.elapsed() >= kLoadLimitMs)
        return true;
    // Before the first refresh that saw any visible tile the round has not begun, so this stays
    // false until then or the limit.
    return m_bFirstRoundStarted && m_firstRound.isEmpty();
}

void CKartuMapWidget::SelectVehicle(int id)
{
    m_nSelected = id;
    update();
}

void CKartuMapWidget::VisitVisibleTiles(
    const std::function<void(const TileKey &, const QPointF &)> &visit) const
{
    if (width() <= 0 || height() <= 0)
        return;
    const QPointF topLeft = TopLeftWorld();
    const int count = kartu::TileCount(m_nZoom);
    // floor, not truncation, so a world position left of zero falls in tile -1 rather than 0.
    const int x0 = static_cast<int>(std::floor(topLeft.x() / kartu::kTileSize));
    const int y0 = static_cast<int>(std::floor(topLeft.y() / kartu::kTileSize));
    const int x1 = static_cast<int>(std::floor((topLeft.x() + width() - 1) / kartu::kTileSize));
    const int y1 = static_cast<int>(std::floor((topLeft.y() + height() - 1) / kartu::kTileSize));
    // Rows are clamped to the world, columns are not and wrap: with 4 tiles, x=-1 gives 3 and x=5
    // gives 1.
    for (int y = std::max(y0, 0); y <= std::min(y1, count - 1); ++y) {
        for (int x = x0; x <= x1; ++x) {
            const TileKey key{m_type.value, m_nZoom, ((x % count) + count) % count, y};
            visit(key,
                  QPointF(x * kartu::kTileSize - topLeft.x(), y * kartu::kTileSize - topLeft.y()));
        }
    }
}

QList<TileKey> CKartuMapWidget::VisibleTiles() const
{
    QList<TileKey> keys;
    VisitVisibleTiles([&keys](const TileKey &key, const QPointF &) {
        // A view wider than the world meets the same wrapped key twice; it is kept once.
        if (!keys.contains(key))
            keys.append(key);
    });
    return keys;
}

void CKartuMapWidget::RefreshTiles()
{
    const QList<TileKey> visible = VisibleTiles();
    // With no visible tile nothing changes and the first round does not start.
    if (visible.isEmpty())
        return;
    if (m_tiles.size() > kMaxMemoryTiles) {
        const QSet<TileKey> keep(visible.begin(), visible.end());
        for (auto it = m_tiles.begin(); it != m_tiles.end();)
            it = keep.contains(it.key()) ? std::next(it) : m_tiles.erase(it);
    }
    QList<TileKey> wanted;
    for (const TileKey &key : visible) {
        // Failed keys are not asked for again; only an arrival clears the failure.
        if (m_tiles.contains(key) || m_failed.contains(key))
            continue;
        bool stale = false;
        // A stale cached image is shown at once and still fetched.
        const QImage cached = m_cache.Read(key, &stale);
        if (!cached.isNull()) {
            m_tiles.insert(key, cached);
            if (!stale)
                continue;
        }
        // Without a usable address the tile is marked failed and the grid stays.
        if (m_type.tiles.isEmpty()) {
            m_failed.insert(key);
            continue;
        }
        wanted.append(key);
    }
    // The first round only waits for tiles that are still on view.
    const QSet<TileKey> onView(visible.begin(), visible.end());
    // Tiles scrolled off the view stop blocking IsLoadComplete.
    for (auto it = m_firstRound.begin(); it != m_firstRound.end();)
        it = onView.contains(*it) ? std::next(it) : m_firstRound.erase(it);
    // The first round is captured once, from the first refresh with visible tiles; later refreshes
    // never add to it.
    if (!m_bFirstRoundStarted) {
        m_bFirstRoundStarted = true;
        for (const TileKey &key : wanted) {
            // Stale tiles already shown are fetched but not waited for.
            if (!m_tiles.contains(key))
                m_firstRound.insert(key);
        }
    }
    // The full wanted list is passed on each refresh, even when empty.
    m_pFetcher->SetWanted(wanted);
}

void CKartuMapWidget::SettleFirstRound(const TileKey &key)
{
    m_firstRound.remove(key);
}

void CKartuMapWidget::OnTileArrived(const TileKey &key, const QImage &image)
{
    m_cache.Write(key, image);
    m_tiles.insert(key, image);
    m_failed.remove(key);
    SettleFirstRound(key);
    update();
}

void CKartuMapWidget::OnTileFailed(const TileKey &key)
{
    // A tile already shown, e.g. from a stale cache entry, keeps showing and is not marked failed.
    if (!m_tiles.contains(key))
        m_failed.insert(key);
    SettleFirstRound(key);
    update();
}

void CKartuMapWidget::DrawTiles(QPainter &p)
{
    p.fillRect(rect(), QColor(242, 242, 238));
    VisitVisibleTiles([&](const TileKey &key, const QPointF &at) {
        const auto it = m_tiles.constFind(key);
        // A tile not in memory shows as the grid tile.
        const QImage &tile = it != m_tiles.constEnd() ? it.value() : m_gridTile;
        p.drawImage(QRectF(at, QSizeF(kartu::kTileSize, kartu::kTileSize)), tile);
    });
}

void CKartuMapWidget::DrawTracks(QPainter &p)
{
    const double size = WorldSize();
    const QPointF topLeft = TopLeftWorld();
    QPen pen(QColor(230, 40, 40), 3);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    std::vector<QPointF> pixels;
    for (const auto &[id, track] : m_tracks) {
        // drawn may exceed the points held; only the points that exist are drawn.
        const size_t n = std::min(track.drawn, track.points.size());
        if (n == 0)
            continue;
        // Points closer than a pixel to the last kept one add nothing.
        pixels.clear();
        pixels.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            const QPointF at =
                QPointF(track.points[i].x() * size, track.points[i].y() * size) - topLeft;
            // i + 1 < n always keeps the last point, so the line reaches the newest position even
            // within a pixel of the previous kept one.
            if (!pixels.empty() && i + 1 < n && std::abs(at.x() - pixels.back().x()) < 1.0 &&
                std::abs(at.y() - pixels.back().y()) < 1.0)
                continue;
            pixels.push_back(at);
        }
        // A track that collapses to one pixel is drawn as a dot.
        if (pixels.size() == 1) {
            p.drawPoint(pixels[0]);
            continue;
        }
        // A long self-crossing line is stroked far faster in short pieces;
        // the round caps join the pieces without a seam.
        for (size_t first = 0; first + 1 < pixels.size(); first += kTrackPiece) {
            // 600 pixels give pieces from 0, 256 and 512 with 257, 257 and 88 points; each piece
            // repeats the previous piece's last point.
            const size_t count = std::min(kTrackPiece + 1, pixels.size() - first);
            p.drawPolyline(pixels.data() + first, static_cast<int>(count));
        }
    }
}

void CKartuMapWidget::DrawVehicles(QPainter &p)
{
    const double size = WorldSize();
    const QPointF topLeft = TopLeftWorld();
    for (const auto &[id, vehicle] : m_vehicles) {
        if (!vehicle.placed)
            continue;
        const QPointF at = QPointF(vehicle.world.x() * size, vehicle.world.y() * size) - topLeft;
        p.save();
        p.translate(at);
        // & 7 keeps 0..7 and each sector is 45 degrees: direction 2 turns the arrow, which points
        // up at 0, to 90 degrees.
        p.rotate((vehicle.direction & 7) * 45.0);
        const QPointF arrow[] = {{0, -12}, {8, 9}, {0, 4}, {-8, 9}};
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(id == m_nSelected ? QColor(20, 90, 200) : QColor(60, 60, 60));
        p.drawPolygon(arrow, 4);
        p.restore();

        p.setPen(QColor(20, 20, 20));
        p.drawText(QRectF(at.x() - 80, at.y() + 12, 160, 18), Qt::AlignHCenter | Qt::AlignTop,
                   vehicle.name);

        // Only the selected vehicle with a non-empty bubble gets one.
        if (id != m_nSelected || vehicle.bubble.isEmpty())
            continue;
        CNoResourceDocument document;
        // Bubble HTML may use class "b" for bold text.
        document.setDefaultStyleSheet(QStringLiteral(".b { font-weight: bold; }"));
        document.setHtml(vehicle.bubble);
        RemoveImages(document);
        // As wide as its longest line, at most the bubble width (and the map).
        const double widest =
            std::clamp(width() - 2 * kBubbleMargin, 1.0, static_cast<double>(kBubbleWidth));
        // Setting the widest width first makes idealWidth measure lines wrapped at it; e.g. a
        // 200-pixel map gives clamp(196, 1, 260) = 196.
        document.setTextWidth(widest);
        document.setTextWidth(std::min(std::ceil(document.idealWidth()), widest));
        const QSizeF box = document.size();
        // Up and to the right of the vehicle, turned inwards at the edges; a map too narrow or
        // too low for either side still shows the whole bubble, over the vehicle if need be.
        QRectF frame(at.x() + 14, at.y() - box.height() - 14, box.width(), box.height());
        // Past the right edge, the bubble's right edge moves to 14 pixels left of the vehicle.
        if (frame.right() > width())
            frame.moveRight(at.x() - 14);
        // Above the top, the bubble moves to 14 pixels below the vehicle.
        if (frame.top() < 0)
            frame.moveTop(at.y() + 14);
        const auto inside = [](double start, double length, double room) {
            // max is applied last, so a bubble larger than the room sits at the margin: room 200
            // and length 250 give min(start, -52), then 2.
            return std::max(kBubbleMargin, std::min(start, room - kBubbleMargin - length));
        };
        frame.moveTo(inside(frame.left(), frame.width(), width()),
                     inside(frame.top(), frame.height(), height()));
        p.setPen(QColor(120, 120, 120));
        p.setBrush(QColor(255, 255, 255, 235));
        p.drawRoundedRect(frame, 4, 4);
        p.save();
        p.translate(frame.topLeft());
        document.drawContents(&p);
        p.restore();
    }
}

void CKartuMapWidget::DrawAttribution(QPainter &p)
{
    if (m_type.attribution.isEmpty())
        return;
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    // Padded 3 pixels across and 1 down, then set 2 pixels in from the bottom-right corner.
    const QRect text = p.fontMetrics().boundingRect(m_type.attribution).adjusted(-3, -1, 3, 1);
    const QRect box(width() - text.width() - 2, height() - text.height() - 2, text.width(),
                    text.height());
    p.fillRect(box, QColor(255, 255, 255, 200));
    p.setPen(QColor(60, 60, 60));
    p.drawText(box, Qt::AlignCenter, m_type.attribution);
}

void CKartuMapWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    DrawTiles(p);
    // Antialiasing is on only after the tiles, for lines, arrows, bubbles and text.
    p.setRenderHint(QPainter::Antialiasing);
    DrawTracks(p);
    DrawVehicles(p);
    DrawAttribution(p);
}

void CKartuMapWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    RefreshTiles();
}

void CKartuMapWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bDragging = true;
    m_dragStart = event->position().toPoint();
    // The drag works from the centre at press time, so moves do not add up rounding drift.
    m_dragCentre = m_centre;
}

void CKartuMapWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_bDragging)
        return;
    const QPointF delta = event->position() - QPointF(m_dragStart);
    const double size = WorldSize();
    // The map follows the pointer: moving 100 pixels right at world size 1000 lowers the centre's
    // x by 0.1. x is left unclamped since tiles wrap; y stays within 0..1.
    m_centre = m_dragCentre - QPointF(delta.x() / size, delta.y() / size);
    m_centre.setY(std::clamp(m_centre.y(), 0.0, 1.0));
    RefreshTiles();
    update();
}

void CKartuMapWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = false;
}

void CKartuMapWidget::wheelEvent(QWheelEvent *event)
{
    // Only the sign counts: each wheel event moves at most one zoom step.
    const int step = event->angleDelta().y() > 0 ? 1 : (event->angleDelta().y() < 0 ? -1 : 0);
    const int zoom = kartu::ClampZoom(m_nZoom + step);
    // At a zoom limit nothing changes.
    if (zoom == m_nZoom)
        return;
    // Keep the point under the pointer where it is.
    const double oldSize = WorldSize();
    const QPointF pointer = event->position();
    // The world fraction under the pointer, which the new centre keeps under the same pointer
    // position at the new size.
    const QPointF under = (TopLeftWorld() + pointer) / oldSize;
    m_nZoom = zoom;
    const double size = WorldSize();
    m_centre = under -
               QPointF((pointer.x() - width() / 2.0) / size, (pointer.y() - height() / 2.0) / size);
    RefreshTiles();
    update();
}
