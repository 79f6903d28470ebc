#pragma once

// Qt's own texts (the buttons, labels and menus of its dialogs) in the
// program's language while one of these lives.  Qt speaks English by
// itself; for Chinese its own catalogue is installed.  A catalogue that is
// missing or unreadable leaves Qt's texts English and changes nothing else.

#include <QString>
#include <QTranslator>

namespace platform::win {

class QtCatalogue final {
public:
    // `folder` holds Qt's catalogues; empty: where Qt keeps its own.
    QtCatalogue(bool chinese, const QString& folder);

private:
    // Leaves the application's catalogues as it goes.
    QTranslator m_translator;
};

} // namespace platform::win
