// The GLSL sources of the OpenGL renderer's programs, in parts that the
// renderer joins in order when it builds each program.
#include "engine/render/gl_shaders.h"

namespace engine::gl {

// Mirrors projectorSample (projector.cpp): outside the box or frustum the
// surface keeps its colour (1); inside, white texels leave it as it is and
// darker ones darken it by `uStrength` of their darkness. Its uniforms come
// with it, so each shader that shades by a projector declares them once.
const char* const kProjectorShade = R"(
uniform mat4 uWorldToProjector;
uniform bool uOrthographic;
uniform vec2 uHalfSize;
uniform vec2 uClip;
uniform float uStrength;
uniform float uDrift;
uniform sampler2D uShadowTex;
float projectorShade(vec3 world) {
  vec3 p = (uWorldToProjector * vec4(world, 1.0)).xyz;
  if (p.z < uClip.x || p.z > uClip.y) return 1.0;
  float scale = uOrthographic ? 1.0 : p.z;
  if (scale <= 0.0) return 1.0;
  vec2 uv = p.xy / (2.0 * uHalfSize * scale) + 0.5;
  if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) return 1.0;
  uv.y = fract(uv.y - uDrift);
  return mix(1.0, texture(uShadowTex, uv).r, uStrength);
}
)";

// The sky's colour in a direction, in linear light: the horizon colour low
// down blending into the zenith colour higher up, a glow round the sun and,
// when `disc` is set, the sun's disc itself. Below the horizon it stays the
// horizon colour, so the fog and the sky meet without a seam.
const char* const kSkyColour = R"(
uniform vec3 uSkyHorizon;
uniform vec3 uSkyZenith;
uniform vec3 uToSun;
uniform vec3 uSunColor;
vec3 skyColour(vec3 dir, bool disc) {
  float up = sqrt(max(dir.y, 0.0));
  vec3 c = mix(uSkyHorizon, uSkyZenith, up);
  float t = max(dot(dir, uToSun), 0.0);
  float t8 = t * t;
  t8 *= t8;
  t8 *= t8;
  float t64 = t8 * t8;
  t64 *= t64;
  t64 *= t64;
  c += uSunColor * (0.25 * t8 + 0.35 * t64);
  if (disc) c += uSunColor * 8.0 * smoothstep(0.99965, 0.99985, t);
  return c;
}
)";

// Linear light to the sRGB the window shows, within a fifth of a step of 255
// of the exact curve above the darkest one percent (three steps at most below
// it): square roots are far cheaper than pow on a software renderer.
const char* const kToSrgb = R"(
vec3 toSrgb(vec3 c) {
  vec3 s1 = sqrt(clamp(c, 0.0, 1.0));
  vec3 s2 = sqrt(s1);
  vec3 s3 = sqrt(s2);
  return clamp(0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3, 0.0, 1.0);
}
)";

const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform float uUvScale;
uniform bool uUvFromPosition;
uniform vec3 uEye;
uniform vec2 uFog;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out float vFog;
out vec3 vFogColour;
invariant gl_Position;
)";

// Fog by distance and its colour, the sky at the horizon that way, per vertex:
// both change slowly across a surface, and the fragments clamp the amount.
const char* const kVertexShaderMain = R"(
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vec3 away = world.xyz - uEye;
  vFog = uFog.y > uFog.x ? (length(away) - uFog.x) / (uFog.y - uFog.x) : 0.0;
  vFogColour = skyColour(normalize(vec3(away.x, 0.0, away.z) + vec3(0.0, 1e-4, 0.0)), false);
  vNormal = uNormalMatrix * aNormal;
  vColor = aColor;
  if (uUvFromPosition) {
    // A primitive's texture lies along the two world axes closest to its face.
    vec3 n = abs(normalize(vNormal));
    vec2 uv = n.y >= n.x && n.y >= n.z ? world.xz : (n.x >= n.z ? world.zy : world.xy);
    vUv = uv * uUvScale;
  } else {
    vUv = aUv * uUvScale;
  }
  gl_Position = uViewProjection * world;
}
)";

// Sun (Lambert and Blinn-Phong, both blocked by the shadow map) plus
// hemisphere ambient, emissive added after; linear fog towards the sky at
// the horizon; everything in linear light, written out in sRGB.
const char* const kFragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in float vFog;
in vec3 vFogColour;
uniform vec4 uColor;
uniform bool uTextured;
uniform sampler2D uTexture;
uniform float uSpecular;
uniform float uShininess;
uniform vec3 uEmissive;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uEye;
uniform bool uShadowOn;
uniform bool uSunShadowOn;
uniform bool uSoftShadows;
uniform sampler2DShadow uSunShadow;
uniform mat4 uSunViewProjection;
uniform float uSunTexel;
out vec4 fragColor;
)";

const char* const kFragmentShaderMain = R"(
// 1 in full sun, 0 in full shadow; beyond the shadow map's square it fades to 1.
float sunLight(vec3 n, float facing) {
  if (!uSunShadowOn || facing <= 0.0) return 1.0;
  // Pushed out along the normal by a texel or two, so a surface does not shadow itself.
  vec3 p = vWorld + n * (uSunTexel * (1.0 + 2.0 * (1.0 - facing)));
  vec4 s = uSunViewProjection * vec4(p, 1.0);
  vec3 c = s.xyz * 0.5 + 0.5;
  vec2 edge = abs(s.xy);
  float fade = smoothstep(0.85, 1.0, max(edge.x, edge.y));
  if (fade >= 1.0 || c.z >= 1.0) return 1.0;
  // Each look-up already blends the four nearest texels' tests; soft shadows take four of them.
  float lit = texture(uSunShadow, c);
  if (uSoftShadows) {
    float step = 1.0 / float(textureSize(uSunShadow, 0).x);
    lit = 0.25 * (texture(uSunShadow, vec3(c.xy + vec2(-0.5, -0.5) * step, c.z)) +
                  texture(uSunShadow, vec3(c.xy + vec2(0.5, -0.5) * step, c.z)) +
                  texture(uSunShadow, vec3(c.xy + vec2(-0.5, 0.5) * step, c.z)) +
                  texture(uSunShadow, vec3(c.xy + vec2(0.5, 0.5) * step, c.z)));
  }
  return mix(lit, 1.0, fade);
}
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec4 base = uColor * vColor;
  if (uTextured) base *= texture(uTexture, vUv);
  float facing = dot(n, uToSun);
  float diffuse = max(facing, 0.0);
  float sun = sunLight(n, facing);
  float highlight = 0.0;
  if (uSpecular > 0.0 && facing > 0.0) {
    vec3 halfway = normalize(uToSun + normalize(uEye - vWorld));
    highlight = uSpecular * pow(max(dot(n, halfway), 0.0), uShininess);
  }
  vec3 ambient = mix(uAmbientGround, uAmbientSky, 0.5 + 0.5 * n.y);
  vec3 lit = base.rgb * (ambient + uSunColor * diffuse * sun) + uSunColor * highlight * sun;
  if (uShadowOn) lit *= projectorShade(vWorld);
  lit += uEmissive;
  lit = mix(lit, vFogColour, clamp(vFog, 0.0, 1.0));
  fragColor = vec4(toSrgb(lit), base.a);
}
)";

// The sun's shadow map: depth only.
const char* const kShadowVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0)); }
)";
const char* const kShadowFragmentShader = R"(#version 330 core
void main() {}
)";

// One triangle over the whole screen, at the far plane (drawn where the depth
// is still clear); each pixel looks along the camera's ray through it.
const char* const kSkyVertexShader = R"(#version 330 core
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uCamForward;
uniform vec2 uTanHalf;
out vec3 vRay;
void main() {
  vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vRay = uCamForward + uCamRight * (corner.x * uTanHalf.x) + uCamUp * (corner.y * uTanHalf.y);
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";
const char* const kSkyFragmentShader = R"(#version 330 core
in vec3 vRay;
out vec4 fragColor;
)";
const char* const kSkyFragmentShaderMain = R"(
void main() { fragColor = vec4(toSrgb(skyColour(normalize(vRay), true)), 1.0); }
)";

// The projector pass draws the opaque meshes again with the mesh shader's
// positions (the same sums, so equal depths pass GL_LEQUAL) and multiplies the
// colour below by the shade it works out.
const char* const kProjectorVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec3 vWorld;
invariant gl_Position;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  gl_Position = uViewProjection * world;
}
)";

// A projector after the first, as a pass of its own; fog fades its shade out.
// The colour below is already in sRGB, so the linear shade is encoded to match.
const char* const kProjectorFragmentShader = R"(#version 330 core
in vec3 vWorld;
uniform vec3 uEye;
uniform vec2 uFog;
out vec4 fragColor;
)";

const char* const kProjectorFragmentShaderMain = R"(
void main() {
  float shade = projectorShade(vWorld);
  if (shade >= 1.0) discard;
  if (uFog.y > uFog.x) shade = mix(shade, 1.0, clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0));
  fragColor = vec4(toSrgb(vec3(shade)), 1.0);
}
)";
// A camera-facing quad per particle instance: the corner (-1..1) turned by the
// particle's rotation and stretched to half its size along the camera's axes.
const char* const kParticleVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 iPosition;
layout(location = 2) in float iSize;
layout(location = 3) in float iRotation;
layout(location = 4) in vec4 iColor;
layout(location = 5) in float iVariant;
uniform mat4 uViewProjection;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
flat out float vStretch;
void main() {
  float a = radians(iRotation);
  float c = cos(a), s = sin(a);
  vec2 turned = vec2(c * aCorner.x - s * aCorner.y, s * aCorner.x + c * aCorner.y);
  vec3 world = iPosition + (uCamRight * turned.x + uCamUp * turned.y) * (0.5 * iSize);
  vCorner = aCorner;
  vColor = iColor;
  vWorld = world;
  // Six shapes: from round to a puff a third wider than high (the rotation turns it).
  vStretch = 1.0 + 0.07 * mod(iVariant, 6.0);
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// A soft round puff, no texture: full alpha in the middle, fading smoothly to
// nothing at the rim. Unlit; fogged like the meshes.
const char* const kParticleFragmentShader = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
flat in float vStretch;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
  float r = length(vec2(vCorner.x, vCorner.y * vStretch));
  float alpha = vColor.a * (1.0 - smoothstep(0.2, 1.0, r));
  if (alpha < 0.004) discard;
  vec3 rgb = vColor.rgb;
  if (uFog.y > uFog.x) rgb = mix(rgb, uFogColor, clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0));
  fragColor = vec4(rgb, alpha);
}
)";

const char* const kSpriteVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec3 vWorld;
void main() {
  vec4 world = uModel * vec4(0.5 * aCorner, 0.0, 1.0);
  vUv = 0.5 * aCorner + 0.5;
  vWorld = world.xyz;
  gl_Position = uViewProjection * world;
}
)";

const char* const kSpriteFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec3 vWorld;
uniform vec4 uColor;
uniform bool uTextured;
uniform sampler2D uTexture;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
  vec4 c = uColor;
  if (uTextured) c *= texture(uTexture, vUv);
  if (c.a < 0.004) discard;
  if (uFog.y > uFog.x) c.rgb = mix(c.rgb, uFogColor, clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0));
  fragColor = c;
}
)";

}  // namespace engine::gl
