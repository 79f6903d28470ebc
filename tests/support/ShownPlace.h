#pragma once

// Where a top-level window stood as the X server first showed it, read from
// what `xev -root -event substructure` wrote since before the window was
// made.  Under a window manager the window shown is the manager's frame
// around it, the window the manager gave it as its parent.  Windows are
// named as the tools name them, in hex (xev) or decimal (xdotool).

#include <QRect>
#include <QRegularExpression>
#include <QString>

#include <optional>

namespace testsupport {

struct ShownPlace {
    QString top; // `window`, or the frame around it
    QRect place; // on the screen
};

inline bool SameWindow(const QString& a, const QString& b) {
    bool aOk = false, bOk = false;
    const qulonglong x = a.toULongLong(&aOk, 0), y = b.toULongLong(&bOk, 0);
    return aOk && bOk && x == y;
}

// Nothing while the log holds no showing of `window` yet.
inline std::optional<ShownPlace> PlaceShownAt(const QString& log, const QString& window) {
    static const QRegularExpression event(
        R"((\w+) event, [^\n]*\n\s+(?:parent|event) 0x[0-9a-f]+, window (0x[0-9a-f]+)(?:, parent (0x[0-9a-f]+))?)"
        R"([,\s]*(?:\((-?\d+),(-?\d+)\), width (\d+), height (\d+))?)");
    ShownPlace shown{window, {}};
    for (auto it = event.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) == "ReparentNotify" && SameWindow(m.captured(2), window)) {
            shown.top = m.captured(3);
            break;
        }
    }
    for (auto it = event.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!SameWindow(m.captured(2), shown.top))
            continue;
        const QString type = m.captured(1);
        if ((type == "CreateNotify" || type == "ConfigureNotify") && !m.captured(4).isEmpty())
            shown.place = QRect(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                                m.captured(7).toInt());
        else if (type == "MapNotify")
            return shown;
    }
    return std::nullopt;
}

} // namespace testsupport
