// Private messages: posted copies reach the receiver, from any thread, and
// are freed whether or not they were handled; each sample message carries
// its own kind of status block.
#include "corvane/widgets/PrivateMessages.h"

#include <QCoreApplication>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Every constructor and copy adds one and every destructor takes one away. A count above zero
// after a test means some copy of a record is still alive.
std::atomic<int> g_liveRecords{0};

struct CountedRecord {
    int value = 0;
    CountedRecord(int v = 0) : value(v) { ++g_liveRecords; }
    // The copy constructor is counted too, so the copy a post makes shows up in the count.
    CountedRecord(const CountedRecord &other) : value(other.value) { ++g_liveRecords; }
    ~CountedRecord() { --g_liveRecords; }
};

} // namespace

// A counted stand-in for a status block, on a number of its own.
constexpr UINT kCountedSample = 0x1500;
// This specialization ties CountedRecord to its own message number, which lets the post and
// SampleOf work with it.
template <> struct SampleMessageOf<CountedRecord> {
    static constexpr UINT value = kCountedSample;
};

namespace
{

class SampleReceiver : public QObject
{
public:
    int lastValue = -1;
    INT64 lastStamp = -1;
    int count = 0;

protected:
    bool event(QEvent *e) override
    {
        // SampleOf gives null unless the event carries a CountedRecord. A match is read and
        // consumed, and anything else goes to QObject.
        if (auto *sample = SampleOf<CountedRecord>(e)) {
            lastValue = sample->GetRecord().value;
            lastStamp = sample->GetStamp();
            ++count;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(PrivateMessagesTest, SampleCopiesAreDeliveredAndFreed)
{
    {
        SampleReceiver receiver;
        CountedRecord record(42);
        // A stamp of 1 << 40 shows that the stamp passes through without being cut to 32 bits.
        ASSERT_TRUE(PostSampleMessage(&receiver, record, INT64(1) << 40));
        EXPECT_EQ(g_liveRecords, 2); // the caller's and the posted copy
        QCoreApplication::processEvents();
        EXPECT_EQ(receiver.count, 1);
        EXPECT_EQ(receiver.lastValue, 42);
        EXPECT_EQ(receiver.lastStamp, INT64(1) << 40);
        // Handling the message freed the posted copy, so only the local record is left. Leaving
        // the scope brings the count to zero.
        EXPECT_EQ(g_liveRecords, 1);
    }
    EXPECT_EQ(g_liveRecords, 0);
}

TEST(PrivateMessagesTest, NothingLeaksWhenThereIsNoReceiverOrItIsGone)
{
    // A null receiver makes the post fail without leaving a copy alive.
    EXPECT_FALSE(PostSampleMessage<CountedRecord>(nullptr, CountedRecord(1), 0));
    EXPECT_EQ(g_liveRecords, 0);
    EXPECT_FALSE(PostWndMessage(nullptr, WM_END_OF_FILE, 0, 0));

    auto receiver = std::make_unique<SampleReceiver>();
    for (int i = 0; i < 3; ++i)
        PostSampleMessage(receiver.get(), CountedRecord(i), i);
    EXPECT_EQ(g_liveRecords, 3);
    // Deleting the receiver frees its queued events and the copies they hold, so the later
    // processEvents has nothing to deliver.
    receiver.reset(); // destroyed before the queue ran
    EXPECT_EQ(g_liveRecords, 0);
    QCoreApplication::processEvents();
}

TEST(PrivateMessagesTest, PostsFromWorkerThreadsArriveInOrder)
{
    SampleReceiver receiver;
    // The worker is joined before the queue runs, so all 100 posts wait together. A last value of
    // 100 shows that the last one posted arrived last.
    std::thread worker([&receiver] {
        for (int i = 1; i <= 100; ++i)
            PostSampleMessage(&receiver, CountedRecord(i), i);
    });
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.count, 100);
    EXPECT_EQ(receiver.lastValue, 100);
    EXPECT_EQ(g_liveRecords, 0);
}

namespace
{

// The main window's side: takes each status block by its message.
class StatusReceiver : public QObject
{
public:
    std::vector<UINT> messages;
    GpsInfo gps{};
    GSensorInfo sensor{};
    IoStatusInfo io{};
    INT64 gpsStamp = 0;
    bool paramsPointAtCopies = false;
    bool wrongTypeRefused = false;

protected:
    bool event(QEvent *e) override
    {
        const UINT message = GetWndMessage(e);
        // The three sample numbers must fall inside this range for each of them to be recorded.
        if (message < WM_GPS_SAMPLE || message > WM_SENSOR_SAMPLE)
            return QObject::event(e);
        messages.push_back(message);
        if (auto *sample = SampleOf<GpsInfo>(e)) {
            gps = sample->GetRecord();
            gpsStamp = sample->GetStamp();
            // The plain parameters lead to the same copies.
            auto *m = static_cast<CWndMessageEvent *>(e);
            paramsPointAtCopies =
                reinterpret_cast<const GpsInfo *>(m->WParam()) == &sample->GetRecord() &&
                *reinterpret_cast<const INT64 *>(m->LParam()) == sample->GetStamp();
            // For a GPS event, asking for any other record type must give null, so the type is
            // checked rather than just cast.
            wrongTypeRefused =
                SampleOf<GSensorInfo>(e) == nullptr && SampleOf<IoStatusInfo>(e) == nullptr;
        } else if (auto *sample = SampleOf<GSensorInfo>(e)) {
            sensor = sample->GetRecord();
        } else if (auto *sample = SampleOf<IoStatusInfo>(e)) {
            io = sample->GetRecord();
        }
        return true;
    }
};

} // namespace

TEST(PrivateMessagesTest, EachStatusBlockTravelsUnderItsOwnMessage)
{
    StatusReceiver receiver;
    GpsInfo gps{};
    gps.nValid = 1;
    gps.wSpeed = 6050;
    gps.dLongitude = -113.5;
    gps.dLatitude = 22.25;
    GSensorInfo sensor{};
    sensor.x = -12;
    sensor.scale = 256;
    IoStatusInfo io{};
    io.status[7] = 0x81;
    const INT64 stamp = (INT64(1) << 40) + 7;
    // The blocks are posted from another thread in GPS, status, sensor order, and the recorded
    // message numbers must keep that order.
    std::thread channel([&] {
        PostSampleMessage(&receiver, gps, stamp);
        PostSampleMessage(&receiver, io, stamp + 1);
        PostSampleMessage(&receiver, sensor, stamp + 2);
    });
    channel.join();
    QCoreApplication::processEvents();

    EXPECT_EQ(receiver.messages,
              (std::vector<UINT>{WM_GPS_SAMPLE, WM_STATUS_SAMPLE, WM_SENSOR_SAMPLE}));
    // Zero-initialising both blocks makes the bytewise compare cover the fields left unset as
    // well.
    EXPECT_EQ(std::memcmp(&receiver.gps, &gps, sizeof(gps)), 0);
    EXPECT_EQ(receiver.gpsStamp, stamp);
    EXPECT_TRUE(receiver.paramsPointAtCopies);
    EXPECT_TRUE(receiver.wrongTypeRefused);
    EXPECT_EQ(receiver.sensor.x, -12);
    EXPECT_EQ(receiver.sensor.scale, 256);
    EXPECT_EQ(receiver.io.status[7], 0x81);

    // A plain message with a sample's number carries no block.
    CWndMessageEvent plain(WM_GPS_SAMPLE, 0, 0);
    // A message with the GPS number and zero parameters carries no block, so SampleOf gives null.
    EXPECT_EQ(SampleOf<GpsInfo>(&plain), nullptr);
}
