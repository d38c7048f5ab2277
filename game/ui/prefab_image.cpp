#include "game/ui/prefab_image.h"

#include "engine/ui/sprite.h"

namespace game {

void PrefabImage::Reflect(engine::TypeBuilder<PrefabImage>& t) {
    t.Field("resource", &PrefabImage::resource);
}

} // namespace game
