#pragma once
// A game object's identity in a room: its view number, its owner, its instantiation data, its
// remote calls and its state stream.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "platform/rooms/Types.h"
#include "platform/rooms/Value.h"

namespace platform::rooms {

class RoomsClient;

// The values of one state update of a view: the owner writes, the others read in the same order.
class Stream {
public:
    Stream() : writing(true), source(&values) {}
    explicit Stream(const std::vector<Value>& incoming) : writing(false), source(&incoming) {}
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool IsWriting() const { return writing; }
    bool IsReading() const { return !writing; }

    template <class T>
    void Write(T&& v) {
        if (writing) values.push_back(ToValue(std::forward<T>(v)));
    }
    // The next value as T; false (and nothing consumed) when there is none or it has another type.
    template <class T>
    bool Read(T& out) {
        if (writing || next >= source->size() || !FromValue((*source)[next], out)) return false;
        ++next;
        return true;
    }
    size_t Count() const { return source->size(); }
    std::vector<Value> Take() { return std::move(values); }

private:
    bool writing;
    std::vector<Value> values;
    const std::vector<Value>* source;
    size_t next = 0;
};

// Implemented by a component that streams its own state through a view (see NetworkView::Observe).
class StreamObserver {
public:
    virtual ~StreamObserver() = default;
    virtual void OnSerializeView(Stream& stream, const MessageInfo& info) = 0;
};

class NetworkView : public engine::Component {
    VEX_COMPONENT(NetworkView, engine::Component)
public:
    // A scene view's fixed number, 1 to 999, the same on every client. Networked instantiation
    // numbers its views itself, from 1000 up, so the two never collide.
    void SetViewId(int id);
    int ViewId() const { return viewId; }

    // The owner's actor number; 0 for a scene view, which belongs to the room's master client.
    int OwnerActor() const { return ownerActor; }
    bool IsSceneView() const { return ownerActor == 0; }
    // This client owns the view (for a scene view: this client is the master client).
    bool IsMine() const;
    // Made by networked instantiation (the root view of such an object can be network-destroyed).
    bool IsInstantiated() const { return instantiated; }
    const std::vector<Value>& InstantiationData() const { return instantiationData; }
    uint8_t Group() const { return group; }

    // Remote calls by operation name (see RoomsClient::Call).
    void Call(std::string_view operation, Targets targets, std::vector<Value> args = {});
    template <class... A>
    void Rpc(std::string_view operation, Targets targets, A&&... args) {
        std::vector<Value> values;
        values.reserve(sizeof...(A));
        (values.push_back(ToValue(std::forward<A>(args))), ...);
        Call(operation, targets, std::move(values));
    }
    // The sender information of the message being delivered, or null outside a delivery.
    const MessageInfo* CurrentMessage() const;

    // State streaming at the client's serialisation rate, from the owner to the others:
    // the object's position and rotation, then each observer's values in order.
    void SetObserveTransform(bool on) { observeTransform = on; }
    bool ObservesTransform() const { return observeTransform; }
    // `observer` must implement StreamObserver; it is dropped when it is destroyed.
    bool Observe(engine::Component* observer);
    bool IsStreaming() const { return observeTransform || !observers.empty(); }

    void OnDestroy() override;

private:
    friend class RoomsClient;
    RoomsClient& Client() const;
    void WriteStream(Stream& stream, const MessageInfo& info);
    void ReadStream(Stream& stream, const MessageInfo& info);

    int viewId = 0;
    int ownerActor = 0;
    bool instantiated = false;
    bool observeTransform = false;
    uint8_t group = 0;
    std::vector<Value> instantiationData;
    std::vector<std::pair<engine::Ref<engine::Component>, StreamObserver*>> observers;
    mutable RoomsClient* client = nullptr;
};

}  // namespace platform::rooms
