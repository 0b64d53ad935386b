/*
 * Draws flags, faces, a cup, rays, a frame, a coin and gradients in code, and shares the resulting
 * textures between the images that show them. PictureTextures::Acquire turns a PictureData into a
 * text key, reuses the entry with that key or calls DrawPicture and uploads the result; Release
 * destroys the texture with its last user. Apart from gradients, pictures are layers of signed
 * distance shapes blended by Painter, with y pointing up and row 0 at the bottom. ProceduralImage
 * acquires in Awake or on a later SetPicture, and releases in OnDestroy. The entry list and the
 * measuring flag are plain shared state without locking.
 */
#include "src/game/screens/elements/procedural_picture.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <memory>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"

namespace crayon {

using engine::Color;
using engine::Vector2;

void PictureData::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("Kind", Kind);
    visitor.Visit("Colors", Colors);
    visitor.Visit("Vertical", Vertical);
    visitor.Visit("Emblem", Emblem);
    visitor.Visit("EmblemColor", EmblemColor);
    visitor.Visit("Width", Width);
    visitor.Visit("Height", Height);
}

namespace {

// Rounds each channel to the 8 bits the bitmap will hold: (1, 0.5, 0, 1) becomes "255,128,0,255;".
// Colours that differ by less than that can give the same text.
void AppendColor(std::string& out, const Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(engine::Mathf::Clamp01(v) * 255)); };
    out += std::to_string(byte(c.r));
    out += ',';
    out += std::to_string(byte(c.g));
    out += ',';
    out += std::to_string(byte(c.b));
    out += ',';
    out += std::to_string(byte(c.a));
    out += ';';
}

}  // namespace

// Two pictures with equal keys share one texture, so a new field that changes the drawing must be
// added here too. Kind 1, 96 by 64, horizontal, emblem 0 with a white emblem colour and one red
// colour reads "1:96x64:h:0:255,255,255,255;255,0,0,255;". The size is the requested one, before
// DrawPicture clamps it.
std::string PictureData::Key() const {
    std::string key = std::to_string(Kind) + ':' + std::to_string(Width) + 'x' + std::to_string(Height) + ':' +
                      (Vertical ? 'v' : 'h') + ':' + std::to_string(Emblem) + ':';
    AppendColor(key, EmblemColor);
    for (const Color& c : Colors) AppendColor(key, c);
    return key;
}

namespace {

// Signed distances in pixels, negative inside.
float Circle(Vector2 p, Vector2 c, float r) { return glm::length(p - c) - r; }
float Ellipse(Vector2 p, Vector2 c, Vector2 radii) {
    // A cheap approximation, exact on the axes; fine for soft features.
    Vector2 q = (p - c) / radii;
    // k is 1 on the outline and 0 at the centre, so the sign and the zero line are right whatever
    // the radii; the shorter radius turns k into pixels. Neither radius may be zero.
    float k = glm::length(q);
    return (k - 1) * std::min(radii.x, radii.y);
}
// `half` includes the rounded corners: the box is shrunk by the radius and the distance then grown
// by it. For half (10, 6), radius 2 and a point 13 to the right of the centre, q is (5, -4) and
// the result 5 - 2 = 3.
float Box(Vector2 p, Vector2 c, Vector2 half, float radius = 0) {
    Vector2 q = glm::abs(p - c) - half + Vector2(radius);
    return glm::length(glm::max(q, Vector2(0))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}
float Segment(Vector2 p, Vector2 a, Vector2 b, float halfWidth) {
    Vector2 pa = p - a, ba = b - a;
    // The clamp holds the nearest point between the ends, which gives round caps. a and b must
    // differ, or this divides zero by zero.
    float h = engine::Mathf::Clamp01(glm::dot(pa, ba) / glm::dot(ba, ba));
    return glm::length(pa - ba * h) - halfWidth;
}
// Keeps the smallest squared distance to an edge and takes one root at the end; the sign comes
// from counting the edges crossed by a ray to the right. Concave outlines such as stars work, and
// the points may run either way round. Neighbouring points must differ.
float Polygon(Vector2 p, const Vector2* v, int n) {
    float d = glm::dot(p - v[0], p - v[0]);
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        Vector2 e = v[j] - v[i], w = p - v[i];
        Vector2 b = w - e * engine::Mathf::Clamp01(glm::dot(w, e) / glm::dot(e, e));
        d = std::min(d, glm::dot(b, b));
        // The first test passes only edges with one end above p.y and the other not, so a level
        // edge is skipped before the division by its height, and a corner shared by two edges is
        // not counted twice.
        if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return (inside ? -1.f : 1.f) * std::sqrt(d);
}
// An arc of a ring around c (radius r, half thickness w) within halfAngle of the direction
// `towards` (radians, 0 straight up, clockwise positive).
float Arc(Vector2 p, Vector2 c, float r, float w, float towards, float halfAngle) {
    Vector2 d = p - c;
    // The arguments are swapped from the usual (y, x), which puts zero at straight up and makes
    // clockwise positive. Taking off `towards` may leave the -PI to PI range, hence the wrapping
    // below.
    float angle = std::atan2(d.x, d.y) - towards;
    while (angle > engine::Mathf::PI) angle -= 2 * engine::Mathf::PI;
    while (angle < -engine::Mathf::PI) angle += 2 * engine::Mathf::PI;
    if (std::abs(angle) <= halfAngle) return std::abs(glm::length(d) - r) - w;
    auto end = [&](float a) { return c + r * Vector2(std::sin(towards + a), std::cos(towards + a)); };
    // Beyond the arc's angle the nearer end point counts, so the ends are round with radius w.
    return std::min(glm::length(p - end(halfAngle)), glm::length(p - end(-halfAngle))) - w;
}
// Turns a distance into a one-pixel soft edge: -0.5 or less gives 1, 0 gives 0.5, 0.2 gives 0.3,
// and 0.5 or more gives 0. Distances must therefore be in pixels.
float Coverage(float distance) { return engine::Mathf::Clamp01(0.5f - distance); }

// Writes ten points, so `out` must have room for them. The first is an outer tip pointing straight
// up, then inner and outer alternate every 36 degrees counter-clockwise; a positive rotation turns
// the star the same way.
void Star(Vector2* out, Vector2 c, float outer, float inner, float rotation = 0) {
    for (int i = 0; i < 10; ++i) {
        float a = engine::Mathf::PI * 0.5f + rotation + i * engine::Mathf::PI / 5;
        float r = (i % 2 == 0) ? outer : inner;
        out[i] = c + r * Vector2(std::cos(a), std::sin(a));
    }
}

// Alpha is kept, so a shaded colour covers as much as the one it came from.
Color Shade(const Color& c, float factor) {
    return {std::min(1.f, c.r * factor), std::min(1.f, c.g * factor), std::min(1.f, c.b * factor), c.a};
}
// Called with literals from this file only, so the parse result is not checked.
Color Hex(const char* text) {
    Color c;
    Color::TryParseHtml(text, c);
    return c;
}

// Straight-alpha layers painted one over another.
// Whether the drawings being made are only measured (their size and border), with no pixels:
// a headless game draws nothing, so no one reads them.
bool s_measureOnly = false;

// A canvas that starts clear; each Fill blends over what earlier ones left, so the order of calls
// is the order of the layers from back to front.
class Painter {
public:
    // The buffer is left empty when measuring, and Fill tests the same flag before it indexes the
    // buffer. The flag must not change while a Painter is in use.
    Painter(int w, int h) : _w(w), _h(h), _px(s_measureOnly ? 0 : static_cast<size_t>(w) * h, Color::Clear()) {}

    int W() const { return _w; }
    int H() const { return _h; }

    // Paints `color(p)` where the distance field is inside, anti-aliased at its edge.
    template <class Distance, class Paint>
    requires std::invocable<Paint&, Vector2>
    void Fill(Distance&& distance, Paint&& color) {
        if (s_measureOnly) return;
        for (int y = 0; y < _h; ++y)
            for (int x = 0; x < _w; ++x) {
                // Sampled at the pixel's centre, which is what makes Coverage's half-pixel limits
                // fit.
                Vector2 p(x + 0.5f, y + 0.5f);
                float cover = Coverage(distance(p));
                if (cover <= 0) continue;
                // The paint function runs just for pixels the shape touches, so it need not give a
                // sensible colour elsewhere.
                Over(_px[static_cast<size_t>(y) * _w + x], color(p), cover);
            }
    }
    template <class Distance>
    void Fill(Distance&& distance, const Color& color) {
        // A Color cannot be called, so the constraint on the other overload sends plain colours
        // here. The reference is used only during this call.
        Fill(std::forward<Distance>(distance), [&color](Vector2) { return color; });
    }

    PictureBitmap Finish(engine::Vector4 border = engine::Vector4(0)) const {
        PictureBitmap out;
        out.width = _w;
        out.height = _h;
        out.border = border;
        // Empty after measuring; size and border are still filled in, and Acquire takes the empty
        // buffer as having no pixels.
        out.rgba.resize(_px.size() * 4);
        for (size_t i = 0; i < _px.size(); ++i) {
            const Color& c = _px[i];
            out.rgba[i * 4 + 0] = static_cast<uint8_t>(std::lround(engine::Mathf::Clamp01(c.r) * 255));
            out.rgba[i * 4 + 1] = static_cast<uint8_t>(std::lround(engine::Mathf::Clamp01(c.g) * 255));
            out.rgba[i * 4 + 2] = static_cast<uint8_t>(std::lround(engine::Mathf::Clamp01(c.b) * 255));
            out.rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(engine::Mathf::Clamp01(c.a) * 255));
        }
        return out;
    }

private:
    static void Over(Color& dst, const Color& src, float cover) {
        float a = src.a * cover;
        // Colours are stored without alpha multiplied in, so the sum is divided by the new alpha.
        // White at alpha 0.5 over opaque black gives grey 0.5 at alpha 1; over a clear pixel it
        // stays white at alpha 0.5 instead of darkening.
        float outA = a + dst.a * (1 - a);
        // Both layers are clear here, and dividing by outA would be a division by zero.
        if (outA <= 0) return;
        dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / outA;
        dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / outA;
        dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / outA;
        dst.a = outA;
    }

    int _w, _h;
    // Row by row from the bottom, pixel (x, y) at y * _w + x.
    std::vector<Color> _px;
};

// Lets a picture give fewer colours than its drawing uses; the rest take the drawing's own
// defaults.
Color ColorAt(const PictureData& picture, size_t index, const Color& fallback) {
    return index < picture.Colors.size() ? picture.Colors[index] : fallback;
}

PictureBitmap DrawStripes(const PictureData& picture) {
    Painter paint(picture.Width, picture.Height);
    const float w = static_cast<float>(paint.W()), h = static_cast<float>(paint.H());
    const Vector2 centre(w * 0.5f, h * 0.5f);
    const float corner = std::max(2.f, h * 0.08f);
    // Drawn one pixel in from the bitmap's edge, so the soft outline is not cut off.
    auto flag = [&](Vector2 p) { return Box(p, centre, centre - Vector2(1), corner); };
    // With no colours there is still one band, which ColorAt fills with the grey fallback; a count
    // of zero would make count - 1 wrap.
    const size_t count = std::max<size_t>(1, picture.Colors.size());
    paint.Fill(flag, [&](Vector2 p) {
        float along = picture.Vertical ? p.x / w : 1 - p.y / h;  // stacked stripes run from the top
        // With three colours and a height of 60, a pixel at y = 50.5 has along = 0.158 and falls
        // in band 0, the top one; y = 10.5 gives 0.825 and band 2. The min keeps the index valid
        // if rounding takes along to 1.
        size_t band = std::min(count - 1, static_cast<size_t>(along * count));
        return ColorAt(picture, band, Color(0.75f, 0.78f, 0.84f));
    });

    const Color emblem = picture.EmblemColor;
    // A number that matches no case leaves the stripes without an emblem.
    switch (static_cast<PictureEmblem>(picture.Emblem)) {
        case PictureEmblem::None: break;
        // Sized by the height, so the disc stays round and in proportion on a wide flag.
        case PictureEmblem::Disc: paint.Fill([&](Vector2 p) { return Circle(p, centre, h * 0.3f); }, emblem); break;
        case PictureEmblem::Star: {
            Vector2 star[10];
            Star(star, centre, h * 0.34f, h * 0.14f);
            paint.Fill([&](Vector2 p) { return Polygon(p, star, 10); }, emblem);
            break;
        }
        case PictureEmblem::Cross:
            paint.Fill(
                [&](Vector2 p) {
                    // The smaller of two distances is the union of the shapes, so the bars are
                    // painted as one and a half-clear emblem colour does not double where they
                    // cross.
                    return std::min(Box(p, centre, Vector2(h * 0.1f, h * 0.3f)),
                                    Box(p, centre, Vector2(h * 0.3f, h * 0.1f)));
                },
                emblem);
            break;
        case PictureEmblem::NordicCross: {
            // The upright bar stands left of the middle, at 36% of the width. Both bars reach past
            // the flag and are trimmed after Finish.
            Vector2 at(w * 0.36f, h * 0.5f);
            paint.Fill(
                [&](Vector2 p) {
                    return std::min(Box(p, Vector2(at.x, centre.y), Vector2(h * 0.1f, h)),
                                    Box(p, Vector2(centre.x, at.y), Vector2(w, h * 0.1f)));
                },
                [&](Vector2) { return emblem; });
            // Keep the flag's rounded outline.
            break;
        }
        case PictureEmblem::Diamond: {
            const Vector2 diamond[4] = {
                {w * 0.5f, h * 0.88f}, {w * 0.9f, h * 0.5f}, {w * 0.5f, h * 0.12f}, {w * 0.1f, h * 0.5f}};
            paint.Fill([&](Vector2 p) { return Polygon(p, diamond, 4); }, emblem);
            break;
        }
        case PictureEmblem::Triangle: {
            // The base lies along the left edge and the tip at the centre. Its square corners
            // stick out of the rounded ones, so this emblem is trimmed after Finish too.
            const Vector2 triangle[3] = {{1, h - 1}, {w * 0.5f, h * 0.5f}, {1, 1}};
            paint.Fill([&](Vector2 p) { return Polygon(p, triangle, 3); }, emblem);
            break;
        }
    }
    // The outline and a soft sheen, so pale flags read on pale rows and every flag looks printed.
    paint.Fill([&](Vector2 p) { return std::abs(flag(p)) - 0.6f; }, Color(0, 0, 0, 0.22f));
    // The larger of two distances is the overlap of the shapes: here the flag and a box from 0.6 h
    // upwards, so the sheen covers the top 40%.
    paint.Fill([&](Vector2 p) { return std::max(flag(p), Box(p, Vector2(centre.x, h * 0.8f), Vector2(w, h * 0.2f))); },
               Color(1, 1, 1, 0.12f));
    PictureBitmap out = paint.Finish();
    // Emblems that run to the edge are cut by the flag's rounded outline.
    if (!s_measureOnly && (static_cast<PictureEmblem>(picture.Emblem) == PictureEmblem::NordicCross ||
                           static_cast<PictureEmblem>(picture.Emblem) == PictureEmblem::Triangle)) {
        // Reads pixels, hence the test for measuring above: the buffer would be empty then.
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                float cover = Coverage(flag(Vector2(x + 0.5f, y + 0.5f)));
                uint8_t& a = out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + 3];
                // Taking the smaller value can lower alpha but not raise it: a pixel outside the
                // flag becomes 0, and one well inside keeps what it had.
                a = static_cast<uint8_t>(std::min<float>(a, std::lround(cover * 255)));
            }
    }
    return out;
}

// A round yellow face with a warm rim and a glossy highlight; the features follow.
void DrawFaceBase(Painter& paint, const PictureData& picture, float s) {
    // Positions and radii are fractions of the side s, so the face looks the same at each size.
    // Colours 0 to 2 are the top, the bottom and the rim; the happy face reads colour 3 for its
    // eyes.
    const Vector2 c(s * 0.5f);
    const Color top = ColorAt(picture, 0, Hex("#FFE45C"));
    const Color bottom = ColorAt(picture, 1, Hex("#FFAE1F"));
    const Color rim = ColorAt(picture, 2, Hex("#E8860C"));
    paint.Fill([&](Vector2 p) { return Circle(p, c, s * 0.47f); }, rim);
    // The blend is pure `bottom` up to 0.08 s and pure `top` from 0.88 s.
    paint.Fill([&](Vector2 p) { return Circle(p, c + Vector2(0, s * 0.01f), s * 0.445f); },
               [&](Vector2 p) { return engine::Lerp(bottom, top, engine::Mathf::Clamp01(p.y / s * 1.25f - 0.1f)); });
    paint.Fill([&](Vector2 p) { return Ellipse(p, Vector2(s * 0.36f, s * 0.77f), Vector2(s * 0.15f, s * 0.07f)); },
               Color(1, 1, 1, 0.45f));
}

PictureBitmap DrawHappyFace(const PictureData& picture) {
    // The picture is a square on the shorter side, at least 16: a request for 96 by 64 gives 64 by
    // 64. Callers must take the size from the bitmap, not from the request.
    const int size = std::max(16, std::min(picture.Width, picture.Height));
    const float s = static_cast<float>(size);
    Painter paint(size, size);
    DrawFaceBase(paint, picture, s);
    const Color mouth = Hex("#7A2A12");
    const Color eye = ColorAt(picture, 3, Hex("#FF4A5E"));
    // Star eyes, tilted outwards, with a glint.
    for (float side : {-1.f, 1.f}) {
        Vector2 star[10];
        Vector2 at(s * (0.5f + side * 0.165f), s * 0.585f);
        // Positive rotation is counter-clockwise, so the right eye (side 1) gets -0.18 and leans
        // right, and the left eye leans left.
        Star(star, at, s * 0.12f, s * 0.055f, side * -0.18f);
        paint.Fill([&](Vector2 p) { return Polygon(p, star, 10); }, eye);
        paint.Fill([&](Vector2 p) { return Circle(p, at + Vector2(-s * 0.025f, s * 0.035f), s * 0.018f); },
                   Color(1, 1, 1, 0.9f));
    }
    // Cheeks.
    for (float side : {-1.f, 1.f})
        paint.Fill(
            [&](Vector2 p) {
                return Ellipse(p, Vector2(s * (0.5f + side * 0.29f), s * 0.42f), Vector2(s * 0.07f, s * 0.045f));
            },
            Color(1, 0.42f, 0.5f, 0.5f));
    // A wide open smile with teeth and a tongue.
    const Vector2 mc(s * 0.5f, s * 0.43f);
    // The part of the circle below mc.y: p.y - mc.y is negative there, and the larger distance
    // keeps the overlap.
    auto smile = [&](Vector2 p) { return std::max(Circle(p, mc, s * 0.25f), p.y - mc.y); };
    paint.Fill(smile, mouth);
    // A strip 0.06 s high under the mouth's straight top edge, cut to the shape of the smile.
    paint.Fill([&](Vector2 p) { return std::max(smile(p), std::max(mc.y - s * 0.06f - p.y, p.y - mc.y)); },
               Color(1, 1, 1));
    // Adding 0.004 s to the smile's distance moves its outline inwards, which leaves a thin dark
    // line between the tongue and the edge of the mouth.
    paint.Fill(
        [&](Vector2 p) { return std::max(smile(p) + s * 0.004f, Circle(p, Vector2(s * 0.5f, s * 0.2f), s * 0.13f)); },
        Hex("#FF6F7F"));
    return paint.Finish();
}

PictureBitmap DrawSadFace(const PictureData& picture) {
    const int size = std::max(16, std::min(picture.Width, picture.Height));
    const float s = static_cast<float>(size);
    Painter paint(size, size);
    DrawFaceBase(paint, picture, s);
    const Color feature = Hex("#5A3312");
    for (float side : {-1.f, 1.f}) {
        Vector2 eye(s * (0.5f + side * 0.15f), s * 0.55f);
        paint.Fill([&](Vector2 p) { return Ellipse(p, eye, Vector2(s * 0.048f, s * 0.07f)); }, feature);
        paint.Fill([&](Vector2 p) { return Circle(p, eye + Vector2(-s * 0.014f, s * 0.028f), s * 0.016f); },
                   Color(1, 1, 1, 0.95f));
        // Brows lifted at the inner end.
        paint.Fill(
            [&](Vector2 p) {
                return Segment(p, Vector2(s * (0.5f + side * 0.25f), s * 0.665f),
                               Vector2(s * (0.5f + side * 0.085f), s * 0.715f), s * 0.021f);
            },
            Hex("#8A4E1A"));
    }
    // A frown.
    paint.Fill([&](Vector2 p) { return Arc(p, Vector2(s * 0.5f, s * 0.2f), s * 0.17f, s * 0.024f, 0, 0.95f); },
               feature);
    // A tear under the left eye.
    const Vector2 tear(s * 0.315f, s * 0.37f);
    const Vector2 tip[3] = {{tear.x - s * 0.04f, tear.y + s * 0.01f},
                            {tear.x, tear.y + s * 0.1f},
                            {tear.x + s * 0.04f, tear.y + s * 0.01f}};
    // The triangle's lower corners, 0.04 s to each side and 0.01 s up, lie inside the circle of
    // radius 0.045 s, so the two shapes join without a notch.
    auto drop = [&](Vector2 p) { return std::min(Circle(p, tear, s * 0.045f), Polygon(p, tip, 3)); };
    paint.Fill(drop, Hex("#4FB8F2"));
    paint.Fill([&](Vector2 p) { return Circle(p, tear + Vector2(-s * 0.015f, s * 0.015f), s * 0.012f); },
               Color(1, 1, 1, 0.9f));
    return paint.Finish();
}

PictureBitmap DrawCup(const PictureData& picture) {
    const int size = std::max(16, std::min(picture.Width, picture.Height));
    const float s = static_cast<float>(size);
    Painter paint(size, size);
    const Color main = ColorAt(picture, 0, Hex("#FFC83A"));
    // The dark and light tones are derived from the main colour, so one entry in Colors recolours
    // the whole cup.
    const Color dark = Shade(main, 0.72f);
    const Color light = engine::Lerp(main, Color::White(), 0.55f);
    auto bowl = [&](Vector2 p) {
        float top = Box(p, Vector2(s * 0.5f, s * 0.76f), Vector2(s * 0.26f, s * 0.1f));
        // A half disc below 0.68 s. Its radius equals the half width of the box above, so the
        // sides run on without a step.
        float round = std::max(Circle(p, Vector2(s * 0.5f, s * 0.68f), s * 0.26f), p.y - s * 0.68f);
        return std::min(top, round);
    };
    for (float side : {-1.f, 1.f})
        paint.Fill(
            [&](Vector2 p) {
                // Centred on the bowl's side and facing outwards. 1.9 radians each way is more
                // than a half circle, so the ends tuck in behind the bowl, which is painted later.
                return Arc(p, Vector2(s * (0.5f + side * 0.26f), s * 0.7f), s * 0.1f, s * 0.03f, side * 1.5708f, 1.9f);
            },
            dark);
    paint.Fill([&](Vector2 p) { return Box(p, Vector2(s * 0.5f, s * 0.34f), Vector2(s * 0.045f, s * 0.1f)); }, dark);
    paint.Fill(
        [&](Vector2 p) { return Box(p, Vector2(s * 0.5f, s * 0.235f), Vector2(s * 0.12f, s * 0.03f), s * 0.015f); },
        main);
    paint.Fill(
        [&](Vector2 p) { return Box(p, Vector2(s * 0.5f, s * 0.14f), Vector2(s * 0.21f, s * 0.065f), s * 0.03f); },
        dark);
    // A hard split at the middle, with the right half in shade.
    paint.Fill(bowl, [&](Vector2 p) { return p.x > s * 0.5f ? engine::Lerp(main, dark, 0.35f) : main; });
    paint.Fill(
        [&](Vector2 p) { return Box(p, Vector2(s * 0.5f, s * 0.86f), Vector2(s * 0.28f, s * 0.025f), s * 0.012f); },
        light);
    paint.Fill(
        [&](Vector2 p) {
            // The highlight is limited to the bowl, so it cannot spill over its curved edge.
            return std::max(bowl(p), Ellipse(p, Vector2(s * 0.35f, s * 0.66f), Vector2(s * 0.045f, s * 0.14f)));
        },
        Color(1, 1, 1, 0.45f));
    Vector2 star[10];
    Star(star, Vector2(s * 0.52f, s * 0.66f), s * 0.1f, s * 0.042f);
    paint.Fill([&](Vector2 p) { return Polygon(p, star, 10); }, light);
    return paint.Finish();
}

PictureBitmap DrawRays(const PictureData& picture) {
    const int size = std::max(16, std::min(picture.Width, picture.Height));
    const float s = static_cast<float>(size);
    Painter paint(size, size);
    const Color ray = ColorAt(picture, 0, Color::White());
    const int rays = 12;
    const Vector2 c(s * 0.5f);
    paint.Fill(
        [&](Vector2 p) {
            Vector2 d = p - c;
            float r = glm::length(d);
            // A positive distance ends the rays at the circle that fits the square.
            if (r > s * 0.5f) return 1.f;
            // Distance to the nearest ray edge, in pixels along the circle.
            float a = std::atan2(d.y, d.x) / (2 * engine::Mathf::PI) * rays;
            // Twelve steps make a turn, so each is 30 degrees: f from 0.25 to 0.75 is the ray and
            // the rest the gap. An angle of 15 degrees gives f = 0.5, the middle of a ray; 0
            // degrees is the middle of a gap.
            float f = a - std::floor(a);  // 0..1 within one ray and one gap
            float edge = std::min(std::abs(f - 0.25f), std::abs(f - 0.75f));
            float inside = (f > 0.25f && f < 0.75f) ? -1.f : 1.f;
            // One step is 2 PI r / 12 pixels long at radius r, and scaling by it keeps the edges
            // equally sharp along the ray. At r = 60 a step is 31.4 pixels, so the middle of a ray
            // is at about -7.9.
            return inside * edge * (2 * engine::Mathf::PI * r / rays);
        },
        [&](Vector2 p) {
            float r = glm::length(p - c) / (s * 0.5f);
            // Full strength out to r = 0.375, then fading to nothing at the rim.
            return ray.WithAlpha(ray.a * engine::Mathf::Clamp01((1 - r) * 1.6f));
        });
    paint.Fill([&](Vector2 p) { return Circle(p, c, s * 0.2f); },
               [&](Vector2 p) {
                   // A glow over the centre, where the ray edges run together; it fades from 60%
                   // of the ray's alpha to zero.
                   float r = glm::length(p - c) / (s * 0.2f);
                   return ray.WithAlpha(ray.a * 0.6f * engine::Mathf::Clamp01(1 - r));
               });
    return paint.Finish();
}

PictureBitmap DrawFrame(const PictureData& picture) {
    const int size = std::max(24, std::min(picture.Width, picture.Height));
    const float s = static_cast<float>(size);
    Painter paint(size, size);
    const Color ring = ColorAt(picture, 0, Color::White());
    const float radius = s * 0.3f, thickness = s * 0.1f;
    auto outer = [&](Vector2 p) { return Box(p, Vector2(s * 0.5f), Vector2(s * 0.5f - 1), radius); };
    // Keeps the points whose distance to the outline lies between -thickness and 0. With a
    // thickness of 10, -4 gives max(-4, -6) = -4 and is painted, while -15 gives max(-15, 5) = 5
    // and stays clear.
    paint.Fill([&](Vector2 p) { return std::max(outer(p), -(outer(p) + thickness)); }, ring);
    // A lighter inner line so the ring reads on its own colour.
    paint.Fill([&](Vector2 p) { return std::abs(outer(p) + thickness) - s * 0.012f; }, Color(1, 1, 1, 0.7f));
    // Wide enough to hold a whole rounded corner, so slicing the sprite there leaves the corners
    // out of the stretched part. A side of 64 gives 19.2 + 2, rounded up to 22; the smallest side,
    // 24, gives 10 and leaves 4 pixels between the borders.
    const float border = std::ceil(radius + 2);
    return paint.Finish(engine::Vector4(border));
}

PictureBitmap DrawCoin(const PictureData& picture) {
    const int size = std::max(16, std::min(picture.Width, picture.Height));
    const float s = static_cast<float>(size);
    Painter paint(size, size);
    const Vector2 c(s * 0.5f);
    const Color face = ColorAt(picture, 0, Hex("#FFC83A"));
    const Color rim = Shade(face, 0.8f);
    const Color edge = Shade(face, 0.62f);
    // Three discs from back to front, each smaller and the upper two moved up a little, so more of
    // the dark edge shows at the bottom and the coin looks thick.
    paint.Fill([&](Vector2 p) { return Circle(p, c, s * 0.48f); }, edge);
    paint.Fill([&](Vector2 p) { return Circle(p, c + Vector2(0, s * 0.015f), s * 0.455f); }, rim);
    paint.Fill([&](Vector2 p) { return Circle(p, c + Vector2(0, s * 0.02f), s * 0.37f); },
               [&](Vector2 p) {
                   // The face starts to lighten at 0.2 s and is almost at its lightest by its top
                   // edge.
                   return engine::Lerp(face, engine::Lerp(face, Color::White(), 0.45f),
                                       engine::Mathf::Clamp01((p.y / s - 0.2f) * 1.4f));
               });
    Vector2 star[10];
    Star(star, c + Vector2(0, s * 0.015f), s * 0.22f, s * 0.095f);
    paint.Fill([&](Vector2 p) { return Polygon(p, star, 10); }, rim);
    // The array can be reused because the Fill before has already painted from it. This smaller,
    // lighter star sits 0.015 s above the first, which is left showing as its shadow.
    Star(star, c + Vector2(0, s * 0.03f), s * 0.2f, s * 0.085f);
    paint.Fill([&](Vector2 p) { return Polygon(p, star, 10); }, engine::Lerp(face, Color::White(), 0.55f));
    // A glint on the rim, up and to the left: a negative angle turns counter-clockwise from
    // straight up.
    paint.Fill([&](Vector2 p) { return Arc(p, c, s * 0.41f, s * 0.018f, -0.75f, 0.5f); }, Color(1, 1, 1, 0.75f));
    return paint.Finish();
}

// Writes the bytes itself instead of using Painter, so the measuring flag has no effect here.
PictureBitmap DrawGradient(const PictureData& picture) {
    PictureBitmap out;
    out.width = picture.Width;
    out.height = picture.Height;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    const size_t stops = std::max<size_t>(1, picture.Colors.size());
    // A 4 x 4 ordered dither of less than one step of 8 bits: the rounding turns into a fine
    // pattern instead of steps.
    static constexpr float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int y = 0; y < out.height; ++y) {
        // Colour 0 belongs to the bottom row's end. With three stops t runs between 0 and 2, and t
        // = 1.25 mixes a quarter of colour 2 into colour 1. A single stop gives t = 0 and a flat
        // colour.
        const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(out.height) * static_cast<float>(stops - 1);
        const size_t low = std::min(static_cast<size_t>(t), stops - 1);
        const size_t high = std::min(low + 1, stops - 1);
        const Color c = engine::Lerp(ColorAt(picture, low, Color::White()), ColorAt(picture, high, Color::White()),
                                     t - static_cast<float>(low));
        for (int x = 0; x < out.width; ++x) {
            // Runs from -0.47 to +0.47 and averages zero, so the overall brightness does not
            // shift. A channel at 100.3 becomes 101 in the five cells with values of 11 and up,
            // and 100 in the other eleven.
            const float offset = (kBayer[y % 4][x % 4] + 0.5f) / 16.f - 0.5f;
            uint8_t* px = &out.rgba[(static_cast<size_t>(y) * out.width + x) * 4];
            const float channels[4] = {c.r, c.g, c.b, c.a};
            // A channel that is already whole comes out unchanged in each cell: 255 + 0.97 floors
            // to 255 and 0 + 0.03 to 0. An opaque gradient so keeps alpha 255 throughout, which
            // Acquire's test for opaqueness relies on.
            for (int k = 0; k < 4; ++k)
                px[k] = static_cast<uint8_t>(
                    std::clamp(std::floor(engine::Mathf::Clamp01(channels[k]) * 255.f + 0.5f + offset), 0.f, 255.f));
        }
    }
    return out;
}

}  // namespace

PictureBitmap DrawPicture(const PictureData& picture) {
    // The drawings divide by the size and allocate from it, so they get a copy held to 4 to 1024 a
    // side; the caller's data is unchanged.
    PictureData safe = picture;
    safe.Width = std::clamp(picture.Width, 4, 1024);
    safe.Height = std::clamp(picture.Height, 4, 1024);
    // Each known kind returns from here. A number without a case, which loaded data may hold,
    // falls through to the error and is drawn as stripes.
    switch (static_cast<PictureKind>(safe.Kind)) {
        case PictureKind::Stripes: return DrawStripes(safe);
        case PictureKind::HappyFace: return DrawHappyFace(safe);
        case PictureKind::SadFace: return DrawSadFace(safe);
        case PictureKind::Cup: return DrawCup(safe);
        case PictureKind::Rays: return DrawRays(safe);
        case PictureKind::Frame: return DrawFrame(safe);
        case PictureKind::Coin: return DrawCoin(safe);
        case PictureKind::Gradient: return DrawGradient(safe);
    }
    engine::Debug::LogError("[ProceduralPicture] unknown picture kind " + std::to_string(safe.Kind) +
                            "; drawn as stripes");
    safe.Kind = static_cast<int>(PictureKind::Stripes);
    return DrawStripes(safe);
}

namespace {

// One entry for each distinct key; `users` counts the Acquire calls not yet matched by a Release.
struct TextureEntry {
    std::string key;
    engine::Sprite sprite;
    int users = 0;
};

std::vector<std::unique_ptr<TextureEntry>>& Entries() {
    // Allocated once and never deleted, so a Release that comes during program exit still finds
    // the list alive.
    static auto* entries = new std::vector<std::unique_ptr<TextureEntry>>();
    return *entries;
}

}  // namespace

// Each call adds one user and must be paired with one Release, including when the texture already
// existed.
engine::Sprite PictureTextures::Acquire(const PictureData& picture) {
    std::string key = picture.Key();
    auto& entries = Entries();
    for (auto& entry : entries)
        if (entry->key == key) {
            ++entry->users;
            return entry->sprite;
        }
    // Headless, the texture only stands for the picture (its size and border); nothing draws it.
    // A gradient is still worked out: it is cheap, and whether it is opaque (whether it covers
    // what lies below) depends on its pixels. Every painted shape has clear pixels at its edge.
    const engine::Application* app = engine::Application::Current();
    s_measureOnly = app && app->Config().mode == engine::AppMode::Headless &&
                    static_cast<PictureKind>(picture.Kind) != PictureKind::Gradient;
    PictureBitmap bitmap = DrawPicture(picture);
    // Cleared at once, so the flag holds for this one drawing and a direct call to DrawPicture
    // afterwards gets its pixels.
    s_measureOnly = false;
    auto entry = std::make_unique<TextureEntry>();
    entry->key = std::move(key);
    uint32_t texture = engine::UiSystem::Instance().TextureProvider().CreateTexture(
        engine::TextureFormat::Rgba8, bitmap.width, bitmap.height, bitmap.rgba.empty() ? nullptr : bitmap.rgba.data());
    entry->sprite = engine::Sprite::FromTexture(texture, Vector2(bitmap.width, bitmap.height),
                                                engine::Vector4(0, 0, 1, 1), bitmap.border);
    // Assumed opaque if there are pixels, until the first alpha below 255 is met. A measured
    // picture has no pixels and so counts as not opaque.
    entry->sprite.opaque = !bitmap.rgba.empty();
    for (size_t i = 3; i < bitmap.rgba.size(); i += 4)
        if (bitmap.rgba[i] != 255) {
            entry->sprite.opaque = false;
            break;
        }
    entry->users = 1;
    entries.push_back(std::move(entry));
    return entries.back()->sprite;
}

// Finds the entry by its texture, not its key, so the picture's data may have changed since
// Acquire. An empty sprite or an unknown texture is ignored.
void PictureTextures::Release(const engine::Sprite& sprite) {
    if (sprite.texture == 0) return;
    auto& entries = Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->sprite.texture != sprite.texture) continue;
        if (--entries[i]->users > 0) return;
        engine::UiSystem::Instance().TextureProvider().DestroyTexture(sprite.texture);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

// Counts textures, not users: three images with the same picture count as one.
int PictureTextures::LiveCount() { return static_cast<int>(Entries().size()); }

void ProceduralImage::Fields(engine::FieldVisitor& visitor) { visitor.Visit("_picture", _picture); }

// Before Awake there is no texture yet, so the picture is just stored and Awake acquires it;
// afterwards the change shows at once.
void ProceduralImage::SetPicture(const PictureData& picture) {
    _picture = picture;
    if (_sprite.texture) Apply();
}

void ProceduralImage::Awake() { Apply(); }

void ProceduralImage::Apply() {
    engine::Sprite previous = _sprite;
    // Acquired before the old one is released: if the picture is unchanged, its users go from 1 to
    // 2 and back, where the other order would destroy the texture and draw it again.
    _sprite = PictureTextures::Acquire(_picture);
    PictureTextures::Release(previous);
    if (auto* image = GetGameObject().GetComponent<engine::Image>()) image->SetSprite(_sprite);
    else
        engine::Debug::LogWarning("[ProceduralImage] \"" + GetGameObject().GetName() +
                                  "\" has no Image to show its picture");
}

void ProceduralImage::OnDestroy() {
    PictureTextures::Release(_sprite);
    // Emptied so that a second release does nothing and a late SetPicture stores the picture
    // without acquiring a texture.
    _sprite = {};
}

}  // namespace crayon
