// Names typed into the program's file dialog on a real X server under its
// window manager, the program online against the simulated processor and
// sharing one core with a busy loop, as on a machine busy with other work:
// each name typed into Save All's dialog is the name the presets are saved
// under, in every round, the first dialog of the run among them.

#include "sim/lib/SimTcpServer.h"
#include "tests/app/AppFixture.h"
#include "tests/app/PresetMenu.h"
#include "tests/support/CaughtUp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OneCpu.h"
#include "tests/support/Settled.h"
#include "tests/support/Xvfb.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <string>

// Its own names: the other tests on an X server, built in one unit with it,
// have theirs.
namespace file_dialog_typing_on_x {

using testsupport::ChildProcess;
using testsupport::WaitFor;

// Save All's place in the preset menu, counted in Down keys.
constexpr int kSaveAllPresetsPosition = 7;
constexpr int kRounds = 10;

class FileDialogTypingOnXServer : public apptest::AppFixture {
protected:
    void TearDown() override {
        m_busy.reset();
        m_program.reset();
        m_manager.reset();
        m_xvfb.reset();
        m_simulator.Stop();
        AppFixture::TearDown();
    }

    QString Run(const QStringList& command, bool* ok = nullptr) {
        return testsupport::RunToEnd(m_env, command, ok).trimmed();
    }
    bool Succeeds(const QStringList& command) {
        bool ok = false;
        Run(command, &ok);
        return ok;
    }
    QStringList Shown() {
        return Run({"xdotool", "search", "--onlyvisible", "--pid",
                    QString::number(m_program->process.processId())})
            .split('\n', Qt::SkipEmptyParts);
    }
    QString Named(const QString& name) {
        for (const QString& w : Shown())
            if (Run({"xdotool", "getwindowname", w}) == name)
                return w;
        return {};
    }

    // The program online on a server of the test's own under jwm, it and a
    // busy loop on one core; its main window.
    QString StartSession() {
        m_xvfb = std::make_unique<testsupport::Xvfb>("1600x1000x24");
        if (m_xvfb->Display().isEmpty()) {
            ADD_FAILURE() << m_xvfb->Errors().toStdString();
            return {};
        }
        m_env = testsupport::XSessionEnvironment(m_xvfb->Display(), m_home);
        m_env.insert("LANG", "C.UTF-8");
        m_env.remove("QT_IM_MODULE");
        m_manager = std::make_unique<ChildProcess>();
        if (!m_manager->Start(m_env, {"taskset", "-c", testsupport::OneCpu(), "jwm"}) || !WaitFor([&] {
                return Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
            })) {
            ADD_FAILURE() << "jwm did not take the display";
            return {};
        }
        if (!m_simulator.Start(0)) {
            ADD_FAILURE() << "no simulated processor";
            return {};
        }
        QProcessEnvironment env = m_env;
        env.insert("KT_DEVICE_IP", "127.0.0.1");
        env.insert("KT_DEVICE_PORT", QString::number(m_simulator.Port()));
        const QString cpu = testsupport::OneCpu();
        m_program = std::make_unique<ChildProcess>();
        if (!m_program->Start(env, {"taskset", "-c", cpu, KT_PROGRAM}))
            return {};
        QString main;
        if (!WaitFor([&] { return !(main = Named("KAVRO-TUNE")).isEmpty(); })) {
            ADD_FAILURE() << "no main window: " << m_program->process.readAllStandardError().toStdString();
            return {};
        }
        // Online once the connect's transfer is over and the link polls.
        if (!WaitFor([&] {
                for (const sim::SimFrame& f : m_processor.Requests())
                    if (sim::IsStatusPoll(f))
                        return Named("Data transmission").isEmpty();
                return false;
            })) {
            ADD_FAILURE() << "never online";
            return {};
        }
        // Clicks go by the window's place once jwm is done placing it.
        if (const auto placed =
                testsupport::Placed(m_env, main, [&] { return testsupport::CaughtUp(m_env, main); });
            !placed) {
            ADD_FAILURE() << "the main window never settled: " << placed.message();
            return {};
        }
        m_busy = std::make_unique<ChildProcess>();
        if (!m_busy->Start(m_env, {"taskset", "-c", cpu, "sh", "-c", "while :; do :; done"}))
            return {};
        return main;
    }

    // Save All from the preset menu, by keys; the dialog that took the X
    // focus, or nothing.
    QString OpenSaveAll(const QString& main) {
        const QStringList before = Shown();
        if (!Succeeds({"xdotool", "mousemove", "--window", main, QString::number(m_presetButton.x()),
                       QString::number(m_presetButton.y()), "click", "1"}) ||
            !WaitFor([&] { return Shown().size() > before.size(); }))
            return {};
        QStringList keys{"xdotool", "key"};
        for (int i = 0; i < kSaveAllPresetsPosition; ++i)
            keys << "Down";
        if (!Succeeds(keys << "Return"))
            return {};
        QString dialog;
        WaitFor([&] {
            const QString focus = Run({"xdotool", "getwindowfocus"});
            if (focus != main && !before.contains(focus) && Shown().contains(focus))
                dialog = focus;
            return !dialog.isEmpty();
        });
        return dialog;
    }

    sim::SimProcessor m_processor;
    sim::SimTcpServer m_simulator{m_processor};
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QPoint m_presetButton;
    std::unique_ptr<testsupport::Xvfb> m_xvfb;
    std::unique_ptr<ChildProcess> m_manager;
    std::unique_ptr<ChildProcess> m_program;
    std::unique_ptr<ChildProcess> m_busy;
};

TEST_F(FileDialogTypingOnXServer, EveryNameTypedUnderLoadIsTheNameSavedUnder) {
    for (const char* tool : {"Xvfb", "jwm", "xdotool", "xprop", "taskset"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
#ifndef KT_PING_WINDOW
    GTEST_SKIP() << "libxcb1-dev is not installed (scripts/setup.sh installs it)";
#endif
    // Where the preset menu's button is, from the same program in this
    // process.
    ASSERT_TRUE(Start());
    {
        const auto* button =
            platform::win::Window::From(View()->GetDlgItem(int(apptest::kPresetMenuButton))->GetSafeHwnd());
        ASSERT_TRUE(button && button->widget);
        m_presetButton = button->widget->mapTo(button->widget->window(), button->widget->rect().center());
    }
    Stop();

    // The dialog starts in the documents folder.
    const QDir saved(m_home.filePath("Documents"));
    ASSERT_TRUE(saved.mkpath("."));
    const QString main = StartSession();
    ASSERT_FALSE(main.isEmpty());

    QStringList lost;
    for (int round = 0; round < kRounds; ++round) {
        // No name begins as another does: the dialog's completer offers
        // none of the files saved before.
        const QString name = QString("%1alkname_file_%2").arg(QChar('a' + round)).arg(round);
        SCOPED_TRACE(name.toStdString());
        const QString dialog = OpenSaveAll(main);
        ASSERT_FALSE(dialog.isEmpty()) << "no dialog took the X focus";
        const QStringList before = saved.entryList(QDir::Files);
        // The whole path, as a user types it: the dialog's completer opens
        // and closes its list on the way, at each folder.
        ASSERT_TRUE(Succeeds({"xdotool", "type", "--delay", "10", saved.filePath(name)}));
        ASSERT_TRUE(Succeeds({"xdotool", "key", "Return"}));
        // The dialog has taken the keys once it answers after them; it may
        // have gone by then.
        testsupport::CaughtUp(m_env, dialog);
        if (Shown().contains(dialog)) {
            lost << name + ": Return not taken";
            ASSERT_TRUE(Succeeds({"xdotool", "key", "Escape"}));
            ASSERT_TRUE(WaitFor([&] { return !Shown().contains(dialog); }));
            continue;
        }
        // The presets are read from the processor, then saved.
        QStringList added;
        ASSERT_TRUE(WaitFor([&] {
            added = saved.entryList(QDir::Files);
            for (const QString& was : before)
                added.removeAll(was);
            return !added.isEmpty() && Named("Data transmission").isEmpty();
        })) << "nothing saved";
        if (added != QStringList{name + ".rdda"})
            lost << name + ": saved as " + added.join(", ");
    }
    EXPECT_TRUE(lost.isEmpty()) << kRounds - lost.size() << " of " << kRounds << " whole; "
                                << lost.join("; ").toStdString();
}

} // namespace file_dialog_typing_on_x
