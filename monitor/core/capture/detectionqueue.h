#pragma once

#include "detection.h"

#include <vector>

namespace zpv {

// The ring of detections between reception and processing: 8001 slots,
// WriteIndex the next slot to fill, ReadIndex the next to process; empty
// when both are equal. It never overwrites a waiting detection: the caller
// processes the oldest one first when isFull().
class DetectionQueue
{
public:
    static constexpr int SlotCount = 8001;

    DetectionQueue();

    bool isEmpty() const { return m_readIndex == m_writeIndex; }
    bool isFull() const { return next(m_writeIndex) == m_readIndex; }
    int size() const;

    // Fills slot WriteIndex and moves on. Must not be called when isFull().
    void push(const Detection &detection);
    // The oldest waiting detection. Must not be called when isEmpty().
    const Detection &front() const;
    // Clears the oldest slot and moves ReadIndex on.
    void pop();
    void clear();

    int readIndex() const { return m_readIndex; }
    int writeIndex() const { return m_writeIndex; }

private:
    struct Slot
    {
        bool Pending = false;
        Detection detection;
    };
    static int next(int index) { return index + 1 < SlotCount ? index + 1 : 0; }

    std::vector<Slot> m_slots;
    int m_readIndex = 0;
    int m_writeIndex = 0;
};

} // namespace zpv
