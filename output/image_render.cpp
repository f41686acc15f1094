// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/image_render.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

#include "output/backoff.h"
#include "output/local_parts.h"
#include "output/ordered_file.h"
#include "output/part_maker.h"
#include "output/part_sink.h"
#include "output/recipe.h"
#include "output/safe_output.h"

namespace quarzblume {

namespace {

// The parts as they come (from this process and from helpers) put into the
// sink in order. Returns Done when every part is in.
Outcome WriteParts(const ImageJob& job, PartSink& sink, const PartLayout& layout, PartDeal& deal, LocalParts& local,
                   PartHelpers* helpers, const std::atomic<bool>& cancel, std::atomic<std::int64_t>& progress)
{
    std::map<std::int64_t, MadePart> waiting;  // come, until the one next in the file is there
    std::uint64_t waitingBytes = 0;
    std::vector<MadePart> arrived;
    Backoff backoff;
    while (sink.parts() < layout.count()) {
        if (cancel.load()) return Outcome::Cancel();
        arrived.clear();
        bool busy = helpers && helpers->exchange(deal, arrived);
        for (const MadePart& part : arrived)
            if (part.made) progress += layout.pixels(part.part);
        local.collect(arrived);
        if (auto failed = local.failure()) return *failed;
        if (helpers)
            if (auto failed = helpers->failure()) return *failed;
        for (MadePart& part : arrived) {
            busy = true;
            if (!part.made) return Outcome::Faulted(part.fault);
            if (job.partMade) job.partMade(layout, part);
            waitingBytes += part.data.bytes.size();
            waiting.emplace(part.part, std::move(part));
        }
        // Whatever is next in the file goes into it.
        for (auto next = waiting.begin(); next != waiting.end() && next->first == sink.parts();
             next = waiting.erase(next)) {
            if (!sink.append(next->second.data)) return sink.failed();
            waitingBytes -= next->second.data.bytes.size();
        }
        deal.written(sink.parts(), waitingBytes);
        sink.note();  // a stopped run loses at most about a second of work
        if (busy) {
            backoff.reset();
            continue;
        }
        // Nothing came: sleep a little (longer while it stays so) rather
        // than spin, or until this process's own part is made.
        local.wait(backoff.next());
    }
    return {};
}

// An image's own file: a safe output (or standard output) written by the
// ordered writer, kept to resume where the job asks.
class StillFile : public PartSink {
public:
    StillFile(const ImageJob& job, const PartLayout& layout, std::unique_ptr<SafeOutput> output)
        : output_(std::move(output)),
          file_(output_.get(), layout, ImageTexts(job.request, job.software, job.extraTexts),
                output_ ? job.resumeKey : std::string(), job.notTaken)
    {
    }

    std::optional<Outcome> begin(std::atomic<std::int64_t>& progress) override
    {
        auto failed = file_.begin(progress);
        if (failed && file_.resumes()) output_->keep();  // taken up again from its note, or started over
        return failed;
    }
    std::int64_t parts() const override { return file_.parts(); }
    bool append(const EncodedPart& part) override { return file_.append(part); }
    void note() override { file_.note(); }
    Outcome failed() const override { return file_.failed(); }
    void stopped(const Outcome& outcome) override
    {
        if (!file_.resumes() || outcome.end == Outcome::End::Fault) return;
        file_.note(true);  // what is written stays, taken up again from its note
        if (!outcome.done()) output_->keep();
    }
    // Everything after the parts: the end of the file, and its place.
    Outcome finish() override
    {
        if (!file_.end()) return file_.failed();
        Outcome outcome;
        if (output_) output_->commit(outcome);
        return outcome;
    }

private:
    std::unique_ptr<SafeOutput> output_;
    OrderedFile file_;
};

}  // namespace

std::vector<PngText> ImageTexts(const RenderRequest& request, const std::string& software,
                                const std::vector<PngText>& extra)
{
    std::vector<PngText> texts{{kSoftwareKeyword, software}, {kRecipeKeyword, RecipeText(request)}};
    texts.insert(texts.end(), extra.begin(), extra.end());
    return texts;
}

Outcome RenderImageInto(const ImageJob& job, const OpenPartSink& open, PartHelpers* helpers,
                        const std::atomic<bool>& cancel, std::atomic<std::int64_t>& progress)
{
    const auto give = [&](Outcome outcome) {
        if (helpers) helpers->release();
        return outcome;
    };
    const std::int64_t held = PartsHeld(helpers ? helpers->window() : 0);
    const MemoryPlan plan = PlanMemory(job.request, job.format, held, AvailableMemory());
    if (!plan.fits()) {
        Outcome refused{Outcome::End::NoMemory};
        refused.memory = plan.need;
        return give(refused);
    }
    std::optional<PartMaker> maker;
    try {
        maker.emplace(Planned(job.request, plan), plan.layout);
    } catch (const std::bad_alloc&) {
        return give(Outcome{Outcome::End::NoMemory});
    }

    Outcome refused;
    const std::unique_ptr<PartSink> sink = open(plan.layout, refused);
    if (!sink) return give(refused);
    if (auto failed = sink->begin(progress)) return give(*failed);
    if (maker->faultAtOnce()) return give(Outcome::Faulted(*maker->faultAtOnce()));

    if (helpers) helpers->begin(plan.layout);
    PartDeal deal(sink->parts(), plan.layout.count(), plan.need.held, plan.partBytes);
    Outcome outcome;
    {
        LocalParts local(*maker, [&] { return deal.take(true); }, [&] { deal.stop(); }, &progress);
        outcome = WriteParts(job, *sink, plan.layout, deal, local, helpers, cancel, progress);
    }
    const bool helpersReleased = !helpers || helpers->release();
    sink->stopped(outcome);
    if (!outcome.done()) return outcome;
    if (!helpersReleased) {
        Outcome lost{Outcome::End::HelperLost};
        lost.path = job.path;
        return lost;
    }
    return sink->finish();
}

Outcome RenderImage(const ImageJob& job, PartHelpers* helpers, const std::atomic<bool>& cancel,
                    std::atomic<std::int64_t>& progress)
{
    const auto open = [&job](const PartLayout& layout, Outcome& refused) -> std::unique_ptr<PartSink> {
        std::unique_ptr<SafeOutput> output;
        if (job.path != "-") {
            output = SafeOutput::Create(job.path, refused,
                                        job.resumeKey.empty() ? OutputKind::Fresh : OutputKind::Resumable);
            if (!output) return nullptr;
        }
        return std::make_unique<StillFile>(job, layout, std::move(output));
    };
    return RenderImageInto(job, open, helpers, cancel, progress);
}

}  // namespace quarzblume
