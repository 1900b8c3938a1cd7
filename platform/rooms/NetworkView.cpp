/*
 * Ties a component to a numbered entry in its world's RoomsClient and copies its state into and
 * out of streams. Registration, remote calls and the current message are passed on to the client,
 * which is looked up once and then cached. Writing and reading walk the transform and then the
 * observers in the same order; stream values carry no names, so owner and receivers must be set up
 * alike.
 */
#include "platform/rooms/NetworkView.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "platform/rooms/RoomsClient.h"

namespace platform::rooms {

RoomsClient& NetworkView::Client() const {
    if (!client) client = &RoomsClient::Of(GetWorld());
    return *client;
}

void NetworkView::SetViewId(int id) {
    if (id <= 0 || id >= detail::kViewsPerActor) {
        GetWorld().GetLog().Error("Rooms: a scene view number is 1 to " + std::to_string(detail::kViewsPerActor - 1) +
                                  ", not " + std::to_string(id) + " (\"" + Name() + "\")");
        return;
    }
    if (id == viewId && !instantiated) return;
    if (viewId) Client().UnregisterView(*this);
    // Cleared before registering, so when the number is already taken by another view this one
    // stays at 0: no calls go out and IsMine is false.
    viewId = 0;
    ownerActor = 0;
    instantiated = false;
    Client().RegisterView(*this, id);
}

bool NetworkView::IsMine() const {
    if (viewId == 0) return false;
    RoomsClient& c = Client();
    if (ownerActor == 0) return c.IsMasterClient();
    return ownerActor == c.LocalActorNumber();
}

void NetworkView::Call(std::string_view operation, Targets targets, std::vector<Value> args) {
    Client().Call(*this, operation, targets, std::move(args));
}

const MessageInfo* NetworkView::CurrentMessage() const { return Client().CurrentMessage(); }

bool NetworkView::Observe(engine::Component* observer) {
    auto* s = dynamic_cast<StreamObserver*>(observer);
    if (!s) {
        GetWorld().GetLog().Error("Rooms: \"" + Name() + "\" can not stream a component that is not a StreamObserver");
        return false;
    }
    // The Ref tells whether the component is still alive; the second pointer saves repeating the
    // cast and must not be used without that check.
    observers.emplace_back(engine::Ref<engine::Component>(observer), s);
    return true;
}

void NetworkView::WriteStream(Stream& stream, const MessageInfo& info) {
    if (observeTransform) {
        stream.Write(GetTransform().Position());
        stream.Write(GetTransform().Rotation());
    }
    for (auto& [ref, obs] : observers)
        if (ref) obs->OnSerializeView(stream, info);
}

void NetworkView::ReadStream(Stream& stream, const MessageInfo& info) {
    if (observeTransform) {
        engine::Vec3 p;
        engine::Quat q;
        if (stream.Read(p)) GetTransform().SetPosition(p);
        if (stream.Read(q)) GetTransform().SetRotation(q);
    }
    for (auto& [ref, obs] : observers)
        if (ref) obs->OnSerializeView(stream, info);
}

void NetworkView::OnDestroy() {
    if (viewId) Client().UnregisterView(*this);
}

}  // namespace platform::rooms
