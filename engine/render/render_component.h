#pragma once
// Components the renderer keeps lists of while they are enabled on an active object.
#include "engine/core/component.h"

namespace engine {

class RenderWorld;

class RenderComponent : public Component {
public:
    ~RenderComponent() override;
    void OnEnable() override;
    void OnDisable() override;
    bool tracked() const { return tracker_ != nullptr; }

private:
    friend class RenderWorld;
    RenderWorld* tracker_ = nullptr;
    int listKind_ = -1;
    int listIndex_ = -1;
};

} // namespace engine
