/*
 * Turns the engine's packed status records into one sample event per block kind, then feeds those
 * samples on the window's thread to the speed, sensor and IO curves, the playback view and the
 * map. StatusRecordProc runs on the engine's threads and only parses and posts; HandleSample,
 * called from the window's event handler, dispatches each sample. GPS samples move the map vehicle
 * at most once per configured timeout. A position that comes before the map has a handle is kept
 * and replayed by OnMapStarted. The last IO status is set by status samples and shown with each
 * vehicle update.
 */
#include "corvane/app/StatusSamples.h"

#include "corvane/curves/DlgCurve.h"
#include "corvane/curves/WndIO.h"
#include "corvane/curves/WndSensor.h"
#include "corvane/curves/WndSpeedCurve.h"
#include "corvane/engine/GMap.h"
#include "corvane/engine/GpsText.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/TextCodec.h"
#include "corvane/foundation/TimeFormat.h"
#include "corvane/view/DlgVideo.h"
#include "corvane/widgets/PrivateMessages.h"
#include "platform/tick.h"

#include <cstring>

namespace
{
// Bits of the record's leading WORD. Blocks follow the 4-byte header in the order GPS, sensor, IO,
// each present only when its bit is set. For example, flags 5 put GpsInfo at offset 4 and
// IoStatusInfo at 4 + sizeof(GpsInfo).
enum StatusFlag : WORD { kHasGps = 1, kHasSensor = 2, kHasIo = 4 };
constexpr int kHeaderBytes = 4;
constexpr int kSlotBytes = 20;

// The block of type Block at offset, when the record's length holds it whole.
template <typename Block>
bool ReadBlock(const GpsStatusRecord *record, int length, int offset, Block *block)
{
    // The length is compared by subtraction, so a large offset cannot overflow the sum. memcpy
    // copies the bytes out, so the block needs no alignment within the record.
    if (!record || offset < 0 || length - offset < static_cast<int>(sizeof(Block)))
        return false;
    std::memcpy(block, reinterpret_cast<const BYTE *>(record) + offset, sizeof(Block));
    return true;
}

QString TerminalSlot(const TerminalInfo &info, int slot)
{
    const char *text = info.szText[slot];
    // strnlen stops at 20 bytes, so a slot that fills its space without a terminating zero still
    // reads safely.
    return FromLibraryText(text, static_cast<int>(strnlen(text, kSlotBytes)));
}
} // namespace

// A null tick source falls back to GetTickCount. The first map update waits a full timeout from
// construction.
CStatusSamples::CStatusSamples(TickSource tick) : m_tick(tick ? std::move(tick) : GetTickCount)
{
    m_dwLastMapTick = m_tick();
    ResetIoStatus();
}

void CStatusSamples::ResetIoStatus()
{
    m_lastIoStatus = IoStatusInfo{};
    m_lastIoStatus.status[0] = 0xFF;
}

void CStatusSamples::StatusRecordProc(int, const GpsStatusRecord *record, int length,
                                      uint32_t timeLow, uint32_t timeHigh, void *user)
{
    // Joins the two halves: high 1 and low 5 give 4294967301.
    const INT64 stamp = static_cast<INT64>((static_cast<UINT64>(timeHigh) << 32) | timeLow);
    PostStatusRecord(static_cast<QObject *>(user), record, length, stamp);
}

void CStatusSamples::PostStatusRecord(QObject *receiver, const GpsStatusRecord *record, int length,
                                      INT64 stamp)
{
    WORD flags = 0;
    // A record too short for its flags word, or with no receiver, posts nothing.
    if (!receiver || !ReadBlock(record, length, 0, &flags))
        return;
    int offset = kHeaderBytes;
    if (flags & kHasGps) {
        GpsInfo gps;
        // A truncated GPS or sensor block ends the parse. Skipped samples, with nValid 0 or scale
        // 0, still advance the offset so later blocks stay in place.
        if (!ReadBlock(record, length, offset, &gps))
            return;
        if (gps.nValid != 0)
            PostSampleMessage(receiver, gps, stamp);
        offset += sizeof(GpsInfo);
    }
    if (flags & kHasSensor) {
        GSensorInfo sensor;
        if (!ReadBlock(record, length, offset, &sensor))
            return;
        if (sensor.scale != 0)
            PostSampleMessage(receiver, sensor, stamp);
        offset += sizeof(GSensorInfo);
    }
    if (flags & kHasIo) {
        IoStatusInfo status;
        if (ReadBlock(record, length, offset, &status))
            PostSampleMessage(receiver, status, stamp);
    }
}

bool CStatusSamples::HandleSample(const QEvent *event)
{
    // Each SampleOf test matches one sample type. Any other event returns false and goes on to the
    // window's handlers.
    if (const auto *gps = SampleOf<GpsInfo>(event)) {
        OnGpsSample(gps->GetRecord(), gps->GetStamp());
        return true;
    }
    if (const auto *sensor = SampleOf<GSensorInfo>(event)) {
        OnSensorSample(sensor->GetRecord(), sensor->GetStamp());
        return true;
    }
    if (const auto *status = SampleOf<IoStatusInfo>(event)) {
        OnStatusSample(status->GetRecord(), status->GetStamp());
        return true;
    }
    return false;
}

void CStatusSamples::OnGpsSample(const GpsInfo &gps, INT64 stamp)
{
    // The speed curve gets wSpeed divided by 100, while the view gets the raw value.
    if (m_pCurves)
        m_pCurves->GetSpeedCurve()->AddSample(stamp, gps.wSpeed / 100u);
    m_nLastSpeed = static_cast<short>(gps.wSpeed);
    m_nLastSpeedUnit = gps.nSpeedUnit;
    if (m_pView) {
        m_pView->SetSpeed(m_nLastSpeed);
        m_pView->SetSpeedUnit(m_nLastSpeedUnit);
    }
    // Unsigned arithmetic counts the time across a wrap of the tick counter.
    const DWORD now = m_tick();
    const int timeout = CSetting::GetInstance()->GetCarTimeout();
    // With a last tick of 4294967040 and now at 256, the difference is 512. A negative timeout
    // counts as zero, so every sample then moves the map.
    if (now - m_dwLastMapTick < static_cast<DWORD>(timeout > 0 ? timeout : 0))
        return;
    m_dwLastMapTick = now;
    if (m_pCurves)
        m_pCurves->GetSpeedCurve()->SetSpeedUnit(m_nLastSpeedUnit);
    UpdateMapPosition(gps);
}

void CStatusSamples::OnMapStarted()
{
    // Runs once the map starts, replaying the position kept while it had no handle.
    if (!m_unmappedGps)
        return;
    const GpsInfo gps = *m_unmappedGps;
    m_unmappedGps.reset();
    UpdateMapPosition(gps);
}

void CStatusSamples::UpdateMapPosition(const GpsInfo &gps)
{
    // The map starts only once the first pictures are shown.
    if (m_pMap && !m_pMap->GetHandle())
        m_unmappedGps = gps;
    QString longitude, latitude;
    if (!FormatGpsPosition(&gps, longitude, latitude))
        return;
    UpdateMapVehicle(longitude, latitude, gps);
    SetMapCentre(longitude, latitude);
}

void CStatusSamples::SetMapCentre(const QString &longitude, const QString &latitude)
{
    if (m_pMap)
        m_pMap->SetCenter(longitude, latitude);
    // The centre is saved to the settings even when there is no map.
    CSetting::GetInstance()->SetMapCentre(longitude, latitude);
}

void CStatusSamples::UpdateMapVehicle(const QString &longitude, const QString &latitude,
                                      const GpsInfo &gps)
{
    const QString speed = FormatSpeed(m_nLastSpeed / 10, m_nLastSpeedUnit);
    if (m_pMap) {
        // The track is inserted or deleted on each update, following the track setting.
        if (CSetting::GetInstance()->GetTrackGps())
            m_pMap->InsertTrack();
        else
            m_pMap->DeleteTrack();
    }
    const int sector = DirectionSector(gps.wCourse);
    TerminalInfo terminal{};
    FileInfo file{};
    int playMs = 0;
    if (m_pView) {
        m_pView->SetDirection(sector);
        m_pView->GetTerminalInfo(&terminal);
        m_pView->GetFileInfo(&file);
        playMs = m_pView->GetPlayTime();
    }
    // Without a map, the view still receives its direction.
    if (!m_pMap)
        return;
    // The vehicle name is slot 2, or slot 0 when slot 2 is empty. The driver is slot 3.
    QString name = TerminalSlot(terminal, 2);
    if (name.isEmpty())
        name = TerminalSlot(terminal, 0);
    const QString driver = TerminalSlot(terminal, 3);
    SYSTEMTIME clock = file.stStart;
    clock.wDayOfWeek = 0;
    clock.wMilliseconds = 0;
    // Clock time is the file start plus whole seconds played. For example, a 10:00:00 start with
    // 75500 ms played gives 10:01:15.
    clock = AddSecondsToSystemTime(clock, playMs / 1000);
    m_pMap->UpdateVehicle(0, name, longitude, latitude, speed, sector, &gps, &m_lastIoStatus, clock,
                          driver);
}

void CStatusSamples::OnStatusSample(const IoStatusInfo &status, INT64 stamp)
{
    m_lastIoStatus = status;
    if (m_showStatusLines)
        m_showStatusLines(status);
    if (m_pCurves)
        m_pCurves->GetIO()->AddStatusSample(stamp, status.status[7]);
}

void CStatusSamples::OnSensorSample(const GSensorInfo &sensor, INT64 stamp)
{
    const int scale = sensor.scale;
    if (scale == 0 || !m_pCurves)
        return;
    // Each axis is scaled to 1024 per scale unit: x 512 with scale 2048 gives 256.
    m_pCurves->GetSensor()->AddSample(stamp, sensor.x * 1024 / scale, sensor.y * 1024 / scale,
                                      sensor.z * 1024 / scale);
}
