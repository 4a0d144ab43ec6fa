/*
 * Checks that a vendor and renderer name give a positive number that is the same on a second call
 * and differs between the pairs compared. The first test passes names in directly, while the
 * second needs a live graphics context and so uses the window fixture, skipping where no display
 * opens.
 */
#include <gtest/gtest.h>

#include "RenderFixture.hpp"
#include "platform/render/GraphicsDeviceId.hpp"

namespace vqtest {
namespace {

TEST(GraphicsDeviceId, EveryNamePairHasAPositiveIdentifierOfItsOwn) {
  struct Case {
    const char* vendor;
    const char* renderer;
  };
  const Case cases[] = {{"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)"},
                        {"Mesa/X.org", "llvmpipe (LLVM 15.0.6, 256 bits)"},
                        {"NVIDIA Corporation", "NVIDIA GeForce RTX 3060/PCIe/SSE2"},
                        {"", ""}};
  // The last pair is empty on purpose: missing names must still give a positive number.
  for (const Case& c : cases) {
    const int id = vq::GraphicsDeviceIdentifier(c.vendor, c.renderer);
    EXPECT_GT(id, 0) << c.vendor << " / " << c.renderer;
    EXPECT_EQ(id, vq::GraphicsDeviceIdentifier(c.vendor, c.renderer));
  }
  // These two share the renderer name, so the vendor alone must change the result.
  EXPECT_NE(vq::GraphicsDeviceIdentifier(cases[0].vendor, cases[0].renderer),
            vq::GraphicsDeviceIdentifier(cases[1].vendor, cases[1].renderer));
  // The border between the names counts: "ab"+"c" is not "a"+"bc".
  EXPECT_NE(vq::GraphicsDeviceIdentifier("ab", "c"), vq::GraphicsDeviceIdentifier("a", "bc"));
}

using GraphicsDeviceOfTheWindow = RenderFixture;

TEST_F(GraphicsDeviceOfTheWindow, TheRendererInUseHasANonZeroIdentifier) {
  EXPECT_GT(vq::CurrentGraphicsDeviceIdentifier(), 0);
}

}  // namespace
}  // namespace vqtest
