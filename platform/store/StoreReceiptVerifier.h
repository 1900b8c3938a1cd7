#pragma once
// The backend's ReceiptVerifier over the store sandbox's signature: the receipt must carry the
// signature the store makes with its receipt key (a setting, content/sandbox/store.json).
//   settings.receiptVerifier = std::make_shared<platform::store::StoreReceiptVerifier>(store.ReceiptKey());
#include <string>
#include <utility>

#include "platform/backend/ReceiptVerifier.h"
#include "platform/store/StoreSandbox.h"

namespace platform::store {

class StoreReceiptVerifier : public backend::ReceiptVerifier {
public:
    explicit StoreReceiptVerifier(std::string key) : key(std::move(key)) {}
    backend::ReceiptVerification VerifyReceipt(const std::string& receipt) override {
        ReceiptCheck c = store::VerifyReceipt(receipt, key);
        if (!c.valid) return backend::ReceiptRefusal{c.error};
        return backend::VerifiedReceipt{c.productId, c.transactionId};
    }

private:
    const std::string key;
};

}  // namespace platform::store
