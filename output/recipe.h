// SPDX-License-Identifier: GPL-3.0-or-later
// The recipe of an image: the options of the renderer's command line that
// decide its pixels (the plane or C, the kind, the view, the limit, the
// size, the thresholds and the colours), read and written here, below every
// program that reads or writes them. Every real is written with enough
// digits to give back the exact 80-bit value, with a decimal point whatever
// the locale; the text never goes through a shell when it is read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/picture.h"
#include "output/option_parser.h"
#include "output/png_texts.h"
#include "output/render_request.h"

namespace quarzblume {

// A colour of the window's list by name (a system colour as the window
// shows it with the default palette), or #RRGGBB.
std::optional<TColor> ReadColour(const std::string& text);

// The shortest text that reads back as exactly value (at most 21
// significant digits), with a decimal point whatever the locale.
std::string ExactReal(Coordinate value);
// A plain colour by its list name, or #RRGGBB.
std::string ColourWord(TColor colour);
// One word for a POSIX shell: as it is when it holds only harmless
// characters, else in single quotes.
std::string ShellWord(const std::string& word);

// What a recipe's options say, before the defaults that depend on the
// plane (the view, the limit and the size of either start-up image) apply.
struct RecipeFields {
    Plane plane;
    Funktionstyp kind = Grad2;
    std::optional<Ausschnitt> view;
    std::optional<std::int32_t> limit;
    std::optional<std::pair<std::int32_t, std::int32_t>> size;
    Farbeinstellungen settings;
    std::int32_t antialias = 1;
    // The words --view and --julia were given as, kept for the deep road.
    std::optional<std::array<std::string, 4>> viewTexts;
    std::optional<std::array<std::string, 2>> juliaTexts;
    std::optional<Precision> precision;  // --precision
    std::optional<std::array<std::string, 2>> centre;  // --centre
    std::optional<std::string> width;                   // --width

    // The picture, with the plane's start-up values where nothing was said.
    Picture picture() const;
    // Its view and C as texts: as given, else its 80-bit values' own.
    DeepTexts texts() const;
    // The picture and its anti-aliasing, and the road it takes: the one
    // chosen, else the deep road where the 80-bit one would be blocky
    // (NeedsDeepRoad).
    RenderRequest request() const;
};

// --centre and --width into the view's edges (for the size asked, or the
// plane's start-up size), as if given by --view; why not, when they cannot
// be, or only one of them is given.
Refusal SettleCentre(RecipeFields& fields);

// Why an image of width x height cannot be anti-aliased k times: its
// samples would have a side of more than 2^31 - 1. Nothing when it can.
Refusal AntialiasRefusal(std::int32_t k, std::int32_t width, std::int32_t height);

// Reads the options of a recipe from args, nothing else; why not, when it
// cannot.
Refusal ReadRecipe(const std::vector<std::string>& args, RecipeFields& fields);

// A recipe as text, read: at most kMostRecipeBytes of printable ASCII,
// words split at blanks, nothing but the recipe's options, and its size
// named. Why not, when it cannot be read. The bound leaves room for a deep
// view's texts: four edges and C of the deepest view's 4,900 digits each.
inline constexpr std::size_t kMostRecipeBytes = 65536;
Refusal ReadRecipeText(const std::string& text, RecipeFields& fields);

// Why the recipe of a PNG file cannot be taken up.
enum class RecipeProblem {
    None,
    Unreadable,         // the file cannot be read (error says why)
    NotRegular,         // a folder, a FIFO or a device
    NotPng,             // it is no PNG
    Damaged,            // a chunk before its image data is cut short or fails its checksum
    TooMuchBeforeData,  // its chunks before the image data pass kMostPngBytesBeforeData
    NoRecipe,    // it carries no recipe (not made by this program)
    Malformed,   // its recipe does not read (refusal says why)
    OtherSize,   // its recipe is for another size than the image
};

struct FileRecipe {
    RecipeProblem problem = RecipeProblem::None;
    int error = 0;
    std::string refusal;
    RecipeFields fields;
    PngFacts facts;  // the file's header and texts
};

// The recipe inside the PNG file at path, checked against the file.
FileRecipe ReadRecipeOf(const std::string& path);

// The place picture shows: "--view L R U O", and " --julia CR CI" for the
// dynamic plane; as words, and as text.
std::vector<std::string> PlaceWords(const Picture& picture);
// A deep place's words: its view and C as their texts.
std::vector<std::string> DeepPlaceWords(const DeepTexts& texts, bool julia);
std::string PlaceText(const Picture& picture);
// The recipe of request as options ("--kind 1 --julia ... --view ...
// --colours ...", and "--antialias K" where K is more than 1), each
// option as its row spells it: as words (without the place when withPlace
// is false, for a film whose path file names the places), as text, and as
// the command that renders it into output with program.
std::vector<std::string> RecipeWords(const RenderRequest& request, bool withPlace = true);
std::string RecipeText(const RenderRequest& request);
std::string RecipeCommand(const std::string& program, const RenderRequest& request, const std::string& output);

}  // namespace quarzblume
