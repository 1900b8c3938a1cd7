/*
 * Turns the challenge, requests and events into byte frames and back, field by field. Each encoder
 * appends through a Writer, and its decoder reads the same fields in the same order through a
 * Reader. Frames carry no field names, so the order of the calls is the format, and a change on
 * one side needs the same change on the other. A variant travels as its index in one byte, which
 * the decoder's switch turns back into a type. Nothing is shared between calls: each builds its
 * own Writer or Reader.
 */
#include "platform/net/RoomsWire.h"

#include <cstring>

namespace platform::net {

using namespace rooms;
using namespace rooms::detail;

namespace {

// Longest text and list a frame may carry.
constexpr uint32_t kMaxCount = 64 * 1024;

// Appends to a growing buffer and does not look at the frame limits. Those are applied by Reader,
// so whoever fills a request or event has to keep texts and lists within kMaxCount for the other
// end to accept them.
class Writer {
public:
    std::vector<uint8_t> out;
    void U8(uint8_t v) { out.push_back(v); }
    // Lowest byte first, whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
    }
    void I32(int v) { U32(uint32_t(v)); }
    // Copies the bit pattern rather than converting the number, so 1.0f travels as 0x3F800000.
    // Going through memcpy also avoids reading a float through an integer pointer, which the
    // language leaves undefined.
    void F32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        U32(u);
    }
    void F64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        U64(u);
    }
    void Bool(bool v) { U8(v ? 1 : 0); }
    // The length counts bytes and there is no terminator, so "ab" takes six bytes: 02 00 00 00,
    // then the two letters. Zero bytes inside the text survive.
    void Str(const std::string& s) {
        U32(uint32_t(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    void V3(const engine::Vec3& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    void Q(const engine::Quat& q) {
        F32(q.w);
        F32(q.x);
        F32(q.y);
        F32(q.z);
    }
    // The type byte is the alternative's position in Value, and Reader::Val has a case for each
    // position. Reordering Value's alternatives changes the format even though both sides still
    // compile.
    void Val(const Value& v) {
        U8(uint8_t(v.index()));
        std::visit(
            [this](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // An empty value is its type byte alone, which makes one byte the smallest size of
                // a value. The counts in Reader rely on that.
                if constexpr (std::is_same_v<T, std::monostate>) {
                } else if constexpr (std::is_same_v<T, std::string>) Str(x);
                else if constexpr (std::is_same_v<T, int>) I32(x);
                else if constexpr (std::is_same_v<T, float>) F32(x);
                else if constexpr (std::is_same_v<T, bool>) Bool(x);
                else if constexpr (std::is_same_v<T, engine::Vec3>) V3(x);
                else if constexpr (std::is_same_v<T, engine::Quat>) Q(x);
                else if constexpr (std::is_same_v<T, std::vector<engine::Vec3>>) {
                    U32(uint32_t(x.size()));
                    for (auto& e : x) V3(e);
                } else if constexpr (std::is_same_v<T, Bytes>) {
                    U32(uint32_t(x.size()));
                    out.insert(out.end(), x.begin(), x.end());
                } else {
                    // What is left here is the list of strings. The branch has no type test, so a
                    // new alternative of Value needs its own branch above it, and a matching case
                    // in Reader::Val.
                    U32(uint32_t(x.size()));
                    for (auto& e : x) Str(e);
                }
            },
            v);
    }
    void Props(const Properties& p) {
        // The count goes ahead of the entries and has to equal the number the loop writes, or the
        // reader loses its place in everything that follows.
        U32(uint32_t(p.Size()));
        for (auto& [k, v] : p.Entries()) {
            Str(k);
            Val(v);
        }
    }
    void Texts(const std::vector<std::string>& v) {
        U32(uint32_t(v.size()));
        for (auto& s : v) Str(s);
    }
    // The kind goes first because it tells the reader whether the placement fields follow the
    // values. With an empty name and no values a message is 17 bytes: 1 for the kind, then four
    // 4-byte fields.
    void Msg(const Message& m) {
        U8(uint8_t(m.kind));
        I32(m.sender);
        I32(m.viewId);
        Str(m.name);
        U32(uint32_t(m.values.size()));
        for (auto& v : m.values) Val(v);
        if (m.kind == MessageKind::Instantiate) {
            V3(m.position);
            Q(m.rotation);
            U8(m.group);
            U32(uint32_t(m.viewIds.size()));
            for (int id : m.viewIds) I32(id);
        }
    }
    // At its smallest a player is 14 bytes: 4 for the actor number, 4 for an empty id, 4 for no
    // properties and two flags. DecodeEvents uses that number to check its player count, so a new
    // field here changes it.
    void PlayerV(const Player& p) {
        I32(p.actorNumber);
        Str(p.userId);
        Props(p.properties);
        Bool(p.isInactive);
        Bool(p.isLocal);
    }
};

// Walks over a buffer it does not own, which must stay alive while it is in use; texts and byte
// arrays are copied out. Every read first proves that its bytes are there, through Need or Count,
// and only then moves p, so p never passes end.
class Reader {
public:
    Reader(const uint8_t* d, size_t n) : p(d), end(d + n) {
        // A frame of exactly kMaxFrameBytes, 262144 bytes, is still accepted.
        if (n > kMaxFrameBytes) throw FrameError("frame too large");
    }
    bool Done() const { return p == end; }
    // Compares with the number of bytes left instead of forming p + n, since a pointer beyond the
    // buffer's end is already undefined behaviour.
    void Need(size_t n) {
        if (size_t(end - p) < n) throw FrameError("frame ends early");
    }
    uint8_t U8() {
        Need(1);
        return *p++;
    }
    uint32_t U32() {
        Need(4);
        uint32_t v = 0;
        // The cast to the wide type comes before the shift; a byte promoted to int would overflow
        // when its top bit moved into bit 31.
        for (int i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (8 * i);
        p += 4;
        return v;
    }
    uint64_t U64() {
        Need(8);
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
        p += 8;
        return v;
    }
    int I32() { return int(U32()); }
    float F32() {
        uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    double F64() {
        uint64_t u = U64();
        double d;
        std::memcpy(&d, &u, 8);
        return d;
    }
    bool Bool() {
        uint8_t b = U8();
        // With just 0 and 1 allowed, a flag has a single encoding, and a reader that has lost its
        // place is more likely to be noticed.
        if (b > 1) throw FrameError("bad flag");
        return b == 1;
    }
    // A count of items each at least `minBytes` long, checked against what is left.
    uint32_t Count(size_t minBytes) {
        uint32_t n = U32();
        // Checked before the caller allocates, so a short frame cannot ask for a huge list: 100
        // items of 12 bytes need 1200 bytes left, and 1199 throws. Testing kMaxCount first also
        // keeps the product small.
        if (n > kMaxCount || size_t(end - p) < size_t(n) * minBytes) throw FrameError("bad count");
        return n;
    }
    std::string Str() {
        uint32_t n = Count(1);
        // Count(1) has already proved that n bytes remain, so they can be copied without another
        // Need.
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        return s;
    }
    engine::Vec3 V3() {
        float x = F32(), y = F32(), z = F32();
        return {x, y, z};
    }
    engine::Quat Q() {
        // Separate locals fix the reading order. Calls placed directly in the constructor's
        // arguments could run in any order and swap the components.
        float w = F32(), x = F32(), y = F32(), z = F32();
        return engine::Quat(w, x, y, z);
    }
    // The case numbers are the positions Writer::Val wrote, and each case returns the C++ type
    // that selects the matching alternative.
    Value Val() {
        switch (U8()) {
            case 0: return std::monostate{};
            case 1: return Str();
            case 2: return I32();
            case 3: return F32();
            case 4: return Bool();
            case 5: return V3();
            case 6: return Q();
            case 7: {
                // Twelve bytes is one vector, three floats of four.
                std::vector<engine::Vec3> v(Count(12));
                for (auto& e : v) e = V3();
                return v;
            }
            case 8: {
                uint32_t n = Count(1);
                Bytes b(p, p + n);
                p += n;
                return b;
            }
            case 9: {
                // Even an empty string takes the four bytes of its length.
                std::vector<std::string> v(Count(4));
                for (auto& e : v) e = Str();
                return v;
            }
            default: throw FrameError("unknown value type");
        }
    }
    Properties Props() {
        Properties out;
        // The smallest entry is five bytes: an empty key's length and the type byte of an empty
        // value.
        uint32_t n = Count(5);
        for (uint32_t i = 0; i < n; ++i) {
            // The key is read in a statement of its own, because the order in which Set's
            // arguments are evaluated is not fixed and the key comes first in the frame.
            std::string k = Str();
            out.Set(std::move(k), Val());
        }
        return out;
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> v(Count(4));
        for (auto& s : v) s = Str();
        return v;
    }
    std::shared_ptr<Message> Msg() {
        auto m = std::make_shared<Message>();
        uint8_t kind = U8();
        // The raw byte is tested before the cast, with Destroy taken as the highest kind. A kind
        // added after it would be refused until this bound moves.
        if (kind > uint8_t(MessageKind::Destroy)) throw FrameError("unknown message kind");
        m->kind = MessageKind(kind);
        m->sender = I32();
        m->viewId = I32();
        m->name = Str();
        // A value can be a single type byte, hence the minimum of one. The reserve that follows is
        // thereby limited by the bytes left.
        uint32_t n = Count(1);
        m->values.reserve(n);
        for (uint32_t i = 0; i < n; ++i) m->values.push_back(Val());
        // Mirrors the condition in Writer::Msg; for other kinds these fields keep the defaults of
        // a new Message and no bytes are consumed.
        if (m->kind == MessageKind::Instantiate) {
            m->position = V3();
            m->rotation = Q();
            m->group = U8();
            m->viewIds.resize(Count(4));
            for (auto& id : m->viewIds) id = I32();
        }
        return m;
    }
    Player PlayerV() {
        Player pl;
        pl.actorNumber = I32();
        pl.userId = Str();
        pl.properties = Props();
        pl.isInactive = Bool();
        pl.isLocal = Bool();
        return pl;
    }
    // Accepts 0 to `last` inclusive, so callers pass the enum's highest value. A number with the
    // top bit set reads as negative and is refused. Gaps inside the range would not be noticed.
    template <class E>
    E Enum(int last) {
        int v = I32();
        if (v < 0 || v > last) throw FrameError("value out of range");
        return E(v);
    }

private:
    const uint8_t* p;
    const uint8_t* end;
};

}  // namespace

// No delivery has this many events, so a challenge never reads as one.
constexpr uint32_t kChallengeMark = 0xFFFFFFFFu;

// The mark takes the place where EncodeEvents puts its count, which lets the client tell the two
// kinds of frame apart by their first four bytes.
std::vector<uint8_t> EncodeChallenge(const std::string& challenge) {
    Writer w;
    w.U32(kChallengeMark);
    w.Str(challenge);
    // The move is needed because `out` is a member: returning it plainly would copy the buffer.
    return std::move(w.out);
}

// Reports a malformed frame as false instead of throwing, so it can be tried on any frame before
// DecodeEvents. The output may already be overwritten when trailing bytes make the result false;
// use it only after true.
bool DecodeChallenge(const uint8_t* data, size_t size, std::string& challenge) {
    try {
        Reader r(data, size);
        if (r.U32() != kChallengeMark) return false;
        challenge = r.Str();
        return r.Done() && !challenge.empty();
    } catch (const FrameError&) {
        return false;
    }
}

// Writes the request's position in the Request variant, then its fields. RqJoinLobby has no
// branch, as its index byte says everything.
std::vector<uint8_t> EncodeRequest(const Request& r) {
    Writer w;
    w.U8(uint8_t(r.index()));
    std::visit(
        [&w](const auto& q) {
            using T = std::decay_t<decltype(q)>;
            if constexpr (std::is_same_v<T, RqHello>) {
                w.U32(q.protocol);
                w.U64(q.epoch);
                w.Str(q.gameVersion);
                w.Str(q.sessionKey);
                w.Str(q.proof);
            } else if constexpr (std::is_same_v<T, RqCreateRoom>) {
                w.Str(q.name);
                w.U8(q.options.maxPlayers);
                w.Bool(q.options.isVisible);
                w.Props(q.options.customProperties);
                w.Texts(q.options.lobbyProperties);
                w.Str(q.options.password);
                w.F64(q.options.playerTtl);
                w.Props(q.playerProperties);
            } else if constexpr (std::is_same_v<T, RqJoinRoom>) {
                w.Str(q.name);
                w.Str(q.password);
                w.Props(q.playerProperties);
            } else if constexpr (std::is_same_v<T, RqLeaveRoom>) {
                w.Bool(q.becomeInactive);
            } else if constexpr (std::is_same_v<T, RqSetRoomProperties> || std::is_same_v<T, RqSetPlayerProperties>) {
                w.Props(q.changes);
            } else if constexpr (std::is_same_v<T, RqSetMasterClient>) {
                w.I32(q.actor);
            } else if constexpr (std::is_same_v<T, RqSend>) {
                w.U32(uint32_t(q.messages.size()));
                // The message pointers are dereferenced without a test, so a null one must not be
                // put in the list.
                for (auto& m : q.messages) w.Msg(*m);
            }
        },
        r);
    return std::move(w.out);
}

// Rebuilds one request or throws FrameError; it never returns a partial one. The case numbers
// follow the order of the Request variant. For example, the bytes 04 01 become an RqLeaveRoom with
// becomeInactive true, and a third byte would throw.
Request DecodeRequest(const uint8_t* data, size_t size) {
    Reader r(data, size);
    Request out;
    switch (r.U8()) {
        case 0: {
            RqHello h;
            // Taken as it comes: comparing the protocol number is left to the caller.
            h.protocol = r.U32();
            h.epoch = r.U64();
            h.gameVersion = r.Str();
            h.sessionKey = r.Str();
            h.proof = r.Str();
            out = h;
            break;
        }
        case 1: out = RqJoinLobby{}; break;
        case 2: {
            RqCreateRoom c;
            c.name = r.Str();
            c.options.maxPlayers = r.U8();
            c.options.isVisible = r.Bool();
            c.options.customProperties = r.Props();
            c.options.lobbyProperties = r.Texts();
            c.options.password = r.Str();
            c.options.playerTtl = r.F64();
            // Negative or endless times would keep a place for ever.
            if (!(c.options.playerTtl >= 0 && c.options.playerTtl <= 3600)) throw FrameError("bad player ttl");
            c.playerProperties = r.Props();
            out = std::move(c);
            break;
        }
        case 3: {
            RqJoinRoom j;
            j.name = r.Str();
            j.password = r.Str();
            j.playerProperties = r.Props();
            out = std::move(j);
            break;
        }
        case 4: out = RqLeaveRoom{r.Bool()}; break;
        case 5: out = RqSetRoomProperties{r.Props()}; break;
        case 6: out = RqSetPlayerProperties{r.Props()}; break;
        case 7: out = RqSetMasterClient{r.I32()}; break;
        case 8: {
            RqSend s;
            // A lower bound, under the 17 bytes of the smallest message, so it refuses impossible
            // counts without turning away a valid list.
            uint32_t n = r.Count(14);
            for (uint32_t i = 0; i < n; ++i) s.messages.push_back(r.Msg());
            out = std::move(s);
            break;
        }
        default: throw FrameError("unknown request");
    }
    // Leftover bytes mean the two sides disagree about the layout, so the whole request is refused
    // even though its fields decoded.
    if (!r.Done()) throw FrameError("trailing bytes");
    return out;
}

// A count, then for each event its position in the Event variant and its fields. Events without a
// branch, EvJoinedLobby and EvLeftRoom, are the index byte alone. No events at all gives four zero
// bytes.
std::vector<uint8_t> EncodeEvents(const std::vector<Event>& events) {
    Writer w;
    w.U32(uint32_t(events.size()));
    for (const auto& ev : events) {
        w.U8(uint8_t(ev.index()));
        std::visit(
            [&w](const auto& e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, EvMessage>) w.Msg(*e.message);
                else if constexpr (std::is_same_v<T, EvConnected>) w.Str(e.userId);
                else if constexpr (std::is_same_v<T, EvRoomList>) {
                    // A missing list is sent as zero rooms, so it arrives as an empty list and not
                    // as a null pointer.
                    w.U32(e.rooms ? uint32_t(e.rooms->size()) : 0);
                    if (e.rooms)
                        for (auto& ri : *e.rooms) {
                            w.Str(ri.name);
                            w.Props(ri.properties);
                            w.I32(ri.playerCount);
                            w.I32(ri.maxPlayers);
                            w.Bool(ri.hasPassword);
                        }
                } else if constexpr (std::is_same_v<T, EvConnectFailed> || std::is_same_v<T, EvDisconnected>) {
                    w.I32(int(e.cause));
                } else if constexpr (std::is_same_v<T, EvJoinedRoom>) {
                    // The room must be present here, unlike the room list, which may be null.
                    const Room& r = *e.room;
                    w.Str(r.name);
                    w.Props(r.properties);
                    w.I32(r.maxPlayers);
                    w.Bool(r.isVisible);
                    w.Bool(r.hasPassword);
                    w.F64(r.playerTtl);
                    w.I32(r.masterActor);
                    w.U32(uint32_t(r.players.size()));
                    for (auto& p : r.players) w.PlayerV(p);
                    w.I32(e.localActor);
                } else if constexpr (std::is_same_v<T, EvJoinFailed> || std::is_same_v<T, EvCreateFailed>) {
                    w.I32(int(e.code));
                    w.Str(e.message);
                } else if constexpr (std::is_same_v<T, EvPlayerEntered> || std::is_same_v<T, EvPlayerLeft>) {
                    w.PlayerV(e.player);
                } else if constexpr (std::is_same_v<T, EvMasterSwitched>) {
                    w.I32(e.actor);
                } else if constexpr (std::is_same_v<T, EvRoomProperties>) {
                    w.Props(e.changes);
                } else if constexpr (std::is_same_v<T, EvPlayerProperties>) {
                    w.I32(e.actor);
                    w.Props(e.changes);
                } else if constexpr (std::is_same_v<T, EvNotice>) {
                    w.Str(e.text);
                }
            },
            ev);
    }
    return std::move(w.out);
}

// All or nothing: a bad event throws away the ones decoded before it in the same frame. The case
// numbers follow the order of the Event variant.
std::vector<Event> DecodeEvents(const uint8_t* data, size_t size) {
    Reader r(data, size);
    std::vector<Event> out;
    // Each event has at least its index byte. A challenge frame passed in by mistake throws here,
    // because its mark is far above kMaxCount.
    uint32_t n = r.Count(1);
    for (uint32_t i = 0; i < n; ++i) {
        switch (r.U8()) {
            case 0: out.emplace_back(EvMessage{r.Msg()}); break;
            case 1: out.emplace_back(EvConnected{r.Str()}); break;
            case 2: out.emplace_back(EvJoinedLobby{}); break;
            case 3: {
                // Seventeen bytes is the smallest room entry: 4 for the name, 4 for the
                // properties, 8 for the two player numbers and 1 for the flag.
                auto list = std::make_shared<std::vector<RoomInfo>>(r.Count(17));
                for (auto& ri : *list) {
                    ri.name = r.Str();
                    ri.properties = r.Props();
                    ri.playerCount = r.I32();
                    ri.maxPlayers = r.I32();
                    ri.hasPassword = r.Bool();
                }
                out.emplace_back(EvRoomList{std::move(list)});
                break;
            }
            // DisconnectByServer is taken as the highest cause, here and in the next case; a cause
            // added after it needs both bounds moved.
            case 4: out.emplace_back(EvConnectFailed{r.Enum<DisconnectCause>(int(DisconnectCause::DisconnectByServer))}); break;
            case 5: out.emplace_back(EvDisconnected{r.Enum<DisconnectCause>(int(DisconnectCause::DisconnectByServer))}); break;
            case 6: {
                auto room = std::make_shared<Room>();
                room->name = r.Str();
                room->properties = r.Props();
                room->maxPlayers = r.I32();
                room->isVisible = r.Bool();
                room->hasPassword = r.Bool();
                room->playerTtl = r.F64();
                room->masterActor = r.I32();
                // The smallest player as Writer::PlayerV writes it. The list is sized first and
                // then filled in the order sent.
                room->players.resize(r.Count(14));
                for (auto& p : room->players) p = r.PlayerV();
                int local = r.I32();
                out.emplace_back(EvJoinedRoom{std::move(room), local});
                break;
            }
            case 7: {
                // InvalidName serves as the highest error code for both kinds of failure.
                auto code = r.Enum<ErrorCode>(int(ErrorCode::InvalidName));
                out.emplace_back(EvJoinFailed{code, r.Str()});
                break;
            }
            case 8: {
                auto code = r.Enum<ErrorCode>(int(ErrorCode::InvalidName));
                out.emplace_back(EvCreateFailed{code, r.Str()});
                break;
            }
            case 9: out.emplace_back(EvLeftRoom{}); break;
            case 10: out.emplace_back(EvPlayerEntered{r.PlayerV()}); break;
            case 11: out.emplace_back(EvPlayerLeft{r.PlayerV()}); break;
            case 12: out.emplace_back(EvMasterSwitched{r.I32()}); break;
            case 13: out.emplace_back(EvRoomProperties{r.Props()}); break;
            case 14: {
                int actor = r.I32();
                out.emplace_back(EvPlayerProperties{actor, r.Props()});
                break;
            }
            case 15: out.emplace_back(EvNotice{r.Str()}); break;
            default: throw FrameError("unknown event");
        }
    }
    if (!r.Done()) throw FrameError("trailing bytes");
    return out;
}

}  // namespace platform::net
