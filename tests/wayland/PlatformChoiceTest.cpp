// Which window system the program starts on: X11 wherever an X display
// exists, also when a Wayland compositor runs beside it and the session
// calls itself a Wayland one, unless the user chose a platform.  Told by the
// platform plugin Qt loads (Qt's plugin log), with a real X server and the
// real compositor to connect to.

#include "tests/support/Xvfb.h"
#include "tests/wayland/Weston.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PlatformChoice, AnXDisplayIsUsedUnlessAPlatformIsChosen) {
    KT_NEED_WESTON();
    testsupport::Xvfb x;
    if (x.Display().isEmpty())
        GTEST_SKIP() << "Xvfb did not start (package xvfb)";
    QTemporaryDir home;
    struct Case {
        bool xDisplay;
        const char* chosen; // QT_QPA_PLATFORM, nullptr for none
        const char* plugin;
    };
    const Case cases[] = {{true, nullptr, "libqxcb.so"},
                          {true, "wayland", "libqwayland-generic.so"},
                          {false, nullptr, "libqwayland"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xDisplay << " " << (c.chosen ? c.chosen : "-"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("DISPLAY");
        if (c.chosen)
            env.insert("QT_QPA_PLATFORM", c.chosen);
        if (c.xDisplay)
            env.insert("DISPLAY", x.Display());
        env.insert("WAYLAND_DISPLAY", waylandtest::Compositor().socket);
        env.insert("XDG_RUNTIME_DIR", waylandtest::Compositor().runtimeDir);
        env.insert("XDG_SESSION_TYPE", "wayland");
        env.insert("QT_DEBUG_PLUGINS", "1");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        QProcess p;
        p.setProcessEnvironment(env);
        // The registration switch ends the program once its application
        // object, and so its platform, exists.
        p.start(KT_PROGRAM, {"/RegServer"});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0);
        const QByteArray log = p.readAllStandardError();
        QByteArray loaded;
        for (const QByteArray& line : log.split('\n'))
            if (line.contains("/platforms/") && line.endsWith("loaded library"))
                loaded += line + '\n';
        EXPECT_TRUE(loaded.contains(c.plugin)) << loaded.toStdString();
        EXPECT_EQ(loaded.count("/platforms/"), 1) << loaded.toStdString();
    }
}

} // namespace
