// The private window messages of the main program. Each message is a Qt
// event whose type is its number; a message that carries data owns a copy of
// it, so the data goes away with the event whether or not it was handled
// (also when the receiver is destroyed first).
#pragma once

#include "platform/wintypes.h"
#include "reelfmt_api.h"
#include "uiskin/PostEvent.h"
#include "uiskin/WndMessageEvent.h"

#include <QCoreApplication>
#include <memory>

enum PrivateMessage : UINT {
    WM_TASK_PROGRESS = 0x1400,
    WM_END_OF_FILE = 0x1405,
    WM_GPS_SAMPLE = 0x1406,
    WM_STATUS_SAMPLE = 0x1407,
    WM_SENSOR_SAMPLE = 0x1408,
    WM_INIT_DRAW = 0x1413,
    WM_PLAY_COMMAND = 0x1420,
    WM_SELECT_TAB = 0x1421,
    WM_PREVIEW_CELL = 0x1422,
    WM_FILELIST_CLICK = 0x1423,
    WM_FILETYPE_BUTTON = 0x1424,
    WM_CALENDAR_DAY = 0x1425,
    WM_SEARCH_REQUEST = 0x1426,
    WM_PREVIEW_PLAY = 0x1428,
    WM_PLAY_RECORD = 0x142A,
    WM_FILES_READY = 0x142B,
    WM_EVENTS_READY = 0x142D,
    WM_PREVIEW_DONE = 0x142E,
    WM_PLAY_AT_TIME = 0x142F,
    WM_RECORD_BARS_CHANGED = 0x1431,
    WM_PICKER_FILLED = 0x1432,
    WM_DAYS_READY = 0x1433,
    WM_LAYOUT_CHANGED = 0x1434,
    WM_PANEL_PREVIEW_DONE = 0x1435,
    WM_PREVIEW_PROGRESS = 0x1436,
    WM_PREVIEW_THUMB = 0x1437,
    WM_RECORD_MENU = 0x1439,
    WM_DELETE_CHANNEL_FILE = 0x1440,
    WM_COPY_CHANNEL_FILE = 0x1441,
    WM_SECOND_INSTANCE = 0x1442,
    WM_TREE_CHECK = 0x1443,
    WM_STATUS_ITEMS_CHANGED = 0x1444,
};

// Numbers of the controls' own notifications (their owners set them).
enum ControlMessage : UINT {
    WM_CALENDAR_CHANGE = 0x0465,
    WM_IMG_CLICK = 0x05F4,
    WM_IMG_DBLCLICK = 0x05F5,
    WM_IMG_RCLICK = 0x05F6,
    WM_SLIDER_POS = 0x0BDC,
    WM_SLIDER_DRAG = 0x0BDD,
    WM_PICKER_SELECT = 0x0BDE,
    WM_PICKER_SCROLL = 0x0BDF,
    WM_PICKER_ACTIVATE = 0x0BE0,
    WM_PROGRESS_UP = 0x2341,
    WM_PROGRESS_DRAG = 0x2342,
    WM_PROGRESS_DOWN = 0x2344,
    WM_PROGRESS_MOVE = 0x2345,
    WM_REPORT_PICTURE = 0x2400,
};

// Which sample message carries which status block: the number and the type
// travel together, so a receiver never takes one block for another.
template <typename Record> struct SampleMessageOf; // only the blocks below travel
template <> struct SampleMessageOf<GpsInfo> {
    static constexpr UINT value = WM_GPS_SAMPLE;
};
template <> struct SampleMessageOf<IoStatusInfo> {
    static constexpr UINT value = WM_STATUS_SAMPLE;
};
template <> struct SampleMessageOf<GSensorInfo> {
    static constexpr UINT value = WM_SENSOR_SAMPLE;
};

// A sample message owns its copy of one status block and of the record's
// 64-bit time stamp (microseconds); both go with the event. WParam() points
// at the block copy and LParam() at the stamp copy for as long as the event
// lives; receivers read them through SampleOf().
template <typename Record> class CSampleMessageEvent : public CWndMessageEvent
{
public:
    static constexpr UINT kMessage = SampleMessageOf<Record>::value;

    CSampleMessageEvent(const Record &record, INT64 stamp)
        : CWndMessageEvent(kMessage, 0, 0), m_record(record), m_stamp(stamp)
    {
        SetParams(reinterpret_cast<WPARAM>(&m_record), reinterpret_cast<LPARAM>(&m_stamp));
    }
    // A copy would point into the original.
    CSampleMessageEvent(const CSampleMessageEvent &) = delete;
    CSampleMessageEvent &operator=(const CSampleMessageEvent &) = delete;

    const Record &GetRecord() const { return m_record; }
    INT64 GetStamp() const { return m_stamp; }

private:
    Record m_record;
    INT64 m_stamp;
};

// The sample event that carries a Record, or nullptr when event is anything
// else (another message, or this number with another block).
template <typename Record> const CSampleMessageEvent<Record> *SampleOf(const QEvent *event)
{
    if (!event || static_cast<UINT>(event->type()) != SampleMessageOf<Record>::value)
        return nullptr;
    return dynamic_cast<const CSampleMessageEvent<Record> *>(event);
}

// Posts a copy of record with its stamp under the record's own message; safe
// from any thread. FALSE when there is no receiver (nothing is kept then).
template <typename Record>
BOOL PostSampleMessage(QObject *receiver, const Record &record, INT64 stamp)
{
    if (!receiver || !IsValidMessageNumber(SampleMessageOf<Record>::value))
        return FALSE;
    auto event = std::make_unique<CSampleMessageEvent<Record>>(record, stamp);
    PostEvent(receiver, std::move(event));
    return TRUE;
}

// The message of an event, 0 when it is not one of ours.
UINT GetWndMessage(const QEvent *event);
