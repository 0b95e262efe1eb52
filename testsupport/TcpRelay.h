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
// away). Bytes wait at the relay for a side that is not reading, and that
// side's peer is read no further meanwhile: the relay's thread never waits
// on a socket, so hold() and resume() are seen at once. A server stopped with connections of its own still open keeps its
// port for a minute after: close those first (onCut may).
//
// It can also go silent: hold() stops passing bytes either way without
// closing anything; resume() passes on what was held (what a client sent
// before closing its end included, as TCP delivers it once the way is back)
// and goes on. What a new connection meets meanwhile is the silence's kind:
// its port refuses it (a server program that is not running), nothing
// answers it at all, not even the handshake, so the client's connect waits
// (a machine that lost its power, a cable gone), or the handshake is
// answered and nothing after it (a server process that hangs while its
// machine's kernel goes on: what it was sent is answered once it goes on).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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
    // New connections go on to serverPort from now on (a server started
    // again on another port, reached at the same address: a server stopped
    // under its connections keeps its own port a minute).
    void passTo(int serverPort) { serverPort_ = serverPort; }
    // Arms the cut: before each answer of the server is passed on, cutHere
    // runs; the first true drops that answer, closes every connection and
    // runs onCut. Both run on the relay's thread.
    void cutWhen(std::function<bool()> cutHere, std::function<void()> onCut);
    // Until the armed cut is made and onCut has returned (false when it
    // takes longer).
    bool waitForCut(std::chrono::milliseconds within);
    enum class Silence {
        Refused,     // the port refuses new connections
        Unanswered,  // a new connection's handshake goes unanswered
        Hung,        // new connections are taken, nothing is answered
    };
    // Silent from now on (once the relay's thread has seen it, before this returns).
    void hold(Silence how = Silence::Refused);
    void resume();
    // While refusing, the port refuses new connections and the connections
    // already made go on as before (a server program killed: its kernel
    // closes their ends, and nothing listens on its port until it is started
    // again). Seen by the relay's thread before this returns.
    void refuseNew(bool refusing);
    // The first connection made from now on that has had `answers` of the
    // server's answers (reads of the server's bytes) is stranded: the next one is dropped
    // and nothing passes on it either way from then on, nothing closed, as a
    // server whose power went (or that was reset) inside the exchange and
    // forgot it: the client waits for an answer that never comes. Later
    // connections pass as before. strandings() counts the connections
    // stranded so far.
    void strandNext(int answers);
    int strandings() const { return strandings_; }
    // How many connections the relay has taken so far, silent or not (a
    // client has reached it: its connect is under way).
    int accepted() const { return accepted_; }
    // Round trips so far, over every connection: each time the server
    // answers on a connection whose client sent something since the
    // server's last answer on it (an answer read in several pieces counts
    // once). On a slow link each costs the client the link's delay.
    int roundTrips() const { return roundTrips_; }
    // Every answer of the server reaches the client `delay` after it came,
    // on every connection (a slow link): a round trip takes that much more,
    // an attachment (several round trips) several times as much. 0: at once.
    void delayAnswers(std::chrono::milliseconds delay) { delay_ = delay; Wake(); }

private:
    void Run();
    void Wake();
    bool Listen(int port);
    // A socket bound to the port (shared with the relay's others), or -1.
    static int Bound(int port);
    // Unanswered: the port's queue of connections not yet taken is filled
    // with the relay's own, so the kernel drops every later handshake.
    void FillQueue();
    // Back from Unanswered: the relay's own taken and closed, the others kept.
    void DrainQueue(std::vector<int> &clients);
    std::atomic<int> serverPort_;
    int port_ = 0;
    int listen_ = -1;
    int reserved_ = -1;  // the relay's thread's: the port, kept while it refuses
    int wake_[2] = {-1, -1};
    std::mutex mutex_;
    std::function<bool()> cutHere_;  // under mutex_
    std::function<void()> onCut_;    // under mutex_
    std::condition_variable cutDone_;
    bool cutMade_ = false;  // under mutex_
    bool held_ = false;     // under mutex_: asked
    bool silent_ = false;   // under mutex_: the relay's thread holds
    bool refusing_ = false;  // under mutex_: asked
    bool refused_ = false;   // under mutex_: the relay's thread refuses
    Silence how_ = Silence::Refused;  // under mutex_: the silence asked
    Silence kept_ = Silence::Refused;  // the relay's thread's: the silence it keeps
    std::vector<int> fillers_;  // the relay's thread's: its own connections in the queue
    std::atomic<int> strandAfter_{-1};  // the next connection's, -1: none
    std::atomic<int> strandings_{0};
    std::atomic<int> accepted_{0};
    std::atomic<int> roundTrips_{0};
    std::atomic<std::chrono::milliseconds> delay_{std::chrono::milliseconds(0)};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Lets a held relay pass bytes again once: at the first resume(), or
// `patience` after it was made should nothing call it (a wait the silence
// holds longer than the case allows still ends, and the case says so). Its
// end resumes the relay and waits for its thread.
class ResumeOnce {
public:
    ResumeOnce(TcpRelay &relay, std::chrono::milliseconds patience);
    ~ResumeOnce();
    ResumeOnce(const ResumeOnce &) = delete;
    ResumeOnce &operator=(const ResumeOnce &) = delete;
    void resume();

private:
    TcpRelay &relay_;
    std::mutex m_;
    std::condition_variable resumedCv_;
    bool resumed_ = false;  // under m_
    std::thread patience_;
};

}  // namespace testsupport
