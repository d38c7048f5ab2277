/*
 * Drives a game world, keeping its objects, components and scenes and advancing them frame by
 * frame. Step runs systems, updates, routines and late updates in a fixed order, then carries out
 * queued destruction and after that queued scene loads. Objects get their scene and parent before
 * they wake through RefreshActive or ActivateTrees, so components start with their surroundings in
 * place. Components sit in a registry that swaps entries on removal and in step lists that keep
 * their order by leaving holes. Copying takes two passes, joined by a map from originals to
 * copies.
 */
#include "engine/core/world.h"

#include "engine/core/json_text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

World::World(const TypeRegistry& registry, uint64_t seed)
    : registry_(registry), random_(seed), routines_(*this) {}

World::~World() {
    // Tear everything down without running game steps: the process or the test is over.
    for (auto& s : scenes_)
        s->roots.clear();
    // The list is flat and holds children and templates too, so no tree has to be walked.
    // OnDisable and OnDestroy are not called here.
    for (GameObject* o : objects_) {
        for (auto& c : o->components_)
            c->Kill();
        o->components_.clear();
        delete o;
    }
    objects_.clear();
    components_.clear();
    updaters_.clear();
    lateUpdaters_.clear();
}

void World::SetContentDir(std::string dir) {
    // Set before the read below, because ReadContentFile resolves names against it. It stays set
    // even if the settings turn out to be missing or malformed.
    contentDir_ = std::move(dir);
    std::string text, err;
    if (!ReadContentFile("project.json", text, err)) return; // a project without settings: anything goes
    Json j;
    if (!ParseJsonText(text, j, err) || !j.is_object()) {
        // An empty err here means that the text was parsed but its top level is something else,
        // such as an array.
        log_.Error(Cat(contentDir_, "/project.json: ", err.empty() ? "not a JSON object" : err,
                       "; layers and tags are not declared"));
        return;
    }
    if (auto it = j.find("layers"); it != j.end() && it->is_array())
        for (auto& l : *it)
            if (l.is_string() && layers_.AddLayer(l.get<std::string>()) < 0)
                log_.Error(Cat("project.json: no room for layer \"", l.get<std::string>(), "\""));
    // Tags are gathered first and declared in a single call; entries that aren't strings are
    // skipped, as with the layers.
    if (auto it = j.find("tags"); it != j.end() && it->is_array()) {
        std::vector<std::string> tags;
        for (auto& t : *it)
            if (t.is_string()) tags.push_back(t.get<std::string>());
        layers_.DeclareTags(tags);
    }
}

void World::SetDataDir(std::string dir) {
    if (dir == dataDir_) return;
    // The hooks run while dataDir_ still names the old folder, so they can finish work that
    // belongs there. Setting the same folder again runs none of them.
    for (const auto& hook : dataDirHooks_)
        hook();
    dataDir_ = std::move(dir);
}

bool World::IsSafeContentName(std::string_view name) {
    // Accepts relative names of 1 to 200 characters from a fixed set, which leaves out backslash
    // and colon. "levels/a-1.json" passes, "../x" fails here on its first character, and "a/../b"
    // fails at the final search for "..".
    if (name.empty() || name.size() > 200 || name.front() == '/' || name.front() == '.') return false;
    // The cast is needed because std::isalnum is undefined for negative char values other than
    // EOF.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/' || c == '.' ||
              c == ' ' || c == '(' || c == ')'))
            return false;
    return name.find("..") == std::string_view::npos && name.find("//") == std::string_view::npos;
}

bool World::ReadContentFile(const std::string& relative, std::string& text, std::string& err) const {
    // Each failure returns before text is touched, so the caller's old text survives and only err
    // changes. With no content folder set, the name is taken relative to the working directory.
    if (!IsSafeContentName(relative)) {
        err = "not a plain content name: \"" + relative + "\"";
        return false;
    }
    std::string path = contentDir_.empty() ? relative : contentDir_ + "/" + relative;
    // Tested separately because on some platforms a folder can be opened as a stream and fails
    // only on reading.
    if (std::error_code ec; std::filesystem::is_directory(path, ec)) {
        err = path + ": is a folder, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err = path + ": cannot be opened";
        return false;
    }
    // A file of known size is read in one go; whatever is left (all of a pipe) as it comes.
    text.clear();
    if (std::error_code ec; std::filesystem::is_regular_file(path, ec)) {
        const auto size = std::filesystem::file_size(path, ec);
        if (!ec) {
            text.resize(static_cast<size_t>(size));
            in.read(text.data(), static_cast<std::streamsize>(size));
            // The file may have shrunk since its size was taken, so the text is cut to what was
            // read. Clearing the stream's error state then lets the peek below work; if the file
            // grew, the remainder is picked up there.
            text.resize(static_cast<size_t>(in.gcount()));
            in.clear();
        }
    }
    if (in.peek() != std::char_traits<char>::eof()) {
        std::ostringstream rest;
        rest << in.rdbuf();
        text += rest.str();
    }
    return true;
}

// ---- frame loop ------------------------------------------------------------------------------

void World::RunSystems(Phase p) {
    // Systems of one phase run in the order in which they were added.
    for (size_t i = 0; i < systems_.size(); ++i)
        if (systems_[i].phase == p) systems_[i].step();
}

void World::Step(float dt) {
    if (!(dt >= 0)) dt = 0; // NaN or negative frame times count as none
    // A long stall is cut to the limit: with a limit of 0.1, a frame of 2 seconds advances both
    // clocks by no more than 0.1.
    unscaledDeltaTime_ = std::min(dt, maxDeltaTime_);
    unscaledTime_ += unscaledDeltaTime_;
    // One hold that reports true stops the scaled clock for the whole frame. Updates still run,
    // with a deltaTime_ of 0, and unscaled time goes on. any_of stops at the first true, so later
    // holds may not be asked.
    timeHeld_ =
        std::any_of(timeHolds_.begin(), timeHolds_.end(), [](const TimeHold& h) { return h.holds(); });
    deltaTime_ = timeHeld_ ? 0.0f : unscaledDeltaTime_;
    time_ += deltaTime_;
    frameCount_++;
    inFrame_ = true;

    RunSystems(Phase::FrameStart);

    // Compaction has to come before the walks: shifting entries during one would make it skip or
    // repeat components.
    CloseStepListHoles();
    // Every-frame steps of the components that exist now; those added meanwhile start next frame.
    size_t n = updaters_.size();
    for (size_t i = 0; i < n && i < updaters_.size(); ++i) {
        Component* c = updaters_[i];
        if (!c || !c->enabled_ || c->destroying_ || !c->go_->activeInHierarchy_) continue;
        // Start waits for the first frame in which the component can run and comes directly before
        // its first Update. Since Start may disable, destroy or delist the component, the
        // conditions are tested again, beginning with the slot, which Delist sets to null.
        if (!c->started_) {
            c->started_ = true;
            c->Start();
            if (updaters_[i] != c || !c->enabled_ || c->destroying_ || !c->go_->activeInHierarchy_) continue;
        }
        c->Update();
    }

    // Routines resume between the two walks, so late updates see what both updates and routines
    // did this frame.
    routines_.ResumeDue();
    RunSystems(Phase::AfterRoutines);

    n = lateUpdaters_.size();
    for (size_t i = 0; i < n && i < lateUpdaters_.size(); ++i) {
        Component* c = lateUpdaters_[i];
        // A component enabled during the update walk is already in this list when n is taken;
        // started_ holds it back until its Start has run.
        if (c && c->started_ && c->enabled_ && !c->destroying_ && c->go_->activeInHierarchy_) c->LateUpdate();
    }
    RunSystems(Phase::AfterLateUpdate);

    inFrame_ = false;
    FlushDestroyed();
    // Scene loads requested during the frame take effect here, in the order asked.
    while (!pendingLoads_.empty()) {
        // The request is copied and removed before loading, because a waking component may call
        // LoadScene and grow the vector, which would invalidate a reference to its front. Such new
        // requests are handled by this same loop.
        auto req = pendingLoads_.front();
        pendingLoads_.erase(pendingLoads_.begin());
        if (!LoadSceneNow(req.first, req.second)) failedSceneLoads_++;
        // Objects that the new scene's components destroyed while waking are gone before the next
        // load begins.
        FlushDestroyed();
    }
}

int World::AddSystem(Phase phase, std::function<void()> step) {
    // The stored id and the returned one are the same, as the counter moves on only in the return
    // statement.
    systems_.push_back({nextSystemId_, phase, std::move(step)});
    return nextSystemId_++;
}

void World::RemoveSystem(int id) {
    std::erase_if(systems_, [id](const System& s) { return s.id == id; });
}

int World::AddTimeHold(std::function<bool()> holds) {
    timeHolds_.push_back({nextTimeHoldId_, std::move(holds)});
    return nextTimeHoldId_++;
}

void World::RemoveTimeHold(int id) {
    std::erase_if(timeHolds_, [id](const TimeHold& h) { return h.id == id; });
}

// ---- objects ---------------------------------------------------------------------------------

void World::RegisterObject(GameObject* o) {
    // Objects and components draw ids from one counter, so an id is unique across both kinds.
    // worldIndex_ records the slot, which lets removal go without a search.
    o->instanceId_ = nextInstanceId_++;
    o->worldIndex_ = objects_.size();
    objects_.push_back(o);
}

void World::RegisterComponent(Component* c) {
    c->instanceId_ = nextInstanceId_++;
    c->worldIndex_ = components_.size();
    components_.push_back(c);
}

// SIZE_MAX means "not in this list", which makes repeated calls harmless. Entries added during a
// walk land beyond the count it took at its start, so they wait for the next frame.
void World::Enlist(Component* c) {
    if ((c->steps_ & Component::kUpdates) && c->updateIndex_ == SIZE_MAX) {
        c->updateIndex_ = updaters_.size();
        updaters_.push_back(c);
    }
    if ((c->steps_ & Component::kLateUpdates) && c->lateIndex_ == SIZE_MAX) {
        c->lateIndex_ = lateUpdaters_.size();
        lateUpdaters_.push_back(c);
    }
}

void World::Delist(Component* c) {
    // Leaves a hole, so that a frame walking the lists sees every other entry where it was.
    if (c->updateIndex_ != SIZE_MAX) {
        updaters_[c->updateIndex_] = nullptr;
        c->updateIndex_ = SIZE_MAX;
        stepListsHoles_ = true;
    }
    if (c->lateIndex_ != SIZE_MAX) {
        lateUpdaters_[c->lateIndex_] = nullptr;
        c->lateIndex_ = SIZE_MAX;
        stepListsHoles_ = true;
    }
}

void World::CloseStepListHoles() {
    if (!stepListsHoles_) return;
    stepListsHoles_ = false;
    // Keeps the order of the remaining entries and rewrites their stored indices: [A, null, B]
    // becomes [A, B] with B's index going from 2 to 1. The write position can't pass the read
    // position, so no unread entry is overwritten.
    auto close = [](std::vector<Component*>& list, size_t Component::*index) {
        size_t n = 0;
        for (Component* c : list)
            if (c) {
                c->*index = n;
                list[n++] = c;
            }
        list.resize(n);
    };
    close(updaters_, &Component::updateIndex_);
    close(lateUpdaters_, &Component::lateIndex_);
}

namespace {
// Takes c out of one of the world's lists by moving the last entry into its place.
void SwapOut(std::vector<Component*>& list, Component* c, size_t Component::*index) {
    // Components that were not registered, such as those of copied templates, have no slot and are
    // left alone.
    if (c->*index == SIZE_MAX) return;
    Component* last = list.back();
    list[c->*index] = last;
    last->*index = c->*index;
    list.pop_back();
    // Must come last: when c is itself the last entry, the lines above write its old index back
    // into it.
    c->*index = SIZE_MAX;
}
} // namespace

void World::UnregisterComponent(Component* c) {
    // The registry may be reordered by the swap, but the step lists may not, so those get holes
    // instead.
    SwapOut(components_, c, &Component::worldIndex_);
    Delist(c);
}

Scene* World::NewScene(std::string name) {
    auto s = std::make_unique<Scene>();
    s->name = std::move(name);
    s->handle = nextSceneHandle_++;
    // The pointer stays valid when scenes_ grows, since the vector holds unique_ptrs and the Scene
    // itself does not move.
    Scene* raw = s.get();
    scenes_.push_back(std::move(s));
    return raw;
}

Scene* World::EnsureActiveScene() {
    if (!activeScene_) {
        activeScene_ = NewScene("Untitled");
        // Without this flag ParentActive would refuse every object in the scene and nothing in it
        // could wake.
        activeScene_->loaded = true;
    }
    return activeScene_;
}

Scene* World::PersistentScene() {
    if (!persistentScene_) {
        persistentScene_ = NewScene("DontDestroyOnLoad");
        persistentScene_->loaded = true;
        persistentScene_->persistent = true;
    }
    return persistentScene_;
}

Scene* World::TemplateScene() {
    if (!templateScene_) {
        templateScene_ = NewScene("(templates)");
        // The templates flag keeps the scene's objects inactive through ParentActive and hides
        // them from the look-ups.
        templateScene_->templates = true;
    }
    return templateScene_;
}

// Doesn't take o out of a former scene's roots. An object that is already a root elsewhere must go
// through DetachFromScene first, or two scenes would list it.
void World::AttachToScene(GameObject* o, Scene* s) {
    SetSceneRecursive(o, s);
    s->roots.push_back(o);
}

void World::DetachFromScene(GameObject* o) {
    // Only parentless objects are listed in roots, so for a child the search finds nothing. scene_
    // is left as it was until the object is attached again.
    if (Scene* s = o->scene_) {
        auto it = std::find(s->roots.begin(), s->roots.end(), o);
        if (it != s->roots.end()) s->roots.erase(it);
    }
}

void World::SetSceneRecursive(GameObject* o, Scene* s) {
    // The early return skips the whole subtree, which relies on children being in the same scene
    // as their parent.
    if (o->scene_ == s) return;
    bool tmpl = s && s->templates;
    if (o->isTemplate_ != tmpl) {
        o->isTemplate_ = tmpl;
        for (auto& c : o->components_) {
            // On leaving the template scene, components without a slot join the registry. The
            // index test keeps those that already have one from being entered twice.
            if (!tmpl && c->worldIndex_ == SIZE_MAX) RegisterComponent(c.get());
        }
    }
    o->scene_ = s;
    for (Transform* ch : o->transform_.children_)
        SetSceneRecursive(&ch->gameObject(), s);
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
    auto* o = new GameObject(*this, std::move(name));
    RegisterObject(o);
    if (parent) {
        // Parent and scene are linked before RefreshActive, which reads both to decide whether o
        // is active. A child is listed by its parent, not in the scene's roots.
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
        SetSceneRecursive(o, parent->owner_->scene_);
    } else {
        AttachToScene(o, EnsureActiveScene());
    }
    RefreshActive(o);
    return o;
}

GameObject* World::CreateTemplate(std::string name) {
    auto* o = new GameObject(*this, name);
    RegisterObject(o);
    AttachToScene(o, TemplateScene());
    // A later template of the same name takes over this entry.
    templates_[name] = o;
    return o;
}

void World::DontDestroyOnLoad(GameObject* o) {
    if (!o) return;
    Transform* root = o->transform_.root();
    if (root != &o->transform_) {
        log_.Warning("DontDestroyOnLoad only works for root objects (or components on root objects).");
        return;
    }
    if (o->scene_ && o->scene_->persistent) return;
    DetachFromScene(o);
    // A Single load passes over the persistent scene, so the whole tree below o outlives the
    // change of scene.
    AttachToScene(o, PersistentScene());
}

// ---- activation ------------------------------------------------------------------------------

bool World::ParentActive(const GameObject* o) const {
    const Scene* s = o->scene_;
    // A root counts as having an active parent, provided that its scene is loaded and holds no
    // templates.
    if (!s || !s->loaded || s->templates) return false;
    const Transform* p = o->transform_.parent_;
    return p ? p->owner_->activeInHierarchy_ : true;
}

void World::RefreshActive(GameObject* o) {
    bool should = o->activeSelf_ && ParentActive(o) && !o->isTemplate_;
    // Calls that change nothing end here, so callers may refresh freely after any change of
    // parent, scene or activeSelf_.
    if (should == o->activeInHierarchy_) return;
    if (should)
        Activate(o);
    else
        Deactivate(o);
}

void World::AwakeAndEnable(Component* c) {
    if (c->destroying_) return;
    // Awake runs once, even for a disabled component; OnEnable also needs enabled_. Both flags are
    // set before their calls, so a nested activation can't repeat them, and the second test is
    // made after Awake because that may have changed the state.
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (c->enabled_ && !c->enabledCalled_ && c->go_->activeInHierarchy_ && !c->destroying_) {
        c->enabledCalled_ = true;
        // Enlisted before OnEnable: if that call deactivates the object, Deactivate finds entries
        // to remove. The reverse order would put an inactive component back into the lists.
        Enlist(c);
        c->OnEnable();
    }
}

void World::Activate(GameObject* o) {
    ActivateTrees({o});
}

void World::ActivateTrees(const std::vector<GameObject*>& roots) {
    // First the whole trees become active, so that a component waking up finds every object that
    // comes alive with it (by tag, by name, by type); then the components wake, in hierarchy order.
    std::vector<GameObject*> order;
    auto mark = [&](auto& self, GameObject* g) -> void {
        g->activeInHierarchy_ = true;
        order.push_back(g);
        // An inactive child cuts off its whole branch; that branch wakes when the child itself is
        // activated.
        for (Transform* ch : g->transform_.children_)
            if (ch->owner_->activeSelf_ && !ch->owner_->isTemplate_ && !ch->owner_->activeInHierarchy_)
                self(self, ch->owner_);
    };
    for (GameObject* r : roots)
        if (!r->activeInHierarchy_) mark(mark, r);
    for (size_t k = 0; k < order.size(); ++k) {
        GameObject* g = order[k];
        Ref<GameObject> alive = g;
        // alive is tested before g is read again, in case a step freed it. The size is read anew
        // each turn, so components added by a waking one are reached too.
        for (size_t i = 0; alive && i < g->components_.size(); ++i) {
            if (!g->activeInHierarchy_) break; // a step deactivated it again
            AwakeAndEnable(g->components_[i].get());
        }
    }
}

void World::Deactivate(GameObject* o) {
    // Cleared first, because the children's RefreshActive reads it through ParentActive and would
    // otherwise find nothing to change.
    o->activeInHierarchy_ = false;
    for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            Delist(c);
            c->OnDisable();
        }
        // Outside the test above, so routines of disabled components stop as well.
        routines_.StopAll(c);
    }
    // Walks a copy, as OnDisable steps may change the child list; the parent test passes over
    // children that have moved elsewhere.
    auto kids = o->transform_.children_;
    for (Transform* ch : kids)
        if (ch->parent_ == &o->transform_) RefreshActive(ch->owner_);
}

// ---- destruction -----------------------------------------------------------------------------

void World::Destroy(GameObject* o) {
    if (!o || o->destroying_) return;
    if (o->isTemplate_) {
        log_.Error(Cat("Destroying templates is not permitted: \"", o->name, "\""));
        return;
    }
    // Only marks and queues the object. Look-ups skip it from now on, but its components keep
    // getting their steps until the flush. The mark also keeps it from being queued twice.
    o->destroying_ = true;
    destroyQueue_.emplace_back(o);
}

void World::Destroy(Component* c) {
    if (!c || c->destroying_) return;
    // Unlike with a whole object, the mark is on the component itself, so its steps stop at once,
    // even in the middle of a frame.
    c->destroying_ = true;
    destroyComponentQueue_.emplace_back(c);
}

void World::FlushDestroyed() {
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        // The queues are moved out before they are worked through, since OnDisable and OnDestroy
        // may queue more; the outer loop repeats until nothing is left. If a parent and its child
        // are both queued, freeing the parent frees the child, and the child's reference then
        // gives null.
        auto comps = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) DestroyComponentNow(c);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : objs)
            if (GameObject* o = r.get()) DestroyTreeNow(o);
    }
}

void World::DestroyComponentNow(Component* c) {
    c->destroying_ = true;
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        Delist(c);
        c->OnDisable();
    }
    routines_.StopAll(c);
    // A component that was never awake gets no OnDestroy, so each OnDestroy is matched by an
    // earlier Awake.
    if (c->awoken_) c->OnDestroy();
    GameObject* o = c->go_;
    UnregisterComponent(c);
    c->Kill();
    auto& list = o->components_;
    // Looked up only now, because the steps above may have added or removed components and shifted
    // positions. Erasing the entry frees c, so nothing may use it afterwards.
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void World::DestroyTreeNow(GameObject* o) {
    o->destroying_ = true;
    // Disable steps first (the object leaves the running game), then the destroy steps, children after
    // their parent.
    if (o->activeInHierarchy_) Deactivate(o);
    // Collected after the disable steps, which may still have changed the hierarchy.
    std::vector<GameObject*> tree;
    auto collect = [&](auto& self, GameObject* g) -> void {
        tree.push_back(g);
        for (Transform* ch : g->transform_.children_)
            self(self, ch->owner_);
    };
    collect(collect, o);
    // While these steps run, the tree is still linked and nothing in it has been freed here, so
    // components can reach each other from OnDestroy.
    for (GameObject* g : tree) {
        g->destroying_ = true;
        for (size_t i = 0; i < g->components_.size(); ++i) {
            Component* c = g->components_[i].get();
            c->destroying_ = true;
            routines_.StopAll(c);
            if (c->awoken_) c->OnDestroy();
        }
    }
    // Unhook from the hierarchy.
    if (Transform* p = o->transform_.parent_) {
        auto& sib = p->children_;
        sib.erase(std::find(sib.begin(), sib.end(), &o->transform_));
        o->transform_.parent_ = nullptr;
    } else {
        DetachFromScene(o);
    }
    // FreeTree doesn't touch o's entry in its parent or scene, so the unhooking must come first or
    // a dangling pointer would remain there.
    FreeTree(o);
}

void World::FreeTree(GameObject* o) {
    // Children remove nothing from this list while being freed; it is cleared in one go
    // afterwards, which keeps the loop valid.
    for (Transform* ch : o->transform_.children_)
        FreeTree(ch->owner_);
    o->transform_.children_.clear();
    for (auto& c : o->components_) {
        UnregisterComponent(c.get());
        c->Kill();
    }
    o->components_.clear();
    // The last object takes the freed slot: from [A, B, C], freeing A leaves [C, B] and C's index
    // becomes 0. If o is the last one, it is written over itself and popped.
    GameObject* last = objects_.back();
    objects_[o->worldIndex_] = last;
    last->worldIndex_ = o->worldIndex_;
    objects_.pop_back();
    delete o;
}

// ---- copies ----------------------------------------------------------------------------------

GameObject* World::CopyTree(const GameObject& original, Scene* scene, Transform* parent, CopyMap& map) {
    // First pass of a copy: builds objects and empty components and records each pair in map. The
    // copy stays inactive and is not entered in the scene's roots; CopyUnder does that.
    auto* o = new GameObject(*this, original.name);
    RegisterObject(o);
    map.Add(&original, o);
    o->tag_ = original.tag_;
    o->layer_ = original.layer_;
    o->activeSelf_ = original.activeSelf_;
    o->transform_.localPosition_ = original.transform_.localPosition_;
    o->transform_.localRotation_ = original.transform_.localRotation_;
    o->transform_.localScale_ = original.transform_.localScale_;
    o->transform_.Touch();
    o->scene_ = scene;
    o->isTemplate_ = scene && scene->templates;
    if (parent) {
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
    }
    // Components are made now (so that references can be mapped) and filled afterwards.
    for (auto& c : original.components_) {
        if (c->destroying_) continue;
        const TypeInfo* info = registry_.TypeOf(*c);
        if (!info || !info->createComponent) {
            log_.Error(Cat("Cannot copy component ", typeid(*c).name(), " of \"", original.name,
                           "\": its type is not registered"));
            continue;
        }
        Component* copy = info->createComponent();
        copy->go_ = o;
        copy->enabled_ = c->enabled_;
        o->components_.emplace_back(copy);
        // Components of a template stay out of the registry, matching what SetSceneRecursive
        // expects.
        if (!o->isTemplate_) RegisterComponent(copy);
        map.Add(c.get(), copy);
    }
    for (Transform* ch : original.transform_.children_)
        if (!ch->owner_->destroying_) CopyTree(*ch->owner_, scene, &o->transform_, map);
    return o;
}

void World::CopyComponents(const GameObject& original, CopyMap& map) {
    GameObject* copy = map.Map(const_cast<GameObject*>(&original));
    // j counts only the components that CopyTree copied, so the skip conditions in both must
    // agree. From [A, B being destroyed, C] the copy holds two, and C has to fill index 1;
    // otherwise fields would go to the wrong component.
    size_t j = 0;
    for (auto& c : original.components_) {
        if (c->destroying_) continue;
        const TypeInfo* info = registry_.TypeOf(*c);
        if (!info || !info->createComponent) continue;
        Component* dst = copy->components_[j++].get();
        info->CopyObjectFields(c.get(), dst, map);
    }
    for (Transform* ch : original.transform_.children_)
        if (!ch->owner_->destroying_) CopyComponents(*ch->owner_, map);
}

GameObject* World::CopyUnder(const GameObject& original, Transform* parent) {
    // The copy is placed before it wakes, so that its components see where it stands.
    CopyMap map(registry_);
    Scene* scene = parent ? parent->owner_->scene_ : EnsureActiveScene();
    GameObject* o = CopyTree(original, scene, parent, map);
    // Filled once the whole tree exists, so that a field pointing at any copied object or
    // component can be mapped to its copy.
    CopyComponents(original, map);
    if (!parent) scene->roots.push_back(o);
    // Only the root gets the suffix; children keep their names.
    o->name = original.name + "(Clone)";
    return o;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    GameObject* o = CopyUnder(original, parent);
    // When set, the copy takes the original's world position and rotation; otherwise it keeps the
    // local values under its new parent. With unrotated, unscaled parents at x = 5 (old) and x =
    // 10 (new) and a local x of 1, the copy stands at 6 or at 11. Scale stays local either way.
    if (worldPositionStays) {
        o->transform_.SetPosition(original.transform_.position());
        o->transform_.SetRotation(original.transform_.rotation());
    }
    RefreshActive(o);
    return o;
}

GameObject* World::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                               Transform* parent) {
    GameObject* o = CopyUnder(original, parent);
    o->transform_.SetPosition(position);
    o->transform_.SetRotation(rotation);
    // Wakes the copy only after it has been placed, so Awake sees the final position.
    RefreshActive(o);
    return o;
}

// ---- look-ups --------------------------------------------------------------------------------

void World::ForEachObject(const std::function<bool(GameObject&)>& f, bool includeInactive) const {
    // Visits a parent before its children. The result false ends the entire search, while a
    // skipped object returns true and only drops its own branch.
    auto walk = [&](auto& self, GameObject* o) -> bool {
        if (o->destroying_) return true;
        if (!includeInactive && !o->activeInHierarchy_) return true;
        if (!f(*o)) return false;
        for (Transform* ch : o->transform_.children_)
            if (!self(self, ch->owner_)) return false;
        return true;
    };
    for (auto& s : scenes_) {
        if (!s->loaded || s->templates) continue;
        for (GameObject* r : s->roots)
            if (!walk(walk, r)) return;
    }
}

GameObject* World::Find(std::string_view nameOrPath) const {
    GameObject* found = nullptr;
    size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        // The part before the first slash must name a root and the rest is resolved below it:
        // "Ship/Gun/Barrel" looks for "Gun/Barrel" under "Ship". If several roots share the name,
        // each is tried until one gives an active match.
        std::string_view rootName = nameOrPath.substr(0, slash);
        for (auto& s : scenes_) {
            if (!s->loaded || s->templates) continue;
            for (GameObject* r : s->roots) {
                if (r->name != rootName || !r->activeInHierarchy_) continue;
                Transform* t = r->transform_.Find(nameOrPath.substr(slash + 1));
                if (t && t->owner_->activeInHierarchy_) return t->owner_;
            }
        }
        return nullptr;
    }
    ForEachObject(
        [&](GameObject& o) {
            if (o.name == nameOrPath) {
                found = &o;
                return false;
            }
            return true;
        },
        false);
    return found;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    ForEachObject(
        [&](GameObject& o) {
            if (o.tag_ == tag) {
                found = &o;
                return false;
            }
            return true;
        },
        false);
    return found;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    ForEachObject(
        [&](GameObject& o) {
            if (o.tag_ == tag) out.push_back(&o);
            return true;
        },
        false);
    return out;
}

// ---- scenes ----------------------------------------------------------------------------------

std::vector<std::string> World::loadedSceneNames() const {
    std::vector<std::string> out;
    for (auto& s : scenes_)
        if (s->loaded && !s->persistent && !s->templates) out.push_back(s->name);
    return out;
}

Scene* World::GetSceneByName(std::string_view name) const {
    // Unlike loadedSceneNames, this can also return the persistent scene. With equal names the
    // first in list order wins.
    for (auto& s : scenes_)
        if (s->loaded && s->name == name) return s.get();
    return nullptr;
}

void World::LoadScene(const std::string& name, LoadSceneMode mode) {
    // Only queued: Step loads it after the frame's steps and destruction, so the caller's own
    // scene isn't torn down beneath it.
    pendingLoads_.emplace_back(name, mode);
}

void World::UnloadScene(Scene* s) {
    // Works on a copy because DestroyTreeNow takes each root out of s->roots. The Scene itself
    // remains until RemoveScene.
    auto roots = s->roots;
    for (GameObject* r : roots) {
        r->destroying_ = true;
        DestroyTreeNow(r);
    }
    s->roots.clear();
}

void World::RemoveScene(Scene* s) {
    // Cleared first so that activeScene_ isn't left pointing at a freed scene.
    if (activeScene_ == s) activeScene_ = nullptr;
    std::erase_if(scenes_, [s](auto& p) { return p.get() == s; });
}

bool World::CommitStagedScene(std::unique_ptr<Scene> staged, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Single) {
        std::vector<Scene*> old;
        for (auto& s : scenes_)
            if (s->loaded && !s->persistent && !s->templates) old.push_back(s.get());
        for (Scene* s : old)
            UnloadScene(s);
        // Runs what the OnDestroy steps queued while the old scenes still exist, since objects
        // hold raw pointers to their scene.
        FlushDestroyed();
        for (Scene* s : old)
            RemoveScene(s);
    }
    Scene* s = staged.get();
    s->handle = nextSceneHandle_++;
    // Keep the special scenes at the end so that look-ups see scenes in load order first.
    auto pos =
        std::find_if(scenes_.begin(), scenes_.end(), [](auto& p) { return p->persistent || p->templates; });
    scenes_.insert(pos, std::move(staged));
    if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = s;
    // Set before anything wakes: look-ups and ParentActive ignore scenes that aren't loaded, so an
    // Awake that searches or creates children here depends on it.
    s->loaded = true;
    std::vector<GameObject*> roots;
    for (GameObject* r : s->roots)
        if (r->activeSelf_) roots.push_back(r);
    // All active roots go in one call, so a component waking under the first root can already find
    // objects under the last.
    ActivateTrees(roots);
    return true;
}

} // namespace engine
