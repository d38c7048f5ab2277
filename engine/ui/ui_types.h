#pragma once
#include "engine/core/reflect.h"

namespace engine {

// Adds the UI widgets (Canvas, RectTransform, Image, Text, Button, Toggle) and the Sprite record to a
// registry, so that scene files can use them.
void RegisterUiTypes(TypeRegistry& registry);

} // namespace engine
