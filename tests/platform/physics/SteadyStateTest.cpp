// Steady-state physics steps do not allocate: contact lists and callback arguments
// reuse their storage.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "PhysicsFixture.hpp"

namespace {
std::atomic<long> gNews{0};
}

// Every form of the global operator new counts; all memory comes from malloc.
namespace {
void* Counted(std::size_t size, std::size_t align) {
  gNews.fetch_add(1, std::memory_order_relaxed);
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
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace vqtest {
namespace {

struct Counter : vq::Component {
  int calls = 0;
  void OnCollisionStay(const vq::Collision&) override { ++calls; }
  void OnTriggerStay(vq::Collider&) override { ++calls; }
};

TEST_F(PhysicsTest, SteadyStateStepsDoNotAllocate) {
  StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
  StaticBox("Zone", {0, 0.5f, 0}, {30, 1, 30}, true);
  for (int i = 0; i < 20; ++i) {
    vq::GameObject& b = Ball("Ball" + std::to_string(i), {static_cast<float>(i) - 10.0f, 0.5f, 0});
    b.GetComponent<vq::Rigidbody>()->SetUseGravity(true);
    b.AddComponent<Counter>();
  }
  for (int i = 0; i < 30; ++i) world().FixedStep(kStep);  // contacts settle, buffers grow
  ASSERT_GT(world().contactPairCount(), 20);
  std::vector<vq::Collider*> found;
  found.reserve(64);
  const long before = gNews.load();
  for (int i = 0; i < 50; ++i) {
    world().FixedStep(kStep);
    world().OverlapSphere({0, 0, 0}, 3.0f, found);
    vq::RaycastHit hit;
    world().Raycast({0, 5, 0}, {0, -1, 0}, hit);
  }
  EXPECT_EQ(gNews.load() - before, 0);
  EXPECT_GT(device.FindComponent<Counter>()->calls, 50) << "the callbacks did run";
}

}  // namespace
}  // namespace vqtest
