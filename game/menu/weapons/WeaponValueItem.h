#pragma once
// One line of a weapon panel's detail, written once for guns and melee weapons: a stat with its
// value, upgrade part and count, rating bar, next price and upgrade button; or a text row with
// the weapon's ability. GunValueItem and SecondWeaponValueItem are its two kinds.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Ui.h"
#include "game/menu/weapons/WeaponMenuKinds.h"

namespace game::weaponmenus {

template <class K>
class WeaponValueItem : public engine::Component {
public:
    using Item = typename K::Item;

    struct AssignObjects {
        engine::Ref<engine::Image> bgValue;
        engine::Ref<engine::Text> txtTitle, txtBaseValue, txtUpgradeValue;
        engine::Ref<engine::GameObject> valueRoot, ratingBar;
        engine::Ref<engine::Text> valueContent;
        engine::Ref<engine::Image> imgRating;
        engine::Ref<engine::Text> upgradedTimes, upgradePrice;
        engine::Ref<engine::Button> upgradeButton;
        engine::Ref<engine::Image> upgradeIcon;
        engine::Ref<engine::GameObject> priceRoot, maxRoot;
    };

    static constexpr const char* kGreenValueColor = "#00FF2CFF";
    static const engine::Color kGrey;
    static const engine::Color kWhite;

    AssignObjects assignObjects;
    std::vector<engine::Color> colorsTitle = DefaultTitleColors();
    int upgradePrice = 0;
    std::shared_ptr<Item> data;
    int valueType = 0;

    // The title colours by stat, index 4 for the ability row.
    static std::vector<engine::Color> DefaultTitleColors();

    // A stat row.
    void Set(int type, std::shared_ptr<Item> weapon);
    // A text row.
    void Set(const std::string& title, const std::string& valueContent, const std::vector<float>& otherParameters,
             int colorTitle);
    // The upgrade button.
    void Upgrade();

    // The text a text row shows (`selectedID` is the panel's weapon, for its ability term).
    static std::string ContentText(const std::string& title, const std::string& content,
                                   const std::vector<float>& otherParameters, const std::string& selectedID);

private:
    bool upgrading = false;
};

}  // namespace game::weaponmenus
