/*
 * Each PageBuffer maps its bytes anonymously and unmaps them when destroyed or assigned over. A
 * moved-from buffer holds null and size 0, so only one object ever unmaps a given mapping.
 */
#include "src/platform/pdf_pages.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace tn::platform {

PageBuffer::PageBuffer(size_t size)
    : m_size(size)
{
    // A size of zero maps nothing: `data()` stays null and `size()` is 0.
    if (size == 0)
        return;
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    m_data = static_cast<unsigned char*>(mapped);
}

PageBuffer::~PageBuffer()
{
    if (m_data)
        ::munmap(m_data, m_size);
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept
{
    if (this != &other) {
        if (m_data)
            ::munmap(m_data, m_size);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

} // namespace tn::platform
