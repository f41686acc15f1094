// SPDX-License-Identifier: GPL-3.0-or-later
// The places the window has shown: what each image drew, as the texts its
// render read, so that a place comes back exactly; the way back and forth
// through them (Alt+Left, Alt+Right); and a place as text, the window's
// state inside a PNG it saves.
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <deque>
#include <optional>

#include "engine/kinds.h"
#include "engine/types.h"

namespace quarzblume {

// What one image shows: the texts its render read (the view's four edges
// and the limit), with a full stop as their decimal separator whatever the
// locale, the function kind, and the colour settings it was drawn with.
struct DrawnImage {
    std::array<QString, 4> view;  // links, rechts, unten, oben
    QString limit;
    Funktionstyp kind = Grad2;
    Farbeinstellungen settings;

    bool operator==(const DrawnImage&) const;
};

// What both images show (either may be missing before its first render),
// the small image's view the large image's C was the centre of, and which
// image was drawn last.
struct Place {
    std::optional<DrawnImage> mandel;
    std::optional<DrawnImage> julia;
    std::array<QString, 4> cFrom;
    bool juliaLast = false;

    bool operator==(const Place&) const;
};

// The places in the order they were drawn, and the one shown now.
class PlaceHistory {
public:
    // At least this many places are kept; the oldest go first.
    static constexpr std::size_t kMost = 4096;

    // A new place: the ones ahead of the place shown (after a step back)
    // are dropped, as a browser drops them.
    void record(const Place& place);
    // The place shown, which must be the newest, becomes place: a step that
    // completes the one before it (a JuliaStart of the centre a Start has
    // just drawn), so that one step back undoes both.
    void completeNewest(const Place& place);
    bool showsNewest() const { return !places_.empty() && at_ + 1 == places_.size(); }
    // The place before (after) the one shown, which it becomes; nothing at
    // either end.
    std::optional<Place> back();
    std::optional<Place> forward();
    std::size_t size() const { return places_.size(); }
    std::size_t at() const { return at_; }
    const std::deque<Place>& places() const { return places_; }

private:
    std::deque<Place> places_;  // the oldest leave at the front
    std::size_t at_ = 0;  // the place shown, when there is one
};

// A number text with a full stop as its separator, and back with separator.
QString NeutralText(const QString& text, QChar separator);
QString LocalText(const QString& neutral, QChar separator);

// The window's state as the text a saved PNG carries, and back: nothing
// for a text that is not one (damaged, or of another kind).
QString WindowStateText(const Place& place);
std::optional<Place> WindowStateOf(const QString& text);

}  // namespace quarzblume
