#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/draw_list_2d.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// Whether a quad of these texture coordinates samples nothing but opaque white texels, with
// linear filtering's neighbours and a texel more on every side: multiplying by such a texture
// changes no colour, so the quad is drawn untextured with the same pixels and the rasteriser
// reads no texture for it (a sliced panel's middle, say). Looked at every time (texture ids are
// reused), so only quads that reach a small patch of texels are looked at.
bool SamplesOnlyWhite(uint32_t texture, const Vector4& uv) {
    if (texture == 0) return false;
    const TextureInfo* info = Textures::Get(TextureId{texture});
    if (!info || info->format != TextureFormat::Rgba8 || info->width <= 0 || info->height <= 0) return false;
    // Texel columns and rows (from the bottom) a sample anywhere in the quad can reach.
    const float w = static_cast<float>(info->width), h = static_cast<float>(info->height);
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(uv.x, uv.z) * w - 0.5f)) - 1);
    const int x1 = std::min(info->width - 1, static_cast<int>(std::floor(std::max(uv.x, uv.z) * w - 0.5f)) + 2);
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(uv.y, uv.w) * h - 0.5f)) - 1);
    const int y1 = std::min(info->height - 1, static_cast<int>(std::floor(std::max(uv.y, uv.w) * h - 0.5f)) + 2);
    constexpr int kMostTexels = 64 * 64;
    if (x0 > x1 || y0 > y1 || (x1 - x0 + 1) * (y1 - y0 + 1) > kMostTexels) return false;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!info->IsOpaqueWhite(x, info->height - 1 - y)) return false;
    return true;
}

}  // namespace

void Image::Fields(FieldVisitor& visitor) {
    Graphic::Fields(visitor);
    std::string shape(SpriteShapeName(_sprite.shape));
    visitor.Visit("sprite", shape);
    // The sprite is replaced only if the visitor changed the name, so a visitor that merely reads
    // leaves the current sprite untouched. An unknown name is logged, and the sprite is still
    // replaced.
    if (shape != SpriteShapeName(_sprite.shape)) {
        SpriteShape parsed = SpriteShape::None;
        if (!ParseSpriteShape(shape, parsed)) Debug::LogError("Image: unknown sprite shape \"" + shape + "\"");
        _sprite = Sprite::FromShape(parsed);
    }
    int type = static_cast<int>(_type), method = static_cast<int>(_fillMethod);
    visitor.Visit("type", type);
    visitor.Visit("fillMethod", method);
    // Clamped to the enum's range, so a stored 7 becomes 2, Filled. The upper bounds must grow
    // with the enums.
    _type = static_cast<ImageType>(std::clamp(type, 0, 2));
    _fillMethod = static_cast<FillMethod>(std::clamp(method, 0, 2));
    visitor.Visit("fillOrigin", _fillOrigin);
    visitor.Visit("fillAmount", _fillAmount);
    visitor.Visit("fillClockwise", _fillClockwise);
    _fillAmount = Mathf::Clamp01(_fillAmount);
    visitor.Visit("pixelsPerUnit", _pixelsPerUnit);
    // AddSliced divides the border by this value, so it must stay positive.
    if (_pixelsPerUnit <= 0) _pixelsPerUnit = 1;
}

// Here r is x, y, width, height, while uv holds two opposite corners. Corners and coordinates
// share one order: bottom-left, bottom-right, top-right, top-left. Each corner is transformed on
// its own, so rotation and scale carry through.
void Image::AddLocalQuad(DrawList2D& list, const Vector4& r, const Vector4& uv, const Color& color) const {
    const Transform& t = GetTransform();
    Vector3 w[4] = {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x + r.z, r.y, 0}),
                    t.TransformPoint({r.x + r.z, r.y + r.w, 0}), t.TransformPoint({r.x, r.y + r.w, 0})};
    Vector2 corners[4] = {{w[0].x, w[0].y}, {w[1].x, w[1].y}, {w[2].x, w[2].y}, {w[3].x, w[3].y}};
    Vector2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
    list.AddQuad(corners, uvs, color);
}

void Image::AddSliced(DrawList2D& list, const Vector4& rect, const Sprite& sprite, const Color& color) const {
    Vector4 border = sprite.border / _pixelsPerUnit;  // left, bottom, right, top in local units
    // Borders wider than the rectangle shrink together so the corners still meet.
    float sx = border.x + border.z > rect.z && border.x + border.z > 0 ? rect.z / (border.x + border.z) : 1.f;
    float sy = border.y + border.w > rect.w && border.y + border.w > 0 ? rect.w / (border.y + border.w) : 1.f;
    float xs[4] = {rect.x, rect.x + border.x * sx, rect.x + rect.z - border.z * sx, rect.x + rect.z};
    float ys[4] = {rect.y, rect.y + border.y * sy, rect.y + rect.w - border.w * sy, rect.y + rect.w};
    const Vector4& uv = sprite.uvRect;
    float du = (uv.z - uv.x) / std::max(1.f, sprite.size.x), dv = (uv.w - uv.y) / std::max(1.f, sprite.size.y);
    float us[4] = {uv.x, uv.x + sprite.border.x * du, uv.z - sprite.border.z * du, uv.z};
    float vs[4] = {uv.y, uv.y + sprite.border.y * dv, uv.w - sprite.border.w * dv, uv.w};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            Vector4 r{xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]};
            if (r.z <= 0 || r.w <= 0) continue;
            const Vector4 cell{us[x], vs[y], us[x + 1], vs[y + 1]};
            // The middle of a panel sprite is often plain white: drawn without the texture.
            list.SetTexture(x == 1 && y == 1 && SamplesOnlyWhite(sprite.texture, cell) ? 0 : sprite.texture);
            AddLocalQuad(list, r, cell, color);
        }
}

void Image::AddFilled(DrawList2D& list, const Vector4& rect, const Vector4& uv, const Color& color) const {
    if (_fillAmount <= 0) return;
    if (_fillMethod != FillMethod::Radial360) {
        int axis = _fillMethod == FillMethod::Horizontal ? 0 : 1;
        Vector4 r = rect, u = uv;
        float size = axis == 0 ? rect.z : rect.w;
        float du = axis == 0 ? uv.z - uv.x : uv.w - uv.y;
        // The near edge moves and the far edge stays: width 200 from x 0 at amount 0.25 starts at
        // x 150, with u starting three quarters along. Any other origin value fills from the left
        // or bottom.
        if (_fillOrigin == 1) {  // from the right (top)
            if (axis == 0) {
                r.x += size * (1 - _fillAmount);
                u.x += du * (1 - _fillAmount);
            } else {
                r.y += size * (1 - _fillAmount);
                u.y += du * (1 - _fillAmount);
            }
        } else {
            if (axis == 0) u.z = uv.x + du * _fillAmount;
            else u.w = uv.y + du * _fillAmount;
        }
        if (axis == 0) r.z = size * _fillAmount;
        else r.w = size * _fillAmount;
        AddLocalQuad(list, r, u, color);
        return;
    }

    // Radial: a fan from the centre over the swept part of the rectangle, with angles taken in
    // the rectangle's own unit square so that 45 degrees reaches a corner.
    const Transform& t = GetTransform();
    constexpr float kTwoPi = 6.28318530718f;
    float originAngle[4] = {-kTwoPi / 4, 0, kTwoPi / 4, kTwoPi / 2};  // bottom, right, top, left
    // SetFillOrigin accepts any integer, so the index is limited here.
    float start = originAngle[std::clamp(_fillOrigin, 0, 3)];
    float sweep = kTwoPi * _fillAmount * (_fillClockwise ? -1.f : 1.f);
    auto square = [](float a) {  // point on the square [-1, 1]^2 in direction a
        float c = std::cos(a), s = std::sin(a);
        // The larger of the two is never zero, since sine and cosine cannot vanish together.
        // Dividing by it pushes the point out to the square's edge; 45 degrees gives (1, 1).
        float m = std::max(std::abs(c), std::abs(s));
        return Vector2(c / m, s / m);
    };
    // Centre, start, up to four corners and the end need at most 7 vertices and 5 triangles, which
    // fit here and in indices. Adding points means checking both sizes.
    UiVertex verts[8];
    uint32_t count = 0;
    auto add = [&](Vector2 q) {
        Vector2 local(rect.x + (q.x + 1) * 0.5f * rect.z, rect.y + (q.y + 1) * 0.5f * rect.w);
        Vector3 w = t.TransformPoint({local.x, local.y, 0});
        Vector2 texcoord(uv.x + (q.x + 1) * 0.5f * (uv.z - uv.x), uv.y + (q.y + 1) * 0.5f * (uv.w - uv.y));
        verts[count++] = {{w.x, w.y}, texcoord, color};
    };
    add({0, 0});
    add(square(start));
    // Corners lie at odd multiples of 45 degrees; add those strictly inside the sweep.
    float dir = sweep < 0 ? -1.f : 1.f;
    float span = std::abs(sweep);
    float firstCorner = kTwoPi / 8;
    // Walk the corners in sweep order.
    float rels[4];
    for (int k = 0; k < 4; ++k) {
        float corner = firstCorner + k * kTwoPi / 4;
        // Angle travelled from the start to this corner. The two added turns keep the fmod
        // argument positive: clockwise from the bottom, the corner at 225 degrees gives -315 + 720
        // = 405, hence 45.
        rels[k] = std::fmod((corner - start) * dir + 2 * kTwoPi, kTwoPi);
    }
    // The fan joins neighbouring vertices, so corners must come in the order the sweep meets them,
    // which depends on origin and direction.
    std::sort(rels, rels + 4);
    for (float rel : rels)
        if (rel > 0 && rel < span) add(square(start + dir * rel));
    add(square(start + sweep));
    uint32_t indices[18];
    uint32_t indexCount = 0;
    // Half a turn clockwise from the bottom passes two corners, so 5 vertices give 3 triangles
    // around the centre.
    for (uint32_t k = 1; k + 1 < count; ++k) {
        indices[indexCount++] = 0;
        indices[indexCount++] = k;
        indices[indexCount++] = k + 1;
    }
    list.AddTriangles(verts, count, indices, indexCount);
}

void Image::Populate(DrawList2D& list, const UiDrawContext& context) {
    RectTransform* rt = GetRectTransform();
    if (!rt) return;
    Color color = FinalColor(context);
    if (color.a <= 0) return;  // fully transparent: nothing to draw (raycasts still hit it)
    Vector4 rect = rt->GetRect();
    ResolvedSprite resolved = _sprite.IsSet() ? UiSystem::Instance().Resolve(_sprite) : ResolvedSprite{};
    Sprite drawn = Sprite::FromTexture(resolved.texture, resolved.size, resolved.uvRect, resolved.border);
    bool clipped = BeginClip(list, context);
    list.SetTexture(drawn.texture);
    list.SetOpaque(IsOpaque(color));
    switch (_type) {
        case ImageType::Simple:
        case ImageType::Sliced:
            if (_type == ImageType::Simple || drawn.border == Vector4(0)) {
                if (SamplesOnlyWhite(drawn.texture, drawn.uvRect)) list.SetTexture(0);
                AddLocalQuad(list, rect, drawn.uvRect, color);
            } else AddSliced(list, rect, drawn, color);
            break;
        case ImageType::Filled: AddFilled(list, rect, drawn.uvRect, color); break;
    }
    list.SetTexture(0);
    list.SetOpaque(false);
    if (clipped) list.PopClipRect();
}

bool Image::OpaqueScreenRect(const UiDrawContext& context, Vector4& screenRect) const {
    if (_type == ImageType::Filled || !IsOpaque(FinalColor(context))) return false;
    RectTransform* rt = GetRectTransform();
    if (!rt) return false;
    const Vector4 r = rt->GetRect();
    const Transform& t = GetTransform();
    const Vector3 corners[4] = {t.TransformPoint({r.x, r.y, 0}), t.TransformPoint({r.x + r.z, r.y, 0}),
                                t.TransformPoint({r.x + r.z, r.y + r.w, 0}), t.TransformPoint({r.x, r.y + r.w, 0})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vector3& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    // Axis-aligned: every corner sits on a side of the bounds in both directions (a turned
    // quad leaves gaps at the corners of its bounds).
    constexpr float kEpsilon = 0.01f;
    auto onSide = [&](float v, float lo, float hi) {
        return std::abs(v - lo) < kEpsilon || std::abs(v - hi) < kEpsilon;
    };
    for (const Vector3& c : corners)
        if (!onSide(c.x, x0, x1) || !onSide(c.y, y0, y1)) return false;
    if (context.clip && IsMaskable()) {
        const Vector4& c = context.clipRect;
        x0 = std::max(x0, c.x), x1 = std::min(x1, c.x + c.z);
        y0 = std::max(y0, c.y), y1 = std::min(y1, c.y + c.w);
    }
    if (x1 <= x0 || y1 <= y0) return false;
    screenRect = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

}  // namespace engine
