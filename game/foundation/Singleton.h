#pragma once
// Base of every component the game holds once (the backend gateway, the data controllers, the
// app-wide Master...). Instance() finds the live one in the current world or creates it on a
// new object "(singleton) <type name>" that survives scene loads. The look-up runs under a lock;
// after it, each thread answers from its own cache until that instance is destroyed.
//
//   class GunDataController : public Singleton<GunDataController> {
//       VEX_COMPONENT(GunDataController, Singleton<GunDataController>)
//   public:
//       struct Statics { int loads = 0; };        // the class's static fields, per world
//       static Statics& S() { return StaticsOf<GunDataController>(); }
//   };
//   GunDataController::Instance()->...;
#include <mutex>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace game {

// The static fields of game class T in the current world.
template <class T>
typename T::Statics& StaticsOf() {
    return engine::CurrentWorld().template StaticsOf<T>();
}

template <class T>
class Singleton : public engine::Component {
public:
    static T* Instance();

private:
    static T* LookUp(engine::World& world);
    // One lock per type and world. Re-entrant: the creation hook of T runs while it is held
    // and may ask for other singletons or for T itself (then it gets the one being created).
    struct Lock {
        std::recursive_mutex mutex;
    };
};

template <class T>
T* Singleton<T>::Instance() {
    engine::World& world = engine::CurrentWorld();
    // Each thread keeps the instance it was last given: while that lives, the answer needs no
    // lock and no look-up. A live object belongs to a live world, so a world made later at the
    // same address never sees an older world's instance.
    struct Cached {
        engine::World* world = nullptr;
        engine::Ref<T> instance;
    };
    thread_local Cached cached;
    if (cached.world == &world)
        if (T* live = cached.instance.Get()) return live;
    T* found = LookUp(world);
    cached.world = &world;
    cached.instance = found;
    return found;
}

template <class T>
T* Singleton<T>::LookUp(engine::World& world) {
    std::lock_guard guard(world.template Service<Lock>().mutex);
    engine::Ref<T>& slot = world.template SingletonSlot<T>();
    if (T* cached = slot.Get()) return cached;

    std::vector<T*> found = world.template FindObjectsOfType<T>();
    if (!found.empty()) {
        slot = found.front();
        if (found.size() > 1)
            world.GetLog().Warning(std::string("Singleton: ") + std::to_string(found.size()) + " live " +
                                   std::string(T::kTypeName) + " components; using the first one found");
        return slot.Get();
    }

    engine::GameObject* go = world.CreateObject("(singleton) " + std::string(T::kTypeName));
    T* created = go->template AddComponent<T>();  // its creation hook runs here, under the lock
    if (!slot) slot = created;
    if (go->IsAlive()) world.DontDestroyOnLoad(go);
    return slot.Get();
}

}  // namespace game
