#pragma once
// How the backend checks a store receipt with the store that signed it. The store sandbox
// implements this; the service credits no purchase whose receipt it has not had verified.
#include <string>
#include <variant>

namespace platform::backend {

struct VerifiedReceipt {
    std::string productId;
    std::string transactionId;  // the store's, unique per purchase
};

struct ReceiptRefusal {
    std::string reason;
};

using ReceiptVerification = std::variant<VerifiedReceipt, ReceiptRefusal>;

// Called on the thread of whichever world redeems, possibly several at once: must be
// thread-safe. Never called while the service holds its own lock.
class ReceiptVerifier {
public:
    virtual ~ReceiptVerifier() = default;
    virtual ReceiptVerification VerifyReceipt(const std::string& receipt) = 0;
};

}  // namespace platform::backend
