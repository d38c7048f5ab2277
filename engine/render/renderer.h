#pragma once
// Mesh renderers: a built-in (or code-made) mesh drawn with a material on the object's transform.
// "Skinned" renderers are the characters' body parts; they draw the same way and exist as their own
// type so that code can tell bodies from props.
#include "engine/core/bounds.h"
#include "engine/core/field_traits.h"
#include "engine/render/material.h"
#include "engine/render/render_component.h"

#include <string>

namespace engine {

// A colour that counts only once a scene or the code has given one.
struct ColorOverride {
    bool set = false;
    Color value = Color::white();
};

template <>
struct FieldTraits<ColorOverride> {
    static bool Read(const Json& v, ColorOverride& out, ReadContext&, std::string& err) {
        if (JsonIsNull(v)) {
            out = {};
            return true;
        }
        if (!ReadJson(v, out.value, err)) return false;
        out.set = true;
        return true;
    }
    static void Copy(const ColorOverride& src, ColorOverride& dst, const CopyMap&) { dst = src; }
};

class Renderer : public RenderComponent {
public:
    std::string mesh = "cube";
    const Material* material = nullptr;
    // This renderer's own material colour (as if its material were copied and recoloured).
    ColorOverride color;

    const Material* sharedMaterial() const { return material; }
    // Gives the renderer a shared material; its own colour is dropped.
    void SetMaterial(const Material* m);
    // The colour it is drawn with: its own when set, else the material's (white without one).
    Color materialColor() const;
    void SetMaterialColor(Color c);
    bool transparent() const { return material && material->transparent; }
    bool unlit() const { return material && material->unlit; }
    bool cutaway() const { return material && material->cutaway; }

    // The mesh's box and the box around the renderer in world space.
    Bounds localBounds() const;
    Bounds bounds() const;

    // Resolved mesh id in the renderer's world (-1 when the mesh is unknown); cached by the renderer.
    int meshId() const;

    template <class T>
    static void ReflectRenderer(TypeBuilder<T>& t) {
        t.Field("mesh", &Renderer::mesh)
            .Field("material", &Renderer::material)
            .Field("color", &Renderer::color);
    }

private:
    mutable bool resolved_ = false;
    mutable const RenderWorld* resolvedWith_ = nullptr;
    mutable std::string resolvedName_;
    mutable int resolvedId_ = -1;
    mutable Bounds resolvedBounds_;
    mutable bool warned_ = false;
    void Resolve() const;
};

class MeshRenderer final : public Renderer {
public:
    static void Reflect(TypeBuilder<MeshRenderer>& t) { ReflectRenderer(t); }
};

class SkinnedMeshRenderer final : public Renderer {
public:
    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t) { ReflectRenderer(t); }
};

} // namespace engine
