// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "engine/scan.h"
#include "engine/icon_design.h"
#include "ui/image_surface.h"

namespace quarzblume {

namespace {

// Draws the window's pictures: button glyphs from strokes and text on a small transparent pixmap,
// the program icon from pixels that IconArgb computes. ButtonGlyph picks pen and shapes by kind,
// and CheckMark supplies the tick for both the single and the double version. ApplicationIcon
// gathers IconImage results of five sizes into one QIcon. Pixmaps need a running QGuiApplication,
// so ButtonGlyph and ApplicationIcon must wait for it.
const QColor kGreen(0, 128, 0);
const QColor kRed(192, 0, 0);
const QColor kTeal(0, 128, 128);

void CheckMark(QPainter& p, qreal dx, qreal dy)
{
    // One path rather than two lines, so that the pen's round join applies at the corner, (6, 13)
    // when unshifted.
    QPainterPath path;
    path.moveTo(2 + dx, 9 + dy);
    path.lineTo(6 + dx, 13 + dy);
    path.lineTo(14 + dx, 4 + dy);
    p.drawPath(path);
}

}  // namespace

QIcon ButtonGlyph(GlyphKind kind)
{
    // The lower tick of bkAll is shifted by 4, so its corner lies at y = 13 + 4 = 17; half the 2.2
    // pen reaches 18.1, which needs a 19th row.
    QPixmap pixmap(18, kind == GlyphKind::bkAll ? 19 : 18);
    // A new pixmap has undefined pixels, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case GlyphKind::bkOK:
        p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        CheckMark(p, 0, 0);
        break;
    case GlyphKind::bkAll:
        p.setPen(QPen(kGreen, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        CheckMark(p, -1, -2);
        CheckMark(p, 2, 4);
        break;
    case GlyphKind::bkCancel:
        p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(14, 14));
        p.drawLine(QPointF(14, 4), QPointF(4, 14));
        break;
    case GlyphKind::bkIgnore: {
        p.setPen(QPen(kGreen, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(10, 3), 2, 2);
        p.drawLine(QPointF(9.5, 6), QPointF(8, 11));       // body
        p.drawLine(QPointF(8, 11), QPointF(5, 16));        // back leg
        p.drawLine(QPointF(8, 11), QPointF(12, 13));       // front thigh
        p.drawLine(QPointF(12, 13), QPointF(12, 17));      // front shin
        p.drawLine(QPointF(9.5, 7), QPointF(13, 10));      // front arm
        p.drawLine(QPointF(9.5, 7), QPointF(6, 9));        // back arm
        break;
    }
    case GlyphKind::bkHelp: {
        QFont font(QStringLiteral("Sans Serif"));
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kTeal);
        p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    }
    return QIcon(pixmap);
}

QImage IconImage(int size)
{
    const std::vector<std::uint32_t> argb = IconArgb(size);
    // This QImage only wraps the memory of argb, which is freed on return; copy() gives the result
    // its own pixels.
    return QImage(reinterpret_cast<const uchar*>(argb.data()), size, size, size * 4, QImage::Format_ARGB32).copy();
}

QIcon ApplicationIcon()
{
    // The sizes of the icon files installed with the program, pixel for pixel.
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128}) icon.addPixmap(QPixmap::fromImage(IconImage(size)));
    return icon;
}

}  // namespace quarzblume
