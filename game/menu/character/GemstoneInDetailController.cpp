/*
 * Shows one gemstone in a row or a column, both built up front and switched by `Set`. An ID is
 * first looked up among the owned gemstones, then rebuilt from the catalogue, and either way ends
 * as a record in the second `Set`, which fills the chosen layout and keeps a copy in
 * `gemstoneData`. A click on the button passes the view itself to the stored action, which can
 * read the gemstone from that copy.
 */
#include "game/menu/character/GemstoneInDetailController.h"

#include <charconv>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/foundation/GameContrants.h"
#include "game/menu/character/ScreenBits.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

namespace {

using GDC = character::GemstoneDataController;

// Splits at every underscore and keeps empty pieces: "a__b" gives "a", "" and "b". The result has
// at least one piece, even for an empty ID.
std::vector<std::string> Parts(const std::string& id) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = id.find('_', start);
        parts.push_back(id.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The catalogue gemstone an ID names, at the ID's level, as a bag record of one.
std::optional<GDC::GemstoneData> FromCatalogue(const std::string& id) {
    const auto parts = Parts(id);
    // "Gemstone_Main_Damage_3_-1" splits into five parts: the first three form the base ID and the
    // fourth is the level. Anything after the level is ignored.
    if (parts.size() < 4) return std::nullopt;
    int level = 0;
    const std::string& l = parts[3];
    auto [end, ec] = std::from_chars(l.data(), l.data() + l.size(), level);
    // The whole part must be a number, so "3x" and an empty part are refused, as are zero and
    // negative levels. No upper limit is checked here.
    if (ec != std::errc{} || end != l.data() + l.size() || level < 1) return std::nullopt;
    auto* gems = GDC::Instance();
    const std::string baseID = parts[0] + "_" + parts[1] + "_" + parts[2];
    const auto* row = gems->GetGemstoneBaseData(baseID);
    const auto type = row ? GDC::ParseType(row->Type) : std::nullopt;
    if (!type) return std::nullopt;
    GDC::GemstoneData g;
    // The ID is rebuilt, not copied, so whatever followed the level in the requested ID is
    // replaced by "-1".
    g.ID = baseID + "_" + std::to_string(level) + "_-1";
    g.BaseID = baseID;
    g.Type = *type;
    g.Name = row->Name;
    g.Description = row->Description;
    g.Value = GDC::ValueAtLevel(*row, level);
    g.IsPercentValue = row->IsPercentValue;
    g.Level = level;
    g.Quantity = 1;
    // At level 3 with an increase of 10 the price is 3 * 10 + 1 = 31.
    g.PriceForNextUpgrade = level * row->IncreasePriceForUpgrade + 1;
    g.Slot = GDC::kBag;
    return g;
}

}  // namespace

// Puts the coloured value in place of "<value>" first, then translates the stat words one by one
// in the resulting text. A record with value 5 and the percent flag shows "5%" in green.
std::string GemstoneInDetailController::DescriptionOf(const GemstoneData& record) {
    std::string value = std::string("<color=") + GameContrants::Colors::Green_Hex + ">" +
                        screens::NumberText(record.Value) + (record.IsPercentValue ? "%" : "") + "</color>";
    std::string d = screens::ReplaceAll(record.Description, "<value>", value);
    // The words are replaced in list order on the running text, so a new phrase that contains a
    // listed word has to stand before that word, or it is broken up before its turn.
    for (const char* word : {"Increase", "Damage", "Fire Rate", "Attack Speed", "Accuracy", "Critical", "Health",
                             "Armor", "Dodge", "Move Speed"})
        d = screens::ReplaceAll(d, word, screens::Term(word));
    return d;
}

void GemstoneInDetailController::Set(const std::string& id, bool isHorizontal, ClickAction action) {
    // Owned gemstones come first because their record holds the real quantity and slot; the
    // catalogue record is always a single piece in the bag.
    if (const auto* owned = GDC::Instance()->GetGemstoneData(id)) return Set(*owned, isHorizontal, std::move(action));
    if (auto record = FromCatalogue(id)) return Set(*record, isHorizontal, std::move(action));
    GetWorld().GetLog().Error("GemstoneInDetailController: no gemstone " + id + " to show");
    // Clearing the record and the action together leaves nothing from the previous gemstone: both
    // layouts are hidden and `OnClick` finds no action to run.
    gemstoneData.reset();
    onClick = nullptr;
    screens::SetActive(horizontal.root, false);
    screens::SetActive(vertical.root, false);
}

void GemstoneInDetailController::Set(const GemstoneData& record, bool isHorizontal, ClickAction action) {
    onClick = std::move(action);
    gemstoneData = record;
    screens::SetActive(horizontal.root, isHorizontal);
    screens::SetActive(vertical.root, !isHorizontal);
    const std::string d = DescriptionOf(record);
    const std::string name = screens::Term(record.Name);
    const std::string level = screens::ReplaceAll(screens::Term("Gemstone/Lv"), "{0}", std::to_string(record.Level));
    if (isHorizontal) {
        // The inner tile gets a null action, since clicks belong to this view and not to the tile.
        // The column does the same.
        if (auto* tile = horizontal.gemstoneController.Get()) tile->Set(record, false, true, false, nullptr);
        screens::SetText(horizontal.name, "<color=#FFED00FF>" + name + "</color><color=#FFAE00FF> " + level + "</color>");
        screens::SetText(horizontal.description, d);
    } else {
        if (auto* tile = vertical.gemstoneController.Get()) tile->Set(record, false, true, false, nullptr);
        screens::SetText(vertical.name, name);
        screens::SetText(vertical.level, level);
        screens::SetText(vertical.description, d);
    }
    // Tests the member, because `action` has been moved from by now. A view set without an action
    // gets its button disabled.
    if (auto* b = button.Get()) b->Enable(onClick != nullptr);
}

void GemstoneInDetailController::OnClick() {
    // Both conditions count: `enableInteractive` lets an owner mute the view without losing the
    // action set on it.
    if (enableInteractive && onClick) onClick(this);
}

void GemstoneInDetailController::Build(engine::GameObject& root) {
    engine::RectOf(root).SetSize({440, 120});
    auto* view = root.AddComponent<GemstoneInDetailController>();
    auto tile = [](engine::GameObject& parent, engine::Vec2 at) {
        // The tile is built in place at 96 by 96, so the component fetched below is the one that
        // `Build` has just added.
        engine::GameObject* go = shop::UiObject(parent, GemstoneController::kTemplate, {96, 96}, at);
        GemstoneController::Build(*go, {96, 96});
        // The view takes the clicks, not the picture inside it.
        for (auto* image : go->GetComponentsInChildren<engine::Image>(true)) image->raycastTarget = false;
        return go->GetComponent<GemstoneController>();
    };
    // A row: the tile on the left, name and description beside it.
    engine::GameObject* h = shop::UiObject(root, "Horizontal", {440, 120});
    // This background is left out of the raycast switches below, unlike the texts and the tile's
    // images, so the row keeps a surface for clicks.
    engine::Image* back = h->AddComponent<engine::Image>();
    back->SetColor(engine::Color(0.18f, 0.2f, 0.28f, 1));
    view->horizontal.root = h;
    view->horizontal.gemstoneController = tile(*h, {-160, 0});
    view->horizontal.name = shop::AddText(*h, "Name", 22, {300, 34}, {60, 30});
    view->horizontal.description = shop::AddText(*h, "Description", 18, {300, 60}, {60, -18});
    // A column: the tile on top, then name, level and description.
    engine::GameObject* v = shop::UiObject(root, "Vertical", {400, 300}, {0, 0});
    view->vertical.root = v;
    view->vertical.gemstoneController = tile(*v, {0, 90});
    view->vertical.name = shop::AddText(*v, "Name", 28, {380, 36}, {0, 10});
    view->vertical.level = shop::AddText(*v, "Level", 22, {380, 30}, {0, -26});
    view->vertical.description = shop::AddText(*v, "Description", 20, {380, 70}, {0, -80});
    for (auto* t : {view->horizontal.name.Get(), view->horizontal.description.Get(), view->vertical.name.Get(),
                    view->vertical.level.Get(), view->vertical.description.Get()})
        t->raycastTarget = false;
    auto* button = root.AddComponent<ButtonController>();
    // The call is bound by name and must match the "OnClick" entry in `RegisterOps`.
    button->onClick.AddCall(&root, "OnClick");
    view->button = button;
    // A fresh view starts as a row; `Set` later decides which of the two roots is active.
    v->SetActive(false);
}

void GemstoneInDetailController::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) { Build(root); });
}

}  // namespace game::menu
