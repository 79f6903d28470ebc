// Names typed into the program's file dialog on a real X server under its
// window manager, the program online against the simulated processor: with
// it sharing one core with a busy loop, as on a machine busy with other
// work, each name typed into Save All's dialog is the name the presets are
// saved under, in every round, the first dialog of the run among them; and
// the name typed once the box that tells of a lost link has come and gone
// over the dialog is the file chosen, and a key down as that box opened and
// let go in the dialog types at its next press.

#include "sim/lib/SimTcpServer.h"
#include "tests/app/AppFixture.h"
#include "tests/app/ControlCentre.h"
#include "tests/app/PresetMenu.h"
#include "tests/app/UpdatePlaces.h"
#include "tests/support/CaughtUp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KeyRecord.h"
#include "tests/support/MenuByKeys.h"
#include "tests/support/MissingTools.h"
#include "tests/support/OneCpu.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/Settled.h"
#include "tests/support/WindowManager.h"
#include "tests/support/Xvfb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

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
        EndSession();
        AppFixture::TearDown();
    }

    QString Run(const QStringList& command, bool* ok = nullptr) {
        return testsupport::RunToEnd(m_env, command, ok).trimmed();
    }
    bool Succeeds(const QStringList& command) { return testsupport::Succeeds(m_env, command); }
    testsupport::ProgramWindows Windows() const {
        return testsupport::ProgramWindows(m_env, m_program->process.processId());
    }

    // The program online on a server of the test's own under `manager`; with
    // `busy`, it and a busy loop on one core.  Its main window.
    QString StartSession(const QString& manager = "jwm", bool busy = true) {
        m_xvfb = std::make_unique<testsupport::Xvfb>("1600x1000x24");
        if (m_xvfb->Display().isEmpty()) {
            ADD_FAILURE() << m_xvfb->Errors().toStdString();
            return {};
        }
        m_env = testsupport::TypingEnvironment(testsupport::XSessionEnvironment(m_xvfb->Display(), m_home));
        // The server repeats a key whose release comes later than its
        // repeat delay: on a loaded machine the tool typing a name, or the
        // server itself, can be held off that long between a key's press
        // and its release, and the name took a doubled letter no one typed.
        if (!Succeeds({"xset", "r", "off"})) {
            ADD_FAILURE() << "xset could not turn the server's key repeat off";
            return {};
        }
        m_manager = std::make_unique<ChildProcess>();
        if (const auto taken = testsupport::StartWindowManager(*m_manager, m_env, manager,
                                                               {"taskset", "-c", testsupport::OneCpu()});
            !taken) {
            ADD_FAILURE() << taken.message();
            return {};
        }
        if (!m_simulator.Start(0)) {
            ADD_FAILURE() << "no simulated processor";
            return {};
        }
        QProcessEnvironment env = m_env;
        env.insert("KT_DEVICE_IP", "127.0.0.1");
        env.insert("KT_DEVICE_PORT", QString::number(m_simulator.Port()));
        m_keys.AskOf(env);
        const QString cpu = testsupport::OneCpu();
        m_program = std::make_unique<ChildProcess>();
        if (!m_program->Start(env,
                              busy ? QStringList{"taskset", "-c", cpu, KT_PROGRAM} : QStringList{KT_PROGRAM}))
            return {};
        QString main;
        if (!WaitFor([&] { return !(main = Windows().Named("KAVRO-TUNE")).isEmpty(); })) {
            ADD_FAILURE() << "no main window: " << m_program->process.readAllStandardError().toStdString();
            return {};
        }
        // Online once the connect's transfer is over and the link polls.
        const std::size_t before = m_processor.Requests().size();
        if (!WaitFor([&] {
                const std::vector<sim::SimFrame> asked = m_processor.Requests();
                for (std::size_t i = before; i < asked.size(); ++i)
                    if (sim::IsStatusPoll(asked[i]))
                        return Windows().Named("Data transmission").isEmpty();
                return false;
            })) {
            ADD_FAILURE() << "never online";
            return {};
        }
        // Clicks go by the window's place once the manager is done placing it.
        if (const auto placed = testsupport::ReadyForClicks(m_env, main); !placed) {
            ADD_FAILURE() << "the main window never settled: " << placed.message();
            return {};
        }
        if (busy) {
            m_busy = std::make_unique<ChildProcess>();
            if (!m_busy->Start(m_env, {"taskset", "-c", cpu, "sh", "-c", "while :; do :; done"}))
                return {};
        }
        return main;
    }

    // The program's menus chosen from by keys, its windows, and where the
    // keys went, for a failure's message.
    testsupport::MenuByKeys Menus() const {
        return testsupport::MenuByKeys(m_env, m_program->process.processId(), &m_keys);
    }

    // Save All from the preset menu, by keys; `*dialog` is the dialog that
    // took the X focus.
    ::testing::AssertionResult OpenSaveAll(const QString& main, QString* dialog) {
        testsupport::MenuByKeys menus = Menus();
        const QStringList before = menus.Windows().Shown();
        if (auto chosen = menus.Choose(main, m_presetButton, kSaveAllPresetsPosition); !chosen)
            return chosen;
        if ((*dialog = menus.NewFocus(before)).isEmpty())
            return ::testing::AssertionFailure() << "step failed: the dialog: none took the X focus\n"
                                                 << menus.Where();
        return ::testing::AssertionSuccess();
    }

    // The session ended, for the next one.
    void EndSession() {
        m_busy.reset();
        m_program.reset();
        m_manager.reset();
        m_xvfb.reset();
        m_simulator.Stop();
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
    testsupport::KeyRecord m_keys;
};

TEST_F(FileDialogTypingOnXServer, EveryNameTypedUnderLoadIsTheNameSavedUnder) {
    if (const std::string why =
            testsupport::MissingTools({"Xvfb", "jwm", "xdotool", "xprop", "xset", "taskset"});
        !why.empty())
        GTEST_SKIP() << why;
    // Where the preset menu's button is, from the same program in this
    // process.
    ASSERT_TRUE(Start());
    m_presetButton = apptest::CentreInWindow(View()->GetDlgItem(int(apptest::kPresetMenuButton)));
    Stop();
    ASSERT_FALSE(m_presetButton.isNull()) << "no preset menu button";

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
        QString dialog;
        ASSERT_TRUE(OpenSaveAll(main, &dialog));
        const QStringList before = saved.entryList(QDir::Files);
        // The whole path, as a user types it: the dialog's completer opens
        // and closes its list on the way, at each folder.
        ASSERT_TRUE(Succeeds({"xdotool", "type", "--delay", "10", saved.filePath(name)}));
        ASSERT_TRUE(Succeeds({"xdotool", "key", "Return"}));
        // The dialog has taken the keys once it answers after them; it may
        // have gone by then.
        testsupport::CaughtUp(m_env, dialog);
        if (Windows().Shown().contains(dialog)) {
            lost << name + ": Return not taken; " + QString::fromStdString(Menus().Where());
            ASSERT_TRUE(Succeeds({"xdotool", "key", "Escape"}));
            ASSERT_TRUE(WaitFor([&] { return !Windows().Shown().contains(dialog); }));
            continue;
        }
        // The presets are read from the processor, then saved.
        QStringList added;
        ASSERT_TRUE(WaitFor([&] {
            added = saved.entryList(QDir::Files);
            for (const QString& was : before)
                added.removeAll(was);
            return !added.isEmpty() && Windows().Named("Data transmission").isEmpty();
        })) << "nothing saved; "
            << Menus().Where();
        if (added != QStringList{name + ".rdda"})
            lost << name + ": saved as " + added.join(", ");
    }
    EXPECT_TRUE(lost.isEmpty()) << kRounds - lost.size() << " of " << kRounds << " whole; "
                                << lost.join("; ").toStdString();
}

class LinkLostUnderFileDialog : public FileDialogTypingOnXServer {
protected:
    // Where the update is opened and its file dialog reached, from the same
    // program in this process, on a machine where the test can run.
    void SetUp() override {
        FileDialogTypingOnXServer::SetUp();
        if (HasFatalFailure())
            return;
        if (const std::string why = Unrunnable(); !why.empty())
            GTEST_SKIP() << why;
        ASSERT_TRUE(Start());
        m_places = apptest::UpdatePlacesIn(*View());
        Stop();
        ASSERT_FALSE(m_places.edit.isNull()) << "the update's dialog never opened";
    }
    void TearDown() override {
        ReleasePort();
        FileDialogTypingOnXServer::TearDown();
    }
    void ReleasePort() {
        if (m_heldPort >= 0)
            ::close(m_heldPort);
        m_heldPort = -1;
    }

    // Why the test cannot run here; empty when it can.
    static std::string Unrunnable() {
        if (std::string why = testsupport::MissingTools(
                {"Xvfb", "openbox", "jwm", "xdotool", "xprop", "xset", "xclip", "taskset", "ping"});
            !why.empty())
            return why;
        // The program connects only to an address that answers a ping.
        bool pinged = false;
        testsupport::RunToEnd(QProcessEnvironment::systemEnvironment(),
                              {"ping", "-c", "1", "-W", "3", "127.0.0.1"}, &pinged);
        if (!pinged)
            return "ping 127.0.0.1 fails here (a container without the ping's capability)";
        return {};
    }

    // The pointer leaves once the program has taken the click: under load a
    // release followed at once by the pointer's leaving reached the program
    // where the pointer had gone, and the button, released outside itself,
    // did nothing.
    bool ClickAt(const QString& window, QPoint point) {
        return Succeeds({"xdotool", "mousemove", "--window", window, QString::number(point.x()),
                         QString::number(point.y()), "click", "1"}) &&
               testsupport::CaughtUp(m_env, window) && Succeeds({"xdotool", "mousemove", "0", "0"});
    }

    // A session under `manager`, online, in which the firmware update's
    // file dialog has the keys and holds `named` in its field: its main
    // window is `m_main`, the update `m_update`, its file dialog `m_open`.
    void OpenTheFileDialog(const char* manager, const QString& named) {
        m_main = StartSession(manager, false);
        ASSERT_FALSE(m_main.isEmpty());
        // The update from the system menu, its second item, once the main
        // window has the keys and the program has caught up.
        ASSERT_TRUE(Succeeds({"xdotool", "windowfocus", "--sync", m_main}) &&
                    testsupport::CaughtUp(m_env, m_main))
            << "step failed: the main window's taking the keys\n"
            << Menus().Where();
        ASSERT_TRUE(Menus().Choose(m_main, m_places.menuButton, 2));
        ASSERT_TRUE(WaitFor([&] {
            return !(m_update = Windows().Named("Device Firmware Update")).isEmpty();
        })) << "no update dialog; "
            << Menus().Where();
        ASSERT_TRUE(WaitFor([&] { return Windows().Focus() == m_update; }))
            << "the update never took the keys; " << Menus().Where();
        // Clicks in the dialog go by its place once the manager is done
        // placing it, the program having taken what came before.
        const auto placed = testsupport::ReadyForClicks(m_env, m_update);
        ASSERT_TRUE(placed) << placed.message();
        ASSERT_TRUE(ClickAt(m_update, m_places.browse)) << "step failed: the click on Browse";
        ASSERT_TRUE(WaitFor([&] {
            return !(m_open = Windows().Named("Open")).isEmpty() && Windows().Focus() == m_open;
        })) << "no file dialog with the keys; "
            << Menus().Where();
        ASSERT_TRUE(Succeeds({"xdotool", "type", "--delay", "10", named}) &&
                    testsupport::CaughtUp(m_env, m_open))
            << "step failed: the name typed in the file dialog: not sent or not answered";
    }

    // The simulated processor gone, its port kept unanswered so that no
    // other server taking it answers the program's connects again; `box` is
    // the box that tells of the lost link, once it shows.
    void CutTheLink(QString& box) {
        const std::uint16_t port = m_simulator.Port();
        m_simulator.Stop();
        m_heldPort = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Its connections just closed wait out their time on it.
        const int reuse = 1;
        ::setsockopt(m_heldPort, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(m_heldPort, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
            << "step failed: the link's port kept";
        // One search at each look: the box is up for two seconds.
        ASSERT_TRUE(WaitFor([&] {
            box = Run({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                       QString::number(m_program->process.processId()), "--name", "^Prompting$"})
                      .section('\n', 0, 0);
            return !box.isEmpty();
        })) << "step failed: no box of the lost link showed\n"
            << Menus().Where();
    }

    // A session under `manager` in which the link goes while the firmware
    // update's file dialog holds `named` in its field; Return pressed as
    // the box that tells of it shows, then `typed` in place of `named` and
    // Return once the box has gone.  `late` when Return came after the box
    // ended by itself: the session then shows nothing.
    void TypeAroundTheBox(const char* manager, const QString& named, const QString& typed, bool& late) {
        OpenTheFileDialog(manager, named);
        if (HasFatalFailure())
            return;
        QString box;
        CutTheLink(box);
        if (HasFatalFailure())
            return;
        // The box ends by itself two seconds after it opens: the Return
        // comes late where the tools the test starts to find the box and
        // press the key, each a process on a loaded machine, took longer.
        // The program's key record tells whether the box took it.
        const qint64 mark = m_keys.Mark();
        ASSERT_TRUE(Succeeds({"xdotool", "key", "Return"}));
        ASSERT_TRUE(testsupport::CaughtUp(m_env, m_main));
        const QString taker = m_keys.FirstTaker(mark, "Return");
        ASSERT_FALSE(taker.isEmpty()) << "the program never took the Return; " << Menus().Where();
        late = taker != box && !Windows().Shown().contains(box);
        if (late) {
            std::cout << "[   NOTE   ] under " << manager << " the Return came after the box had ended\n";
            return;
        }
        // Once the program has taken the key, the box has answered it.
        EXPECT_EQ(taker, box) << "the Return went elsewhere while the box showed; " << Menus().Where();
        EXPECT_FALSE(Windows().Shown().contains(box)) << "Return did not answer the box; " << Menus().Where();
        ASSERT_TRUE(WaitFor([&] { return !Windows().Shown().contains(box); }));
        ASSERT_TRUE(testsupport::CaughtUp(m_env, m_main));
        ASSERT_TRUE(Windows().Shown().contains(m_open)) << "Return under the box answered the file dialog";

        // The name in the field replaced by the one typed now.
        ASSERT_TRUE(Succeeds({"xdotool", "key", "ctrl+a"}));
        ASSERT_TRUE(Succeeds({"xdotool", "type", "--delay", "10", typed}));
        ASSERT_TRUE(Succeeds({"xdotool", "key", "Return"}));
        testsupport::CaughtUp(m_env, m_open);
        ASSERT_FALSE(Windows().Shown().contains(m_open)) << "Return not taken by the file dialog";
        // The update's path edit shows the file chosen.
        ASSERT_TRUE(WaitFor([&] { return Windows().Focus() == m_update; })) << Menus().Where();
        ASSERT_TRUE(ClickAt(m_update, m_places.edit));
        QString chosen;
        WaitFor([&] {
            return Succeeds({"xdotool", "key", "ctrl+a", "ctrl+c"}) &&
                   (chosen = Run({"xclip", "-o", "-selection", "clipboard"})) == typed;
        });
        EXPECT_EQ(chosen.toStdString(), typed.toStdString()) << Menus().Where();
    }

    // A session under `manager` in which `key` is pressed in the firmware
    // update's file dialog as a name is typed there, and held while the link
    // goes and its box shows and ends by itself; let go in the file dialog,
    // which is then closed by Escape, and typed with "123" in the update's
    // path edit, which must read them.
    void HoldAcrossTheBox(const char* manager, const char* key) {
        const auto failed = [&](const char* step) {
            return "step failed: " + std::string(step) + "\n" + Menus().Where();
        };
        OpenTheFileDialog(manager, "named_first");
        if (HasFatalFailure())
            return;
        const QString name = QString(key).toUpper();
        qint64 mark = m_keys.Mark();
        ASSERT_TRUE(Succeeds({"xdotool", "keydown", key}) && testsupport::CaughtUp(m_env, m_open))
            << failed("the key's press in the file dialog: not sent or not answered");
        ASSERT_EQ(m_keys.FirstTaker(mark, name), m_open)
            << failed("the key's press: the file dialog never took it");
        // The key as the program keeps it, from the record of its press.
        const QString code = m_keys.Since(mark).section(" press " + name + " (", 1).section(')', 0, 0);
        const qint64 cut = m_keys.Mark();
        QString box;
        CutTheLink(box);
        if (HasFatalFailure())
            return;
        // The box held the key down as it opened: the hold its release ends.
        bool held = false;
        for (const QString& line : m_keys.Since(cut).split('\n'))
            held |= line.contains("keys down held at an opening;") &&
                    line.section(" held {", 1).section('}', 0, 0).split(' ').contains(code);
        ASSERT_TRUE(held) << failed("the box's opening: the key was not held as down");
        ASSERT_TRUE(WaitFor([&] { return !Windows().Shown().contains(box); }))
            << failed("the box of the lost link: it never ended by itself");
        ASSERT_TRUE(WaitFor([&] { return Windows().Focus() == m_open; }) &&
                    testsupport::CaughtUp(m_env, m_open))
            << failed("the file dialog never took the keys back from the box");
        mark = m_keys.Mark();
        ASSERT_TRUE(Succeeds({"xdotool", "keyup", key}) && testsupport::CaughtUp(m_env, m_open))
            << failed("the key's release in the file dialog: not sent or not answered");
        ASSERT_TRUE(m_keys.Since(mark).contains(QString(" release %1 (%2) to %3 ").arg(name, code, m_open)))
            << failed("the key's release: the file dialog never took it");
        ASSERT_TRUE(Succeeds({"xdotool", "key", "Escape"}) && WaitFor([&] {
                        return !Windows().Shown().contains(m_open) && Windows().Focus() == m_update;
                    }))
            << failed("Escape did not close the file dialog and give the keys back to the update");
        ASSERT_TRUE(ClickAt(m_update, m_places.edit)) << failed("the click on the update's path edit");
        ASSERT_TRUE(Succeeds({"xdotool", "key", "ctrl+a", "BackSpace", key, "1", "2", "3"}) &&
                    testsupport::CaughtUp(m_env, m_update))
            << failed("typing in the update's path edit: not sent or not answered");
        ASSERT_TRUE(Succeeds({"xdotool", "key", "ctrl+a", "ctrl+c"}) &&
                    testsupport::CaughtUp(m_env, m_update))
            << failed("the copy of the path edit: not sent or not answered");
        EXPECT_EQ(Run({"xclip", "-o", "-selection", "clipboard"}).toStdString(), key + std::string("123"))
            << failed("the key's first press in the update's path edit after its release");
    }

    apptest::UpdatePlaces m_places;
    QString m_main;
    QString m_update;
    QString m_open;
    int m_heldPort = -1;
};

// The link lost while the firmware update's file dialog is open, a name
// typed in its field: the box that tells of the loss shows over the dialog,
// and Return while it shows answers the box, not the file dialog.  Once the
// box has ended by itself, what is typed goes to the field again, and the
// file named there is the one the update takes.  Under either manager.
TEST_F(LinkLostUnderFileDialog, TheNameTypedAfterTheBoxIsTheFileChosen) {

    // Two images: the one named as the link goes, and the one typed after.
    const QDir folder(m_home.filePath("Documents"));
    ASSERT_TRUE(folder.mkpath("."));
    const QString named = folder.filePath("named_first.bin");
    const QString typed = folder.filePath("typed_after.bin");
    for (const QString& path : {named, typed}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QStringList unproven;
    for (const char* manager : {"openbox", "jwm"}) {
        SCOPED_TRACE(manager);
        // A session whose Return came after the box had ended is run again.
        bool late = true;
        for (int attempt = 0; attempt < 3 && late; ++attempt) {
            TypeAroundTheBox(manager, named, typed, late);
            EndSession();
            ReleasePort();
            if (HasFatalFailure())
                return;
        }
        if (late)
            unproven << manager;
    }
    if (!unproven.isEmpty())
        GTEST_SKIP() << "Return never came before the box ended by itself under "
                     << unproven.join(", ").toStdString();
}

// A key down in the file dialog as the box of the lost link opens over it,
// held while the box shows and ends by itself, and let go in the file
// dialog: the program saw it come up there, and the key's next press in a
// window of the program's own types, as a user typing on would expect.
// Under either manager.
TEST_F(LinkLostUnderFileDialog, AKeyHeldThroughTheBoxTypesAtItsNextPress) {
    for (const char* manager : {"openbox", "jwm"}) {
        SCOPED_TRACE(manager);
        HoldAcrossTheBox(manager, "q");
        EndSession();
        ReleasePort();
        if (HasFatalFailure())
            return;
    }
}

} // namespace file_dialog_typing_on_x
