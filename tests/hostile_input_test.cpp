// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever is typed into a numeric field, the command that reads it either
// renders or fails with the exact conversion message, keeps running, and
// has stored exactly the fields before the failing one.
#include "tests/window_fixture.h"
#include "ui/number_text.h"

using namespace quarzblume;

namespace {

// Types difficult texts and extreme numbers into the window's fields, presses its buttons and
// keys, and checks the error messages, the stored values and the picture. Each text in the table
// carries what it counts as, a real, an integer, both or neither, and the tests derive the
// expected outcome from that and from the kind of field. The window reads its fields in order, so
// a failing field divides those already stored from those that keep their old value. The last
// tests use numbers that convert but lie at the ends of their range.
struct Hostile {
    QString text;
    bool real;  // reads as a real under a decimal comma
    // Hexadecimal counts here, with $ or 0x in front, as long as it fits: $FF is an integer,
    // $FFFFFFFFF with its 36 bits is not.
    bool integer;
};

std::vector<Hostile> HostileTexts()
{
    // Some of the results are easy to get wrong: a lone comma is a real, 1E-4950 is accepted
    // though 1E4933 is refused, and blanks around a number are allowed while a tab is not.
    return {
        {"", false, false},
        {"   ", false, false},
        {"+", false, false},
        {"-", false, false},
        {",", true, false},
        {".", false, false},
        {"1,5,5", false, false},
        {"1,5.5", false, false},
        {"1E4933", false, false},
        {"-1E99999", false, false},
        {"1E-4950", true, false},
        {"$FF", false, true},
        {"0x1F", false, true},
        {"$FFFFFFFFF", false, false},
        {"0x" + QString(40, 'F'), false, false},
        {"NaN", false, false},
        {"INF", false, false},
        {QString::fromUtf8("١٢"), false, false},
        {QString::fromUtf8("１"), false, false},
        {QString(100000, '7'), false, false},  // the field keeps its first 32767 characters
        {"\t1", false, false},
        {QString("1") + QChar(1), false, false},
        {"7", true, true},
        {" -0,25 ", true, false},
    };
}

using HostileInput = WindowTest;

TEST_F(HostileInput, StartStoresTheFieldsBeforeTheFailingOne)
{
    const char* fields[] = {"linksEdit", "rechtsEdit", "untenEdit", "obenEdit", "itermaxEdit"};
    // The limit of 50 differs from the 100 of the start-up state, so a limit stored by mistake
    // would show.
    const QString fresh[] = {"-1", "2", "-1,25", "1,25", "50"};
    for (int k = 0; k < 5; ++k) {
        for (const Hostile& h : HostileTexts()) {
            window->AnfangswerteBitBtnClick(nullptr);  // back to the start-up state
            dialogs.errors.clear();
            // The view and the picture are taken after the reset and before the click; they are
            // what a failed start must leave in place.
            const Ausschnitt before = window->mandelAusschnitt();
            const QImage image = bild();
            for (int i = 0; i < 5; ++i) setText(fields[i], fresh[i]);
            setText(fields[k], h.text);
            click("Start");
            // Only the fifth field, the limit, is read as an integer. So $FF passes there and
            // fails in the four edges, while a lone comma does the opposite.
            const bool valid = k == 4 ? h.integer : h.real;
            const auto label = [&] { return std::string(fields[k]) + " <- " + h.text.left(20).toStdString(); };
            if (valid) {
                // A text that converts may still lead to a floating-point error in the
                // calculation. A conversion message begins with a quotation mark, so it would not
                // pass for one.
                EXPECT_TRUE(dialogs.errors.isEmpty() || dialogs.errors.last().startsWith("Gleitkomma")) << label();
            } else {
                // The field can hold less than was typed, as with the 100000 sevens, and the
                // message quotes what it holds.
                const QString held = text(fields[k]);  // the whole text as the field holds it
                const QString message = k == 4 ? "'" + held + "' ist kein gültiger Integerwert"
                                               : "'" + held + "' ist kein gültiger Gleitkommawert";
                ASSERT_EQ(dialogs.errors, QStringList{message}) << label();
                const long double stored[] = {window->mandelAusschnitt().links, window->mandelAusschnitt().rechts,
                                              window->mandelAusschnitt().unten, window->mandelAusschnitt().oben};
                const long double old[] = {before.links, before.rechts, before.unten, before.oben};
                // With the third field failing, k is 2: the left and right edges have the new
                // values -1 and 2, and the lower and upper edges keep the old ones. With k at 4
                // all four edges are new.
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(stored[i], i < k ? TextToReal(fresh[i], ',') : old[i]) << label() << " field " << i;
                // The limit is read last, so it stays at 100 whichever field fails, and the
                // picture is not touched either.
                EXPECT_EQ(window->itermax(), 100) << label();
                EXPECT_EQ(bild(), image) << label();
            }
        }
    }
}

TEST_F(HostileInput, JuliaStartOverwritesCAndStopsAtTheFailingField)
{
    const char* fields[] = {"j_linksEdit", "j_rechtsEdit", "j_untenEdit", "j_obenEdit", "j_itermaxEdit"};
    for (int k = 0; k < 5; ++k) {
        for (const Hostile& h : HostileTexts()) {
            // Every round starts with a valid view from -1 to 1 and a limit of 30, so the one text
            // put in afterwards is the only possible cause of a conversion error.
            for (const char* field : fields) setText(field, "1");
            setText("j_linksEdit", "-1");
            setText("j_untenEdit", "-1");
            setText("j_itermaxEdit", "30");
            setText(fields[k], h.text);
            setText("Cr_Edit", h.text);  // never read: replaced by the centre first
            dialogs.errors.clear();
            // Read before the click, so that the expected message quotes the field as it stood
            // when the command began.
            const QString held = text(fields[k]);
            click("JuliaStart");
            EXPECT_EQ(text("Cr_Edit"), "0,5");
            const bool valid = k == 4 ? h.integer : h.real;
            if (!valid) {
                const QString kind = k == 4 ? "Integerwert" : "Gleitkommawert";
                EXPECT_EQ(dialogs.errors, QStringList{"'" + held + "' ist kein gültiger " + kind})
                    << fields[k] << " <- " << h.text.left(20).toStdString();
            }
        }
    }
}

TEST_F(HostileInput, ASpinStepReplacesAnyTextWithANumber)
{
    for (const char* field : {"HoehenlinienEdit", "Bereich1Edit", "Bereich2Edit", "Bereich3Edit"}) {
        for (const Hostile& h : HostileTexts()) {
            setText(field, h.text);
            const QString held = text(field);
            QTest::keyClick(control(field), Qt::Key_Up);
            // Either the step wrote its new position, or (a number at the top
            // end, such as $FF) nothing moved and the text stays.
            bool ok = false;
            // This reads decimal digits only, so an untouched $FF does not pass as a new position.
            // It is accepted by the other branch, where TextToInt gives 255, which is beyond the
            // top end of 100.
            const int shown = text(field).toInt(&ok);
            EXPECT_TRUE((ok && shown >= 0 && shown <= 100) || (text(field) == held && TextToInt(held) >= 100))
                << field << " <- " << h.text.left(20).toStdString();
        }
    }
    EXPECT_TRUE(dialogs.errors.isEmpty());
    const Farbeinstellungen& s = window->farbeinstellungen();
    // The settings behind the fields must stay within 0 to 100 as well, not only the text on show.
    for (int stored : {s.hoehenlinien, s.bereich1, s.bereich2, s.bereich3}) EXPECT_TRUE(stored >= 0 && stored <= 100);
}

using ExtremeValues = WindowTest;

TEST_F(ExtremeValues, LimitsOfOneZeroAndBelowDrawBlack)
{
    QImage black(160, 120, QImage::Format_RGB32);
    black.fill(Qt::black);
    // The last value is the smallest 32-bit integer, where negating or subtracting one would
    // overflow.
    for (const char* limit : {"1", "0", "-5", "-2147483648"}) {
        setText("itermaxEdit", limit);
        click("Start");
        EXPECT_EQ(bild(), black) << limit;
    }
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(ExtremeValues, TheLargestLimitOnAViewThatEscapesAtOnce)
{
    setText("linksEdit", "10");
    setText("rechtsEdit", "20");
    setText("untenEdit", "10");
    setText("obenEdit", "20");
    // This is the largest 32-bit integer. The view lies far outside the set, so no point uses up
    // the limit and the test ends quickly.
    setText("itermaxEdit", "2147483647");
    click("Start");
    QImage odd(160, 120, QImage::Format_RGB32);
    odd.fill(QColor(160, 160, 164));  // every point escapes at step 1: an odd contour
    EXPECT_EQ(bild(), odd);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(ExtremeValues, AZeroWidthViewRendersOneRealPart)
{
    setText("linksEdit", "-0,5");
    setText("rechtsEdit", "-0,5");
    click("Start");
    EXPECT_TRUE(dialogs.errors.isEmpty());
    const QImage image = bild();
    // With both edges at -0.5 the step from column to column is zero, so each pixel must equal the
    // first one of its row; rows may differ.
    for (int y = 0; y < 120; ++y)
        for (int x = 1; x < 160; ++x) ASSERT_EQ(image.pixel(x, y), image.pixel(0, y));
}

TEST_F(ExtremeValues, EdgesNearTheRangeGiveTheOverflowBox)
{
    setText("linksEdit", "-1E4932");
    setText("rechtsEdit", "1E4932");
    click("Start");
    // Each edge can be stored, but the width of 2E4932 is beyond the extended range, so the error
    // comes from the calculation and not from reading the fields.
    EXPECT_EQ(dialogs.errors, QStringList{"Gleitkommaüberlauf"});
    EXPECT_EQ(bild(), startUpMandel()) << "no pixel before the steps";
    // The zoom through such a stored view reports the overflow too.
    QTest::mouseClick(control("Bild"), Qt::LeftButton, {}, QPoint(40, 30));
    // The second message comes from the click into the picture, so the window kept working after
    // the first.
    EXPECT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(dialogs.errors.last(), "Gleitkommaüberlauf");
}

}  // namespace
