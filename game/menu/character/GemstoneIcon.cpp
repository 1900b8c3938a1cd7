/*
 * Draws a gemstone as a picture with either one exact level or a span of levels. `Set` takes the
 * type from the ID and writes the level into that type's own text, while `SetGemstoneLevelInRange`
 * uses a single text for any type. Each call switches off the other's display, so one icon can be
 * refilled in either mode.
 */
#include "game/menu/character/GemstoneIcon.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/character/GemstoneDataController.h"
#include "game/menu/character/ScreenBits.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

void GemstoneIcon::Set(const std::string& id, int level) {
    using GDC = character::GemstoneDataController;
    gemstoneID = id;
    screens::SetActive(levelRoot, true);
    screens::SetActive(levelNotIdentity, false);
    // All three are hidden before one is shown; an icon filled earlier for another type would
    // otherwise keep that level on screen too.
    for (auto* t : {&levelGemstoneMain, &levelGemstoneExtraAttack, &levelGemstoneExtraBase})
        screens::SetActive(*t, false);
    if (auto* icon = gemstoneIcon.Get()) icon->SetSprite(id);
    // In "Gemstone_Main_Damage" the underscores sit at 8 and 13, so the four characters from 9
    // give "Main". With one underscore the rest of the ID is taken, with none the name stays
    // empty.
    const size_t first = id.find('_');
    const size_t second = first == std::string::npos ? std::string::npos : id.find('_', first + 1);
    const std::string typeName =
        first == std::string::npos ? std::string() : id.substr(first + 1, second == std::string::npos ? second : second - first - 1);
    const auto type = GDC::ParseType(typeName);
    if (!type) GetWorld().GetLog().Warning("GemstoneIcon: " + id + " names no gemstone type");
    // The last branch takes every parsed type that is neither Main nor ExtraAttack, so a newly
    // added type would land there.
    levelTextUsing = !type || *type == GDC::GemstoneType::Main ? levelGemstoneMain
                     : *type == GDC::GemstoneType::ExtraAttack ? levelGemstoneExtraAttack
                                                               : levelGemstoneExtraBase;
    screens::SetActive(levelTextUsing, true);
    screens::SetText(levelTextUsing, std::to_string(level));
}

void GemstoneIcon::SetGemstoneLevelInRange(const std::string& id, int minLevel, int maxLevel) {
    gemstoneID = id;
    screens::SetActive(levelRoot, false);
    screens::SetActive(levelNotIdentity, true);
    if (auto* icon = gemstoneIcon.Get()) icon->SetSprite(id);
    // Levels 3 and 5 fill the term with "3-5"; equal or reversed bounds fill it with `minLevel`
    // alone.
    screens::SetText(levelNotIdentity,
                     screens::ReplaceAll(screens::Term("Gemstone/Lv"), "{0}",
                                         minLevel < maxLevel ? std::to_string(minLevel) + "-" + std::to_string(maxLevel)
                                                             : std::to_string(minLevel)));
}

void GemstoneIcon::Build(engine::GameObject& root) {
    engine::RectOf(root).SetSize({100, 100});
    auto* icon = root.AddComponent<GemstoneIcon>();
    icon->gemstoneIcon = shop::AddImage(root, "Icon", {90, 90});
    engine::GameObject* levelRoot = shop::UiObject(root, "LevelRoot", {100, 26}, {0, -38});
    icon->levelRoot = levelRoot;
    icon->levelGemstoneMain = shop::AddText(*levelRoot, "LevelMain", 20, {100, 26});
    icon->levelGemstoneExtraAttack = shop::AddText(*levelRoot, "LevelExtraAttack", 20, {100, 26});
    icon->levelGemstoneExtraBase = shop::AddText(*levelRoot, "LevelExtraBase", 20, {100, 26});
    // A child of the root rather than of LevelRoot, so it stays visible when the range mode hides
    // LevelRoot.
    icon->levelNotIdentity = shop::AddText(root, "LevelNotIdentity", 20, {100, 26}, {0, -38});
    icon->levelNotIdentity->GetGameObject().SetActive(false);
}

void GemstoneIcon::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) { Build(root); });
}

}  // namespace game::menu
