#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/mathf.h"
#include "engine/render/draw_list_2d.h"
#include "engine/render/texture.h"

namespace engine {

class Camera;
class Font;
class Material;
class MeshRenderer;

// Counts of the last drawn frame.
struct DrawStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshes = 0;
    int particles = 0;
};

// The passes of a drawn frame, in the order they run.
// UiBuild is the UI's draw lists being filled (the frame's own thread alone).
enum class DrawPass { UiBuild, Clear, Opaque, Sky, Transparent, Billboards, Ui, Present, Count };
const char* DrawPassName(DrawPass pass);

// CPU seconds of the whole process (the driver's and the rasteriser's threads included) spent
// in each pass of the last frame, when pass timing is on. Timing finishes the GL's work at the
// end of every pass, so it serialises the frame: for finding where a frame goes, not for
// timing it.
struct PassTimes {
    double seconds[static_cast<int>(DrawPass::Count)] = {};
};

// The OpenGL ES 3.0 backend. Exists only while a GL context is current (never headless).
// A frame: the main camera's view (sky, opaque meshes, transparent meshes, trails, particles,
// 3D labels), then the UI layer's draw lists, at the screen's drawing resolution; when that is
// smaller than the window the picture is scaled up to the window at the end.
class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    static GlRenderer* Current();

    // Compiles the shaders; false with Error() set when the context cannot run them.
    bool Initialize();
    const std::string& Error() const { return _error; }

    // Draws the whole frame into the window's framebuffer of the given size.
    void DrawFrame(int windowWidth, int windowHeight);
    // Draws a draw list in screen pixels into the bound framebuffer (UI; also for tools).
    void DrawList(const DrawList2D& list, int targetWidth, int targetHeight);

    // Ends a frame whose swap does not wait for anything (offscreen): fences the frame just
    // submitted, starts its work, and waits for the previous frame's fence, so at most one frame
    // is in flight. Without it the driver queues frame after frame and its memory climbs.
    void ThrottleFrame();
    // Waits until every drawing command given so far has been carried out.
    void Finish();

    // The window framebuffer as RGBA rows from the top, after DrawFrame (before the swap).
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
    const DrawStats& Stats() const { return _stats; }
    // Pass timing (see PassTimes); off unless asked for.
    void SetPassTiming(bool on) { _passTiming = on; }
    const PassTimes& LastPassTimes() const { return _passTimes; }
    const char* GlRendererName() const;

private:
    struct FrameView;
    // The passes of a frame, in order.
    void BindTarget(int width, int height, bool scaled);
    // Opaque meshes, the sky (null: none) where they left the far plane, transparent meshes.
    void DrawMeshes(const FrameView& view, const Material* sky);
    void DrawMesh(const MeshRenderer& renderer);
    void DrawSky(const Material& sky, const FrameView& view);
    // The screen rows (from the bottom) the sky can show in: from the first to the last that
    // no sky occluder covers from side to side. False when there is none.
    bool SkyRows(const FrameView& view, int& first, int& last);
    // Trails, particles and 3D labels, batched into the sprite stream.
    void DrawBillboards(const FrameView& view);
    void DrawTrails(const FrameView& view);
    void DrawParticles(const FrameView& view);
    void DrawLabels(const FrameView& view);
    void FlushSprites(uint32_t texture, bool alphaTexture);
    // Scales the drawn picture up to the window when it was drawn smaller.
    void Present(int width, int height, int windowWidth, int windowHeight, bool scaled);
    // With pass timing on: finishes the GL's work and books the CPU time since the last mark
    // to the pass.
    void MarkPass(DrawPass pass);

    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::string _error;
    DrawStats _stats;
    bool _passTiming = false;
    PassTimes _passTimes;
    double _passStart = 0;
};

// PNG of RGBA rows from the top; false (and a logged error) when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace engine
