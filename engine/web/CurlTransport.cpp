/*
 * Runs web requests on one worker thread, which the first Start creates. Start and Cancel only
 * queue work under the mutex and wake the worker. Run takes both queues over and is alone in
 * adding, driving and removing easy handles, so its table of live transfers needs no lock.
 * Progress and Finish reach the sink from the worker thread, except when Start itself reports that
 * there is no multi handle. A request that is cancelled, or still pending when the transport
 * stops, gets no Finish.
 */
#include "engine/web/CurlTransport.h"

#include <curl/curl.h>

#include <cstring>

namespace engine::web {

namespace {

// Library set-up happens once per process and is never undone while transfers may run.
void EnsureCurlReady() {
    // Initialisation of a function-local static is thread-safe, so transports created on several
    // threads still run it once.
    static const CURLcode ready = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)ready;
}

// libcurl holds raw pointers to this object and to its upload bytes, so it lives on the heap at a
// fixed address until its easy handle is cleaned up.
struct Transfer {
    uint64_t id = 0;
    std::shared_ptr<WebReplySink> sink;
    std::string received;
    std::string upload;
    curl_slist* headers = nullptr;
    curl_off_t lastReported = 0;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->received.append(data, size * count);
    // Returning anything other than the full byte count would make libcurl abort the transfer.
    return size * count;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // libcurl also calls this when nothing new has arrived. A non-zero return would abort the
    // transfer.
    if (dlnow <= t->lastReported) return 0;
    // About a hundred reports per transfer at most: enough for a progress bar.
    bool worth = dltotal > 0 ? (dlnow - t->lastReported) * 100 >= dltotal || dlnow == dltotal
                             : dlnow - t->lastReported >= 16384;
    // With a total of 1000000 bytes, a report is due after each further 10000. With an unknown
    // total it is due after each further 16384, and the total is passed on as 0.
    if (worth) {
        t->lastReported = dlnow;
        t->sink->Progress(uint64_t(dlnow), uint64_t(dltotal > 0 ? dltotal : 0));
    }
    return 0;
}

std::string ErrorText(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return "Cannot resolve destination host";
        case CURLE_COULDNT_CONNECT: return "Cannot connect to destination host";
        case CURLE_OPERATION_TIMEDOUT: return "Request timeout";
        case CURLE_UNSUPPORTED_PROTOCOL: return "Unsupported protocol";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION: return "Unable to complete SSL connection";
        default: return curl_easy_strerror(code);
    }
}

// The easy handle must leave the multi handle before its cleanup, and the header list may be freed
// only once no handle uses it. The Transfer itself stays with the caller.
void Release(CURLM* multi, CURL* easy, Transfer* t) {
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    if (t->headers) curl_slist_free_all(t->headers);
}

}  // namespace

CurlTransport::CurlTransport() {
    EnsureCurlReady();
    multi = curl_multi_init();
}

CurlTransport::~CurlTransport() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    // Cuts the worker's poll short, so the join does not wait for its timeout. The multi handle is
    // cleaned up after the join because the worker uses it until then.
    if (multi) curl_multi_wakeup(static_cast<CURLM*>(multi));
    if (worker.joinable()) worker.join();
    if (multi) curl_multi_cleanup(static_cast<CURLM*>(multi));
}

void CurlTransport::Start(uint64_t id, const WebRequestData& request, std::shared_ptr<WebReplySink> sink) {
    if (!multi) {
        sink->Finish(WebResponse{0, {}, "Network transport is unavailable"});
        return;
    }
    {
        std::lock_guard lock(mutex);
        incoming.push_back(Job{id, request, std::move(sink)});
        // Created under the lock, so two simultaneous calls cannot both start a worker.
        if (!worker.joinable()) worker = std::thread([this] { Run(); });
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi));
}

// Takes effect on the worker's next round, so a transfer that completes first may still call
// Finish. An unknown id is ignored.
void CurlTransport::Cancel(uint64_t id) {
    {
        std::lock_guard lock(mutex);
        cancels.push_back(id);
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi));
}

void CurlTransport::Run() {
    CURLM* m = static_cast<CURLM*>(multi);
    std::map<uint64_t, std::pair<CURL*, std::unique_ptr<Transfer>>> live;
    for (;;) {
        std::vector<Job> jobs;
        std::vector<uint64_t> cancelled;
        {
            std::lock_guard lock(mutex);
            if (stopping) break;
            jobs.swap(incoming);
            cancelled.swap(cancels);
        }
        // Cancels come before new jobs: a request started and cancelled within one round is
        // dropped from jobs and never reaches the network.
        for (uint64_t id : cancelled) {
            auto it = live.find(id);
            if (it == live.end()) {
                std::erase_if(jobs, [id](const Job& j) { return j.id == id; });
                continue;
            }
            Release(m, it->second.first, it->second.second.get());
            live.erase(it);
        }
        for (Job& job : jobs) {
            CURL* easy = curl_easy_init();
            if (!easy) {
                job.sink->Finish(WebResponse{0, {}, "Network transport is unavailable"});
                continue;
            }
            auto t = std::make_unique<Transfer>();
            t->id = job.id;
            t->sink = job.sink;
            const WebRequestData& r = job.request;
            curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
            // Only the web: a redirect must never lead to a file or another protocol.
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
            // Keeps libcurl from using signals for timeouts, which does not work in a program with
            // several threads.
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
            curl_easy_setopt(easy, CURLOPT_USERAGENT, "Vexmora/" VEXMORA_VERSION);
            // The client ends the request on the world's clock; this only bounds the worker.
            long ms = long((r.timeoutSeconds > 0 ? r.timeoutSeconds : 30) * 1000) + 5000;
            // A request timeout of 10 seconds gives 15000 ms here; zero or less falls back to 30
            // seconds, so 35000 ms.
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms);
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnData);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t.get());
            // Progress is off by default, and OnProgress would not be called without this.
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
            // Lets the completion loop get from the easy handle back to its Transfer.
            curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
            for (auto& [k, v] : r.headers) t->headers = curl_slist_append(t->headers, (k + ": " + v).c_str());
            if (r.method == "POST") {
                // CURLOPT_POSTFIELDS does not copy, so the body moves into the Transfer, which
                // outlives the job. The explicit size lets it contain zero bytes.
                t->upload = r.body;
                curl_easy_setopt(easy, CURLOPT_POST, 1L);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->upload.data());
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->upload.size()));
            } else if (r.method != "GET") {
                curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
            }
            if (t->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
            curl_multi_add_handle(m, easy);
            // Moving the unique_ptr leaves the Transfer where it is, so the pointers given to
            // libcurl stay valid.
            live[job.id] = {easy, std::move(t)};
        }

        int running = 0;
        curl_multi_perform(m, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            Transfer* t = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            WebResponse resp;
            // This result concerns the transport only: a 404 reply arrives here as CURLE_OK with
            // status 404 and its body. Bytes received before a failure are not passed on.
            if (msg->data.result == CURLE_OK) {
                long code = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
                resp.status = code;
                resp.bytes = std::move(t->received);
            } else {
                resp.error = ErrorText(msg->data.result);
            }
            uint64_t id = t->id;
            t->sink->Finish(std::move(resp));
            auto it = live.find(id);
            // Release reads the headers from t, so it has to run before the erase that frees t.
            Release(m, easy, t);
            if (it != live.end()) live.erase(it);
        }
        // Sleeps until there is network activity, a wakeup or 500 ms have passed, which keeps the
        // loop from spinning.
        curl_multi_poll(m, nullptr, 0, 500, nullptr);
    }
    // The destructor cleans up the multi handle after the join, so the remaining easy handles are
    // taken out of it here.
    for (auto& [id, entry] : live) Release(m, entry.first, entry.second.get());
}

}  // namespace engine::web
