// Qt's own file dialog in the running program, opened from the preset menu
// as a person opens it: it speaks the program's language, the one chosen at
// start and the one the language switch chose, and stays English, working,
// when Qt's catalogue is missing.  Pictures of it in both languages.

#include "platform/win/QtFileDialog.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"
#include "tests/app/PresetMenu.h"
#include "tests/app/QtInput.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <vector>

namespace {

using apptest::AppFixture;

class FileDialogLanguage : public AppFixture {
protected:
    static constexpr UINT kSystemMenuButton = 8802;

    // What the dialog says on its caption, labels and Cancel button.  (Its
    // Open button's text comes from two of Qt's texts, depending on whether
    // the folder had been read yet.)
    using Texts = std::vector<std::string>;
    inline static const Texts kEnglish = {"Open", "Look in:", "File &name:", "Files of type:", "Cancel"};
    inline static const Texts kChinese = {"打开", "查找范围：", "文件名称(&N)：", "文件类型：", "取消"};

    // Chooses Load PC Presets File from the preset menu and cancels the
    // dialog with Escape; the dialog's texts (none when no Qt file dialog
    // opened), its picture saved as `picture` when given.
    Texts LoadPresetFileTexts(const char* picture) {
        Texts texts;
        bool seen = false;
        apptest::WhenMenuOpen([](QMenu& menu) { QTest::keyClick(&menu, Qt::Key_O); });
        // Looks at each turn of the event loop, the dialog's own included.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            watch.stop();
            seen = true;
            texts.push_back(dialog->windowTitle().toStdString());
            for (const char* label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                if (auto* l = dialog->findChild<QLabel*>(label))
                    texts.push_back(l->text().toStdString());
            if (auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox"))
                if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel))
                    texts.push_back(cancel->text().toStdString());
            if (picture)
                SavePng(dialog->grab().toImage(), picture);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        watch.start(1);
        apptest::ClickAt(*View()->GetDlgItem(apptest::kPresetMenuButton), {5, 5});
        PumpUntil([&] { return seen && !QApplication::activeModalWidget(); });
        return texts;
    }

    // The language item, first on the system menu, clicked.
    void SwitchLanguage() {
        apptest::WhenMenuOpen([](QMenu& menu) {
            if (!menu.actions().isEmpty())
                QTest::mouseClick(&menu, Qt::LeftButton, {},
                                  menu.actionGeometry(menu.actions().first()).center());
        });
        const int chinese = g_bChinese;
        apptest::ClickAt(*View()->GetDlgItem(kSystemMenuButton), {5, 5});
        PumpUntil([&] { return g_bChinese != chinese; });
    }
};

TEST_F(FileDialogLanguage, SpeaksTheLanguageChosenAtStartAndByTheSwitch) {
    QTemporaryDir noCatalogues;
    struct Case {
        const char* locale;
        bool catalogue;
        const Texts& atStart;
        const Texts& switched;
    };
    const Case cases[] = {
        {"en_US", true, kEnglish, kChinese},
        {"zh_CN", true, kChinese, kEnglish},
        {"zh_CN", false, kEnglish, kEnglish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.catalogue ? "" : ", no catalogue"));
        const platform::win::QtFileDialog files(&g_bChinese, c.catalogue ? QString() : noCatalogues.path());
        platform::SetSystemLocaleName(c.locale);
        SetValue("DspMcu", "Language", "");
        ASSERT_TRUE(Start());
        const int chinese = g_bChinese;
        ASSERT_EQ(chinese, std::string(c.locale) == "zh_CN");
        auto picture = [&] {
            return !c.catalogue ? nullptr : g_bChinese ? "file_dialog_zh" : "file_dialog_en";
        };
        EXPECT_EQ(LoadPresetFileTexts(picture()), c.atStart);
        SwitchLanguage();
        ASSERT_NE(g_bChinese, chinese);
        EXPECT_EQ(LoadPresetFileTexts(picture()), c.switched);
        EXPECT_TRUE(boxes->Entries().empty());
        Stop();
    }
}

} // namespace
