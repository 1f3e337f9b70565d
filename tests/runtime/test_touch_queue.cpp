/*
 * Exercises a queue that carries touch records from the thread adding them to the one draining
 * them. A record is created with new, handed over through addTouchData, and released by whoever
 * takes it out with getTouchData. The single-threaded cases settle how moves merge, what a record
 * copies, which slide survives and what a full queue drops. The last case runs a producer against
 * a draining loop and checks order and totals.
 */
#include <atomic>
#include <thread>

#include "InputTestSupport.h"
#include "touch_dispatcher/CCSlideData.h"
#include "touch_dispatcher/CCTouchData.h"
#include "touch_dispatcher/TouchQueue.h"

using namespace talvo2d;

namespace {

// The id doubles as a label, so a drained string shows which record survived.
CCTouchData* record(TouchType type, int id, float x = 1, float y = 2)
{
    int ids[1] = {id};
    float xs[1] = {x};
    float ys[1] = {y};
    return new CCTouchData(type, 1, ids, xs, ys);
}

std::string drainTypes(TouchQueue& q)
{
    std::string s;
    // Reading the count once limits the loop to the records present at the start.
    int n = q.getTouchDataCount();
    for (int i = 0; i < n; ++i) {
        CCTouchData* d = q.getTouchData();
        if (!d) break;
        // The type indexes the letters, so begin, move, end and cancel must have the values 0, 1,
        // 2 and 3.
        s += "BMEC"[d->type];
        s += std::to_string(d->ids[0]);
        d->release();
    }
    return s;
}

TEST(TouchQueueTest, CoalescesConsecutiveMovesOnly)
{
    struct Case {
        std::vector<std::pair<TouchType, int>> in;
        const char* out;
    };
    const std::vector<Case> cases = {
        {{{kTouchTypeBegin, 1}, {kTouchTypeMove, 2}, {kTouchTypeMove, 3}, {kTouchTypeEnd, 4}}, "B1M3E4"},
        {{{kTouchTypeMove, 1}, {kTouchTypeEnd, 2}, {kTouchTypeMove, 3}}, "M1E2M3"},
        // Moves of two different fingers still collapse into the later one.
        {{{kTouchTypeMove, 7}, {kTouchTypeMove, 8}}, "M8"},
        {{{kTouchTypeCancel, 1}, {kTouchTypeCancel, 1}}, "C1C1"},
    };
    for (const Case& c : cases) {
        TouchQueue q;
        // In the first row move 3 replaces move 2, its direct neighbour; in the second the end
        // between moves 1 and 3 keeps both.
        for (auto& e : c.in) q.addTouchData(record(e.first, e.second));
        EXPECT_EQ(drainTypes(q), c.out);
        EXPECT_EQ(q.getTouchData(), nullptr);
    }
}

TEST(TouchQueueTest, RecordCopiesCallerArrays)
{
    int ids[2] = {5, 6};
    float xs[2] = {1.5f, 2.5f};
    float ys[2] = {3.5f, 4.5f};
    CCTouchData* d = new CCTouchData(kTouchTypeBegin, 2, ids, xs, ys);
    // Changing the arrays after construction shows whether the record kept its own values.
    ids[0] = 0;
    xs[1] = 0;
    EXPECT_EQ(d->count, 2);
    EXPECT_EQ(d->ids[0], 5);
    EXPECT_EQ(d->xs[1], 2.5f);
    EXPECT_EQ(d->ys[1], 4.5f);
    d->release();
    // A negative count is stored as 0.
    CCTouchData* empty = new CCTouchData(kTouchTypeEnd, -3, ids, xs, ys);
    EXPECT_EQ(empty->count, 0);
    empty->release();
}

TEST(TouchQueueTest, SlideQueueKeepsNewest)
{
    TouchQueue q;
    EXPECT_EQ(q.getSlideData(), nullptr);
    q.addSlideData(new CCSlideData(1, 2, 3, 4, 5, 6));
    q.addSlideData(new CCSlideData(7, 8, 9, 10, 11, 12));
    CCSlideData* s = q.getSlideData();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->offsetX, 7.0f);
    EXPECT_EQ(s->pixelY, 12.0f);
    s->release();
    EXPECT_EQ(q.getSlideData(), nullptr);
}

TEST(TouchQueueTest, BoundDropsOldestMoveFirst)
{
    TouchQueue q;
    q.addTouchData(record(kTouchTypeBegin, 0));
    q.addTouchData(record(kTouchTypeMove, 1));
    // Begin 0, move 1 and these ends make kMaxTouchRecords + 5 records, so five must go: move 1,
    // then begin 0 and ends 2, 3 and 4. End 5 is left in front.
    for (unsigned int i = 2; i < TouchQueue::kMaxTouchRecords + 5; ++i) {
        q.addTouchData(record(kTouchTypeEnd, static_cast<int>(i)));
    }
    EXPECT_EQ(q.getTouchDataCount(), static_cast<int>(TouchQueue::kMaxTouchRecords));
    std::string s = drainTypes(q);
    // The move went first, then the oldest records.
    EXPECT_EQ(s.find("M1"), std::string::npos);
    EXPECT_EQ(s.substr(0, 2), "E5");
}

// Producer on a second thread, consumer draining "frames" on this one:
// clean under the address and undefined-behaviour sanitizers, nothing
// lost but coalesced moves, nothing leaked.
TEST(TouchQueueTest, TenThousandRecordsFromSecondThread)
{
    TouchQueue q;
    const int kRecords = 10000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (int i = 0; i < kRecords; ++i) {
            // Stay clear of the bound, so that every begin and end counts.
            while (q.getTouchDataCount() > 128) std::this_thread::yield();
            // The types repeat as begin, move, end, so two moves are never neighbours.
            TouchType t = (i % 3 == 0) ? kTouchTypeBegin : (i % 3 == 1 ? kTouchTypeMove : kTouchTypeEnd);
            q.addTouchData(record(t, i, float(i), float(-i)));
        }
        done = true;
    });
    int begins = 0, ends = 0, lastId = -1;
    bool ordered = true;
    auto frame = [&] {
        int n = q.getTouchDataCount();
        for (int i = 0; i < n; ++i) {
            CCTouchData* d = q.getTouchData();
            if (!d) break;
            // Ids are added in rising order, so an equal or smaller one means a repeat or a swap.
            if (d->ids[0] <= lastId) ordered = false;
            lastId = d->ids[0];
            if (d->type == kTouchTypeBegin) ++begins;
            if (d->type == kTouchTypeEnd) ++ends;
            EXPECT_EQ(d->xs[0], float(d->ids[0]));
            d->release();
        }
    };
    while (!done) frame();
    producer.join();
    // Records added after the loop's last count are still queued; once the producer has joined,
    // one more frame takes them all.
    frame();
    EXPECT_TRUE(ordered);
    // With no consecutive moves in this stream, nothing coalesces; the
    // bound can only drop moves while this thread lags behind.
    EXPECT_EQ(begins, (kRecords + 2) / 3);
    // Ids 0 to 9999 hold 3334 multiples of 3, the begins, and 3333 ids with remainder 2, the ends.
    EXPECT_EQ(ends, kRecords / 3);
    EXPECT_EQ(q.getTouchDataCount(), 0);
}

}  // namespace
