// SPDX-License-Identifier: GPL-3.0-or-later
// Parts of one image made on many ranks over MPI (the messages are
// mpi_protocol.h's). Rank 0 writes the file (image_render.h) and makes
// parts too; every other rank asks rank 0 for parts, makes them as one
// process does (local_parts.h) and sends them back compressed. No rank
// spins while it waits: each polls for messages and naps between polls
// (backoff.h), so ranks that share cores leave them to the work.
#pragma once

#include <mpi.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "output/image_render.h"
#include "tools/render_options.h"

namespace quarzblume {

// What went over the wire, counted for the closing report.
struct SentBytes {
    std::uint64_t bytes = 0;
    std::uint64_t parts = 0;
};

// Rank 0's view of the other ranks.
class MpiPartHelpers final : public PartHelpers {
public:
    MpiPartHelpers(MPI_Comm comm, const std::atomic<bool>& interrupted);
    ~MpiPartHelpers() override;  // releases the ranks if no one did

    void begin(const PartLayout& layout) override;
    bool exchange(PartDeal& deal, std::vector<MadePart>& arrived) override;
    bool release() override;
    std::int64_t window() const override { return ledger_.window(); }
    std::optional<Outcome> failure() const override { return failure_; }
    // How many parts were left with their ranks for a while, for want of room.
    std::uint64_t heldBack() const { return heldBack_; }

private:
    // Takes in what the ranks sent, parts only as far as deal leaves room
    // (all of it without a deal). True when anything came.
    bool receiveAll(std::vector<MadePart>& arrived, const PartDeal* deal);
    bool receiveFrom(int source, const PartDeal* deal, std::vector<MadePart>& arrived, std::uint64_t& more);
    bool mayTakeIn(int source, const PartDeal& deal, std::uint64_t more) const;
    // Takes in one message; the bytes of the part it held.
    std::uint64_t receive(int source, int tag, int size, std::vector<MadePart>& arrived);

    MPI_Comm comm_;
    const std::atomic<bool>& interrupted_;
    int ranks_ = 1;
    HelperLedger ledger_;
    std::unordered_map<std::int64_t, int> owner_;  // the rank making each part out
    bool blocked_ = false;                         // a part was left with its sender for want of room
    std::vector<bool> heldFrom_;                   // each rank's part now left with it
    std::uint64_t heldBack_ = 0;
    std::vector<bool> gone_;                       // said goodbye
    bool released_ = false;
    std::optional<Outcome> failure_;  // the first rank that could not go on
};

// A rank other than 0: makes the parts rank 0 hands it until told to stop.
// Returns 0, or 128 + the signal when interrupted. A rank that cannot make
// its parts (too little memory) tells rank 0 why, and returns 1 once rank 0
// has given the image up.
int ServeParts(MPI_Comm comm, const RenderOptions& options, const std::atomic<bool>& interrupted, SentBytes& sent);

// Waits for request without spinning; false when interrupted first.
bool WaitQuietly(MPI_Request& request, const std::atomic<bool>& interrupted);
// Waits, without spinning, until a message from source with tag can be
// received, and says what it is in status; false when interrupted first.
bool ProbeQuietly(MPI_Comm comm, int source, int tag, MPI_Status& status, const std::atomic<bool>& interrupted);

}  // namespace quarzblume
