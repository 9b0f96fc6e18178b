#pragma once
// GLSL ES 3.00 sources of the 3D view. The lit shader takes a half-Lambert ("wrapped") diffuse
// term so that faces turned from the sun stay readable, plus the scene's ambient and a
// percentage-closer filtered shadow map for soft ground shadows.

namespace render::shaders {

inline constexpr const char* Sky = R"(#version 300 es
precision highp float;
out vec2 vUv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 1.0, 1.0);
}
)";

inline constexpr const char* SkyFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColour;
void main() {
    float t = smoothstep(0.0, 1.0, vUv.y);
    fragColour = vec4(mix(uHorizon, uTop, t), 1.0);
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
    // Looked up a little off the surface, so that a face does not shadow itself (acne).
    vLightSpace = uLightViewProjection * vec4(world.xyz + normalize(vNormal) * 0.12, 1.0);
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* LitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec4 vColour;
in vec4 vLightSpace;
uniform vec3 uLightDirection;   // the way the light travels
uniform vec3 uLightColour;
uniform vec3 uAmbient;
uniform vec3 uEmissive;
uniform float uFlat;
uniform float uShadows;         // 0: no shadow map this frame
uniform float uShadowTexel;
uniform sampler2DShadow uShadowMap;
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

void main() {
    if (uFlat > 0.5) {
        fragColour = vec4(vColour.rgb + uEmissive, vColour.a);
        return;
    }
    vec3 n = normalize(vNormal);
    float facing = dot(n, -uLightDirection);
    float wrapped = clamp(facing * 0.5 + 0.5, 0.0, 1.0);
    wrapped *= wrapped;
    float shadow = mix(0.45, 1.0, Lit() * step(0.0, facing) + (1.0 - step(0.0, facing)) * 0.6);
    vec3 sky = uAmbient * (0.85 + 0.15 * n.y);          // a little more light from above
    vec3 light = sky + uLightColour * wrapped * shadow;
    fragColour = vec4(vColour.rgb * light + uEmissive, vColour.a);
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

// A soft round spark: bright core, fading rim.
inline constexpr const char* ParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() {
    float d = length(vUv - 0.5) * 2.0;
    float a = 1.0 - smoothstep(0.55, 1.0, d);
    if (a <= 0.0) discard;
    fragColour = vec4(vColour.rgb * (1.0 + 0.3 * (1.0 - d)), vColour.a * a);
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
