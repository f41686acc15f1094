// SPDX-License-Identifier: GPL-3.0-or-later
// The MPI renderer's deal of parts on a simulated clock: a trace of an
// image's parts (quarzblume-render --trace-parts) replayed on N ranks of T
// threads each, through the very deal the renderer runs (PartDeal,
// HelperLedger, PartsHeld in output/part_deal.h), with a model of the rest:
//   - each host's cores are shared by the threads that run on it (a part's
//     scan uses T, its encoding 1, on as many encoding threads as a rank
//     has), so ranks that outnumber the cores slow each other as they do on
//     a real machine;
//   - a message takes the latency plus its bytes over the sender's link
//     bandwidth, then its bytes through rank 0's intake;
//   - rank 0's one talking thread takes each message in turn (a fixed cost
//     each), appends the parts next in file order at the disk's bandwidth,
//     and only then deals again, as WriteParts does;
//   - a thread that found nothing to do naps as Backoff does, so a message
//     to it waits half its nap on average.
// It prints the makespan, the efficiency (the parts' CPU time, scans and
// encodings, over the ranks' threads times the makespan), rank 0's memory at its peak (the
// plan's fixed share plus the parts it held) and the ranks' idle shares.
// --split K asks what if: each part cut into K parts of a K-th of its rows,
// cost and bytes (which the renderer cannot do, since a part is whole PNG
// strips).
//   quarzblume_mpi_sim TRACE [--ranks N[,N...]] [--threads T] [--ranks-per-host R] [--cores C]
//                      [--latency S] [--bandwidth B] [--intake B] [--disk B] [--handle S] [--split K]
//                      [--name CASE]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <queue>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "output/backoff.h"
#include "output/local_parts.h"
#include "output/memory_plan.h"
#include "output/part_deal.h"
#include "output/part_trace.h"

using namespace quarzblume;

namespace {

struct Model {
    int threads = 1;           // a rank's scan threads
    int ranksPerHost = 1;
    int cores = 0;             // a host's cores; 0: threads x ranks per host
    double latency = 50e-6;    // seconds a message
    double bandwidth = 1.25e9; // bytes a second out of each rank
    double intake = 1.25e9;    // bytes a second into rank 0
    double disk = 500e6;       // bytes a second onto rank 0's disk
    double handle = 5e-6;      // rank 0's time for a message
};

struct Result {
    double makespan = 0;
    double work = 0;  // the parts' CPU seconds: scans and encodings
    double efficiency = 0;
    double rank0Bytes = 0;    // at its peak
    double plannedBytes = 0;  // as its memory plan has it
    std::vector<double> idle;  // each rank's share of the makespan without a part to scan
};

// The nap a thread takes after idling for idle seconds (Backoff's
// doubling naps), in seconds.
double NapAfter(double idle)
{
    Backoff backoff;
    double slept = 0, nap = 0;
    do {
        nap = double(backoff.next().count()) * 1e-6;
        slept += nap;
    } while (slept < idle && nap < double(Backoff::kLongest.count()) * 1e-6);
    return nap;
}

// Rank 0's memory plan, as the renderer makes it on threads for helpers
// that may hold helperWindow parts.
MemoryPlan PlanOf(const PartLayout& layout, std::int64_t helperWindow, int threads)
{
    RenderRequest request;
    request.width = layout.width;
    request.height = layout.height;
    request.threads = threads;
    return PlanMemory(request, layout.format, PartsHeld(helperWindow), UINT64_MAX, layout.partRows);
}

class Simulation {
public:
    Simulation(const PartTrace& trace, int ranks, const Model& model)
        : trace_(trace), model_(model), ranks_(ranks), ledger_(ranks),
          plan_(PlanOf(trace.layout, ledger_.window(), model.threads)), deal_(0, trace.layout.count(), plan_.need.held, plan_.partBytes), rank_(std::size_t(ranks)),
          hosts_(std::size_t((ranks + model.ranksPerHost - 1) / model.ranksPerHost))
    {
        cores_ = model.cores > 0 ? model.cores : model.threads * model.ranksPerHost;
        for (Rank& rank : rank_) rank.buffers = encoders_ + 1;
    }

    Result run()
    {
        for (int r = 1; r < ranks_; ++r)
            at(model_.latency, [this, r] {  // once the layout has come
                for (int ask = 0; ask < HelperLedger::kAsksAhead; ++ask) sendToRank0(r, -1, 0);
            });
        startScan(0);
        while (!events_.empty() && !finished_) {
            const Event event = events_.top();
            events_.pop();
            now_ = event.time;
            event.run();
        }
        Result result;
        result.makespan = now_;
        for (const PartCost& part : trace_.parts) result.work += part.scanSeconds * trace_.threads + part.encodeSeconds;
        result.efficiency = result.work / (double(ranks_) * model_.threads * now_);
        // Rank 0's memory: the plan's share for everything but the parts it
        // holds, and the parts it held at the most.
        result.rank0Bytes = double(plan_.need.total() - plan_.need.held) + peakHeld_;
        result.plannedBytes = double(plan_.need.total());
        for (const Rank& rank : rank_) result.idle.push_back(std::max(0.0, 1 - rank.scanning / now_));
        return result;
    }

private:
    struct Event {
        double time;
        long order;  // among events at the same time, first come first
        std::function<void()> run;
        bool operator<(const Event& other) const
        {
            return time != other.time ? time > other.time : order > other.order;
        }
    };
    // A thread's work on a host: CPU seconds left, at most width cores.
    struct Job {
        double left;
        int width;
        std::function<void()> done;
    };
    struct Host {
        std::vector<Job> jobs;
        double since = 0;  // when the jobs' progress was last brought up to date
        long generation = 0;
    };
    struct Rank {
        std::deque<std::int64_t> assigned;  // helpers: parts handed to it, not yet scanned
        bool scanBusy = false;
        int buffers = 0;  // colour buffers free: one for the scan and one an encoding thread
        std::deque<std::pair<std::int64_t, std::int64_t>> toEncode;  // parts scanned, with their order
        int encoding = 0;                                        // encoding threads at work
        std::int64_t scanned = 0, out = 0;                       // parts scanned; parts out, in that order
        std::map<std::int64_t, std::int64_t> encoded;            // by order, until those before are out
        double linkFree = 0;
        bool sendHeld = false;            // its part waits at rank 0's door for room
        std::deque<std::int64_t> outbox;  // parts made, to send after that one
        double scanning = 0;  // seconds spent scanning
        bool windowFull = false;  // rank 0: its scan waits for the window to move
    };

    void at(double time, std::function<void()> run) { events_.push({time, order_++, std::move(run)}); }

    // Brings host h's jobs up to now, then schedules the first to finish.
    void reshare(std::size_t h)
    {
        Host& host = hosts_[h];
        // Each job's share of a core: all it asks for, unless the jobs ask
        // for more cores than the host has.
        const auto shareOf = [&] {
            double widths = 0;
            for (const Job& job : host.jobs) widths += job.width;
            return widths > cores_ ? double(cores_) / widths : 1.0;
        };
        const double share = shareOf();
        for (Job& job : host.jobs) job.left -= (now_ - host.since) * job.width * share;
        host.since = now_;
        ++host.generation;
        if (host.jobs.empty()) return;
        const double newShare = shareOf();
        std::size_t first = 0;
        double soonest = 1e300;
        for (std::size_t j = 0; j < host.jobs.size(); ++j) {
            const double finish = std::max(0.0, host.jobs[j].left) / (host.jobs[j].width * newShare);
            if (finish < soonest) soonest = finish, first = j;
        }
        const long generation = host.generation;
        at(now_ + soonest, [this, h, first, generation] {
            Host& host = hosts_[h];
            if (host.generation != generation) return;  // the jobs changed since
            reshare(h);  // progress up to now, this one done
            Job job = std::move(host.jobs[first]);
            host.jobs.erase(host.jobs.begin() + std::ptrdiff_t(first));
            reshare(h);
            job.done();
        });
    }
    void startJob(int rank, double work, int width, std::function<void()> done)
    {
        const std::size_t h = std::size_t(rank / model_.ranksPerHost);
        reshare(h);
        hosts_[h].jobs.push_back({work, width, std::move(done)});
        reshare(h);
    }

    // The next part for rank's scan thread: rank 0 takes from the deal
    // (waiting while the window is full), a helper what was handed to it.
    void startScan(int r)
    {
        Rank& rank = rank_[std::size_t(r)];
        if (rank.scanBusy || rank.buffers == 0) return;
        std::int64_t part = -1;
        if (r == 0) {
            part = deal_.take(false);
            rank.windowFull = part == PartDeal::kLater;
            if (part < 0) return;
        } else {
            if (rank.assigned.empty()) return;
            part = rank.assigned.front();
            rank.assigned.pop_front();
        }
        rank.scanBusy = true;
        --rank.buffers;
        const double work = trace_.parts[std::size_t(part)].scanSeconds * trace_.threads;
        const double began = now_;
        startJob(r, work, model_.threads, [this, r, part, began] {
            Rank& rank = rank_[std::size_t(r)];
            rank.scanBusy = false;
            rank.scanning += now_ - began;
            rank.toEncode.push_back({part, rank.scanned++});
            startEncode(r);
            startScan(r);
        });
    }

    void startEncode(int r)
    {
        Rank& rank = rank_[std::size_t(r)];
        if (rank.encoding == encoders_ || rank.toEncode.empty()) return;
        const auto [part, order] = rank.toEncode.front();
        rank.toEncode.pop_front();
        ++rank.encoding;
        startJob(r, trace_.parts[std::size_t(part)].encodeSeconds, 1, [this, r, part, order] {
            Rank& rank = rank_[std::size_t(r)];
            --rank.encoding;
            ++rank.buffers;
            // Out in the order scanned, as LocalParts gives them.
            rank.encoded[order] = part;
            for (auto first = rank.encoded.begin(); first != rank.encoded.end() && first->first == rank.out;
                 first = rank.encoded.erase(first), ++rank.out)
                madePart(r, first->second);
            startEncode(r);
            startScan(r);
        });
    }

    void madePart(int r, std::int64_t part)
    {
        Rank& rank = rank_[std::size_t(r)];
        if (r == 0)
            arrive(0, part);
        else if (rank.sendHeld || !rank.outbox.empty())
            rank.outbox.push_back(part);
        else
            sendToRank0(r, part, trace_.parts[std::size_t(part)].fileBytes);
    }

    // A message from helper r: an ask (part -1) or a part made.
    void sendToRank0(int r, std::int64_t part, std::uint64_t bytes)
    {
        Rank& rank = rank_[std::size_t(r)];
        rank.linkFree = std::max(now_, rank.linkFree) + double(bytes) / model_.bandwidth;
        at(rank.linkFree + model_.latency, [this, r, part, bytes] {
            intakeFree_ = std::max(now_, intakeFree_) + double(bytes) / model_.intake;
            at(intakeFree_, [this, r, part] { arrive(r, part); });
        });
    }

    // A message reaches rank 0. A part is taken in when the deal leaves room
    // for it, or when it is the next in the file; else it waits with its
    // sender, which sends nothing more meanwhile.
    void arrive(int r, std::int64_t part)
    {
        if (r != 0 && part >= 0 && !deal_.hasRoom(std::uint64_t(held_ - toldHeld_)) && part != deal_.nextToWrite()) {
            rank_[std::size_t(r)].sendHeld = true;
            door_.push_back({r, part});
            return;
        }
        takeIn(r, part);
    }

    // Rank 0's talking thread takes the message in its turn.
    void takeIn(int r, std::int64_t part)
    {
        const double idle = now_ - talkFree_;
        const double wake = idle > 0 && r != 0 ? NapAfter(idle) / 2 : 0;
        talkFree_ = std::max(now_ + wake, talkFree_) + model_.handle;
        if (part >= 0) {
            held_ += double(trace_.parts[std::size_t(part)].fileBytes);
            peakHeld_ = std::max(peakHeld_, held_);
        }
        if (r != 0 && part >= 0) {
            Rank& rank = rank_[std::size_t(r)];
            rank.sendHeld = false;
            if (!rank.outbox.empty()) {
                const std::int64_t next = rank.outbox.front();
                rank.outbox.pop_front();
                sendToRank0(r, next, trace_.parts[std::size_t(next)].fileBytes);
            }
        }
        at(talkFree_, [this, r, part] {
            if (r != 0) ledger_.asked(r);
            if (part >= 0) waiting_.insert(part);
            // Whatever is next in the file goes into it, then the deal goes on.
            while (!waiting_.empty() && *waiting_.begin() == written_) {
                const double bytes = double(trace_.parts[std::size_t(written_)].fileBytes);
                talkFree_ = std::max(now_, talkFree_) + bytes / model_.disk;
                held_ -= bytes;
                waiting_.erase(waiting_.begin());
                ++written_;
            }
            at(talkFree_, [this, done = written_] { deal(done); });
        });
    }

    void deal(std::int64_t writtenUpTo)
    {
        deal_.written(writtenUpTo, std::uint64_t(held_));
        toldHeld_ = held_;
        if (writtenUpTo == trace_.layout.count()) {
            finished_ = true;
            return;
        }
        // Parts at the door that may come in now.
        std::vector<std::pair<int, std::int64_t>> door;
        door.swap(door_);
        for (const auto& [r, part] : door) arrive(r, part);
        ledger_.hand(
            deal_,
            [this](int r, std::int64_t part) {
                at(now_ + model_.latency + wakeOf(r), [this, r, part] {
                    rank_[std::size_t(r)].assigned.push_back(part);
                    startScan(r);
                });
            },
            [](int) {});  // a helper told that no part is left stops asking
        if (rank_[0].windowFull) startScan(0);
    }

    // A helper polls for what rank 0 sends, napping while it has nothing.
    double wakeOf(int r)
    {
        const Rank& rank = rank_[std::size_t(r)];
        const bool busy = rank.scanBusy || rank.encoding > 0 || !rank.assigned.empty();
        return busy ? 0 : NapAfter(0) / 2;
    }

    const PartTrace& trace_;
    Model model_;
    int ranks_;
    int cores_ = 1;
    int encoders_ = EncodeThreads(model_.threads);  // a rank's encoding threads, as LocalParts has them
    HelperLedger ledger_;
    MemoryPlan plan_;
    PartDeal deal_;
    std::vector<Rank> rank_;
    std::vector<Host> hosts_;
    std::priority_queue<Event> events_;
    long order_ = 0;
    double now_ = 0;
    double talkFree_ = 0;
    double intakeFree_ = 0;
    std::set<std::int64_t> waiting_;
    std::int64_t written_ = 0;  // parts in the file (or on their way to the disk)
    bool finished_ = false;     // every part is on the disk
    double held_ = 0, peakHeld_ = 0;
    double toldHeld_ = 0;  // held_ as the deal was last told it
    std::vector<std::pair<int, std::int64_t>> door_;  // parts waiting at rank 0 for room
};

// The trace with each part cut into split parts of equal shares.
PartTrace Split(const PartTrace& trace, int split)
{
    PartTrace cut = trace;
    if (split <= 1) return cut;
    cut.layout.partRows = std::max(1, trace.layout.partRows / split);
    cut.layout.height = std::int32_t(std::int64_t(trace.parts.size()) * split * cut.layout.partRows);
    cut.parts.clear();
    for (const PartCost& part : trace.parts)
        for (int piece = 0; piece < split; ++piece)
            cut.parts.push_back({std::int64_t(cut.parts.size()), cut.layout.partRows, part.scanSeconds / split,
                                 part.encodeSeconds / split, part.rawBytes / std::uint64_t(split),
                                 part.fileBytes / std::uint64_t(split)});
    return cut;
}

double Number(const char* text, const char* option)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value > 0)) {
        std::fprintf(stderr, "quarzblume_mpi_sim: %s takes a positive number, not '%s'\n", option, text);
        std::exit(2);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv)
{
    Model model;
    std::vector<int> rankCounts{1, 2, 3};
    std::string tracePath, name;
    int split = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option.rfind("--", 0) != 0) {
            tracePath = option;
            continue;
        }
        if (i + 1 == argc) {
            std::fprintf(stderr, "quarzblume_mpi_sim: %s needs a value\n", option.c_str());
            return 2;
        }
        const char* value = argv[++i];
        if (option == "--ranks") {
            rankCounts.clear();
            for (const char* at = value; *at;) {
                rankCounts.push_back(int(Number(std::string(at, std::strcspn(at, ",")).c_str(), "--ranks")));
                at += std::strcspn(at, ",");
                if (*at == ',') ++at;
            }
        } else if (option == "--threads") model.threads = int(Number(value, "--threads"));
        else if (option == "--ranks-per-host") model.ranksPerHost = int(Number(value, "--ranks-per-host"));
        else if (option == "--cores") model.cores = int(Number(value, "--cores"));
        else if (option == "--latency") model.latency = Number(value, "--latency");
        else if (option == "--bandwidth") model.bandwidth = Number(value, "--bandwidth");
        else if (option == "--intake") model.intake = Number(value, "--intake");
        else if (option == "--disk") model.disk = Number(value, "--disk");
        else if (option == "--handle") model.handle = Number(value, "--handle");
        else if (option == "--split") split = int(Number(value, "--split"));
        else if (option == "--name") name = value;
        else {
            std::fprintf(stderr, "quarzblume_mpi_sim: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    std::ifstream file(tracePath);
    std::string why = "cannot be opened";
    const auto read = file ? ReadPartTrace(file, why) : std::nullopt;
    if (!read) {
        std::fprintf(stderr, "quarzblume_mpi_sim: %s: %s\n", tracePath.c_str(), why.c_str());
        return 2;
    }
    const std::optional<PartTrace> trace = Split(*read, split);
    if (split > 1) std::printf("what if each part were cut in %d:\n", split);
    std::printf("%s: %dx%d %s, %lld parts of %d rows; ranks of %d threads, %d a host of %d cores\n",
                tracePath.c_str(), trace->layout.width, trace->layout.height, FormatName(trace->layout.format),
                static_cast<long long>(trace->layout.count()), trace->layout.partRows, model.threads,
                model.ranksPerHost, model.cores > 0 ? model.cores : model.threads * model.ranksPerHost);
    std::printf("%6s %12s %11s %18s %24s\n", "ranks", "makespan s", "efficiency", "rank 0 MiB (plan)",
                "idle share min/med/max");
    std::vector<std::string> lines;
    for (int ranks : rankCounts) {
        Simulation simulation(*trace, ranks, model);
        Result result = simulation.run();
        std::vector<double> idle = result.idle;
        std::sort(idle.begin(), idle.end());
        const double mib = result.rank0Bytes / double(1 << 20);
        std::printf("%6d %12.3f %10.1f%% %9.1f (%6.0f) %8.2f %6.2f %6.2f\n", ranks, result.makespan,
                    100 * result.efficiency, mib, result.plannedBytes / double(1 << 20), idle.front(),
                    idle[idle.size() / 2], idle.back());
        if (!name.empty()) {
            char line[200];
            std::snprintf(line, sizeof line, "%s ranks=%d efficiency=%.3f rank0-memory=%.1f", name.c_str(), ranks,
                          result.efficiency, mib);
            lines.push_back(line);
        }
    }
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    return 0;
}
