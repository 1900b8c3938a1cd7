#pragma once
// Progress of something that finishes on a later frame (a scene load, a download, ...).
#include <functional>
#include <string>
#include <vector>

namespace engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    float Progress() const { return progress; }
    bool IsDone() const { return done; }
    const std::string& Error() const { return error; }
    bool allowSceneActivation = true;

    // Runs when the operation completes (at once when it already has).
    void OnCompleted(std::function<void()> fn) {
        if (done) fn();
        else completed.push_back(std::move(fn));
    }
    void SetProgress(float p) { progress = p; }
    void Complete(std::string errorText = {}) {
        if (done) return;
        error = std::move(errorText);
        progress = 1.0f;
        done = true;
        auto fns = std::move(completed);
        for (auto& f : fns) f();
    }

private:
    float progress = 0;
    bool done = false;
    std::string error;
    std::vector<std::function<void()>> completed;
};

}  // namespace engine
