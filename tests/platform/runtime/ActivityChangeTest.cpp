// Switching a subtree on and off: components wake in the subtree even when one of them
// switches another subtree on from its OnEnable, and once warm a change allocates
// nothing (menus and effects toggle panels every frame they animate).
#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/Device.hpp"
#include "support/alloc/AllocationCount.hpp"

namespace {

class Counter : public vq::Component {
 public:
  explicit Counter(int& enables) : enables_(enables) {}
  void OnEnable() override {
    ++enables_;
    if (onEnable) onEnable();
  }
  std::function<void()> onEnable;

 private:
  int& enables_;
};

TEST(ActivityChange, ASubtreeSwitchedOnFromAnOnEnableWakesWholeAndTogglingAllocatesNothing) {
  vq::Device dev;
  vq::Device::Scope scope(dev);
  int panelEnables = 0;
  int otherEnables = 0;
  vq::GameObject& panel = dev.CreateObject("panel");
  vq::GameObject& other = dev.CreateObject("other");
  for (int i = 0; i < 4; ++i) {
    dev.CreateObject("row", &panel).AddComponent<Counter>(panelEnables);
    dev.CreateObject("row", &other).AddComponent<Counter>(otherEnables);
  }
  // The panel's first row brings the other subtree up with it, as a tab would its page.
  Counter& opener = *panel.transform().children().front()->gameObject().GetComponent<Counter>();
  opener.onEnable = [&other] { other.SetActive(true); };
  panel.SetActive(false);
  other.SetActive(false);
  panelEnables = otherEnables = 0;

  panel.SetActive(true);
  EXPECT_EQ(panelEnables, 4);
  EXPECT_EQ(otherEnables, 4);

  const long before = vqtest::AllocationCount();
  for (int i = 0; i < 100; ++i) {
    other.SetActive(false);
    panel.SetActive(false);
    panel.SetActive(true);
  }
  EXPECT_EQ(vqtest::AllocationCount() - before, 0);
  EXPECT_EQ(panelEnables, 4 + 100 * 4);
  EXPECT_EQ(otherEnables, 4 + 100 * 4);
}

}  // namespace
