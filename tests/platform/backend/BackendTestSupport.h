#pragma once
// Shared pieces of the backend tests: a token verifier double, a hand-set clock, and a service
// on a temporary file.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/backend/BackendClient.h"
#include "platform/backend/BackendService.h"
#include "support/Harness.h"

namespace backendtest {

using namespace platform::backend;

// Knows a fixed set of tokens, as a sandbox in test mode would; anything else is refused.
class FakeVerifier : public TokenVerifier {
public:
    void AddFacebookToken(const std::string& token, const std::string& userId) {
        std::lock_guard lock(mutex);
        facebook[token] = userId;
    }
    void AddGoogleCode(const std::string& code, const std::string& userId) {
        std::lock_guard lock(mutex);
        google[code] = userId;
    }
    Verification VerifyFacebookToken(const std::string& token) override { return Look(facebook, token); }
    Verification VerifyGoogleAuthCode(const std::string& code) override { return Look(google, code); }
    int calls = 0;

private:
    Verification Look(const std::map<std::string, std::string>& table, const std::string& token) {
        std::lock_guard lock(mutex);
        ++calls;
        auto it = table.find(token);
        if (it == table.end()) return VerificationRefusal{"unknown token"};
        return VerifiedIdentity{it->second, "Tester"};
    }
    std::mutex mutex;
    std::map<std::string, std::string> facebook, google;
};

struct ManualClock {
    std::atomic<int64_t> ms{1'767'225'600'000};  // 2026-01-01 00:00:00 UTC
    TimePoint Now() const { return TimePoint(std::chrono::milliseconds(ms.load())); }
};

inline BackendSettings SettingsFor(const std::string& path, std::shared_ptr<TokenVerifier> verifier = nullptr,
                                   std::shared_ptr<ManualClock> clock = nullptr) {
    BackendSettings s;
    s.databasePath = path;
    s.verifier = std::move(verifier);
    if (clock) s.clock = [clock] { return clock->Now(); };
    return s;
}

inline std::shared_ptr<BackendService> OpenOrDie(BackendSettings s) {
    auto r = BackendService::Open(std::move(s));
    if (!r) {
        ADD_FAILURE() << r.Err().Report();
        return nullptr;
    }
    return r.Value();
}

// A service on a fresh file, with a verifier double and a hand-set clock.
struct ServiceFixture : ::testing::Test {
    vtest::TempDir dir;
    std::shared_ptr<FakeVerifier> verifier = std::make_shared<FakeVerifier>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<BackendService> svc;

    std::string DbPath() const { return dir.File("backend.sqlite"); }
    BackendSettings Settings() const { return SettingsFor(DbPath(), verifier, clock); }
    void SetUp() override { svc = OpenOrDie(Settings()); }
    void Reopen() {
        svc.reset();
        svc = OpenOrDie(Settings());
    }
    // Signs in a new or known device and returns its session.
    SignInResult Player(const std::string& device) {
        auto r = svc->LoginWithCustomID("VEXMORA", device, true);
        EXPECT_TRUE(r.Ok()) << (r ? "" : r.Err().Report());
        return r ? r.Value() : SignInResult{};
    }
};

// Catches one reply.
template <class T>
struct Catch {
    std::optional<Result<T>> got;
    int calls = 0;
    Reply<T> operator()() {
        return [this](const Result<T>& r) {
            got.emplace(r);
            ++calls;
        };
    }
    bool Ok() const { return got && got->Ok(); }
    ErrorCode Code() const { return got->Err().code; }
};

}  // namespace backendtest
