#pragma once
// A coloured (optionally textured) rectangle: backgrounds, bars, icons, the sticks.
// `fillAmount` draws only part of it, growing per `fillMethod` from `fillOrigin`:
// Horizontal from the left (origin 0) or right (1), Vertical from the bottom (0) or
// top (1), Radial360 clockwise or not from the top (0), right (1), bottom (2) or
// left (3). `sprite` names the picture to draw ("" is a plain rectangle; the renderer
// knows the names: "circle", a disc; "wifi", the wireless symbol; "arrow", an arrow
// pointing up the rectangle; "edge", a glow along its inside edges).
// (Named UiImage because vq::Image is the renderer's pixel buffer.)
#include <algorithm>
#include <string>

#include "platform/ui/Graphic.hpp"

namespace vq {

class UiImage : public Graphic {
 public:
  enum class FillMethod { None, Horizontal, Vertical, Radial360 };

  std::string sprite;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0f;  // 0..1; read through FillFraction()
  int fillOrigin = 0;
  bool fillClockwise = true;

  void SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }
  // The part shown, 1 when the image does not fill.
  float FillFraction() const { return fillMethod == FillMethod::None ? 1.0f : std::clamp(fillAmount, 0.0f, 1.0f); }
};

}  // namespace vq
