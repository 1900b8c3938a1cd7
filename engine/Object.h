#pragma once
// Base of everything that lives in a world and can be destroyed, and the weak handle to it.
#include <memory>

namespace engine {

class World;

// Shared liveness token: handles keep it, the object flips it when it is destroyed.
struct Life {
    bool alive = true;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int InstanceId() const { return instanceId; }
    bool IsAlive() const { return alive; }
    const std::shared_ptr<Life>& LifeToken() const { return life; }

protected:
    void MarkDead() {
        alive = false;
        life->alive = false;
    }

private:
    friend class World;
    std::shared_ptr<Life> life;
    int instanceId = 0;
    bool alive = true;  // the same as life->alive, without reaching the shared block
};

// Weak handle to an engine object: reads as empty once the object is destroyed, never dangles.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr(p), life(p ? p->LifeToken() : nullptr) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : ptr(other.Get()), life(other.Get() ? other.Get()->LifeToken() : nullptr) {}

    T* Get() const { return (life && life->alive) ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() {
        ptr = nullptr;
        life.reset();
    }

private:
    T* ptr = nullptr;
    std::shared_ptr<Life> life;
};

}  // namespace engine
