/*
 * Starts a level in which no wave interferes and puts single zombies into it on request. The
 * constructor builds on what ZombieLevel set up: it adds the data rows that are missing and
 * replaces the Zombie bundle with templates for the kinds in FightKinds, which QuietWaves also
 * names in the level's waves. After Play, a test calls Spawn for a zombie and Own for the fighter;
 * both go through the director, so they need a started level.
 */
#pragma once
// A zombie level whose only spawn group comes long after a test is done, with every playable
// kind loaded and given a table row: tests place their zombies themselves.
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/zombie/ZombieController.h"
#include "tests/game/zombie/ZombieLevel.h"

namespace zombietest {

// Pairs of zombie ID and the registered body its template is based on. A kind added here gets its
// wave group, template and data row without further changes.
inline const std::vector<std::pair<const char*, const char*>>& FightKinds() {
    static const std::vector<std::pair<const char*, const char*>> kinds{
        {"Zombie_01", "ZombieBase"},    {"Zombie_11", "ZombieBase"},     {"Zombie_12", "ZombieBase"},
        {"Zombie_13", "ZombieArcher"},  {"Zombie_05", "ZombieRockBoss"}, {"Zombie_14", "ZombieHealer"},
        {"Zombie_15", "ZombieNecromancer"}, {"Zombie_03", "ZombieKnife"}, {"Zombie_04", "ZombieRoller"},
        {"Zombie_09", "ZombieJumper"},  {"Zombie_10", "ZombieFlame"}};
    return kinds;
}

// Builds one wave with a group for each kind, all due at Time 1000, far beyond the LimitTime of
// 300 that KindsFight sets.
inline std::string QuietWaves() {
    std::string groups;
    for (auto [kind, body] : FightKinds())
        groups += std::string(groups.empty() ? "" : ",") + R"({"Time":1000,"ZombieID":")" + kind + R"(","Amount":1})";
    return R"([{"ListSequence":[)" + groups + "]}]";
}

struct KindsFight : ZombieLevel {
    KindsFight() : ZombieLevel(TestLevel(300, QuietWaves())) {
        auto use = Use();
        nlohmann::ordered_json zombies;
        zombies["texts"] = nlohmann::ordered_json::object();
        auto& rows = game::zombie::ZombieDataController::Instance()->baseData.ListZombieData;
        // A copy, not a reference: push_back below may move the rows and would leave a reference
        // dangling.
        const auto common = rows.front();
        for (auto [kind, body] : FightKinds()) {
            zombies["templates"][kind] = {{"base", body}};
            // A kind that already has a row keeps its own values; the others share those of the
            // first row.
            if (!game::zombie::ZombieDataController::Instance()->GetZombieDataByID(kind)) {
                rows.push_back(common);
                rows.back().ID = kind;
            }
        }
        // Takes the place of the bundle ZombieLevel held under the same name, so the Walker
        // template is no longer available.
        HoldBundle("Zombie", zombies);
    }
    // Gives nullptr when the director makes no zombie or when its controller isn't a Kind, so
    // callers assert the result.
    template <class Kind = game::zombie::ZombieController>
    Kind* Spawn(const std::string& kind, engine::Vec3 at, int level = 1) {
        auto use = Use();
        engine::GameObject* go = Director()->InitZombie(kind, level, at);
        if (!go) return nullptr;
        W().StepSeconds(1.2f);
        // The zombie may have moved during the 1.2 s, so it is put back where the test's distances
        // expect it.
        go->GetTransform().SetPosition(at);
        return dynamic_cast<Kind*>(go->GetComponent<game::zombie::ZombieController>());
    }
    game::CharacterControllerInMatch* Own() { return Director()->characterController.Get(); }
};

}  // namespace zombietest
