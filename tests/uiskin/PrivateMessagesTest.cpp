// Private messages: posted copies reach the receiver, from any thread, and
// are freed whether or not they were handled.
#include "corvane/foundation/widgets/PrivateMessages.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace
{

// Counts the CountedRecord objects alive right now; it is atomic because the worker-thread test
// builds and destroys records off the main thread.
std::atomic<int> g_liveRecords{0};

// Every constructor adds one and the destructor takes one away, so a posted copy that is never
// freed leaves the count above zero.
struct CountedRecord {
    int value = 0;
    CountedRecord(int v = 0) : value(v) { ++g_liveRecords; }
    CountedRecord(const CountedRecord &other) : value(other.value) { ++g_liveRecords; }
    ~CountedRecord() { --g_liveRecords; }
};

class SampleReceiver : public QObject
{
public:
    int lastValue = -1;
    INT64 lastStamp = -1;
    int count = 0;

protected:
    // Only WM_GPS_SAMPLE is taken here. The static_cast holds because each such message in these
    // tests comes from PostSampleMessage with a CountedRecord. Returning true keeps the event from
    // QObject's default handling.
    bool event(QEvent *e) override
    {
        if (GetWndMessage(e) == WM_GPS_SAMPLE) {
            auto *sample = static_cast<CSampleMessageEvent<CountedRecord> *>(e);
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
        ASSERT_TRUE(PostSampleMessage(&receiver, WM_GPS_SAMPLE, record, INT64(1) << 40));
        EXPECT_EQ(g_liveRecords, 2); // the caller's and the posted copy
        QCoreApplication::processEvents();
        EXPECT_EQ(receiver.count, 1);
        EXPECT_EQ(receiver.lastValue, 42);
        EXPECT_EQ(receiver.lastStamp, INT64(1) << 40);
        // Handling the event destroyed the posted copy, so only the local record is left.
        EXPECT_EQ(g_liveRecords, 1);
    }
    EXPECT_EQ(g_liveRecords, 0);
}

TEST(PrivateMessagesTest, NothingLeaksWhenThereIsNoReceiverOrItIsGone)
{
    // A null receiver is refused, and neither the temporary nor any copy outlives the call.
    EXPECT_FALSE(PostSampleMessage<CountedRecord>(nullptr, WM_GPS_SAMPLE, CountedRecord(1), 0));
    EXPECT_EQ(g_liveRecords, 0);
    EXPECT_FALSE(PostWndMessage(nullptr, WM_END_OF_FILE, 0, 0));

    auto receiver = std::make_unique<SampleReceiver>();
    for (int i = 0; i < 3; ++i)
        PostSampleMessage(receiver.get(), WM_GPS_SAMPLE, CountedRecord(i), i);
    EXPECT_EQ(g_liveRecords, 3);
    receiver.reset(); // destroyed before the queue ran
    // Deleting the receiver freed its three pending copies, although none of them was delivered.
    EXPECT_EQ(g_liveRecords, 0);
    QCoreApplication::processEvents();
}

TEST(PrivateMessagesTest, PostsFromWorkerThreadsArriveInOrder)
{
    SampleReceiver receiver;
    std::thread worker([&receiver] {
        for (int i = 1; i <= 100; ++i)
            PostSampleMessage(&receiver, WM_GPS_SAMPLE, CountedRecord(i), i);
    });
    worker.join();
    // The receiver lives in the main thread, so events posted from the worker are delivered only
    // here. lastValue 100 shows that the last one posted arrived last.
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.count, 100);
    EXPECT_EQ(receiver.lastValue, 100);
    EXPECT_EQ(g_liveRecords, 0);
}
