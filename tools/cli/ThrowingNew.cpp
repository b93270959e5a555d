// The runner's operator new: memory from malloc (mimalloc's, where the runner
// links it), and std::bad_alloc when there is none. mimalloc's own operator
// new aborts the process on a failed allocation (its shared library never
// sees the new-handler), so a request that ran out of memory could not be
// answered; with these replacements the failure reaches the request's catch.
// Linked into the runner's executable only; sanitizer builds keep their own.
//
// A reserve is held beside: the first failure gives it back before throwing,
// because unwinding itself needs memory (the JSON library's destructors take
// a stack as large as the value they free). The runner takes it again before
// each request (tolvash_cli_rearm_memory_reserve).

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t RESERVE_BYTES = 64u << 20;  // the stacks a large value takes to free
std::atomic<void*> g_reserve{nullptr};

// Mapped, never touched: it takes address space (what a memory limit counts)
// but no memory, and unmapping gives the space back to the system at once.
[[noreturn]] void out_of_memory() {
  if (void* reserve = g_reserve.exchange(nullptr)) ::munmap(reserve, RESERVE_BYTES);
  throw std::bad_alloc();
}

void* allocate(std::size_t size) {
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) out_of_memory();
    handler();
  }
}

void* allocate_aligned(std::size_t size, std::align_val_t align) {
  const std::size_t a = static_cast<std::size_t>(align);
  if (size == 0) size = 1;
  for (;;) {
    void* p = nullptr;
    if (::posix_memalign(&p, a < sizeof(void*) ? sizeof(void*) : a, size) == 0) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) out_of_memory();
    handler();
  }
}

}  // namespace

// Takes the reserve back when it was given up (and there is room for it).
extern "C" void tolvash_cli_rearm_memory_reserve() {
  if (g_reserve.load() != nullptr) return;
  void* reserve =
      ::mmap(nullptr, RESERVE_BYTES, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (reserve == MAP_FAILED) return;
  void* none = nullptr;
  if (!g_reserve.compare_exchange_strong(none, reserve)) ::munmap(reserve, RESERVE_BYTES);
}

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) { return allocate_aligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocate_aligned(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return allocate_aligned(size, align);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return allocate_aligned(size, align);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
