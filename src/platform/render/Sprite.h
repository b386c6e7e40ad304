// A named 2D picture that the renderer draws procedurally (there are no bitmap files): a plain or rounded
// rectangle, a circle, a ring, an icon chosen by name, or a picture of a 3D model that the renderer takes
// once and keeps. Sprites never change once made; images and sprite renderers share them as
// std::shared_ptr<const Sprite>, and a null sprite draws as a plain rectangle.
#pragma once

#include <memory>
#include <string>

#include "platform/render/MeshSet.h"

namespace engine {

struct Sprite {
    enum class Shape {
        Rectangle,
        RoundedRectangle,  // corners rounded by cornerRadius
        Circle,            // the ellipse inscribed in the rectangle
        SoftCircle,        // that ellipse with an edge that fades out from half its radius: glows, shadows
        Ring,              // that ellipse's outer band, `thickness` wide
        Icon,              // a picture the renderer knows by `name`: "coin", "hand", "star", "lock", ...
        Picture,           // `model` seen as `view` says, on a transparent ground; the image's colour
                           // multiplies it (white: as modelled, black: a silhouette)
    };

    std::string name;
    Shape shape = Shape::Rectangle;
    // Fraction of the shorter side, 0..0.5 (0.5 makes a pill), so one sprite suits every size.
    float cornerRadius = 0;
    // Fraction of the outer radius, 0..1 (1 fills the circle).
    float thickness = 0.2f;
    // Picture only.
    std::shared_ptr<const MeshSet> model;
    PictureView view;

    static std::shared_ptr<const Sprite> Rectangle(std::string name);
    static std::shared_ptr<const Sprite> RoundedRectangle(std::string name, float cornerRadius);
    static std::shared_ptr<const Sprite> Circle(std::string name);
    static std::shared_ptr<const Sprite> SoftCircle(std::string name);
    static std::shared_ptr<const Sprite> Ring(std::string name, float thickness);
    static std::shared_ptr<const Sprite> Icon(std::string name);
    static std::shared_ptr<const Sprite> Picture(std::string name, std::shared_ptr<const MeshSet> model,
                                                 PictureView view = {});
};

}  // namespace engine
