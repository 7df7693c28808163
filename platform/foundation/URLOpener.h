#pragma once
// Opens web pages and the e-mail composer with the desktop's handler (xdg-open, started with an
// argument vector, never through a shell). Only http, https and mailto URLs are opened. The
// handler's own output goes nowhere; it is reaped as soon as it ends, and when it could not open
// the link (no browser installed) the log says so in one line.
#include <functional>
#include <string>
#include <vector>

namespace platform {

class URLOpener {
public:
    // False for a refused URL or when the handler could not be started; what becomes of the link
    // after the start is told in the log.
    static bool openURL(const std::string& url);
    // http, https or mailto, with no control characters or spaces.
    static bool isAllowed(const std::string& url);

    // Replaces starting xdg-open (the headless backend and tests record instead); nullptr
    // restores it.
    using Handler = std::function<bool(const std::string&)>;
    static void setHandler(Handler handler);
    // Every URL that was accepted, in order.
    static std::vector<std::string> openedURLs();
    static void clearOpenedURLs();
};

}  // namespace platform
