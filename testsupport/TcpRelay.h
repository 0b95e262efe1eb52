#pragma once
// A relay on a free loopback port in front of a server's port: what a client
// sends goes on to the server, what the server answers goes back. A test
// points a connection at the relay to lose the server at a chosen moment of
// an exchange: once armed, each answer of the server is held until the
// test's predicate has looked at the world (on the relay's thread); the
// first time it says so, that answer is dropped, every connection through
// the relay is closed, as the server's going away closes them, and onCut
// runs (the test stops the server there). The client then meets a lost
// connection while waiting for an answer its server had already acted on.
// Later connections are passed on as before (refused while the server is
// away). A server stopped with connections of its own still open keeps its
// port for a minute after: close those first (onCut may).
//
// It can also go silent, as a server whose machine lost its power or whose
// cable went: hold() stops passing bytes either way without closing
// anything, and its port takes no new connection; resume() passes on what
// was held (what a client sent before closing its end included, as TCP
// delivers it once the way is back) and goes on.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testsupport {

class TcpRelay {
public:
    // Listens on a free loopback port; passes connections on to serverPort.
    // Throws std::runtime_error when it cannot listen.
    explicit TcpRelay(int serverPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay &) = delete;
    TcpRelay &operator=(const TcpRelay &) = delete;

    int port() const { return port_; }
    // Arms the cut: before each answer of the server is passed on, cutHere
    // runs; the first true drops that answer, closes every connection and
    // runs onCut. Both run on the relay's thread.
    void cutWhen(std::function<bool()> cutHere, std::function<void()> onCut);
    // Until the armed cut is made and onCut has returned (false when it
    // takes longer).
    bool waitForCut(std::chrono::milliseconds within);
    // Silent from now on (once the relay's thread has seen it, before this returns).
    void hold();
    void resume();

private:
    void Run();
    void Wake();
    bool Listen(int port);
    int serverPort_;
    int port_ = 0;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::mutex mutex_;
    std::function<bool()> cutHere_;  // under mutex_
    std::function<void()> onCut_;    // under mutex_
    std::condition_variable cutDone_;
    bool cutMade_ = false;  // under mutex_
    bool held_ = false;     // under mutex_: asked
    bool silent_ = false;   // under mutex_: the relay's thread holds
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace testsupport
