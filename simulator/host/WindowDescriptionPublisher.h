#pragma once

#include "simulator/host/WindowRequestHandler.h"

#include <filesystem>
#include <string>

namespace simulator {

// Keeps a file beside the window socket with what the system itself knows of the program's windows
// (which windows, their classes, places, ids, owners, visibility), so that anyone who asks while the
// program hangs still finds its windows, as on Windows. The file holds one request of the window
// protocol per line with its reply's values after a tab; it goes when the program ends.
class WindowDescriptionPublisher
{
public:
    WindowDescriptionPublisher(std::filesystem::path file, WindowRequestHandler& handler,
                               const WindowModel& model);
    ~WindowDescriptionPublisher();
    WindowDescriptionPublisher(const WindowDescriptionPublisher&) = delete;
    WindowDescriptionPublisher& operator=(const WindowDescriptionPublisher&) = delete;

    // Writes the file when the windows changed since the last time.
    void publish();

private:
    std::string describe();
    void addLine(std::string& content, const std::string& request);

    std::filesystem::path fFile;
    WindowRequestHandler& fHandler;
    const WindowModel& fModel;
    std::string fPublished;
};

} // namespace simulator
