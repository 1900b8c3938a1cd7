/*
 * Runs delayed actions, finds and copies objects, and keeps string-keyed pools of reusable copies.
 * The static helpers need no instance, except that WaitAndDo falls back on the utility instance
 * when its owner is absent or dead. The pools live in that instance: a copy is made inactive,
 * taken from the back of the ready list, and put back by ReturnObjectToPool, called by hand or by
 * a timer. The timedReturns map links the two ways back, so a return by hand cancels the timer. A
 * pool has to exist under its key before GetObjectInPool can give a copy.
 */
#include "game/foundation/Extension.h"

#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/ObjectPath.h"
#include "game/foundation/Master.h"

namespace game {

using engine::GameObject;
using engine::Transform;

// The reference is read again after Master has run, because Awake fills it as a side effect. The
// result can still be null, which WaitAndDo checks for.
Extension* Extension::Instance() {
    auto& s = StaticsOf<Extension>();
    if (Extension* e = s.instance.Get()) return e;
    Master::Instance();  // the app-wide object makes the utility instance
    return s.instance.Get();
}

void Extension::Awake() {
    auto& s = StaticsOf<Extension>();
    // The first instance to wake keeps the slot; a later one does not replace it while the
    // reference holds.
    if (!s.instance) s.instance = this;
}

// The parameters are taken by value because the routine outlives the call that starts it;
// references would dangle after the first wait.
static engine::Routine WaitAndDoIE(float time, std::function<void()> onComplete, bool ignoreTimeScale) {
    if (ignoreTimeScale) co_await engine::WaitForSecondsRealtime(time);
    else co_await engine::WaitForSeconds(time);
    // Calling an empty std::function throws, so a wait without an action just ends.
    if (onComplete) onComplete();
}

void Extension::WaitAndDo(float time, std::function<void()> onComplete, engine::Component* behaviour,
                          bool ignoreTimeScale) {
    // A live owner carries the action even when no utility instance exists.
    engine::Component* owner = (behaviour && behaviour->IsAlive()) ? behaviour : Instance();
    // Only an owner given by the caller is tested here; the fallback instance goes straight on to
    // StartRoutine.
    if (owner && owner == behaviour && !owner->GetGameObject().ActiveInHierarchy()) {
        // An inactive object runs no routine: say whose action it was.
        engine::LogWarning("Extension.WaitAndDo: the owner " + std::string(owner->TypeName()) + " on \"" +
                           engine::PathOf(owner->GetGameObject()) + "\" is inactive; the action is dropped");
        return;
    }
    if (!owner) {
        engine::LogError("Extension.WaitAndDo: no live owner and no utility instance; the action is dropped");
        return;
    }
    owner->StartRoutine(WaitAndDoIE(time, std::move(onComplete), ignoreTimeScale));
}

static GameObject* FindInTree(GameObject& go, std::string_view name) {
    // The object itself is tested before its children, and the first child's whole subtree before
    // the second child. With duplicate names, a grandchild under the first child wins over the
    // second child.
    if (go.Name() == name) return &go;
    for (Transform* t : go.GetTransform().Children())
        if (GameObject* found = FindInTree(t->GetGameObject(), name)) return found;
    return nullptr;
}

GameObject* Extension::GetChildByName(GameObject* parent, std::string_view childName, bool alsoInactiveObject) {
    if (parent) return FindInTree(*parent, childName);
    engine::World& w = engine::CurrentWorld();
    return alsoInactiveObject ? w.FindIncludingInactive(childName) : w.Find(childName);
}

GameObject* Extension::AddChild(GameObject* parent, const engine::Template* child, float scale, Transform* position) {
    engine::World& w = engine::CurrentWorld();
    if (!child) {
        w.GetLog().Error("Extension.AddChild: no template to copy");
        return nullptr;
    }
    GameObject* copy = w.GetResources().Instantiate(*child, parent ? &parent->GetTransform() : nullptr);
    if (!copy) return nullptr;
    Transform& t = copy->GetTransform();
    t.SetLocalRotation(engine::Quat(1, 0, 0, 0));
    // Only exactly -1 keeps the template's scale; 0 is applied as a real scale and flattens the
    // copy.
    if (scale != -1) t.SetLocalScale(engine::Vec3(scale, scale, scale));
    // The copy already has its parent here, so the world position holds wherever the parent
    // stands.
    if (position) t.SetPosition(position->Position());
    else t.SetLocalPosition(engine::Vec3(0, 0, 0));
    return copy;
}

GameObject* Extension::AddChild(GameObject* parent, const std::string& templatePath, float scale, Transform* position) {
    // If the load gives null, the overload above logs the error and returns null.
    return AddChild(parent, engine::CurrentWorld().GetResources().LoadTemplate(templatePath), scale, position);
}

void Extension::ClearAllChilds(GameObject* go) {
    if (!go) return;
    engine::World& w = go->GetWorld();
    // The child list is copied so that the loop does not depend on it staying unchanged while
    // Destroy is called.
    std::vector<Transform*> kids = go->GetTransform().Children();
    for (Transform* t : kids) w.Destroy(&t->GetGameObject());
}

void Extension::CreateObjectPool(const std::string& key, const engine::Template* objectTemplate, int size,
                                 GameObject* parent, const engine::Vec3& position, float scale) {
    engine::World& w = GetWorld();
    listObjectPool.erase(key);  // the old copies are forgotten, not destroyed
    // The entry is made before the template is checked, so a failed call still leaves an empty
    // pool: HasObjectPool is true and PoolSize is 0.
    Pool& pool = listObjectPool[key];
    if (!objectTemplate) {
        w.GetLog().Error("Extension.CreateObjectPool: no template for the pool \"" + key + "\"");
        return;
    }
    for (int i = 0; i < size; ++i) {
        GameObject* copy = w.GetResources().Instantiate(*objectTemplate);
        // A failed copy ends the filling; the pool keeps the copies made so far and is smaller
        // than size.
        if (!copy) break;
        Transform& t = copy->GetTransform();
        t.SetPosition(position);
        if (scale != -1) t.SetLocalScale(engine::Vec3(scale, scale, scale));
        if (parent) t.SetParent(&parent->GetTransform(), true);
        copy->SetActive(false);
        pool.ready.emplace_back(copy);
    }
}

void Extension::CreateObjectPool(const std::string& key, const std::string& templateName, int size, GameObject* parent,
                                 const engine::Vec3& position, float scale) {
    CreateObjectPool(key, GetWorld().GetResources().LoadTemplate(templateName), size, parent, position, scale);
}

GameObject* Extension::GetObjectInPool(const std::string& key, float timeToReturnToPool, bool autoActive,
                                       std::function<void()> onReturnToPool) {
    auto it = listObjectPool.find(key);
    if (it == listObjectPool.end()) return nullptr;
    Pool& pool = it->second;
    // Copies destroyed while waiting in the pool (their scene or parent went) are skipped.
    GameObject* go = nullptr;
    while (!go && !pool.ready.empty()) {
        go = pool.ready.back().Get();
        pool.ready.pop_back();
    }
    if (!go) return nullptr;
    // With autoActive false the copy is handed out still inactive, and the caller has to activate
    // it.
    go->SetActive(autoActive);
    // With a time of 0 or less no timer is set: the copy stays out until it is returned by hand,
    // and onReturnToPool is not called.
    if (timeToReturnToPool > 0) {
        // The copy may be destroyed before the timer fires, so the task holds a reference that can
        // go null, and the id is read now, while the object exists.
        engine::Ref<GameObject> ref(go);
        int id = go->InstanceId();
        engine::TaskId task = Delay(timeToReturnToPool, [this, key, ref, id, onReturnToPool] {
            auto p = listObjectPool.find(key);
            // The entry goes first, so that ReturnObjectToPool does not find it and cancel the
            // task that is now running.
            if (p != listObjectPool.end()) p->second.timedReturns.erase(id);
            if (GameObject* g = ref.Get()) ReturnObjectToPool(key, g);
            // Runs even if the copy was destroyed meanwhile. A return by hand cancels the whole
            // task, and this callback with it.
            if (onReturnToPool) onReturnToPool();
        });
        pool.timedReturns[id] = task;
    }
    return go;
}

void Extension::ReturnObjectToPool(const std::string& key, GameObject* go) {
    if (!go || !go->IsAlive()) return;
    // An unknown key gets a new pool here, so returning a copy after RemoveObjectPool brings the
    // key back.
    Pool& pool = listObjectPool[key];
    // A copy returned by hand no longer waits for its timer, and a copy is never listed twice:
    // it would be handed out to two users at once.
    if (auto t = pool.timedReturns.find(go->InstanceId()); t != pool.timedReturns.end()) {
        CancelDelay(t->second);
        pool.timedReturns.erase(t);
    }
    go->SetActive(false);
    bool listed = std::any_of(pool.ready.begin(), pool.ready.end(),
                              [go](const engine::Ref<GameObject>& r) { return r.Get() == go; });
    if (!listed) pool.ready.emplace_back(go);
}

void Extension::RemoveObjectPool(const std::string& key) {
    auto it = listObjectPool.find(key);
    if (it == listObjectPool.end()) return;
    // The timers are cancelled before the entry goes; one left running would call
    // ReturnObjectToPool and create the pool anew.
    for (const auto& [id, task] : it->second.timedReturns) CancelDelay(task);
    listObjectPool.erase(it);
}

int Extension::PoolSize(const std::string& key) const {
    auto it = listObjectPool.find(key);
    if (it == listObjectPool.end()) return 0;
    // Copies destroyed while they waited still have a slot in the list, so only references that
    // hold are counted.
    return int(std::count_if(it->second.ready.begin(), it->second.ready.end(),
                             [](const engine::Ref<GameObject>& r) { return bool(r); }));
}

engine::Text* Extension::TextOf(engine::GameObject* go) {
    if (!go) return nullptr;
    // A Text on the object itself wins over one further down.
    if (auto* t = go->GetComponent<engine::Text>()) return t;
    return go->GetComponentInChildren<engine::Text>(true);
}

void Extension::SetText(engine::GameObject* go, const std::string& text) {
    if (auto* t = TextOf(go)) t->SetText(text);
}

}  // namespace game
