/*
 * Works out how wide and how dark a ground shadow is from its object's height, and lists its
 * fields for reflection.
 */
#include "engine/render/blob_shadow.h"

#include "engine/core/field_traits.h"

namespace engine {

void BlobShadow::ShapeAt(float y, float& diameter, float& alpha) const {
    float h = y - groundHeight;
    float fade = fadeHeight > 0 ? Clamp01(h / fadeHeight) : (h > 0 ? 1.0f : 0.0f);
    if (h < 0) fade = 0; // below its ground (sinking into it): full shadow
    // Rising halves the diameter at most: with the defaults, height 2 gives fade 0.5, diameter
    // 0.75 and alpha 0.175.
    diameter = size * (1.0f - 0.5f * fade);
    alpha = Clamp01(opacity) * (1.0f - fade);
}

void BlobShadow::Reflect(TypeBuilder<BlobShadow>& t) {
    t.Field("size", &BlobShadow::size)
        .Field("opacity", &BlobShadow::opacity)
        .Field("groundHeight", &BlobShadow::groundHeight)
        .Field("fadeHeight", &BlobShadow::fadeHeight);
}

} // namespace engine
