// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_texts.h"

#include <QStringList>

namespace quarzblume {

// Builds the two German help messages, each as a list of paragraphs joined with line feeds, so
// that a paragraph can be edited or moved without touching its neighbours. Both functions return a
// fresh string and share no state. The texts quote starting values that WindowLayout sets, such as
// itermax=40 from j_itermaxEdit and itermax=100 from itermaxEdit; a change there has to be
// repeated here.
QString FirstHelpText()
{
    // The empty QString() is a line of its own: join puts a line feed on either side of it, which
    // shows as a blank line between usage and theory. Twelve entries give eleven line feeds and
    // none at the end. The formula subtracts C, as do the spoken texts of Bild and Bild2, and the
    // test of the critical point depends on that sign: c = 2 gives 0, -2, 2, 2 and stays bounded,
    // c = -1 gives 0, 1, 2, 5, 26 and escapes.
    return QStringList{
        QStringLiteral("Jeder Punkt eines Ausschnitts des Mandelbrot-Bildes hat seine eigene Juliamenge; das "
                       "große Bild übernimmt seine Einstellungen vom kleinen Bild und dessen Daten. "
                       "--> JuliaStart anklicken!"),
        QStringLiteral("Das Programm zeichnet die Juliamenge für den Mittelpunkt des aktiven Ausschnitts des "
                       "kleinen Bildes."),
        QStringLiteral("Mit der Zoomfunktion (der MITTELPUNKT des Bildes wird zum Startwert der Juliamenge), der "
                       "Iterationstiefe und der Wahl der Farben kann man sich seine Lieblings-Juliamenge gestalten."),
        QString(),
        QStringLiteral("Fraktale Geometrie: Formen zwischen Ordnung und Chaos."),
        QStringLiteral("Die Theorie der Juliamengen entstand um 1918. Erst spätere Arbeiten und der Einsatz von "
                       "Computern machten sie allgemein bekannt, denn nun konnte man sie sehen."),
        QStringLiteral("Eine Juliamenge besteht aus den Punkten X der komplexen Ebene, für die die Iteration "
                       "X(n+1)=X(n)^2-C nicht gegen unendlich strebt. Anders als bei der Iteration für die "
                       "Mandelbrotmenge sind die Punkte des Bildschirms die Startwerte X der Iteration, nicht der "
                       "Ursprung, und C ist ein fester Punkt, der die Juliamenge kennzeichnet. Der Computer "
                       "entscheidet nach zum Beispiel itermax=40 Iterationen (der Voreinstellung des großen "
                       "Bildes), ob die Folge über alle Grenzen wächst."),
        QStringLiteral("Unter den unendlich vielen Juliamengen gibt es ein einfaches Ordnungsprinzip:"),
        QStringLiteral("(1.) Die Juliamenge ist ein einziges Stück (zusammenhängend), wenn C aus dem schwarzen "
                       "Bereich der Mandelbrotmenge gewählt wurde."),
        QStringLiteral("(2.) Die Juliamenge ist eine Wolke aus unendlich vielen Punkten, die sich mit steigender "
                       "Iterationszahl langsam auflöst, wenn C außerhalb der Mandelbrotmenge gewählt wurde; "
                       "besonders reizvolle Formen entstehen für Punkte aus dem Übergangsbereich."),
        QStringLiteral("Ob die Juliamenge zusammenhängend ist, verrät schon der kritische Punkt 0: Das Bild ist ein "
                       "Stück, wenn die Folge 0 -> -c -> c^2-c  -> (c^2-c)^2-c  -> usw. nicht gegen unendlich "
                       "strebt."),
        QStringLiteral("Viel Freude beim Ausprobieren wünscht das Quarzblume-Projekt, Dezember 2026."),
    }.join(QLatin1Char('\n'));
}

QString SecondHelpText()
{
    // The examples follow from the starting percentages in WindowLayout. With itermax=100, band 2
    // starts at 15 steps and band 1 at 20, so a point that needs 18 falls in band 2, whose
    // ColorBox2 starts as clRed. The contour lines end at 5 percent, which is 5 steps, hence "one
    // to five". Adjacent literals merge into one paragraph, so the space at the end of each piece
    // has to stay.
    return QStringList{
        QStringLiteral("Ein Punkt, der sich nach itermax Iterationen (Voreinstellung für das kleine Bild: "
                       "itermax=100) nicht entscheidend vom Ursprung entfernt hat, gilt als Gefangener, wird "
                       "schwarz markiert und gehört zur Mandelbrotmenge."),
        QStringLiteral("Punkte, die erst spät, kurz vor itermax, als divergent erkannt werden, lassen sich in den "
                       "ÜBERGANGSBEREICHEN abgestuft farbig hervorheben. Ein Punkt, der 18 Iterationen braucht, "
                       "um sich als fliehend zu erkennen zu geben, wird mit den Voreinstellungen im "
                       "Übergangsbereich2 rot markiert."),
        QStringLiteral("Die HÖHENLINIEN (oder Äquipotenziallinien) markieren Gebiete gleicher Iterationstiefe; "
                       "sie werden hier zweifarbig gezeichnet und sammeln alle Punkte, die mit den "
                       "Voreinstellungen nach einer, zwei, drei, vier oder fünf Iterationen als divergent erkannt "
                       "werden."),
        QStringLiteral("Mit den UpDown-Buttons hat man die Möglichkeit, die Bereiche und Farben zu gestalten!"),
    }.join(QLatin1Char('\n'));
}

}  // namespace quarzblume
