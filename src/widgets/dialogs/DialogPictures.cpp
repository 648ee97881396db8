/*
 * Paints the small windows' pictures in code, each at a fixed pixel size on a pixmap of its own
 * that the caller receives by value. LogoOnWhite builds on PendrelLogo and also changes the window
 * it is given.
 */
#include "widgets/dialogs/DialogPictures.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

QPixmap PendrelLogo()
{
    QPixmap picture(96, 96);
    // A new pixmap holds undefined pixels, so it is cleared first; what lies outside the disc
    // stays transparent.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x3a, 0x7b, 0xd5));
    painter.drawEllipse(2, 2, 92, 92);
    // A glider seen from the front: long thin wings, a slim body and the tail fin.
    painter.setBrush(Qt::white);
    QPainterPath glider;
    glider.moveTo(8, 46);
    // A quadratic curve passes halfway between its ends and its control point: the upper edge
    // reaches (46 + 36) / 2 = 41 in the middle, the lower one (49 + 41) / 2 = 45. The wing is thus
    // 3 pixels deep at the tips and 4 in the centre.
    glider.quadTo(48, 36, 88, 46);
    glider.lineTo(88, 49);
    glider.quadTo(48, 41, 8, 49);
    glider.closeSubpath();
    glider.addEllipse(43, 38, 10, 14);
    glider.addRect(46.5, 24, 3, 18);
    glider.addRect(38, 24, 20, 3);
    painter.drawPath(glider);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(15);
    painter.setFont(font);
    painter.drawText(QRect(0, 58, 96, 24), Qt::AlignCenter, QStringLiteral("Pendrel"));
    return picture;
}

QPixmap DonationButton()
{
    QPixmap picture(110, 36);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0xc8, 0x8a, 0x00));
    painter.setBrush(QColor(0xff, 0xc4, 0x39));
    // Inset by one pixel on each side, so the outline is not cut off at the edge of the 110 by 36
    // picture.
    painter.drawRoundedRect(QRectF(1, 1, 108, 34), 16, 16);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(QColor(0x00, 0x30, 0x87));
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Donate"));
    return picture;
}

QPixmap LinkIcon(const QColor& color)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(2, 2, 12, 12);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({QPointF(6, 5), QPointF(11, 8), QPointF(6, 11)}));
    return picture;
}

QLabel* LogoOnWhite(QWidget* window)
{
    window->setAutoFillBackground(true);
    QPalette white = window->palette();
    white.setColor(QPalette::Window, Qt::white);
    window->setPalette(white);
    auto* logo = new QLabel(window);
    logo->setPixmap(PendrelLogo());
    return logo;
}
