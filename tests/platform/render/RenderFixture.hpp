#pragma once
// One real window and renderer shared by the drawing tests; every test skips when
// no display can be opened (run them under Xvfb).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/Renderer.hpp"
#include "platform/render/Screenshot.hpp"
#include "platform/render/Window.hpp"

namespace vqtest {

class RenderFixture : public ::testing::Test {
 public:
  static void ReleaseAll();

 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // Draws what was submitted with `camera` and reads the frame back.
  vq::Image RenderAndCapture(const vq::CameraProjection& camera);
  vq::CameraProjection MakeCamera(const glm::vec3& eye, const glm::vec3& target) const;

  static std::unique_ptr<vq::Window> window_;
  static std::unique_ptr<vq::Renderer> renderer_;
  static std::string skipReason_;
};

// Sum of absolute channel differences.
int ColourDistance(const glm::u8vec4& a, const glm::u8vec4& b);

}  // namespace vqtest
