// What a player would see: real frames drawn under Xvfb and read back.
#include <glm/gtc/matrix_transform.hpp>

#include <cstdio>
#include <fstream>
#include <set>

#include "RenderFixture.hpp"
#include "MeshBuilder.hpp"

namespace vq {
namespace {

using vqtest::ColourDistance;
using vqtest::RenderFixture;

// The same colour the fixture clears to, so a distance of 0 from it means that nothing was drawn
// at that pixel.
const glm::u8vec4 kBlack{0, 0, 0, 255};

glm::mat4 At(const glm::vec3& position) { return glm::translate(glm::mat4(1.0f), position); }

// Expects a point from WorldToScreenPoint, with y counted from the bottom. Fractions are cut off
// and the depth in z is not used.
glm::u8vec4 PixelAt(const Image& image, const glm::vec3& screen) {
  return image.PixelFromBottom(static_cast<int>(screen.x), static_cast<int>(screen.y));
}

// Runs from 0 to 765; the margins of 60 in the shadow checks are in this unit.
int Brightness(const glm::u8vec4& colour) { return int{colour.r} + int{colour.g} + int{colour.b}; }

// Adds a small stock of meshes and materials to the shared renderer. The handles are static
// because the renderer outlives each test object: the first test that is not skipped creates them
// and later tests reuse them.
class SceneRenderTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // A skip in the base SetUp returns from that function only, so it must be checked here; the
    // renderer is null in that case.
    if (IsSkipped()) return;
    // All five handles are created together, so a valid box stands for the rest.
    if (box_.Valid()) return;
    box_ = renderer_->CreateMesh(MeshBuilder::Box({1.0f, 1.0f, 1.0f}));
    plane_ = renderer_->CreateMesh(MeshBuilder::Plane(40.0f, 40.0f));
    red_ = renderer_->CreateMaterial({"Red", {0.9f, 0.1f, 0.1f, 1.0f}});
    blue_ = renderer_->CreateMaterial({"Blue", {0.1f, 0.2f, 0.9f, 1.0f}});
    ground_ = renderer_->CreateMaterial({"Ground", {0.7f, 0.7f, 0.7f, 1.0f}});
  }

  // A few raised boxes over a ground plane; the light falls slanted towards +x, so
  // each box's shadow lies one unit to the +x side of the point below it.
  void SubmitShadowScene() {
    // The light moves 0.5 sideways for each unit it falls, so from height 2 the shift is 2 * 0.5 =
    // 1. The box at x = 0 spans heights 1.5 to 2.5 and shades the ground from x = 0.25 to 1.75.
    // Normalising keeps that ratio.
    renderer_->Light().direction = glm::normalize(glm::vec3(0.5f, -1.0f, 0.0f));
    renderer_->Submit(plane_, ground_, glm::mat4(1.0f));
    for (float x : {-4.0f, 0.0f, 4.0f}) renderer_->Submit(box_, red_, At({x, 2.0f, 0.0f}));
  }

  static MeshHandle box_, plane_;
  static MaterialHandle red_, blue_, ground_;
};

MeshHandle SceneRenderTest::box_, SceneRenderTest::plane_;
MaterialHandle SceneRenderTest::red_, SceneRenderTest::blue_, SceneRenderTest::ground_;

TEST_F(SceneRenderTest, RedBoxInFrontShowsRedAtTheCentre) {
  renderer_->Submit(box_, red_, At({0.0f, 0.0f, 0.0f}));
  const Image image = RenderAndCapture(MakeCamera({0.0f, 0.5f, -4.0f}, {0.0f, 0.0f, 0.0f}));
  const glm::u8vec4 centre = image.PixelFromBottom(kWidth / 2, kHeight / 2);
  EXPECT_GT(centre.r, 100);
  EXPECT_LT(centre.g, 40);
  EXPECT_LT(centre.b, 40);
}

TEST_F(SceneRenderTest, WorldPlusXShowsOnTheRight) {
  renderer_->Submit(box_, red_, At({2.0f, 0.0f, 0.0f}));
  renderer_->Submit(box_, blue_, At({-2.0f, 0.0f, 0.0f}));
  const CameraProjection camera = MakeCamera({0.0f, 0.0f, -8.0f}, {0.0f, 0.0f, 0.0f});
  const Image image = RenderAndCapture(camera);
  // The camera looks from z = -8 and the boxes are one unit deep, so z = -0.5 picks the middle of
  // the face turned towards it.
  const glm::u8vec4 right = PixelAt(image, camera.WorldToScreenPoint({2.0f, 0.0f, -0.5f}));
  const glm::u8vec4 left = PixelAt(image, camera.WorldToScreenPoint({-2.0f, 0.0f, -0.5f}));
  EXPECT_GT(camera.WorldToScreenPoint({2.0f, 0.0f, 0.0f}).x, kWidth / 2.0f);
  EXPECT_GT(right.r, right.b) << "red box expected on the right";
  EXPECT_GT(left.b, left.r) << "blue box expected on the left";
}

// A plane faces up: seen from above it is drawn, from below it is culled. This pins
// the winding and the front-face setting together.
TEST_F(SceneRenderTest, PlanesShowFromAboveOnly) {
  const struct {
    const char* name;
    glm::vec3 eye;
    bool visible;
  } cases[] = {{"above", {0.0f, 5.0f, -3.0f}, true}, {"below", {0.0f, -5.0f, -3.0f}, false}};
  for (const auto& c : cases) {
    // Submitted again for each view, because submissions last for one frame.
    renderer_->Submit(plane_, ground_, glm::mat4(1.0f));
    const Image image = RenderAndCapture(MakeCamera(c.eye, {0.0f, 0.0f, 0.0f}));
    const glm::u8vec4 centre = image.PixelFromBottom(kWidth / 2, kHeight / 2);
    EXPECT_EQ(ColourDistance(centre, kBlack) > 30, c.visible) << c.name;
  }
}

TEST_F(SceneRenderTest, ShadowsDarkenTheGroundUnderABoxOnlyWhenOn) {
  const CameraProjection camera = MakeCamera({0.0f, 7.0f, -9.0f}, {0.0f, 0.0f, 0.0f});
  const glm::vec3 shadowed = camera.WorldToScreenPoint({1.0f, 0.0f, 0.0f});
  // The light has no z part, so the shadows stay within the boxes' own depth of -0.5 to 0.5. A
  // point at z = -3 is therefore clear of all three.
  const glm::vec3 open = camera.WorldToScreenPoint({2.0f, 0.0f, -3.0f});

  renderer_->SetShadowQuality(ShadowQuality::Hard);
  SubmitShadowScene();
  const Image withShadows = RenderAndCapture(camera);
  EXPECT_GT(renderer_->LastFrameStats().shadowDrawCalls, 0);

  renderer_->SetShadowQuality(ShadowQuality::Disabled);
  SubmitShadowScene();
  const Image withoutShadows = RenderAndCapture(camera);
  EXPECT_EQ(renderer_->LastFrameStats().shadowDrawCalls, 0);

  // The same pixel is compared with shadows on and off, so the ground's own colour and slant to
  // the light cancel out and the shadow alone makes the difference.
  EXPECT_LT(Brightness(PixelAt(withShadows, shadowed)) + 60, Brightness(PixelAt(withoutShadows, shadowed)))
      << "ground in the box's shadow should be darker with shadows on";
  EXPECT_LE(ColourDistance(PixelAt(withShadows, open), PixelAt(withoutShadows, open)), 3)
      << "open ground should look the same either way";
}

TEST_F(SceneRenderTest, ScreenshotHasManyColoursAndSavesAsPng) {
  SubmitShadowScene();
  renderer_->SetClearColour({0.5f, 0.7f, 0.9f, 1.0f});
  const Image image = RenderAndCapture(MakeCamera({0.0f, 7.0f, -9.0f}, {0.0f, 0.0f, 0.0f}));
  std::set<std::uint32_t> colours;
  // Red, green and blue are packed into one number for the set; alpha is left out.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    colours.insert((std::uint32_t{image.rgba[i]} << 16) | (std::uint32_t{image.rgba[i + 1]} << 8) | image.rgba[i + 2]);
  }
  // Sky, ground and boxes already make three colours, while an empty frame has one.
  EXPECT_GE(colours.size(), 3u);

  const std::string path = std::string(VELQUOR_BINARY_DIR) + "/render_test_scene.png";
  // A file left by an earlier run is removed first, so the signature read below must come from
  // this save.
  std::remove(path.c_str());
  ASSERT_TRUE(Screenshot::SavePng(image, path));
  std::ifstream file(path, std::ios::binary);
  char signature[8] = {};
  file.read(signature, 8);
  // The signature's first byte is not a letter; the name follows it.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST_F(SceneRenderTest, InstancesBatchPerMaterialAndMeshAndDisabledOnesAreSkipped) {
  // Red and blue alternate, so batching must gather instances that were not submitted next to each
  // other.
  for (int i = 0; i < 10; ++i)
    renderer_->Submit(box_, i % 2 == 0 ? red_ : blue_, At({static_cast<float>(i) - 5.0f, 0.0f, 5.0f}));
  MeshInstance hidden{box_, red_, At({0.0f, 0.0f, 0.0f})};
  hidden.enabled = false;
  renderer_->Submit(hidden);
  const CameraProjection camera = MakeCamera({0.0f, 0.5f, -4.0f}, {0.0f, 0.0f, 0.0f});
  const Image image = RenderAndCapture(camera);
  // The ten visible boxes share one mesh and two materials, which makes two draw calls. Counting
  // the disabled box would give eleven instances.
  EXPECT_EQ(renderer_->LastFrameStats().meshInstances, 10);
  EXPECT_EQ(renderer_->LastFrameStats().meshDrawCalls, 2);
  EXPECT_EQ(renderer_->FindMaterial("Blue"), blue_);
  EXPECT_FALSE(renderer_->FindMaterial("Missing").Valid());
}

TEST_F(SceneRenderTest, EditedMaterialRepaintsItsInstances) {
  const MaterialHandle paint = renderer_->CreateMaterial({"Paint", {0.9f, 0.1f, 0.1f, 1.0f}});
  const CameraProjection camera = MakeCamera({0.0f, 0.5f, -4.0f}, {0.0f, 0.0f, 0.0f});
  renderer_->Submit(box_, paint, At({0.0f, 0.0f, 0.0f}));
  const glm::u8vec4 before = RenderAndCapture(camera).PixelFromBottom(kWidth / 2, kHeight / 2);
  // Editing works on a copy that is handed back whole. The handle stays the same, so the second
  // submission names the same material and must still come out green.
  Material green = *renderer_->GetMaterial(paint);
  green.baseColour = {0.1f, 0.9f, 0.1f, 1.0f};
  ASSERT_TRUE(renderer_->EditMaterial(paint, green));
  renderer_->Submit(box_, paint, At({0.0f, 0.0f, 0.0f}));
  const glm::u8vec4 after = RenderAndCapture(camera).PixelFromBottom(kWidth / 2, kHeight / 2);
  EXPECT_GT(before.r, before.g);
  EXPECT_GT(after.g, after.r);
  EXPECT_FALSE(renderer_->EditMaterial(MaterialHandle{9999}, green));
}

TEST_F(SceneRenderTest, UnknownHandlesAreIgnored) {
  // One submission has a mesh handle that was not given out, the other a default handle, which is
  // not valid. Either fault drops the instance: it is not counted and the centre keeps the clear
  // colour.
  renderer_->Submit(MeshHandle{12345}, red_, glm::mat4(1.0f));
  renderer_->Submit(box_, MaterialHandle{}, glm::mat4(1.0f));
  const Image image = RenderAndCapture(MakeCamera({0.0f, 0.5f, -4.0f}, {0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(renderer_->LastFrameStats().meshInstances, 0);
  EXPECT_EQ(ColourDistance(image.PixelFromBottom(kWidth / 2, kHeight / 2), kBlack), 0);
}

TEST_F(SceneRenderTest, ParticlesFaceTheCameraInTheirColour) {
  const CameraProjection camera = MakeCamera({3.0f, 2.0f, -4.0f}, {0.0f, 0.0f, 0.0f});
  renderer_->Particles().Add({0.0f, 0.0f, 0.0f}, 1.0f, {1.0f, 0.9f, 0.0f, 1.0f});
  const Image image = RenderAndCapture(camera);
  EXPECT_EQ(renderer_->LastFrameStats().particles, 1);
  const glm::u8vec4 centre = PixelAt(image, camera.WorldToScreenPoint({0.0f, 0.0f, 0.0f}));
  // The particle's colour is about 255, 230 and 0 in bytes, so these bounds leave some slack but
  // would fail if the scene's light dimmed it strongly.
  EXPECT_GT(centre.r, 200);
  EXPECT_GT(centre.g, 180);
  EXPECT_LT(centre.b, 40);
  // Drawn only for the frame it was added in.
  const Image next = RenderAndCapture(camera);
  EXPECT_EQ(ColourDistance(PixelAt(next, camera.WorldToScreenPoint({0.0f, 0.0f, 0.0f})), kBlack), 0);
}

// A split screen: two views side by side, far apart in one world, each drawn from its
// own camera into its half; the one shadow pass of the frame shadows both.
TEST_F(SceneRenderTest, ViewsDrawTheirOwnCamerasIntoTheirHalvesAndShareOneShadowPass) {
  window_->PollEvents();
  const glm::ivec2 size = window_->DrawableSize();
  // In a window 320 pixels wide the left view covers columns 0 to 158 and the right one 161 to
  // 319. Columns 159 and 160 belong to neither, and the last check of this test reads column 160.
  const ViewRect left{{0, 0}, {size.x / 2 - 1, size.y}};
  const ViewRect right{{size.x / 2 + 1, 0}, {size.x / 2 - 1, size.y}};
  const glm::vec3 far(60.0f, 0.0f, 0.0f);  // beyond one view's shadowed square
  auto cameraFor = [&](const ViewRect& view, const glm::vec3& target) {
    CameraProjection camera;
    // The viewport is the view's size, not the window's, so the proportions fit the half and
    // screen points are relative to the view's own corner.
    camera.viewportSize = glm::vec2(view.size);
    camera.LookAt(target + glm::vec3(0.0f, 7.0f, -9.0f), target);
    return camera;
  };
  const CameraProjection cameras[] = {cameraFor(left, {}), cameraFor(right, far)};
  renderer_->SetShadowQuality(ShadowQuality::Hard);
  renderer_->Light().direction = glm::normalize(glm::vec3(0.5f, -1.0f, 0.0f));
  auto submitWorld = [&] {
    renderer_->Submit(plane_, ground_, glm::mat4(1.0f));
    // A plane is 40 units wide and centred, so the first ends at x = 20; the place at x = 60 needs
    // its own, from 40 to 80.
    renderer_->Submit(plane_, ground_, At(far));
    renderer_->Submit(box_, red_, At({0.0f, 2.0f, 0.0f}));
    renderer_->Submit(box_, blue_, At(far + glm::vec3(0.0f, 2.0f, 0.0f)));
  };
  // This first submission supplies the shadow casters for BeginViews, which must run before the
  // views are drawn. Each RenderView then gets a submission of its own.
  submitWorld();
  renderer_->BeginViews(cameras, size, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_GT(renderer_->LastFrameStats().shadowDrawCalls, 0);
  const ViewRect* views[] = {&left, &right};
  for (int i = 0; i < 2; ++i) {
    submitWorld();
    renderer_->RenderView(cameras[i], *views[i]);
  }
  const Image image = Screenshot::Capture(size);

  struct Case {
    const char* view;
    int index;
    glm::vec3 target;
    bool red;
  };
  for (const Case& c : {Case{"left", 0, {}, true}, Case{"right", 1, far, false}}) {
    SCOPED_TRACE(c.view);
    const ViewRect& view = *views[c.index];
    auto onWindow = [&](const glm::vec3& world) {
      // The projected point is local to the view, so the view's origin is added to find the window
      // pixel: in a 320 pixel window, local x = 79 in the right view is column 161 + 79 = 240.
      const glm::vec3 local = cameras[c.index].WorldToScreenPoint(world);
      return image.PixelFromBottom(view.origin.x + static_cast<int>(local.x),
                                   view.origin.y + static_cast<int>(local.y));
    };
    const glm::u8vec4 box = onWindow(c.target + glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(box.r > box.b, c.red) << "each view shows its own box at its middle";
    // Relative to each target these are the shadowed and the open ground points of the single-view
    // shadow test. A map that covered the left view alone would leave the right pair equally
    // bright.
    EXPECT_LT(Brightness(onWindow(c.target + glm::vec3(1.0f, 0.0f, 0.0f))) + 60,
              Brightness(onWindow(c.target + glm::vec3(2.0f, 0.0f, -3.0f))))
        << "the shared shadow map reaches this view's box";
  }
  EXPECT_EQ(ColourDistance(image.PixelFromBottom(size.x / 2, size.y / 2), kBlack), 0) << "the border between them";
}

// What never moves casts into a kept map once: later frames start from it and add
// only what moves, until the kept map is forgotten.
TEST_F(SceneRenderTest, ViewsKeepTheShadowOfWhatNeverMovesUntilItIsForgotten) {
  window_->PollEvents();
  const glm::ivec2 size = window_->DrawableSize();
  const ViewRect whole{{0, 0}, size};
  const CameraProjection camera = MakeCamera({0.0f, 7.0f, -9.0f}, {0.0f, 0.0f, 0.0f});
  renderer_->SetShadowQuality(ShadowQuality::Hard);
  renderer_->Light().direction = glm::normalize(glm::vec3(0.5f, -1.0f, 0.0f));
  const glm::vec3 underStatic = camera.WorldToScreenPoint({1.0f, 0.0f, 0.0f});   // the kept box's shadow
  // The light shifts shadows by one unit, so the box at x = -4 shades the ground around -3.
  const glm::vec3 underMoving = camera.WorldToScreenPoint({-3.0f, 0.0f, 0.0f});  // the moving box's
  const glm::vec3 open = camera.WorldToScreenPoint({2.0f, 0.0f, -3.0f});
  // One frame: the casters (`handOver` also gives the still ones), then the lit view.
  auto frame = [&](bool handOver) {
    // The still casters are handed over on request only. In a frame without them, the still box's
    // shadow has to come from the kept map.
    if (handOver) {
      renderer_->SubmitStatic(plane_, ground_, glm::mat4(1.0f));
      renderer_->SubmitStatic(box_, red_, At({0.0f, 2.0f, 0.0f}));
    }
    renderer_->Submit(box_, blue_, At({-4.0f, 2.0f, 0.0f}));
    renderer_->BeginViews(std::span<const CameraProjection>(&camera, 1), size, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    // Read before the view is drawn, so the number belongs to the shadow pass in BeginViews.
    const int shadowCalls = renderer_->LastFrameStats().shadowDrawCalls;
    // These come after the shadow pass, so they make the boxes visible without casting. That is
    // why the still box can be drawn here every frame and still show whether its shadow was kept.
    renderer_->Submit(plane_, ground_, glm::mat4(1.0f));
    renderer_->Submit(box_, red_, At({0.0f, 2.0f, 0.0f}));
    renderer_->Submit(box_, blue_, At({-4.0f, 2.0f, 0.0f}));
    renderer_->RenderView(camera, whole);
    return std::pair{Screenshot::Capture(size), shadowCalls};
  };
  // Compares two ground points within one image, so the answer does not depend on another frame.
  auto shaded = [&](const Image& image, const glm::vec3& at) {
    return Brightness(PixelAt(image, at)) + 60 < Brightness(PixelAt(image, open));
  };
  const auto [first, firstCalls] = frame(true);
  const auto [later, laterCalls] = frame(false);
  EXPECT_TRUE(shaded(first, underStatic));
  EXPECT_TRUE(shaded(later, underStatic)) << "the kept map still holds the still box's shadow";
  EXPECT_TRUE(shaded(later, underMoving)) << "what moves casts every frame";
  EXPECT_LT(laterCalls, firstCalls) << "the still casters are not drawn again";
  // No still casters are handed over after this, so the still box is drawn without a shadow, while
  // the moving one, submitted anew, keeps its own.
  renderer_->ForgetStaticShadows();
  const auto [forgotten, forgottenCalls] = frame(false);
  EXPECT_FALSE(shaded(forgotten, underStatic));
  EXPECT_TRUE(shaded(forgotten, underMoving));
}

}  // namespace
}  // namespace vq
