/*
 * Draws a frame with OpenGL ES 3: the scene as the main camera sees it, then the 2D UI lists on
 * top, into the window or into an offscreen target stretched to it. DrawFrame runs the passes in a
 * fixed order, and later passes rely on GL state that earlier ones set. Meshes and textures reach
 * GL when first drawn, and again when their version number differs from the uploaded one.
 * Initialize must succeed, with the context current, before anything is drawn. It also installs
 * the hooks through which meshes and textures release or read back their GL copies.
 */
#include "engine/render/gl_renderer.h"

#include <GLES3/gl3.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_world.h"
#include "engine/render/screen.h"
#include "engine/render/text_label.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/ui_layer.h"

namespace engine {

RenderSettings::State RenderSettings::s;

namespace {

// Set near the end of Initialize and cleared by the destructor; the hooks test it before they
// touch GL.
GlRenderer* g_renderer = nullptr;
uint32_t g_generation = 0;  // bumped per context, so GL names from an old context are not reused

// Mesh shaders, one program per variant (the #defines put before them), so that no fragment
// pays for what its surface does not use: on a software rasteriser every instruction of the
// fragment shader runs for every pixel. Lighting is diffuse only (a directional light and the
// ambient colour), so it is worked out per vertex; the fragment shader only colours. A fragment
// shader reads no uniform: on a software rasteriser a uniform read there costs in every pixel
// (a full-screen ground took 4.1 ms of CPU with its two colours as uniforms, 2.6 ms with them
// as flat varyings), so what is the same over a draw comes from the vertex shader, flat.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uColor;
uniform float uLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
#ifdef CHECKER
// A ground is one flat face: its light and colour are the same all over it, so they are not
// interpolated across it; its two squares' colours are worked out here, once per vertex.
flat out vec4 vColor;
flat out vec4 vOtherColor;
uniform vec3 uChecker;  // origin x, z; squares per world unit
uniform vec4 uCheckerColor;
#else
out vec4 vColor;
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef RAINBOW
uniform float uTime;
uniform vec3 uRainbow;
out float vHeight;
flat out vec3 vRainbow;  // the hue's offset at this time, its change per unit of height, saturation
#endif
#ifdef CHECKER
out vec2 vGround;
#endif
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    float nl = max(dot(normalize(uNormalMat * aNormal), -uLightDir), 0.0);
    vec3 light = mix(vec3(1.0), uAmbient + uLightColor * nl, uLit);
#ifdef CHECKER
    // The square's colour is picked per pixel, from the ground position in pairs of squares.
    vec4 lit = vec4(aColor.rgb * light, aColor.a);
    vColor = lit * uColor;
    vOtherColor = lit * uCheckerColor;
    vGround = (w.xz - uChecker.xy) * (uChecker.z * 0.5);
#else
    vColor = vec4(uColor.rgb * aColor.rgb * light, uColor.a * aColor.a);
#endif
#ifdef TEXTURED
    vUv = aUv;
#endif
#ifdef RAINBOW
    vHeight = w.y;
    vRainbow = vec3(uTime * uRainbow.x, uRainbow.y, uRainbow.z);
#endif
    gl_Position = uViewProj * w;
})";

// The inputs must match kMeshVs under the same #defines, the flat qualifier included. Hue at
// saturation 1 and h 0: k is (5, 3, 1), min(k, 4 - k) is (-1, 1, 1), clamped to (0, 1, 1), so the
// result is (1, 0, 0), red. Checker: vGround (0.25, 0.25) gives a positive product and keeps the
// first colour, (0.75, 0.25) a negative one and takes the other.
const char* kMeshFs = R"(
precision highp float;
#ifdef CHECKER
flat in vec4 vColor;
flat in vec4 vOtherColor;
#else
in vec4 vColor;
#endif
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
#ifdef CHECKER
in vec2 vGround;
#endif
#ifdef RAINBOW
in float vHeight;
flat in vec3 vRainbow;
vec3 Hue(float h, float s) {
    vec3 k = mod(vec3(5.0, 3.0, 1.0) + h * 6.0, 6.0);
    return 1.0 - s * clamp(min(k, 4.0 - k), 0.0, 1.0);
}
#endif
out vec4 outColor;
void main() {
    vec4 c = vColor;
#ifdef TEXTURED
    c *= texture(uTex, vUv);
#endif
#ifdef RAINBOW
    c.rgb *= Hue(fract(vRainbow.x + vHeight * vRainbow.y), vRainbow.z);
#endif
#ifdef CHECKER
    // Within a pair of squares each way, the two halves on the diagonal are the same colour.
    vec2 half_ = fract(vGround) - 0.5;
    c = half_.x * half_.y >= 0.0 ? c : vOtherColor;
#endif
    outColor = c;
})";

// The sky: one triangle over the whole target with the gradient in its vertex colours (row 0
// the bottom colour, the top row the top colour), so a pixel costs only the interpolation.
const char* kSkyVs = R"(#version 300 es
uniform vec4 uTop;
uniform vec4 uBottom;
uniform float uHeight;
out vec4 vColor;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    float row = p.y * uHeight;  // the window row of the vertex (0 .. 2 * height)
    vColor = mix(uBottom, uTop, (row - 0.5) / max(uHeight - 1.0, 1.0));
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
})";

const char* kSkyFs = R"(#version 300 es
precision highp float;
in vec4 vColor;
out vec4 outColor;
void main() {
    outColor = vColor;
})";

// Sprites and UI: a flat colour, or a colour times an RGBA or an alpha-only texture.
const char* kSpriteVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
#ifdef TEXTURED
out vec2 vUv;
#endif
out vec4 vColor;
void main() {
#ifdef TEXTURED
    vUv = aUv;
#endif
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
})";

// ALPHA_TEXTURE is tested first because its variant defines TEXTURED as well, which it needs for
// vUv and uTex. Its texture has one channel, read from red, that scales only the alpha.
const char* kSpriteFs = R"(
precision mediump float;
in vec4 vColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
out vec4 outColor;
void main() {
#if defined(ALPHA_TEXTURE)
    outColor = vec4(vColor.rgb, vColor.a * texture(uTex, vUv).r);
#elif defined(TEXTURED)
    outColor = vColor * texture(uTex, vUv);
#else
    outColor = vColor;
#endif
})";

// The field sizes and offsets must agree with the sprite stream set up in Initialize: three, two
// and four floats at locations 0, 1 and 2.
struct SpriteVertex {
    Vector3 position;
    Vector2 uv;
    Color color;
};

// header: the #version line and the variant's #defines, put before src (null: src has them).
GLuint Compile(GLenum type, const char* header, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* sources[] = {header, src};
    // GLSL wants the #version line before everything else, so the header goes in as the first of
    // two strings and the source needs no copying.
    if (header) glShaderSource(s, 2, sources, nullptr);
    else glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    // 0 is the sign of failure for the callers, as GL gives no shader that name.
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns 0 with error filled when a stage or the link fails, and leaves no GL objects behind. The
// fragment shader is not compiled after a failed vertex shader, so error keeps the first message.
GLuint Link(const char* vs, const char* fs, std::string& error, const char* header = nullptr) {
    GLuint v = Compile(GL_VERTEX_SHADER, header, vs, error);
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, header, fs, error) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion; GL frees them together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link failed: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Installed as Mesh::ReleaseGpu. Names from an earlier context are forgotten and not deleted,
// since the same numbers may belong to other objects in the current one.
void ReleaseMesh(Mesh::Gpu& gpu) {
    if (g_renderer && gpu.generation == g_generation) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ibo);
    }
    gpu = {};
}

// The variants of the mesh and sprite programs, with the #defines each is compiled with.
enum MeshVariant { kMeshFlat, kMeshTextured, kMeshRainbow, kMeshRainbowTextured, kMeshChecker, kMeshVariants };
// Indexed by MeshVariant, so the order must follow the enum. Each #define ends with a newline
// because the shader source follows directly.
constexpr const char* kMeshHeaders[kMeshVariants] = {
    "#version 300 es\n",
    "#version 300 es\n#define TEXTURED\n",
    "#version 300 es\n#define RAINBOW\n",
    "#version 300 es\n#define TEXTURED\n#define RAINBOW\n",
    "#version 300 es\n#define CHECKER\n",
};
// The textured variants are linked the first time something is drawn with them: the game's
// meshes have no textures, and each linked program holds about a megabyte of the driver's.
constexpr bool kMeshLinkedWhenDrawn[kMeshVariants] = {false, true, false, true, false};
enum SpriteVariant { kSpriteFlat, kSpriteTextured, kSpriteAlpha, kSpriteVariants };
constexpr const char* kSpriteHeaders[kSpriteVariants] = {
    "#version 300 es\n",
    "#version 300 es\n#define TEXTURED\n",
    "#version 300 es\n#define TEXTURED\n#define ALPHA_TEXTURE\n",
};

// Frustum planes (a, b, c, d with a*x + b*y + c*z + d >= 0 inside) of a view-projection matrix.
struct Frustum {
    // In the order left, right, bottom, top, near, far.
    glm::vec4 planes[6];
    // Each clip-space limit becomes a plane by adding or subtracting matrix rows: x >= -w is (row
    // 3 + row 0) . p >= 0, and x <= w is (row 3 - row 0) . p >= 0.
    explicit Frustum(const glm::mat4& m) {
        for (int i = 0; i < 3; ++i) {
            planes[2 * i] = glm::row(m, 3) + glm::row(m, i);
            planes[2 * i + 1] = glm::row(m, 3) - glm::row(m, i);
        }
        // With unit normals a plane's value is a distance in world units, which Sees can compare
        // with a radius.
        for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
    }
    // A sphere is rejected only when it lies wholly behind one plane: at distance -2 a radius of 3
    // still passes. One near a corner of the view may pass with nothing of it visible, which costs
    // a draw but loses no mesh.
    bool Sees(const Vector3& center, float radius) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), center) + p.w < -radius) return false;
        return true;
    }
};

}  // namespace

// The GL objects the renderer owns and the CPU buffers it reuses from frame to frame. Its methods
// that call GL expect the context to be current.
struct GlRenderer::Impl {
    // An id of 0 means not linked, and the locations are set only by LinkMesh. A uniform that a
    // variant lacks has location -1, which GL ignores on writing, so the shared uniforms can be
    // set without asking for the variant.
    struct MeshProgram {
        GLuint id = 0;
        GLint model, viewProj, normalMat, color, lit, lightDir, lightColor, ambient, time, rainbow, tex, checkerColor,
            checker;
    };
    MeshProgram meshes[kMeshVariants];
    struct SkyProgram {
        GLuint id = 0;
        GLint top, bottom, height;
    } sky;
    struct SpriteProgram {
        GLuint id = 0;
        GLint viewProj, tex;
    };
    SpriteProgram sprites[kSpriteVariants];
    // What Use believes is bound. A glUseProgram made outside Use has to be recorded here, or the
    // next Use may skip a bind that is needed.
    GLuint currentProgram = 0;
    GLuint skyVao = 0;
    GLuint spriteVao = 0, spriteVbo = 0, spriteIbo = 0;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    // Bytes allocated in each buffer, not bytes in use; Upload only ever raises them.
    GLsizeiptr spriteVboSize = 0, spriteIboSize = 0, uiVboSize = 0, uiIboSize = 0;
    // white also serves as the mark for "no texture": Texture returns it for an unknown id, and
    // UseSprite and DrawMesh compare with it to pick an untextured program.
    GLuint white = 0, circle = 0;
    // version is that of the registry's pixels when they were last sent; Texture compares it to
    // see whether this copy is out of date.
    struct GpuTexture {
        GLuint id = 0;
        uint32_t version = 0;
        int width = 0, height = 0;
    };
    std::vector<GpuTexture> textures;  // by TextureId value
    // The offscreen target, made by EnsureFbo the first time the drawing size differs from the
    // window's.
    GLuint fbo = 0, fboColor = 0, fboDepth = 0;
    int fboWidth = 0, fboHeight = 0;
    GLsync previousFrame = nullptr;  // the fence of the last frame still in flight

    // Reused per frame.
    std::vector<SpriteVertex> spriteVertices;
    std::vector<uint32_t> spriteIndices;
    std::vector<GlyphQuad> glyphs;
    struct Drawn {
        const MeshRenderer* renderer;
        int order;
        float distance2;  // squared, from the camera
    };
    std::vector<Drawn> opaque;
    std::vector<Drawn> transparent;
    std::vector<const MeshRenderer*> skyOccluders;  // drawn opaque renderers that hide the sky
    std::vector<glm::vec4> clipA, clipB;            // a polygon being clipped
    std::vector<Vector2> screen;                    // and on the screen, in pixels
    std::vector<uint8_t> rowCovered;                // by screen row from the bottom

    void Use(GLuint program) {
        if (program == currentProgram) return;
        glUseProgram(program);
        currentProgram = program;
    }
    // Links one variant and looks up its uniforms, leaving that program in use. On failure the id
    // stays 0 and error says why.
    bool LinkMesh(int variant, std::string& error) {
        MeshProgram& mp = meshes[variant];
        if (!(mp.id = Link(kMeshVs, kMeshFs, error, kMeshHeaders[variant]))) return false;
        GLuint p = mp.id;
        mp.model = glGetUniformLocation(p, "uModel");
        mp.viewProj = glGetUniformLocation(p, "uViewProj");
        mp.normalMat = glGetUniformLocation(p, "uNormalMat");
        mp.color = glGetUniformLocation(p, "uColor");
        mp.lit = glGetUniformLocation(p, "uLit");
        mp.lightDir = glGetUniformLocation(p, "uLightDir");
        mp.lightColor = glGetUniformLocation(p, "uLightColor");
        mp.ambient = glGetUniformLocation(p, "uAmbient");
        mp.time = glGetUniformLocation(p, "uTime");
        mp.rainbow = glGetUniformLocation(p, "uRainbow");
        mp.tex = glGetUniformLocation(p, "uTex");
        mp.checkerColor = glGetUniformLocation(p, "uCheckerColor");
        mp.checker = glGetUniformLocation(p, "uChecker");
        // The sampler uniform is written to the program in use, so the new one is bound here and
        // recorded in currentProgram.
        glUseProgram(p);
        currentProgram = p;
        glUniform1i(mp.tex, 0);
        return true;
    }
    // The uniforms every mesh program shares in a frame, kept for a program linked mid-frame.
    struct MeshFrame {
        glm::mat4 viewProj{1.f};
        Vector3 lightDir{0.f};
        Vector3 lightColor{0.f};
        Vector3 ambient{0.f};
        float time = 0;
    } meshFrame;
    // Uniform values belong to a program, so each linked variant needs its own copy of the frame's
    // values.
    void SetMeshFrame(const MeshProgram& p) {
        Use(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(meshFrame.viewProj));
        glUniform3f(p.lightDir, meshFrame.lightDir.x, meshFrame.lightDir.y, meshFrame.lightDir.z);
        glUniform3f(p.lightColor, meshFrame.lightColor.x, meshFrame.lightColor.y, meshFrame.lightColor.z);
        glUniform3f(p.ambient, meshFrame.ambient.x, meshFrame.ambient.y, meshFrame.ambient.z);
        glUniform1f(p.time, meshFrame.time);
    }
    // The program of a mesh variant, linked now if it has not been; a variant that cannot be
    // linked draws with its untextured one.
    const MeshProgram& MeshProgramFor(MeshVariant variant) {
        MeshProgram& p = meshes[variant];
        // A variant that is not linked on demand was linked by Initialize, which fails without it.
        if (p.id || !kMeshLinkedWhenDrawn[variant]) return p;
        const MeshVariant fallback = variant == kMeshRainbowTextured ? kMeshRainbow : kMeshFlat;
        // The failure is remembered, so a driver that refuses the program is not asked again, and
        // nothing more is logged, at every textured draw.
        if (meshLinkFailed[variant]) return meshes[fallback];
        std::string error;
        if (!LinkMesh(variant, error)) {
            meshLinkFailed[variant] = true;
            Debug::LogError("[GlRenderer] a textured mesh program could not be made, drawing untextured: " + error);
            return meshes[fallback];
        }
        // The link woke the compiler that Initialize had let go, so it is released again.
        glReleaseShaderCompiler();
        // DrawMeshes handed out the frame's values before this program existed.
        SetMeshFrame(p);
        return p;
    }
    bool meshLinkFailed[kMeshVariants] = {};
    // The sprite program for a texture (white: none), in use, with the matrix set.
    void UseSprite(GLuint texture, bool alphaTexture) {
        // white is tested before alphaTexture, so a command without a texture gets the flat
        // program whatever its flag says. The matrix was set on all the sprite programs
        // beforehand, by DrawBillboards or DrawList.
        const SpriteProgram& p = sprites[texture == white ? kSpriteFlat
                                         : alphaTexture   ? kSpriteAlpha
                                                          : kSpriteTextured];
        Use(p.id);
        if (texture != white) glBindTexture(GL_TEXTURE_2D, texture);
    }
    // Rows turned over on their way to GL, a band at a time: the buffer stays the size of a
    // band, not of the largest texture ever uploaded (a megabyte for a glyph atlas).
    static constexpr size_t kUploadBandBytes = 64 * 1024;
    std::vector<uint8_t> upload;
    // GL rows [first, first + rows) (bottom first) of the bound texture, from the rows of the
    // image stored from the top.
    void UploadRows(const TextureInfo& info, bool alpha, int first, int rows) {
        const size_t row = static_cast<size_t>(info.width) * (alpha ? 1 : 4);
        if (info.pixels.size() < row * static_cast<size_t>(info.height)) return;  // let go: nothing to send
        // At least one row, so that a row longer than a band still goes through, one at a time. An
        // RGBA image 256 wide has rows of 1024 bytes and sends 64 rows a band.
        const int band = static_cast<int>(std::max<size_t>(1, kUploadBandBytes / row));
        if (upload.size() < row * static_cast<size_t>(std::min(band, rows))) upload.resize(row * std::min(band, rows));
        for (int done = 0; done < rows; done += band) {
            const int n = std::min(band, rows - done), y0 = first + done;
            // GL row n comes from image row height - 1 - n: in an image of 100 rows, GL row 0 is
            // image row 99.
            for (int y = 0; y < n; ++y)
                std::memcpy(upload.data() + row * y, info.pixels.data() + row * (info.height - 1 - (y0 + y)), row);
            // The rows are packed without padding, which relies on the caller having set
            // GL_UNPACK_ALIGNMENT to 1; the default of 4 would misread one-channel rows whose
            // width is no multiple of 4.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, info.width, n, alpha ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                            upload.data());
        }
    }

    // Gives the GL name for a registry texture, bringing its copy up to date first: nothing when
    // the versions agree, the changed rows when the size is unchanged and they are known, else the
    // whole image. alpha reports a one-channel texture. An upload leaves the texture bound, but a
    // plain lookup does not bind, so callers bind for themselves.
    GLuint Texture(TextureId id, bool& alpha) {
        alpha = false;
        const TextureInfo* info = Textures::Get(id);
        if (!info) return white;
        alpha = info->format == TextureFormat::Alpha8;
        // Ids index the list directly, so it grows to the highest id drawn so far.
        if (textures.size() <= id.value) textures.resize(id.value + 1);
        GpuTexture& t = textures[id.value];
        if (t.id && t.version == info->version) return t.id;
        // Rows are stored from the top; GL's first row is v = 0, which is the bottom in uv terms.
        int from = 0, to = 0;
        if (t.id && t.width == info->width && t.height == info->height &&
            Textures::RowsChangedSince(*info, t.version, from, to)) {
            // Only the rows changed since this copy was made (new glyphs in the atlas).
            glBindTexture(GL_TEXTURE_2D, t.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // from and to count image rows from the top, to excluded, and are turned over here:
            // rows 10 to 19 of 1024 (from 10, to 20) become GL rows 1004 to 1013.
            UploadRows(*info, alpha, info->height - to, to - from);
            t.version = info->version;
            // Reported only after the rows are with GL, as the registry may let its own pixels go
            // once it knows.
            Textures::Uploaded(id);
            return t.id;
        }
        if (!t.id) glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Storage is made without data, and UploadRows then fills it band by band in GL's row
        // order.
        if (alpha)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, info->width, info->height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
        else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, info->width, info->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        UploadRows(*info, alpha, 0, info->height);
        GLint filter = info->linearFilter ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.version = info->version;
        t.width = info->width;
        t.height = info->height;
        Textures::Uploaded(id);
        return t.id;
    }

    // The pixels of an uploaded texture (rows from the top, in its own format), read back
    // from GL for the registry when its CPU copy was let go.
    bool ReadTexture(TextureId id, std::vector<uint8_t>& out) {
        // OpenGL ES cannot read a texture directly, so it is attached to a temporary framebuffer
        // and read from there.
        const TextureInfo* info = Textures::Get(id);
        if (!info || id.value >= textures.size() || !textures[id.value].id) return false;
        const GpuTexture& t = textures[id.value];
        // The registry describes an image of another size than this copy, so these pixels would
        // not fit it.
        if (t.width != info->width || t.height != info->height) return false;
        // A read-back can come through the hook at a time of the registry's choosing, so the
        // framebuffer bound before is put back at the end.
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.id, 0);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (ok) {
            const size_t w = static_cast<size_t>(t.width), h = static_cast<size_t>(t.height);
            const bool alpha = info->format == TextureFormat::Alpha8;
            // RGBA bytes can be read from any normalised colour buffer, a one-channel one too.
            std::vector<uint8_t> rgba(w * h * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            out.resize(w * h * (alpha ? 1 : 4));
            for (size_t y = 0; y < h; ++y) {
                const uint8_t* from = rgba.data() + y * w * 4;  // GL rows bottom first
                uint8_t* to = out.data() + (h - 1 - y) * w * (alpha ? 1 : 4);
                // A one-channel texture comes back in red, so each fourth byte is kept; RGBA rows
                // are copied whole.
                if (alpha)
                    for (size_t x = 0; x < w; ++x) to[x] = from[x * 4];
                else std::memcpy(to, from, w * 4);
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
        glDeleteFramebuffers(1, &framebuffer);
        return ok;
    }

    // Replaces a stream's contents from the start of its buffers. Capacity at least doubles when
    // it runs out, so a slowly growing stream is seldom reallocated: 1000 bytes that must hold
    // 1100 become 2000.
    void Upload(GLuint vao, GLuint vbo, GLuint ibo, GLsizeiptr& vboSize, GLsizeiptr& iboSize, const void* v,
                GLsizeiptr vBytes, const void* i, GLsizeiptr iBytes) {
        // The vertex array goes first because the index buffer binding is part of it; otherwise
        // ibo would be attached to whichever array was bound before.
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        if (vBytes > vboSize) {
            vboSize = std::max<GLsizeiptr>(vBytes, vboSize * 2);
            glBufferData(GL_ARRAY_BUFFER, vboSize, nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, vBytes, v);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        if (iBytes > iboSize) {
            iboSize = std::max<GLsizeiptr>(iBytes, iboSize * 2);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, iboSize, nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, iBytes, i);
    }

    // Makes the mesh's buffers on its first draw and refills them when its version has moved on.
    // The GL state is kept in the mesh itself, and ReleaseMesh frees it.
    void EnsureMesh(const Mesh& mesh) {
        Mesh::Gpu& gpu = mesh.GpuState();
        // Names made in another context mean nothing in this one, so they are dropped without a
        // delete and made anew below.
        if (gpu.generation != g_generation) gpu = {};
        if (gpu.vao && gpu.version == mesh.Version()) return;
        if (!gpu.vao) {
            glGenVertexArrays(1, &gpu.vao);
            glGenBuffers(1, &gpu.vbo);
            glGenBuffers(1, &gpu.ibo);
            gpu.generation = g_generation;
            // The attribute layout is recorded in the vertex array together with the buffer bound
            // at the time, so it is set up once; refilling keeps the same buffer names. Locations
            // 0 to 3 are those declared in kMeshVs.
            glBindVertexArray(gpu.vao);
            glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, position)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
            glEnableVertexAttribArray(3);
            // The colour is four bytes, normalised so that 255 reaches the shader as 1.0.
            glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        }
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices().size() * sizeof(MeshVertex)),
                     mesh.Vertices().data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(uint32_t)),
                     mesh.Indices().data(), GL_STATIC_DRAW);
        gpu.version = mesh.Version();
    }

    // Makes the target, or gives its renderbuffers new storage when the size changes. It may leave
    // fbo bound, so BindTarget chooses the framebuffer afterwards.
    void EnsureFbo(int w, int h) {
        if (fbo && fboWidth == w && fboHeight == h) return;
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &fboColor);
            glGenRenderbuffers(1, &fboDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, fboColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, fboDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fboColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fboDepth);
        fboWidth = w;
        fboHeight = h;
    }

    // The corners go round the quad, with a at uvMin and c at uvMax, and the two triangles share
    // the edge from a to c. Indices are offset by the vertices already gathered: a second quad
    // uses 4, 5, 6 and 4, 6, 7.
    void AddSpriteQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Vector2& uvMin,
                       const Vector2& uvMax, const Color& color) {
        uint32_t base = static_cast<uint32_t>(spriteVertices.size());
        spriteVertices.push_back({a, {uvMin.x, uvMin.y}, color});
        spriteVertices.push_back({b, {uvMax.x, uvMin.y}, color});
        spriteVertices.push_back({c, {uvMax.x, uvMax.y}, color});
        spriteVertices.push_back({d, {uvMin.x, uvMax.y}, color});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) spriteIndices.push_back(base + i);
    }
};

GlRenderer* GlRenderer::Current() { return g_renderer; }

// Calls no GL, so an object can be made before a context exists; the GL objects come with
// Initialize.
GlRenderer::GlRenderer() : _impl(std::make_unique<Impl>()) {}

// The order matters: released pixels are read back while their textures still exist, then the
// textures go. The hooks are cleared so that later mesh and texture releases do not reach GL.
GlRenderer::~GlRenderer() {
    if (g_renderer != this) return;
    Impl& m = *_impl;
    // GL ignores a delete of name 0, so a variant that was not linked needs no test.
    for (const Impl::MeshProgram& p : m.meshes) glDeleteProgram(p.id);
    glDeleteProgram(m.sky.id);
    for (const Impl::SpriteProgram& p : m.sprites) glDeleteProgram(p.id);
    GLuint vaos[] = {m.skyVao, m.spriteVao, m.uiVao};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {m.spriteVbo, m.spriteIbo, m.uiVbo, m.uiIbo};
    glDeleteBuffers(4, bufs);
    // Textures whose only copy is the GL one get their pixels back first, for a later backend
    // (or anyone reading them) to have.
    for (size_t i = 0; i < m.textures.size(); ++i) {
        const TextureInfo* info = Textures::Get(TextureId{static_cast<uint32_t>(i)});
        std::vector<uint8_t> pixels;
        if (m.textures[i].id && info && info->pixelsReleased &&
            m.ReadTexture(TextureId{static_cast<uint32_t>(i)}, pixels))
            Textures::RestorePixels(TextureId{static_cast<uint32_t>(i)}, std::move(pixels));
    }
    Textures::ReadBack = nullptr;
    for (auto& t : m.textures)
        if (t.id) glDeleteTextures(1, &t.id);
    GLuint builtIn[] = {m.white, m.circle};
    glDeleteTextures(2, builtIn);
    if (m.previousFrame) glDeleteSync(m.previousFrame);
    if (m.fbo) {
        glDeleteFramebuffers(1, &m.fbo);
        GLuint rbs[] = {m.fboColor, m.fboDepth};
        glDeleteRenderbuffers(2, rbs);
    }
    g_renderer = nullptr;
    Mesh::ReleaseGpu = nullptr;
    Textures::OnDestroyed = nullptr;
    // Meshes may still hold names from this context. The new generation makes ReleaseMesh and
    // EnsureMesh discard them.
    ++g_generation;
}

// Stops at the first program that cannot be linked, returning false with the reason in _error.
// g_renderer and the hooks are set only after all the links have succeeded, so a failed renderer
// does not become the current one.
bool GlRenderer::Initialize() {
    Impl& m = *_impl;
    for (int i = 0; i < kMeshVariants; ++i)
        if (!kMeshLinkedWhenDrawn[i] && !m.LinkMesh(i, _error)) return false;
    for (int i = 0; i < kSpriteVariants; ++i) {
        Impl::SpriteProgram& sp = m.sprites[i];
        if (!(sp.id = Link(kSpriteVs, kSpriteFs, _error, kSpriteHeaders[i]))) return false;
        sp.viewProj = glGetUniformLocation(sp.id, "uViewProj");
        sp.tex = glGetUniformLocation(sp.id, "uTex");
        glUseProgram(sp.id);
        glUniform1i(sp.tex, 0);
    }
    if (!(m.sky.id = Link(kSkyVs, kSkyFs, _error))) return false;
    m.sky.top = glGetUniformLocation(m.sky.id, "uTop");
    m.sky.bottom = glGetUniformLocation(m.sky.id, "uBottom");
    m.sky.height = glGetUniformLocation(m.sky.id, "uHeight");
    glUseProgram(0);
    m.currentProgram = 0;
    // Every program the game draws with is linked now: the GLSL compiler's own state (Mesa
    // keeps its library of built-in functions, ~7 MB, while a context may still compile) is
    // let go. A later link builds it again.
    glReleaseShaderCompiler();

    // The sky reads no vertex attributes, and an empty array of its own keeps the other streams'
    // enabled attributes out of its draw.
    glGenVertexArrays(1, &m.skyVao);
    // Sprite and UI streams share the sprite program; UI positions are 2D (z reads as 0).
    auto makeStream = [](GLuint& vao, GLuint& vbo, GLuint& ibo, int posSize, GLsizei stride, size_t uvOffset,
                         size_t colorOffset) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        // The attribute pointers and the index buffer are recorded in this vertex array, so a draw
        // needs only to bind the array again.
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, posSize, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(uvOffset));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(colorOffset));
    };
    makeStream(m.spriteVao, m.spriteVbo, m.spriteIbo, 3, sizeof(SpriteVertex), offsetof(SpriteVertex, uv),
               offsetof(SpriteVertex, color));
    makeStream(m.uiVao, m.uiVbo, m.uiIbo, 2, sizeof(UiVertex), offsetof(UiVertex, uv), offsetof(UiVertex, color));
    // Left unbound, so that a later index buffer binding cannot change the UI stream's array.
    glBindVertexArray(0);

    auto makeTexture = [](GLuint& id, int size, const std::vector<uint8_t>& rgba) {
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    makeTexture(m.white, 1, std::vector<uint8_t>(4, 255));
    constexpr int kCircle = 64;
    std::vector<uint8_t> disc(kCircle * kCircle * 4, 255);
    // A white disc in which only alpha varies: full out to 7/8 of the radius, then falling to 0 at
    // the rim, which softens the edge. Distances are taken at pixel centres; at d = 0.9375 the
    // factor is 0.5 and alpha 127.
    for (int y = 0; y < kCircle; ++y) {
        for (int x = 0; x < kCircle; ++x) {
            float dx = (x + 0.5f) / kCircle * 2 - 1, dy = (y + 0.5f) / kCircle * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            disc[(y * kCircle + x) * 4 + 3] = static_cast<uint8_t>(255 * Mathf::Clamp01((1 - d) * 8));
        }
    }
    makeTexture(m.circle, kCircle, disc);

    // Raised before anything is drawn, so names kept from an earlier context fail the comparison
    // in EnsureMesh.
    ++g_generation;
    g_renderer = this;
    Mesh::ReleaseGpu = &ReleaseMesh;
    // The two texture hooks look up g_renderer when called and hold no pointer to this renderer.
    Textures::ReadBack = [](TextureId id, std::vector<uint8_t>& pixels) {
        return g_renderer && g_renderer->_impl->ReadTexture(id, pixels);
    };
    Textures::OnDestroyed = [](TextureId id) {
        if (!g_renderer) return;
        auto& list = g_renderer->_impl->textures;
        if (id.value < list.size() && list[id.value].id) {
            glDeleteTextures(1, &list[id.value].id);
            // An empty slot makes Texture create a new GL texture should this id be drawn again.
            list[id.value] = {};
        }
    };
    m.upload.reserve(Impl::kUploadBandBytes);
    // Room for 1024 quads, at four vertices and six indices each, before the vectors have to grow.
    m.spriteVertices.reserve(4096);
    m.spriteIndices.reserve(6144);
    m.glyphs.reserve(256);
    return true;
}

const char* GlRenderer::GlRendererName() const { return reinterpret_cast<const char*>(glGetString(GL_RENDERER)); }

// What the main camera sees this frame, shared by the scene's passes.
struct GlRenderer::FrameView {
    glm::mat4 viewProj;
    Vector3 position, right, up;
    int width = 0, height = 0;
};

// The names must stand in the order of DrawPass. The assertion catches a pass added without a
// name, but not two that are swapped; Count itself has no name and must not be passed.
const char* DrawPassName(DrawPass pass) {
    static constexpr const char* kNames[] = {"ui_build",    "clear",      "opaque", "sky",
                                             "transparent", "billboards", "ui",     "present"};
    static_assert(std::size(kNames) == static_cast<size_t>(DrawPass::Count));
    return kNames[static_cast<int>(pass)];
}

namespace {
// Processor time of all the threads of the process, so the workers of a software rasteriser count
// and time spent waiting does not.
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
}  // namespace

// Charges the time since the previous mark to this pass, so each call must come right after the
// work it names. glFinish completes the pass's queued commands first; since that stalls, nothing
// is done unless timing is on. Passes that a frame skips stay at 0.
void GlRenderer::MarkPass(DrawPass pass) {
    if (!_passTiming) return;
    glFinish();
    const double now = ProcessCpuSeconds();
    _passTimes.seconds[static_cast<int>(pass)] += now - _passStart;
    _passStart = now;
}

// Draws one whole frame. The UI callback runs before the screen size and the lists are read, so
// what it changes in them counts in this same frame. The scene is drawn only when no UI list
// covers the screen and there is a main camera.
void GlRenderer::DrawFrame(int windowWidth, int windowHeight) {
    Impl& m = *_impl;
    _stats = {};
    m.currentProgram = 0;  // other GL code (the debug console) may have changed it
    if (_passTiming) {
        _passTimes = {};
        glFinish();
        _passStart = ProcessCpuSeconds();
    }
    UiLayer::BuildingFrame()();
    MarkPass(DrawPass::UiBuild);

    const int width = Screen::Width(), height = Screen::Height();
    // When the drawing size is not the window's, the frame goes to the offscreen target and
    // Present stretches it.
    const bool scaled = width != windowWidth || height != windowHeight;
    BindTarget(width, height, scaled);

    // The topmost UI list that covers the screen hides the scene and every list below it, so
    // none of that is drawn, and nothing needs clearing: the cover paints every pixel.
    const std::vector<UiLayer::Entry>& lists = UiLayer::Lists();
    // Stops one past the topmost covering list, so 0 means that none covers. With four lists and a
    // cover at index 2 it ends at 3, is lowered to 2 below, and lists 2 and 3 are drawn.
    size_t firstList = lists.size();
    while (firstList > 0 && !lists[firstList - 1].list->CoversScreen()) --firstList;
    const bool covered = firstList > 0;
    if (covered) --firstList;

    Camera* cam = covered ? nullptr : Camera::Main();
    const Material* sky = RenderSettings::Skybox().get();
    // A camera that clears to a colour, or no camera at all, means no sky, and the colour buffer
    // is then cleared below.
    if (!(cam && cam->clearFlags == CameraClearFlags::Skybox)) sky = nullptr;
    if (sky) {
        // The sky paints every pixel that nothing opaque covers: clearing the colour first
        // would only be overwritten.
        glClear(GL_DEPTH_BUFFER_BIT);
    } else if (!covered) {
        Color clear = cam ? cam->backgroundColor : Color::Black();
        glClearColor(clear.r, clear.g, clear.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    MarkPass(DrawPass::Clear);

    if (cam) {
        FrameView view;
        view.width = width;
        view.height = height;
        // The aspect ratio is that of the drawing size, not of the window.
        view.viewProj =
            cam->ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height)) * cam->ViewMatrix();
        view.position = cam->GetTransform().GetPosition();
        view.right = cam->GetTransform().Right();
        view.up = cam->GetTransform().Up();
        DrawMeshes(view, sky);
        DrawBillboards(view);
        MarkPass(DrawPass::Billboards);
    }

    // Screen-space layer.
    for (size_t i = firstList; i < lists.size(); ++i) DrawList(*lists[i].list, width, height);
    MarkPass(DrawPass::Ui);

    Present(width, height, windowWidth, windowHeight, scaled);
    MarkPass(DrawPass::Present);
}

void GlRenderer::BindTarget(int width, int height, bool scaled) {
    Impl& m = *_impl;
    if (scaled) m.EnsureFbo(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, scaled ? m.fbo : 0);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor and both write masks, and the debug console or an earlier pass may
    // have changed them.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// An unscaled frame is already in the window's framebuffer and needs no copy. Either way this
// leaves framebuffer 0 and a viewport of the window's size, from which ReadPixels takes its
// dimensions.
void GlRenderer::Present(int width, int height, int windowWidth, int windowHeight, bool scaled) {
    Impl& m = *_impl;
    if (scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ++_stats.drawCalls;
    }
    glViewport(0, 0, windowWidth, windowHeight);
    glBindVertexArray(0);
}

// Sorts the visible meshes into opaque and transparent ones and draws the sky between the two: it
// needs the finished opaque depth to be rejected against, and transparent surfaces have to blend
// over it.
void GlRenderer::DrawMeshes(const FrameView& view, const Material* sky) {
    Impl& m = *_impl;
    glEnable(GL_DEPTH_TEST);
    // The sky is drawn at depth 1, the same as a cleared depth buffer, so equal depths have to
    // pass or it would never show.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    // Meshes wind their front faces clockwise. The sky triangle and the sprite quads do not, so
    // their passes switch culling off.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    Light* light = Light::Main();
    // Without a light in the scene, a white one of intensity 1 shines from the default direction.
    const Vector3 lightDir = light ? Vec::Normalized(light->Direction()) : DefaultLightDirection();
    const Color lightColor = light ? light->color : Color::White();
    const float intensity = light ? light->intensity : 1.f;
    const Color& ambient = RenderSettings::AmbientLight();
    m.meshFrame = {view.viewProj,
                   lightDir,
                   {lightColor.r * intensity, lightColor.g * intensity, lightColor.b * intensity},
                   {ambient.r, ambient.g, ambient.b},
                   static_cast<float>(Time::GameTime())};
    // Textured variants that are not linked yet are skipped; MeshProgramFor gives them these
    // values when it links them.
    for (const Impl::MeshProgram& p : m.meshes)
        if (p.id) m.SetMeshFrame(p);
    glActiveTexture(GL_TEXTURE0);

    // What the camera sees, by its bounds. Opaque meshes draw by their draw order, and within
    // it from near to far, so that what is in front fills the depth buffer first and the
    // fragments it hides are rejected before they are shaded.
    const Frustum frustum(view.viewProj);
    m.opaque.clear();
    m.transparent.clear();
    m.skyOccluders.clear();
    for (const MeshRenderer* r : RenderWorld::Instance().meshRenderers) {
        const Material* mat = r->DrawnMaterial();
        // Nothing to draw: no mesh, no material or no triangles. Sky materials are left to
        // DrawSky.
        if (!r->GetMesh() || !mat || mat->shader == MaterialShader::Sky || r->GetMesh()->Indices().empty()) continue;
        const Mesh::SphereBounds& bounds = r->GetMesh()->BoundingSphere();
        const glm::mat4& model = r->GetTransform().LocalToWorldMatrix();
        const Vector3 center(model * glm::vec4(bounds.center, 1));
        // The longest column of the matrix is the largest scale of the three axes, so the sphere
        // still encloses a mesh scaled unevenly: scales of 1, 3 and 2 multiply the radius by 3.
        // Squared lengths are compared, so one square root is enough.
        const float scale = std::sqrt(std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                                                glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                                                glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))}));
        if (!frustum.Sees(center, bounds.radius * scale)) continue;
        // The squared distance sorts the same as the distance and needs no root.
        const Vector3 toCamera = center - view.position;
        (mat->IsTransparent() ? m.transparent : m.opaque).push_back({r, r->drawOrder, glm::dot(toCamera, toCamera)});
        // Only meshes that passed the frustum test get here. A transparent one lets the sky
        // through, so its outline hides no rows.
        if (!r->skyOutline.empty() && !mat->IsTransparent()) m.skyOccluders.push_back(r);
    }
    std::sort(m.opaque.begin(), m.opaque.end(), [](const Impl::Drawn& a, const Impl::Drawn& b) {
        return a.order != b.order ? a.order < b.order : a.distance2 < b.distance2;
    });
    glDisable(GL_BLEND);
    for (const Impl::Drawn& d : m.opaque) DrawMesh(*d.renderer);
    MarkPass(DrawPass::Opaque);
    if (sky) DrawSky(*sky, view);
    MarkPass(DrawPass::Sky);
    // Outside the test below because DrawBillboards relies on blending being on, even when there
    // are no transparent meshes.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!m.transparent.empty()) {
        // Far to near, so overlapping transparent objects blend in order.
        std::sort(m.transparent.begin(), m.transparent.end(),
                  [](const Impl::Drawn& a, const Impl::Drawn& b) { return a.distance2 > b.distance2; });
        // Depth is still tested, so opaque meshes hide transparent ones, but not written, so
        // transparent ones do not cut each other out.
        glDepthMask(GL_FALSE);
        for (const Impl::Drawn& d : m.transparent) DrawMesh(*d.renderer);
        glDepthMask(GL_TRUE);
    }
    MarkPass(DrawPass::Transparent);
}

// Expects what DrawMeshes has set up: the frame's uniforms, texture unit 0 and the blend state. r
// must have a mesh and a material, which DrawMeshes checked. The uploads come first because they
// change the bindings the draw then sets.
void GlRenderer::DrawMesh(const MeshRenderer& r) {
    Impl& m = *_impl;
    const Mesh& mesh = *r.GetMesh();
    const Material& mat = *r.DrawnMaterial();
    m.EnsureMesh(mesh);
    bool alpha = false;
    const GLuint texture = m.Texture(mat.GetTexture(), alpha);
    const bool textured = texture != m.white;
    // Checker has no textured variant, so a texture on such a material is not sampled.
    const MeshVariant variant = mat.shader == MaterialShader::Checker ? kMeshChecker
                                : mat.shader == MaterialShader::Rainbow
                                    ? (textured ? kMeshRainbowTextured : kMeshRainbow)
                                : textured ? kMeshTextured
                                           : kMeshFlat;
    // May be the untextured fallback; the texture bound below is then simply not read.
    const Impl::MeshProgram& p = m.MeshProgramFor(variant);
    m.Use(p.id);
    const glm::mat4& model = r.GetTransform().LocalToWorldMatrix();
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling:
    // with x scaled by 2, the normal (1, 1, 0) becomes (0.5, 1, 0). The shader restores its
    // length.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
    glUniformMatrix3fv(p.normalMat, 1, GL_FALSE, glm::value_ptr(normal));
    const Color& c = mat.GetColor();
    glUniform4f(p.color, c.r, c.g, c.b, c.a);
    // The shader mixes between plain white and the computed light by this factor, so 0 ignores the
    // lighting.
    glUniform1f(p.lit, mat.shader == MaterialShader::Unlit ? 0.f : 1.f);
    if (mat.shader == MaterialShader::Rainbow)
        glUniform3f(p.rainbow, mat.rainbowSpeed, mat.rainbowSpread, mat.rainbowSaturation);
    if (mat.shader == MaterialShader::Checker) {
        const Color& other = mat.checkerColor;
        glUniform4f(p.checkerColor, other.r, other.g, other.b, other.a);
        // Sent as squares per world unit, with the size held to at least 0.001 so that zero does
        // not divide. A size of 2 gives 0.5; the shader halves that, and the pattern repeats every
        // 4 units.
        glUniform3f(p.checker, mat.checkerOrigin.x, mat.checkerOrigin.y, 1.f / std::max(1e-3f, mat.checkerSize));
    }
    if (textured) glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(mesh.GpuState().vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.Indices().size()), GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
    ++_stats.meshes;
    _stats.triangles += static_cast<int>(mesh.Indices().size() / 3);
}

namespace {

// Sutherland-Hodgman: the part of a clip-space polygon on the inside of one plane (the plane's
// signed distance of a vertex given by `distance`).
template <class Distance>
void ClipPolygon(const std::vector<glm::vec4>& in, std::vector<glm::vec4>& out, Distance distance) {
    // in and out must be different vectors, since out is emptied before in is read.
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        const glm::vec4& a = in[i];
        const glm::vec4& b = in[(i + 1) % in.size()];
        const float da = distance(a), db = distance(b);
        if (da >= 0) out.push_back(a);
        // An edge with its ends on different sides adds the point where it crosses. The fraction
        // is the share of the edge before the plane: da 3 and db -1 give 0.75. Exactly one of the
        // two is negative, so the divisor is not zero.
        if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
}

}  // namespace

// Finds the band of rows, counted from the bottom, that the sky must fill; false when occluders
// hide them all. Rows are trimmed only from the two ends: if rows 0 to 99 of 200 are covered and
// also row 150, the band is 100 to 199. Each skyOutline has to be a convex outline, its corners in
// order, that its mesh really fills.
bool GlRenderer::SkyRows(const FrameView& view, int& first, int& last) {
    Impl& m = *_impl;
    first = 0;
    last = view.height - 1;
    if (m.skyOccluders.empty()) return true;
    // Rows from the bottom (GL's window rows); covered[r] when some occluder spans row r whole.
    m.rowCovered.assign(static_cast<size_t>(view.height), 0);
    const float w = static_cast<float>(view.width), h = static_cast<float>(view.height);
    for (const MeshRenderer* r : m.skyOccluders) {
        const glm::mat4 toClip = view.viewProj * r->GetTransform().LocalToWorldMatrix();
        m.clipA.clear();
        for (const Vector3& corner : r->skyOutline) m.clipA.push_back(toClip * glm::vec4(corner, 1));
        // Only what lies between the near and the far plane is drawn.
        ClipPolygon(m.clipA, m.clipB, [](const glm::vec4& p) { return p.z + p.w; });
        // The second clip writes back into clipA, which the code below reads.
        ClipPolygon(m.clipB, m.clipA, [](const glm::vec4& p) { return p.w - p.z; });
        // Nothing of the outline lies between the near and far planes.
        if (m.clipA.size() < 3) continue;
        m.screen.clear();
        for (const glm::vec4& p : m.clipA) {
            // Dividing by a w near zero would throw the corner far off. The whole occluder is
            // dropped instead, which can only make the sky's band larger.
            if (p.w <= 1e-6f) {
                m.screen.clear();
                break;
            }
            // From -1..1 after the divide to pixels: x / w of 0.5 on a target 800 wide is 600.
            m.screen.push_back({(p.x / p.w * 0.5f + 0.5f) * w, (p.y / p.w * 0.5f + 0.5f) * h});
        }
        if (m.screen.size() < 3) continue;
        float yMin = m.screen[0].y, yMax = m.screen[0].y;
        for (const Vector2& p : m.screen) {
            yMin = std::min(yMin, p.y);
            yMax = std::max(yMax, p.y);
        }
        // A row counts as covered when the polygon spans its centre line a pixel beyond both
        // sides of the screen (a convex polygon's cut by a line is one interval).
        const int rowFrom = std::max(0, static_cast<int>(std::ceil(yMin)));
        // Only rows lying whole between yMin and yMax are tried: 10.3 to 20.8 gives rows 11 to 19.
        const int rowTo = std::min(view.height - 1, static_cast<int>(std::floor(yMax)) - 1);
        for (int row = rowFrom; row <= rowTo; ++row) {
            const float y = static_cast<float>(row) + 0.5f;
            // Starts inside out, so a row that no edge crosses fails the test below.
            float xMin = 1e30f, xMax = -1e30f;
            for (size_t i = 0; i < m.screen.size(); ++i) {
                const Vector2& a = m.screen[i];
                const Vector2& b = m.screen[(i + 1) % m.screen.size()];
                // Only edges with one end above the line and one not above it cross it. A
                // horizontal edge is skipped, so the division by b.y - a.y is not by zero.
                if ((a.y > y) == (b.y > y)) continue;
                const float x = a.x + (b.x - a.x) * ((y - a.y) / (b.y - a.y));
                xMin = std::min(xMin, x);
                xMax = std::max(xMax, x);
            }
            if (xMin <= -1 && xMax >= w + 1) m.rowCovered[static_cast<size_t>(row)] = 1;
        }
    }
    while (first < view.height && m.rowCovered[static_cast<size_t>(first)]) ++first;
    while (last >= first && m.rowCovered[static_cast<size_t>(last)]) --last;
    // With every row covered, first runs up to the height and last stays below it, so this is
    // false.
    return first <= last;
}

void GlRenderer::DrawSky(const Material& sky, const FrameView& view) {
    // Behind everything opaque: at the far plane, depth-tested and not written, the sky shades
    // only the pixels no opaque mesh took (on a software rasteriser each shaded pixel counts).
    // It is drawn only in the rows between the first and the last that no occluder covers
    // whole (its band), so the rows the ground fills are not even depth-tested.
    Impl& m = *_impl;
    int first = 0, last = 0;
    if (!SkyRows(view, first, last)) return;
    const int height = view.height;
    const bool band = first > 0 || last < height - 1;
    if (band) {
        glEnable(GL_SCISSOR_TEST);
        // The box includes both end rows: first 100 and last 149 give a height of 50.
        glScissor(0, first, view.width, last - first + 1);
    }
    glDepthMask(GL_FALSE);
    // The sky triangle winds counter-clockwise, which the mesh passes treat as a back face.
    glDisable(GL_CULL_FACE);
    m.Use(m.sky.id);
    glUniform4f(m.sky.top, sky.topColor.r, sky.topColor.g, sky.topColor.b, 1);
    glUniform4f(m.sky.bottom, sky.bottomColor.r, sky.bottomColor.g, sky.bottomColor.b, 1);
    // The height of the whole target and not of the band, so the gradient stays in place as the
    // band changes.
    glUniform1f(m.sky.height, static_cast<float>(height));
    glBindVertexArray(m.skyVao);
    // The shader makes the corners from the vertex numbers: (-1, -1), (3, -1) and (-1, 3), a
    // triangle that covers the target with one edge running outside its corner.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++_stats.drawCalls;
    // The transparent meshes come next and expect culling and no scissor.
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    if (band) glDisable(GL_SCISSOR_TEST);
}

// Camera-facing geometry: trails, particles, labels. Blended, depth-tested, not written.
void GlRenderer::DrawBillboards(const FrameView& view) {
    Impl& m = *_impl;
    // Quads facing the camera wind counter-clockwise, which the mesh passes would cull, and a
    // label that is not a billboard can be seen from behind.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // Which sprite program a flush uses depends on its texture, so all of them get the matrix.
    // DrawList later puts its own in the same uniform, so it has to be set again in each frame.
    for (const Impl::SpriteProgram& p : m.sprites) {
        m.Use(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProj));
    }
    DrawTrails(view);
    DrawParticles(view);
    DrawLabels(view);
    glDepthMask(GL_TRUE);
}

// Draws the quads gathered so far in one call with one texture, then empties the vectors, which
// keep their capacity for the next batch. Callers must flush before changing texture.
void GlRenderer::FlushSprites(uint32_t texture, bool alphaTexture) {
    Impl& m = *_impl;
    if (m.spriteIndices.empty()) return;
    m.Upload(m.spriteVao, m.spriteVbo, m.spriteIbo, m.spriteVboSize, m.spriteIboSize, m.spriteVertices.data(),
             static_cast<GLsizeiptr>(m.spriteVertices.size() * sizeof(SpriteVertex)), m.spriteIndices.data(),
             static_cast<GLsizeiptr>(m.spriteIndices.size() * sizeof(uint32_t)));
    m.UseSprite(texture, alphaTexture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m.spriteIndices.size()), GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
    _stats.triangles += static_cast<int>(m.spriteIndices.size() / 3);
    m.spriteVertices.clear();
    m.spriteIndices.clear();
}

void GlRenderer::DrawTrails(const FrameView& view) {
    Impl& m = *_impl;
    const float now = static_cast<float>(Time::GameTime());
    for (const TrailRenderer* trail : RenderWorld::Instance().trails) {
        const TrailRenderer::Ribbon& ribbon = trail->BuildRibbon(view.position, now);
        if (ribbon.indices.empty()) continue;
        const uint32_t base = static_cast<uint32_t>(m.spriteVertices.size());
        for (const TrailRenderer::Vertex& v : ribbon.vertices) m.spriteVertices.push_back({v.position, v.uv, v.color});
        // Ribbon indices count from the ribbon's own first vertex, so they are shifted to where
        // its vertices begin in the stream.
        for (uint32_t k : ribbon.indices) m.spriteIndices.push_back(base + k);
        FlushSprites(m.white, false);
    }
}

void GlRenderer::DrawParticles(const FrameView& view) {
    Impl& m = *_impl;
    for (const ParticleSystem* ps : RenderWorld::Instance().particleSystems) {
        if (ps->Particles().empty()) continue;
        const bool local = ps->simulationSpace == ParticleSpace::Local;
        const glm::mat4& toWorld = ps->GetTransform().LocalToWorldMatrix();
        for (const Particle& p : ps->Particles()) {
            // Local particles follow their system's transform; the others are already in world
            // space.
            Vector3 pos = local ? Vector3(toWorld * glm::vec4(p.position, 1)) : p.position;
            float half = p.size * 0.5f;
            float a = p.rotation * Mathf::Deg2Rad;
            // The camera's axes turned by the particle's angle, so the quad spins but keeps facing
            // the camera: at 90 degrees r points along up and u along minus right.
            Vector3 r = (view.right * std::cos(a) + view.up * std::sin(a)) * half;
            Vector3 u = (view.up * std::cos(a) - view.right * std::sin(a)) * half;
            Color c = p.color;
            // Alpha goes from the particle's own to endAlpha times that over its life: with
            // endAlpha 0, half is left at half the lifetime.
            c.a *= Mathf::LerpUnclamped(1, ps->endAlpha, p.age / p.lifetime);
            m.AddSpriteQuad(pos - r - u, pos + r - u, pos + r + u, pos - r + u, {0, 0}, {1, 1}, c);
        }
        _stats.particles += ps->ParticleCount();
        // The particles of a system share one texture, so each system is a single draw call.
        FlushSprites(ps->look == ParticleLook::Circle ? m.circle : m.white, false);
    }
}

// Lays each label out in its own plane, x to the right and y up from its origin, and then places
// the quads in the world along the right and up vectors. Those are the camera's for a billboard
// and the transform's otherwise, both scaled by the transform.
void GlRenderer::DrawLabels(const FrameView& view) {
    Impl& m = *_impl;
    for (const TextLabel* label : RenderWorld::Instance().labels) {
        const std::string& text = label->GetText();
        if (text.empty()) continue;
        const Font* font = label->font ? label->font.get() : Font::Default().get();
        if (!font) continue;
        const Transform& t = label->GetTransform();
        const Vector3 scale = t.GetLossyScale();
        const Vector3 right = (label->billboard ? view.right : t.Right()) * scale.x;
        const Vector3 up = (label->billboard ? view.up : t.Up()) * scale.y;
        const Vector3 origin = t.GetPosition();
        // fontSize is the height of one line; the font's sizes are em squares.
        const float size = label->fontSize / std::max(1e-6f, font->LineHeight(1));
        // Lines stacked downwards, the block centred vertically on the origin.
        const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        const float lineHeight = font->LineHeight(size);
        // Half the block lies above the origin. Three lines of height 1 with an ascent of 0.8 have
        // top 1.5 and baselines at 0.7, -0.3 and -1.3.
        const float top = lines * lineHeight * 0.5f;
        size_t start = 0;
        for (int line = 0; line < lines; ++line) {
            size_t end = text.find('\n', start);
            // A view of the label's own string without the newline. An empty line gives no quads
            // but still takes up its height.
            std::string_view piece(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
            // Measured for each line, so lines of different lengths are aligned one by one.
            float width = font->MeasureWidth(piece, size);
            float x = label->alignment == TextAnchor::Left    ? 0
                      : label->alignment == TextAnchor::Right ? -width
                                                              : -width * 0.5f;
            float baseline = top - line * lineHeight - font->Ascent(size);
            m.glyphs.clear();
            font->LayoutLine(piece, size, {x, baseline}, m.glyphs);
            for (const GlyphQuad& g : m.glyphs) {
                auto at = [&](float gx, float gy) { return origin + right * gx + up * gy; };
                m.AddSpriteQuad(at(g.min.x, g.min.y), at(g.max.x, g.min.y), at(g.max.x, g.max.y), at(g.min.x, g.max.y),
                                g.uvMin, g.uvMax, label->color);
            }
            start = end == std::string::npos ? text.size() : end + 1;
        }
        bool alpha = false;
        // The lines of a label share the font's atlas and go out together. A label of spaces alone
        // has gathered no quads, and the flush then draws nothing.
        GLuint tex = m.Texture(font->Atlas(), alpha);
        FlushSprites(tex, alpha);
    }
}

// Draws one UI list in the order of its commands, without depth. The geometry is uploaded once and
// each command draws a run of its indices. The vertex array bound by Upload stays bound through
// the loop, as Texture and UseSprite change only textures and programs.
void GlRenderer::DrawList(const DrawList2D& list, int targetWidth, int targetHeight) {
    if (list.Commands().empty()) return;
    Impl& m = *_impl;
    // Makes the first Use bind its program whatever was recorded before.
    m.currentProgram = 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    bool blending = true;
    // One unit is one pixel of the target, with the origin at the bottom left and y up, the same
    // as glScissor's coordinates.
    glm::mat4 ortho =
        glm::ortho(0.f, static_cast<float>(targetWidth), 0.f, static_cast<float>(targetHeight), -1.f, 1.f);
    for (const Impl::SpriteProgram& p : m.sprites) {
        m.Use(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(ortho));
    }
    glActiveTexture(GL_TEXTURE0);
    m.Upload(m.uiVao, m.uiVbo, m.uiIbo, m.uiVboSize, m.uiIboSize, list.Vertices().data(),
             static_cast<GLsizeiptr>(list.Vertices().size() * sizeof(UiVertex)), list.Indices().data(),
             static_cast<GLsizeiptr>(list.Indices().size() * sizeof(uint32_t)));
    for (const DrawCommand2D& cmd : list.Commands()) {
        if (cmd.indexCount == 0) continue;
        // clipRect holds x, y, width and height. The corner is rounded down and the size up: x
        // 10.4 and width 20.2 give 10 and 21. A negative size becomes 0, since glScissor refuses
        // it.
        if (cmd.clip) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(std::floor(cmd.clipRect.x)), static_cast<GLint>(std::floor(cmd.clipRect.y)),
                      static_cast<GLsizei>(std::max(0.f, std::ceil(cmd.clipRect.z))),
                      static_cast<GLsizei>(std::max(0.f, std::ceil(cmd.clipRect.w))));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // Opaque runs replace what is under them; blending would only read it back for nothing.
        if (blending == cmd.opaque) {
            // Reached only when the state differs from what the command asks for, so a run of like
            // commands makes no extra GL calls.
            blending = !cmd.opaque;
            if (blending) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
        }
        bool alpha = false;
        GLuint tex = m.Texture(TextureId{cmd.texture}, alpha);
        // Either the texture's format or the command itself can ask for the alpha-only program.
        m.UseSprite(tex, alpha || cmd.alphaTexture);
        // With an index buffer bound, the last argument is an offset in bytes: firstIndex 6
        // becomes 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.firstIndex) * sizeof(uint32_t)));
        ++_stats.drawCalls;
        _stats.triangles += static_cast<int>(cmd.indexCount / 3);
    }
    // A scissor left on would also cut the blit in Present.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Keeps the CPU from running more than about one frame ahead: it puts a fence behind this frame's
// commands and waits for the one of the frame before. The first call has nothing to wait for.
void GlRenderer::ThrottleFrame() {
    Impl& m = *_impl;
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Sends the commands and the new fence off now, so the GPU works on this frame while the CPU
    // waits for the last one.
    glFlush();
    if (m.previousFrame) {
        constexpr GLuint64 kSecond = 1000000000;
        // A frame that takes longer than ten seconds is a hung driver; drawing goes on anyway.
        for (int i = 0; i < 10; ++i) {
            // Waits up to a second at a time. A failed wait ends the loop as well as a finished
            // frame does; only a timeout goes round again.
            GLenum result = glClientWaitSync(m.previousFrame, GL_SYNC_FLUSH_COMMANDS_BIT, kSecond);
            if (result != GL_TIMEOUT_EXPIRED) break;
        }
        glDeleteSync(m.previousFrame);
    }
    // Kept for the next call, which waits on it and deletes it; the destructor deletes the last
    // one.
    m.previousFrame = fence;
}

void GlRenderer::Finish() { glFinish(); }

// Reads the window's framebuffer at the size of the current viewport, which Present leaves at the
// window's size, so call it after DrawFrame and before something else sets the viewport. An empty
// viewport gives false.
bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    width = viewport[2];
    height = viewport[3];
    if (width <= 0 || height <= 0) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * height);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows run from the bottom; images from the top.
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle: of 5 rows, 0 and 4 then 1 and 3 change places,
    // and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + y * row;
        uint8_t* b = rgba.data() + (height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return glGetError() == GL_NO_ERROR;
}

// Expects four bytes a pixel, rows from the top without padding, which is what ReadPixels
// delivers.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    // The size is worked out in size_t, so large dimensions do not overflow an int; a buffer too
    // short for them is refused before stb reads it.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        Debug::LogError("[Screenshot] nothing to write to '" + path + "'");
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Debug::LogError("[Screenshot] cannot write '" + path + "'");
        return false;
    }
    return true;
}

}  // namespace engine
