// A child's place among its siblings: read back, moved, and clamped to the end.
#include <gtest/gtest.h>

#include "platform/runtime/Device.hpp"

namespace vq {
namespace {

TEST(SiblingOrder, AChildMovesToTheIndexAskedForAndPastTheEndGoesLast) {
  struct Case {
    int child;          // which of a, b, c moves
    std::size_t to;     // to this index
    const char* order;  // the names afterwards
  };
  const Case cases[] = {{2, 0, "cab"}, {0, 1, "bac"}, {0, 2, "bca"}, {1, 99, "acb"}, {1, 1, "abc"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    Device device("sibling");
    Device::Scope scope(device);
    GameObject& parent = device.CreateObject("parent");
    GameObject* children[] = {&device.CreateObject("a", &parent), &device.CreateObject("b", &parent),
                              &device.CreateObject("c", &parent)};
    children[c.child]->transform().SetSiblingIndex(c.to);
    std::string order;
    for (Transform* t : parent.transform().children()) order += t->gameObject().name();
    EXPECT_EQ(order, c.order);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(parent.transform().GetChild(i)->GetSiblingIndex(), i);
  }
  Device device("root");
  Device::Scope scope(device);
  GameObject& lonely = device.CreateObject("lonely");
  lonely.transform().SetSiblingIndex(3);  // a root has no siblings: nothing happens
  EXPECT_EQ(lonely.transform().GetSiblingIndex(), 0u);
}

}  // namespace
}  // namespace vq
