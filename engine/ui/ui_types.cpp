/*
 * Fills a type registry with the UI types under fixed names, sorting each into plain struct, asset
 * or component. The strings are separate from the C++ identifiers, so renaming a class leaves its
 * registered name as it was.
 */
#include "engine/ui/ui_types.h"

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_call.h"

namespace engine {

void RegisterUiTypes(TypeRegistry& registry) {
    registry.AddStruct<SpriteShape>("SpriteShape");
    registry.AddAsset<Sprite>("Sprite");
    registry.AddStruct<UiCall>("UiCall");
    registry.AddComponent<Canvas>("Canvas");
    registry.AddComponent<RectTransform>("RectTransform");
    registry.AddComponent<Image>("Image");
    registry.AddComponent<Text>("Text");
    registry.AddComponent<Button>("Button");
    registry.AddComponent<Toggle>("Toggle");
}

} // namespace engine
