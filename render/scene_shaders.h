#pragma once
// GLSL ES 3.00 sources of the 3D view. Lit surfaces take a warm key light (the sun, with a
// percentage-closer filtered shadow map for soft contact shadows) and a hemisphere fill: cool
// light from the sky on faces turned up, a dim bounce from the ground on faces turned down, so
// the three faces of a cube read in three shades. Lighting is done on linear colours, then a
// filmic curve maps it to the screen so that nothing clips, the scene's grade is applied, and
// far surfaces fade into the horizon colour of the sky.

namespace render::shaders {

// The shared end of the picture, put between a fragment shader's head and its body: exposure,
// the filmic curve (a fitted film response: it rolls the highlights off instead of clipping),
// the grade. Colours in and out are linear; ToScreen encodes for the screen.
inline constexpr const char* GradeFunctions = R"(
uniform float uExposure;
uniform float uSaturation;
uniform vec3 uShadowTint;
vec3 Filmic(vec3 x) {
    x *= uExposure;
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 Grade(vec3 c) {
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = max(mix(vec3(luma), c, uSaturation), 0.0);
    return c + uShadowTint * (1.0 - smoothstep(0.0, 0.5, luma));
}
vec3 ToScreen(vec3 linear) { return pow(clamp(linear, 0.0, 1.0), vec3(1.0 / 2.2)); }
vec3 ToLinear(vec3 screen) { return pow(max(screen, 0.0), vec3(2.2)); }
)";

inline constexpr const char* Sky = R"(#version 300 es
precision highp float;
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The sky: the horizon colour at the horizon, the sky colour at the top of the screen, a glow
// round the sun. Without a camera (uHasView 0) the gradient runs up the screen.
inline constexpr const char* SkyFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform float uHasView;
uniform mat4 uInverseViewProjection;
uniform float uTopElevation;   // sine of the elevation seen at the top of the screen
uniform vec3 uToSun;
uniform vec3 uSunColour;
out vec4 fragColour;
void main() {
    if (uHasView < 0.5) {
        fragColour = vec4(mix(uHorizon, uTop, smoothstep(0.0, 1.0, vUv.y)), 1.0);
        return;
    }
    vec2 ndc = vUv * 2.0 - 1.0;
    vec4 nearPoint = uInverseViewProjection * vec4(ndc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(ndc, 1.0, 1.0);
    vec3 ray = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float up = clamp(ray.y / max(uTopElevation, 0.05), 0.0, 1.0);
    vec3 sky = mix(uHorizon, uTop, smoothstep(0.0, 1.0, sqrt(up)));
    if (ray.y < 0.0) sky = uHorizon * (1.0 - 0.08 * smoothstep(0.0, 0.3, -ray.y));
    float toSun = max(dot(ray, uToSun), 0.0);
    sky += uSunColour * (pow(toSun, 48.0) * 0.5 + pow(toSun, 6.0) * 0.12);
    sky = mix(sky, vec3(1.0, 0.98, 0.9), smoothstep(0.9985, 0.9993, toSun));   // the sun's disc
    fragColour = vec4(min(sky, vec3(1.0)), 1.0);
}
)";

// INSTANCED is defined (or not) by the line the renderer puts after #version.
inline constexpr const char* LitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColour;
#ifdef INSTANCED
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColour;
#else
uniform mat4 uModel;
uniform vec4 uColour;
#endif
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vNormal;
out vec4 vColour;
out vec4 vLightSpace;
out vec3 vWorld;
void main() {
#ifdef INSTANCED
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 colour = iColour;
#else
    mat4 model = uModel;
    vec4 colour = uColour;
#endif
    vec4 world = model * vec4(aPosition, 1.0);
    vNormal = mat3(model) * aNormal;   // scales are near uniform; the normal is renormalised
    vColour = colour * aColour;
    vWorld = world.xyz;
    // Looked up a little off the surface, so that a face does not shadow itself (acne).
    vLightSpace = uLightViewProjection * vec4(world.xyz + normalize(vNormal) * 0.12, 1.0);
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* LitFragmentHead = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
)";

// After LitFragmentHead and GradeFunctions.
inline constexpr const char* LitFragment = R"(
in vec3 vNormal;
in vec4 vColour;
in vec4 vLightSpace;
in vec3 vWorld;
uniform vec3 uLightDirection;   // the way the light travels
uniform vec3 uLightColour;
uniform vec3 uAmbient;          // fill from the sky
uniform vec3 uGround;           // fill bounced from the ground
uniform vec3 uEmissive;
uniform float uFlat;
uniform float uShadows;         // 0: no shadow map this frame
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform vec3 uEye;
uniform vec3 uFogColour;        // the horizon, as the screen shows it
uniform vec3 uFog;              // start, end, height
out vec4 fragColour;

float Lit() {
    if (uShadows < 0.5) return 1.0;
    vec3 p = vLightSpace.xyz / vLightSpace.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float depth = p.z - 0.003;
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel * 1.5, depth));
    return sum / 9.0;
}

float Haze() {
    float distance = length(vWorld - uEye);
    float far = smoothstep(uFog.x, uFog.y, distance);
    return far * exp(-max(vWorld.y, 0.0) / max(uFog.z, 0.01));
}

void main() {
    if (uFlat > 0.5) {
        fragColour = vec4(vColour.rgb + uEmissive, vColour.a);
        return;
    }
    vec3 n = normalize(vNormal);
    float facing = dot(n, -uLightDirection);
    float key = max(facing, 0.0) * mix(0.25, 1.0, Lit());
    vec3 fill = mix(uGround, uAmbient, n.y * 0.5 + 0.5);
    vec3 albedo = ToLinear(vColour.rgb);
    vec3 lit = albedo * (fill + uLightColour * key) + ToLinear(uEmissive);
    vec3 screen = ToScreen(Grade(Filmic(lit)));
    fragColour = vec4(mix(screen, uFogColour, Haze()), vColour.a);
}
)";

inline constexpr const char* DepthVertex = R"(
layout(location = 0) in vec3 aPosition;
#ifdef INSTANCED
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
#else
uniform mat4 uModel;
#endif
uniform mat4 uLightViewProjection;
void main() {
#ifdef INSTANCED
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
#else
    mat4 model = uModel;
#endif
    gl_Position = uLightViewProjection * model * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* DepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The rim of an outlined mesh: its back faces, grown a little, in one dark colour.
inline constexpr const char* OutlineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

inline constexpr const char* OutlineFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uColour;
out vec4 fragColour;
void main() { fragColour = uColour; }
)";

// Particles and billboards: quads built on the CPU, already facing the camera.
inline constexpr const char* QuadVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// A spark in the debris' style: a small cube seen corner-on, its lit top face brighter, its
// shaded side darker, with a glowing core.
inline constexpr const char* ParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() {
    vec2 p = (vUv - 0.5) * 2.0;               // -1..1, y down
    if (max(abs(p.x), abs(p.y)) > 0.8) discard;
    float shade = p.y < -0.25 ? 1.25 : (p.x > 0.0 ? 0.8 : 1.0);
    float core = 1.0 - smoothstep(0.0, 0.6, length(p));
    fragColour = vec4(min(vColour.rgb * shade + core * 0.25, vec3(1.0)), vColour.a);
}
)";

inline constexpr const char* BillboardFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uPicture;
out vec4 fragColour;
void main() {
    vec4 c = texture(uPicture, vUv) * vColour;
    if (c.a <= 0.02) discard;
    fragColour = c;
}
)";

} // namespace render::shaders
