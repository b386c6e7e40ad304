// What the demo scene looks like: a camera over a lit ground under a gradient sky with fog, a box swinging
// across the view in front of a row of pillars that fade into the fog, a few sprites, 3D text, particles and
// skid marks, and a canvas whose panel slides in from the left carrying a dark title. The constants are the
// look that the desktop screenshot test checks.
#pragma once

#include "platform/core/Math.h"

namespace content {

namespace demo {
inline constexpr engine::Color kSkyTop{0.30f, 0.55f, 0.92f, 1};
inline constexpr engine::Color kSkyBottom{0.99f, 0.80f, 0.62f, 1};
inline constexpr engine::Color kPanel{1.0f, 0.97f, 0.90f, 1};
inline constexpr engine::Color kTitle{0.12f, 0.13f, 0.20f, 1};
// Canvas units (reference 1080 x 1920, origin at the centre).
inline constexpr engine::Vector2 kPanelSize{860, 300};
inline constexpr engine::Vector2 kPanelRest{0, -250};
inline constexpr engine::Vector2 kPanelStart{-1500, -250};
inline constexpr engine::Vector2 kTitleSize{760, 200};  // centred on the panel
inline constexpr float kSlideSeconds = 2.0f;
// Share of the screen height, from the bottom, below which the view may show ground or interface.
inline constexpr float kSkyFrom = 0.75f;
}  // namespace demo

// Builds the objects above into the scene being built.
void BuildDemoVisuals();

}  // namespace content
