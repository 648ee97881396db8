#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace simulator {

// Serves the window protocol on a Unix-domain socket: accepts connections and answers each request
// line with one reply line. Runs inside the program's single loop, so requests and the server logic
// never run at the same time.
class WindowSocketServer
{
public:
    using Handler = std::function<std::string(const std::string& request)>;

    WindowSocketServer(std::filesystem::path socketPath, Handler handler);
    ~WindowSocketServer();
    WindowSocketServer(const WindowSocketServer&) = delete;
    WindowSocketServer& operator=(const WindowSocketServer&) = delete;

    bool listening() const { return fListener >= 0; }
    // Waits up to timeoutMs for requests and answers all that arrived.
    void serve(int timeoutMs);

private:
    struct Client
    {
        int fd = -1;
        std::string pending;
    };

    void accept();
    // False when the connection is to be closed.
    bool readFrom(Client& client);
    static bool sendAll(int fd, const std::string& data);

    std::filesystem::path fPath;
    Handler fHandler;
    int fListener = -1;
    std::vector<Client> fClients;
};

} // namespace simulator
