#pragma once
// The renderer's shaders, without their version line: it is chosen when they are compiled, so that
// the same text serves GLSL 3.30 (desktop) and GLSL ES 3.00 (phones).

namespace engine::shaders {

// Every mesh is flat shaded (the three corners of a triangle share its normal and its instance's colour),
// so the light is worked out once per corner and handed to the pixels unchanged.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iRow0;
layout(location = 3) in vec4 iRow1;
layout(location = 4) in vec4 iRow2;
layout(location = 5) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uUnlit;
out vec3 vWorld;
flat out vec4 vLit;
void main() {
    vec4 p = vec4(aPosition, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    // Columns of the model matrix; their cross products turn normals correctly under any scale.
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    vec3 n = cross(c1, c2) * aNormal.x + cross(c2, c0) * aNormal.y + cross(c0, c1) * aNormal.z;
    if (dot(c0, cross(c1, c2)) < 0.0) n = -n;
    n = normalize(n);
    // Wrapped diffuse light: soft, with no black side.
    float wrap = clamp(dot(n, -uLightDir) * 0.5 + 0.5, 0.0, 1.0);
    vec3 light = uAmbient + (vec3(1.0) - uAmbient) * uLightColor * (wrap * wrap);
    vLit = vec4(mix(iColor.rgb * light, iColor.rgb, uUnlit), iColor.a);
    vWorld = world;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// The mesh fragment shader comes in variants, chosen per draw by what it needs (defined names before the
// text): FOG, distance fog toward the horizon colour, for draws that reach far enough for it; CUTAWAY,
// the see-through circle round the camera's focus. A draw that needs neither gives each pixel its
// corner's colour as it stands, which is most of a frame in play.
inline constexpr const char* kMeshFragment = R"(
flat in vec4 vLit;
#ifdef FOG
in vec3 vWorld;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
#endif
#ifdef CUTAWAY
// The cut-away circle: centre and radius in pixels.
uniform vec4 uCutaway;
#endif
out vec4 oColor;
void main() {
    vec3 color = vLit.rgb;
    float alpha = vLit.a;
#ifdef CUTAWAY
    // Solid outside the circle, see-through inside, with a darker rim where the cut runs.
    float d = distance(gl_FragCoord.xy, uCutaway.xy) / max(uCutaway.z, 1.0);
    float open = 1.0 - smoothstep(0.82, 1.0, d);
    float rim = smoothstep(0.74, 0.88, d) * (1.0 - smoothstep(0.96, 1.06, d));
    color *= 1.0 - 0.4 * rim;
    alpha = mix(1.0, alpha, open);
#endif
#ifdef FOG
    float span = max(uFog.y - uFog.x, 0.001);
    float fog = clamp((distance(vWorld, uEye) - uFog.x) / span, 0.0, 1.0);
    color = mix(color, uFogColor, fog);
#endif
    oColor = vec4(color, alpha);
}
)";

inline constexpr const char* kSkyVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec2 vUv;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform float uPitch;
uniform float uTanHalfFov;
out vec4 oColor;
void main() {
    // Elevation of the pixel's view direction: the horizon colour at and below the horizon, the top
    // colour from 45 degrees up.
    float elevation = uPitch + atan((vUv.y * 2.0 - 1.0) * uTanHalfFov);
    float t = smoothstep(0.0, 1.0, clamp(elevation / radians(45.0), 0.0, 1.0));
    oColor = vec4(mix(uHorizon, uTop, t), 1.0);
}
)";

inline constexpr const char* kSpriteVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 oColor;
void main() {
    oColor = texture(uTexture, vUv) * vColor;
}
)";

} // namespace engine::shaders
