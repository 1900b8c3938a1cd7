#pragma once
// The failure callback of the data controllers' loads and saves: it says what failed (the key and
// why), so the caller can log or show it without guessing.
#include <functional>
#include <string>

namespace game {

using OnFail = std::function<void(const std::string& reason)>;

// Calls onFail with `reason` when there is one to call.
inline void Fail(const OnFail& onFail, const std::string& reason) {
    if (onFail) onFail(reason);
}

}  // namespace game
