// SPDX-License-Identifier: GPL-3.0-or-later
// The rows of the command line: each takes as many words as the usage
// shows it with, no name is in two rows, and a writer cannot give an option
// another count of values than its row names.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/command_options.h"

using namespace quarzblume;

namespace {

// Words that some option takes as each of its values; every row accepts
// one of them repeated as often as it has values.
const std::vector<std::string> kCandidateWords = {"1", "0.5", "3x2", "clRed", "png", "1-2", "file.png", "deep"};

// Whether row reads count copies of word followed by one more word, and
// then how many words it took.
template <typename Target>
std::optional<std::size_t> WordsTaken(const OptionRow<Target>& row, const std::string& word, std::size_t count)
{
    std::vector<std::string> args(count, word);
    args.push_back("next.png");
    ArgumentReader reader(args);
    Target target{};
    if (row.read(reader, std::string(row.shape.name), target)) return std::nullopt;
    return reader.position();
}

template <typename Target>
void ExpectEachRowTakesItsShapesWords(std::span<const OptionRow<Target>> rows)
{
    for (const OptionRow<Target>& row : rows) {
        const std::size_t count = row.shape.valueCount();
        bool accepted = false;
        for (const std::string& word : kCandidateWords)
            if (const auto taken = WordsTaken(row, word, count)) {
                accepted = true;
                EXPECT_EQ(*taken, count) << row.shape.name << " " << word;
            }
        EXPECT_TRUE(accepted) << row.shape.name << " takes none of the candidate words";
        if (count == 0) continue;
        // One word short: refused, without reading past the end.
        std::vector<std::string> shortArgs(count - 1, "1");
        ArgumentReader reader(shortArgs);
        Target target{};
        EXPECT_TRUE(row.read(reader, std::string(row.shape.name), target)) << row.shape.name;
    }
}

TEST(CommandOptions, EachRowTakesAsManyWordsAsItsUsageShows)
{
    ExpectEachRowTakesItsShapesWords(RecipeOptions());
    ExpectEachRowTakesItsShapesWords(RendererOptions());
}

TEST(CommandOptions, NoNameIsInTwoRows)
{
    std::set<std::string_view> names{kEndOfOptions.name};
    std::size_t rows = 1;
    for (const auto& row : RecipeOptions()) names.insert(row.shape.name), ++rows;
    for (const auto& row : RendererOptions()) names.insert(row.shape.name), ++rows;
    EXPECT_EQ(names.size(), rows);
}

TEST(CommandOptions, AnOptionIsWrittenWithTheValuesItsRowNames)
{
    struct Case {
        OptionShape shape;
        std::size_t count;
    };
    for (const Case& c : {Case{kViewOption, 4}, Case{kSizeOption, 1}, Case{kColoursOption, 6}, Case{kResumeOption, 0},
                          Case{OptionShape{"--x", "  A  B "}, 2}})
        EXPECT_EQ(c.shape.valueCount(), c.count) << c.shape.name;
    EXPECT_EQ(OptionWords(kJuliaOption, {"0.25", "-1"}), (std::vector<std::string>{"--julia", "0.25", "-1"}));
    EXPECT_EQ(JoinedWords(OptionWords(kSizeOption, {"3x2"})), "--size 3x2");
    EXPECT_EQ(Spelled(kFilmOption), "--film N");
    EXPECT_EQ(Spelled(kQuietOption), "--quiet");
    EXPECT_THROW(OptionWords(kViewOption, {"1", "2"}), std::logic_error);
    EXPECT_THROW(OptionWords(kQuietOption, {"1"}), std::logic_error);
}

}  // namespace
