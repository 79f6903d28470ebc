// A key held while the firmware update and its file dialog open, let go in
// Qt's file dialog, on a real X server under either window manager: the
// program saw the key come up, and its next press types in the update's
// path edit once the file dialog is closed by Escape.

#include "tests/app/AppFixture.h"
#include "tests/app/UpdatePlaces.h"
#include "tests/support/CaughtUp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MissingTools.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/Settled.h"
#include "tests/support/WindowManager.h"
#include "tests/support/Xvfb.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

// Its own names: the other tests on an X server, built in one unit with it,
// have theirs.
namespace held_key_into_file_dialog_on_x {

using testsupport::ChildProcess;
using testsupport::WaitFor;

class HeldKeyIntoFileDialogOnXServer : public apptest::AppFixture {
protected:
    void TearDown() override {
        EndSession();
        AppFixture::TearDown();
    }

    bool Xdotool(const QStringList& args) { return testsupport::Xdotool(m_env, args); }
    testsupport::ProgramWindows Windows() const {
        return testsupport::ProgramWindows(m_env, m_program->process.processId());
    }
    bool ClickAt(const QString& window, QPoint point) {
        return Xdotool({"mousemove", "--window", window, QString::number(point.x()),
                        QString::number(point.y()), "click", "1", "mousemove", "0", "0"});
    }

    // The program offline on a server of the test's own under `manager`;
    // its main window, placed and with the keys.
    QString StartSession(const QString& manager) {
        m_xvfb = std::make_unique<testsupport::Xvfb>("1600x1000x24");
        if (m_xvfb->Display().isEmpty()) {
            ADD_FAILURE() << m_xvfb->Errors().toStdString();
            return {};
        }
        m_env = testsupport::TypingEnvironment(testsupport::XSessionEnvironment(m_xvfb->Display(), m_home));
        m_manager = std::make_unique<ChildProcess>();
        if (const auto taken = testsupport::StartWindowManager(*m_manager, m_env, manager); !taken) {
            ADD_FAILURE() << taken.message();
            return {};
        }
        m_program = std::make_unique<ChildProcess>();
        QString main;
        if (!m_program->Start(m_env, {KT_PROGRAM}) ||
            !WaitFor([&] { return !(main = Windows().Named("KAVRO-TUNE")).isEmpty(); })) {
            ADD_FAILURE() << "no main window: " << m_program->process.readAllStandardError().toStdString();
            return {};
        }
        if (const auto placed = testsupport::ReadyForClicks(m_env, main); !placed) {
            ADD_FAILURE() << "the main window never settled: " << placed.message();
            return {};
        }
        if (!Xdotool({"windowfocus", "--sync", main}) || !testsupport::CaughtUp(m_env, main)) {
            ADD_FAILURE() << "the main window never took the keys";
            return {};
        }
        return main;
    }
    void EndSession() {
        m_program.reset();
        m_manager.reset();
        m_xvfb.reset();
    }

    // `key` held from the main window into the file dialog of the update,
    // opened by the system menu's keys and its Browse button, and let go
    // there; the dialog closed by Escape, and `key` and "123" typed into the
    // update's path edit.  What the edit reads.
    void HoldIntoTheFileDialog(const QString& manager, const apptest::UpdatePlaces& at, const char* key,
                               QString& reads) {
        const QString main = StartSession(manager);
        ASSERT_FALSE(main.isEmpty());
        const QStringList before = Windows().Shown();
        ASSERT_TRUE(ClickAt(main, at.menuButton));
        ASSERT_TRUE(WaitFor([&] { return Windows().Shown().size() > before.size(); }))
            << "no menu at the click on the system menu's button";
        // Pressed in the menu, as the repeats of a key held from the main
        // window on reach it, and held on.
        ASSERT_TRUE(Xdotool({"keydown", key})) << "the key was not pressed";
        ASSERT_TRUE(testsupport::CaughtUp(m_env, main));
        // Firmware Update is the menu's second item.
        ASSERT_TRUE(Xdotool({"key", "Down", "Down", "Return"}));
        QString update;
        ASSERT_TRUE(WaitFor([&] { return !(update = Windows().Named("Device Firmware Update")).isEmpty(); }))
            << "the menu's keys opened no update";
        ASSERT_TRUE(WaitFor([&] { return Windows().Focus() == update; })) << "the update never took the keys";
        ASSERT_TRUE(testsupport::CaughtUp(m_env, update));
        ASSERT_TRUE(ClickAt(update, at.browse));
        QString open;
        ASSERT_TRUE(WaitFor([&] {
            return !(open = Windows().Named("Open")).isEmpty() && Windows().Focus() == open;
        })) << "no file dialog with the keys";
        ASSERT_TRUE(testsupport::CaughtUp(m_env, open));
        ASSERT_TRUE(Xdotool({"keyup", key})) << "the key was not let go";
        ASSERT_TRUE(testsupport::CaughtUp(m_env, open));
        ASSERT_TRUE(Xdotool({"key", "Escape"}));
        ASSERT_TRUE(WaitFor([&] { return !Windows().Shown().contains(open) && Windows().Focus() == update; }))
            << "Escape did not give the keys back to the update";
        ASSERT_TRUE(testsupport::CaughtUp(m_env, update));
        ASSERT_TRUE(ClickAt(update, at.edit));
        ASSERT_TRUE(testsupport::CaughtUp(m_env, update));
        ASSERT_TRUE(Xdotool({"key", "ctrl+a", "BackSpace", key, "1", "2", "3"})) << "not typed";
        ASSERT_TRUE(Xdotool({"key", "ctrl+a", "ctrl+c"}) && testsupport::CaughtUp(m_env, update))
            << "not copied";
        reads = testsupport::RunToEnd(m_env, {"xclip", "-o", "-selection", "clipboard"}).trimmed();
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    std::unique_ptr<testsupport::Xvfb> m_xvfb;
    std::unique_ptr<ChildProcess> m_manager;
    std::unique_ptr<ChildProcess> m_program;
};

TEST_F(HeldKeyIntoFileDialogOnXServer, AKeyLetGoInTheFileDialogTypesAtItsNextPress) {
    if (const std::string why =
            testsupport::MissingTools({"Xvfb", "openbox", "jwm", "xdotool", "xprop", "xclip"});
        !why.empty())
        GTEST_SKIP() << why;
    // From the same program in this process.
    ASSERT_TRUE(Start());
    const apptest::UpdatePlaces at = apptest::UpdatePlacesIn(*View());
    Stop();
    ASSERT_FALSE(at.edit.isNull()) << "the update's dialog never opened";

    for (const char* manager : {"openbox", "jwm"}) {
        SCOPED_TRACE(manager);
        QString reads;
        // A key left down goes with the session's server.
        HoldIntoTheFileDialog(manager, at, "q", reads);
        EndSession();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(reads.toStdString(), "q123") << "typed after the key was let go in the file dialog";
    }
}

} // namespace held_key_into_file_dialog_on_x
