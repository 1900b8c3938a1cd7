#pragma once
// The utility class: delayed actions tied to a behaviour, JSON text of records, child lookup
// and creation, and string-keyed pools of inactive copies of a template. The utility instance
// that owner-less delayed actions and the pools run on is made by Master on its own object,
// which lives for the whole run and is never inactive.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Scheduler.h"
#include "game/foundation/Record.h"

namespace engine {
class Text;
}

namespace game {

class Extension : public engine::Component {
    VEX_COMPONENT(Extension, engine::Component)

public:
    struct Statics {
        engine::Ref<Extension> instance;
    };

    // The utility instance of the current world; Master makes it on first use.
    static Extension* Instance();

    void Awake() override;

    // Runs `onComplete` once after `time` seconds (game time, or real time with
    // `ignoreTimeScale`), never during the call. It runs as a routine of `behaviour` when one is
    // given and live (dropped when that object is destroyed or deactivated), else of the
    // utility instance.
    static void WaitAndDo(float time, std::function<void()> onComplete, engine::Component* behaviour = nullptr,
                          bool ignoreTimeScale = false);

    // Compact JSON text of a record, fields in declaration order.
    template <class T>
    static std::string SerializeObject(const T& value) {
        return DumpJson(ToJson(value));
    }
    // A new record read from JSON text: none, with the reason in `error`, when the text is not
    // valid JSON or a value does not convert. Absent keys keep the defaults, unknown keys are
    // ignored.
    template <class T>
    static std::optional<T> DeserializeObject(std::string_view value, std::string* error = nullptr) {
        std::optional<Json> json = ParseJson(value, error);
        if (!json) return std::nullopt;
        return FromJson<T>(*json, error);
    }

    // With a parent: the parent or a descendant (inactive ones included), depth first. Without:
    // every object of the loaded scenes, inactive ones only when `alsoInactiveObject`.
    static engine::GameObject* GetChildByName(engine::GameObject* parent, std::string_view childName,
                                              bool alsoInactiveObject = false);
    // A copy of `child` under `parent` (at the scene root without one), identity local rotation,
    // uniform `scale` (-1: the template's own), at `position`'s world position or at local zero.
    static engine::GameObject* AddChild(engine::GameObject* parent, const engine::Template* child, float scale = -1,
                                        engine::Transform* position = nullptr);
    static engine::GameObject* AddChild(engine::GameObject* parent, const std::string& templatePath, float scale = -1,
                                        engine::Transform* position = nullptr);
    // Destroys every direct child (at the end of the frame, as every destroy).
    static void ClearAllChilds(engine::GameObject* go);
    // The Text on `go` or under it (inactive children included); SetText writes it when there is one.
    static engine::Text* TextOf(engine::GameObject* go);
    static void SetText(engine::GameObject* go, const std::string& text);
    static void RemoveAllChild(engine::GameObject* parent) { ClearAllChilds(parent); }

    // Pools. A pool made again under the same key replaces the old list (its copies stay in the
    // scene, forgotten). Taking gives the most recently returned copy; none for an empty or
    // unknown pool.
    void CreateObjectPool(const std::string& key, const engine::Template* objectTemplate, int size,
                          engine::GameObject* parent, const engine::Vec3& position, float scale);
    void CreateObjectPool(const std::string& key, const std::string& templateName, int size,
                          engine::GameObject* parent, const engine::Vec3& position, float scale);
    engine::GameObject* GetObjectInPool(const std::string& key, float timeToReturnToPool, bool autoActive,
                                        std::function<void()> onReturnToPool = nullptr);
    void ReturnObjectToPool(const std::string& key, engine::GameObject* go);
    // How many copies the pool under `key` holds ready (0 for an unknown key).
    int PoolSize(const std::string& key) const;
    // Forgets the pool under `key` and its pending returns (its copies go with their parent).
    void RemoveObjectPool(const std::string& key);
    bool HasObjectPool(const std::string& key) const { return listObjectPool.count(key) > 0; }

private:
    struct Pool {
        std::vector<engine::Ref<engine::GameObject>> ready;
        std::map<int, engine::TaskId> timedReturns;  // taken copies with a pending return, by instance id
    };
    std::map<std::string, Pool> listObjectPool;
};

}  // namespace game
