/*
 * Runs the gemstone dialog: the left half shows the slots or the bag, the right half shows total
 * values, gemstones that fit a slot, or one gemstone in detail. A click on a tile sets
 * gemstoneSelected, which the replace, remove, upgrade and set actions then work on. Each action
 * changes the gemstone data controller first and redraws from it afterwards. The slot tiles are
 * made once by SetFirstGemstonesAtSlot and then refilled, while bag tiles and candidate cards are
 * rebuilt each time they are shown. Click callbacks hold the dialog weakly.
 */
#include "game/menu/character/GemstoneDialog.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/character/GemstoneDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/GameContrants.h"
#include "game/liveops/TutorialController.h"
#include "game/menu/character/GetGemstonePanel.h"
#include "game/menu/character/ScreenBits.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

namespace {

using GDC = character::GemstoneDataController;
using Type = GDC::GemstoneType;

// Dereferenced without a test, so the gemstone data controller has to exist before the dialog is
// used.
GDC& Gems() { return *GDC::Instance(); }

std::string Total(float value) { return "+" + screens::NumberText(value) + "%"; }

}  // namespace

// Buttons reach these methods by name. Renaming one means changing the matching string in the
// template below too.
void GemstoneDialog::RegisterOps(engine::OpRegistrar<GemstoneDialog>& ops) {
    ops.Add("Show", &GemstoneDialog::Show);
    ops.Add("Close", &GemstoneDialog::Close);
    ops.Add("CheckAlert", &GemstoneDialog::CheckAlert);
    ops.Add("ShowListGemstoneInBag", &GemstoneDialog::ShowListGemstoneInBag);
    ops.Add("ShowGemstonePage", &GemstoneDialog::ShowGemstonePage);
    ops.Add("BackToTotalValues", &GemstoneDialog::BackToTotalValues);
    ops.Add("ReplaceButtonOnClick", &GemstoneDialog::ReplaceButtonOnClick);
    ops.Add("RemoveGemstoneButtonOnClick", &GemstoneDialog::RemoveGemstoneButtonOnClick);
    ops.Add("UpgradeGemstoneButtonOnClick", &GemstoneDialog::UpgradeGemstoneButtonOnClick);
    ops.Add("ShowGetGemstonePanel", &GemstoneDialog::ShowGetGemstonePanel);
}

// Searches the current world on each call and can return null, so callers test the result.
GemstoneDialog* GemstoneDialog::Current() { return engine::CurrentWorld().FindObjectOfType<GemstoneDialog>(); }

// The template assigns the animator itself; the lookup serves a dialog that was given none.
void GemstoneDialog::Awake() {
    if (!animator) animator = GetGameObject().GetComponent<engine::Animator>();
    Set();
}

// The slot tiles have to exist before ShowGemstonePage, which fills the ones it finds in
// gemstonesAtSlot.
void GemstoneDialog::Set() {
    SetFirstGemstonesAtSlot();
    ShowGemstonePage();
    ShowTotalValues();
}

// Puts an empty tile into each holder and numbers the tiles through all groups in a row. If the
// first group had three holders, they would be slots 0 to 2 and the next group would start at 3.
// These numbers are matched with record.Slot, so the order of the groups must agree with the one
// the data uses.
void GemstoneDialog::SetFirstGemstonesAtSlot() {
    gemstonesAtSlot.clear();
    engine::GameObject* roots[] = {assignObjects.gemstonesPage.gemstonesMainRoot.Get(),
                                   assignObjects.gemstonesPage.gemstonesExtraAttackRoot.Get(),
                                   assignObjects.gemstonesPage.gemstonesExtraBaseRoot.Get()};
    const Type types[] = {Type::Main, Type::ExtraAttack, Type::ExtraBase};
    int slot = 0;
    engine::Ref<GemstoneDialog> self(this);
    for (int g = 0; g < 3; ++g) {
        if (!roots[g]) continue;
        std::vector<engine::Transform*> holders = roots[g]->GetTransform().Children();
        for (engine::Transform* holder : holders) {
            // Clearing the holder first lets this run again without leaving two tiles in one slot.
            screens::ClearChildren(&holder->GetGameObject());
            engine::GameObject* go = screens::AddChild(&holder->GetGameObject(), GemstoneController::kTemplate);
            auto* tile = go ? go->GetComponent<GemstoneController>() : nullptr;
            if (tile) {
                // Even an empty slot takes clicks: its action opens the list of gemstones that fit
                // it.
                tile->SetInfo(types[g], true, [self](GemstoneController* t) {
                    if (auto* me = self.Get()) me->OnGemstoneClick(t);
                });
                gemstonesAtSlot[slot] = tile;
            }
            // Counted even when no tile could be made, so one failed holder doesn't shift the
            // numbers of the slots after it.
            ++slot;
        }
    }
}

// Alerts and slots are brought up to date before the animation starts, as the data may have
// changed while the dialog was closed. The right half stays as it was last left.
void GemstoneDialog::Show() {
    CheckAlert();
    liveops::TutorialController::HideCurrentTutorial(true, false);
    ShowGemstonePage();
    if (auto* a = animator.Get()) a->Play("Show");
}

void GemstoneDialog::Close() {
    if (auto* a = animator.Get()) a->Play("Close");
    liveops::TutorialController::HideCurrentTutorial(true, false);
}

// Only switches the two badges. It is also called from outside, through the gemstone data hook and
// after a chest opening, so it must work whichever page is open.
void GemstoneDialog::CheckAlert() {
    screens::SetActive(assignObjects.alerts.getGemstone, Gems().IsCanOpenAnyGemstoneChest());
    screens::SetActive(assignObjects.alerts.upgradeGemstone, Gems().IsCanUpgradeAnyGemstone());
}

// Fills the slots from the records but empties none: a tile whose gemstone was taken out must
// already have been cleared by RemoveGemstone.
void GemstoneDialog::ShowGemstonePage() {
    auto& a = assignObjects;
    screens::SetText(a.leftTitle, screens::Term("Gemstone Page"));
    screens::SetActive(a.showGemstoneBagButton, true);
    screens::SetActive(a.showGemstonePageButton, false);
    screens::SetActive(a.gemstoneInBag.root, false);
    screens::SetActive(a.gemstonesPage.root, true);
    auto& gems = Gems();
    // With nothing owned there is nothing to put into the slots, and the tiles stay as they are.
    if (gems.listGemstoneOwns.empty()) return;
    engine::Ref<GemstoneDialog> self(this);
    for (const auto& record : gems.GetListGemstoneSet()) {
        auto it = gemstonesAtSlot.find(record.Slot);
        auto* tile = it == gemstonesAtSlot.end() ? nullptr : it->second.Get();
        // A record whose slot has no tile is logged and skipped, so the remaining gemstones are
        // still shown.
        if (!tile) {
            GetWorld().GetLog().Error("GemstoneDialog: no slot " + std::to_string(record.Slot) + " for " + record.ID);
            continue;
        }
        // Quantity and alert are off for slotted gemstones. Set replaces the tile's click action,
        // so the same one has to be given again.
        tile->Set(record, true, false, false, [self](GemstoneController* t) {
            if (auto* me = self.Get()) me->OnGemstoneClick(t);
        });
    }
}

// Rebuilds the grid from the gemstones that are in no slot. The bag and page buttons share one
// place, so one is hidden whenever the other is shown.
void GemstoneDialog::ShowListGemstoneInBag() {
    auto& a = assignObjects;
    screens::SetText(a.leftTitle, screens::Term("Gemstone Bag"));
    screens::SetActive(a.showGemstoneBagButton, false);
    screens::SetActive(a.showGemstonePageButton, true);
    // Drops the selection before the grid is cleared, since the selected tile may be one of those
    // about to go. It also puts the right half back to the totals.
    DeselectAllGemstones();
    screens::SetActive(a.gemstoneInBag.root, true);
    screens::SetActive(a.gemstonesPage.root, false);
    engine::GameObject* grid = a.gemstoneInBag.listGemstoneRoot.Get();
    screens::ClearChildren(grid);
    engine::Ref<GemstoneDialog> self(this);
    for (const auto& record : Gems().GetListGemstoneNotSet()) {
        engine::GameObject* go = screens::AddChild(grid, GemstoneController::kTemplate, 0.94f);
        if (auto* tile = go ? go->GetComponent<GemstoneController>() : nullptr)
            tile->Set(record, true, true, true, [self](GemstoneController* t) {
                // Bag tiles skip OnGemstoneClick: they belong to no slot, so they go straight to
                // the detail view with the upgrade buttons.
                if (auto* me = self.Get()) {
                    me->gemstoneSelected = t;
                    me->ShowGemstoneDetail(false);
                }
            });
    }
}

// The resting state of the right half: the back button, the candidates and the detail are hidden.
// It only redraws and leaves gemstoneSelected as it is.
void GemstoneDialog::ShowTotalValues() {
    auto& a = assignObjects;
    auto& t = a.totalValues;
    screens::SetActive(a.backButton, false);
    screens::SetText(a.rightTitle, screens::Term("Total Values"));
    screens::SetActive(t.root, true);
    screens::SetActive(a.listGemstoneToSet.root, false);
    screens::SetActive(a.gemstoneDetail.root, false);
    auto& gems = Gems();
    screens::SetText(t.totalScore, std::to_string(gems.GetTotalScore()));
    const auto& v = gems.totalValuesGet;
    screens::SetText(t.damage, Total(v.Damage));
    screens::SetText(t.attackSpeed, Total(v.AttackSpeed));
    screens::SetText(t.accuracy, Total(v.Accuracy));
    screens::SetText(t.critical, Total(v.Critical));
    screens::SetText(t.health, Total(v.Health));
    screens::SetText(t.armor, Total(v.Armor));
    screens::SetText(t.moveSpeed, Total(v.MoveSpeed));
    screens::SetText(t.dodge, Total(v.Dodge));
}

// Takes the mark off the slot tiles, forgets the selection and returns the right half to the
// totals. Callers that want another right-hand view have to open it after this call.
void GemstoneDialog::DeselectAllGemstones() {
    for (auto& [slot, tile] : gemstonesAtSlot)
        if (auto* t = tile.Get()) t->Deselected();
    gemstoneSelected = nullptr;
    ShowTotalValues();
}

// A filled slot opens its detail, and an empty one goes straight to the gemstones that could fill
// it.
void GemstoneDialog::OnGemstoneClick(GemstoneController* tile) {
    gemstoneSelected = tile;
    if (tile && tile->isSet) ShowGemstoneDetail(true);
    else ShowListGemstoneToSet();
}

// Lists the unslotted gemstones of the selected tile's type. It serves both an empty slot and the
// replace button, so the selected tile may still hold a gemstone.
void GemstoneDialog::ShowListGemstoneToSet() {
    auto& a = assignObjects;
    auto* selected = gemstoneSelected.Get();
    if (!selected) return;
    screens::SetActive(a.backButton, true);
    screens::SetText(a.rightTitle, screens::Term("Gemstones Can Set"));
    screens::SetActive(a.totalValues.root, false);
    screens::SetActive(a.gemstoneDetail.root, false);
    screens::SetActive(a.listGemstoneToSet.root, true);
    engine::GameObject* list = a.listGemstoneToSet.listGemstoneRoot.Get();
    screens::ClearChildren(list);
    const auto candidates = Gems().GetListGemstoneNotSetByType(selected->gemstoneType);
    // Switched on every call, so the notice from an earlier empty list goes away once there are
    // candidates.
    screens::SetActive(a.listGemstoneToSet.noGemstoneToSetAlert, candidates.empty());
    engine::Ref<GemstoneDialog> self(this);
    for (const auto& record : candidates) {
        engine::GameObject* go = screens::AddChild(list, GemstoneInDetailController::kTemplate);
        if (auto* view = go ? go->GetComponent<GemstoneInDetailController>() : nullptr)
            view->Set(record, true, [self](GemstoneInDetailController* v) {
                if (auto* me = self.Get()) me->OnGemstoneToSetClick(v);
            });
    }
}

// Puts the clicked candidate into the selected slot. With A in slot 2 and B clicked, A is taken
// out, B is set to slot 2, and ShowGemstonePage finds B's record with Slot 2 and redraws that
// tile.
void GemstoneDialog::OnGemstoneToSetClick(GemstoneInDetailController* candidate) {
    auto* selected = gemstoneSelected.Get();
    if (!selected || !candidate || !candidate->gemstoneData) return;
    // The slot number is looked up before anything changes, so a selected tile that is no slot
    // ends here with the data untouched.
    const int slot = GetSlotOfGemstone(selected);
    if (slot < 0) {
        GetWorld().GetLog().Error("GemstoneDialog: the selected tile is no slot");
        return;
    }
    // Copied so that the ID no longer depends on the candidate card once the data starts to
    // change.
    const std::string bagID = candidate->gemstoneData->ID;
    // The slotted one goes back to the bag first, so a stack of one can replace its own copy.
    if (selected->isSet) selected->RemoveGemstone();
    Gems().SetGemstoneToSlot(bagID, slot);
    ShowGemstonePage();
    DeselectAllGemstones();
    ShowTotalValues();
    AudioController::Instance()->PlaySound("snd_getReward_2", -1, true);
}

// Finds the slot by comparing tile pointers. A bag tile is not in the map and gives -1, which is
// how the callers tell slot tiles from bag tiles.
int GemstoneDialog::GetSlotOfGemstone(const GemstoneController* tile) const {
    for (const auto& [slot, t] : gemstonesAtSlot)
        if (t.Get() == tile) return slot;
    return -1;
}

// Shows the selected gemstone with the buttons that fit where it is: replace and remove for a
// slotted one, or one of the two upgrade buttons for one in the bag. Without a selected record the
// right half stays unchanged.
void GemstoneDialog::ShowGemstoneDetail(bool isInGemstoneSet) {
    auto& a = assignObjects;
    auto* selected = gemstoneSelected.Get();
    if (!selected || !selected->gemstoneData) return;
    const auto& r = *selected->gemstoneData;
    auto& d = a.gemstoneDetail;
    screens::SetActive(a.backButton, true);
    screens::SetText(a.rightTitle, screens::Term("Gemstone Detail"));
    screens::SetActive(a.totalValues.root, false);
    screens::SetActive(a.listGemstoneToSet.root, false);
    screens::SetActive(d.root, true);
    // Shown for viewing only: the card gets no click action, since the buttons below it do the
    // work.
    if (auto* view = d.gemstone.Get()) view->Set(r, false, nullptr);
    screens::SetActive(d.replaceButton, isInGemstoneSet);
    screens::SetActive(d.removeButton, isInGemstoneSet);
    // The number held is compared with the price of the next upgrade. Holding 2 at a price of 3
    // gives a red 2 in "(2/3)" and the cannot-upgrade button; holding 3 gives a green 3 and the
    // upgrade button.
    const bool enough = r.Quantity >= r.PriceForNextUpgrade;
    const std::string require = std::string("(<color=") +
                                (enough ? GameContrants::Colors::Green_Hex : GameContrants::Colors::Red_Hex) + ">" +
                                std::to_string(r.Quantity) + "</color>/" + std::to_string(r.PriceForNextUpgrade) + ")";
    // Both buttons carry their own copy of the text, so both are written whichever one is shown.
    screens::SetText(d.upgradeCurrentRequireValue, require);
    screens::SetText(d.canNotUpgradeCurrentRequireValue, require);
    screens::SetActive(d.upgardeButton, !isInGemstoneSet && enough);
    screens::SetActive(d.canNotUpgradeButton, !isInGemstoneSet && !enough);
}

void GemstoneDialog::BackToTotalValues() {
    DeselectAllGemstones();
    ShowTotalValues();
}

// Keeps the selection and changes only the right half; the old gemstone stays in its slot until a
// candidate is clicked.
void GemstoneDialog::ReplaceButtonOnClick() {
    if (GetSlotOfGemstone(gemstoneSelected.Get()) >= 0) ShowListGemstoneToSet();
}

void GemstoneDialog::RemoveGemstoneButtonOnClick() {
    auto* selected = gemstoneSelected.Get();
    // Only a slot tile holds something to take out.
    if (!selected || !selected->isSet || GetSlotOfGemstone(selected) < 0) return;
    // The tile clears itself and tells the controller, so the slots need no redraw. The totals are
    // drawn afterwards to be read from the changed data.
    selected->RemoveGemstone();
    ShowTotalValues();
}

// An empty result means the upgrade gave no gemstone, so no congratulation opens. The bag is
// rebuilt either way.
void GemstoneDialog::UpgradeGemstoneButtonOnClick() {
    auto* selected = gemstoneSelected.Get();
    if (!selected || !selected->isSet || !selected->gemstoneData) return;
    const std::string next = Gems().UpgradeGemstone(selected->gemstoneData->ID);
    if (!next.empty())
        rewards::CongratulationDialog::ShowNew(rewards::CongratulationDialog::Type::GotGemstone, {{next, 1}});
    // Clears the grid, and the selected tile with it, so selected must not be used past this
    // point.
    ShowListGemstoneInBag();
    DeselectAllGemstones();
}

void GemstoneDialog::ShowGetGemstonePanel() {
    if (auto* panel = GetGemstonePanel::Current()) panel->Show();
}

// ---- the template ----

void GemstoneDialog::RegisterTemplate(engine::Resources& resources) {
    // Builds the whole dialog in code and stores each part in assignObjects as it is made. The
    // buttons are given root as their target, because that is where the GemstoneDialog component
    // with the named methods sits.
    resources.RegisterTemplate(kTemplate, [](engine::GameObject& root) {
        using shop::AddButton;
        using shop::AddImage;
        using shop::AddText;
        using shop::AddTermText;
        using shop::UiObject;
        engine::RectOf(root).Stretch();
        auto ctl = std::make_shared<engine::AnimatorController>();
        auto& layer = ctl->AddLayer("Base Layer");
        layer.AddState("Idle", 1, true);
        // The Show and Close states act on the child named "Main", so this string has to match the
        // name used when that object is made below.
        layer.AddState("Show", 0.3f).effects.push_back(engine::anim::Show("Main"));
        layer.AddState("Close", 0.3f).effects.push_back(engine::anim::Hide("Main"));
        auto* animator = root.AddComponent<engine::Animator>();
        animator->SetController(ctl);
        GemstoneDialog* d = root.AddComponent<GemstoneDialog>();
        d->animator = animator;
        auto& a = d->assignObjects;

        engine::GameObject* main = UiObject(root, "Main", {1200, 620}, {0, -10});
        main->AddComponent<engine::Image>()->SetColor(engine::Color(0.1f, 0.12f, 0.18f, 1));
        AddButton(*main, root, "CloseButton", "X", "Close", {60, 60}, {565, 275});

        // Left half: the slots or the bag.
        engine::GameObject* left = UiObject(*main, "Left", {580, 600}, {-300, 0});
        a.leftTitle = AddText(*left, "LeftTitle", 30, {300, 50}, {-110, 260});
        // The reference is kept in a local as well, because the upgrade badge is attached to this
        // button further down.
        engine::GameObject* bagButton =
            AddButton(*left, root, "ShowGemstoneBagButton", "Gemstone/Bag", "ShowListGemstoneInBag", {170, 56}, {180, 260});
        a.showGemstoneBagButton = bagButton;
        a.showGemstonePageButton = AddButton(*left, root, "ShowGemstonePageButton", "Gemstone/Page", "ShowGemstonePage",
                                             {170, 56}, {180, 260});
        engine::GameObject* page = UiObject(*left, "GemstonesPage", {560, 480}, {0, -20});
        a.gemstonesPage.root = page;
        // Makes a shaded strip with evenly spaced slot holders, 130 apart and centred: three
        // holders sit at -130, 0 and 130, two at -65 and 65. SetFirstGemstonesAtSlot later puts
        // one tile into each child, so the strip must have no children other than holders.
        auto group = [&](const char* name, engine::Vec2 at, int holders, engine::Color shade) {
            engine::GameObject* g = UiObject(*page, name, {holders * 130.0f, 140}, at);
            g->AddComponent<engine::Image>()->SetColor(shade);
            for (int i = 0; i < holders; ++i)
                UiObject(*g, "Slot" + std::to_string(i), {120, 120}, {(i - (holders - 1) / 2.0f) * 130.0f, 0});
            return g;
        };
        // The number of holders comes from the data controller's constants, which keeps the tiles
        // in step with the slots the data can use.
        a.gemstonesPage.gemstonesMainRoot = group("GemstonesMain", {0, 90}, GDC::kMainSlots,
                                                  engine::Color(0.25f, 0.22f, 0.1f, 0.6f));
        a.gemstonesPage.gemstonesExtraAttackRoot = group("GemstonesExtraAttack", {-140, -110}, GDC::kExtraAttackSlots,
                                                         engine::Color(0.3f, 0.12f, 0.1f, 0.6f));
        a.gemstonesPage.gemstonesExtraBaseRoot = group("GemstonesExtraBase", {140, -110}, GDC::kExtraBaseSlots,
                                                       engine::Color(0.1f, 0.2f, 0.3f, 0.6f));
        engine::GameObject* bag = UiObject(*left, "GemstoneInBag", {560, 480}, {0, -20});
        a.gemstoneInBag.root = bag;
        engine::GameObject* grid = UiObject(*bag, "ListGemstone", {540, 460});
        auto* layout = grid->AddComponent<engine::GridLayoutGroup>();
        layout->cellSize = {100, 100};
        layout->spacing = {8, 8};
        layout->constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
        // Five cells of 100 with four gaps of 8 take 532, which fits the grid's width of 540.
        layout->constraintCount = 5;
        a.gemstoneInBag.listGemstoneRoot = grid;
        bag->SetActive(false);
        engine::GameObject* getButton =
            AddButton(*left, root, "GetGemstoneButton", "Gemstone/GetGemstones", "ShowGetGemstonePanel", {220, 56},
                      {-160, -270});
        getButton->GetComponent<engine::Image>()->SetColor(engine::Color(0.85f, 0.55f, 0.1f, 1));
        // Adds a red dot near the button's upper right corner: on a 170 by 56 button it sits at
        // (77, 20). It starts hidden until CheckAlert switches it, and it is no raycast target, so
        // it doesn't take clicks from the button.
        auto badge = [](engine::GameObject& button) {
            engine::Vec2 size = engine::RectOf(button).Size();
            engine::Image* dot = AddImage(button, "Alert", {22, 22}, {size.x / 2 - 8, size.y / 2 - 8});
            dot->SetColor(engine::Color(0.95f, 0.15f, 0.1f, 1));
            dot->raycastTarget = false;
            dot->GetGameObject().SetActive(false);
            return &dot->GetGameObject();
        };
        a.alerts.getGemstone = badge(*getButton);
        a.alerts.upgradeGemstone = badge(*bagButton);

        // Right half: totals, candidates or detail.
        engine::GameObject* right = UiObject(*main, "Right", {580, 600}, {300, 0});
        a.rightTitle = AddText(*right, "RightTitle", 30, {340, 50}, {40, 260});
        a.backButton = AddButton(*right, root, "BackButton", "Gemstone/Back", "BackToTotalValues", {120, 56}, {-210, 260});
        engine::GameObject* totals = UiObject(*right, "TotalValues", {560, 480}, {0, -20});
        a.totalValues.root = totals;
        // Holds a pointer to the field that receives the value text, so one loop can build every
        // row and fill the right member of totalValues.
        struct Row {
            const char* name;
            const char* term;
            engine::Ref<engine::Text>* value;
        };
        auto& t = a.totalValues;
        const Row rows[] = {{"Damage", "Damage", &t.damage},          {"AttackSpeed", "Attack Speed", &t.attackSpeed},
                            {"Accuracy", "Accuracy", &t.accuracy},    {"Critical", "Critical", &t.critical},
                            {"Health", "Health", &t.health},          {"Armor", "Armor", &t.armor},
                            {"MoveSpeed", "Move Speed", &t.moveSpeed}, {"Dodge", "Dodge", &t.dodge}};
        for (int i = 0; i < 8; ++i) {
            // The first four rows go into the left column and the rest into the right one, from y
            // = 150 down in steps of 60. Row 5 has i % 4 = 1 and lands at (140, 90).
            const float x = i < 4 ? -140.0f : 140.0f, y = 150.0f - float(i % 4) * 60.0f;
            engine::GameObject* row = UiObject(*totals, rows[i].name, {260, 50}, {x, y});
            AddTermText(*row, "Title", 22, {150, 50}, {-50, 0}, rows[i].term);
            *rows[i].value = AddText(*row, "Value", 22, {100, 50}, {80, 0});
        }
        AddTermText(*totals, "TotalScoreTitle", 26, {300, 50}, {-60, -120}, "Gemstone/TotalScore");
        // Placed at y = -120, below the last rows, which sit at y = -30.
        t.totalScore = AddText(*totals, "TotalScore", 30, {120, 50}, {150, -120});
        engine::GameObject* toSet = UiObject(*right, "ListGemstoneToSet", {560, 480}, {0, -20});
        a.listGemstoneToSet.root = toSet;
        engine::GameObject* list = UiObject(*toSet, "ListGemstone", {460, 470});
        auto* column = list->AddComponent<engine::VerticalLayoutGroup>();
        column->spacing = 8;
        column->childAlignment = engine::TextAnchor::UpperCenter;
        a.listGemstoneToSet.listGemstoneRoot = list;
        a.listGemstoneToSet.noGemstoneToSetAlert =
            &AddTermText(*toSet, "NoGemstoneToSetAlert", 24, {460, 60}, {0, 0}, "Gemstone/NoGemstoneToSet")->GetGameObject();
        // Starts hidden, as does the detail below, so a new dialog shows the totals on the right.
        toSet->SetActive(false);
        engine::GameObject* detail = UiObject(*right, "GemstoneDetail", {560, 480}, {0, -20});
        a.gemstoneDetail.root = detail;
        engine::GameObject* view = UiObject(*detail, GemstoneInDetailController::kTemplate, {400, 300}, {0, 70});
        // The card is built in place as a fixed part of the detail view and refilled by
        // ShowGemstoneDetail, unlike the candidate cards, which are made from the template each
        // time.
        GemstoneInDetailController::Build(*view);
        a.gemstoneDetail.gemstone = view->GetComponent<GemstoneInDetailController>();
        a.gemstoneDetail.replaceButton =
            AddButton(*detail, root, "ReplaceButton", "Gemstone/Replace", "ReplaceButtonOnClick", {180, 60}, {-110, -150});
        a.gemstoneDetail.removeButton =
            AddButton(*detail, root, "RemoveButton", "Gemstone/Remove", "RemoveGemstoneButtonOnClick", {180, 60}, {110, -150});
        // The upgrade buttons share the centre and overlap the replace and remove pair. That works
        // because ShowGemstoneDetail shows either the pair or one of these two.
        engine::GameObject* upgrade = AddButton(*detail, root, "UpgradeButton", "Gemstone/Upgrade",
                                                "UpgradeGemstoneButtonOnClick", {220, 60}, {0, -150});
        upgrade->GetComponent<engine::Image>()->SetColor(engine::Color(0.15f, 0.65f, 0.3f, 1));
        a.gemstoneDetail.upgardeButton = upgrade;
        a.gemstoneDetail.upgradeCurrentRequireValue = AddText(*upgrade, "RequireValue", 20, {220, 30}, {0, -48});
        engine::GameObject* cannot = AddButton(*detail, root, "CanNotUpgradeButton", "Gemstone/CanNotUpgrade", "",
                                               {220, 60}, {0, -150});
        cannot->GetComponent<engine::Image>()->SetColor(engine::Color(0.4f, 0.4f, 0.42f, 1));
        a.gemstoneDetail.canNotUpgradeButton = cannot;
        a.gemstoneDetail.canNotUpgradeCurrentRequireValue = AddText(*cannot, "RequireValue", 20, {220, 30}, {0, -48});
        detail->SetActive(false);
        // The dialog starts closed; playing the Show state brings this object up.
        main->SetActive(false);

        // The chest offers slide in over the dialog.
        engine::GameObject* offers = UiObject(root, "GetGemstonePanel");
        GetGemstonePanel::Build(*offers);
        a.getGemstonePanel = offers;
    });
}

}  // namespace game::menu
