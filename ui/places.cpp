// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/places.h"

#include <QStringList>

#include <algorithm>

namespace quarzblume {

// Compares, remembers and serialises what the window's two images show. The history is a deque
// with an index for the place shown; recording cuts off what lies ahead of it, and stepping moves
// the index alone. The state text has one line per image, one for the C view and one for the last
// image drawn, with blanks between words; its reader accepts a text as a whole or returns nothing.
bool DrawnImage::operator==(const DrawnImage& other) const
{
    // Settings are compared through the two member-pointer tables, so a field missing from both
    // would not affect equality.
    const auto same = [](const Farbeinstellungen& a, const Farbeinstellungen& b) {
        return std::all_of(std::begin(kThresholdFields), std::end(kThresholdFields),
                           [&](auto field) { return a.*field == b.*field; }) &&
               std::all_of(std::begin(kColourFields), std::end(kColourFields),
                           [&](auto field) { return a.*field == b.*field; });
    };
    // The view and limit are compared as texts, not numbers: "0.5" and "0.50" differ.
    return view == other.view && limit == other.limit && kind == other.kind && same(settings, other.settings);
}

bool Place::operator==(const Place& other) const
{
    return mandel == other.mandel && julia == other.julia && cFrom == other.cFrom && juliaLast == other.juliaLast;
}

void PlaceHistory::record(const Place& place)
{
    // With five places and at_ 2, indices 3 and 4 go and the new place lands at 3. An empty deque
    // must skip this, as at_ + 1 would lie past its end.
    if (!places_.empty()) places_.erase(places_.begin() + std::ptrdiff_t(at_) + 1, places_.end());
    places_.push_back(place);
    if (places_.size() > kMost) places_.pop_front();
    // Set after the trimming, because pop_front shifts the indices down by one.
    at_ = places_.size() - 1;
}

void PlaceHistory::completeNewest(const Place& place)
{
    // After a step back, or with no place yet, there is no newest place on show to replace, so the
    // place is recorded as a new one.
    if (!showsNewest()) return record(place);
    places_.back() = place;
}

std::optional<Place> PlaceHistory::back()
{
    if (places_.empty() || at_ == 0) return std::nullopt;
    return places_[--at_];
}

std::optional<Place> PlaceHistory::forward()
{
    // Adding to at_ instead of subtracting from size() also covers the empty history, where size()
    // - 1 would wrap around.
    if (at_ + 1 >= places_.size()) return std::nullopt;
    return places_[++at_];
}

QString NeutralText(const QString& text, QChar separator)
{
    QString neutral = text;
    return neutral.replace(separator, QLatin1Char('.'));
}

QString LocalText(const QString& neutral, QChar separator)
{
    QString local = neutral;
    return local.replace(QLatin1Char('.'), separator);
}

namespace {

// The state's words: blanks and percent signs escaped, so that a field's
// text (which may hold blanks) stays one word; an empty text is "%".
QString Word(const QString& text)
{
    if (text.isEmpty()) return QStringLiteral("%");
    QString word = text;
    // Percent signs go first; otherwise the one in a fresh "%20" would be escaped again to
    // "%2520". Since each becomes "%25", a lone "%" can stand for the empty text.
    return word.replace(QLatin1Char('%'), QStringLiteral("%25")).replace(QLatin1Char(' '), QStringLiteral("%20"));
}

QString Unword(const QString& word)
{
    if (word == QLatin1String("%")) return {};
    QString text = word;
    // The reverse order of Word: "%2520" must come back as "%20", but undoing "%25" first would
    // turn it into a blank.
    return text.replace(QStringLiteral("%20"), QStringLiteral(" ")).replace(QStringLiteral("%25"), QStringLiteral("%"));
}

// One image: "name kind limit links rechts unten oben thresholds... colours...".
QString ImageLine(const char* name, const DrawnImage& image)
{
    QStringList words{QString::fromLatin1(name), QString::number(image.kind), Word(image.limit)};
    for (const QString& edge : image.view) words << Word(edge);
    for (std::int32_t Farbeinstellungen::*field : kThresholdFields) words << QString::number(image.settings.*field);
    for (TColor Farbeinstellungen::*field : kColourFields)
        words << QStringLiteral("%1").arg(image.settings.*field, 8, 16, QLatin1Char('0'));
    return words.join(QLatin1Char(' '));
}

std::optional<DrawnImage> ImageOf(const QStringList& words)
{
    // Name, kind and limit, four edges, four thresholds, six colours: 17 words, which keeps the
    // indices below in range.
    if (words.size() != 1 + 2 + 4 + 4 + 6) return std::nullopt;
    DrawnImage image;
    bool ok = false;
    const int kind = words[1].toInt(&ok);
    if (!ok || !IsKind(kind)) return std::nullopt;
    image.kind = static_cast<Funktionstyp>(kind);
    image.limit = Unword(words[2]);
    for (int i = 0; i < 4; ++i) image.view[i] = Unword(words[3 + i]);
    for (int i = 0; i < 4; ++i) {
        image.settings.*kThresholdFields[i] = words[7 + i].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    for (int i = 0; i < 6; ++i) {
        image.settings.*kColourFields[i] = words[11 + i].toUInt(&ok, 16);
        // ImageLine pads colours to eight hexadecimal digits, so another length marks a text it
        // did not write.
        if (!ok || words[11 + i].size() != 8) return std::nullopt;
    }
    return image;
}

constexpr char kFirstLine[] = "quarzblume window 1";

}  // namespace

QString WindowStateText(const Place& place)
{
    QStringList lines{QString::fromLatin1(kFirstLine)};
    if (place.mandel) lines << ImageLine("mandel", *place.mandel);
    if (place.julia) lines << ImageLine("julia", *place.julia);
    QStringList from{QStringLiteral("c-from")};
    for (const QString& edge : place.cFrom) from << Word(edge);
    lines << from.join(QLatin1Char(' '));
    lines << (place.juliaLast ? QStringLiteral("last julia") : QStringLiteral("last mandel"));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::optional<Place> WindowStateOf(const QString& text)
{
    // WindowStateText ends with a line break, so a text cut off before it is rejected here.
    if (!text.endsWith(QLatin1Char('\n'))) return std::nullopt;
    const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.front() != QLatin1String(kFirstLine)) return std::nullopt;
    Place place;
    bool from = false, last = false;
    for (const QString& line : lines.mid(1)) {
        const QStringList words = line.split(QLatin1Char(' '));
        // The assignment is part of the test: a second "mandel" line, or one ImageOf cannot read,
        // falls through to the final return and rejects the whole text.
        if (words.front() == QLatin1String("mandel") && !place.mandel && (place.mandel = ImageOf(words))) continue;
        if (words.front() == QLatin1String("julia") && !place.julia && (place.julia = ImageOf(words))) continue;
        if (words.front() == QLatin1String("c-from") && words.size() == 5 && !from) {
            for (int i = 0; i < 4; ++i) place.cFrom[i] = Unword(words[1 + i]);
            from = true;
            continue;
        }
        if (line == QLatin1String("last julia") || line == QLatin1String("last mandel")) {
            place.juliaLast = line.endsWith(QLatin1String("julia"));
            last = true;
            continue;
        }
        return std::nullopt;
    }
    // The lines may come in any order, so completeness is checked at the end; one image is enough.
    if (!from || !last || (!place.mandel && !place.julia)) return std::nullopt;
    return place;
}

}  // namespace quarzblume
