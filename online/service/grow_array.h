#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "online/service/shared_string.h"

// A growable array over the shared allocator: data, count, capacity and grow step (0: automatic).
// Growing moves the elements bytewise, so T must be relocatable that way: numbers, records,
// SharedString and entries made of them (never a standard container).
template <typename T> class GrowArray {
public:
    GrowArray() = default;
    GrowArray(const GrowArray&) = delete;
    GrowArray& operator=(const GrowArray&) = delete;
    ~GrowArray() { SetSize(0); }

    // false (and the array unchanged) when memory for the new elements cannot be had.
    bool SetSize(int newCount, int growStep = -1)
    {
        if (growStep != -1) {
            m_growStep = growStep;
        }
        if (newCount <= 0) {
            Destroy(0, m_count);
            FreeSharedBlock(m_data);
            m_data = nullptr;
            m_count = m_capacity = 0;
            return newCount == 0;
        }
        if (m_data == nullptr) {
            T* data = static_cast<T*>(AllocSharedBlock(sizeof(T) * size_t(newCount)));
            if (data == nullptr) {
                return false;
            }
            m_data = data;
            Construct(0, newCount);
            m_count = m_capacity = newCount;
            return true;
        }
        if (newCount <= m_capacity) {
            if (newCount > m_count) {
                std::memset(static_cast<void*>(m_data + m_count), 0, sizeof(T) * size_t(newCount - m_count));
                Construct(m_count, newCount);
            } else {
                Destroy(newCount, m_count);
            }
            m_count = newCount;
            return true;
        }
        int step = m_growStep;
        if (step == 0) {
            step = m_count / 8;
            step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
        }
        int capacity = m_capacity + step > newCount ? m_capacity + step : newCount;
        T* data = static_cast<T*>(AllocSharedBlock(sizeof(T) * size_t(capacity)));
        if (data == nullptr) {
            return false;
        }
        std::memcpy(static_cast<void*>(data), static_cast<const void*>(m_data), sizeof(T) * size_t(m_count));
        FreeSharedBlock(m_data); // the elements moved: not destroyed
        m_data = data;
        Construct(m_count, newCount);
        m_count = newCount;
        m_capacity = capacity;
        return true;
    }

    // SetSize (count + 1), then the last element is the value; false when it could not grow.
    bool Add(const T& value)
    {
        // The value may be one of the elements, which growing moves and frees.
        T keep(value);
        if (!SetSize(m_count + 1)) {
            return false;
        }
        m_data[m_count - 1] = keep;
        return true;
    }

    T& operator[](int index) { return m_data[index]; }
    const T& operator[](int index) const { return m_data[index]; }
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    int GetGrowStep() const { return m_growStep; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

private:
    void Construct(int from, int to)
    {
        for (int i = from; i < to; ++i) {
            new (m_data + i) T();
        }
    }
    void Destroy(int from, int to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (int i = from; i < to; ++i) {
                m_data[i].~T();
            }
        }
    }

    T* m_data = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t m_growStep = 0;
};
