// The exported MAP_ functions: thread and handle checks around the map widget.
#include "MapTypeConfig.h"
#include "MapWidget.h"
#include "common/ExportGuard.h"
#include "kartu_api.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <thread>

// The address of this struct is the handle callers hold. The QPointer turns null when the widget
// is destroyed elsewhere, for example with its host, so lookups give null instead of a freed
// widget.
struct KartuMap {
    QPointer<CKartuMapWidget> widget;
};

namespace
{

// maps owns each entry and is keyed by the entry's own address, so a handle from a caller is only
// used after it is found there. trackOwners ties each track id to its map, and nextTrack starts at
// 1 and is never reset, not even by MAP_UnInitialize.
struct KartuState {
    bool initialised = false;
    std::thread::id uiThread;
    QString language;
    std::map<KartuMap *, std::unique_ptr<KartuMap>> maps;
    std::map<int, KartuMap *> trackOwners;
    int nextTrack = 1;
};

// A function-local static, built on the first call.
KartuState &State()
{
    static KartuState state;
    return state;
}

// Every export returns one of these two, and passes kFail to GuardedExport as its failure value.
constexpr int kOk = 0;
constexpr int kFail = 1;

// Every export except MAP_Initialize, MAP_FixGps and MAP_ConvertGps requires this: initialised,
// and called on the thread that initialised.
bool OnUiThread()
{
    const KartuState &s = State();
    return s.initialised && std::this_thread::get_id() == s.uiThread;
}

// The live widget of a known map on the UI thread, else null.
CKartuMapWidget *WidgetOf(KartuMap *map)
{
    if (!OnUiThread() || !map)
        return nullptr;
    // The handle is only compared as a key before the lookup, never dereferenced, so a stale or
    // random pointer gives null.
    const auto it = State().maps.find(map);
    if (it == State().maps.end())
        return nullptr;
    return it->second->widget.data();
}

QString FromText(const char16_t *text)
{
    // A null pointer gives an empty string; otherwise the text is read up to its NUL.
    return text ? QString::fromUtf16(text) : QString();
}

bool ParseCoordinate(const char16_t *longitude, const char16_t *latitude, double *lon, double *lat)
{
    bool okLon = false;
    bool okLat = false;
    *lon = FromText(longitude).trimmed().toDouble(&okLon);
    *lat = FromText(latitude).trimmed().toDouble(&okLat);
    // Both texts must parse after trimming and lie in range: " 12.5 " passes, "181" as longitude
    // fails. The outputs are written even on failure.
    return okLon && okLat && *lon >= -180.0 && *lon <= 180.0 && *lat >= -90.0 && *lat <= 90.0;
}

MapTrack *TrackOf(int trackId, CKartuMapWidget **widget)
{
    if (!OnUiThread())
        return nullptr;
    // A track is reached through its owning map and that map's live widget; an id whose widget is
    // gone gives null.
    const auto it = State().trackOwners.find(trackId);
    if (it == State().trackOwners.end())
        return nullptr;
    CKartuMapWidget *w = WidgetOf(it->second);
    if (!w)
        return nullptr;
    const auto track = w->Tracks().find(trackId);
    if (track == w->Tracks().end())
        return nullptr;
    *widget = w;
    return &track->second;
}

MapVehicle *VehicleOf(KartuMap *map, int vehicleId, CKartuMapWidget **widget)
{
    CKartuMapWidget *w = WidgetOf(map);
    if (!w)
        return nullptr;
    const auto it = w->Vehicles().find(vehicleId);
    if (it == w->Vehicles().end())
        return nullptr;
    *widget = w;
    return &it->second;
}

void ForgetTracksOf(KartuMap *map)
{
    std::erase_if(State().trackOwners, [map](const auto &entry) { return entry.second == map; });
}

} // namespace

extern "C" {

CORVANE_EXPORT int MAP_Initialize(void)
{
    return GuardedExport("MAP_Initialize", kFail, [] {
        KartuState &s = State();
        // The first call fixes the UI thread; a repeat call from the same thread succeeds and one
        // from any other thread fails.
        if (s.initialised)
            return std::this_thread::get_id() == s.uiThread ? kOk : kFail;
        s.initialised = true;
        s.uiThread = std::this_thread::get_id();
        return kOk;
    });
}

CORVANE_EXPORT int MAP_UnInitialize(void)
{
    return GuardedExport("MAP_UnInitialize", kFail, [] {
        if (!OnUiThread())
            return kFail;
        KartuState &s = State();
        // Each widget still alive is deleted directly; the QPointer check skips widgets already
        // destroyed with their host.
        for (auto &[handle, map] : s.maps) {
            if (map->widget)
                std::unique_ptr<CKartuMapWidget>(map->widget.data()).reset();
        }
        s.maps.clear();
        s.trackOwners.clear();
        // Clearing the flag lets a later MAP_Initialize pick a new UI thread.
        s.initialised = false;
        return kOk;
    });
}

CORVANE_EXPORT int MAP_InitLangague(const char16_t *language)
{
    return GuardedExport("MAP_InitLangague", kFail, [&] {
        if (!OnUiThread() || !language)
            return kFail;
        // The language is handed only to maps created afterwards, in MAP_InitMap.
        State().language = FromText(language);
        return kOk;
    });
}

CORVANE_EXPORT int MAP_InitMap(int mapType, uintptr_t parent, int zoom, const char16_t *longitude,
                               const char16_t *latitude, int, const char16_t *, int,
                               const char16_t *typeList, KartuMap **map)
{
    return GuardedExport("MAP_InitMap", kFail, [&] {
        if (!map)
            return kFail;
        *map = nullptr;
        // A QApplication is required, not just a QCoreApplication, because the map is a widget.
        if (!OnUiThread() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return kFail;
        // parent is taken as a native window id and looked up with QWidget::find, so it must name
        // a window of this Qt application.
        QWidget *host = QWidget::find(static_cast<WId>(parent));
        if (!host)
            return kFail;
        double lon = 0.0;
        double lat = 0.0;
        if (!ParseCoordinate(longitude, latitude, &lon, &lat))
            lon = lat = 0.0;
        QList<int> offered;
        // With typeList "3, 5,x,3" and mapType 7, offered becomes {3, 5}, then {7, 3, 5}; entries
        // that are not numbers and duplicates are dropped.
        for (const QString &item : FromText(typeList).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int value = item.trimmed().toInt(&ok);
            if (ok && !offered.contains(value))
                offered.append(value);
        }
        if (!offered.contains(mapType))
            offered.prepend(mapType);

        auto entry = std::make_unique<KartuMap>();
        auto widget = std::make_unique<CKartuMapWidget>(host, CMapTypeConfig::Load(), mapType,
                                                        State().language, offered, lon, lat, zoom);
        // The widget is handed to its host parent; the QPointer still follows it.
        entry->widget = widget.release(); // the host owns it now
        KartuMap *handle = entry.get();
        State().maps.emplace(handle, std::move(entry));
        *map = handle;
        return kOk;
    });
}

CORVANE_EXPORT int MAP_FreeMap(KartuMap *map)
{
    return GuardedExport("MAP_FreeMap", kFail, [&] {
        if (!OnUiThread())
            return kFail;
        const auto it = State().maps.find(map);
        if (it == State().maps.end())
            return kFail;
        // The widget is deleted, its tracks are dropped from trackOwners, then the entry goes,
        // after which the handle is unknown and every call with it fails.
        if (it->second->widget)
            std::unique_ptr<CKartuMapWidget>(it->second->widget.data()).reset();
        ForgetTracksOf(map);
        State().maps.erase(it);
        return kOk;
    });
}

CORVANE_EXPORT int MAP_SetMapMarkerCB(KartuMap *map, void *context, MapMarkerCallBack callback)
{
    return GuardedExport("MAP_SetMapMarkerCB", kFail, [&] {
        CKartuMapWidget *w = WidgetOf(map);
        if (!w)
            return kFail;
        w->SetMarkerCallback(callback, context);
        return kOk;
    });
}

CORVANE_EXPORT int MAP_IsLoadComplete(KartuMap *map)
{
    return GuardedExport("MAP_IsLoadComplete", kFail, [&] {
        CKartuMapWidget *w = WidgetOf(map);
        // Used as a yes/no: kOk only when the widget reports its load complete.
        return w && w->IsLoadComplete() ? kOk : kFail;
    });
}

CORVANE_EXPORT int MAP_ShowToolbar(KartuMap *map, int, int show)
{
    return GuardedExport("MAP_ShowToolbar", kFail, [&] {
        CKartuMapWidget *w = WidgetOf(map);
        if (!w)
            return kFail;
        w->ShowToolbar(show != 0);
        return kOk;
    });
}

CORVANE_EXPORT int MAP_SetCenter(KartuMap *map, const char16_t *longitude, const char16_t *latitude,
                                 int zoom, int)
{
    return GuardedExport("MAP_SetCenter", kFail, [&] {
        CKartuMapWidget *w = WidgetOf(map);
        double lon = 0.0;
        double lat = 0.0;
        if (!w || !ParseCoordinate(longitude, latitude, &lon, &lat))
            return kFail;
        // zoom goes to the widget unchecked.
        w->SetCenter(lon, lat, zoom);
        return kOk;
    });
}

CORVANE_EXPORT int MAP_MoveWnd(KartuMap *map)
{
    return GuardedExport("MAP_MoveWnd", kFail, [&] {
        CKartuMapWidget *w = WidgetOf(map);
        if (!w)
            return kFail;
        w->FitToHost();
        return kOk;
    });
}

CORVANE_EXPORT int MAP_TKInsertTrack(KartuMap *map, int *trackId)
{
    return GuardedExport("MAP_TKInsertTrack", kFail, [&] {
        CKartuMapWidget *w = WidgetOf(map);
        if (!w || !trackId)
            return kFail;
        KartuState &s = State();
        // Track ids are counted across all maps, so no two maps share one.
        const int id = s.nextTrack++;
        w->Tracks()[id] = MapTrack();
        s.trackOwners[id] = map;
        *trackId = id;
        return kOk;
    });
}

CORVANE_EXPORT int MAP_TKPushPoint(int trackId, const char16_t *longitude, const char16_t *latitude)
{
    return GuardedExport("MAP_TKPushPoint", kFail, [&] {
        CKartuMapWidget *w = nullptr;
        MapTrack *track = TrackOf(trackId, &w);
        double lon = 0.0;
        double lat = 0.0;
        if (!track || !ParseCoordinate(longitude, latitude, &lon, &lat))
            return kFail;
        // Points are stored as WorldFraction of longitude and latitude.
        track->points.push_back(WorldFraction(lon, lat));
        return kOk;
    });
}

CORVANE_EXPORT int MAP_TKDrawPoint(int trackId)
{
    return GuardedExport("MAP_TKDrawPoint", kFail, [&] {
        CKartuMapWidget *w = nullptr;
        MapTrack *track = TrackOf(trackId, &w);
        if (!track)
            return kFail;
        // Marks every point pushed so far as drawn, then asks the widget to repaint.
        track->drawn = track->points.size();
        w->update();
        return kOk;
    });
}

CORVANE_EXPORT int MAP_TKDeleteTrack(int trackId)
{
    return GuardedExport("MAP_TKDeleteTrack", kFail, [&] {
        CKartuMapWidget *w = nullptr;
        if (!TrackOf(trackId, &w))
            return kFail;
        // Removed from the widget first, then from trackOwners, so no owner entry is left pointing
        // at a missing track.
        w->Tracks().erase(trackId);
        State().trackOwners.erase(trackId);
        w->update();
        return kOk;
    });
}

CORVANE_EXPORT int MAP_InsertVehicle(KartuMap *map, int vehicleId)
{
    return GuardedExport("MAP_InsertVehicle", kFail, [&] {
        CKartuMapWidget *w = WidgetOf(map);
        // A vehicle id already in the map is refused.
        if (!w || w->Vehicles().count(vehicleId))
            return kFail;
        w->Vehicles()[vehicleId] = MapVehicle();
        return kOk;
    });
}

CORVANE_EXPORT int MAP_SetVehicleName(KartuMap *map, int vehicleId, const char16_t *name)
{
    return GuardedExport("MAP_SetVehicleName", kFail, [&] {
        CKartuMapWidget *w = nullptr;
        MapVehicle *vehicle = VehicleOf(map, vehicleId, &w);
        if (!vehicle)
            return kFail;
        vehicle->name = FromText(name);
        w->update();
        return kOk;
    });
}

CORVANE_EXPORT int MAP_UpdateVehicle(KartuMap *map, int vehicleId, const char16_t *longitude,
                                     const char16_t *latitude, int direction, int,
                                     const char16_t *speed, const char16_t *driver,
                                     const char16_t *bubble)
{
    return GuardedExport("MAP_UpdateVehicle", kFail, [&] {
        CKartuMapWidget *w = nullptr;
        MapVehicle *vehicle = VehicleOf(map, vehicleId, &w);
        double lon = 0.0;
        double lat = 0.0;
        if (!vehicle || !ParseCoordinate(longitude, latitude, &lon, &lat))
            return kFail;
        vehicle->world = WorldFraction(lon, lat);
        vehicle->placed = true;
        // Masked to 0..7: 9 gives 1 and -1 gives 7.
        vehicle->direction = direction & 7;
        vehicle->speed = FromText(speed);
        vehicle->driver = FromText(driver);
        vehicle->bubble = FromText(bubble);
        w->update();
        return kOk;
    });
}

CORVANE_EXPORT int MAP_SelectVehicle(KartuMap *map, int vehicleId)
{
    return GuardedExport("MAP_SelectVehicle", kFail, [&] {
        CKartuMapWidget *w = nullptr;
        if (!VehicleOf(map, vehicleId, &w))
            return kFail;
        w->SelectVehicle(vehicleId);
        return kOk;
    });
}

CORVANE_EXPORT int MAP_DeleteVehicle(KartuMap *map, int vehicleId)
{
    return GuardedExport("MAP_DeleteVehicle", kFail, [&] {
        CKartuMapWidget *w = nullptr;
        if (!VehicleOf(map, vehicleId, &w))
            return kFail;
        w->Vehicles().erase(vehicleId);
        // When the deleted vehicle was selected, the selection is set to -1.
        if (w->SelectedVehicle() == vehicleId)
            w->SelectVehicle(-1);
        w->update();
        return kOk;
    });
}

CORVANE_EXPORT int MAP_FixGps(double longitude, double latitude, double *outLongitude,
                              double *outLatitude)
{
    // The coordinates come back unchanged; no shift is applied.
    return GuardedExport("MAP_FixGps", kFail, [&] {
        if (!outLongitude || !outLatitude)
            return kFail;
        *outLongitude = longitude;
        *outLatitude = latitude;
        return kOk;
    });
}

CORVANE_EXPORT int MAP_ConvertGps(int, double longitude, double latitude, int, double *outLongitude,
                                  double *outLatitude)
{
    // Like MAP_FixGps, the coordinates come back unchanged, and the two int arguments are ignored.
    return GuardedExport("MAP_ConvertGps", kFail, [&] {
        if (!outLongitude || !outLatitude)
            return kFail;
        *outLongitude = longitude;
        *outLatitude = latitude;
        return kOk;
    });
}

} // extern "C"
