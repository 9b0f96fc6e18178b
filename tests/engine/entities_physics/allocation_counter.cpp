// Counts heap allocations of the test process, so a test can show that stepping allocates
// nothing. Kept in its own file so the replaced operators are not inlined into the tests.

#include <cstddef>
#include <cstdlib>
#include <new>

std::size_t allocationCount = 0;

void* operator new(std::size_t size) {
    ++allocationCount;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
