// Typing beyond the keys' own characters on a real X server, into the path
// edit of the firmware update of the running program: a dead key and its
// letter, a Compose sequence, and pinyin through the desktop's input method,
// with the keys it hands back, its end in the middle of a word and a disable
// of the dialog while it composes.  What the edit holds is read as the
// desktop reads it: the edit's text selected and copied, from the X server's
// clipboard.

#include "app/UpgradeDlg.h"
#include "sim/lib/SimTcpServer.h"
#include "tests/app/AppFixture.h"
#include "tests/app/DialogSteps.h"
#include "tests/support/CaughtUp.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/KeyRecord.h"
#include "tests/support/MenuByKeys.h"
#include "tests/support/Xvfb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::ChildProcess;
using testsupport::WaitFor;

class TypingOnXServer : public apptest::AppFixture {
protected:
    static constexpr UINT kSystemMenuButton = 8802;

    QString Run(const QStringList& command, bool* ok = nullptr) {
        return testsupport::RunToEnd(m_env, command, ok);
    }
    bool Xdotool(const QStringList& args) { return testsupport::Xdotool(m_env, args); }
    QStringList Visible(const QString& name) {
        return Run({"xdotool", "search", "--onlyvisible", "--name", name}).split('\n', Qt::SkipEmptyParts);
    }

    // The server, then the program on it, its firmware update open and
    // focused with the keys in the path edit.
    void OpenFirmwareUpdate() {
        for (const char* tool : {"Xvfb", "xdotool", "xclip", "setxkbmap"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
        // Where the system menu's button sits, from the same program in
        // this process.
        if (!m_menuButton) {
            ASSERT_TRUE(Start());
            const auto* button =
                platform::win::Window::From(View()->GetDlgItem(int(kSystemMenuButton))->GetSafeHwnd());
            ASSERT_TRUE(button && button->widget);
            m_menuButton = button->widget->mapTo(button->widget->window(), button->widget->rect().center());
            Stop();
        }
        const QPoint menuButton = *m_menuButton;

        m_server = std::make_unique<testsupport::Xvfb>();
        ASSERT_FALSE(m_server->Display().isEmpty()) << m_server->Errors().toStdString();
        m_env = testsupport::XSessionEnvironment(m_server->Display(), m_home);
        m_env.insert("LANG", "C.UTF-8");
        m_env.remove("QT_IM_MODULE");
        if (m_desktop) {
            ASSERT_TRUE(m_desktop(m_env));
        }
        m_keys.AskOf(m_env);
        m_program = std::make_unique<ChildProcess>();
        ASSERT_TRUE(m_program->Start(m_env, {KT_PROGRAM}));
        QString main;
        ASSERT_TRUE(WaitFor([&] {
            const QStringList shown = Visible("^KAVRO-TUNE$");
            return !shown.isEmpty() && !(main = shown.front()).isEmpty();
        })) << m_program->process.readAllStandardError().toStdString();
        // Online, the program reads the processor's state at its start,
        // behind its transfer notice, which takes no click: that is over
        // once the link polls the processor's status.
        if (m_env.contains("KT_DEVICE_PORT")) {
            ASSERT_TRUE(WaitFor([&] {
                const std::vector<sim::SimFrame> asked = m_processor.Requests();
                return std::any_of(asked.begin(), asked.end(), sim::IsStatusPoll) &&
                       Visible("^Data transmission$").isEmpty();
            })) << "never online";
        }
        // The main window has the keys as the user opens the dialog from it:
        // without a window manager only the program moves them to the dialog.
        ASSERT_TRUE(Xdotool({"windowfocus", "--sync", main}));
        ASSERT_TRUE(testsupport::CaughtUp(m_env, main)) << "the program never took the keys";
        // Its second item.
        testsupport::MenuByKeys menus(m_env, m_program->process.processId(), &m_keys);
        ASSERT_TRUE(menus.Choose(main, menuButton, 2));
        // Keys typed before the X server gives the dialog the focus go to
        // another window (the one under the pointer, where no manager
        // focuses windows).
        QString dialog;
        ASSERT_TRUE(WaitFor([&] {
            return !(dialog = Visible("^Device Firmware Update$").value(0)).isEmpty();
        })) << "step failed: the dialog: none showed; "
            << menus.Where();
        QString focus;
        ASSERT_TRUE(WaitFor([&] {
            return (focus = Run({"xdotool", "getwindowfocus"}).trimmed()) == dialog;
        })) << "step failed: the dialog "
            << dialog.toStdString() << " never took the X focus; " << menus.Where();
    }
    // The path edit's text, selected and copied; waits for `expected`.
    // Copied again at each look: an input method's commit may come after
    // keys typed later, which it hands on once it has answered.  As UTF-8,
    // which a failure shows as text.
    std::string TypedUntil(const std::string& expected) {
        QString text;
        WaitFor([&] {
            return Xdotool({"key", "ctrl+a", "ctrl+c"}) &&
                   (text = Run({"xclip", "-o", "-selection", "clipboard"})).toStdString() == expected;
        });
        return text.toStdString();
    }

    // The firmware update open as OpenFirmwareUpdate opens it, on a desktop
    // with pinyin as its second input method, on a session bus of the
    // test's own, switched on by its trigger once the dialog is open, as a
    // user does.  `online` adds to the program's environment.
    void OpenFirmwareUpdateWithPinyin(const QProcessEnvironment& online = {}) {
        for (const char* tool : {"dbus-daemon", "fcitx5"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(QDir().mkpath(m_home.filePath("config/fcitx5")));
        QFile profile(m_home.filePath("config/fcitx5/profile"));
        ASSERT_TRUE(profile.open(QIODevice::WriteOnly));
        profile.write("[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=pinyin\n\n"
                      "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                      "[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n"
                      "[GroupOrder]\n0=Default\n");
        profile.close();

        // The bus's address is the first line it writes.
        m_bus = std::make_unique<ChildProcess>();
        ASSERT_TRUE(m_bus->Start(QProcessEnvironment::systemEnvironment(),
                                 {"dbus-daemon", "--session", "--nofork", "--print-address=1"}));
        QByteArray address;
        ASSERT_TRUE(WaitFor([&] {
            m_bus->process.waitForReadyRead(100);
            address += m_bus->process.readAllStandardOutput();
            return address.contains('\n');
        }));
        m_fcitx = std::make_unique<ChildProcess>();
        m_desktop = [&](QProcessEnvironment& env) {
            env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(address.trimmed()));
            env.insert("QT_IM_MODULE", "fcitx");
            env.insert("XMODIFIERS", "@im=fcitx");
            env.insert(online);
            m_fcitx->process.setStandardErrorFile(m_home.filePath("fcitx5.log"));
            // No cloud candidates: the test has no network.
            return m_fcitx->Start(env, {"fcitx5", "--disable=cloudpinyin", "--verbose=*=5"});
        };
        OpenFirmwareUpdate();
        m_desktop = nullptr;
        if (IsSkipped() || HasFatalFailure())
            return;

        // Qt gives the input method the keys of the window it has as focused,
        // each window through an input context of its own, made once the
        // window has the focus.  Until the dialog's is made, the dialog's keys
        // reach the program without the input method: a lone Control (the edit
        // ignores it), sent now that the X server has the dialog focused, shows
        // when they pass through it.
        ASSERT_TRUE(WaitFor([&] {
            return Xdotool({"key", "Control_L"}) && FcitxLog().contains("KeyEvent: Key(Control_L");
        })) << "the input method hears no key of the dialog:\n"
            << FcitxLog().right(3000).toStdString();
        // Pinyin on, as fcitx5 says of the context it has focused.  Each toggle
        // is looked at once fcitx5 has handled it: on a busy machine the
        // context fcitx5 has focused may still change under the first one,
        // which then turns pinyin on in the one left.
        const auto pinyinOn = [&] { return Run({"fcitx5-remote"}).trimmed() == "2"; };
        const auto handled = [&](qsizetype from) {
            const QByteArray text = FcitxLog();
            const qsizetype toggle = text.indexOf("KeyEvent: Key(Control+space states=4)", from);
            return toggle >= 0 && text.indexOf("KeyEvent handling time", toggle) >= 0;
        };
        m_fromToggle = -1;
        ASSERT_TRUE(WaitFor([&] {
            if (pinyinOn())
                return true;
            const qsizetype from = FcitxLog().size();
            if (m_fromToggle < 0)
                m_fromToggle = from;
            return Xdotool({"key", "ctrl+space"}) && WaitFor([&] { return handled(from); }) && pinyinOn();
        })) << "pinyin never came on:\n"
            << FcitxLog().mid(m_fromToggle, 3000).toStdString();
    }
    // The input method's account of the keys it is given.
    QByteArray FcitxLog() const {
        QFile file(m_home.filePath("fcitx5.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::string FcitxLogSinceToggle() const {
        return FcitxLog().mid(std::max<qsizetype>(m_fromToggle, 0), 3000).toStdString();
    }
    // Types `text` into the path edit, in place of what it held, with
    // pinyin off for it; then starts composing `pinyin`, and waits until
    // fcitx5 has handled its last key.
    void TypeThenCompose(const QString& text, const QStringList& pinyin) {
        const qsizetype from = FcitxLog().size();
        ASSERT_TRUE(Xdotool({"key", "ctrl+a", "ctrl+space"}));
        ASSERT_TRUE(Xdotool({"type", text}));
        ASSERT_TRUE(Xdotool({"key", "ctrl+space"}));
        ASSERT_TRUE(Xdotool(QStringList{"key"} + pinyin));
        const QByteArray last = "KeyEvent: Key(" + pinyin.back().toUtf8() + " states=0)";
        ASSERT_TRUE(WaitFor([&] {
            const QByteArray log = FcitxLog();
            for (qsizetype at = log.indexOf(last, from); at >= 0; at = log.indexOf(last, at + 1)) {
                const qsizetype end = log.indexOf('\n', at);
                if (end >= 0 && log.mid(at, end - at).endsWith("Release:1") &&
                    log.indexOf("KeyEvent handling time", end) >= 0)
                    return true;
            }
            return false;
        })) << FcitxLog().mid(from, 3000).toStdString();
    }
    // fcitx5, ended, started again on the test's bus, and pinyin switched
    // on once it hears the keys of the dialog.
    void RestartFcitxWithPinyin() {
        const qsizetype from = FcitxLog().size();
        m_fcitx = std::make_unique<ChildProcess>();
        m_fcitx->process.setStandardErrorFile(m_home.filePath("fcitx5.log"), QIODevice::Append);
        ASSERT_TRUE(m_fcitx->Start(m_env, {"fcitx5", "--disable=cloudpinyin", "--verbose=*=5"}));
        ASSERT_TRUE(WaitFor([&] {
            return Xdotool({"key", "Control_L"}) && FcitxLog().indexOf("KeyEvent: Key(Control_L", from) >= 0;
        })) << "the input method started again hears no key:\n"
            << FcitxLog().mid(from, 3000).toStdString();
        ASSERT_TRUE(WaitFor([&] {
            if (Run({"fcitx5-remote"}).trimmed() == "2")
                return true;
            const qsizetype toggle = FcitxLog().size();
            return Xdotool({"key", "ctrl+space"}) && WaitFor([&] {
                       const QByteArray log = FcitxLog();
                       const qsizetype at = log.indexOf("KeyEvent: Key(Control+space states=4)", toggle);
                       return at >= 0 && log.indexOf("KeyEvent handling time", at) >= 0;
                   }) &&
                   Run({"fcitx5-remote"}).trimmed() == "2";
        })) << "pinyin never came on again:\n"
            << FcitxLog().mid(from, 3000).toStdString();
    }
    // The program, its input method, the bus and the server end, for the
    // next desktop.
    void EndDesktop() {
        m_program.reset();
        m_fcitx.reset();
        m_bus.reset();
        m_server.reset();
    }

    QTemporaryDir m_home;
    // What runs on the server before the program, with the program's
    // environment to add to.
    std::function<bool(QProcessEnvironment&)> m_desktop;
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    std::optional<QPoint> m_menuButton;
    std::unique_ptr<testsupport::Xvfb> m_server;
    std::unique_ptr<ChildProcess> m_bus;
    std::unique_ptr<ChildProcess> m_fcitx;
    std::unique_ptr<ChildProcess> m_program;
    testsupport::KeyRecord m_keys;
    // The processor of the tests that run online.
    sim::SimProcessor m_processor;
    sim::SimTcpServer m_simulator{m_processor};
    qsizetype m_fromToggle = -1; // in fcitx5's log, where pinyin was turned on
};

// Each row types into the path edit, its text selected so that the row's
// text replaces it.
TEST_F(TypingOnXServer, DeadKeysAndComposeSequencesTypeOneCharacter) {
    OpenFirmwareUpdate();
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Row {
        const char* what;
        QStringList layout; // setxkbmap's arguments
        QStringList keys;
        const char* text;
    };
    const Row rows[] = {
        {"dead acute", {"us", "-variant", "intl"}, {"c", "a", "f", "dead_acute", "e"}, "café"},
        {"Compose ' e",
         {"us", "-option", "compose:ralt"},
         {"Multi_key", "apostrophe", "e", "period", "b"},
         "é.b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        bool ok = false;
        Run(QStringList{"setxkbmap"} + row.layout, &ok);
        ASSERT_TRUE(ok);
        ASSERT_TRUE(Xdotool(QStringList{"key", "ctrl+a"} + row.keys));
        EXPECT_EQ(TypedUntil(row.text), std::string(row.text));
    }
}

// Pinyin as the desktop's second input method: "nihao" and Space give the
// first candidate, 你好.
TEST_F(TypingOnXServer, PinyinComposesChineseIntoThePath) {
    OpenFirmwareUpdateWithPinyin();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(Xdotool({"key", "n", "i", "h", "a", "o", "space"}));
    EXPECT_EQ(TypedUntil("你好"), std::string("你好")) << FcitxLogSinceToggle();
}

// Keys pinyin has no use for while it composes are handed back to the
// program: the edit ignores them, and the word goes on.
TEST_F(TypingOnXServer, KeysPinyinHandsBackMidWordLeaveTheWordComposing) {
    OpenFirmwareUpdateWithPinyin();
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const char* key : {"F2", "Insert", "Next"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(Xdotool({"key", "ctrl+a", "n", "i", key, "h", "a", "o", "space"}));
        EXPECT_EQ(TypedUntil("你好"), std::string("你好")) << FcitxLogSinceToggle();
    }
}

// fcitx5 ends in the middle of a word: the keys act on the edit at once,
// and the word it composed is never typed, neither at the key nor as the
// keys leave the edit.  A desktop of its own for each row.
TEST_F(TypingOnXServer, TheWordOfAnInputMethodThatEndedIsNeverTyped) {
    const struct {
        const char* key;
        QStringList then;
        const char* text;
    } rows[] = {
        {"BackSpace", {"X"}, "abX"},
        // The dialog takes the keys from the edit at either key, and gives
        // them to its first control, the edit, at a Tab.
        {"Return", {"Tab"}, "abc"},
        {"Escape", {"Tab"}, "abc"},
        // To the button after the edit, and back.
        {"Tab", {"shift+Tab"}, "abc"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        OpenFirmwareUpdateWithPinyin();
        if (IsSkipped() || HasFatalFailure())
            return;
        TypeThenCompose("abc", {"n", "i"});
        if (HasFatalFailure())
            return;
        m_fcitx->process.kill();
        ASSERT_TRUE(m_fcitx->process.waitForFinished(30000));
        ASSERT_TRUE(Xdotool(QStringList{"key", row.key} + row.then));
        EXPECT_EQ(TypedUntil(row.text), std::string(row.text));
        EndDesktop();
    }
}

// fcitx5 ends in the middle of a word and the keys after it act on the
// edit; what it composed stays untyped whatever the user does next, and
// once fcitx5 is back it composes and commits words again.  A desktop of
// its own for each row.
TEST_F(TypingOnXServer, TheWordOfAnInputMethodThatEndedNeverArrivesLater) {
    // Where the path edit and the button beside it sit in the dialog, from
    // the same program in this process.
    constexpr UINT kFirmwareUpdate = 727;
    const auto centre = [](CWnd& control) {
        const QWidget* widget = platform::win::Window::From(control.GetSafeHwnd())->widget;
        return widget->mapTo(widget->window(), widget->rect().center());
    };
    QPoint edit;
    QPoint browse;
    ASSERT_TRUE(Start());
    apptest::WhenOpen<CUpgradeDlg>([&](CUpgradeDlg& d) {
        edit = centre(*d.GetDlgItem(int(CUpgradeDlg::kPathEdit)));
        browse = centre(*d.GetDlgItem(int(CUpgradeDlg::kBrowseButton)));
        d.EndDialog(IDCANCEL);
    });
    View()->SendMessage(WM_COMMAND, kFirmwareUpdate);
    Stop();
    ASSERT_FALSE(edit.isNull());

    QString dialog;
    const auto clickAt = [&](QPoint at) {
        return Xdotool({"mousemove", "--window", dialog, QString::number(at.x()), QString::number(at.y()),
                        "click", "1", "mousemove", "0", "0"});
    };
    const struct {
        const char* what;
        std::function<void()> then;
        const char* text; // in the edit with the keys at the end
    } rows[] = {
        {"a click in the edit", [&] { ASSERT_TRUE(clickAt(edit)); }, "abX"},
        // Its name edit has the keys as it opens.
        {"a click on Browse, a name typed in the file dialog",
         [&] {
             ASSERT_TRUE(clickAt(browse));
             ASSERT_TRUE(WaitFor([&] {
                 const QString open = Visible("^Open$").value(0);
                 return !open.isEmpty() && Run({"xdotool", "getwindowfocus"}).trimmed() == open;
             })) << "no file dialog with the keys";
             ASSERT_TRUE(Xdotool({"type", "Y"}));
         },
         "Y"},
        {"Tab and back",
         [&] {
             ASSERT_TRUE(Xdotool({"key", "Tab", "shift+Tab"}));
         },
         "abX"},
        {"fcitx5 started again, a word composed",
         [&] {
             RestartFcitxWithPinyin();
             ASSERT_TRUE(Xdotool({"key", "n", "i", "h", "a", "o", "space"}));
         },
         "abX你好"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OpenFirmwareUpdateWithPinyin();
        if (IsSkipped() || HasFatalFailure())
            return;
        dialog = Visible("^Device Firmware Update$").value(0);
        TypeThenCompose("abc", {"n", "i"});
        if (HasFatalFailure())
            return;
        m_fcitx->process.kill();
        ASSERT_TRUE(m_fcitx->process.waitForFinished(30000));
        ASSERT_TRUE(Xdotool({"key", "BackSpace", "X"}));
        ASSERT_EQ(TypedUntil("abX"), "abX");
        // What comes next goes after the text, not in place of it.
        ASSERT_TRUE(Xdotool({"key", "End"}));
        row.then();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(TypedUntil(row.text), std::string(row.text)) << FcitxLogSinceToggle();
        EXPECT_EQ(m_program->process.state(), QProcess::Running) << "the program ended";
        EndDesktop();
    }
}

// The link to the processor lost while pinyin composes: the notice that
// says so disables the dialog, and the word is committed to the edit once,
// as it was composed, before the notice takes the keys.
TEST_F(TypingOnXServer, AWordComposedAsTheLinkIsLostIsCommittedOnce) {
    if (QStandardPaths::findExecutable("ping").isEmpty())
        GTEST_SKIP() << "ping is not installed (scripts/setup.sh installs it)";
    // The program connects only to an address that answers a ping.
    bool pinged = false;
    Run({"ping", "-c", "1", "-W", "3", "127.0.0.1"}, &pinged);
    if (!pinged)
        GTEST_SKIP() << "ping 127.0.0.1 fails here (a container without the ping's capability)";
    ASSERT_TRUE(m_simulator.Start(0));
    QProcessEnvironment online;
    online.insert("KT_DEVICE_IP", "127.0.0.1");
    online.insert("KT_DEVICE_PORT", QString::number(m_simulator.Port()));
    OpenFirmwareUpdateWithPinyin(online);
    if (IsSkipped() || HasFatalFailure())
        return;
    TypeThenCompose("abc", {"n", "i", "h", "a", "o"});
    if (HasFatalFailure())
        return;
    m_simulator.Stop();
    ASSERT_TRUE(WaitFor([&] { return !Visible("^Prompting$").isEmpty(); })) << "no notice of the lost link";
    // The notice ends by itself, and the keys go back to the edit.
    ASSERT_TRUE(WaitFor([&] { return Visible("^Prompting$").isEmpty(); }));
    EXPECT_EQ(TypedUntil("abcni hao"), std::string("abcni hao")) << FcitxLogSinceToggle();
}

} // namespace
