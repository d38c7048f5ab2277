// Builds scene objects from content files: scenes, templates and tuning records.
//
// A scene file:   {"objects": [OBJECT, ...]}
// A template:     OBJECT
// OBJECT:         {"name": "Player", "tag": "Player", "layer": "Unit", "active": true,
//                  "position": [x, y, z], "rotation": [x, y, z] (degrees), "scale": [x, y, z],
//                  "template": "Money" (a copy of that template, then the keys here override it),
//                  "components": [{"type": "CharacterStats", "money": 0, "truck": {"ref": "Trucks/Red"}}],
//                  "children": [OBJECT, ...]}
// References:     {"ref": "Root/Child"} (a path of names from a top-level object of the same file, or "."
//                 for a template's own root), {"ref": "...", "component": "Type"}, {"template": "Name"},
//                 {"asset": "folder/name"}, or null.
// A tuning record (content/assets/NAME.json): {"record": "UnitStats", "field": value, ...}
#include "engine/core/field_traits.h"
#include "engine/core/json_text.h"
#include "engine/core/world.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

namespace engine {

namespace {
// The keys of an object, found in one walk over its members.
struct ObjectKeys {
    // Null means the key is absent. A key written with a JSON null still gets a pointer, so "tag":
    // null is refused as a wrong type, not treated as missing.
    const Json *name = nullptr, *tag = nullptr, *layer = nullptr, *active = nullptr, *position = nullptr,
               *rotation = nullptr, *scale = nullptr, *templateName = nullptr, *components = nullptr,
               *children = nullptr;
    const std::string* unknown = nullptr; // the first key that is none of these
};

// Walks the members once and keeps pointers into j, so j must outlive the result and must be an
// object, which Build checks first. An unknown key is noted, not refused, because Build can name
// the object only after its path is known.
ObjectKeys KeysOf(const Json& j) {
    ObjectKeys k;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json* v = &it.value();
        const Json** slot = key == "name"         ? &k.name
                            : key == "tag"        ? &k.tag
                            : key == "layer"      ? &k.layer
                            : key == "active"     ? &k.active
                            : key == "position"   ? &k.position
                            : key == "rotation"   ? &k.rotation
                            : key == "scale"      ? &k.scale
                            : key == "template"   ? &k.templateName
                            : key == "components" ? &k.components
                            : key == "children"   ? &k.children
                                                  : nullptr;
        if (slot)
            *slot = v;
        else if (!k.unknown)
            k.unknown = &key;
    }
    return k;
}
// How deep objects may nest in one file ("children" in "children"), and templates in templates (a
// template whose objects are copies of templates, and so on). Every copy, search and destruction of an
// object tree walks it to the bottom: a tree thousands of levels deep would run the stack out.
constexpr int kMaxChildDepth = 64;
constexpr size_t kMaxTemplateNesting = 16;
} // namespace

// Builds one file in two passes: Build creates objects and components and queues the component
// entries in pending_, then ReadFields fills their fields. Call Build for all top-level objects
// before ReadFields, and keep the JSON alive until then, as pending_ points into it. The set of
// templates under construction is the world's own, shared with the builders that nested
// GetTemplate calls create.
class SceneBuilder final : public ReadContext {
public:
    SceneBuilder(World& world, std::string file, Scene* target, std::unordered_set<std::string>& building)
        : world_(world), file_(std::move(file)), target_(target), building_(building) {}

    const TypeRegistry& registry() const override { return world_.registry_; }

    void Report(const std::string& what) override {
        // what begins with the field's name, so the parts join to, say, scenes/town.json: object
        // "Shop/Door": Stage.goalScore: 0 is outside 1..100000; 1 is used. With no field being
        // read, the text is logged as it stands.
        if (!reading_) {
            world_.log_.Error(what);
            return;
        }
        const Pending& p = *reading_;
        world_.log_.Error(Cat(file_, ": object \"", *p.path, "\": ", p.info->name, ".", what));
    }

    // A null result means two things: with err untouched the JSON was null, with err set the
    // reference failed. Callers must look at err, not just the pointer.
    GameObject* ResolveObject(const Json& v, std::string& err) override {
        if (v.is_null()) return nullptr;
        if (v.is_object()) {
            if (auto it = v.find("ref"); it != v.end() && it->is_string()) {
                const std::string& path = it->get_ref<const std::string&>();
                // With "." and no root yet, control falls through to the dangling-reference error.
                // Only objects written in this file are in paths_; the children that came with a
                // template copy are not, so a path cannot reach them.
                if (path == ".") {
                    if (!roots_.empty()) return roots_.front();
                } else if (auto p = paths_.find(path); p != paths_.end()) {
                    return p->second;
                }
                err = "dangling reference: no object \"" + path + "\" in this file";
                return nullptr;
            }
            if (auto it = v.find("template"); it != v.end() && it->is_string()) {
                const std::string& name = it->get_ref<const std::string&>();
                GameObject* t = world_.GetTemplate(name);
                if (!t) err = "dangling reference: template \"" + name + "\" cannot be loaded";
                return t;
            }
        }
        err = "expected a reference {\"ref\": \"Path/To/Object\"}, {\"template\": \"Name\"} or null";
        return nullptr;
    }

    const Asset* ResolveAsset(const Json& v, const TypeInfo& expected, std::string& err) override {
        if (v.is_null()) return nullptr;
        if (v.is_object())
            if (auto it = v.find("asset"); it != v.end() && it->is_string()) {
                const Asset* a = world_.GetAsset(it->get<std::string>(), &expected);
                if (!a) err = "dangling reference: " + expected.name + " \"" + it->get<std::string>() + "\"";
                return a;
            }
        err = "expected a tuning record {\"asset\": \"name\"} or null";
        return nullptr;
    }

    // Builds one object (and below) under parent; false with err set on a content error.
    bool Build(const Json& j, Transform* parent, const std::string& parentPath, std::string& err,
               int depth = 0) {
        if (!j.is_object()) {
            err = Cat(file_, ": under \"", parentPath, "\": an object must be a JSON object");
            return false;
        }
        // The top-level object has depth 0, so 64 levels pass and a child at depth 64 is refused.
        // The path printed is cut at 200 characters because it grows with each level.
        if (depth >= kMaxChildDepth) {
            err = Cat(file_, ": under \"", parentPath.substr(0, 200), parentPath.size() > 200 ? "..." : "",
                      "\": objects nest more than ", kMaxChildDepth, " levels deep");
            return false;
        }
        const ObjectKeys keys = KeysOf(j);
        std::string name = "GameObject";
        if (const Json* it = keys.name) {
            if (!it->is_string()) {
                err = Cat(file_, ": under \"", parentPath, "\": name must be a string");
                return false;
            }
            name = it->get<std::string>();
        }
        GameObject* o = nullptr;
        if (const Json* it = keys.templateName) {
            std::string tname = it->is_string() ? it->get<std::string>() : "";
            // building_ holds the templates now being built. If Money is being built and an object
            // inside it asks for a copy of Money, the copy would have to contain itself without
            // end, so it is refused before GetTemplate is called.
            if (building_.count(tname)) {
                err = Cat(file_, ": object \"", Join(parentPath, name), "\": template \"", tname,
                          "\" would contain a copy of itself");
                return false;
            }
            // Each template being built adds one name to the set, so with 16 of them open a
            // further one is refused. One that is already loaded passes, since copying it opens no
            // new build.
            if (building_.size() >= kMaxTemplateNesting && !world_.templates_.count(tname)) {
                err = Cat(file_, ": object \"", Join(parentPath, name), "\": template \"", tname,
                          "\": templates nest more than ", kMaxTemplateNesting, " deep");
                return false;
            }
            GameObject* t = tname.empty() ? nullptr : world_.GetTemplate(tname);
            if (!t) {
                err = Cat(file_, ": object \"", Join(parentPath, name),
                          "\": template: dangling reference to \"", tname, "\"");
                return false;
            }
            // One map serves both calls: the tree is copied first and the components after it, so
            // that fields pointing inside the template can be mapped to the matching copies. Map
            // leaves a pointer with no recorded copy as it is, so links to things outside the
            // template stay shared.
            CopyMap map(world_.registry_);
            o = world_.CopyTree(*t, target_, parent, map);
            world_.CopyComponents(*t, map);
            if (!keys.name) name = t->name;
        } else {
            o = new GameObject(world_, name);
            world_.RegisterObject(o);
            o->scene_ = target_;
            o->isTemplate_ = target_->templates;
            if (parent) {
                o->transform_.parent_ = parent;
                parent->children_.push_back(&o->transform_);
            }
        }
        o->name = name;
        // A top-level object joins the roots before its other keys are checked, so a failure
        // further down can simply return false: the caller frees the half-built tree from its
        // root. roots_ repeats the list for this builder alone, which is what GetTemplate uses.
        if (!parent) {
            target_->roots.push_back(o);
            roots_.push_back(o);
        }
        // The first object of a path wins; the map's copy of the path names the object in messages.
        const std::string& path = paths_.emplace(Join(parentPath, name), o).first->first;
        auto fail = [&](const std::string& what) {
            err = Cat(file_, ": object \"", path, "\": ", what);
            return false;
        };
        if (keys.unknown) return fail(Cat("unknown key \"", *keys.unknown, "\""));

        std::string e;
        if (const Json* it = keys.tag) {
            if (!it->is_string()) return fail("tag: expected a string");
            std::string tag = it->get<std::string>();
            if (!world_.layers_.IsKnownTag(tag)) return fail(Cat("tag: \"", tag, "\" is not a declared tag"));
            o->tag_ = tag;
        }
        if (const Json* it = keys.layer) {
            if (!it->is_string()) return fail("layer: expected a layer name");
            std::string ln = it->get<std::string>();
            int l = world_.layers_.NameToLayer(ln);
            if (l < 0 && !world_.layers_.strict()) l = world_.layers_.AddLayer(ln);
            if (l < 0) return fail(Cat("layer: \"", ln, "\" is not a declared layer"));
            o->layer_ = l;
        }
        if (const Json* it = keys.active) {
            if (!ReadJson(*it, o->activeSelf_, e)) return fail("active: " + e);
        }
        o->transform_.Touch(); // placed anew
        if (const Json* it = keys.position) {
            if (!ReadJson(*it, o->transform_.localPosition_, e)) return fail("position: " + e);
        }
        if (const Json* it = keys.rotation) {
            if (!ReadJson(*it, o->transform_.localRotation_, e)) return fail("rotation: " + e);
        }
        if (const Json* it = keys.scale) {
            if (!ReadJson(*it, o->transform_.localScale_, e)) return fail("scale: " + e);
        }
        if (const Json* it = keys.components) {
            if (!it->is_array()) return fail("components: expected an array");
            // Components already matched to an entry of this list. Say the template has two
            // components of type Door and the list has three Door entries: the first overrides the
            // first, the second the second, and the third finds none left and creates a new one.
            // New components are added too, so two equal entries on a plain object give two
            // components.
            std::vector<Component*> overridden;
            for (auto& cj : *it) {
                auto typeIt = cj.is_object() ? cj.find("type") : cj.end();
                if (typeIt == cj.end() || !typeIt->is_string())
                    return fail("components: every entry needs a \"type\"");
                const std::string& type = typeIt->get_ref<const std::string&>();
                const TypeInfo* info = world_.registry_.Find(type);
                if (!info || info->kind != TypeKind::Component || !info->createComponent)
                    return fail(Cat("unknown component type \"", type, "\""));
                Component* c = nullptr;
                // On a template copy, an entry of a type the copy already has overrides that component.
                for (auto& existing : o->components_)
                    if (world_.registry_.TypeOf(*existing) == info &&
                        std::find(overridden.begin(), overridden.end(), existing.get()) == overridden.end()) {
                        c = existing.get();
                        break;
                    }
                if (!c) {
                    c = info->createComponent();
                    c->go_ = o;
                    o->components_.emplace_back(c);
                    if (!o->isTemplate_) world_.RegisterComponent(c);
                }
                overridden.push_back(c);
                // The entry stores addresses, not copies: cj lives in the caller's document, and
                // path is a key of paths_, whose keys keep their place when the map grows. Entries
                // follow the file's order, an object's own before those of its children.
                pending_.push_back({c, info, &cj, &path});
            }
        }
        if (const Json* it = keys.children) {
            if (!it->is_array()) return fail("children: expected an array");
            // Children listed here are added to the ones a template copy brought along; they do
            // not replace or merge with a copied child of the same name. The error text is set by
            // the failing call and passed up unchanged.
            for (auto& ch : *it)
                if (!Build(ch, &o->transform_, path, err, depth + 1)) return false;
        }
        return true;
    }

    // Second pass: fields, once every object of the file exists (references may point forward).
    bool ReadFields(std::string& err) {
        for (auto& p : pending_) {
            for (auto it = p.json->begin(); it != p.json->end(); ++it) {
                const std::string& key = it.key();
                if (key == "type") continue;
                std::string e;
                // Handled before the field look-up, so every component type accepts this key, and
                // a reflected field of the same name would not be reached.
                if (key == "enabled") {
                    if (!ReadJson(it.value(), p.component->enabled_, e)) return Fail(err, p, key, e);
                    continue;
                }
                const FieldEntry* f = p.info->FindField(key);
                if (!f) return Fail(err, p, key, "unknown field");
                // Report uses reading_ to name the component if the value is brought into range.
                // It must be set before Read, which calls back into this object through ctx.
                reading_ = &p;
                // Two pointer adjustments: self turns the Component into the registered type, and
                // toOwner moves from there to the class that declares the field, which can sit at
                // another address when a type has several bases.
                if (!f->field->Read(f->toOwner(p.info->self(p.component)), it.value(), *this, e))
                    return Fail(err, p, key, e);
            }
        }
        return true;
    }

    const std::vector<GameObject*>& roots() const { return roots_; }

private:
    struct Pending {
        Component* component;
        const TypeInfo* info;
        const Json* json;
        const std::string* path; // the object's path, kept in paths_
    };
    static std::string Join(const std::string& a, const std::string& b) {
        return a.empty() ? b : a + "/" + b;
    }
    bool Fail(std::string& err, const Pending& p, const std::string& field, const std::string& what) {
        err = Cat(file_, ": object \"", *p.path, "\": ", p.info->name, ".", field, ": ", what);
        return false;
    }

    World& world_;
    std::string file_;
    Scene* target_;
    std::unordered_set<std::string>& building_;
    std::vector<GameObject*> roots_;
    std::unordered_map<std::string, GameObject*> paths_;
    std::vector<Pending> pending_;
    // The component whose field is being read, named in what Report logs (the text is only built for a
    // report: a big town reads tens of thousands of fields).
    const Pending* reading_ = nullptr;
};

namespace {
// Field readers of tuning records: they may point at other records and templates, not at scene objects.
class AssetContext final : public ReadContext {
public:
    AssetContext(World& w, std::string where) : world_(w), where_(std::move(where)) {}
    // where_ ends in the record's type and a dot, so the text reads assets/tank.json:
    // UnitStats.speed: and then what was changed.
    void Report(const std::string& what) override { world_.log().Error(where_ + what); }
    GameObject* ResolveObject(const Json& v, std::string& err) override {
        if (v.is_null()) return nullptr;
        if (v.is_object())
            if (auto it = v.find("template"); it != v.end() && it->is_string()) {
                GameObject* t = world_.GetTemplate(it->get<std::string>());
                if (!t) err = "dangling reference: template \"" + it->get<std::string>() + "\"";
                return t;
            }
        err = "a tuning record can only point at templates and other records";
        return nullptr;
    }
    const Asset* ResolveAsset(const Json& v, const TypeInfo& expected, std::string& err) override {
        if (v.is_null()) return nullptr;
        if (v.is_object())
            if (auto it = v.find("asset"); it != v.end() && it->is_string()) {
                const Asset* a = world_.GetAsset(it->get<std::string>(), &expected);
                if (!a) err = "dangling reference: " + expected.name + " \"" + it->get<std::string>() + "\"";
                return a;
            }
        err = "expected a tuning record {\"asset\": \"name\"} or null";
        return nullptr;
    }
    const TypeRegistry& registry() const override { return world_.registry(); }

private:
    World& world_;
    std::string where_; // the record's file and type
};

} // namespace

bool World::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    // Here true means only that the load was queued: the scene is not there yet, and a file that
    // is missing or wrong shows up later in the log, not in this result.
    if (inFrame_) {
        log_.Warning(Cat("Scene \"", name, "\" loads at the end of this frame"));
        LoadScene(name, mode);
        return true;
    }
    std::string text, err;
    std::string rel = "scenes/" + name + ".json";
    if (!ReadContentFile(rel, text, err)) {
        // Scenes written in another form (a stage map, say) are turned into scene documents by a source.
        for (auto& source : sceneSources_) {
            // A source has three answers. true: scene and file are filled in and the scene is
            // loaded from them. false with why set: the load fails with that reason and no other
            // source is asked. false with why empty: the next source is asked.
            Json scene;
            std::string file, why;
            if (source(name, scene, file, why)) return LoadSceneDocument(name, scene, mode, file);
            if (!why.empty()) {
                log_.Error(Cat("Scene \"", name, "\" not loaded: ", why));
                return false;
            }
        }
        log_.Error(Cat("Scene \"", name, "\" not loaded: ", err));
        return false;
    }
    const std::string where = contentDir_.empty() ? rel : contentDir_ + "/" + rel;
    // The file is read on each load that gets this far; what a kept document saves is the parsing.
    // The shared pointer keeps it alive through the load even if the list drops it meanwhile.
    std::shared_ptr<const Json> scene = KeptScene(name, text);
    if (!scene) {
        auto parsed = std::make_shared<Json>();
        if (!ParseJsonText(text, *parsed, err)) {
            log_.Error(Cat("Scene \"", name, "\" not loaded: ", where, ": ", err));
            return false;
        }
        scene = parsed;
        KeepScene(name, std::move(text), scene);
    }
    return LoadSceneDocument(name, *scene, mode, where);
}

std::shared_ptr<const Json> World::KeptScene(const std::string& name, const std::string& text) {
    auto it = std::find_if(keptScenes_.begin(), keptScenes_.end(),
                           [&](const KeptSceneDocument& k) { return k.name == name; });
    if (it == keptScenes_.end()) return nullptr;
    if (it->text != text) { // changed since: parsed anew
        keptScenes_.erase(it);
        return nullptr;
    }
    // The list is ordered from the longest unused to the last used, and KeepScene drops from the
    // front: with A, B, C kept, a hit on A gives B, C, A.
    std::rotate(it, it + 1, keptScenes_.end()); // now the scene loaded last
    return keptScenes_.back().scene;
}

void World::KeepScene(const std::string& name, std::string text, std::shared_ptr<const Json> scene) {
    std::erase_if(keptScenes_, [&](const KeptSceneDocument& k) { return k.name == name; });
    if (text.size() > kKeptSceneTextBytes) return;
    size_t kept = text.size();
    for (const KeptSceneDocument& k : keptScenes_)
        kept += k.text.size();
    // Frees room from the front. With a limit of 100, texts of 60 and 30 kept and a new one of 50,
    // the total is 140; dropping the 60 leaves 80, which fits, so the 30 stays.
    while (kept > kKeptSceneTextBytes && !keptScenes_.empty()) {
        kept -= keptScenes_.front().text.size();
        keptScenes_.erase(keptScenes_.begin());
    }
    keptScenes_.push_back({name, std::move(text), std::move(scene)});
}

bool World::LoadSceneFromText(const std::string& name, const std::string& text, LoadSceneMode mode,
                              const std::string& file) {
    const std::string where = file.empty() ? name : file;
    Json scene;
    if (std::string err; !ParseJsonText(text, scene, err)) {
        log_.Error(Cat("Scene \"", name, "\" not loaded: ", where, ": ", err));
        return false;
    }
    return LoadSceneDocument(name, scene, mode, where);
}

bool World::LoadSceneDocument(const std::string& name, const Json& j, LoadSceneMode mode,
                              const std::string& where) {
    auto refuse = [&](const std::string& why) {
        log_.Error(Cat("Scene \"", name, "\" not loaded: ", why));
        return false;
    };
    // The tests must run in this order: a const Json must not be indexed with a key it lacks, so
    // contains comes before j["objects"].
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        return refuse(where + ": expected {\"objects\": [...]}");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects" && it.key() != "name")
            return refuse(Cat(where, ": unknown key \"", it.key(), "\""));

    // The scene is built aside and handed over only when everything has been read. On a content
    // error mode is not acted on, so the scenes already loaded stay as they are.
    auto staged = std::make_unique<Scene>();
    staged->name = name;
    staged->file = where;
    SceneBuilder b(*this, where, staged.get(), buildingTemplates_);
    std::string err;
    bool ok = true;
    for (auto& oj : j["objects"])
        if (!b.Build(oj, nullptr, "", err)) {
            ok = false;
            break;
        }
    if (ok) ok = b.ReadFields(err);
    if (!ok) {
        // Nothing of the failed scene was started: free it quietly.
        auto roots = staged->roots;
        for (GameObject* r : roots)
            FreeTree(r);
        return refuse(err);
    }
    CommitStagedScene(std::move(staged), mode);
    return true;
}

GameObject* World::GetTemplate(const std::string& name) {
    // A loaded template is returned as is, the same object for each caller. Failures are not
    // remembered, so asking again reads the file and logs again.
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    std::string text, err;
    std::string rel = "templates/" + name + ".json";
    std::string where = contentDir_.empty() ? rel : contentDir_ + "/" + rel;
    if (!ReadContentFile(rel, text, err)) {
        log_.Error(Cat("Template \"", name, "\" not loaded: ", err));
        return nullptr;
    }
    Json j;
    if (!ParseJsonText(text, j, err) || !j.is_object()) {
        log_.Error(Cat("Template \"", name, "\" not loaded: ", where, ": ",
                       err.empty() ? "not a JSON object" : err));
        return nullptr;
    }
    auto& building = buildingTemplates_;
    // The name stays in the set through ReadFields as well. If a field of A loads template B, and
    // B contains a copy of A, the copy is refused, since A's own fields may not have been read
    // yet.
    building.insert(name);
    SceneBuilder b(*this, where, TemplateScene(), building);
    bool ok = b.Build(j, nullptr, "", err);
    if (ok) {
        templates_[name] = b.roots().front(); // visible to references from inside its own fields
        ok = b.ReadFields(err);
    }
    building.erase(name);
    if (!ok) {
        // The entry goes first, so no look-up by name can hand out the object once it is freed.
        // The roots are detached from the target scene here, whereas a failed scene needs no such
        // step: its staged Scene is dropped whole. roots() is empty if Build failed before making
        // the root.
        templates_.erase(name);
        for (GameObject* r : b.roots()) {
            DetachFromScene(r);
            FreeTree(r);
        }
        log_.Error(Cat("Template \"", name, "\" not loaded: ", err));
        return nullptr;
    }
    return templates_[name];
}

const Asset* World::GetAsset(const std::string& name, const TypeInfo* expected) {
    auto it = assets_.find(name);
    if (it == assets_.end()) {
        std::string text, err;
        std::string rel = "assets/" + name + ".json";
        std::string where = contentDir_.empty() ? rel : contentDir_ + "/" + rel;
        auto fail = [&](const std::string& why) -> const Asset* {
            log_.Error(Cat("Record \"", name, "\" not loaded: ", why));
            return nullptr;
        };
        if (!ReadContentFile(rel, text, err)) return fail(err);
        Json j;
        if (!ParseJsonText(text, j, err)) return fail(where + ": " + err);
        // The record type is named by "record" (or by "type" when the record has no field of that name).
        const char* key = j.is_object() && j.contains("record") ? "record" : "type";
        if (j.is_discarded() || !j.is_object() || !j.contains(key) || !j[key].is_string())
            return fail(where + ": expected {\"record\": \"RecordType\", ...}");
        const TypeInfo* info = registry_.Find(j[key].get<std::string>());
        if (!info || info->kind != TypeKind::Asset) return fail(Cat(where, ": unknown record type ", j[key]));
        // a owns the record until it is moved into the map, so a failed read frees it, and a later
        // request reads the file again.
        std::unique_ptr<Asset> a(info->createAsset());
        a->assetName = name;
        a->instanceId_ = nextInstanceId_++;
        // ReadStruct gets a copy without the key that names the type, so it sees only the record's
        // fields. With "record" present, a "type" key stays in and is passed on as a field.
        Json fields = j;
        fields.erase(key);
        AssetContext ctx(*this, Cat(where, ": ", info->name, "."));
        if (!ReadStruct(*info, info->self(a.get()), fields, ctx, err)) return fail(where + ": " + err);
        it = assets_.emplace(name, std::move(a)).first;
    }
    // This runs for records found in the map too, since two fields may ask for one name with
    // different types. A record of a derived type passes; a mismatch returns null but leaves the
    // record loaded. A null expected skips the test.
    if (expected && expected->isInstance && !expected->isInstance(it->second.get())) {
        log_.Error(Cat("Record \"", name, "\" is not a ", expected->name));
        return nullptr;
    }
    return it->second.get();
}

} // namespace engine
