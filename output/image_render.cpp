// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/image_render.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>

#include "output/backoff.h"
#include "output/recipe.h"
#include "output/safe_output.h"

namespace quarzblume {

namespace {

// The parts as they come (from this process and from helpers) written in
// order. Returns Done when every part is in the file.
Outcome WriteParts(const ImageJob& job, OrderedFile& file, const PartLayout& layout, PartDeal& deal,
                   LocalParts& local, PartHelpers* helpers, const std::atomic<bool>& cancel,
                   std::atomic<std::int64_t>& progress)
{
    std::map<std::int64_t, MadePart> waiting;  // come, until the one next in the file is there
    std::uint64_t waitingBytes = 0;
    std::vector<MadePart> arrived;
    Backoff backoff;
    while (file.parts() < layout.count()) {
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
        for (auto next = waiting.begin(); next != waiting.end() && next->first == file.parts();
             next = waiting.erase(next)) {
            if (!file.append(next->second.data)) return file.failed();
            waitingBytes -= next->second.data.bytes.size();
        }
        deal.written(file.parts(), waitingBytes);
        file.note();  // a stopped run loses at most about a second of work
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

// Everything after the parts: the end of the file, and its place.
Outcome Finish(OrderedFile& file, SafeOutput* output)
{
    if (!file.end()) return file.failed();
    Outcome outcome;
    if (output) output->commit(outcome);
    return outcome;
}

}  // namespace

std::vector<PngText> ImageTexts(const RenderRequest& request, const std::string& software,
                                const std::vector<PngText>& extra)
{
    std::vector<PngText> texts{{kSoftwareKeyword, software}, {kRecipeKeyword, RecipeText(request)}};
    texts.insert(texts.end(), extra.begin(), extra.end());
    return texts;
}

Outcome RenderImage(const ImageJob& job, PartHelpers* helpers, const std::atomic<bool>& cancel,
                    std::atomic<std::int64_t>& progress)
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

    std::unique_ptr<SafeOutput> output;
    if (job.path != "-") {
        Outcome refused;
        output = SafeOutput::Create(job.path, refused, job.resumeKey.empty() ? OutputKind::Fresh : OutputKind::Resumable);
        if (!output) return give(refused);
    }
    OrderedFile file(output.get(), plan.layout, ImageTexts(job.request, job.software, job.extraTexts),
                     output ? job.resumeKey : std::string(), job.notTaken);
    if (auto failed = file.begin(progress)) {
        if (file.resumes()) output->keep();  // taken up again from its note, or started over
        return give(*failed);
    }
    if (maker->faultAtOnce()) return give(Outcome::Faulted(*maker->faultAtOnce()));

    if (helpers) helpers->begin(plan.layout);
    PartDeal deal(file.parts(), plan.layout.count(), plan.need.held, plan.partBytes);
    Outcome outcome;
    {
        LocalParts local(*maker, [&] { return deal.take(true); }, [&] { deal.stop(); }, &progress);
        outcome = WriteParts(job, file, plan.layout, deal, local, helpers, cancel, progress);
    }
    const bool helpersReleased = !helpers || helpers->release();
    if (file.resumes() && outcome.end != Outcome::End::Fault) {
        file.note(true);  // what is written stays, taken up again from its note
        if (!outcome.done()) output->keep();
    }
    if (!outcome.done()) return outcome;
    if (!helpersReleased) {
        Outcome lost{Outcome::End::HelperLost};
        lost.path = job.path;
        return lost;
    }
    return Finish(file, output.get());
}

}  // namespace quarzblume
