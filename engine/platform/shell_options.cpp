/*
 * Handles the shell's options in two passes. JoinShellArgs first glues an option to its separate
 * value, so that each travels as one string; ParseShellOptions later splits these at the equals
 * sign and checks them.
 */
#include "engine/platform/shell_options.h"

#include "engine/core/from_chars.h"

#include <charconv>
#include <string_view>

namespace engine {

std::vector<std::string> JoinShellArgs(int argc, const char* const* argv) {
    std::vector<std::string> out;
    for (int i = 0; i < argc; ++i) {
        std::string_view a = argv[i];
        // A following word that starts with two dashes is taken as the next option, not as a
        // value: "--screenshot --at-frame 3" gives "--screenshot" and "--at-frame=3".
        if ((a == "--screenshot" || a == "--at-frame") && i + 1 < argc &&
            !std::string_view(argv[i + 1]).starts_with("--")) {
            out.push_back(std::string(a) + "=" + argv[i + 1]);
            ++i;
        } else {
            out.emplace_back(a);
        }
    }
    return out;
}

bool ParseShellOptions(const std::vector<std::string>& extra, ShellOptions& out, std::string& err) {
    bool sawFrame = false;
    for (const std::string& e : extra) {
        std::string_view a = e;
        size_t eq = a.find('=');
        // Without an equals sign the value must be set to empty by hand, since npos + 1 wraps to 0
        // and would give the whole option as its own value.
        std::string_view name = a.substr(0, eq), value = eq == std::string_view::npos ? "" : a.substr(eq + 1);
        if (name == "--screenshot") {
            if (value.empty()) {
                err = "--screenshot needs a file name";
                return false;
            }
            out.screenshot = std::string(value);
        } else if (name == "--at-frame") {
            long long n = 0;
            auto r = engine::FromChars(value.data(), value.data() + value.size(), n);
            // The number has to use up the whole value, so "12x" is refused, as are an empty value
            // and 0.
            if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size() || n < 1) {
                err = "bad value for --at-frame: \"" + std::string(value) + "\" (a frame number from 1)";
                return false;
            }
            out.atFrame = n;
            sawFrame = true;
        }
    }
    // Checked after the loop, so the two options may come in either order.
    if (sawFrame && out.screenshot.empty()) {
        err = "--at-frame goes with --screenshot FILE.png";
        return false;
    }
    return true;
}

std::string ShellOptionsHelp() {
    return "  --screenshot FILE   write a frame as PNG and exit (with --at-frame N, default 1)\n"
           "  --at-frame N        the frame to write\n"
           "  in the window: F3 frame figures, F11 or Alt+Enter full screen\n";
}

} // namespace engine
