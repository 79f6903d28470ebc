#pragma once

// The file dialogs of the program, shown with Qt's file dialog.  Made once by
// the program's main; tests answer the dialogs themselves.  Qt's own dialog
// speaks the program's language as it stands when each dialog opens; a
// desktop's native dialog speaks the desktop's, all but the caption Qt
// hands it.

#include "platform/sys/FileDialog.h"

#include <QString>
#include <QStringList>

namespace platform::win {

class QtFileDialog final : public FileDialogHandler {
public:
    // `chinese` points to the program's language flag (nullptr: English);
    // `catalogues` is the folder of Qt's catalogues, empty for Qt's own.
    explicit QtFileDialog(const int* chinese = nullptr, QString catalogues = {});
    ~QtFileDialog() override;
    QtFileDialog(const QtFileDialog&) = delete;
    QtFileDialog& operator=(const QtFileDialog&) = delete;

    bool Choose(const FileDialogRequest& request, CString& path) override;

    // "description|pattern|...||" as Qt's name filters ("description (pattern)").
    static QStringList NameFilters(const CString& filter);

    // The folder the dialog opens in: the one asked for, or its nearest
    // ancestor that exists (Qt would offer a missing folder's name as the
    // file name).  Empty stays empty.
    static QString StartFolder(const CString& initialDir);

private:
    const int* m_chinese = nullptr;
    QString m_catalogues;
    FileDialogHandler* m_previous = nullptr;
};

} // namespace platform::win
