// Typing beyond the keys' own characters on a real X server, into the path
// edit of the firmware update of the running program: a dead key and its
// letter, and a Compose sequence.  What the edit holds is read as the
// desktop reads it: the edit's text selected and copied, from the X
// server's clipboard.

#include "tests/app/AppFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

using testsupport::ChildProcess;

class TypingOnXServer : public apptest::AppFixture {
protected:
    static constexpr UINT kSystemMenuButton = 8802;

    // Polls `done`; bounded far above a start under a sanitizer on a busy
    // machine.
    template <typename Done> static bool WaitFor(Done done) {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < end;)
            if (done())
                return true;
        return done();
    }
    QString Run(const QStringList& command, bool* ok = nullptr) {
        return testsupport::RunToEnd(m_env, command, ok);
    }
    bool Xdotool(const QStringList& args) {
        bool ok = false;
        Run(QStringList{"xdotool"} + args, &ok);
        return ok;
    }
    QStringList Visible(const QString& name) {
        return Run({"xdotool", "search", "--onlyvisible", "--name", name}).split('\n', Qt::SkipEmptyParts);
    }

    // The server, then the program on it, its firmware update open with
    // the keys in the path edit.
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
        ASSERT_TRUE(WaitFor([&] { return !Visible("^Device Firmware Update$").isEmpty(); }));
    }
    // The path edit's text, selected and copied; waits for `expected`.
    QString TypedUntil(const QString& expected) {
        if (!Xdotool({"key", "ctrl+a", "ctrl+c"}))
            return {};
        QString text;
        WaitFor([&] { return (text = Run({"xclip", "-o", "-selection", "clipboard"})) == expected; });
        return text;
    }

    QTemporaryDir m_home;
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
        EXPECT_EQ(TypedUntil(row.text), row.text);
    }
}

} // namespace
