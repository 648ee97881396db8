#pragma once

#include <QString>

#include <functional>

// How a window opens a web page: the system's browser in the program, a recorder in tests.
using TOpenWebPage = std::function<void(const QString& url)>;

// Opens the page in the user's default browser.
void OpenInBrowser(const QString& url);
