#pragma once

// The names of stations that came online and wait for a fill to draw them, oldest first,
// with a bound: a name appended beyond it pushes the oldest out. A fill takes the oldest
// entry of a name it writes. Both are cheap however long the queue is: beside the order
// sits an index from each name to its entries, so a fill does not walk the queue.

#include <cstdint>
#include <deque>

#include <QHash>
#include <QString>

class OnlineNameQueue
{
public:
    explicit OnlineNameQueue(int limit);

    void Append(const QString& name);
    // Removes the oldest entry of name; false when none is queued.
    bool TakeFirst(const QString& name);
    bool Contains(const QString& name) const { return m_Index.contains(name); }
    int Size() const { return m_Size; }

private:
    struct Entry
    {
        QString name;
        bool queued;
    };
    void DropFrontGaps();
    void DropOldest();
    void CompactWhenSparse();

    int m_Limit;
    int m_Size = 0;
    // Entries in arrival order; a taken entry stays as a gap until it reaches the front or
    // the gaps outnumber the names. Entry k of the order has the number m_Front + k.
    std::deque<Entry> m_Order;
    int64_t m_Front = 0;
    // The numbers of each name's queued entries, oldest first.
    QHash<QString, std::deque<int64_t>> m_Index;
};
