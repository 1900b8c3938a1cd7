#pragma once
// http and https through libcurl: one worker thread per world runs every transfer of that world
// in a multi handle, so a slow request never holds up the others.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/web/WebClient.h"

namespace engine::web {

class CurlTransport : public WebTransport {
public:
    CurlTransport();
    ~CurlTransport() override;  // stops every transfer and joins the worker
    void Start(uint64_t id, const WebRequestData& request, std::shared_ptr<WebReplySink> sink) override;
    void Cancel(uint64_t id) override;

private:
    struct Job {
        uint64_t id = 0;
        WebRequestData request;
        std::shared_ptr<WebReplySink> sink;
    };
    void Run();

    std::mutex mutex;
    std::vector<Job> incoming;
    std::vector<uint64_t> cancels;
    bool stopping = false;
    void* multi = nullptr;  // CURLM*
    std::thread worker;
};

}  // namespace engine::web
