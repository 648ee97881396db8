#pragma once

#include "platform/WindowTypes.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A program behind a window socket that answers as its script says: a broken or hostile peer of the
// desktop backend. It serves the socket of a made-up process id on a thread of its own and writes down
// every request it was sent.
class ScriptedWindowPeer
{
public:
    // The whole reply line for a request, without its line feed; kEndlessReply sends bytes without
    // ever ending the line, until the other side stops listening.
    using Script = std::function<std::string(const std::string& request)>;
    static const std::string kEndlessReply;

    explicit ScriptedWindowPeer(Script script);
    ~ScriptedWindowPeer();
    ScriptedWindowPeer(const ScriptedWindowPeer&) = delete;
    ScriptedWindowPeer& operator=(const ScriptedWindowPeer&) = delete;

    platform::ProcessId process() const { return fProcess; }
    // A window of the peer's process.
    platform::WindowHandle window(std::uint32_t slot = 1) const;
    std::vector<std::string> requests() const;
    // How many requests began with the verb.
    std::size_t count(const std::string& verb) const;

private:
    void serve();
    void answer(int client);

    Script fScript;
    platform::ProcessId fProcess;
    std::string fPath;
    int fListener = -1;
    std::atomic<bool> fStopping{false};
    mutable std::mutex fMutex;
    std::vector<std::string> fRequests;
    std::thread fThread;
};

} // namespace testing_support
