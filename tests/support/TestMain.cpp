#ifdef QM_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <gtest/gtest.h>

#ifdef QM_TEST_WIDGETS
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A private X server for the tests that need one (QM_TEST_X_SERVER set, as the test list sets it
// for the OpenGL window suites): Xvfb picks a free display itself and writes its number to a pipe,
// so runs in parallel never race for one. Mesa draws its OpenGL. Ended when the run ends.
class PrivateXServer {
public:
    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // Its own session: a test's crash or Ctrl+C does not reach the server first.
            setsid();
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string display;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            display += c;
        close(fds[0]);
        if (display.empty()) {
            stop();
            return false;
        }
        setenv("DISPLAY", (":" + display).c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        return true;
    }
    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    ~PrivateXServer() { stop(); }

private:
    pid_t m_pid = -1;
};

} // namespace
#endif

// Qt's settings, notifications and timers want an application object; widget tests a widget one.
int main(int argc, char** argv)
{
    QCoreApplication::setOrganizationName("QuillmereTests");
    QCoreApplication::setApplicationName("QuillmereTests");
#ifdef QM_TEST_WIDGETS
    PrivateXServer xServer;
    if (qEnvironmentVariableIsSet("QM_TEST_X_SERVER")) {
        if (xServer.start()) {
            qputenv("QT_QPA_PLATFORM", "xcb");
        } else {
            // The suites that need X skip, saying so.
            std::fprintf(stderr, "no X server could be started (is Xvfb installed?)\n");
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    // Widget tests run headless unless a test run chooses a platform (xvfb-run with xcb).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        TestApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    // The application's windows go before their server.
    xServer.stop();
    return result;
#else
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
#endif
}
