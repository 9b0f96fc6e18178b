// Xvfb as a child process: `-displayfd` makes the server choose a free display number and
// write it to a pipe once it accepts connections, so there is no race over numbers.
#include "render/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#if !defined(__EMSCRIPTEN__)
#include <spawn.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

// Runs a private X server for as long as a VirtualDisplay lives. Start spawns Xvfb with the write
// end of a pipe, waits for the display number to come back through it, and then points $DISPLAY at
// the new server. The destructor ends the child and puts the old $DISPLAY back. Since the variable
// belongs to the whole process, displays that overlap must be destroyed in reverse order of their
// start.
extern char** environ;

namespace render {
namespace {

void StopChild(int pid) {
    // To kill(), 0 means the caller's process group and -1 every process it may signal, so a pid
    // that was never set must stop here.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) { // up to 2 s, then insist
        // waitpid also reaps the child, which would otherwise remain as a zombie. The loop makes
        // 100 tries 20 ms apart, which gives the 2 s.
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

#if defined(__EMSCRIPTEN__)
// A browser starts no processes; its page always has the canvas.
std::unique_ptr<VirtualDisplay> VirtualDisplay::Start(int, int, std::string& error) {
    error = "virtual display: a browser has none";
    return nullptr;
}
#else
std::unique_ptr<VirtualDisplay> VirtualDisplay::Start(int width, int height, std::string& error) {
    std::array<int, 2> pipeEnds{-1, -1};
    if (pipe(pipeEnds.data()) != 0) {
        error = std::string("virtual display: pipe: ") + std::strerror(errno);
        return nullptr;
    }
    // The child inherits the descriptor under the same number, so the number can be passed as
    // text.
    const std::string fd = std::to_string(pipeEnds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args{"Xvfb",      "-displayfd", fd,         "-screen",    "0",  screen,
                                  "-nolisten", "tcp",        "-noreset", "+extension", "GLX"};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn is
    // done. The list ends with a null pointer, as exec requires.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, the child holds the write end, and read() reports end of file
    // if the server dies early.
    close(pipeEnds[1]);
    // posix_spawnp returns the error number itself, so the message uses that and not errno.
    if (spawned != 0) {
        close(pipeEnds[0]);
        error = std::string("virtual display: cannot run Xvfb (") + std::strerror(spawned) +
                "); install xvfb";
        return nullptr;
    }

    // The server writes "<number>\n" when it is ready.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{pipeEnds[0], POLLIN, 0};
        // Waits in slices of 100 ms so that the deadline is checked again. An interrupted poll is
        // simply retried.
        if (poll(&waiting, 1, 100) <= 0) continue;
        char c = 0;
        const ssize_t got = read(pipeEnds[0], &c, 1);
        if (got <= 0 || c == '\n') break;
        number.push_back(c);
    }
    close(pipeEnds[0]);
    // No digit arrived, either because the time ran out or because the pipe closed. The child may
    // still be running, so it is stopped and reaped.
    if (number.empty()) {
        StopChild(child);
        error = "virtual display: Xvfb did not start within 10 s";
        return nullptr;
    }

    std::unique_ptr<VirtualDisplay> display(new VirtualDisplay());
    display->pid = child;
    display->name = ":" + number;
    // Copied before setenv below, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("DISPLAY")) {
        display->hadDisplay = true;
        display->previousDisplay = old;
    }
    setenv("DISPLAY", display->name.c_str(), 1);
    return display;
}
#endif

VirtualDisplay::~VirtualDisplay() {
    StopChild(pid);
    if (hadDisplay) {
        setenv("DISPLAY", previousDisplay.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

} // namespace render
