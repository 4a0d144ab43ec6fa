/*
 * Gives the drawing tests one window and renderer, kept in static members so that later suites
 * reuse what the first one created. If creation fails, the reason is stored: it stops later suites
 * from trying again and is shown by each test that skips. A global test environment releases
 * everything after the last test.
 */
#include "RenderFixture.hpp"

#include "SystemLibraryPins.hpp"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace vqtest {

std::unique_ptr<vq::Window> RenderFixture::window_;
std::unique_ptr<vq::Renderer> RenderFixture::renderer_;
std::string RenderFixture::skipReason_;

void RenderFixture::SetUpTestSuite() {
  if (window_ != nullptr || !skipReason_.empty()) return;
  vq::PinSystemGraphicsLibraries();
  vq::WindowConfig config;
  config.title = "render test";
  config.width = kWidth;
  config.height = kHeight;
  config.resizable = false;
  config.vsync = false;
  std::string error;
  window_ = vq::Window::Create(config, error);
  if (window_ == nullptr) {
    skipReason_ = error;
    return;
  }
  renderer_ = std::make_unique<vq::Renderer>();
  if (!renderer_->Initialise(vq::RendererConfig{}, error)) {
    skipReason_ = "renderer: " + error;
    // Both are dropped, so a null window alone tells SetUp to skip; the renderer goes first, while
    // its context still exists.
    renderer_.reset();
    window_.reset();
  }
}

void RenderFixture::TearDownTestSuite() {
  // The window is shared by every suite in this program; it closes once at the end
  // (RenderEnvironment below), renderer first while its GL context is still alive.
}

void RenderFixture::ReleaseAll() {
  renderer_.reset();
  window_.reset();
  SDL_Quit();
}

namespace {

class RenderEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { RenderFixture::ReleaseAll(); }
};

// GoogleTest takes ownership of the environment and deletes it. The variable is there to run the
// registration during static initialisation, before the tests start.
[[maybe_unused]] ::testing::Environment* const kRenderEnvironment =
    ::testing::AddGlobalTestEnvironment(new RenderEnvironment);

}  // namespace

void RenderFixture::SetUp() {
  if (window_ == nullptr) GTEST_SKIP() << "no display: " << skipReason_;
  ASSERT_NE(renderer_, nullptr);
  // The renderer is shared, so shadows, light and clear colour are put back here; otherwise one
  // test's settings would leak into the next.
  renderer_->SetShadowQuality(vq::ShadowQuality::Hard);
  renderer_->Light() = vq::DirectionalLight{};
  renderer_->SetClearColour({0.0f, 0.0f, 0.0f, 1.0f});
}

vq::CameraProjection RenderFixture::MakeCamera(const glm::vec3& eye, const glm::vec3& target) const {
  vq::CameraProjection camera;
  camera.viewportSize = {static_cast<float>(kWidth), static_cast<float>(kHeight)};
  camera.LookAt(eye, target);
  return camera;
}

vq::Image RenderFixture::RenderAndCapture(const vq::CameraProjection& camera) {
  window_->PollEvents();
  const glm::ivec2 size = window_->DrawableSize();
  renderer_->Render(camera, size);
  // Captured before the swap, because the back buffer's contents are undefined after it.
  vq::Image image = vq::Screenshot::Capture(size);
  window_->SwapBuffers();
  return image;
}

int ColourDistance(const glm::u8vec4& a, const glm::u8vec4& b) {
  // Alpha is left out, so the result runs from 0 to 765.
  return std::abs(int{a.r} - int{b.r}) + std::abs(int{a.g} - int{b.g}) + std::abs(int{a.b} - int{b.b});
}

}  // namespace vqtest
