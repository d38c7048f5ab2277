#include "engine/anim/anim_types.h"

#include "engine/anim/animator.h"
#include "engine/anim/clip.h"
#include "engine/anim/controller.h"

namespace engine {

void RegisterAnimTypes(TypeRegistry& registry) {
    // The records inside a controller first: the clip record takes over the clip's fields.
    registry.AddStruct<ClipChannel>("ClipChannel");
    registry.AddStruct<ClipEvent>("ClipEvent");
    registry.AddStruct<ClipData>("ClipData");
    registry.AddStruct<ParameterDef>("AnimatorParameter");
    registry.AddStruct<StateDef>("AnimatorState");
    registry.AddStruct<ConditionDef>("AnimatorCondition");
    registry.AddStruct<TransitionDef>("AnimatorTransition");
    registry.AddAsset<AnimationClip>("AnimationClip");
    registry.AddAsset<AnimatorController>("AnimatorController");
    registry.AddComponent<Animator>("Animator");
}

} // namespace engine
