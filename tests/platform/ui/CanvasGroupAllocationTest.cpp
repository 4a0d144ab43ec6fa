// A canvas group's alpha is asked for by every widget under it on every drawn frame,
// so the walk up the tree must not allocate.
#include <gtest/gtest.h>

#include "platform/runtime/Device.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "support/alloc/AllocationCount.hpp"

namespace vq {
namespace {

TEST(CanvasGroupAllocation, EffectiveAlphaThroughNestedGroupsAllocatesNothing) {
  Device dev;
  Device::Scope scope(dev);
  GameObject& outer = dev.CreateObject("Outer");
  outer.AddComponent<CanvasGroup>().alpha = 0.5f;
  GameObject& inner = dev.CreateObject("Inner", &outer);
  inner.AddComponent<CanvasGroup>().alpha = 0.5f;
  GameObject& widget = dev.CreateObject("Widget", &inner);

  const long before = vqtest::AllocationCount();
  float alpha = 0.0f;
  for (int i = 0; i < 100; ++i) alpha = CanvasGroup::EffectiveAlpha(widget);
  EXPECT_EQ(vqtest::AllocationCount() - before, 0);
  EXPECT_FLOAT_EQ(alpha, 0.25f);
}

}  // namespace
}  // namespace vq
