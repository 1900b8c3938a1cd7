/*
 * Turns a frag item's id into an icon, a tier background and, on request, detail texts. Set takes
 * the id apart, decides between the gun and melee catalogues, copies what the display needs into a
 * Shown and then fills the widget's parts. Each part is optional: an unbound reference is skipped.
 * An id that fails a check ends the work early, leaving the parts not yet reached as they were.
 */
#include "game/menu/weapons/FragsIcon.h"

#include <charconv>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/menu/weapons/WeaponMenuKinds.h"

namespace game::weaponmenus {

namespace {

// Splits on underscores and keeps empty pieces, so the result has at least one element: "A_Gun_7"
// gives "A", "Gun", "7", and an empty id gives one empty piece.
std::vector<std::string> Parts(const std::string& id) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t end = id.find('_', start);
        out.push_back(id.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

template <class C>
void Show(const engine::Ref<C>& c, bool show) {
    if (auto* p = c.Get()) p->GetGameObject().SetActive(show);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (auto* t = text.Get()) t->SetText(value);
}

// What the widget shows of a weapon: its name, frags and price, and whether it is owned.
struct Shown {
    bool found = false;
    std::string name;
    int frags = 0, price = 0;
    bool owned = false;
};

// Copies the weapon's fields out of the K catalogue, so the caller handles both kinds alike. An
// unknown id returns the defaults with found false.
template <class K>
Shown Look(const std::string& weaponID) {
    Shown s;
    auto g = K::Get(weaponID);
    if (!g) return s;
    s.found = true;
    s.name = g->Name;
    s.frags = g->Frags;
    s.price = g->Price;
    s.owned = g->IsUnlocked;
    return s;
}

// A term with its "{0}" filled in, so the number and name sit where each language puts them.
std::string Filled(const std::string& key, const std::string& value) {
    // Replaces the first "{0}" alone; a term without one comes back unchanged and the value is not
    // shown.
    std::string text = Term(key);
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

}  // namespace

// Integer division groups the numbers: gun 4 is tier 1 and gun 5 is (5 - 1) / 4 + 1 = 2, while
// melee 3 is already tier 2. The first test also keeps zero and negative numbers in tier 1.
int FragsIcon::Tier(int number, bool melee) {
    const int per = melee ? 2 : 4;
    return number - 1 < per ? 1 : (number - 1) / per + 1;
}

void FragsIcon::Set(const std::string& id, bool showDetail, int quantity, float scale) {
    itemID = id;
    GetGameObject().GetTransform().SetLocalScale({scale, scale, scale});
    // The gun test wins when an id matches both kinds. An id of neither kind stops below with only
    // itemID and the scale changed.
    const bool gun = Has(id, "Gun");
    const bool melee = !gun && (Has(id, "Sword") || Has(id, "Axe"));
    if (!gun && !melee) return;
    const std::vector<std::string> parts = Parts(id);
    // A frag item names its weapon in its second and third parts; anything shorter shows nothing.
    if (parts.size() < 3) {
        GetWorld().GetLog().Error("FragsIcon: not a frag item: " + id);
        return;
    }
    // For "A_Gun_7" this is "Gun_7", the key for both the catalogue lookup and the sprite name.
    const std::string weaponID = parts[1] + "_" + parts[2];
    const Shown weapon = gun ? Look<GunMenu>(weaponID) : Look<SecondWeaponMenu>(weaponID);
    if (auto* icon = assignObjects.itemIcon.Get())
        if (IsPlainName(weaponID)) icon->SetSprite(weaponID + "_Icon");
    int number = 0;
    const std::string& digits = parts[2];
    // The whole part must be a positive number that fits an int; "7b" or an overflowing value
    // leaves the background as it was.
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error == std::errc() && end == digits.data() + digits.size() && number > 0)
        if (auto* bg = assignObjects.bg.Get()) bg->SetSprite("bg_square_icon_" + std::to_string(Tier(number, melee)));

    if (!showDetail) {
        if (assignObjects.fragsName.Get()) {
            Show(assignObjects.fragsName, false);
            Show(assignObjects.quantity, false);
            Show(assignObjects.total, false);
        }
        return;
    }
    // Switched back on because an earlier call without detail may have hidden them on this same
    // widget.
    Show(assignObjects.fragsName, true);
    Show(assignObjects.quantity, true);
    Show(assignObjects.total, true);
    if (!weapon.found) {
        // A weapon the catalogue does not hold: its item and quantity, no totals to show.
        GetWorld().GetLog().Warning("FragsIcon: no weapon " + weaponID);
        SetText(assignObjects.fragsName, Filled("Frags/Name", weaponID));
        SetText(assignObjects.quantity, "x" + std::to_string(quantity));
        SetText(assignObjects.total, "");
        return;
    }
    SetText(assignObjects.fragsName, Filled("Frags/Name", weapon.name));
    SetText(assignObjects.quantity, "x" + std::to_string(quantity));
    // An owned weapon shows just its frags, such as "12"; one not yet owned shows them against its
    // price, such as "12/50".
    SetText(assignObjects.total,
            Filled("Frags/Total", weapon.owned ? std::to_string(weapon.frags)
                                               : std::to_string(weapon.frags) + "/" + std::to_string(weapon.price)));
}

}  // namespace game::weaponmenus
