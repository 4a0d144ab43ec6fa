// Drawing a steady scene allocates nothing: meshes, materials, instance lists, the UI
// list and its text runs are all kept between frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/WindowedRunner.hpp"
#include "support/GameTestbed.hpp"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gNews{0};
void* Counted(std::size_t size, std::size_t align) {
  if (gCounting.load(std::memory_order_relaxed)) gNews.fetch_add(1, std::memory_order_relaxed);
  if (align <= alignof(std::max_align_t)) return std::malloc(size ? size : 1);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Counted(n, 0)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Counted(n, 0)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Counted(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Counted(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = Counted(n, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = Counted(n, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace velquor {
namespace {

TEST(DrawAllocation, ASteadySceneDrawsWithoutAllocating) {
  vq::testing::NetTestbed bed{testing::GameTestbedOptions(0)};
  ASSERT_TRUE(bed.StartAll());
  app::WindowedRunner runner(bed.host());
  std::string error;
  if (!runner.Open(error, /*hidden=*/true)) GTEST_SKIP() << "no display: " << error;
  for (int i = 0; i < 30; ++i) {
    bed.network().Advance(1.0f / 60.0f);
    runner.StepAndDraw(1.0f / 60.0f);
    runner.Present();
  }
  for (int i = 0; i < 3; ++i) runner.Draw();  // buffers reach their steady size
  gNews = 0;
  gCounting = true;
  for (int i = 0; i < 30; ++i) runner.Draw();
  gCounting = false;
  EXPECT_EQ(gNews.load(), 0) << "allocations in 30 frames of drawing";
}

}  // namespace
}  // namespace velquor
