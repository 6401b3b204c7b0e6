// The queue of names of stations that came online: arrival order, a fill taking the
// oldest entry of a name, the oldest pushed out beyond the bound, checked against a
// plain list that does all of it by walking.
#include <gtest/gtest.h>

#include <random>

#include <QList>
#include <QString>

#include "OnlineNameQueue.h"

namespace {

// What the queue does, the slow way.
class ListQueue
{
public:
    explicit ListQueue(int limit) : m_Limit(limit) {}
    void Append(const QString& name)
    {
        m_Names.append(name);
        if (m_Names.size() > m_Limit)
            m_Names.removeFirst();
    }
    bool TakeFirst(const QString& name)
    {
        const int at = m_Names.indexOf(name);
        if (at >= 0)
            m_Names.removeAt(at);
        return at >= 0;
    }
    QList<QString> m_Names;

private:
    int m_Limit;
};

TEST(OnlineNameQueue, FillTakesTheOldestEntryOfItsNameAndTheBoundDropsTheOldestEntry)
{
    OnlineNameQueue queue(3);
    for (const char* name : {"A", "B", "A"})
        queue.Append(name);
    EXPECT_TRUE(queue.TakeFirst("A"));  // the first A: B, A remain
    EXPECT_FALSE(queue.TakeFirst("C"));
    queue.Append("C");
    queue.Append("D");  // B, A, C, D: B goes
    EXPECT_EQ(queue.Size(), 3);
    EXPECT_FALSE(queue.Contains("B"));
    EXPECT_TRUE(queue.Contains("A"));
    queue.Append("E");  // A goes
    EXPECT_FALSE(queue.TakeFirst("A"));
    EXPECT_TRUE(queue.TakeFirst("C") && queue.TakeFirst("D") && queue.TakeFirst("E"));
    EXPECT_EQ(queue.Size(), 0);
}

TEST(OnlineNameQueue, BehavesAsTheListItReplaces)
{
    // Few names and a small bound, so names repeat, fills hit the middle of the order,
    // gaps pile up behind names no fill takes and the bound drops entries often.
    struct Case { int limit; int names; int appendPercent; };
    for (const Case c : {Case{50, 8, 50}, Case{50, 120, 70}, Case{200, 30, 30}, Case{1, 3, 50}, Case{0, 3, 50}}) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << ", names " << c.names);
        std::mt19937 random(c.limit * 1000 + c.names);
        OnlineNameQueue queue(c.limit);
        ListQueue list(c.limit);
        for (int step = 0; step < 20000; ++step) {
            const QString name = QString("N%1").arg(random() % c.names);
            if (int(random() % 100) < c.appendPercent) {
                queue.Append(name);
                list.Append(name);
            } else {
                ASSERT_EQ(queue.TakeFirst(name), list.TakeFirst(name)) << "step " << step;
            }
            ASSERT_EQ(queue.Size(), list.m_Names.size()) << "step " << step;
            ASSERT_EQ(queue.Contains(name), list.m_Names.contains(name)) << "step " << step;
        }
        // The order left: each name taken in turn empties both alike.
        for (const QString& name : QList<QString>(list.m_Names))
            ASSERT_TRUE(queue.TakeFirst(name));
        EXPECT_EQ(queue.Size(), 0);
    }
}

TEST(OnlineNameQueue, NamesNoFillTakesKeepTheirPlaceAmongManyTaken)
{
    // One name off the page at the front, then many drawn at once: the gaps behind it
    // are let go, and the bound still counts names only.
    OnlineNameQueue queue(4);
    queue.Append("OFF");
    for (int i = 0; i < 10000; ++i) {
        queue.Append(QString("ON%1").arg(i));
        ASSERT_TRUE(queue.TakeFirst(QString("ON%1").arg(i)));
    }
    EXPECT_EQ(queue.Size(), 1);
    for (const char* name : {"A", "B", "C"})
        queue.Append(name);
    queue.Append("D");  // OFF is the oldest
    EXPECT_FALSE(queue.Contains("OFF"));
    EXPECT_EQ(queue.Size(), 4);
}

} // namespace
