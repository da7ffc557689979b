#include "engine/gl/GLRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/AssetCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/image/Image.h"
#include "engine/text/Font.h"

namespace eng {
namespace {

// ---- shaders: written once in the ES 3.0 dialect; the desktop dialect swaps the first line ----

const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iUV;
layout(location = 9) in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUV;
out vec4 vColor;
out vec4 vEmission;
out vec4 vLightPos;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 world = m * vec4(aPos, 1.0);
  // The normal through the cofactor matrix: the inverse transpose up to a scale, which the
  // fragment stage normalises away, without a matrix inverse per vertex.
  vec3 c0 = m[0].xyz, c1 = m[1].xyz, c2 = m[2].xyz;
  float handed = sign(dot(c0, cross(c1, c2)));
  vNormal = handed * (cross(c1, c2) * aNormal.x + cross(c2, c0) * aNormal.y + cross(c0, c1) * aNormal.z);
  vWorld = world.xyz;
  vUV = aUV * iUV.xy + iUV.zw;
  vColor = iColor;
  vEmission = iEmission;
  // The shadow map is read a little off the surface along its normal: no acne on lit faces.
  vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0);
  vLightPos = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
  gl_Position = uViewProj * world;
}
)";

// Alpha is tested before any lighting, so a cut-out pixel costs one texture read. Shadow scales
// the direct light alone; ambient and emission stay, so shadowed areas are not black. If three of
// the first four taps and six of the other eight are lit, Sunlit gives 9 / 12 = 0.75, and a
// strength of 0.6 turns that into mix(1, 0.75, 0.6) = 0.85. Points outside the map count as
// sunlit. The depth bias grows from 0.0006 on a surface facing the light to 0.0021 at a grazing
// angle.
const char* kLitFS = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUV;
in vec4 vColor;
in vec4 vEmission;
in vec4 vLightPos;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform int uLit;  // 0 unlit, 1 lit, 2 soft (unlit, fading out towards the silhouette)
uniform float uCutoff;
out vec4 fragColor;
// Percentage-closer filtering over a Poisson disc of 12 taps, each a bilinear comparison: the
// shadow's edge is a soft ramp about three texels wide. Four taps spread around the disc come
// first; where they agree the point is wholly lit or wholly shadowed and the other eight would
// agree too, so only points near an edge pay for all twelve.
const vec2 kDisc[12] = vec2[12](vec2(-0.840, -0.074), vec2(0.962, -0.195), vec2(0.519, 0.767),
    vec2(-0.322, -0.933), vec2(-0.326, -0.406), vec2(-0.696, 0.457), vec2(-0.203, 0.621),
    vec2(0.473, -0.480), vec2(0.185, -0.893), vec2(0.507, 0.064), vec2(0.896, 0.412),
    vec2(-0.792, -0.598));
float Sunlit(float ndl) {
  vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0006 + 0.0015 * (1.0 - ndl);
  float r = 1.8 * uShadowTexel;
  float s = 0.0;
  for (int i = 0; i < 4; ++i) s += texture(uShadow, vec3(p.xy + kDisc[i] * r, p.z - bias));
  if (s < 0.001 || s > 3.999) return s * 0.25;
  for (int i = 4; i < 12; ++i) s += texture(uShadow, vec3(p.xy + kDisc[i] * r, p.z - bias));
  return s / 12.0;
}
void main() {
  vec4 base = texture(uTex, vUV) * vColor;
  if (base.a < uCutoff) discard;
  vec3 rgb = base.rgb;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uToLight), 0.0);
    float lit = uShadowStrength > 0.0 && ndl > 0.0 ? mix(1.0, Sunlit(ndl), uShadowStrength) : 1.0;
    // Hemisphere ambient: the sky's colour from above, the ground's warm bounce from below.
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
    rgb = base.rgb * (ambient + uLightColor * ndl * lit);
  } else if (uLit == 2) {
    vec3 n = normalize(vNormal);
    float facing = abs(dot(n, normalize(uEye - vWorld)));
    base.a *= smoothstep(0.05, 0.65, facing);
  }
  fragColor = vec4(rgb + vEmission.rgb * vEmission.a, base.a);
}
)";

// The same look lit at the vertices, for a software rasterizer, where every value a pixel
// computes or interpolates costs CPU time: the light is diffuse (no highlight), so across a
// triangle of these meshes the sum at its corners differs from the sum at each pixel by less
// than a step of the colour. Only the shadow map is still read per pixel, so that shadows keep
// their edges; the shading ends up as the texture's colour times an interpolated light.
const char* kVertexLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iUV;
layout(location = 9) in vec4 iEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
out vec2 vUV;
out vec4 vColor;     // the instance's colour and alpha
out vec3 vAmbient;   // the colour under the hemisphere's light
out vec3 vDirect;    // the colour under the sun, where nothing shadows it
out vec3 vEmission;  // added light, its strength applied
out vec4 vShadow;    // the shadow map's coordinates and comparison depth; w: how much the face looks at the eye
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 world = m * vec4(aPos, 1.0);
  vec3 c0 = m[0].xyz, c1 = m[1].xyz, c2 = m[2].xyz;
  float handed = sign(dot(c0, cross(c1, c2)));
  vec3 n = handed * (cross(c1, c2) * aNormal.x + cross(c2, c0) * aNormal.y + cross(c0, c1) * aNormal.z);
  n = length(n) > 0.0 ? normalize(n) : vec3(0.0);
  float ndl = max(dot(n, uToLight), 0.0);
  vUV = aUV * iUV.xy + iUV.zw;
  vColor = iColor;
  vAmbient = iColor.rgb * mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
  vDirect = iColor.rgb * uLightColor * ndl;
  vEmission = iEmission.rgb * iEmission.a;
  // The light's camera is orthographic: its w is 1, and the depth's bias can go on here.
  vec4 lp = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
  vShadow.xyz = lp.xyz * 0.5 + 0.5;
  vShadow.z -= 0.0006 + 0.0015 * (1.0 - ndl);
  vShadow.w = abs(dot(n, normalize(uEye - world.xyz)));
  gl_Position = uViewProj * world;
}
)";

const char* kVertexLitFS = R"(
precision highp float;
precision highp sampler2DShadow;
in vec2 vUV;
in vec4 vColor;
in vec3 vAmbient;
in vec3 vDirect;
in vec3 vEmission;
in vec4 vShadow;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform float uShadowStrength;
uniform int uLit;  // 0 unlit, 1 lit, 2 soft (unlit, fading out towards the silhouette)
uniform float uCutoff;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUV);
  float a = t.a * vColor.a;
  if (a < uCutoff) discard;
  vec3 rgb;
  if (uLit == 1) {
    vec3 p = vShadow.xyz;
    float lit = 1.0;
    if (uShadowStrength > 0.0 && p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0)
      lit = mix(1.0, texture(uShadow, p), uShadowStrength);
    rgb = t.rgb * (vAmbient + vDirect * lit);
  } else {
    rgb = t.rgb * vColor.rgb;
    if (uLit == 2) a *= smoothstep(0.05, 0.65, vShadow.w);
  }
  fragColor = vec4(rgb + vEmission, a);
}
)";

// The attribute locations match those of the lit shader, so this pass reuses the same vertex
// arrays and instance buffer. Position must be computed from the same matrices as in the lit
// shader, or shadows would part from the meshes that cast them.
const char* kShadowVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

// ES needs a fragment stage even for a depth-only pass. The colour written here goes nowhere,
// since the shadow framebuffer has its draw buffer set to GL_NONE.
const char* kShadowFS = R"(
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Used for canvas quads, with the canvas projection, and for the sky gradient, with an identity
// matrix.
const char* kUiVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 0.0, 1.0);
}
)";

// Glyph coverage scales alpha and leaves the colour alone, because the blend multiplies colour by
// alpha itself: coverage 0.5 with vertex alpha 0.8 gives alpha 0.4 at full colour. Multiplying the
// colour here too would darken the edges of letters.
const char* kUiFS = R"(
precision mediump float;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uMode;  // 0 colour texture, 1 coverage in the red channel (glyphs)
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUV);
  fragColor = uMode == 1 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
}
)";

// 16 + 4 + 4 + 4 floats, or 112 bytes, read by the shaders as seven vec4 attributes at locations 3
// to 9. The pack lambda in UploadInstances, the attribute loops in DrawBatch and ShadowPass, and
// the vertex shader inputs must change together with this number.
constexpr int kInstanceFloats = 28;  // mat4, colour, uv scale/offset, emission

// Returns 0 on failure, which GL never hands out as a shader name, with the driver's log in
// `error`, cut to fit the buffer.
unsigned Compile(GLenum type, const std::string& src, std::string& error) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// `defines` go after the version line of both shaders.
unsigned Link(bool gles, const char* vs, const char* fs, std::string& error, const char* defines = "") {
  std::string head = gles ? "#version 300 es\n" : "#version 330 core\n";
  head += defines;
  GLuint v = Compile(GL_VERTEX_SHADER, head + vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, head + fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Detached, the shader objects go at once, and with them the driver's copy of their compiled
  // source (megabytes on a software rasterizer); an attached one would live as long as the program.
  glDetachShader(p, v);
  glDetachShader(p, f);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("shaders do not link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Uploads RGBA pixels, first row at texture coordinate v = 0, and returns a name the caller owns.
// The texture is left bound on whichever unit is active, so callers in the middle of a draw must
// have unit 0 selected.
unsigned MakeTexture(int w, int h, const uint8_t* rgba, bool smooth) {
  GLuint t;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // The smooth minifying filter reads mipmaps; without them the texture would be incomplete and
  // sample as black.
  if (smooth) glGenerateMipmap(GL_TEXTURE_2D);
  return t;
}

// A location of -1 means the program has no such uniform. The matrix is passed untransposed, so
// Mat4 has to store its columns one after another.
void Uniform(int loc, const Mat4& m) {
  if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m.data());
}

// Around a picture that does not fill the window (a phone held sideways): the sky's colour, half
// way up its gradient, so that the picture seems to stand in open sky rather than in a frame.
void ClearToSky(const RenderFrame& frame) {
  Color c{0, 0, 0, 1};
  for (const RenderView& v : frame.views) {
    if (v.target) continue;
    c = v.clearColor;
    if (v.skyTop.a > 0) c = {(c.r + v.skyTop.r) * 0.5f, (c.g + v.skyTop.g) * 0.5f, (c.b + v.skyTop.b) * 0.5f, 1};
    break;
  }
  glClearColor(c.r, c.g, c.b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

// Calls `draw(first, count)` for each run of consecutive boxes that `reaches` accepts.
template <class Reaches, class Draw>
void ForEachRun(const std::vector<Aabb>& boxes, Reaches reaches, Draw draw) {
  size_t run = 0, count = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (reaches(boxes[i])) {
      if (count == 0) run = i;
      ++count;
    } else if (count > 0) {
      draw(run, count);
      count = 0;
    }
  }
  if (count > 0) draw(run, count);
}

bool BoxesMeet(const Aabb& a, const Aabb& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

}  // namespace

// Fits the largest centred rectangle of the given width-to-height ratio into the framebuffer. With
// 9:16, a 1920 x 1080 window is too wide: the height stays 1080, the width becomes 607.5 rounded
// to 608, and x is (1920 - 608) / 2 = 656. A 540 x 1200 window is too tall: the height becomes 960
// and y is 120. The max with 1 keeps a very thin window from yielding an empty side.
PictureRect Letterbox(int fbW, int fbH, float aspect) {
  PictureRect r;
  // A minimised window can report a zero size; returning here avoids the division by zero and
  // hands back a default rectangle.
  if (fbW <= 0 || fbH <= 0) return r;
  if (static_cast<float>(fbW) / static_cast<float>(fbH) > aspect) {
    r.height = fbH;
    r.width = std::max(1, static_cast<int>(std::lround(fbH * aspect)));
  } else {
    r.width = fbW;
    r.height = std::max(1, static_cast<int>(std::lround(fbW / aspect)));
  }
  r.x = (fbW - r.width) / 2;
  r.y = (fbH - r.height) / 2;
  return r;
}

PictureRect FitPicture(int fbW, int fbH) {
  if (fbW <= 0 || fbH <= 0) return {};
  const float aspect = static_cast<float>(fbW) / static_cast<float>(fbH);
  if (aspect > kWidestPicture) return Letterbox(fbW, fbH, kWidestPicture);
  if (aspect < kTallestPicture) return Letterbox(fbW, fbH, kTallestPicture);
  return {0, 0, fbW, fbH};
}

GLRenderer::~GLRenderer() {
  for (auto& [m, g] : meshes_) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
  }
  textures_.ForEach([this](unsigned t) {
    if (t != magenta_) glDeleteTextures(1, &t);
  });
  for (auto& [r, t] : targets_) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
  }
  unsigned texs[] = {white_, magenta_, shadowTex_, glyphTex_};
  glDeleteTextures(4, texs);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  unsigned fbos[] = {sceneFbo_, composeFbo_}, rbs[] = {sceneColor_, sceneDepth_, composeDepth_};
  glDeleteFramebuffers(2, fbos);
  glDeleteRenderbuffers(3, rbs);
  if (composeColor_) glDeleteTextures(1, &composeColor_);
  if (binnedFence_) glDeleteSync(static_cast<GLsync>(binnedFence_));
  if (kept_.fbo) {
    glDeleteFramebuffers(1, &kept_.fbo);
    unsigned keptRbs[] = {kept_.color, kept_.depth};
    glDeleteRenderbuffers(2, keptRbs);
  }
  if (sceneSampler_) glDeleteSamplers(1, &sceneSampler_);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
  if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
  if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
  if (skyVbo_) glDeleteBuffers(1, &skyVbo_);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  for (unsigned p : {lit_.id, shadow_.id, ui_.id})
    if (p) glDeleteProgram(p);
}

bool GLRenderer::Init(bool gles, std::string& error, bool softwareMultisample, const std::string& rasterizer) {
  gles_ = gles;
  const char* reported = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = !rasterizer.empty() ? rasterizer : reported ? reported : "";
  software_ = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
              name.find("SwiftShader") != std::string::npos;
  // On a software rasterizer moving pictures are drawn for less CPU time (see sceneDivisor_).
  const bool economy = software_ && !softwareMultisample;
  lit_.id = economy ? Link(gles, kVertexLitVS, kVertexLitFS, error) : Link(gles, kLitVS, kLitFS, error);
  if (!lit_.id) return false;
  shadow_.id = Link(gles, kShadowVS, kShadowFS, error);
  if (!shadow_.id) return false;
  ui_.id = Link(gles, kUiVS, kUiFS, error);
  if (!ui_.id) return false;
#ifndef __EMSCRIPTEN__
  // Nothing is compiled after this: the driver may let go of its compiler's data. Mesa frees the
  // tables its GLSL compiler built on the first compile (6-7 MB on its software rasterizer), which
  // it would otherwise keep until the program ends. Desktop GL has the call only from 4.1 on.
  if (gles) glReleaseShaderCompiler();
#endif
  for (Program* p : {&lit_, &shadow_, &ui_}) {
    p->viewProj = glGetUniformLocation(p->id, "uViewProj");
    p->lightViewProj = glGetUniformLocation(p->id, "uLightViewProj");
    p->toLight = glGetUniformLocation(p->id, "uToLight");
    p->lightColor = glGetUniformLocation(p->id, "uLightColor");
    p->ambient = glGetUniformLocation(p->id, "uAmbient");
    p->shadowStrength = glGetUniformLocation(p->id, "uShadowStrength");
    p->shadowTexel = glGetUniformLocation(p->id, "uShadowTexel");
    p->lit = glGetUniformLocation(p->id, "uLit");
    p->tex = glGetUniformLocation(p->id, "uTex");
    p->shadowTex = glGetUniformLocation(p->id, "uShadow");
    p->cutoff = glGetUniformLocation(p->id, "uCutoff");
    p->groundAmbient = glGetUniformLocation(p->id, "uGroundAmbient");
    p->eye = glGetUniformLocation(p->id, "uEye");
    p->normalOffset = glGetUniformLocation(p->id, "uNormalOffset");
    p->mode = glGetUniformLocation(p->id, "uMode");
  }
  const uint8_t white[4] = {255, 255, 255, 255};
  white_ = MakeTexture(1, 1, white, false);
  // The stand-in for a missing picture: a magenta and dark checker that nobody mistakes for art.
  uint8_t checker[8 * 8 * 4];
  for (int i = 0; i < 64; ++i) {
    bool on = ((i % 8) / 4 + (i / 8) / 4) % 2 == 0;
    uint8_t* p = checker + i * 4;
    p[0] = on ? 255 : 60, p[1] = 0, p[2] = on ? 255 : 60, p[3] = 255;
  }
  magenta_ = MakeTexture(8, 8, checker, false);
  glGenerateMipmap(GL_TEXTURE_2D);  // complete under the scene's sampler, which reads mipmaps

  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples_ = std::min(4, static_cast<int>(maxSamples));  // 4x multisampling: smooth edges on every model
  if (economy) {
    // The scene's pictures (the tiles' surfaces, the digits) read from the one mipmap level
    // nearest to their pixel's size instead of blending two: a texture read costs half as much,
    // and on pictures this soft, drawn at half resolution, the levels' seam does not show. The
    // UI keeps its textures' own smooth filtering.
    glGenSamplers(1, &sceneSampler_);
    glSamplerParameteri(sceneSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(sceneSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sceneSampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(sceneSampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    samples_ = 0;
    sceneDivisor_ = 2;
    // Half the map on each side: with the scene at half resolution and one comparison a pixel, a
    // texel of a 1024 map is smaller than a pixel, and a quarter of the map looks the same.
    shadowSize_ = kShadowMapSize / 2;
  }
  glGenBuffers(1, &instanceVbo_);
  glGenBuffers(1, &uiVbo_);
  glGenVertexArrays(1, &uiVao_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(16));
  glBindVertexArray(0);

  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  // 16 bits of depth: the light's camera is fitted around the casters, so a step is far finer
  // than the comparison's bias, and the map takes half the memory of a 24-bit one.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log("the shadow map cannot be made on this GPU: drawing without shadows");
    glDeleteFramebuffers(1, &shadowFbo_);
    shadowFbo_ = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

// Uploads a mesh the first time it is drawn and finds it by pointer afterwards. The data is not
// read again, so a mesh changed in place after its first draw keeps its old shape on screen, and a
// new mesh at a reused address would get the old buffers.
const GLRenderer::GpuMesh& GLRenderer::MeshFor(const Mesh* m) {
  auto it = meshes_.find(m);
  if (it != meshes_.end()) return it->second;
  GpuMesh g;
  std::vector<float> v;
  v.reserve(m->positions.size() * 8);
  for (size_t i = 0; i < m->positions.size(); ++i) {
    Vec3 p = m->positions[i];
    // Missing normals point up and missing texture coordinates are zero, so a mesh with shorter
    // arrays still fills all eight floats per vertex.
    Vec3 n = i < m->normals.size() ? m->normals[i] : Vec3{0, 1, 0};
    Vec2 uv = i < m->uvs.size() ? m->uvs[i] : Vec2{0, 0};
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
  }
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // The stride is 8 floats of 4 bytes, 32 in all: position at 0, normal at 12, texture coordinate
  // at 24.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
  glGenBuffers(1, &g.ibo);
  // The vertex array records this binding, which is why the draws need not bind the indices again.
  // It has to happen while g.vao is bound. Indices are 32 bits wide, matching GL_UNSIGNED_INT in
  // the draw calls.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * 4), m->indices.data(),
               GL_STATIC_DRAW);
  // Per-instance attributes come from the frame's instance buffer; pointers are set per draw.
  for (GLuint a = 3; a <= 9; ++a) {
    glEnableVertexAttribArray(a);
    // A divisor of 1 advances the attribute once per instance instead of once per vertex.
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  g.indexCount = static_cast<int>(m->indices.size());
  return meshes_.emplace(m, g).first->second;
}

unsigned GLRenderer::TextureFor(World& world, const std::string& address) {
  if (const unsigned* t = textures_.Find(address)) return *t;
  unsigned tex = magenta_;
  size_t bytes = 0;
  std::string problem;
  if (!world.catalogue().Has(AssetKind::Sprite, address)) {
    problem = "no sprite at address " + address;
  } else {
    LoadHandle h;
    std::shared_ptr<Sprite> s;
    try {
      s = world.catalogue().LoadSprite(address, h);
    } catch (const std::exception& e) {
      problem = e.what();
    }
    world.catalogue().Release(h);
    if (s) {
      Bitmap img;
      if (LoadImage(s->file, img, problem)) {
        img.FlipVertically();  // texture coordinates start at the bottom left
        tex = MakeTexture(img.width, img.height, img.pixels.data(), true);
        bytes = img.pixels.size() * 4 / 3;  // with its mipmaps
      }
    }
  }
  if (tex == magenta_ && missingLogged_.insert(address).second)
    Log(problem, ": drawn as a magenta placeholder");
  textures_.Add(address, tex, bytes);
  return tex;
}

void GLRenderer::ReleaseIdleTextures(World& world, const RenderFrame& frame) {
  expiredTextures_.clear();
  textures_.BeginFrame(frame, world.time().realtimeSinceStartup(), expiredTextures_);
  if (!expiredTextures_.empty())
    glDeleteTextures(static_cast<GLsizei>(expiredTextures_.size()), expiredTextures_.data());
}

void GLRenderer::MeasureTargets(const RenderFrame& frame, const PictureRect& picture) {
  for (auto& [rt, t] : targets_) t.shownW = t.shownH = 0;
  for (const CanvasView& c : frame.canvases)
    for (const UiDraw& d : c.draws) {
      if (d.kind != UiTexture::RenderTarget || !d.target || d.vertexCount == 0) continue;
      float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
      for (uint32_t i = d.firstVertex; i < d.firstVertex + d.vertexCount && i < c.vertices.size(); ++i) {
        const Vec3 p = c.proj.MultiplyPoint({c.vertices[i].x, c.vertices[i].y, 0});
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
      if (x1 < x0) continue;
      Target& t = targets_[d.target];
      t.shownW = std::max(t.shownW, static_cast<int>(std::ceil((x1 - x0) * 0.5f * static_cast<float>(picture.width))));
      t.shownH = std::max(t.shownH, static_cast<int>(std::ceil((y1 - y0) * 0.5f * static_cast<float>(picture.height))));
    }
}

GLRenderer::Target& GLRenderer::TargetFor(const RenderTexture* rt) {
  Target& t = targets_[rt];
  int w = std::max(1, rt->width), h = std::max(1, rt->height);
  if (t.shownW > 0 && t.shownH > 0) {
    // Its own shape, scaled to cover the shown size: a texel a pixel where every pixel costs CPU
    // time, two a pixel elsewhere.
    const float over = sceneDivisor_ > 1 ? 1.0f : 2.0f;
    const float k = std::min(1.0f, over * std::max(static_cast<float>(t.shownW) / static_cast<float>(w),
                                                   static_cast<float>(t.shownH) / static_cast<float>(h)));
    w = std::max(1, static_cast<int>(std::ceil(static_cast<float>(w) * k)));
    h = std::max(1, static_cast<int>(std::ceil(static_cast<float>(h) * k)));
  }
  if (t.fbo && t.width == w && t.height == h) return t;
  t.drawn = false;
  if (!t.fbo) {
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.color);
    glGenRenderbuffers(1, &t.depth);
  }
  t.width = w, t.height = h;
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return t;
}

// A UI image without a render texture shows the checker instead.
unsigned GLRenderer::TargetTexture(const RenderTexture* rt) { return rt ? TargetFor(rt).color : magenta_; }

void GLRenderer::UploadInstances(const RenderFrame& frame, const PixelRect& damage, bool occlude) {
  instanceData_.swap(uploadedData_);  // the last upload stays to compare against
  instanceData_.clear();
  auto pack = [&](const RenderInstance& i) {
    instanceData_.insert(instanceData_.end(), i.model.m.begin(), i.model.m.end());
    instanceData_.insert(instanceData_.end(), {i.color.r, i.color.g, i.color.b, i.color.a, i.uv[0], i.uv[1], i.uv[2],
                                               i.uv[3], i.emission.r, i.emission.g, i.emission.b, i.emission.a});
  };
  auto add = [&](const eng::DrawBatch& b) {
    b.firstInstance = b.drawFirst = instanceData_.size() / kInstanceFloats;
    b.drawCount = b.instances.size();
    for (const auto& i : b.instances) pack(i);
  };
  for (const auto& b : frame.batches) add(b);
  for (const auto& v : frame.views)
    for (const auto& b : v.transparent) add(b);
  for (const auto& c : frame.canvases) {
    for (const auto& b : c.meshesUnder) add(b);
    for (const auto& b : c.meshes) add(b);
  }
  // Part of the picture: the screen views draw only the instances whose box reaches into it, so
  // that a character idling on a large board costs the few tiles around it.
  const bool part = !damage.empty() && (damage.x0 > 0 || damage.y0 > 0 || damage.x1 < layerW_ || damage.y1 < layerH_);
  damageViews_.clear();
  screenViewProj_.clear();
  occluders_.clear();
  if (occlude) OccluderPixels(frame, layerW_, layerH_, occluders_);
  for (const auto& v : frame.views)
    if (!v.target) screenViewProj_.push_back(v.proj * v.view);
  if (part)
    for (const auto& v : frame.views) {
      if (v.target) continue;
      // The view's clip space, stretched so that the damaged rectangle fills it.
      Mat4 cut = v.proj * v.view;
      const float nx0 = 2.0f * damage.x0 / layerW_ - 1, nx1 = 2.0f * damage.x1 / layerW_ - 1;
      const float ny0 = 2.0f * damage.y0 / layerH_ - 1, ny1 = 2.0f * damage.y1 / layerH_ - 1;
      const float cx = (nx0 + nx1) * 0.5f, hx = (nx1 - nx0) * 0.5f, cy = (ny0 + ny1) * 0.5f, hy = (ny1 - ny0) * 0.5f;
      for (int c = 0; c < 4; ++c) {
        cut.at(0, c) = (cut.at(0, c) - cx * cut.at(3, c)) / hx;
        cut.at(1, c) = (cut.at(1, c) - cy * cut.at(3, c)) / hy;
      }
      damageViews_.push_back(Frustum::Of(cut));
    }
  // Hidden wholly under an occluder through every screen view.
  auto hidden = [&](const Aabb& box) {
    if (occluders_.empty()) return false;
    for (const Mat4& vp : screenViewProj_) {
      PixelRect r;
      if (!ScreenRect(vp, box, layerW_, layerH_, r) || !Occluded(r, occluders_)) return false;
    }
    return true;
  };
  targetRuns_.resize(frame.views.size());
  for (size_t vi = 0; vi < frame.views.size(); ++vi) {
    const RenderView& v = frame.views[vi];
    if (!v.target) continue;
    const Frustum seen = Frustum::Of(v.proj * v.view);
    std::vector<Run>& runs = targetRuns_[vi];
    runs.assign(frame.batches.size(), Run{});
    for (uint32_t bi : v.opaque) {
      const eng::DrawBatch& b = frame.batches[bi];
      runs[bi].first = instanceData_.size() / kInstanceFloats;
      for (size_t i = 0; i < b.instances.size(); ++i)
        if (b.bounds.size() != b.instances.size() || seen.Intersects(b.bounds[i])) pack(b.instances[i]);
      runs[bi].count = instanceData_.size() / kInstanceFloats - runs[bi].first;
    }
  }
  PlanKept(frame, damage, part);
  if (buildKept_) {
    // Every still instance that shows, for the kept scene.
    keptRuns_.assign(frame.batches.size(), Run{});
    size_t k = 0;
    for (size_t bi = 0; bi < frame.batches.size(); ++bi) {
      const eng::DrawBatch& b = frame.batches[bi];
      keptRuns_[bi].first = instanceData_.size() / kInstanceFloats;
      for (size_t i = 0; i < b.instances.size(); ++i, ++k)
        if (!kept_.moving[k] && !hidden(b.bounds[i])) pack(b.instances[i]);
      keptRuns_[bi].count = instanceData_.size() / kInstanceFloats - keptRuns_[bi].first;
    }
  }
  if (part || !occluders_.empty()) {
    size_t k = 0;  // the instance's place among all of the frame's batches
    auto cutTo = [&](const eng::DrawBatch& b, bool scene) {
      if (b.bounds.size() != b.instances.size()) return;
      b.drawFirst = instanceData_.size() / kInstanceFloats;
      for (size_t i = 0; i < b.instances.size(); ++i) {
        // Over the kept scene: only the movers and the still instances their shadows reach.
        const bool over = scene && keptPath_;
        const bool needed = !over || kept_.moving[k + i] ||
                            (shadedNow_ && BoxesMeet(shadeNow_, b.bounds[i]));
        bool seen = !part;
        for (const Frustum& f : damageViews_)
          if (f.Intersects(b.bounds[i])) {
            seen = true;
            break;
          }
        if (needed && seen && !hidden(b.bounds[i])) pack(b.instances[i]);
      }
      if (scene) k += b.instances.size();
      b.drawCount = instanceData_.size() / kInstanceFloats - b.drawFirst;
    };
    for (const auto& b : frame.batches) cutTo(b, true);
    for (const auto& v : frame.views)
      if (!v.target)
        for (const auto& b : v.transparent) cutTo(b, false);
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  size_t bytes = instanceData_.size() * sizeof(float);
  size_t from = 0, to = instanceData_.size();
  if (bytes > instanceCapacity_) {
    instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_DYNAMIC_DRAW);
  } else {
    // Only the stretch that changed since the last upload goes to the GPU (nothing when the
    // board and the character stand still).
    const size_t common = std::min(to, uploadedData_.size());
    while (from < common && instanceData_[from] == uploadedData_[from]) ++from;
    if (to == uploadedData_.size())
      while (to > from && instanceData_[to - 1] == uploadedData_[to - 1]) --to;
  }
  if (to > from)
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(from * sizeof(float)),
                    static_cast<GLsizeiptr>((to - from) * sizeof(float)), instanceData_.data() + from);
}

namespace {
bool SameLayoutKey(const BatchKey& a, const BatchKey& b) {
  return a.mesh == b.mesh && a.texture == b.texture && a.clip == b.clip && a.lit == b.lit && a.soft == b.soft &&
         a.transparent == b.transparent && a.castShadows == b.castShadows;
}
}  // namespace

void GLRenderer::PlanKept(const RenderFrame& frame, const PixelRect& damage, bool part) {
  keptPath_ = buildKept_ = false;
  KeptScene& k = kept_;
  size_t total = 0;
  bool sameLayout = k.keys.size() == frame.batches.size();
  for (size_t i = 0; i < frame.batches.size(); ++i) {
    const eng::DrawBatch& b = frame.batches[i];
    total += b.instances.size();
    sameLayout = sameLayout && SameLayoutKey(k.keys[i], b.key) && k.counts[i] == b.instances.size();
  }
  if (!sameLayout || uploadedData_.size() < total * kInstanceFloats) {
    k.keys.clear();
    k.counts.clear();
    for (const auto& b : frame.batches) {
      k.keys.push_back(b.key);
      k.counts.push_back(b.instances.size());
    }
    k.moving.assign(total, 0);
    k.movingCount = 0;
    k.valid = false;
    return;
  }
  // The instances that moved since the last frame drawn: the kept scene holds none of them.
  bool newcomer = false;
  for (size_t i = 0; i < total; ++i)
    if (std::memcmp(&instanceData_[i * kInstanceFloats], &uploadedData_[i * kInstanceFloats],
                    kInstanceFloats * sizeof(float)) != 0 &&
        !k.moving[i]) {
      k.moving[i] = 1;
      ++k.movingCount;
      newcomer = true;
    }
  if (newcomer) k.valid = false;
  if (damage.empty()) return;  // nothing of the scene is drawn
  // Only one sample a pixel can be copied with its depth; and only while the view, the light
  // and the layer stay as they are (the part drawn again is part of the picture).
  int sceneViews = 0;
  bool plain = samples_ == 0 && frame.cover < 0;
  for (const auto& v : frame.views) {
    if (v.target) continue;
    if (!v.opaque.empty()) ++sceneViews;
    else plain = plain && v.transparent.empty() && !v.clearColorBuffer;
  }
  if (!part || !plain || sceneViews != 1) {
    std::fill(k.moving.begin(), k.moving.end(), 0);
    k.movingCount = 0;
    k.valid = false;
    return;
  }
  // The movers settle first (no newcomer this frame), and are few.
  if (newcomer || k.movingCount == 0 || k.movingCount * 4 > total) return;
  if (k.valid && k.occluders != occluders_) k.valid = false;
  // Where the movers' shadows can fall: down the light from each casting mover, with the reach
  // of the shadow map's filter around it.
  shadedNow_ = false;
  const bool shadows = shadowFbo_ && frame.light.present && frame.light.shadowStrength > 0 && frame.hasCasters;
  if (shadows) {
    size_t at = 0;
    for (const auto& b : frame.batches) {
      for (size_t i = 0; i < b.instances.size(); ++i, ++at) {
        if (!k.moving[at] || !b.key.castShadows || b.key.transparent) continue;
        const Aabb box = ShadowSweep(b.bounds[i], frame.light.toLight, frame.shadowFloor);
        if (!shadedNow_) shadeNow_ = box;
        shadeNow_.Grow(box);
        shadedNow_ = true;
      }
    }
    constexpr float kReach = 0.3f;
    if (shadedNow_) shadeNow_ = {shadeNow_.min - Vec3{kReach, kReach, kReach}, shadeNow_.max + Vec3{kReach, kReach, kReach}};
  }
  buildKept_ = !k.valid;
  // The shadows cast when the kept scene was drawn are drawn over as well.
  if (!buildKept_ && k.shaded) {
    if (!shadedNow_) shadeNow_ = k.shade;
    shadeNow_.Grow(k.shade);
    shadedNow_ = true;
  }
  keptPath_ = true;
}

void GLRenderer::DrawKept(World& world, const RenderFrame& frame, const RenderView& v) {
  KeptScene& k = kept_;
  if (!k.fbo) {
    glGenFramebuffers(1, &k.fbo);
    glGenRenderbuffers(1, &k.color);
    glGenRenderbuffers(1, &k.depth);
  }
  if (k.width != sceneW_ || k.height != sceneH_) {
    k.width = sceneW_, k.height = sceneH_;
    glBindRenderbuffer(GL_RENDERBUFFER, k.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sceneW_, sceneH_);
    glBindRenderbuffer(GL_RENDERBUFFER, k.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sceneW_, sceneH_);
    glBindFramebuffer(GL_FRAMEBUFFER, k.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, k.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, k.depth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, k.fbo);
  glViewport(0, 0, sceneW_, sceneH_);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  eye_ = v.eye;
  const Mat4 vp = v.proj * v.view;
  SetLitUniforms(lit_, vp);
  if (sceneDivisor_ > 1) lodViewProj_ = &vp;
  for (uint32_t i : v.opaque) DrawRun(world, lit_, frame.batches[i], keptRuns_[i].first, keptRuns_[i].count);
  lodViewProj_ = nullptr;
  if (v.skyTop.a > 0) DrawSky(v);
  k.valid = true;
  k.shade = shadeNow_;
  k.shaded = shadedNow_;
  k.occluders = occluders_;
}

void GLRenderer::DrawBatch(World& world, const Program& p, const eng::DrawBatch& b) {
  if (wholeRuns_) DrawRun(world, p, b, b.firstInstance, b.instances.size());
  else DrawRun(world, p, b, b.drawFirst, b.drawCount);
}

const Mesh* GLRenderer::SceneMesh(const eng::DrawBatch& b) const {
  const Mesh* m = b.key.mesh;
  if (!lodViewProj_ || !m->coarse || b.bounds.empty()) return m;
  // One instance's size on the scene's pixels against the mesh's own size in its edges: where
  // an edge spans fewer than four pixels, the copy's edges, twice as long, still draw the same
  // outline and light at this resolution (the dog in play at 540 x 960).
  constexpr float kPixelsAnEdge = 4.0f;
  PixelRect r;
  if (!ScreenRect(*lodViewProj_, b.bounds[0], sceneW_, sceneH_, r)) return m;
  const Vec3 size = m->boundsMax - m->boundsMin;
  const float extent = std::max({size.x, size.y, size.z});
  const float pixels = static_cast<float>(std::max(r.x1 - r.x0, r.y1 - r.y0));
  return extent > 0 && pixels * m->detail < kPixelsAnEdge * extent ? m->coarse.get() : m;
}

void GLRenderer::DrawRun(World& world, const Program& p, const eng::DrawBatch& b, size_t first, size_t count) {
  if (count == 0) return;
  const GpuMesh& g = MeshFor(SceneMesh(b));
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  if (&p == &lit_) {
    bool textured = b.key.texture && !b.key.texture->empty();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textured ? TextureFor(world, *b.key.texture) : white_);
    glUniform1i(p.lit, b.key.soft ? 2 : (b.key.lit ? 1 : 0));
    // Opaque textured surfaces cut out their transparent pixels (digits and marks on tiles).
    glUniform1f(p.cutoff, b.key.transparent ? 0.002f : (textured ? 0.5f : -1.0f));
  }
  DrawInstances(g, first, count);
  ++stats_.drawCalls;
  stats_.instances += static_cast<int>(count);
  stats_.triangles += static_cast<int64_t>(g.indexCount / 3) * static_cast<int64_t>(count);
}

void GLRenderer::DrawInstances(const GpuMesh& g, size_t first, size_t count) {
  const GLsizei stride = kInstanceFloats * sizeof(float);
  const size_t triangles = static_cast<size_t>(std::max(1, g.indexCount / 3));
  const size_t perDraw = software_ ? std::max<size_t>(1, kBinnedTriangles / triangles) : count;
  for (size_t at = 0; at < count; at += perDraw) {
    const size_t n = std::min(perDraw, count - at);
    const size_t base = (first + at) * stride;
    for (GLuint a = 0; a < 7; ++a)
      glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + a * 16));
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(n));
    if (software_ && (binned_ += n * triangles) >= kBinnedTriangles) {
      // The part binned so far goes to the rasterizer behind a fence; the part before it must
      // be done by now: at most two parts are held, and binning this one overlapped drawing it.
#ifdef __EMSCRIPTEN__
      // A browser rasterizes in its own process, and WebGL refuses a client wait longer than
      // its own small limit: the part is only handed on.
      glFlush();
#else
      if (binnedFence_) {
        glClientWaitSync(static_cast<GLsync>(binnedFence_), GL_SYNC_FLUSH_COMMANDS_BIT, kFenceWait);
        glDeleteSync(static_cast<GLsync>(binnedFence_));
      }
      binnedFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
      glFlush();
#endif
      binned_ = 0;
    }
  }
}

void GLRenderer::SetLitUniforms(const Program& p, const Mat4& viewProj) {
  glUseProgram(p.id);
  Uniform(p.viewProj, viewProj);
  Uniform(p.lightViewProj, lightViewProj_);
  Vec3 l = light_.present ? light_.toLight : Vec3{0.3f, 0.8f, -0.5f}.Normalized();
  glUniform3f(p.toLight, l.x, l.y, l.z);
  float k = light_.present ? light_.intensity : 1.0f;
  Color c = light_.present ? light_.color : Color{1, 1, 1, 1};
  glUniform3f(p.lightColor, c.r * k, c.g * k, c.b * k);
  Color a = light_.present ? light_.ambient : Color{0.5f, 0.5f, 0.5f, 1};
  glUniform3f(p.ambient, a.r, a.g, a.b);
  Color g = light_.present ? light_.groundAmbient : a;
  glUniform3f(p.groundAmbient, g.r, g.g, g.b);
  glUniform3f(p.eye, eye_.x, eye_.y, eye_.z);
  // One and a half shadow texels in world units: the light's projection maps 1 / |row 0| world
  // units to one unit of its clip space.
  float row0 = std::sqrt(lightViewProj_.m[0] * lightViewProj_.m[0] + lightViewProj_.m[4] * lightViewProj_.m[4] +
                         lightViewProj_.m[8] * lightViewProj_.m[8]);
  glUniform1f(p.normalOffset, row0 > 0 ? 1.5f * 2.0f / (row0 * static_cast<float>(shadowSize_)) : 0.0f);
  glUniform1f(p.shadowStrength, shadowsOn_ ? light_.shadowStrength : 0.0f);
  glUniform1f(p.shadowTexel, 1.0f / static_cast<float>(shadowSize_));
  glUniform1i(p.tex, 0);
  glUniform1i(p.shadowTex, 1);
  glBindSampler(0, sceneSampler_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glActiveTexture(GL_TEXTURE0);
}

void GLRenderer::DrawBatches(World& world, const std::vector<eng::DrawBatch>& batches, const Mat4& viewProj,
                             bool blend) {
  if (batches.empty()) return;
  SetLitUniforms(lit_, viewProj);
  if (blend) {
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up in a render texture shown later on a
    // canvas: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. The colour factors applied to alpha would
    // give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are tested against depth but do not write it, so they do not hide other
    // blended surfaces behind them.
    glDepthMask(GL_FALSE);
  }
  for (const auto& b : batches) DrawBatch(world, lit_, b);
  if (blend) {
    glDisable(GL_BLEND);
    // The mask also governs glClear, so leaving it off would keep the next view's depth clear from
    // working.
    glDepthMask(GL_TRUE);
  }
}

namespace {
// A hash of what the shadow map depends on: the light's camera and every opaque caster's mesh
// and placement.
uint64_t ShadowCasterPrint(const RenderFrame& frame, const Mat4& lightViewProj) {
  // Walks the same batches, in the same order, as ShadowPass draws. Colours are left out because
  // they do not affect depth, so a tile that only changes colour does not cost a new shadow map.
  uint64_t h = 0x84222325CBF29CE4ull;
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; n -= 8, p += 8) {
      uint64_t v;
      std::memcpy(&v, p, 8);
      h = (h ^ v) * 0x100000001B3ull;
      // Multiplication carries differences upwards only; folding the high bits down lets them
      // reach the low bits in the next round.
      h ^= h >> 29;
    }
    for (; n > 0; --n, ++p) h = (h ^ *p) * 0x100000001B3ull;
  };
  mix(lightViewProj.m.data(), sizeof(float) * 16);
  for (const auto& b : frame.batches)
    if (b.key.castShadows && !b.key.transparent) {
      const Mesh* mesh = b.key.mesh;
      // The pointer's value stands for the mesh, not its vertices.
      mix(&mesh, sizeof mesh);
      for (const auto& i : b.instances) mix(i.model.m.data(), sizeof(float) * 16);
    }
  return h;
}
}  // namespace

void GLRenderer::ShadowPass(const RenderFrame& frame, const PixelRect& moved) {
  shadowsOn_ = shadowFbo_ && frame.light.present && frame.light.shadowStrength > 0 && frame.hasCasters;
  if (!shadowsOn_) return;
  // The light's camera, fitted by the render lists to what the cameras see.
  const bool sameLight = std::memcmp(lightViewProj_.m.data(), frame.lightViewProj.m.data(), sizeof(float) * 16) == 0;
  lightViewProj_ = frame.lightViewProj;
  // The map keeps its depths until a caster or the light moves; a caster that moves under the
  // same light is drawn again only in its own part of the map.
  uint64_t casters = ShadowCasterPrint(frame, lightViewProj_);
  if (shadowMapValid_ && casters == shadowCasters_) return;
  const bool part = shadowMapValid_ && sameLight && !moved.empty() &&
                    (moved.x0 > 0 || moved.y0 > 0 || moved.x1 < kShadowMapSize || moved.y1 < kShadowMapSize);
  shadowCasters_ = casters;
  shadowMapValid_ = true;

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  if (part) {
    // The render lists count the map's texels at kShadowMapSize; a smaller map has whole
    // multiples of them in each of its own, and the part is rounded outwards to those.
    const int k = kShadowMapSize / shadowSize_;
    const int x0 = moved.x0 / k, y0 = moved.y0 / k, x1 = (moved.x1 + k - 1) / k, y1 = (moved.y1 + k - 1) / k;
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(shadow_.id);
  Uniform(shadow_.viewProj, lightViewProj_);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushed back by the slope alone: a constant step of the 16-bit map would be 256 times the
  // 24-bit one and shift the shadows' edges.
  glPolygonOffset(1.5f, 0.0f);
  // Drawing part of the map, a batch whose casters all lie outside that part is left out.
  auto reaches = [&](const Aabb& box) {
    const PixelRect t = ShadowTexels(lightViewProj_, box);
    return t.x1 >= moved.x0 - 1 && t.x0 <= moved.x1 + 1 && t.y1 >= moved.y0 - 1 && t.y0 <= moved.y1 + 1;
  };
  for (const auto& b : frame.batches) {
    if (!b.key.castShadows || b.key.transparent || (part && !reaches(b.box))) continue;
    // A texel of the map holds many of a character's triangles: its coarse copy casts the same
    // shadow.
    const GpuMesh& g = MeshFor(b.key.mesh->coarse ? b.key.mesh->coarse.get() : b.key.mesh);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    auto draw = [&](size_t first, size_t count) {
      DrawInstances(g, b.firstInstance + first, count);
      ++stats_.drawCalls;
      stats_.triangles += static_cast<int64_t>(g.indexCount / 3) * static_cast<int64_t>(count);
    };
    if (!part || b.bounds.size() != b.instances.size()) {
      draw(0, b.instances.size());
      continue;
    }
    // Of a batch that reaches the part, only the runs of instances that reach it themselves: a
    // character idling on a board redraws its own shadow, not every tile's and rock's.
    ForEachRun(b.bounds, reaches, draw);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Brings the glyph texture up to date with the atlas. A new generation or height means
// reallocating and sending everything; otherwise only the band of dirty rows is sent. Marking the
// atlas clean makes later calls in the same frame cost nothing.
void GLRenderer::SyncGlyphAtlas(GlyphAtlas& atlas) {
  if (!glyphTex_ || glyphGeneration_ != atlas.generation() || glyphHeight_ != atlas.height()) {
    if (!glyphTex_) glGenTextures(1, &glyphTex_);
    glBindTexture(GL_TEXTURE_2D, glyphTex_);
    // Rows are one byte per pixel, so their length need not be a multiple of 4, as GL's default
    // alignment assumes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.pixels().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glyphGeneration_ = atlas.generation();
    glyphHeight_ = atlas.height();
    atlas.MarkClean();
  } else if (atlas.dirtyTop() < atlas.dirtyBottom()) {
    glBindTexture(GL_TEXTURE_2D, glyphTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, atlas.dirtyTop(), atlas.width(), atlas.dirtyBottom() - atlas.dirtyTop(),
                    GL_RED, GL_UNSIGNED_BYTE, atlas.Row(atlas.dirtyTop()));
    atlas.MarkClean();
  }
}

void GLRenderer::DrawCanvasMeshes(World& world, const CanvasView& c, const std::vector<eng::DrawBatch>& batches,
                                  const PictureRect& picture) {
  if (batches.empty()) return;
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  eye_ = c.eye;
  SetLitUniforms(lit_, c.proj * c.view);
  int clip = -1;
  for (const auto& b : batches) {
    if (b.key.clip != clip) {
      clip = b.key.clip;
      PictureRect s = picture;
      if (clip >= 0 && clip < static_cast<int>(c.clips.size())) {
        // The clip rectangle from canvas units through the canvas projection into the picture.
        const Rect& r = c.clips[static_cast<size_t>(clip)];
        Vec3 lo = c.proj.MultiplyPoint({r.x, r.y, 0}), hi = c.proj.MultiplyPoint({r.x + r.width, r.y + r.height, 0});
        auto px = [](float ndc, int origin, int size) {
          return origin + static_cast<int>(std::lround((ndc * 0.5f + 0.5f) * static_cast<float>(size)));
        };
        int x0 = std::max(picture.x, px(std::min(lo.x, hi.x), picture.x, picture.width));
        int x1 = std::min(picture.x + picture.width, px(std::max(lo.x, hi.x), picture.x, picture.width));
        int y0 = std::max(picture.y, px(std::min(lo.y, hi.y), picture.y, picture.height));
        int y1 = std::min(picture.y + picture.height, px(std::max(lo.y, hi.y), picture.y, picture.height));
        s = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
      }
      Scissor(s.x, s.y, s.width, s.height);
    }
    if (partCount_ <= 1 || b.bounds.size() != b.instances.size()) {
      DrawBatch(world, lit_, b);
      continue;
    }
    // Composing one of several parts: only the runs of instances that reach it.
    const Mat4 vp = c.proj * c.view;
    auto reaches = [&](const Aabb& box) {
      PixelRect r;
      if (!ScreenRect(vp, box, layerW_, layerH_, r)) return true;
      return InPart({r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1});
    };
    ForEachRun(b.bounds, reaches,
               [&](size_t first, size_t count) { DrawRun(world, lit_, b, b.firstInstance + first, count); });
  }
  Scissor(picture.x, picture.y, picture.width, picture.height);
}

void GLRenderer::DrawCanvas(World& world, const CanvasView& c, size_t index, const PictureRect& picture) {
  DrawCanvasMeshes(world, c, c.meshesUnder, picture);
  // The canvas's draws that reach the part being composed (all of them for one part).
  const size_t firstRect = partCount_ > 1 ? canvasDrawBase_[index] : 0;
  bool any = false;
  for (size_t k = 0; k < c.draws.size() && !any; ++k) any = partCount_ <= 1 || InPart(drawRects_[firstRect + k]);
  if (any) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_.id);
    glBindSampler(0, 0);
    Uniform(ui_.viewProj, c.proj);  // UI vertices are in the canvas's own units
    glUniform1i(ui_.tex, 0);
    glBindVertexArray(uiVao_);
    glActiveTexture(GL_TEXTURE0);
    const GLint base = static_cast<GLint>(canvasBase_[index]);
    for (size_t k = 0; k < c.draws.size(); ++k) {
      const UiDraw& d = c.draws[k];
      if (partCount_ > 1 && !InPart(drawRects_[firstRect + k])) continue;
      int mode = 0;
      switch (d.kind) {
        case UiTexture::White: glBindTexture(GL_TEXTURE_2D, white_); break;
        case UiTexture::Sprite: glBindTexture(GL_TEXTURE_2D, TextureFor(world, d.sprite)); break;
        case UiTexture::Glyphs:
          SyncGlyphAtlas(world.Single<Fonts>().Default().atlas());
          glBindTexture(GL_TEXTURE_2D, glyphTex_);
          mode = 1;
          break;
        case UiTexture::RenderTarget: glBindTexture(GL_TEXTURE_2D, TargetTexture(d.target)); break;
      }
      glUniform1i(ui_.mode, mode);
      glDrawArrays(GL_TRIANGLES, base + static_cast<GLint>(d.firstVertex), static_cast<GLsizei>(d.vertexCount));
      ++stats_.drawCalls;
      stats_.triangles += d.vertexCount / 3;
    }
    glDisable(GL_BLEND);
  }
  DrawCanvasMeshes(world, c, c.meshes, picture);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

PixelRect GLRenderer::ToScene(const PixelRect& r) const {
  const int d = sceneDivisor_;
  return {r.x0 / d, r.y0 / d, (r.x1 + d - 1) / d, (r.y1 + d - 1) / d};
}

// Limits drawing to the overlap of the given rectangle and redraw_, which must be set first. With
// redraw_ from x = 100 to 200, asking for 150 with width 100 yields 150 with width 50. No overlap
// gives size 0, as GL rejects negative sizes.
void GLRenderer::Scissor(int x, int y, int w, int h) {
  const int x0 = std::max(x, redraw_.x0), y0 = std::max(y, redraw_.y0);
  const int x1 = std::min(x + w, redraw_.x1), y1 = std::min(y + h, redraw_.y1);
  glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void GLRenderer::ComposeInWindow(bool on) {
  GLint depthBits = 0;
  if (on) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
  }
  composeInWindow_ = on && depthBits > 0;
}

bool GLRenderer::EnsureLayers(int w, int h) {
  const bool inWindow = composeInWindow_ && samples_ == 0;
  if (sceneFbo_ && layerW_ == w && layerH_ == h && inWindow_ == inWindow) return false;
  inWindow_ = inWindow;
  if (!sceneFbo_) {
    glGenFramebuffers(1, &sceneFbo_);
    glGenFramebuffers(1, &composeFbo_);
    glGenRenderbuffers(1, &sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
    glGenRenderbuffers(1, &composeDepth_);
    glGenTextures(1, &composeColor_);
  }
  layerW_ = w, layerH_ = h;
  sceneW_ = (w + sceneDivisor_ - 1) / sceneDivisor_, sceneH_ = (h + sceneDivisor_ - 1) / sceneDivisor_;
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, sceneW_, sceneH_);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, sceneW_, sceneH_);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  if (inWindow_) {
    // No composed layer: its texture and depth are let go if they were made before.
    glBindTexture(GL_TEXTURE_2D, composeColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindRenderbuffer(GL_RENDERBUFFER, composeDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
  }
  glBindTexture(GL_TEXTURE_2D, composeColor_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // The canvases' models clear the depth they test against before they draw, and each scene view
  // clears its own part first: without multisampling, at one size, both layers share one depth
  // buffer. Where the scene is drawn at a lower resolution (a software rasterizer), the picture's
  // depth serves only the canvases' small models, for which 16 bits are plenty: half the memory
  // of a 24-bit buffer, which the rasterizer keeps in 32 bits.
  unsigned composeDepth = sceneDepth_;
  if (samples_ > 0 || sceneDivisor_ > 1) {
    glBindRenderbuffer(GL_RENDERBUFFER, composeDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, sceneDivisor_ > 1 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, w, h);
    composeDepth = composeDepth_;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, composeFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, composeColor_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, composeDepth);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

PixelRect GLRenderer::Render(World& world, const RenderFrame& frame, int fbW, int fbH, const PictureRect& picture,
                             const Damage& damageIn, bool windowKept) {
  stats_ = FrameStats{};
  if (damageIn.any()) ReleaseIdleTextures(world, frame);
  light_ = frame.light;
  Damage damage = damageIn;
  bool whole = EnsureLayers(std::max(1, picture.width), std::max(1, picture.height));
  // Composed in the window, the picture is drawn whole (with the bars around it) into a window
  // framebuffer that does not hold the last one (a new one, or one of a new size), and all of the
  // window is presented.
  const bool bars = inWindow_ && (whole || !windowKept);
  whole = whole || bars;
  if (whole) {
    damage.scene = damage.ui = {0, 0, layerW_, layerH_};
    if (!inWindow_) windowKept = false;
  }
  // Where the picture is composed: the layer's origin, or the picture's place in the window.
  const unsigned composeFbo = inWindow_ ? 0 : composeFbo_;
  const PictureRect layer{inWindow_ ? picture.x : 0, inWindow_ ? picture.y : 0, layerW_, layerH_};
  PixelRect both = damage.scene;
  both.Grow(damage.ui);
  MeasureTargets(frame, picture);

  if (damage.any()) {
    // (A picture drawn whole because the layers are new has nothing kept under the occluders.)
    UploadInstances(frame, damage.scene, !whole || damageIn.scene == damage.scene);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes are wound counter-clockwise seen from outside in a y-up, z-forward space, which is
    // clockwise on the screen.
    glFrontFace(GL_CW);
  }
  // Under a canvas that fills the picture the screen's scene is not drawn; the layer is drawn whole
  // again when the canvas goes, and the shadow map too, since its casters were not followed.
  const bool hidden = frame.cover >= 0;
  if (hidden) shadowMapValid_ = false;
  // Cameras that draw into textures: again when what they see changed, and only those the UI
  // shows (at the size it shows them).
  bool targets = false;
  for (const auto& v : frame.views)
    if (v.target) {
      const Target& t = TargetFor(v.target);
      targets = targets || (t.shownW > 0 && (damage.targets || whole || !t.drawn));
    }
  if (!damage.scene.empty() || targets) {
    if (!hidden) ShadowPass(frame, damage.shadow);
    for (const auto& v : frame.views) {
      if ((hidden || damage.scene.empty()) && !v.target) continue;
      wholeRuns_ = v.target != nullptr;
      if (v.target) {
        Target& t = TargetFor(v.target);
        if (t.shownW == 0 || !(damage.targets || whole || !t.drawn)) continue;
        t.drawn = true;
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glViewport(0, 0, t.width, t.height);
        glDisable(GL_SCISSOR_TEST);
      } else if (keptPath_ && !v.opaque.empty()) {
        // The still scene copied back under the part that changed, with its depth; the movers
        // and what their shadows reach are drawn over it.
        if (buildKept_) DrawKept(world, frame, v);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, kept_.fbo);
        glViewport(0, 0, sceneW_, sceneH_);
        redraw_ = ToScene(damage.scene);
        Scissor(0, 0, sceneW_, sceneH_);
        glEnable(GL_SCISSOR_TEST);
        glBlitFramebuffer(redraw_.x0, redraw_.y0, redraw_.x1, redraw_.y1, redraw_.x0, redraw_.y0, redraw_.x1,
                          redraw_.y1, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        Mat4 vp = v.proj * v.view;
        eye_ = v.eye;
        SetLitUniforms(lit_, vp);
        if (sceneDivisor_ > 1) lodViewProj_ = &vp;
        for (uint32_t i : v.opaque) DrawBatch(world, lit_, frame.batches[i]);
        lodViewProj_ = nullptr;
        DrawBatches(world, v.transparent, vp, true);
        continue;
      } else {
        // The screen's views draw only over the part of the scene that changed.
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glViewport(0, 0, sceneW_, sceneH_);
        redraw_ = ToScene(damage.scene);
        Scissor(0, 0, sceneW_, sceneH_);
        glEnable(GL_SCISSOR_TEST);
      }
      GLbitfield clear = GL_DEPTH_BUFFER_BIT;
      if (v.clearColorBuffer) {
        glClearColor(v.clearColor.r, v.clearColor.g, v.clearColor.b, v.target ? v.clearColor.a : 1.0f);
        clear |= GL_COLOR_BUFFER_BIT;
      }
      glClear(clear);
      Mat4 vp = v.proj * v.view;
      eye_ = v.eye;
      SetLitUniforms(lit_, vp);
      const size_t vi = static_cast<size_t>(&v - frame.views.data());
      if (!v.target && sceneDivisor_ > 1) lodViewProj_ = &vp;
      for (uint32_t i : v.opaque) {
        if (v.target) DrawRun(world, lit_, frame.batches[i], targetRuns_[vi][i].first, targetRuns_[vi][i].count);
        else DrawBatch(world, lit_, frame.batches[i]);
      }
      lodViewProj_ = nullptr;
      // The sky after the opaque models, at the far plane: only the pixels they leave uncovered
      // are shaded, where a sky drawn first would be shaded under every model as well.
      if (v.clearColorBuffer && v.skyTop.a > 0) DrawSky(v);
      DrawBatches(world, v.transparent, vp, true);
    }
    wholeRuns_ = false;
  }

  if (bars) {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ClearToSky(frame);
  }
  // The parts composed again: the damage's rectangles, or the one around them all.
  partCount_ = 0;
  if (!whole && damage.partCount > 1 && damage.PartsBounds() == both) {
    for (int i = 0; i < damage.partCount; ++i) parts_[partCount_++] = damage.parts[i];
  } else if (!both.empty()) {
    parts_[partCount_++] = both;
  }
  if (partCount_ > 0) {
    UploadCanvasVertices(frame);
    if (!whole) OccluderPixels(frame, layerW_, layerH_, composeOccluders_, &composeOccluderCanvas_);
    if (partCount_ > 1) MeasureCanvasDraws(frame);
    for (int i = 0; i < partCount_; ++i) ComposePart(world, frame, parts_[i], layer, hidden, whole, composeFbo);
  }

  // What changed in the window's framebuffer, part by part.
  windowPartCount_ = 0;
  for (int i = 0; i < partCount_; ++i) {
    const PixelRect& p = parts_[i];
    windowParts_[windowPartCount_++] = {picture.x + p.x0, picture.y + p.y0, picture.x + p.x1, picture.y + p.y1};
  }
  if (inWindow_) {
    // Already in the window's framebuffer: the changed part, or all of it drawn whole.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    if (bars) {
      windowParts_[0] = {0, 0, fbW, fbH};
      windowPartCount_ = 1;
      return windowParts_[0];
    }
    return {picture.x + both.x0, picture.y + both.y0, picture.x + both.x1, picture.y + both.y1};
  }

  // The bars around the picture, then the kept picture into the window: all of it, or only the changed
  // part when the window still holds the rest (the layers have the picture's size).
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, fbW, fbH);
  PixelRect changed{0, 0, fbW, fbH};
  glBindFramebuffer(GL_READ_FRAMEBUFFER, composeFbo_);
  if (windowKept) {
    changed = {picture.x + both.x0, picture.y + both.y0, picture.x + both.x1, picture.y + both.y1};
    for (int i = 0; i < partCount_; ++i) {
      const PixelRect& p = parts_[i];
      const PixelRect& w = windowParts_[i];
      glBlitFramebuffer(p.x0, p.y0, p.x1, p.y1, w.x0, w.y0, w.x1, w.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
  } else {
    windowParts_[0] = changed;
    windowPartCount_ = 1;
    if (picture.width != fbW || picture.height != fbH) ClearToSky(frame);
    glBlitFramebuffer(0, 0, layerW_, layerH_, picture.x, picture.y, picture.x + picture.width,
                      picture.y + picture.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindVertexArray(0);
  return changed;
}

void GLRenderer::ComposePart(World& world, const RenderFrame& frame, const PixelRect& part, const PictureRect& layer,
                             bool hidden, bool whole, unsigned composeFbo) {
  // The scene resolved into the picture where anything changed, then the UI over it there.
  const int ox = layer.x, oy = layer.y;
  part_ = part;
  redraw_ = {part.x0 + ox, part.y0 + oy, part.x1 + ox, part.y1 + oy};
  glEnable(GL_SCISSOR_TEST);
  Scissor(layer.x, layer.y, layer.width, layer.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, composeFbo);
  // Wholly under a canvas's opaque rectangle (a wheel turning on its panel), the part shows
  // neither the scene nor the canvases below that one.
  size_t firstCanvas = hidden ? static_cast<size_t>(frame.cover) : 0;
  bool sceneShows = !hidden;
  if (!whole) {
    for (size_t i = 0; i < composeOccluders_.size(); ++i) {
      const PixelRect& o = composeOccluders_[i];
      const bool holds = o.x0 <= part.x0 && o.y0 <= part.y0 && o.x1 >= part.x1 && o.y1 >= part.y1;
      if (holds && static_cast<size_t>(composeOccluderCanvas_[i]) >= firstCanvas) {
        firstCanvas = static_cast<size_t>(composeOccluderCanvas_[i]);
        sceneShows = false;
      }
    }
  }
  // (Under a covering canvas the scene is not copied: the canvas paints over all of it.)
  if (sceneShows && sceneDivisor_ == 1) {
    glBlitFramebuffer(part.x0, part.y0, part.x1, part.y1, part.x0 + ox, part.y0 + oy, part.x1 + ox, part.y1 + oy,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  } else if (sceneShows) {
    // Scaled up with smoothing, always by the same mapping (picture = scene x divisor). The
    // copied part reaches a scene pixel beyond the changed one on each side, and the scissor
    // keeps only the changed part: its edge pixels are smoothed from their real neighbours, as
    // in a copy of the whole picture, and no seam shows where a part was drawn again.
    const int d = sceneDivisor_;
    const PixelRect s = ToScene(part);
    const int sx0 = std::max(0, s.x0 - 1), sy0 = std::max(0, s.y0 - 1);
    const int sx1 = std::min(sceneW_, s.x1 + 1), sy1 = std::min(sceneH_, s.y1 + 1);
    glBlitFramebuffer(sx0, sy0, sx1, sy1, sx0 * d + ox, sy0 * d + oy, sx1 * d + ox, sy1 * d + oy,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, composeFbo);
  glViewport(layer.x, layer.y, layer.width, layer.height);
  for (size_t i = firstCanvas; i < frame.canvases.size(); ++i) DrawCanvas(world, frame.canvases[i], i, layer);
}

void GLRenderer::UploadCanvasVertices(const RenderFrame& frame) {
  // All canvases' vertices in one upload before any of them draws: a software rasterizer waits
  // for the draws that read a buffer before it takes new data into it.
  canvasBase_.clear();
  size_t total = 0;
  for (const CanvasView& c : frame.canvases) {
    canvasBase_.push_back(total);
    total += c.vertices.size();
  }
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  const size_t bytes = total * sizeof(UiVertex);
  if (bytes > uiCapacity_) {
    uiCapacity_ = std::max(bytes, uiCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiCapacity_), nullptr, GL_STREAM_DRAW);
  }
  for (size_t i = 0; i < frame.canvases.size(); ++i) {
    const auto& v = frame.canvases[i].vertices;
    if (!v.empty())
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(canvasBase_[i] * sizeof(UiVertex)),
                      static_cast<GLsizeiptr>(v.size() * sizeof(UiVertex)), v.data());
  }
}

void GLRenderer::MeasureCanvasDraws(const RenderFrame& frame) {
  drawRects_.clear();
  canvasDrawBase_.clear();
  for (const CanvasView& c : frame.canvases) {
    canvasDrawBase_.push_back(drawRects_.size());
    for (const UiDraw& d : c.draws) {
      float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
      for (uint32_t i = d.firstVertex; i < d.firstVertex + d.vertexCount && i < c.vertices.size(); ++i)
        x0 = std::min(x0, c.vertices[i].x), x1 = std::max(x1, c.vertices[i].x), y0 = std::min(y0, c.vertices[i].y),
        y1 = std::max(y1, c.vertices[i].y);
      if (x1 < x0) {
        drawRects_.push_back({});
        continue;
      }
      const Vec3 lo = c.proj.MultiplyPoint({x0, y0, 0}), hi = c.proj.MultiplyPoint({x1, y1, 0});
      // Rounded outwards, a pixel more: what a quad's smoothed edge touches.
      drawRects_.push_back(
          {static_cast<int>(std::floor((std::min(lo.x, hi.x) * 0.5f + 0.5f) * static_cast<float>(layerW_))) - 1,
           static_cast<int>(std::floor((std::min(lo.y, hi.y) * 0.5f + 0.5f) * static_cast<float>(layerH_))) - 1,
           static_cast<int>(std::ceil((std::max(lo.x, hi.x) * 0.5f + 0.5f) * static_cast<float>(layerW_))) + 1,
           static_cast<int>(std::ceil((std::max(lo.y, hi.y) * 0.5f + 0.5f) * static_cast<float>(layerH_))) + 1});
    }
  }
}

bool GLRenderer::InPart(const PixelRect& r) const {
  return partCount_ <= 1 || (r.x0 < part_.x1 && part_.x0 < r.x1 && r.y0 < part_.y1 && part_.y0 < r.y1);
}

void GLRenderer::DrawSky(const RenderView& v) {
  if (!skyVao_) {
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &skyVbo_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, 6 * sizeof(UiVertex), nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(16));
  }
  Color lo = v.clearColor, hi = v.skyTop;
  lo.a = hi.a = 1;
  const UiVertex quad[6] = {{-1, -1, 0, 0, lo}, {-1, 1, 0, 0, hi}, {1, 1, 0, 0, hi},
                            {-1, -1, 0, 0, lo}, {1, 1, 0, 0, hi},  {1, -1, 0, 0, lo}};
  glBindVertexArray(skyVao_);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
  glUseProgram(ui_.id);
  // The quad is already in clip space; moved onto the far plane (depth 1, as cleared), it passes
  // the depth test only where nothing was drawn.
  Uniform(ui_.viewProj, Mat4::TRS({0, 0, 1}, Quat{}, {1, 1, 1}));
  glUniform1i(ui_.tex, 0);
  glUniform1i(ui_.mode, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, white_);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  ++stats_.drawCalls;
  stats_.triangles += 2;
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

// Returns the RGBA pixels of a rectangle of the window, top row first. It reads the window's own
// framebuffer, so it has to follow Render before the buffers are swapped.
std::vector<uint8_t> GLRenderer::ReadPixels(const PictureRect& r) const {
  std::vector<uint8_t> px(static_cast<size_t>(r.width) * r.height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  // GL reads bottom row first; images are stored top row first.
  size_t row = static_cast<size_t>(r.width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and then 1 and 3 trade
  // places, and the middle row stays.
  for (int y = 0; y < r.height / 2; ++y) {
    uint8_t* a = px.data() + y * row;
    uint8_t* b = px.data() + (r.height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  return px;
}

}  // namespace eng
