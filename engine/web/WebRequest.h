#pragma once
// One web request as the game sees it: started by WebClient, answered on the world's thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/AsyncOperation.h"

namespace engine::web {

class WebClient;

// What a transport is asked to do.
struct WebRequestData {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double timeoutSeconds = 0;  // 0: the client's default
};

// What a transport answers. `error` empty means the transfer worked (the status may still be
// an HTTP error, which the client turns into an error text).
struct WebResponse {
    long status = 0;
    std::string bytes;
    std::string error;
};

// A multipart form (fields and binary parts), as an upload sends it.
class WebForm {
public:
    struct Part {
        std::string name;
        std::string data;
        std::string fileName;  // empty for a plain field
        std::string mimeType;
    };
    void AddField(std::string name, std::string value);
    void AddBinaryData(std::string name, std::string bytes, std::string fileName,
                       std::string mimeType = "application/octet-stream");
    const std::vector<Part>& Parts() const { return parts; }
    const Part* Find(std::string_view name) const;

    // A boundary that occurs in no part, the header naming it, and the encoded body.
    std::string Boundary() const;
    std::string ContentType() const { return "multipart/form-data; boundary=" + Boundary(); }
    std::string Encode() const;

private:
    std::vector<Part> parts;
};

class WebRequest : public AsyncOperation {
public:
    WebRequest(uint64_t id, WebRequestData data) : id(id), data(std::move(data)) {}

    uint64_t Id() const { return id; }
    const std::string& Url() const { return data.url; }
    const std::string& Method() const { return data.method; }
    const WebRequestData& Data() const { return data; }

    // 0 until an answer came (and for answers that never reached a server).
    long ResponseCode() const { return status; }
    const std::string& Bytes() const { return bytes; }
    std::string_view Text() const { return bytes; }
    bool IsError() const { return IsDone() && !Error().empty(); }
    float DownloadProgress() const { return Progress(); }
    uint64_t DownloadedBytes() const { return downloaded; }

    // Stops the transfer; the request then ends with the error "Request aborted".
    void Abort();

private:
    friend class WebClient;
    uint64_t id;
    WebRequestData data;
    long status = 0;
    std::string bytes;
    uint64_t downloaded = 0;
    double deadline = 0;  // world real time
    WebClient* client = nullptr;
};

}  // namespace engine::web
