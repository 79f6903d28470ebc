#pragma once

// A window's caption as a person reads it: the light text on the caption's
// bar, held against the expected text drawn in the caption's bold face.
// Where the text is and how large it is tells one caption from another, and
// from none.

#include "platform/gdi/GdiObjects.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <string>

namespace apptest {

// The box around the caption text's pixels in `area` of `picture`: the
// light text of an active caption or the lighter grey of an inactive one,
// above the shade of either bar.
inline QRect InkBox(const QImage& picture, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (picture.valid(x, y) && qRed(picture.pixel(x, y)) > 196 && qGreen(picture.pixel(x, y)) > 196 &&
                qBlue(picture.pixel(x, y)) > 196)
                box |= QRect(x, y, 1, 1);
    return box;
}

// What is wrong with the caption in `picture`, a window whose client area
// lies at `client` inside it, which must show `text`; empty when nothing
// is.
inline std::string CaptionFault(const QImage& picture, const QRect& client, const QString& text) {
    const int side = client.left();
    const QRect bar(side, side, picture.width() - 2 * side, client.top() - side - 1);
    if (bar.height() < 10)
        return "no room for a caption above the client area";
    QImage expected(bar.size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    {
        QPainter p(&expected);
        p.setFont(platform::gdi::MakeFont("MS Shell Dlg", -11, FW_BOLD));
        p.setPen(Qt::white);
        p.drawText(expected.rect(), Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    const QRect want = InkBox(expected, expected.rect());
    const QRect seen = InkBox(picture, bar);
    if (seen.isEmpty())
        return "no caption text";
    if (std::abs(seen.width() - want.width()) > 2 || std::abs(seen.height() - want.height()) > 2)
        return "caption text of " + std::to_string(seen.width()) + "x" + std::to_string(seen.height()) +
               " pixels, not " + std::to_string(want.width()) + "x" + std::to_string(want.height());
    if (seen.left() - bar.left() > 8)
        return "caption text " + std::to_string(seen.left() - bar.left()) + " pixels into the bar";
    return {};
}

} // namespace apptest
