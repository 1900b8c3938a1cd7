#pragma once
// Match items (single-use helps carried in a match, cleared at every match start) and buff items
// (bought, switched on and off, one unit taken at each match start while on). The catalogue is
// title data "ItemBaseData", the holdings the player record "Items".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/economy/EconomyGateway.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace game::economy {

class ItemDataController : public Singleton<ItemDataController> {
    VEX_COMPONENT(ItemDataController, Singleton<ItemDataController>)
public:
    static void RegisterOps(engine::OpRegistrar<ItemDataController>&) {}

    static constexpr const char* KEYBASEDATAONSERVER = "ItemBaseData";
    static constexpr const char* KEYDATAONSERVER = "Items";

    struct ItemBaseData {
        std::string ID = "Item_01";
        std::string Name = "Item 01";
        std::string Description;
        std::shared_ptr<std::vector<float>> Parameters;  // shared by the runtime copies
        float Price = 10;
        virtual ~ItemBaseData() = default;
        VEX_RECORD(ItemBaseData, VEX_FIELD(ID), VEX_FIELD(Name), VEX_FIELD(Description), VEX_FIELD(Parameters),
                   VEX_FIELD(Price))
        // The first parameter, the one every reader uses; 0 when there is none.
        float FirstParameter() const { return Parameters && !Parameters->empty() ? (*Parameters)[0] : 0.0f; }
    };
    struct ItemData : ItemBaseData {
        int Quantity = 0;
        VEX_RECORD_EXTENDS(ItemData, ItemBaseData, VEX_FIELD(Quantity))
    };
    struct BuffItemData : ItemBaseData {
        int Quantity = 0;
        bool IsUsing = false;
        VEX_RECORD_EXTENDS(BuffItemData, ItemBaseData, VEX_FIELD(Quantity), VEX_FIELD(IsUsing))
    };
    struct BaseData {
        std::vector<ItemBaseData> listItem;
        std::vector<ItemBaseData> listBuffItem;
        VEX_RECORD(BaseData, VEX_FIELD(listItem), VEX_FIELD(listBuffItem))
    };
    struct ItemDataOnServer {
        std::string ID;
        int Quantity = 0;
        VEX_RECORD(ItemDataOnServer, VEX_FIELD(ID), VEX_FIELD(Quantity))
    };
    struct BuffItemDataOnServer {
        std::string ID;
        int Quantity = 0;
        bool IsUsing = false;
        VEX_RECORD(BuffItemDataOnServer, VEX_FIELD(ID), VEX_FIELD(Quantity), VEX_FIELD(IsUsing))
    };
    struct DataOnServer {
        std::vector<ItemDataOnServer> listItem;
        std::vector<BuffItemDataOnServer> listBuffItem;
        VEX_RECORD(DataOnServer, VEX_FIELD(listItem), VEX_FIELD(listBuffItem))
    };
    // Runtime lists are held by others (the character's match record keeps listBuffItemUsing):
    // rebuilds refill these objects in place.
    using ItemList = std::vector<std::shared_ptr<ItemData>>;
    using BuffItemList = std::vector<std::shared_ptr<BuffItemData>>;

    // JSON of the two records; reading throws std::exception on a malformed text.
    static std::string ToJson(const DataOnServer& data);
    static DataOnServer DataFromJson(const std::string& text);
    static BaseData BaseFromJson(const std::string& text);

    void GetAndSetData(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetBaseDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    void SetData();

    std::shared_ptr<ItemData> GetItemDataByID(const std::string& id, bool cloneToNewObject = false);
    std::shared_ptr<BuffItemData> GetBuffItemDataByID(const std::string& id, bool cloneToNewObject = false);
    std::optional<ItemBaseData> GetItemBaseDataByID(const std::string& id, bool cloneToNewObject = false);

    void BuyItem(const std::string& itemID, Action onComplete = nullptr, OnFail onFail = nullptr);
    void BuyBuffItem(const std::string& itemID, Action onComplete = nullptr, OnFail onFail = nullptr);
    void AddItem(const std::string& itemID, int quantity, bool saveOnServer, Action onComplete = nullptr,
                 OnFail onFail = nullptr);
    void AddBuffItem(const std::string& itemID, int quantity, bool saveOnServer, Action onComplete = nullptr,
                     OnFail onFail = nullptr);
    void ConsumeItem(const std::string& itemID, int quantity, bool saveOnServer, Action onComplete = nullptr,
                     OnFail onFail = nullptr);
    void ConsumeBuffItem(const std::string& itemID, int quantity, bool saveOnServer, Action onComplete = nullptr,
                         OnFail onFail = nullptr);
    void ConsumeBuffItemUsing(int quantity);
    void UseItem(const std::string& itemID, Action onComplete = nullptr, OnFail onFail = nullptr);
    void UnUseItem(const std::string& itemID, Action onComplete = nullptr, OnFail onFail = nullptr);
    // Clears every held match item (the match-over screen).
    void ResetItem();
    // A match's start: clears what a match left, keeps what was granted or bought since the
    // last match ended, so a gift reaches the match it was given for.
    void ResetItemAtMatchStart();

    DataOnServer dataOnServer;
    BaseData baseData;
    std::shared_ptr<BuffItemList> listBuffItem = std::make_shared<BuffItemList>();
    std::shared_ptr<BuffItemList> listBuffItemUsing = std::make_shared<BuffItemList>();
    std::shared_ptr<ItemList> listItem = std::make_shared<ItemList>();

private:
    // Match items granted or bought (saved adds) since the last match ended or started.
    std::vector<ItemDataOnServer> grantedSinceMatchEnd;
    void Buy(bool buff, const std::string& itemID, Action onComplete, OnFail onFail);
    void SetUsing(const std::string& itemID, bool on, Action onComplete, OnFail onFail);
    void Finish(bool save, Action onComplete, OnFail onFail);
};

}  // namespace game::economy
