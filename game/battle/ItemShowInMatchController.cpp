/*
 * Puts item pickups on the map and gives them to the first fighter who touches them. Four contact
 * callbacks, trigger and collision in 3D and 2D, all lead to `HitCollider`, so a pickup works with
 * whichever collider its template has. There an item goes into the fighter's record, while energy
 * fills the power-up meter. Only the own fighter's pickup also reaches the item store and the
 * match screen.
 */
#include "game/battle/ItemShowInMatchController.h"

#include <cctype>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/MatchContext.h"
#include "game/economy/ItemDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/EffectController.h"

namespace game {

using engine::GameObject;

// The callbacks are registered under these names, which must stay equal to the contact events they
// answer.
void ItemShowInMatchController::RegisterOps(engine::OpRegistrar<ItemShowInMatchController>& ops) {
    ops.Add("OnTriggerEnter", &ItemShowInMatchController::OnTriggerEnter);
    ops.Add("OnCollisionEnter", &ItemShowInMatchController::OnCollisionEnter);
    ops.Add("OnTriggerEnter2D", &ItemShowInMatchController::OnTriggerEnter2D);
    ops.Add("OnCollisionEnter2D", &ItemShowInMatchController::OnCollisionEnter2D);
}

void ItemShowInMatchController::OnTriggerEnter(engine::Collider* o) {
    if (o) HitCollider(o->GetGameObject());
}
void ItemShowInMatchController::OnCollisionEnter(engine::Collider* o) {
    if (o) HitCollider(o->GetGameObject());
}
void ItemShowInMatchController::OnTriggerEnter2D(engine::Collider2D* o) {
    if (o) HitCollider(o->GetGameObject());
}
void ItemShowInMatchController::OnCollisionEnter2D(engine::Collider2D* o) {
    if (o) HitCollider(o->GetGameObject());
}

GameObject* ItemShowInMatchController::SpawnItem(const std::string& itemID, const engine::Vec3& position) {
    engine::World& w = engine::CurrentWorld();
    AudioController::Instance()->PlaySound("snd_itemShowUp");
    // The identifier may come from another client: it names a registered template or nothing.
    const std::string name = itemID + kTemplateSuffix;
    if (!w.GetResources().HasTemplate(name)) {
        w.GetLog().Warning("ItemShowInMatchController: no pickup template <" + name + ">");
        return nullptr;
    }
    GameObject* pickup = w.GetResources().Instantiate(name);
    if (!pickup) return nullptr;
    pickup->GetTransform().SetPosition(position);
    // The pickup keeps the plain ID without the template suffix, since `HitCollider` looks items
    // up by it.
    if (auto* c = pickup->GetComponent<ItemShowInMatchController>()) c->itemID = itemID;
    if (w.GetResources().HasTemplate("Eff_ItemShowUp")) EffectController::CreateEffect("Eff_ItemShowUp", position, nullptr, 1, 1);
    return pickup;
}

// Gives the pickup to a fighter and removes it. Anything that is not a player, or a fighter
// without data, leaves it lying for the next contact.
void ItemShowInMatchController::HitCollider(GameObject& other) {
    if (taken || !other.CompareTag("Player")) return;
    auto* fighter = other.GetComponent<CharacterControllerInMatch>();
    if (!fighter || !fighter->data) return;
    // Set before anything is given, because several contacts can arrive before the object is
    // really destroyed. Without it one pickup could count twice.
    taken = true;
    engine::World& w = GetWorld();
    if (w.GetResources().HasTemplate("Eff_Congratulation"))
        EffectController::CreateEffect("Eff_Congratulation", GetTransform().Position() + engine::Vec3(0, 1, 0), nullptr, 1, 1);
    AudioController::Instance()->PlaySound("snd_pickItem_1");
    std::string lower;
    for (char c : itemID) lower += char(std::tolower(static_cast<unsigned char>(c)));
    auto* items = economy::ItemDataController::Instance();
    auto& record = *fighter->data;
    if (lower.find("energy") == std::string::npos) {
        if (!record.ItemsHaving) record.ItemsHaving = std::make_shared<economy::ItemDataController::ItemList>();
        bool found = false;
        // Raises the count of an entry with the same ID, or adds a new entry of 1 if there is
        // none. This happens for every fighter, not just the own one.
        for (auto& item : *record.ItemsHaving)
            if (item && item->ID == itemID) {
                ++item->Quantity;
                found = true;
                break;
            }
        if (!found) {
            auto item = std::make_shared<economy::ItemDataController::ItemData>();
            item->ID = itemID;
            item->Quantity = 1;
            record.ItemsHaving->push_back(item);
        }
        if (fighter->isMine) {
            // The store is updated before the match is told, so a display refreshed by that call
            // can read the new quantity.
            items->AddItem(itemID, 1, false);
            if (MatchContext* match = MatchContext::Current()) match->ItemPickedUp(itemID);
        }
    } else if (!fighter->status.UsingPowerUp) {
        if (record.CurrentEnergy < record.MaxEnergyToPowerUp) {
            auto data = items->GetItemDataByID(itemID);
            const int add = data ? int(data->FirstParameter()) : 0;
            // The sum is capped at the maximum: with 90 of 100 and a pickup worth 20, the result
            // is 100 and the rest is lost. An item without a record adds 0.
            record.CurrentEnergy = std::min(record.CurrentEnergy + add, record.MaxEnergyToPowerUp);
            if (fighter->isMine)
                if (MatchContext* match = MatchContext::Current()) match->EnergyIncreased();
        } else if (fighter->isMine) {
            if (MatchContext* match = MatchContext::Current()) match->ShowTextAlert("Energy Full!");
        }
    }
    // Told for items and energy alike, even when the energy had no effect.
    if (fighter->isMine)
        if (MatchContext* match = MatchContext::Current()) match->OwnFighterPickedItem(itemID);
    w.Destroy(&GetGameObject());
}

}  // namespace game
