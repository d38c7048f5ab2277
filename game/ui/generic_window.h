#pragma once
// A screen: shown by activating its object, hidden by deactivating it.
#include "engine/core/field_traits.h"

namespace game {

class GenericWindow : public engine::Component {
public:
    virtual void Open() { gameObject().SetActive(true); }
    virtual void Close() { gameObject().SetActive(false); }
    static void Reflect(engine::TypeBuilder<GenericWindow>& t) {
        t.Method("Open", &GenericWindow::Open).Method("Close", &GenericWindow::Close);
    }
};

} // namespace game
