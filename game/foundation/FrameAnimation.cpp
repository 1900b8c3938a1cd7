/*
 * Plays a list of sprites on a sprite renderer as a chain of one-shot delays. Play loads or takes
 * the list, shows the first frame and schedules a Step; each Step that shows a frame schedules the
 * next. The pending task id is the shared state: Stop cancels it, and 0 means that nothing is
 * playing. The chain ends in Finish when a run that does not loop has passed its last frame.
 */
#include "game/foundation/FrameAnimation.h"

#include "engine/Engine.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {

bool AllDigits(const std::string& s) {
    // The unsigned char parameter matters: isdigit is undefined for negative values, which a plain
    // char can hold.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Digit names compare by value (leading zeros and length ignored), others after them by name.
bool NumericLess(const engine::Sprite* a, const engine::Sprite* b) {
    bool da = AllDigits(a->name), db = AllDigits(b->name);
    // Exactly one of the two is a number here, and a goes first if it is that one.
    if (da != db) return da;
    if (!da) return a->name < b->name;
    // For a name of zeros only, find_first_not_of gives npos; the min turns that into the name's
    // size, so the rest is empty and sorts before every other number.
    std::string x = a->name.substr(std::min(a->name.find_first_not_of('0'), a->name.size()));
    std::string y = b->name.substr(std::min(b->name.find_first_not_of('0'), b->name.size()));
    // Without leading zeros the longer number is the larger: "007" becomes "7" and comes before
    // "10". Nothing is converted to an integer, so long names cannot overflow.
    if (x.size() != y.size()) return x.size() < y.size();
    return x < y;
}

}  // namespace

void FrameAnimation::SortSprites(std::vector<const engine::Sprite*>& sprites) {
    // Null entries go first, because the name test and both orderings read through the pointers.
    std::erase(sprites, nullptr);
    if (sprites.empty()) return;
    if (AllDigits(sprites.front()->name))
        std::stable_sort(sprites.begin(), sprites.end(), NumericLess);
    else
        std::stable_sort(sprites.begin(), sprites.end(),
                         [](const engine::Sprite* a, const engine::Sprite* b) { return a->name < b->name; });
}

FrameAnimation* FrameAnimation::PlayAnimation(engine::GameObject* go, const std::string& path, int startIndex,
                                              int endIndex, float delay, bool isLoop,
                                              std::function<void()> onComplete) {
    if (!go || !go->IsAlive()) return nullptr;
    FrameAnimation* a = go->GetComponent<FrameAnimation>();
    // A component already there is reused; settings that are not parameters here, such as isPaused
    // and ignoreTimeScale, keep their values.
    if (!a) a = go->AddComponent<FrameAnimation>();
    a->pathToListSprites = path;
    a->startIndex = startIndex;
    a->endIndex = endIndex;
    a->delay = delay;
    a->isLoop = isLoop;
    a->onComplete = std::move(onComplete);
    a->Play();
    return a;
}

FrameAnimation* FrameAnimation::PlayAnimation(engine::GameObject* go, std::vector<const engine::Sprite*> sprites,
                                              int startIndex, int endIndex, float delay, bool isLoop,
                                              std::function<void()> onComplete) {
    if (!go || !go->IsAlive()) return nullptr;
    FrameAnimation* a = go->GetComponent<FrameAnimation>();
    if (!a) a = go->AddComponent<FrameAnimation>();
    // A path left from an earlier call would make Play load that folder over the given list.
    a->pathToListSprites.clear();
    a->listSprites = std::move(sprites);
    a->startIndex = startIndex;
    a->endIndex = endIndex;
    a->delay = delay;
    a->isLoop = isLoop;
    a->onComplete = std::move(onComplete);
    a->Play();
    return a;
}

void FrameAnimation::OnEnable() {
    // Runs at each enabling, so the animation restarts from its first frame every time.
    if (playOnAwake) Play();
}

void FrameAnimation::Play() {
    if (!spriteRenderer) spriteRenderer = GetComponent<engine::SpriteRenderer>();
    imageComponent = spriteRenderer;
    // Cancels the earlier chain; otherwise two chains would advance the same index.
    Stop();
    std::string path = Trim(pathToListSprites);
    // A blank path keeps the list already stored, in its given order.
    if (!path.empty()) {
        listSprites = GetWorld().GetResources().LoadAllSprites(path);
        SortSprites(listSprites);
    }
    std::erase(listSprites, nullptr);
    if (listSprites.empty()) {
        // Nothing to show: a missing folder must not leave a renderer pointing nowhere.
        GetWorld().GetLog().Warning("FrameAnimation: no sprites to play on " + GetGameObject().Name());
        return;
    }
    if (!spriteRenderer) return;
    index = startIndex;
    // A range starts on its own first frame, not on the list's.
    Show(startIndex >= 0 && startIndex < int(listSprites.size()) ? startIndex : 0);
    // With startIndex 3, frame 3 is already on show and the next Step shows frame 4.
    index = startIndex + 1;
    Schedule();
}

void FrameAnimation::Stop() {
    if (pending) CancelDelay(pending);
    pending = 0;
}

void FrameAnimation::Schedule() {
    pending = Delay(delay, [this] {
        // Cleared before Step, which may schedule anew and store a fresh id, or end and leave
        // IsPlaying false.
        pending = 0;
        Step();
    }, ignoreTimeScale);
}

void FrameAnimation::Show(int i) {
    if (engine::SpriteRenderer* r = spriteRenderer.Get()) r->sprite = listSprites[size_t(i)];
}

void FrameAnimation::Finish() {
    // With a target set, the object is destroyed and onComplete is not called.
    if (engine::GameObject* target = destroyObjectWhenComplete.Get()) {
        GetWorld().Destroy(target);
        return;
    }
    if (onComplete) {
        // The callback may start a new animation on this component and so replace onComplete; the
        // copy keeps the running function alive.
        auto cb = onComplete;
        cb();
    }
}

void FrameAnimation::Step() {
    if (isPaused) {
        Schedule();
        return;
    }
    if (!spriteRenderer) return;
    int count = int(listSprites.size());
    if (count == 0) return;
    bool whole = startIndex < 0;
    int first = whole ? 0 : startIndex;
    // With 10 sprites and startIndex 2, an endIndex of 5 plays 2 to 5, while -1 or 20 plays 2 to
    // 9.
    int last = (whole || endIndex < 0) ? count - 1 : std::min(endIndex, count - 1);
    // A start beyond the end shows nothing more and ends the chain without Finish.
    if (first > last) return;
    if (index < first) index = first;
    // This is reached one delay after the last frame was shown, so that frame gets its full time
    // before the end or the next round.
    if (index > last) {
        if (!isLoop) {
            Finish();
            return;
        }
        index = first;
    }
    Show(index);
    ++index;
    Schedule();
}

}  // namespace game
