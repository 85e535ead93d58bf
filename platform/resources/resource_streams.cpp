/*
 * Two ways to read a resource as a stream. CArchiveInputStream decompresses it whole into arena 2
 * and lets its base class read that block, which it owns until Close. CResManFileInputStream
 * passes calls on to a file object and cuts reads at the resource's end.
 */
#include "platform/resources/resource_streams.h"

#include "ovgl/memory_allocator.h"
#include "platform/resources/resource_pack.h"

CArchiveInputStream::~CArchiveInputStream()
{
    CArchiveInputStream::Close();
}

int CArchiveInputStream::OpenResource(int id)
{
    if (GetResourcePreloadTable() == nullptr) {
        return 0;
    }
    ovgl::IMemoryAllocator* work = ovgl::GetMemoryArena(2);
    const uint32_t size = GetResourceSize(id);
    // Tested before the old copy is released, so a refusal here leaves an already open stream as
    // it was; a failure after the Close below leaves it closed.
    if (work == nullptr || size == 0 || size >= work->GetLargestFree()) {
        return 0;
    }
    // A stream opened twice gives its first copy back before it takes the second.
    Close();
    auto* copy = static_cast<uint8_t*>(work->Alloc(size, &ovgl::kProgramRecord));
    if (copy == nullptr) {
        return 0;
    }
    // Unless the resource is preloaded, LoadResource takes a second, temporary block from arena 2
    // for the stored bytes while this copy is held, so it can fail even though the copy did fit.
    if (LoadResource(id, copy) < 0) {
        work->Free(copy);
        return 0;
    }
    m_copy = copy;
    Attach(copy, 0, size);
    return 1;
}

uint32_t CArchiveInputStream::Close()
{
    if (m_copy != nullptr) {
        ovgl::GetMemoryArena(2)->Free(m_copy);
        // Cleared so that a second Close, such as the destructor's, does not free the block again.
        m_copy = nullptr;
    }
    return ovgl::CByteArrayInputStream::Close();
}

CResManFileInputStream::~CResManFileInputStream()
{
    m_file.Close();
}

int CResManFileInputStream::Open(int id)
{
    return m_file.OpenResource(id);
}

uint32_t CResManFileInputStream::Close()
{
    return uint32_t(m_file.Close());
}

uint32_t CResManFileInputStream::Skip(uint32_t count)
{
    // The bytes actually passed: the position stops at the resource's end.
    const uint32_t before = m_file.GetPosition();
    m_file.Seek(int32_t(count), 1);
    return m_file.GetPosition() - before;
}

uint32_t CResManFileInputStream::SeekTo(uint32_t offset)
{
    return m_file.Seek(int32_t(offset), 0);
}

uint32_t CResManFileInputStream::ReadByte(uint8_t* out)
{
    uint32_t got = 0;
    return m_file.ReadAsync(out, 1, &got, 0) && got == 1 ? 1 : 0;
}

uint32_t CResManFileInputStream::Read(void* buffer, uint32_t offset, uint32_t count)
{
    return ReadWithWait(buffer, offset, count, 0);
}

uint32_t CResManFileInputStream::ReadWithWait(void* buffer, uint32_t offset, uint32_t count, int wait)
{
    // Cut at the resource's end, as a stream reads fewer bytes there.
    const uint32_t size = m_file.GetSize();
    const uint32_t position = m_file.GetPosition();
    // Tested first so that size - position below cannot wrap. At position 96 of 100, a request for
    // 10 bytes is cut to 4.
    if (position >= size) {
        return 0;
    }
    if (count > size - position) {
        count = size - position;
    }
    uint32_t got = 0;
    // offset shifts the place in the buffer, not the position in the resource.
    if (!m_file.ReadAsync(static_cast<uint8_t*>(buffer) + offset, count, &got, wait)) {
        return 0;
    }
    return got;
}
