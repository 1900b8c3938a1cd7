/*
 * Turns a reward's identifier and quantity into one visible row. BuildRow creates the objects with
 * each icon variant hidden and gives the item its background and quantity references; Set then
 * hides the variants, asks IconChildFor which one fits, shows it and fills in its picture. The
 * functions are tied together by object names alone, so a renamed child must be renamed in the
 * builder and in the lookups together. Set can run repeatedly on one row, because it clears the
 * previous variant first.
 */
#include "game/rewards/RewardItem.h"

#include "engine/Engine.h"
#include "engine/ui/Ui.h"
#include "game/economy/EconomyDialogs.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/Extension.h"
#include "game/rewards/RewardItemInDailyLogin.h"

namespace game::rewards {

namespace {

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// One hidden variant is built per name. Each non-empty string IconChildFor returns must be here,
// spelled the same, or Set finds no icon; "UnknownIcon" is the fallback Set itself supplies.
constexpr const char* kIconChildren[] = {"CurrencyIcon",  "BuffItemIcon", "ItemIcon",          "GiftPackIcon",
                                         "TicketIcon",    "EXPIcon",      "CharacterSkinIcon", "GunFragBox",
                                         "SecondWeaponFragsBox", "FragsIcon", "GunIcon",       "SecondWeaponIcon",
                                         "GemstoneChest", "GemstoneIcon", "UnknownIcon"};

// Empty parts are kept, so positions stay fixed: "A__B" gives "A", "" and "B". Empty text gives
// one empty part, so the result has at least one element.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find('_', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

// A null parent gives null, and SetTextOf and SetSpriteOf ignore null, so Set can pass a lookup
// straight on when a variant lacks that child.
engine::GameObject* Child(engine::GameObject* parent, const char* name) {
    if (!parent) return nullptr;
    engine::Transform* t = parent->GetTransform().Find(name);
    return t ? &t->GetGameObject() : nullptr;
}

void SetTextOf(engine::GameObject* go, const std::string& text) {
    if (!go) return;
    if (auto* t = go->GetComponent<engine::Text>()) t->SetText(text);
}

void SetSpriteOf(engine::GameObject* go, const std::string& sprite) {
    if (!go) return;
    if (auto* img = go->GetComponent<engine::Image>()) img->SetSprite(sprite);
}

}  // namespace

// The order of the tests decides the result, since most match by containment. "BuffItem_01" also
// contains "Item", "GunFragsBox" also contains "GunFrags" and "Gun", and
// "SecondWeaponFrags_Axe_01" also contains "Axe"; moving a shorter test up would give these the
// wrong icon. A new kind must go above any shorter text it contains.
const char* RewardItem::IconChildFor(const std::string& id) {
    if (id == "Gold" || id == "Gem") return "CurrencyIcon";
    if (Has(id, "BuffItem")) return "BuffItemIcon";
    if (Has(id, "Item")) return "ItemIcon";
    if (Has(id, "GiftPack")) return "GiftPackIcon";
    if (Has(id, "Ticket")) return "TicketIcon";
    if (Has(id, "EXP")) return "EXPIcon";
    if (Has(id, "CharacterSkin")) return "CharacterSkinIcon";
    if (Has(id, "GunFragsBox")) return "GunFragBox";
    if (Has(id, "SecondWeaponFragsBox")) return "SecondWeaponFragsBox";
    if (Has(id, "GunFrags") || Has(id, "SecondWeaponFrags")) return "FragsIcon";
    if (Has(id, "Gun")) return "GunIcon";
    if (Has(id, "Axe") || Has(id, "Sword")) return "SecondWeaponIcon";
    if (Has(id, "GemstoneChest")) return "GemstoneChest";
    if (Has(id, "Gemstone")) return "GemstoneIcon";
    return "";
}

void RewardItem::Set(const RewardDataController::RewardData& data, bool isShowBG, bool isShowQuantity) {
    rewardData = data;
    SetTextOf(txtQuantity.Get(), std::to_string(data.Quantity));
    engine::GameObject* icons = Extension::GetChildByName(&GetGameObject(), "RewardIcon", true);
    // A reused row may still show the variant of its last reward, so all of them go off before one
    // is switched on.
    if (icons)
        for (engine::Transform* c : icons->GetTransform().Children()) c->GetGameObject().SetActive(false);
    if (auto* b = bg.Get()) b->SetActive(isShowBG);
    if (auto* q = txtQuantity.Get()) q->SetActive(isShowQuantity);
    const std::string id = data.RewardID;
    std::string childName = IconChildFor(id);
    if (childName.empty()) childName = "UnknownIcon";
    engine::GameObject* icon = Extension::GetChildByName(&GetGameObject(), childName, true);
    // Stored before the null check, so ShownIcon gives null after a failed lookup instead of the
    // previous reward's icon.
    shownIcon = icon;
    if (!icon) return;
    icon->SetActive(true);
    engine::GameObject* image = Child(icon, "Icon");
    if (childName == "FragsIcon") {
        // The weapon's picture: its second and third parts, "GunFrags_Gun_01" -> "Gun_01_Icon".
        const auto parts = Split(id);
        // With fewer than three parts no picture name can be formed, and the image keeps the
        // sprite it had.
        if (parts.size() >= 3) SetSpriteOf(image, parts[1] + "_" + parts[2] + "_Icon");
    } else if (childName == "GemstoneIcon" && S().showGemstone && S().showGemstone(*icon, id)) {
        // The menu's gemstone icon stands in for the plain picture.
        if (image) image->SetActive(false);
        if (engine::GameObject* level = Child(icon, "Level")) level->SetActive(false);
    } else if (childName == "GemstoneIcon") {
        // An earlier Set on this row may have hidden "Icon" and "Level" in favour of the hook's
        // icon. This brings both back and hides any other child of the variant.
        for (engine::Transform* c : icon->GetTransform().Children())
            c->GetGameObject().SetActive(c->GetGameObject().Name() == "Icon" || c->GetGameObject().Name() == "Level");
        const auto parts = Split(id);
        // "Gemstone_A_1_3" takes the picture "Gemstone_A_1_Icon" and the level text "3". An
        // identifier of three parts sets the picture only and leaves the level text as it was.
        if (parts.size() >= 3) SetSpriteOf(image, parts[0] + "_" + parts[1] + "_" + parts[2] + "_Icon");
        if (parts.size() >= 4) SetTextOf(Child(icon, "Level"), parts[3]);
    } else if (childName != "UnknownIcon") {
        // The unknown variant is left out because its identifier matches no kind, so no picture
        // name is derived from it.
        SetSpriteOf(image, id + "_Icon");
    }
    // A buff with no data entry is shown with the value 0 rather than keeping the text of an
    // earlier reward.
    if (Has(id, "BuffItem")) {
        float value = 0;
        if (auto buff = economy::ItemDataController::Instance()->GetBuffItemDataByID(id)) value = buff->FirstParameter();
        SetTextOf(Child(icon, "Value"), economy::ShortestText(value) + "%");
    }
}

// The item must not be null: its bg and txtQuantity are set at the end, and Set skips the
// background and quantity while they are empty.
void RewardItem::BuildRow(engine::GameObject& root, RewardItem* item) {
    engine::World& w = root.GetWorld();
    engine::RectOf(root).SetSize({160, 160});
    engine::GameObject* bgObj = w.CreateObject("BG", &root.GetTransform());
    engine::RectOf(*bgObj).Stretch();
    bgObj->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.22f, 0.3f, 1));
    engine::GameObject* icons = w.CreateObject("RewardIcon", &root.GetTransform());
    engine::RectOf(*icons).Stretch();
    for (const char* name : kIconChildren) {
        engine::GameObject* variant = w.CreateObject(name, &icons->GetTransform());
        engine::RectOf(*variant).Stretch();
        engine::GameObject* img = w.CreateObject("Icon", &variant->GetTransform());
        engine::RectOf(*img).Stretch();
        img->AddComponent<engine::Image>();
        // Only these two variants carry a text of their own, which Set fills through the same
        // child names.
        if (std::string(name) == "BuffItemIcon") w.CreateObject("Value", &variant->GetTransform())->AddComponent<engine::Text>();
        if (std::string(name) == "GemstoneIcon") w.CreateObject("Level", &variant->GetTransform())->AddComponent<engine::Text>();
        variant->SetActive(false);
    }
    engine::GameObject* qty = w.CreateObject("Quantity", &root.GetTransform());
    // Under the icon, so the count never sits on the picture.
    auto& qtyRect = engine::RectOf(*qty);
    qtyRect.SetAnchors({0.5f, 0}, {0.5f, 0});
    qtyRect.SetPivot({0.5f, 1});
    qtyRect.SetSize({160, 40});
    auto* qtyText = qty->AddComponent<engine::Text>();
    qtyText->fontSize = 30;
    qtyText->alignment = engine::TextAnchor::MiddleCenter;
    item->bg = bgObj;
    item->txtQuantity = qty;
}

}  // namespace game::rewards
