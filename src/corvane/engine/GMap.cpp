/*
 * Wraps one map of the map layer with the ids of its single track and single vehicle, -1 meaning
 * none. Public calls that reach the layer return early on a null handle, except IsLoadComplete.
 * UpdateVehicle and ShowVehicle share EnsureVehicle and MoveVehicle: the first call inserts, names
 * and selects the vehicle, and later calls only move it and renew its bubble. FreeMap drops the
 * handle and both ids together.
 */
#include "corvane/engine/GMap.h"

#include "corvane/engine/GpsText.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "kartu_api.h"

namespace
{

// The pointer refers to the QString's own UTF-16 buffer, so it is usable only while that string
// lives unchanged; every use here passes it straight into a layer call.
const char16_t *Text(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

constexpr int kToolbarMapTypes = 8;
constexpr int kCentreZoom = 16;

} // namespace

bool CGMap::InitMap(int mapType, uintptr_t parent, int zoom, const QString &longitude,
                    const QString &latitude, const QString &typeList)
{
    KartuMap *map = nullptr;
    const QString style = QStringLiteral("default");
    // The handle is stored only when the layer returns 0 and a non-null map; on failure the member
    // keeps whatever it held before.
    if (MAP_InitMap(mapType, parent, zoom, Text(longitude), Text(latitude), 0, Text(style), 1,
                    Text(typeList), &map) != 0 ||
        !map)
        return false;
    m_pMap = map;
    return true;
}

void CGMap::SetMapMarkerCB(void (*callback)(int, const char16_t *, int, int, void *))
{
    if (m_pMap)
        MAP_SetMapMarkerCB(m_pMap, this, callback);
}

bool CGMap::IsLoadComplete() const
{
    return MAP_IsLoadComplete(m_pMap) == 0;
}

void CGMap::ShowToolbar()
{
    if (!m_pMap)
        return;
    const CSetting *settings = CSetting::GetInstance();
    const int show = settings && settings->GetMapTypeCount() > 1 ? 1 : 0;
    MAP_ShowToolbar(m_pMap, kToolbarMapTypes, show);
}

void CGMap::SetCenter(const QString &longitude, const QString &latitude)
{
    if (m_pMap)
        MAP_SetCenter(m_pMap, Text(longitude), Text(latitude), kCentreZoom, 0);
}

void CGMap::MoveWnd()
{
    if (m_pMap)
        MAP_MoveWnd(m_pMap);
}

void CGMap::InsertTrack()
{
    // Only one track is kept: a second call while one exists does nothing, and the id is stored
    // only when the layer reports success.
    if (!m_pMap || m_nTrack != -1)
        return;
    int id = -1;
    if (MAP_TKInsertTrack(m_pMap, &id) == 0)
        m_nTrack = id;
}

void CGMap::DeleteTrack()
{
    if (!m_pMap || m_nTrack == -1)
        return;
    MAP_TKDeleteTrack(m_nTrack);
    m_nTrack = -1;
}

void CGMap::DeleteVehicle()
{
    if (!m_pMap || m_nVehicle == -1)
        return;
    MAP_DeleteVehicle(m_pMap, m_nVehicle);
    m_nVehicle = -1;
}

void CGMap::FreeMap()
{
    if (!m_pMap)
        return;
    MAP_FreeMap(m_pMap);
    m_pMap = nullptr;
    m_nTrack = -1;
    m_nVehicle = -1;
}

bool CGMap::EnsureVehicle(int id, const QString &name)
{
    // A vehicle already shown keeps its id, so a later call with another id inserts nothing:
    // UpdateVehicle(9, ...) after UpdateVehicle(7, ...) moves vehicle 7. Returns true only when it
    // inserted.
    if (m_nVehicle != -1)
        return false;
    m_nVehicle = id;
    MAP_InsertVehicle(m_pMap, id);
    MAP_SetVehicleName(m_pMap, id, Text(name));
    return true;
}

void CGMap::MoveVehicle(const QString &longitude, const QString &latitude, int direction,
                        const QString &speed, const QString &driver, const QString &bubble)
{
    MAP_UpdateVehicle(m_pMap, m_nVehicle, Text(longitude), Text(latitude), direction, 0,
                      Text(speed), Text(driver), Text(bubble));
}

void CGMap::UpdateVehicle(int id, const QString &name, const QString &longitude,
                          const QString &latitude, const QString &speed, int direction,
                          const GpsInfo *gps, const IoStatusInfo *status, const SYSTEMTIME &time,
                          const QString &driver)
{
    if (!m_pMap)
        return;
    const bool inserted = EnsureVehicle(id, name);
    if (m_nTrack != -1) {
        MAP_TKPushPoint(m_nTrack, Text(longitude), Text(latitude));
        MAP_TKDrawPoint(m_nTrack);
    }
    const QString bubble = MakeStatusBubble(gps, status, time, driver);
    // MAP_UpdateVehicle gets an empty driver text here; the driver appears in the bubble instead.
    MoveVehicle(longitude, latitude, direction, speed, QString(), bubble);
    // Selection happens once, on the call that inserted the vehicle, after its first position has
    // been set.
    if (inserted)
        MAP_SelectVehicle(m_pMap, m_nVehicle);
}

void CGMap::ShowVehicle(int id, const QString &name, const QString &longitude,
                        const QString &latitude, const QString &speed, const QString &driver,
                        int direction)
{
    if (!m_pMap)
        return;
    const bool inserted = EnsureVehicle(id, name);
    MoveVehicle(longitude, latitude, direction, speed, driver, MakeReportBubble(driver, speed));
    if (inserted)
        MAP_SelectVehicle(m_pMap, m_nVehicle);
}

QString CGMap::MakeReportBubble(const QString &driver, const QString &speed)
{
    return MakeBubble(QString(), driver, speed);
}

QString CGMap::MakeBubble(const QString &time, const QString &driver, const QString &state)
{
    QString bubble;
    // Only the value is HTML-escaped. Empty values add no line, so MakeReportBubble with a driver
    // and a speed gives two lines, driver then state.
    const auto line = [&bubble](int label, const QString &value) {
        if (value.isEmpty())
            return;
        bubble += QStringLiteral("<span class='b'>%1:</span>%2<br/>")
                      .arg(LangText(label), value.toHtmlEscaped());
    };
    line(10153, time);
    line(11180, driver);
    line(11181, state);
    return bubble;
}
