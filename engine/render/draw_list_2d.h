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
    Vector4 clipRect{0};        // x, y, width, height in pixels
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
        Vector2 c[4] = {{rect.x, rect.y}, {rect.x + rect.z, rect.y}, {rect.x + rect.z, rect.y + rect.w}, {rect.x, rect.y + rect.w}};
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

private:
    // Starts or extends the current command; returns the index of the first new vertex.
    uint32_t Begin(uint32_t /*vertexCount*/, uint32_t indexCount) {
        bool clip = !_clipStack.empty();
        Vector4 rect = clip ? _clipStack.back() : Vector4(0);
        if (_commands.empty() || _commands.back().texture != _texture || _commands.back().alphaTexture != _alphaTexture ||
            _commands.back().opaque != _opaque || _commands.back().clip != clip || _commands.back().clipRect != rect) {
            _commands.push_back({_texture, _alphaTexture, _opaque, clip, rect, static_cast<uint32_t>(_indices.size()), 0});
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
};

}  // namespace engine
