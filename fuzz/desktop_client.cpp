// The client side of the desktop window protocol: the desktop window system asking a program that
// answers anything at all. A peer on the window socket of this process answers each request with the
// next line of the input and hangs up when the input is used up.
#include "FuzzSupport.h"
#include "platform/WindowHandles.h"
#include "platform/desktop/DesktopWindowSystem.h"
#include "platform/desktop/WindowProtocol.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Answers the requests of one connection at a time from a queue of reply lines.
class ScriptedPeer
{
public:
    ScriptedPeer()
    {
        const std::filesystem::path folder = fuzzing::scratchFolder() / "windows";
        std::filesystem::create_directories(folder);
        // The variable is set before the socket path is asked for and before any client exists, so
        // that both sides meet in the scratch folder.
        setenv("PENDREL_WINDOW_DIR", folder.c_str(), 1);
        const std::string path =
            platform::windowSocketPath(static_cast<platform::ProcessId>(getpid())).string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must be shorter than the field. The address starts zeroed, so at least one null
        // byte is left to end it.
        fuzzing::check(path.size() < sizeof address.sun_path, "the socket path is too long", path);
        path.copy(address.sun_path, path.size());
        fListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        fuzzing::check(fListener >= 0 &&
                           bind(fListener, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                               0 &&
                           listen(fListener, 8) == 0,
                       "the peer's socket could not be opened", path);
        // The socket is already listening when the thread starts, so a client can connect before
        // accept is reached and wait in the backlog.
        std::thread([this] { serve(); }).detach();
    }

    // List and index change under one lock, so the serving thread cannot use an old index with a
    // new list.
    void setReplies(std::vector<std::string> replies)
    {
        std::lock_guard lock(fMutex);
        fReplies = std::move(replies);
        fNext = 0;
    }

private:
    void serve()
    {
        for (;;) {
            const int connection = accept(fListener, nullptr, nullptr);
            if (connection >= 0) {
                answer(connection);
                close(connection);
            }
        }
    }

    // What a request says is ignored; only its line end counts. Incomplete requests stay in the
    // buffer until more bytes arrive, and two requests received together get two replies.
    // Returning makes serve() close the connection, which the client sees as a hang-up.
    void answer(int connection)
    {
        std::string buffer;
        char chunk[4096];
        for (;;) {
            const ssize_t received = recv(connection, chunk, sizeof chunk, 0);
            if (received <= 0) {
                return;
            }
            buffer.append(chunk, static_cast<std::size_t>(received));
            for (std::size_t end = buffer.find('\n'); end != std::string::npos; end = buffer.find('\n')) {
                buffer.erase(0, end + 1);
                std::string reply;
                {
                    // The lock covers only taking the reply. A send that blocks therefore does not
                    // hold up setReplies.
                    std::lock_guard lock(fMutex);
                    if (fNext >= fReplies.size()) {
                        return;
                    }
                    // Splitting the input removed the line end, so it is put back here.
                    reply = fReplies[fNext++] + '\n';
                }
                // Without MSG_NOSIGNAL, writing to a client that has already closed would raise
                // SIGPIPE and end the process.
                if (send(connection, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) {
                    return;
                }
            }
        }
    }

    int fListener = -1;
    std::mutex fMutex;
    std::vector<std::string> fReplies;
    std::size_t fNext = 0;
};

// Most answers are dropped, since the aim is that no reply makes the client crash. The checks
// cover what must hold whatever the peer says: child handles are not zero, and texts and class
// names keep to their limits.
void askEverything(platform::DesktopWindowSystem& windows)
{
    const auto process = static_cast<platform::ProcessId>(getpid());
    windows.threadWindows(process);
    // The handle is made from this process's own id, so requests about it go to the scripted peer.
    const platform::WindowHandle window = platform::makeWindowHandle(process, 1);
    for (const platform::WindowDescription& child : windows.describeChildWindows(window)) {
        fuzzing::check(child.handle != 0, "a described child has no handle");
    }
    windows.childWindows(window);
    windows.isWindow(window);
    windows.windowTextLength(window);
    // A buffer of 1 leaves room for no character at all, so the text must then be empty.
    for (const std::size_t bufferSize : {std::size_t{1}, std::size_t{16}, std::size_t{65535}}) {
        fuzzing::check(windows.windowText(window, bufferSize).size() < bufferSize,
                       "a window text is longer than the buffer asked for");
    }
    fuzzing::check(windows.className(window).size() <= platform::kMaxClassNameLength,
                   "a class name is longer than a class name can be");
    windows.windowRect(window);
    windows.controlId(window);
    windows.isWindowVisible(window);
    windows.isMinimized(window);
    windows.owner(window);
    const int count = windows.listBoxCount(window);
    // The count comes from the peer and may be any number. At most four items are asked for, so a
    // huge count cannot stall the run, and a negative one skips the loop.
    for (int index = 0; index < count && index < 4; ++index) {
        windows.listBoxItemLength(window, index);
        windows.listBoxItem(window, index);
    }
    // The line breaks and the backslash test sending text that cannot go as it stands in a
    // protocol of single lines.
    windows.setWindowText(window, u"text\r\nwith \\ breaks");
    windows.postMouse(window, platform::MouseMessage::LeftButtonDown, 10, 10);
    windows.postKeyDownEnter(window);
    windows.showWindow(window, platform::ShowMode::Hide);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One peer serves all inputs of the process, so the socket is bound and its thread started
    // only once.
    static ScriptedPeer peer;
    std::vector<std::string> replies;
    // An input "a" followed by a line end gives two replies, "a" and an empty one, and an empty
    // input still gives one empty reply.
    for (const std::string_view line :
         fuzzing::split(std::string_view(reinterpret_cast<const char*>(data), size), '\n')) {
        replies.emplace_back(line);
    }
    peer.setReplies(std::move(replies));
    // A new client for each input keeps its state from carrying over to the next. It is made only
    // after the replies are in place.
    platform::DesktopWindowSystem windows(1000);
    askEverything(windows);
    return 0;
}
