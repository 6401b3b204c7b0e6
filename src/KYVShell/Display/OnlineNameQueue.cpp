/*
 * Keeps names in arrival order with lookup by name. m_Order holds the entries, each with a queued
 * flag, and m_Index maps each name to the sequence numbers of its queued entries, oldest first. A
 * number minus m_Front gives the entry's place in m_Order. Taking a name only marks its entry as a
 * gap; gaps are removed at the front or when compacting. m_Size counts the queued entries and
 * never stays above the limit.
 */
#include "OnlineNameQueue.h"

#include <algorithm>

OnlineNameQueue::OnlineNameQueue(int limit)
    : m_Limit(std::max(limit, 0))
{
}

void OnlineNameQueue::Append(const QString& name)
{
    // The new entry's number is one past the last entry in m_Order.
    m_Index[name].push_back(m_Front + static_cast<int64_t>(m_Order.size()));
    m_Order.push_back({name, true});
    ++m_Size;
    if (m_Size > m_Limit)
        DropOldest();
}

bool OnlineNameQueue::TakeFirst(const QString& name)
{
    const auto found = m_Index.find(name);
    if (found == m_Index.end())
        return false;
    std::deque<int64_t>& numbers = found.value();
    m_Order[static_cast<size_t>(numbers.front() - m_Front)].queued = false;
    numbers.pop_front();
    if (numbers.empty())
        m_Index.erase(found);
    --m_Size;
    // Gaps at the front go at once; the others when they outnumber the names.
    DropFrontGaps();
    CompactWhenSparse();
    return true;
}

void OnlineNameQueue::DropFrontGaps()
{
    while (!m_Order.empty() && !m_Order.front().queued) {
        m_Order.pop_front();
        ++m_Front;
    }
}

void OnlineNameQueue::DropOldest()
{
    DropFrontGaps();
    if (m_Order.empty())
        return;
    // DropFrontGaps ran first, so the front entry is queued and is the first number in its name's
    // list.
    const auto found = m_Index.find(m_Order.front().name);
    // The oldest entry overall is the oldest of its name.
    found.value().pop_front();
    if (found.value().empty())
        m_Index.erase(found);
    m_Order.pop_front();
    ++m_Front;
    --m_Size;
}

void OnlineNameQueue::CompactWhenSparse()
{
    const size_t gaps = m_Order.size() - static_cast<size_t>(m_Size);
    // For example, 10 queued in 80 entries gives 70 gaps, which is at least 64 and more than 10,
    // so the queue compacts; 50 gaps would not.
    if (gaps < 64 || gaps <= static_cast<size_t>(m_Size))
        return;
    // Renumber the queued entries from the front; the index follows.
    std::deque<Entry> order;
    for (Entry& entry : m_Order) {
        if (entry.queued)
            order.push_back(std::move(entry));
    }
    m_Order.swap(order);
    m_Front = 0;
    // With m_Front at 0, each number is the entry's new position in m_Order.
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
        it.value().clear();
    for (size_t k = 0; k < m_Order.size(); ++k)
        m_Index[m_Order[k].name].push_back(static_cast<int64_t>(k));
}
