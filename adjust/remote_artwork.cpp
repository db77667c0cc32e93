/*
 * Paints the remote panel's pictures with QPainter at run time. It makes one body picture for the
 * window background and one picture for each key. A key picture is a shaded rounded key on a fill
 * of the colour behind it (the cursor pad or the body). Its face is chosen by the key's kind: a
 * green power symbol, a turned triangle, a turned corner arrow, or the translated face text in the
 * largest font that fits. Colours come from 0xRRGGBB constants, and key sizes from twips through
 * desktop::twips_size.
 */
#include "adjust/remote_artwork.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

#include "adjust/remote_window.h"
#include "desktop/desktop.h"
#include "desktop/twips.h"

namespace adjust {

QColor remote_rgb(std::uint32_t value)
{
    // QColor::fromRgb with a QRgb ignores the alpha byte, so a plain 0xRRGGBB value gives an
    // opaque colour.
    return QColor::fromRgb(static_cast<QRgb>(value));
}

QFont remote_panel_font(int pixels)
{
    // The point size given here is replaced by the pixel size set next.
    QFont font = desktop::japanese_font(QStringLiteral("ＭＳ Ｐゴシック"), 9);
    font.setPixelSize(pixels);
    return font;
}

namespace {

// The body picture's size in pixels, as the header gives it.
constexpr int body_width = 225;
constexpr int body_height = 579;

// The largest face font up to the key's height that still fits its width.
QFont face_font(const QString& text, QSize size)
{
    // Starts at 12 pixels, or at 5 less than the key's height when that is smaller (a 14-pixel key
    // starts at 9). It then shrinks one pixel at a time until the text fits within the key's width
    // less 5. It stops at 6 pixels even if the text still overflows.
    int pixels = std::min(12, size.height() - 5);
    QFont font = remote_panel_font(pixels);
    while (pixels > 6 && QFontMetrics(font).horizontalAdvance(text) > size.width() - 5) {
        font = remote_panel_font(--pixels);
    }
    return font;
}

QColor surround(const remote_button& b)
{
    // The fill shows at the key's rounded corners, so it matches what the key sits on: the cursor
    // pad for cursor keys, the body for all others.
    return b.group == remote_group::cursor ? remote_rgb(cursor_rgb) : remote_rgb(body_rgb);
}

void draw_triangle(QPainter& p, QRectF key, const QString& face)
{
    // The triangle's size is 28% of the key's shorter side. Its apex is at -r above the centre and
    // its base at 0.65r below it.
    const double r = std::min(key.width(), key.height()) * 0.28;
    const QPointF c = key.center();
    // Pointing up; turned for the other faces.
    double turn = 0;
    // Qt turns clockwise on screen, so 90 degrees points the upward triangle right. Any other
    // face, such as ▲, keeps turn 0.
    if (face == QStringLiteral("▶")) {
        turn = 90;
    } else if (face == QStringLiteral("▼")) {
        turn = 180;
    } else if (face == QStringLiteral("◀")) {
        turn = 270;
    }
    p.save();
    p.translate(c);
    p.rotate(turn);
    const QPointF points[3] = {{0, -r}, {r * 0.95, r * 0.65}, {-r * 0.95, r * 0.65}};
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(points, 3);
    p.restore();
}

void draw_diagonal(QPainter& p, QRectF key, const QString& face)
{
    // Pointing up-left; turned for the other corners.
    double turn = 0;
    if (face == QStringLiteral("↗")) {
        turn = 90;
    } else if (face == QStringLiteral("↘")) {
        turn = 180;
    } else if (face == QStringLiteral("↙")) {
        turn = 270;
    }
    // The shaft runs from the lower right towards the up-left corner. The head's tip sits at (-r,
    // -r), with its two other points along the top and left edges.
    const double r = std::min(key.width(), key.height()) * 0.3;
    p.save();
    p.translate(key.center());
    p.rotate(turn);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r * 0.7, r * 0.7), QPointF(-r * 0.45, -r * 0.45));
    const QPointF head[3] = {{-r, -r}, {-r + r * 1.0, -r + r * 0.15}, {-r + r * 0.15, -r + r * 1.0}};
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(head, 3);
    p.restore();
}

void draw_power(QPainter& p, QRectF key)
{
    const double r = std::min(key.width(), key.height()) * 0.3;
    const QPointF c = key.center();
    const QColor green(40, 210, 80);
    p.setPen(QPen(green, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(c.x() - r, c.y() - r + 1, 2 * r, 2 * r);
    // Open at the top, where the stroke stands.
    p.drawArc(ring, 125 * 16, -250 * 16);
    p.drawLine(QPointF(c.x(), c.y() - r - 1), QPointF(c.x(), c.y() + 1));
}

}  // namespace

QPixmap remote_body_picture()
{
    QPixmap picture(body_width, body_height);
    const QColor body = remote_rgb(body_rgb);
    // The darker fill shows only outside the rounded shell, at the picture's corners.
    picture.fill(body.darker(150));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Flat, so that the group boxes and the keys' corners, painted in the
    // body colour, sit on it without seams.
    const QRectF shell(1.5, 1.5, body_width - 3, body_height - 3);
    p.setPen(QPen(body.darker(170), 2));
    p.setBrush(body);
    p.drawRoundedRect(shell, 18, 18);
    p.setPen(QPen(body.lighter(125), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(shell.adjusted(2, 2, -2, -2), 16, 16);
    // The pad the cursor keys sit on.
    p.setPen(QPen(remote_rgb(cursor_rgb).darker(140), 1));
    p.setBrush(remote_rgb(cursor_rgb));
    // The same twips rectangle as the window's cursor group box, grown 2 pixels on each side, so
    // that the pad frames that box.
    p.drawRoundedRect(desktop::twips_rect(40, 2040, 3260, 2055).adjusted(-2, -2, 2, 2), 8, 8);
    // The maker's mark in the free space above the headphone keys.
    QFont mark = remote_panel_font(18);
    mark.setBold(true);
    mark.setItalic(true);
    p.setFont(mark);
    p.setPen(body.lighter(160));
    // Centred across the full width in a 40-pixel band that starts 412 pixels down.
    p.drawText(QRect(0, 412, body_width, 40), Qt::AlignCenter, QStringLiteral("ZOVA-3"));
    return picture;
}

QPixmap remote_key_picture(const remote_button& b)
{
    const QSize size = desktop::twips_size(b.width, b.height);
    QPixmap picture(size);
    picture.fill(surround(b));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The key is inset one pixel so that its 1-pixel pen is not clipped at the picture's edge.
    const QRectF key = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1);
    QLinearGradient shade(0, 0, 0, size.height());
    shade.setColorAt(0, QColor(92, 92, 96));
    shade.setColorAt(1, QColor(36, 36, 40));
    p.setPen(QPen(QColor(16, 16, 16), 1));
    p.setBrush(shade);
    // The corner radius is 30% of the key's shorter side.
    const double corner = std::min(size.width(), size.height()) * 0.3;
    p.drawRoundedRect(key, corner, corner);

    // For symbol kinds this is the untranslated symbol, which picks the turn for triangles and
    // diagonals.
    const QString face = face_text(b);
    switch (b.kind) {
    case remote_face::power:
        draw_power(p, key);
        break;
    case remote_face::triangle:
        draw_triangle(p, key, face);
        break;
    case remote_face::diagonal:
        draw_diagonal(p, key, face);
        break;
    case remote_face::text:
        p.setFont(face_font(face, size));
        p.setPen(Qt::white);
        p.drawText(key, Qt::AlignCenter, face);
        break;
    }
    return picture;
}

}  // namespace adjust
