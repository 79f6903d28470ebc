/*
 * Shows the program's file dialogs with Qt's QFileDialog. Making an instance installs it as the
 * file dialog handler and keeps the handler it replaced, which the destructor puts back, so
 * instances must end in the reverse order of their making. Choose turns a FileDialogRequest into
 * dialog settings through NameFilters and StartFolder, runs the dialog modally and writes back the
 * first chosen path.
 */
#include "platform/win/QtFileDialog.h"

#include "platform/win/KeyboardLoss.h"
#include "platform/win/QtCatalogue.h"
#include "platform/win/Window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include <utility>

namespace platform::win {

QtFileDialog::QtFileDialog(const int* chinese, QString catalogues)
    : m_chinese(chinese), m_catalogues(std::move(catalogues)) {
    m_previous = SetFileDialogHandler(this);
}

QtFileDialog::~QtFileDialog() {
    SetFileDialogHandler(m_previous);
}

// Reads the text as description|pattern pairs: "Text|*.txt|All|*.*||" gives "Text (*.txt)" and
// "All (*.*)"; the first pair with both parts empty ends the list, and an odd part left over at
// the end is dropped.
QStringList QtFileDialog::NameFilters(const CString& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            break;
        filters << parts[i] + " (" + parts[i + 1] + ")";
    }
    return filters;
}

QString QtFileDialog::StartFolder(const CString& initialDir) {
    if (initialDir.empty())
        return {};
    QString folder = QDir::cleanPath(QString::fromStdString(initialDir));
    // Climbs one level at a time until the folder exists, stopping when path() no longer shortens
    // the string, as at the root.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

bool QtFileDialog::Choose(const FileDialogRequest& request, CString& path) {
    QWidget* parent = QApplication::activeWindow();
    if (Window* owner = Window::From(request.owner); owner && owner->widget)
        parent = owner->widget->window();
    // Installed before the dialog is made: it takes its texts as it is built.
    const QtCatalogue catalogue(m_chinese && *m_chinese, m_catalogues);
    QFileDialog dialog(parent, QString(), StartFolder(request.initialDir));
    dialog.setNameFilters(NameFilters(request.filter));
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
    if (request.open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode((request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                               : QFileDialog::AnyFile);
    } else {
        // A new name may be typed; replacing an existing file is asked first.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
    }
    if (!request.fileName.empty())
        dialog.selectFile(QString::fromStdString(request.fileName));
    // Qt's own dialog has the keys while it runs, the releases of those
    // down now too.
    KeyboardGoesElsewhere();
    // On cancel, or on an accept with nothing selected, `path` is left as it was and false is
    // returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().constFirst().toStdString();
    return true;
}

} // namespace platform::win
