#include "platform/backend/BackendServiceImpl.h"

#include <algorithm>

namespace platform::backend {

void BackendService::Impl::PutTitleData(const std::string& key, const std::string& value) {
    db.Prepare(
          "INSERT INTO title_data(key, value, updated_at) VALUES(?, ?, ?) "
          "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at")
        .Bind(1, key)
        .Bind(2, value)
        .Bind(3, Now())
        .Run();
}

// ---- title data ----

Result<TextMap> BackendService::GetTitleData(const std::string& ticket, const std::vector<std::string>& keys) {
    return Guarded([&]() -> Result<TextMap> {
        if (auto me = impl->SessionOf(ticket); !me) return me.Err();
        TextMap out;
        if (keys.empty()) {
            auto& st = impl->db.Prepare("SELECT key, value FROM title_data ORDER BY key");
            while (st.Step()) out.emplace(st.Text(0), st.Text(1));
            return out;
        }
        for (const auto& key : keys) {
            if (key.empty()) return MakeError(ErrorCode::NotFound, "empty title data key");
            auto& st = impl->db.Prepare("SELECT value FROM title_data WHERE key = ?");
            st.Bind(1, key);
            if (!st.Step()) return MakeError(ErrorCode::NotFound, "title data " + key + " not found");
            out[key] = st.Text(0);
            st.Reset();
        }
        return out;
    });
}

Result<Empty> BackendService::SetTitleData(const std::string& ticket, const std::string& key,
                                           const std::string& value) {
    {
        std::lock_guard lock(mutex);
        auto me = impl->SessionOf(ticket);
        if (!me) return me.Err();
        const auto& ops = settings.operatorPlayerIds;
        if (std::find(ops.begin(), ops.end(), me.Value().playFabId) == ops.end())
            return MakeError(ErrorCode::AccessDenied, "title data can be written by operators only");
    }
    return PublishTitleData(key, value);
}

Result<Empty> BackendService::PublishTitleData(const std::string& key, const std::string& value) {
    if (auto e = impl->CheckKey(key)) return *e;
    if (auto e = impl->CheckValue(key, value)) return *e;
    return Guarded([&]() -> Result<Empty> {
        Transaction tx(impl->db);
        impl->PutTitleData(key, value);
        tx.Commit();
        return Empty{};
    });
}

}  // namespace platform::backend
