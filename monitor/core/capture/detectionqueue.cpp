/*
 * Keeps a fixed ring of SlotCount slots. push and pop move the write and read indices forward,
 * wrapping to 0. One slot is always left free, so equal indices mean empty and at most SlotCount -
 * 1 detections wait.
 */
#include "detectionqueue.h"

namespace zpv {

DetectionQueue::DetectionQueue() : m_slots(SlotCount) {}

int DetectionQueue::size() const
{
    // Example of a wrapped ring: read 7990 and write 5 give 8001 - 7990 + 5 = 16.
    return m_writeIndex >= m_readIndex ? m_writeIndex - m_readIndex
                                       : SlotCount - m_readIndex + m_writeIndex;
}

void DetectionQueue::push(const Detection &detection)
{
    Q_ASSERT(!isFull());
    Slot &slot = m_slots[m_writeIndex];
    slot.Pending = true;
    slot.detection = detection;
    m_writeIndex = next(m_writeIndex);
}

const Detection &DetectionQueue::front() const
{
    Q_ASSERT(!isEmpty());
    return m_slots[m_readIndex].detection;
}

void DetectionQueue::pop()
{
    Q_ASSERT(!isEmpty());
    Slot &slot = m_slots[m_readIndex];
    slot.Pending = false;
    // The slot is reset so it keeps no stale detection.
    slot.detection = Detection{};
    m_readIndex = next(m_readIndex);
}

void DetectionQueue::clear()
{
    for (Slot &slot : m_slots)
        slot = Slot{};
    m_readIndex = 0;
    m_writeIndex = 0;
}

} // namespace zpv
