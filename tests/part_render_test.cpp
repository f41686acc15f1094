// SPDX-License-Identifier: GPL-3.0-or-later
// The part-by-part render against the streamed one: whoever makes the parts
// and in whatever order they come back, the file holds the same bytes, and
// no more parts are ever out than the window allows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "output/image_render.h"
#include "output/part_maker.h"

using namespace quarzblume;

namespace {

// Reads in binary, so the comparison is byte for byte. A file that cannot be opened gives an empty
// string, which is why the callers first assert that the render was done.
std::string Contents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Helpers that take a few parts at a time, make them, and hand them back
// last first; each part may also be made to fault.
class ReversingHelpers final : public PartHelpers {
public:
    // Keeps its own copy of the request, from which begin() later builds the maker.
    ReversingHelpers(const RenderRequest& request, std::int64_t inHand) : request_(request), inHand_(inHand) {}

    // The layout is known only once the render starts, so the maker is built here. This must run
    // before exchange(), which uses the maker unchecked.
    void begin(const PartLayout& layout) override { maker_.emplace(request_, layout); }
    // Takes parts until inHand_ are held, then makes the whole batch and returns it backwards: 4,
    // 5, 6 come back as 6, 5, 4. A batch that is not full stays in taken_ for the next call. The
    // result tells whether anything was taken or handed back.
    bool exchange(PartDeal& deal, std::vector<MadePart>& arrived) override
    {
        bool busy = false;
        // The size is tested before take(), so no part is drawn from the deal that could not be
        // held. Negative answers are the deal's signals, not parts, and end the loop.
        for (std::int64_t part; std::int64_t(taken_.size()) < inHand_ && (part = deal.take(false)) >= 0;) {
            taken_.push_back(part);
            mostAhead_ = std::max(mostAhead_, part);
            busy = true;
        }
        // A batch goes back once it is full, or once no more parts come.
        if (taken_.empty() || (std::int64_t(taken_.size()) < inHand_ && deal.take(false) != PartDeal::kNone))
            return busy;
        for (auto part = taken_.rbegin(); part != taken_.rend(); ++part) {
            // Starts as a part that failed with an overflow and has no data; the lines below turn
            // it into a made one if the scan succeeds.
            MadePart made{*part, false, FaultKind::Overflow, {}};
            std::vector<TColor> colours;
            // scan() gives a true value when it faults, hence the negation. Only a part scanned
            // without a fault is encoded.
            made.made = !maker_->scan(*part, colours, nullptr, nullptr);
            if (made.made) maker_->encode(*part, colours, made.data, encoder_);
            arrived.push_back(std::move(made));
        }
        taken_.clear();
        return true;
    }
    bool release() override { return true; }
    // The number of parts held at once is also the window reported to the render.
    std::int64_t window() const override { return inHand_; }
    // The helpers as a whole never fail; a fault travels only inside the MadePart it belongs to.
    std::optional<Outcome> failure() const override { return std::nullopt; }

    // Highest part number taken so far, or -1 if none was, which lets a test tell that the helpers
    // had work at all.
    std::int64_t mostAhead_ = -1;

private:
    RenderRequest request_;
    std::optional<PartMaker> maker_;
    PartEncoder encoder_;
    std::int64_t inHand_;
    // Parts taken but not yet made, in the order they were dealt; kept between calls of
    // exchange().
    std::vector<std::int64_t> taken_;
};

class PartRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps test programs running side by side out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("quarzblume-parts-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    // Tests in one process share the folder's name, so it has to go after each of them: the fault
    // test expects to find it empty.
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(PartRender, PartsMadeElsewhereAndReturnedOutOfOrderGiveTheFileOfOneProcess)
{
    RenderRequest request;
    request.plane = Plane::Dynamic(0.4L, 0.3L);
    request.view = {-2.0L, 2.0L, -1.5L, 1.5L};
    request.limit = 80;
    request.threads = 1;
    const struct {
        ImageFormat format;
        const char* extension;
        std::int32_t width, height;
    } cases[] = {
        {ImageFormat::Png, "png", 700, 1201},  // many parts of 320 rows, the last short
        {ImageFormat::Ppm, "ppm", 2100, 1000},
        {ImageFormat::Bmp, "bmp", 4100, 333},  // parts of 64 rows, bottom up
        {ImageFormat::Png, "png", 1, 5},
    };
    for (const auto& c : cases) {
        request.width = c.width;
        request.height = c.height;
        const std::string alone = (folder_ / (std::string("alone.") + c.extension)).string();
        const std::string parted = (folder_ / (std::string("parted.") + c.extension)).string();
        std::atomic<bool> cancel{false};
        std::atomic<std::int64_t> pixels{0};
        // The reference file is rendered without helpers and in parts of 97 rows: 1201 rows make
        // 12 such parts and a last one of 37. Equal files therefore show that neither the part
        // size nor the maker leaves a trace.
        RenderRequest odd = request;
        odd.partRows = 97;  // parts of another size: the same bytes
        ASSERT_TRUE(RenderImage(ImageJob(odd, c.format, alone), nullptr, cancel, pixels).done());

        const PartLayout layout = MakePartLayout(c.format, c.width, c.height);
        // With one part in hand the parts come back singly, in order; with three, each full batch
        // arrives reversed.
        for (std::int64_t inHand : {1, 3}) {
            ReversingHelpers helpers(request, inHand);
            // Clears the count left by the render before, so that the total below is this render's
            // own.
            pixels = 0;
            ASSERT_TRUE(RenderImage(ImageJob(request, c.format, parted), &helpers, cancel, pixels).done());
            EXPECT_EQ(Contents(parted), Contents(alone))
                << c.extension << " " << c.width << "x" << c.height << ", " << inHand << " parts in hand";
            EXPECT_EQ(pixels.load(), std::int64_t{c.width} * c.height) << "every pixel counted once";
            // With few parts the render may be over before the helpers get one, so their share is
            // checked only on longer layouts, such as 333 rows in parts of 64, which make 6.
            if (layout.count() > 4) {
                EXPECT_GE(helpers.mostAhead_, 0) << "the helpers made parts";
            }
        }
    }
}

// Every format is one row of its table: found by its name and by its
// extension in any case, and its file is its start, then its rows as the
// row says (packed, or deflated), then its end.
TEST_F(PartRender, EveryFormatIsOneRowFoundByItsNamesAndWrittenAsItSays)
{
    RenderRequest request;
    request.view = {-2.0L, 1.0L, -1.2L, 1.2L};
    request.limit = 60;
    request.width = 37;  // odd: a BMP row is padded
    request.height = 21;
    request.threads = 1;
    for (const StillFormat& row : StillFormats()) {
        std::string shouting = row.name;
        // The cast is needed because toupper() is undefined for negative values, and char may be
        // signed.
        for (char& c : shouting) c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(FormatNamed(row.name), row.format) << row.name;
        EXPECT_EQ(FormatOf("Bild." + shouting), row.format) << row.name;
        // Only the last extension counts, so a format name in the middle of a file name finds
        // nothing.
        EXPECT_EQ(FormatOf(std::string("Bild.") + row.name + ".txt"), std::nullopt) << row.name;
        EXPECT_STREQ(FormatName(row.format), row.name);
        EXPECT_NE(FormatNameList(".", " or ").find(std::string(".") + row.name), std::string::npos) << row.name;

        const std::string path = (folder_ / (std::string("row.") + row.name)).string();
        std::atomic<bool> cancel{false};
        std::atomic<std::int64_t> pixels{0};
        ASSERT_TRUE(RenderImage(ImageJob(request, row.format, path), nullptr, cancel, pixels).done()) << row.name;
        const std::string file = Contents(path);
        const std::vector<std::uint8_t> start =
            ImageStartBytes(row.format, request.width, request.height, ImageTexts(request, kRendererSoftware));
        // Must come first: the comparison below reads start.size() bytes from the file without
        // checking its length.
        ASSERT_GE(file.size(), start.size()) << row.name;
        EXPECT_TRUE(std::equal(start.begin(), start.end(), reinterpret_cast<const std::uint8_t*>(file.data())))
            << row.name << ": the file begins with its start";
        const std::size_t rows = std::size_t(request.height) * FileRowBytes(row.format, request.width);
        // A deflated size cannot be worked out beforehand, so it only has to stay below the packed
        // rows. For a raw format the sum must fit to the byte.
        if (row.deflated) {
            EXPECT_LT(file.size(), start.size() + rows) << row.name << ": flat colours deflate";
        } else {
            EXPECT_EQ(file.size(), start.size() + rows + ImageEndBytes(row.format, 1).size())
                << row.name << ": a raw format holds its packed rows";
        }
    }
}

// Follows one deal through its states. written() tells it the next part the file needs and how
// many bytes wait behind that one; take(false) answers at once, while take(true) may wait for
// room.
TEST(PartDeal, HandsOutPartsInOrderWhileTheWaitingBytesLeaveRoom)
{
    PartDeal deal(2, 9, 300, 100);  // parts 2 to 8; 300 bytes may wait, a part takes at most 100
    EXPECT_EQ(deal.take(false), 2);
    EXPECT_EQ(deal.take(false), 3);
    EXPECT_EQ(deal.take(false), 4) << "parts out and not yet come take no room";
    // 250 bytes wait and one more part may add 100, which would pass 300. With 200 waiting the sum
    // is exactly 300, which still fits; one byte more does not.
    deal.written(2, 250);  // parts 3 and 4 came, part 2 not yet
    EXPECT_FALSE(deal.hasRoom());
    EXPECT_EQ(deal.take(false), PartDeal::kLater) << "no room for one more part";
    deal.written(2, 200);
    EXPECT_TRUE(deal.hasRoom());
    EXPECT_FALSE(deal.hasRoom(1)) << "counting what came since";
    EXPECT_EQ(deal.take(false), 5);
    // 290 waiting bytes leave no room, yet part 6 must be dealt: the bytes behind it can only
    // leave once it has been written. Part 7 is not next and has to wait.
    deal.written(6, 290);
    EXPECT_EQ(deal.nextToWrite(), 6);
    EXPECT_EQ(deal.take(false), 6) << "the part next in the file is dealt without room";
    EXPECT_EQ(deal.take(false), PartDeal::kLater);
    deal.written(7, 0);
    EXPECT_EQ(deal.take(true), 7);
    EXPECT_EQ(deal.take(true), 8);
    EXPECT_EQ(deal.take(true), PartDeal::kNone) << "every part is out";

    // Room for 100 bytes, and 50 are waiting, so part 1 does not fit and take(true) has to wait.
    // Whether stop() comes before or after the thread starts waiting, the answer is kNone.
    PartDeal stopped(0, 100, 100, 100);
    EXPECT_EQ(stopped.take(false), 0);
    stopped.written(0, 50);
    std::thread waiter([&] { EXPECT_EQ(stopped.take(true), PartDeal::kNone) << "a stop wakes a waiting taker"; });
    stopped.stop();
    // The thread uses the deal by reference, so it must end before the deal is destroyed.
    waiter.join();
}

TEST_F(PartRender, AFaultInAPartMadeElsewhereLeavesNoFile)
{
    RenderRequest request;
    request.plane = Plane::Dynamic(0.0L, 0.0L);
    // 4e1233 squared is 1.6e2467, and squaring that gives about 2.6e4934, beyond the largest
    // 80-bit long double, about 1.2e4932. The top row lies at 0, so the first parts succeed and
    // the fault comes later in the image.
    request.view = {-2.0L, 2.0L, -4e1233L, 0.0L};  // the bottom rows overflow
    request.limit = 40;
    request.threads = 1;
    request.width = 2000;
    request.height = 3000;
    ReversingHelpers helpers(request, 2);
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> pixels{0};
    const std::string path = (folder_ / "fault.png").string();
    const Outcome outcome = RenderImage(ImageJob(request, ImageFormat::Png, path), &helpers, cancel, pixels);
    EXPECT_EQ(outcome.end, Outcome::End::Fault);
    EXPECT_EQ(outcome.fault, FaultKind::Overflow);
    // Looks at the whole folder, not just at the target path, so a leftover under another name
    // would be noticed too.
    EXPECT_TRUE(std::filesystem::is_empty(folder_)) << "nothing left behind";
}

}  // namespace
