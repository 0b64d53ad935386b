/*
 * Maps sprite shapes to names and back, and rasterises them into RGBA bitmaps from formulas alone.
 * The helpers return distances, which GenerateShape combines by arithmetic: min joins parts, max
 * with a negated distance cuts a hole, and abs minus a half width keeps only an outline. It does
 * this at each pixel centre, and Coverage turns the distance into alpha. No state is kept between
 * calls.
 */
#include "engine/ui/procedural_sprites.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Indexed by the numeric value of SpriteShape, so the order must follow the enum. Image::Fields
// passes these names through its visitor, so data holding a name that is changed here no longer
// parses.
constexpr std::string_view kShapeNames[] = {"",     "RoundedRect", "Circle", "Coin", "Check",   "Cross",  "Arrow",
                                            "Star", "Lock",        "Wifi",   "Gear", "Speaker", "Vibrate"};
}  // namespace

std::string_view SpriteShapeName(SpriteShape shape) {
    size_t i = static_cast<size_t>(shape);
    return i < std::size(kShapeNames) ? kShapeNames[i] : std::string_view();
}

// Names match exactly, case included. On failure out is left alone; Image::Fields counts on that,
// as it uses the value it preset to None even after an error.
bool ParseSpriteShape(std::string_view name, SpriteShape& out) {
    if (name == "None") name = "";
    for (size_t i = 0; i < std::size(kShapeNames); ++i)
        if (kShapeNames[i] == name) {
            out = static_cast<SpriteShape>(i);
            return true;
        }
    return false;
}

namespace {

// Signed distances in pixels (negative inside).
float Circle(Vector2 p, Vector2 c, float r) { return glm::length(p - c) - r; }
// The half extents include the rounding: q is measured from an inner box smaller by the radius.
// With half 32 and radius 24, a point 32 to the right of the centre has q = (24, -8), so the
// distance is 24 + 0 - 24 = 0, on the edge.
float Box(Vector2 p, Vector2 c, Vector2 half, float radius) {
    Vector2 q = glm::abs(p - c) - half + Vector2(radius);
    return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}
float Segment(Vector2 p, Vector2 a, Vector2 b, float halfWidth) {
    Vector2 pa = p - a, ba = b - a;
    // Clamping to the ends gives the stroke round caps. The points a and b must differ, or this
    // divides by zero.
    float h = Mathf::Clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
    return glm::length(pa - ba * h) - halfWidth;
}
// An arc of a ring around c: radius r, half thickness w, within `halfAngle` of the +y axis.
float Arc(Vector2 p, Vector2 c, float r, float w, float halfAngle) {
    Vector2 d = p - c;
    float angle = std::atan2(d.x, d.y);  // 0 straight up
    if (std::abs(angle) <= halfAngle) return std::abs(glm::length(d) - r) - w;
    Vector2 end1 = c + r * Vector2(std::sin(halfAngle), std::cos(halfAngle));
    Vector2 end2 = c + r * Vector2(-std::sin(halfAngle), std::cos(halfAngle));
    return std::min(glm::length(p - end1), glm::length(p - end2)) - w;
}
// Keeps the smallest squared distance to an edge, so one square root at the end is enough. The
// sign comes from how often a ray towards +x crosses the outline, so concave outlines such as the
// star work, in either winding.
float Polygon(Vector2 p, const Vector2* v, int n) {
    float d = glm::dot(p - v[0], p - v[0]);
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        Vector2 e = v[j] - v[i], w = p - v[i];
        Vector2 b = w - e * Mathf::Clamp01(glm::dot(w, e) / glm::dot(e, e));
        d = std::min(d, glm::dot(b, b));
        // The test on both ends skips horizontal edges, so the divisor is not zero.
        if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return (inside ? -1.f : 1.f) * std::sqrt(d);
}
float Coverage(float distance) { return Mathf::Clamp01(0.5f - distance); }

}  // namespace

ShapeBitmap GenerateShape(SpriteShape shape) {
    ShapeBitmap bitmap;
    int size = shape == SpriteShape::RoundedRect ? 64 : 128;
    bitmap.width = bitmap.height = size;
    bitmap.rgba.assign(static_cast<size_t>(size) * size * 4, 0);
    const float s = static_cast<float>(size);
    const Vector2 c(s * 0.5f);
    Vector2 star[10];
    // Ten points 36 degrees apart, starting straight up, with tips at even and notches at odd
    // indices.
    for (int i = 0; i < 10; ++i) {
        float a = Mathf::PI * 0.5f + i * Mathf::PI / 5;
        float r = (i % 2 == 0) ? s * 0.47f : s * 0.19f;
        star[i] = c + r * Vector2(std::cos(a), std::sin(a));
    }
    const Vector2 arrow[7] = {{s * 0.06f, s * 0.38f}, {s * 0.55f, s * 0.38f}, {s * 0.55f, s * 0.14f},
                              {s * 0.94f, s * 0.5f},  {s * 0.55f, s * 0.86f}, {s * 0.55f, s * 0.62f},
                              {s * 0.06f, s * 0.62f}};
    // Equal to the corner radius passed to Box below, so that the rounded corners stay in the
    // corner cells of a sliced image; change both together. Of 64 pixels, 16 are left to stretch
    // in the middle.
    if (shape == SpriteShape::RoundedRect) bitmap.border = Vector4(24);

    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Vector2 p(x + 0.5f, y + 0.5f);
            float alpha = 0, shade = 1;
            switch (shape) {
                case SpriteShape::None: break;
                // The box fills the bitmap, so the outermost pixel centres are 0.5 inside it and
                // the straight sides stay fully opaque.
                case SpriteShape::RoundedRect: alpha = Coverage(Box(p, c, Vector2(s * 0.5f), 24)); break;
                case SpriteShape::Circle: alpha = Coverage(Circle(p, c, s * 0.5f - 1)); break;
                case SpriteShape::Coin: {
                    float outer = Circle(p, c, s * 0.5f - 1);
                    alpha = Coverage(outer);
                    // A lighter face inside a darker rim, with a raised inner ring.
                    float face = Circle(p, c, s * 0.38f);
                    float ring = std::abs(Circle(p, c, s * 0.3f)) - s * 0.025f;
                    shade = Mathf::Lerp(0.72f, 1.f, Coverage(face));
                    // Must follow the face, which encloses the ring (0.38 of the size against 0.3
                    // + 0.025) and would otherwise paint over it.
                    shade = Mathf::Lerp(shade, 0.8f, Coverage(ring));
                    break;
                }
                case SpriteShape::Check: {
                    float d = std::min(Segment(p, {s * 0.14f, s * 0.52f}, {s * 0.4f, s * 0.24f}, s * 0.08f),
                                       Segment(p, {s * 0.4f, s * 0.24f}, {s * 0.86f, s * 0.76f}, s * 0.08f));
                    alpha = Coverage(d);
                    break;
                }
                case SpriteShape::Cross: {
                    float d = std::min(Segment(p, {s * 0.18f, s * 0.18f}, {s * 0.82f, s * 0.82f}, s * 0.08f),
                                       Segment(p, {s * 0.18f, s * 0.82f}, {s * 0.82f, s * 0.18f}, s * 0.08f));
                    alpha = Coverage(d);
                    break;
                }
                case SpriteShape::Arrow: alpha = Coverage(Polygon(p, arrow, 7)); break;
                case SpriteShape::Star: alpha = Coverage(Polygon(p, star, 10)); break;
                case SpriteShape::Lock: {
                    float body = Box(p, {s * 0.5f, s * 0.3f}, {s * 0.36f, s * 0.26f}, s * 0.06f);
                    // A half ring whose ends, 0.22 either side of the middle at height 0.56, are
                    // where the legs begin; these run down into the body.
                    float shackle = Arc(p, {s * 0.5f, s * 0.56f}, s * 0.22f, s * 0.06f, Mathf::PI * 0.5f);
                    float legs = std::min(Segment(p, {s * 0.28f, s * 0.5f}, {s * 0.28f, s * 0.56f}, s * 0.06f),
                                          Segment(p, {s * 0.72f, s * 0.5f}, {s * 0.72f, s * 0.56f}, s * 0.06f));
                    float keyhole = Circle(p, {s * 0.5f, s * 0.32f}, s * 0.06f);
                    alpha = Coverage(std::max(std::min({body, shackle, legs}), -keyhole));
                    break;
                }
                case SpriteShape::Wifi: {
                    Vector2 o(s * 0.5f, s * 0.12f);
                    float half = Mathf::PI * 0.25f;
                    float d = Circle(p, o, s * 0.07f);
                    d = std::min(d, Arc(p, o, s * 0.26f, s * 0.055f, half));
                    d = std::min(d, Arc(p, o, s * 0.45f, s * 0.055f, half));
                    d = std::min(d, Arc(p, o, s * 0.64f, s * 0.055f, half));
                    alpha = Coverage(d);
                    break;
                }
                case SpriteShape::Gear: {
                    // Fold the point into the sector of its nearest tooth, which lies along +x.
                    const Vector2 d = p - c;
                    const float sector = Mathf::PI / 4;
                    // Snaps the angle to a multiple of 45 degrees, so one box stands for eight
                    // teeth: a point at 50 degrees belongs to the tooth at 45, and the rotation
                    // below brings it to 5.
                    const float a = std::round(std::atan2(d.y, d.x) / sector) * sector;
                    const Vector2 q(std::cos(a) * d.x + std::sin(a) * d.y, -std::sin(a) * d.x + std::cos(a) * d.y);
                    const float tooth = Box(q, {s * 0.37f, 0}, {s * 0.1f, s * 0.075f}, s * 0.025f);
                    const float body = Circle(d, {0, 0}, s * 0.34f);
                    const float hole = Circle(d, {0, 0}, s * 0.14f);
                    alpha = Coverage(std::max(std::min(body, tooth), -hole));
                    break;
                }
                case SpriteShape::Speaker: {
                    const Vector2 cone[4] = {
                        {s * 0.3f, s * 0.38f}, {s * 0.52f, s * 0.18f}, {s * 0.52f, s * 0.82f}, {s * 0.3f, s * 0.62f}};
                    float d =
                        std::min(Box(p, {s * 0.22f, s * 0.5f}, {s * 0.1f, s * 0.12f}, s * 0.02f), Polygon(p, cone, 4));
                    // The waves: arcs about the +x axis (the arc helper measures from +y, so the
                    // axes are swapped).
                    const Vector2 swapped(p.y, p.x), origin(s * 0.5f, s * 0.5f);
                    // The origin has equal coordinates and so is unaffected by the swap; off the
                    // diagonal its x and y would have to change places too.
                    d = std::min(d, Arc(swapped, origin, s * 0.16f, s * 0.045f, Mathf::PI * 0.25f));
                    d = std::min(d, Arc(swapped, origin, s * 0.32f, s * 0.045f, Mathf::PI * 0.28f));
                    alpha = Coverage(d);
                    break;
                }
                case SpriteShape::Vibrate: {
                    // Only the outline is kept, 0.045 of the size to either side of the box's
                    // edge, which leaves a hollow for the button.
                    float body = std::abs(Box(p, c, {s * 0.17f, s * 0.3f}, s * 0.06f)) - s * 0.045f;
                    float button = Circle(p, {s * 0.5f, s * 0.29f}, s * 0.03f);
                    float lines = std::min({Segment(p, {s * 0.17f, s * 0.38f}, {s * 0.17f, s * 0.62f}, s * 0.035f),
                                            Segment(p, {s * 0.83f, s * 0.38f}, {s * 0.83f, s * 0.62f}, s * 0.035f),
                                            Segment(p, {s * 0.06f, s * 0.44f}, {s * 0.06f, s * 0.56f}, s * 0.035f),
                                            Segment(p, {s * 0.94f, s * 0.44f}, {s * 0.94f, s * 0.56f}, s * 0.035f)});
                    alpha = Coverage(std::min({body, button, lines}));
                    break;
                }
            }
            uint8_t* px = &bitmap.rgba[(static_cast<size_t>(y) * size + x) * 4];
            uint8_t v = static_cast<uint8_t>(std::lround(255 * shade));
            // The grey is written even where alpha is 0, so linear filtering at an edge does not
            // mix in black from the transparent neighbours.
            px[0] = px[1] = px[2] = v;
            px[3] = static_cast<uint8_t>(std::lround(255 * alpha));
        }
    return bitmap;
}

}  // namespace engine
