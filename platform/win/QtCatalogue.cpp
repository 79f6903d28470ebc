/*
 * When Chinese is asked for, loads Qt's qtbase_zh_CN catalogue from `folder` or Qt's translations
 * path; a failed load installs nothing.
 */
#include "platform/win/QtCatalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace platform::win {

QtCatalogue::QtCatalogue(bool chinese, const QString& folder) {
    if (!chinese)
        return;
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (m_translator.load(QStringLiteral("qtbase_zh_CN"), from))
        QCoreApplication::installTranslator(&m_translator);
}

} // namespace platform::win
