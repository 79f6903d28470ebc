/*
 * Lists the records of a widget's HostWidget children that are windows of their own, in Qt's child
 * order; other children and hosts without a record are skipped.
 */
#include "platform/win/OwnedWindows.h"

#include "platform/win/HostWidget.h"

#include <QWidget>

namespace platform::win {

std::vector<Window*> OwnedWindows(const QWidget* owner) {
    std::vector<Window*> owned;
    if (!owner)
        return owned;
    for (QObject* child : owner->children()) {
        auto* host = dynamic_cast<HostWidget*>(child);
        if (Window* w = host && host->isWindow() ? host->Record() : nullptr)
            owned.push_back(w);
    }
    return owned;
}

} // namespace platform::win
