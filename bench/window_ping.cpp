// How long a window keeps its user waiting after a key or a click: runs the command that
// presses it, then asks the window manager's question "are you there?" (_NET_WM_PING) over
// and over, one at a time, and times each answer. A window answers only once its main loop
// is free, so the longest wait is the longest time the window was held.
// Usage: bench_window_ping WINDOW-ID MILLISECONDS COMMAND...
// Prints: "answered after A ms, held at most H ms over D ms (N questions)": A from the
// command's start (the tool's own time in it), H the longest wait for one answer from the
// moment the command has pressed (its events are with the X server then).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/select.h>

namespace {
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void ask(Display *display, Window window, Atom protocols, Atom ping, unsigned long serial)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(ping);
    event.xclient.data.l[1] = long(serial); // stands in for the time stamp: the answer carries it back
    event.xclient.data.l[2] = long(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Waits for the answer to question serial, at most limitMs; false when none came.
bool answered(Display *display, Window root, Atom ping, unsigned long serial, double limitMs)
{
    const auto start = Clock::now();
    while (msSince(start) < limitMs) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.window == root && Atom(event.xclient.data.l[0]) == ping
                && static_cast<unsigned long>(event.xclient.data.l[1]) == serial)
                return true;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display), &fds);
        timeval wait{0, 2000};
        select(ConnectionNumber(display) + 1, &fds, nullptr, nullptr, &wait);
    }
    return false;
}
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s WINDOW-ID MILLISECONDS COMMAND...\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double duration = std::atof(argv[2]);
    const Window root = DefaultRootWindow(display);
    // The answer goes to the root window, to whoever listens for its children's changes.
    XSelectInput(display, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    std::string command;
    for (int i = 3; i < argc; ++i)
        command += std::string(i > 3 ? " " : "") + "'" + argv[i] + "'";

    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0)
        return 2;
    double first = -1, held = 0;
    unsigned long serial = 1;
    int questions = 0;
    while (msSince(start) < duration) {
        const auto asked = Clock::now();
        ask(display, window, protocols, ping, ++serial);
        ++questions;
        if (!answered(display, root, ping, serial, 60000)) {
            std::printf("no answer in 60 s\n");
            return 1;
        }
        if (first < 0)
            first = msSince(start);
        held = std::max(held, msSince(asked));
    }
    std::printf("answered after %.1f ms, held at most %.1f ms over %.0f ms (%d questions)\n", first, held, msSince(start),
                questions);
    XCloseDisplay(display);
    return 0;
}
