#pragma once
// Named operations: one table per component class, from operation name to member function.
// The same table serves SendMessage, calls by name (Invoke) and remote calls.
#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

constexpr uint64_t HashOpName(std::string_view name) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (char c : name) h = (h ^ uint64_t(uint8_t(c))) * 1099511628211ull;
    return h;
}

// An operation name with its hash; literals are hashed at compile time.
struct OpName {
    std::string_view text;
    uint64_t hash;
    constexpr OpName(const char* s) : text(s), hash(HashOpName(text)) {}
    constexpr OpName(std::string_view s) : text(s), hash(HashOpName(s)) {}
    OpName(const std::string& s) : text(s), hash(HashOpName(text)) {}
};

// Result of calling a named operation.
enum class OpResult { Called, NotFound, BadArgument };

class OpTable {
public:
    using Fn = std::function<OpResult(Component&, const std::any*)>;

    OpTable() = default;
    OpTable(const OpTable* parent_, std::string_view owner_) : parent(parent_), owner(owner_) {}

    OpTable(OpTable&&) = default;
    OpTable& operator=(OpTable&&) = default;
    OpTable(const OpTable&) = delete;  // the index points into its own list
    OpTable& operator=(const OpTable&) = delete;

    // Finds the operation in this class or the nearest base that registers it.
    const Fn* Find(OpName name) const {
        if (!sealed) return FindInChain(name);
        if (!(names & NameBit(name.hash))) return nullptr;
        for (const Entry* e : index)
            if (e->hash == name.hash && e->name == name.text) return &e->fn;
        return nullptr;
    }
    // Whether the class or a base may register one of the names whose NameBit()s make `bits`;
    // false is certain, true needs a Find.
    bool MayHave(uint64_t bits) const { return !sealed || (names & bits) != 0; }
    static constexpr uint64_t NameBit(uint64_t hash) { return uint64_t(1) << (hash >> 58); }
    static constexpr uint64_t HashName(std::string_view name) { return HashOpName(name); }
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    std::string_view Owner() const { return owner; }
    void Set(std::string name, Fn fn);

    template <class C>
    static OpTable Make(const OpTable* parent, std::string_view owner);

private:
    // Tables are small: a flat list scanned by hash beats a map.
    struct Entry {
        uint64_t hash;
        std::string name;
        Fn fn;
    };
    const Fn* FindInChain(OpName name) const {
        for (const OpTable* t = this; t; t = t->parent)
            for (const Entry& e : t->ops)
                if (e.hash == name.hash && e.name == name.text) return &e.fn;
        return nullptr;
    }
    // Once registration ends: one flat list of this class's entries and its bases' (the
    // nearest registration of a name wins), and a 64-bit filter of their names, so a name
    // nobody registered is turned away with one test.
    void Seal();

    std::vector<Entry> ops;
    const OpTable* parent = nullptr;
    std::string_view owner;
    std::vector<const Entry*> index;
    uint64_t names = 0;
    bool sealed = false;
};

// Argument conversion for a named operation taking one value.
template <class D>
const D* OpArgument(const std::any* arg) {
    if (!arg || !arg->has_value()) return nullptr;
    if (auto p = std::any_cast<D>(arg)) return p;
    return nullptr;
}

// Handed to a class's static RegisterOps(OpRegistrar<Cls>&).
template <class C>
class OpRegistrar {
public:
    explicit OpRegistrar(OpTable& t) : table(t) {}

    template <class R, class B>
        requires std::is_base_of_v<B, C>
    void Add(std::string name, R (B::*fn)()) {
        table.Set(std::move(name), [fn](Component& c, const std::any*) {
            (static_cast<C&>(c).*fn)();
            return OpResult::Called;
        });
    }

    template <class R, class B, class A>
        requires std::is_base_of_v<B, C>
    void Add(std::string name, R (B::*fn)(A)) {
        using D = std::remove_cvref_t<A>;
        table.Set(std::move(name), [fn](Component& c, const std::any* arg) {
            if (const D* v = OpArgument<D>(arg)) {
                (static_cast<C&>(c).*fn)(*v);
                return OpResult::Called;
            }
            if constexpr (std::is_same_v<D, std::string>) {
                if (arg && arg->type() == typeid(const char*)) {
                    (static_cast<C&>(c).*fn)(std::string(std::any_cast<const char*>(*arg)));
                    return OpResult::Called;
                }
            }
            return OpResult::BadArgument;
        });
    }

private:
    OpTable& table;
};

template <class C>
OpTable OpTable::Make(const OpTable* parent, std::string_view owner) {
    OpTable t(parent, owner);
    OpRegistrar<C> reg(t);
    if constexpr (requires { C::RegisterOps(reg); }) C::RegisterOps(reg);
    t.Seal();
    return t;
}

}  // namespace engine
