#pragma once
// A controller checked and turned into indices: what an Animator plays from.
#include "engine/anim/controller.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct GraphCondition {
    int parameter = 0;
    ParameterType type = ParameterType::Float;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct GraphTransition {
    int to = 0;
    std::vector<GraphCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    float duration = 0;
    bool canTransitionToSelf = false;
};

struct GraphState {
    std::string name;
    const ClipData* clip = nullptr; // null: the rest pose
    float length = 1;               // seconds
    float speed = 1;
    bool loop = false;
    std::vector<GraphTransition> transitions;
};

struct GraphParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultValue = 0;
};

struct ControllerGraph {
    std::vector<GraphParameter> parameters;
    std::vector<GraphState> states;
    std::vector<GraphTransition> fromAnyState;
    int defaultState = 0;

    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
};

// Checks a controller; null with err saying what is wrong (and where) when it cannot be played.
std::unique_ptr<ControllerGraph> BuildControllerGraph(const AnimatorController& controller, std::string& err);

} // namespace engine
