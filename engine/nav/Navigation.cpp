/*
 * Runs reachable-nodes searches on a background thread and hands the results back on the world's
 * side. A query puts a job in the worker's queue and posts a callback to the world; that callback
 * waits for the job, moves its nodes into the query and completes it. The queue and each job have
 * separate locks, so asking for more searches need not wait for a running one.
 */
#include "engine/nav/Navigation.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/World.h"

namespace engine {

std::vector<Vec3> NavQuery::WorldPositions() const {
    std::vector<Vec3> out;
    out.reserve(nodes.size());
    for (const NavNode& n : nodes) out.push_back(NavGraph::ToWorld(n.position));
    return out;
}

// Ten points with step 4 give indices 9, 5 and 1, matching the reserved (10 + 3) / 4 = 3. An empty
// input starts at -1 and yields nothing.
std::vector<Vec3> SampleFromLast(const std::vector<Vec3>& points, int step) {
    if (step < 1) step = 1;
    std::vector<Vec3> out;
    out.reserve((points.size() + size_t(step) - 1) / size_t(step));
    for (long i = long(points.size()) - 1; i >= 0; i -= step) out.push_back(points[size_t(i)]);
    return out;
}

// One thread serves every query of a world, one search after another.
struct Navigation::Worker {
    struct Job {
        std::shared_ptr<const NavGraph> graph;
        Vec3 start;
        int maxCost = 0;
        std::mutex mutex;
        std::condition_variable doneSignal;
        bool done = false;
        std::vector<NavNode> nodes;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> jobs;
    bool stopping = false;
    std::thread thread;

    void Run() {
        NavReachScratch scratch;  // the thread's own, kept from search to search
        for (;;) {
            std::shared_ptr<Job> job;
            {
                // This lock covers only taking the job; it is released before the search so new
                // jobs can be queued meanwhile.
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            std::vector<NavNode> nodes;
            job->graph->Reachable(job->start, job->maxCost, scratch, nodes);
            std::lock_guard lock(job->mutex);
            job->nodes = std::move(nodes);
            job->done = true;
            job->doneSignal.notify_all();
        }
    }

    // Queued jobs are dropped, but a search already running finishes before the join returns.
    void Stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            jobs.clear();
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }
};

Navigation::~Navigation() {
    if (worker) worker->Stop();
}

std::shared_ptr<NavQuery> Navigation::QueryReachable(const Vec3& start, int maxCost,
                                                      std::function<void(const NavQuery&)> onComplete) {
    auto query = std::make_shared<NavQuery>();
    // This query keeps its own hold on the graph, so a later SetGraph neither frees it nor changes
    // the answer.
    std::shared_ptr<const NavGraph> g = graph;
    // The search runs on the worker while this frame goes on (the graph never changes once built);
    // the next frame collects it, so the answer always arrives exactly one frame later.
    std::shared_ptr<Worker::Job> job;
    if (g) {
        job = std::make_shared<Worker::Job>();
        job->graph = g;
        job->start = start;
        job->maxCost = maxCost;
        if (!worker) {
            auto w = std::make_shared<Worker>();
            try {
                // The thread gets a raw pointer on purpose: an owning one would keep the worker
                // alive and defeat the expiry check in the posted callback. Stop joins the thread
                // before the worker is freed.
                w->thread = std::thread([raw = w.get()] { raw->Run(); });
                worker = std::move(w);
            } catch (const std::system_error&) {
                // no thread to be had: search when collecting
            }
        }
        if (worker) {
            std::lock_guard lock(worker->mutex);
            worker->jobs.push_back(job);
            worker->wake.notify_one();
        }
    }
    World* w = &world;
    std::weak_ptr<Worker> alive = worker;
    bool queued = job && worker;
    world.Post([w, g, job, queued, alive, query, start, maxCost, done = std::move(onComplete)] {
        std::string error;
        if (queued) {
            // Dropped jobs are never marked done, so waiting on one after the service has gone
            // would block forever.
            if (!alive.lock()) return;  // the service is gone
            std::unique_lock lock(job->mutex);
            // This blocks the frame if the search is still running; the predicate also covers a
            // search that finished before the wait began.
            job->doneSignal.wait(lock, [&] { return job->done; });
            query->nodes = std::move(job->nodes);
        } else if (g) {
            query->nodes = g->Reachable(start, maxCost);
        } else {
            error = "no navigation graph";
            w->GetLog().Error("Navigation: reachable-nodes query without a navigation graph");
        }
        query->Complete(error);
        if (done) done(*query);
    });
    return query;
}

void NavSurface::OnEnable() {
    if (graph) GetWorld().Service<Navigation>().SetGraph(graph);
}

void NavSurface::OnDisable() {
    // The graph is cleared only if it is still this surface's own. When another surface was
    // enabled first, its graph stays in place.
    if (Navigation* n = GetWorld().FindService<Navigation>(); n && graph && n->Graph() == graph) n->SetGraph(nullptr);
}

}  // namespace engine
