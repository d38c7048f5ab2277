#pragma once
// Cameras: a perspective view along the object's forward axis. The main camera is the first active
// one that draws to the screen; others draw into named render textures that sprites can show
// (portraits of the rivals). Screen points are pixels with the origin at the lower-left corner; viewport
// points are screen points divided by the screen size; z is the distance in front of the camera.
#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/ray.h"
#include "engine/core/reflect.h"
#include "engine/render/mat4.h"
#include "engine/render/render_component.h"

#include <string>
#include <vector>

namespace engine {

class Camera final : public RenderComponent {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 500;
    int depth = 0; // screen cameras draw in rising depth order
    Color skyTop = Color::Hex(0x7FB8E6);
    Color skyHorizon = Color::Hex(0xF3E9D8);
    // Distance fog toward the horizon colour.
    float fogStart = 45;
    float fogEnd = 140;
    // Layers it draws (by name); empty: every layer.
    std::vector<std::string> cullingLayers;
    // Non-empty: draws into this render texture instead of the screen.
    std::string targetTexture;
    int targetWidth = 256;
    int targetHeight = 256;
    // A render texture camera with a clear background (for sprites cut out of the scene).
    bool transparentBackground = false;
    // A render texture camera that draws only when asked (RequestRender) and once when it starts.
    bool renderOnDemand = false;
    // What must stay in sight (the player's character), or null. Cut-away materials open a circle of
    // cutawayRadius world units round focusOffset above it; its body parts (skinned renderers) hidden
    // behind anything are drawn as a flat silhouette of silhouetteColor (alpha 0: none).
    Ref<GameObject> focus;
    Vector3 focusOffset{0, 0.9f, 0};
    float cutawayRadius = 2.2f;
    Color silhouetteColor = Color::clear();

    bool rendersToTexture() const { return !targetTexture.empty(); }
    // Size in pixels of what it draws to: its texture, or the screen.
    Vector2 pixelSize() const;
    float aspect() const;

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    // The world point at the viewport point's distance z in front of the camera.
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // The ray from the near plane through the viewport point (x, y; z is ignored).
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;

    // The layer mask of cullingLayers (all layers when empty).
    unsigned cullingMask() const;

    void RequestRender() { renderRequested_ = true; }
    bool renderRequested() const { return renderRequested_; }
    void ClearRenderRequest() { renderRequested_ = false; }
    void Start() override { renderRequested_ = true; }

    static void Reflect(TypeBuilder<Camera>& t);

private:
    bool renderRequested_ = true;
};

// The world's main camera: the active screen camera with the lowest depth, or null.
Camera* MainCamera(const World& world);

} // namespace engine
