#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/mathf.h"

namespace engine {

// Screen-space geometry for one frame of UI, built by the UI kit and drawn by the GL backend
// after the scene. Positions are in pixels with the origin at the bottom-left of the screen;
// colours are multiplied with the texture (texture 0 is plain white).
struct UiVertex {
    Vector2 position;
    Vector2 uv;
    Color color;
};

// A run of triangles sharing one texture, one clip rectangle and one blending.
struct DrawCommand2D {
    uint32_t texture = 0;       // a TextureId value; 0 is white
    bool alphaTexture = false;  // single-channel coverage texture (glyphs)
    bool opaque = false;        // every pixel drawn fully opaque: drawn without blending
    bool clip = false;
    Vector4 clipRect{0};  // x, y, width, height in pixels
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class DrawList2D {
public:
    void Clear() {
        _vertices.clear();
        _indices.clear();
        _commands.clear();
        _clipStack.clear();
        _opaque = false;
        _coversScreen = false;
    }

    void SetTexture(uint32_t texture, bool alphaTexture = false) {
        _texture = texture;
        _alphaTexture = alphaTexture;
    }
    // Geometry added from now on paints only fully opaque pixels (so it needs no blending).
    void SetOpaque(bool opaque) { _opaque = opaque; }
    // Whether the list begins with opaque geometry over the whole screen: nothing drawn before
    // the list shows through it, so the backend draws neither the scene nor lower lists. Set by
    // whoever fills the list, after Clear.
    bool CoversScreen() const { return _coversScreen; }
    void SetCoversScreen(bool covers) { _coversScreen = covers; }

    void PushClipRect(const Vector4& rect) { _clipStack.push_back(rect); }
    void PopClipRect() {
        if (!_clipStack.empty()) _clipStack.pop_back();
    }

    // Corners in order bottom-left, bottom-right, top-right, top-left.
    void AddQuad(const Vector2 corners[4], const Vector2 uvs[4], const Color& color) {
        uint32_t base = Begin(4, 6);
        for (int i = 0; i < 4; ++i) _vertices.push_back({corners[i], uvs[i], color});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) _indices.push_back(base + i);
    }
    void AddRect(const Vector4& rect, const Color& color, const Vector4& uvRect = {0, 0, 1, 1}) {
        Vector2 c[4] = {
            {rect.x, rect.y}, {rect.x + rect.z, rect.y}, {rect.x + rect.z, rect.y + rect.w}, {rect.x, rect.y + rect.w}};
        Vector2 uv[4] = {{uvRect.x, uvRect.y}, {uvRect.z, uvRect.y}, {uvRect.z, uvRect.w}, {uvRect.x, uvRect.w}};
        AddQuad(c, uv, color);
    }
    // A triangle fan or list: vertices appended as given, indices relative to them.
    void AddTriangles(const UiVertex* vertices, uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount) {
        uint32_t base = Begin(vertexCount, indexCount);
        _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
        for (uint32_t i = 0; i < indexCount; ++i) _indices.push_back(base + indices[i]);
    }

    // A point in the list between two pieces of geometry.
    struct Mark {
        size_t vertices = 0, indices = 0;
    };
    Mark GetMark() const { return {_vertices.size(), _indices.size()}; }
    // Drops everything added before the mark (when what came after covers it). Allocates
    // nothing.
    void DropBefore(const Mark& mark) {
        if (mark.indices == 0 && mark.vertices == 0) return;
        _vertices.erase(_vertices.begin(), _vertices.begin() + static_cast<std::ptrdiff_t>(mark.vertices));
        _indices.erase(_indices.begin(), _indices.begin() + static_cast<std::ptrdiff_t>(mark.indices));
        for (uint32_t& i : _indices) i -= static_cast<uint32_t>(mark.vertices);
        size_t kept = 0;
        for (DrawCommand2D c : _commands) {
            size_t end = c.firstIndex + c.indexCount;
            if (end <= mark.indices) continue;
            size_t first = std::max<size_t>(c.firstIndex, mark.indices);
            c.firstIndex = static_cast<uint32_t>(first - mark.indices);
            c.indexCount = static_cast<uint32_t>(end - first);
            _commands[kept++] = c;
        }
        _commands.resize(kept);
    }

    const std::vector<UiVertex>& Vertices() const { return _vertices; }
    const std::vector<uint32_t>& Indices() const { return _indices; }
    const std::vector<DrawCommand2D>& Commands() const { return _commands; }

    // Joins commands of the same state (texture, blending, clip) that are apart in the list
    // when nothing drawn between them overlaps the later one: it is drawn with the earlier one,
    // and the picture stays the same. Fewer draw calls; allocates nothing once its buffers have
    // grown.
    void MergeCommands() {
        const size_t n = _commands.size();
        if (n < 3) return;
        _bounds.resize(n);
        _group.resize(n);
        _groupBounds.clear();
        _groupFirst.clear();
        for (size_t i = 0; i < n; ++i) {
            const DrawCommand2D& c = _commands[i];
            Vector2 lo(1e30f), hi(-1e30f);
            for (uint32_t k = c.firstIndex; k < c.firstIndex + c.indexCount; ++k) {
                lo = glm::min(lo, _vertices[_indices[k]].position);
                hi = glm::max(hi, _vertices[_indices[k]].position);
            }
            if (c.clip) {
                lo = glm::max(lo, Vector2(c.clipRect.x, c.clipRect.y));
                hi = glm::min(hi, Vector2(c.clipRect.x + c.clipRect.z, c.clipRect.y + c.clipRect.w));
            }
            _bounds[i] = {lo.x, lo.y, hi.x, hi.y};
            // The latest group of the same state that no later group covers any of.
            size_t target = _groupFirst.size();
            for (size_t g = _groupFirst.size(); g-- > 0;) {
                if (SameState(_commands[_groupFirst[g]], c)) {
                    target = g;
                    break;
                }
                if (Overlap(_groupBounds[g], _bounds[i])) break;
            }
            if (target == _groupFirst.size()) {
                _groupFirst.push_back(i);
                _groupBounds.push_back(_bounds[i]);
            } else {
                Vector4& box = _groupBounds[target];
                box = {std::min(box.x, _bounds[i].x), std::min(box.y, _bounds[i].y), std::max(box.z, _bounds[i].z),
                       std::max(box.w, _bounds[i].w)};
            }
            _group[i] = target;
        }
        if (_groupFirst.size() == n) return;
        _mergedIndices.clear();
        _mergedCommands.clear();
        for (size_t g = 0; g < _groupFirst.size(); ++g) {
            DrawCommand2D merged = _commands[_groupFirst[g]];
            merged.firstIndex = static_cast<uint32_t>(_mergedIndices.size());
            for (size_t i = _groupFirst[g]; i < n; ++i) {
                if (_group[i] != g) continue;
                const DrawCommand2D& c = _commands[i];
                _mergedIndices.insert(_mergedIndices.end(), _indices.begin() + c.firstIndex,
                                      _indices.begin() + c.firstIndex + c.indexCount);
            }
            merged.indexCount = static_cast<uint32_t>(_mergedIndices.size()) - merged.firstIndex;
            _mergedCommands.push_back(merged);
        }
        _indices.swap(_mergedIndices);
        _commands.swap(_mergedCommands);
    }

private:
    static bool SameState(const DrawCommand2D& a, const DrawCommand2D& b) {
        return a.texture == b.texture && a.alphaTexture == b.alphaTexture && a.opaque == b.opaque && a.clip == b.clip &&
               (!a.clip || a.clipRect == b.clipRect);
    }
    // Boxes as (x0, y0, x1, y1); touching edges do not overlap.
    static bool Overlap(const Vector4& a, const Vector4& b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; }

    // Starts or extends the current command; returns the index of the first new vertex.
    uint32_t Begin(uint32_t /*vertexCount*/, uint32_t indexCount) {
        bool clip = !_clipStack.empty();
        Vector4 rect = clip ? _clipStack.back() : Vector4(0);
        if (_commands.empty() || _commands.back().texture != _texture ||
            _commands.back().alphaTexture != _alphaTexture || _commands.back().opaque != _opaque ||
            _commands.back().clip != clip || _commands.back().clipRect != rect) {
            _commands.push_back(
                {_texture, _alphaTexture, _opaque, clip, rect, static_cast<uint32_t>(_indices.size()), 0});
        }
        _commands.back().indexCount += indexCount;
        return static_cast<uint32_t>(_vertices.size());
    }

    std::vector<UiVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<DrawCommand2D> _commands;
    std::vector<Vector4> _clipStack;
    uint32_t _texture = 0;
    bool _alphaTexture = false;
    bool _opaque = false;
    bool _coversScreen = false;
    // MergeCommands' buffers.
    std::vector<Vector4> _bounds;
    std::vector<size_t> _group;
    std::vector<Vector4> _groupBounds;
    std::vector<size_t> _groupFirst;
    std::vector<uint32_t> _mergedIndices;
    std::vector<DrawCommand2D> _mergedCommands;
};

}  // namespace engine
