// Typing beyond the keys' own characters on a real X server, into the path
// edit of the firmware update of the running program: a dead key and its
// letter, a Compose sequence, and pinyin through the desktop's input method.
// What the edit holds is read as the desktop reads it: the edit's text
// selected and copied, from the X server's clipboard.

#include "tests/app/AppFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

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
        ASSERT_TRUE(Start());
        const auto* button =
            platform::win::Window::From(View()->GetDlgItem(int(kSystemMenuButton))->GetSafeHwnd());
        ASSERT_TRUE(button && button->widget);
        const QPoint menuButton =
            button->widget->mapTo(button->widget->window(), button->widget->rect().center());
        Stop();

        m_server = std::make_unique<testsupport::Xvfb>();
        ASSERT_FALSE(m_server->Display().isEmpty()) << m_server->Errors().toStdString();
        m_env = testsupport::XSessionEnvironment(m_server->Display(), m_home);
        m_env.insert("LANG", "C.UTF-8");
        m_env.remove("QT_IM_MODULE");
        if (m_desktop) {
            ASSERT_TRUE(m_desktop(m_env));
        }
        ASSERT_TRUE(m_program.Start(m_env, {KT_PROGRAM}));
        QString main;
        ASSERT_TRUE(WaitFor([&] {
            const QStringList shown = Visible("^KAVRO-TUNE$");
            return !shown.isEmpty() && !(main = shown.front()).isEmpty();
        })) << m_program.process.readAllStandardError().toStdString();
        const int before = int(Visible("").size());
        ASSERT_TRUE(Xdotool({"mousemove", "--window", main, QString::number(menuButton.x()),
                             QString::number(menuButton.y()), "click", "1", "mousemove", "0", "0"}));
        ASSERT_TRUE(WaitFor([&] { return int(Visible("").size()) > before; })) << "no menu";
        // Its second item.
        ASSERT_TRUE(Xdotool({"key", "Down", "Down", "Return"}));
        // Keys typed before the X server gives the dialog the focus go to
        // another window (the one under the pointer, where no manager
        // focuses windows).
        QString dialog;
        ASSERT_TRUE(
            WaitFor([&] { return !(dialog = Visible("^Device Firmware Update$").value(0)).isEmpty(); }));
        ASSERT_TRUE(WaitFor([&] { return Run({"xdotool", "getwindowfocus"}).trimmed() == dialog; }));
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

    QTemporaryDir m_home;
    // What runs on the server before the program, with the program's
    // environment to add to.
    std::function<bool(QProcessEnvironment&)> m_desktop;
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    std::unique_ptr<testsupport::Xvfb> m_server;
    ChildProcess m_program;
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

// Pinyin as the desktop's second input method, on a session bus of the
// test's own, switched on by its trigger once the dialog is open, as a user
// does: "nihao" and Space give the first candidate, 你好.
TEST_F(TypingOnXServer, PinyinComposesChineseIntoThePath) {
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
    ChildProcess bus;
    ASSERT_TRUE(bus.Start(QProcessEnvironment::systemEnvironment(),
                          {"dbus-daemon", "--session", "--nofork", "--print-address=1"}));
    QByteArray address;
    ASSERT_TRUE(WaitFor([&] {
        bus.process.waitForReadyRead(100);
        address += bus.process.readAllStandardOutput();
        return address.contains('\n');
    }));
    // The input method's account of the keys it is given.
    const QString logPath = m_home.filePath("fcitx5.log");
    auto log = [&] {
        QFile file(logPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    ChildProcess fcitx;
    m_desktop = [&](QProcessEnvironment& env) {
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(address.trimmed()));
        env.insert("QT_IM_MODULE", "fcitx");
        env.insert("XMODIFIERS", "@im=fcitx");
        fcitx.process.setStandardErrorFile(logPath);
        // No cloud candidates: the test has no network.
        return fcitx.Start(env, {"fcitx5", "--disable=cloudpinyin", "--verbose=*=5"});
    };
    OpenFirmwareUpdate();
    if (IsSkipped() || HasFatalFailure())
        return;

    // Qt gives the input method the keys of the window it has as focused,
    // each window through an input context of its own, made once the
    // window has the focus.  Until the dialog's is made, the dialog's keys
    // reach the program without the input method: a lone Control (the edit
    // ignores it), sent now that the X server has the dialog focused, shows
    // when they pass through it.
    ASSERT_TRUE(WaitFor([&] {
        return Xdotool({"key", "Control_L"}) && log().contains("KeyEvent: Key(Control_L");
    })) << "the input method hears no key of the dialog:\n"
        << log().right(3000).toStdString();
    // Pinyin on, as fcitx5 says of the context it has focused.  Each toggle
    // is looked at once fcitx5 has handled it: on a busy machine the
    // context fcitx5 has focused may still change under the first one,
    // which then turns pinyin on in the one left.
    const auto pinyinOn = [&] { return Run({"fcitx5-remote"}).trimmed() == "2"; };
    const auto handled = [&](qsizetype from) {
        const QByteArray text = log();
        const qsizetype toggle = text.indexOf("KeyEvent: Key(Control+space states=4)", from);
        return toggle >= 0 && text.indexOf("KeyEvent handling time", toggle) >= 0;
    };
    qsizetype fromToggle = -1;
    ASSERT_TRUE(WaitFor([&] {
        if (pinyinOn())
            return true;
        const qsizetype from = log().size();
        if (fromToggle < 0)
            fromToggle = from;
        return Xdotool({"key", "ctrl+space"}) && WaitFor([&] { return handled(from); }) && pinyinOn();
    })) << "pinyin never came on:\n"
        << log().mid(fromToggle, 3000).toStdString();
    ASSERT_TRUE(Xdotool({"key", "n", "i", "h", "a", "o", "space"}));
    EXPECT_EQ(TypedUntil("你好"), std::string("你好")) << log().mid(fromToggle, 3000).toStdString();
}

} // namespace
