/*
 * Turns the command line into a RunOptions, and rebuilds the options of a recorded run.
 * ParseRunOptions walks the arguments once, storing each value as it goes, and then applies the
 * rules that involve several options. Beside the typed fields it gathers playArgs, the options
 * that shape play. ReplayOptions takes such a list, checks it and sends it through ParseRunOptions
 * again, so recorded options meet the same limits as typed ones, then lays this machine's own
 * options over the result. Both report a failure by returning false with a sentence in err.
 */
#include "engine/platform/options.h"

#include "engine/core/from_chars.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace engine {

namespace {
// The whole text has to be the number: the check of the end pointer refuses "10x", whose digits
// alone would convert. Floating types must also be finite, because a NaN would slip through range
// tests such as s < 0 || s > max, which are both false for it.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars for doubles is in g++ 11+.
        auto r = engine::FromChars(s.data(), s.data() + s.size(), out);
        return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
    } else {
        auto r = engine::FromChars(s.data(), s.data() + s.size(), out);
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    }
}
// Accepts "1/60" as well as "0.0166".
bool ParseSeconds(std::string_view s, double& out) {
    // Only one slash can work: in "1/2/3" the right part is "2/3", which ParseNumber refuses. With
    // zero divisors refused the quotient is never NaN, but it can still be negative or infinite,
    // so callers must test its range.
    size_t slash = s.find('/');
    if (slash == std::string_view::npos) return ParseNumber(s, out);
    double a = 0, b = 0;
    if (!ParseNumber(s.substr(0, slash), a) || !ParseNumber(s.substr(slash + 1), b) || b == 0) return false;
    out = a / b;
    return true;
}
// Options of the window shell, kept for it with their values (see ShellOptions).
bool IsShellOption(std::string_view name) {
    // A name added here is also a place option through IsPlaceOption, so it stays out of
    // recordings and may be given beside --replay.
    return name == "--screenshot" || name == "--at-frame";
}
// Options that say where and how a run goes on this machine, not what it plays: a recording leaves
// them out, and a replay takes them from its own command line.
bool IsPlaceOption(std::string_view name) {
    // Used twice: ParseRunOptions leaves these names out of playArgs, and ReplayOptions refuses a
    // recording that holds one. An option not listed here counts as part of the run, so it gets
    // recorded and cannot be given together with --replay.
    return name == "--headless" || name == "--data-dir" || name == "--content" || name == "--quiet" ||
           name == "--record" || name == "--replay" || name == "--help" || name == "-h" ||
           IsShellOption(name);
}
} // namespace

std::string RunOptionsHelp() {
    // The limits in this text, like those in the error messages of ParseRunOptions, are written
    // out by hand. A change to kMaxRunSeconds, kMinFrameSeconds or kMaxFrameSeconds has to be
    // carried into both.
    return "usage: haultown [options]\n"
           "  --headless          run without window, sound or GPU, on a fixed frame time\n"
           "  --frames N          stop after N frames\n"
           "  --seconds S         stop after S seconds of game time (at most 86400, a day)\n"
           "  --dt T              frame time, 1/1000 to 1/10 (default 1/60 headless, the real time between\n"
           "                      frames in a window; \"1/30\" works)\n"
           "  --seed N            seed of the random source (default 1)\n"
           "  --data-dir DIR      folder of the save file (default: the per-user data folder)\n"
           "  --content DIR       folder of the game's content (default: the built-in one)\n"
           "  --scene NAME        first scene (default: the boot scene)\n"
           "  --bot               a bot plays the player's part\n"
           "  --bot-profile NAME  how the bot plays: strong (the default) or new-person\n"
           "  --stages N          stop once N stages are over (with --bot)\n"
           "  --quiet             no information lines on standard error\n"
           "  --ads SETTINGS      simulated advertisements, e.g. fill=never,latency=0.5,viewer=close-early\n"
           "                      (fill: always|never|fail-to-load|fail-to-show; viewer: "
           "watch|close-early|user;\n"
           "                      also clock=wall|game, interstitial=S, rewarded=S; or set HT_ADS)\n"
           "  --record FILE       write the run to FILE as it goes (options, content, every frame's input)\n"
           "  --replay FILE       play a recording back, in a window or --headless, to the same end\n"
           "\n"
           "  haultown save dump FILE                  print a save file as JSON\n"
           "  haultown save write FILE field=value ... write a save file\n";
}

// Fields that no option names keep the value they came in with, so a fresh RunOptions is what
// gives the defaults. On failure out may already hold the options read before the bad one.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& out, std::string& err) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        std::string_view value;
        // Both "--frames 10" and "--frames=10".
        bool inlineValue = false;
        // Only the first "=" splits, so "--ads=fill=never" gives the name --ads and the value
        // fill=never. Arguments with a single dash are left whole.
        if (size_t eq = a.find('='); a.starts_with("--") && eq != std::string_view::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            inlineValue = true;
        }
        // A value is never another option: "--data-dir --bot" and "--data-dir= --bot" are mistakes, not
        // a folder named "--bot" (write "--data-dir=--bot" for that).
        auto needValue = [&]() -> bool {
            if (inlineValue) {
                if (!value.empty()) return true;
                err = std::string(a) + " needs a value after \"=\"";
                return false;
            }
            if (i + 1 >= argc) {
                err = std::string(a) + " needs a value";
                return false;
            }
            // Only a double dash is refused here, so "--frames -1" gets as far as the range check
            // of --frames and its message.
            if (std::string_view next = argv[i + 1]; next.starts_with("--")) {
                err = std::string(a) + " needs a value, not the option " + std::string(next);
                return false;
            }
            // Moving i on consumes the value; otherwise the loop would read it as the next
            // argument.
            value = argv[++i];
            return true;
        };
        auto flag = [&](bool& f) {
            // Without this "--bot=no" would turn the bot on.
            if (inlineValue) {
                err = std::string(a) + " takes no value";
                return false;
            }
            f = true;
            return true;
        };
        // Quotes value, so it is to be called after needValue has filled it. It returns false so
        // that a caller can set err and leave in one statement.
        auto bad = [&](const char* range = nullptr) {
            err = "bad value for " + std::string(a) + ": \"" + std::string(value) + "\"";
            if (range) err += std::string(" (") + range + ")";
            return false;
        };
        if (a == "--headless") {
            if (!flag(out.headless)) return false;
        } else if (a == "--bot") {
            if (!flag(out.bot)) return false;
        } else if (a == "--quiet") {
            if (!flag(out.quiet)) return false;
        } else if (a == "--help" || a == "-h") {
            if (!flag(out.help)) return false;
        } else if (a == "--frames") {
            // Parsed into a local first, so that out.frames stays unset when the value is refused.
            // A given 0 is kept apart from an absent option, since the field is optional.
            long long n = 0;
            if (!needValue()) return false;
            if (!ParseNumber(value, n) || n < 0) return bad("a whole number of frames from 0");
            out.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!needValue()) return false;
            if (!ParseSeconds(value, s) || s < 0 || s > kMaxRunSeconds)
                return bad("seconds of game time, 0 to 86400");
            out.seconds = s;
        } else if (a == "--dt") {
            double s = 0;
            if (!needValue()) return false;
            if (!ParseSeconds(value, s) || s < kMinFrameSeconds || s > kMaxFrameSeconds)
                return bad("a frame time from 1/1000 to 1/10 of a second");
            out.dt = s;
            // dt has a default, so its value alone cannot tell whether the option was given.
            out.dtGiven = true;
        } else if (a == "--seed") {
            unsigned long long n = 0;
            if (!needValue()) return false;
            if (!ParseNumber(value, n)) return bad("a whole number from 0");
            out.seed = n;
        } else if (a == "--stages") {
            int n = 0;
            if (!needValue()) return false;
            if (!ParseNumber(value, n) || n < 0) return bad("a whole number of stages from 0");
            out.stages = n;
        } else if (a == "--bot-profile") {
            if (!needValue()) return false;
            // needValue refuses an empty value only after "="; one passed as a separate empty
            // argument gets as far as here.
            if (value.empty()) return bad();
            out.botProfile = std::string(value);
        } else if (a == "--data-dir") {
            if (!needValue()) return false;
            out.dataDir = std::string(value);
        } else if (a == "--content") {
            if (!needValue()) return false;
            out.contentDir = std::string(value);
        } else if (a == "--ads") {
            if (!needValue()) return false;
            out.ads = std::string(value);
        } else if (a == "--scene") {
            if (!needValue()) return false;
            out.scene = std::string(value);
        } else if (a == "--record" || a == "--replay") {
            if (!needValue()) return false;
            (a == "--record" ? out.record : out.replay) = std::string(value);
        } else if (IsShellOption(a)) {
            // The shell checks these (a screenshot file, its frame number).
            out.extra.emplace_back(argv[i]);
            // No value is demanded: the argument goes on as typed, and the next one follows it
            // unless it starts with "--". So "--at-frame 10" adds two entries to extra and
            // "--at-frame=10" adds one.
            if (!inlineValue && i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--"))
                out.extra.emplace_back(argv[++i]);
        } else if (a.starts_with("-")) {
            err = "unknown option " + std::string(a);
            return false;
        } else {
            err = "unexpected argument \"" + std::string(a) + "\"";
            return false;
        }
        // Both spellings become one entry: "--seed 3" and "--seed=3" are each kept as "--seed=3",
        // and a flag as its bare name.
        if (!IsPlaceOption(a))
            out.playArgs.push_back(std::string(a) + (value.empty() ? "" : "=") + std::string(value));
    }
    // The checks from here on wait until all arguments are read, so that the order of the options
    // does not matter: "--seed 3 --replay f" is refused just like "--replay f --seed 3".
    if (!out.replay.empty()) {
        if (!out.record.empty()) {
            err = "--record and --replay do not go together";
            return false;
        }
        if (!out.playArgs.empty()) {
            err = out.playArgs.front().substr(0, out.playArgs.front().find('=')) +
                  " does not go with --replay: the recording holds the run's options";
            return false;
        }
    }
    // Limits that hold across options: how long a run may go, and what --stages counts.
    const long long maxFrames = static_cast<long long>(kMaxRunSeconds / out.dt);
    // The limit follows the frame time in force: 86400 * 60 = 5184000 frames at the default 1/60,
    // but 864000 with --dt 1/10. The lower bound on --dt also keeps this division away from zero.
    if (out.frames && *out.frames > maxFrames) {
        err = "--frames " + std::to_string(*out.frames) +
              " is more than a day of game time at this frame time (at most " + std::to_string(maxFrames) +
              ")";
        return false;
    }
    if (out.stages && !out.bot) {
        err = "--stages counts the stages a bot plays: it needs --bot";
        return false;
    }
    return true;
}

// out is written only in the last step, after everything needed from replay has been read. It is
// therefore untouched on failure, and may even be the same object as replay.
bool ReplayOptions(const std::vector<std::string>& recordedArgs, const RunOptions& replay, RunOptions& out,
                   std::string& err) {
    // ParseRunOptions starts reading at argv[1], so the program name has to fill the first slot.
    // The other pointers lead into the strings of recordedArgs, which must not change during this
    // call.
    std::vector<const char*> argv{"haultown"};
    for (const std::string& a : recordedArgs) {
        std::string_view name = std::string_view(a).substr(0, a.find('='));
        // Keeps a recording from choosing folders or naming another recording to write or play.
        // Each entry has to carry its own name, as in "--seed=3"; a value in an entry of its own
        // is refused.
        if (!name.starts_with("--") || IsPlaceOption(name)) {
            err = "the recorded option \"" + a + "\" is not one a recording keeps";
            return false;
        }
        argv.push_back(a.c_str());
    }
    RunOptions recorded;
    if (!ParseRunOptions(static_cast<int>(argv.size()), argv.data(), recorded, err)) {
        err = "the recorded options do not read: " + err;
        return false;
    }
    // These fields still hold their defaults, since the check above let no place option through.
    // record needs no copy: ParseRunOptions does not accept --record beside --replay.
    recorded.headless = replay.headless;
    recorded.dataDir = replay.dataDir;
    recorded.contentDir = replay.contentDir;
    recorded.quiet = replay.quiet;
    recorded.extra = replay.extra;
    recorded.replay = replay.replay;
    out = std::move(recorded);
    return true;
}

} // namespace engine
