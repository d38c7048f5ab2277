/*
 * Reads JSON text with comments in one forward pass, by recursive descent. ReadJsonQuickly makes a
 * Reader for one call; Document skips blanks and hands over to Value, which picks a method by the
 * first character, and Object and Array call Value again for what they hold. The methods share the
 * cursor p_, which only moves forward, so nothing is retried after a failure. A false from one
 * method passes up through the others to the caller, with out possibly half built.
 */
#include "engine/core/json_reader.h"

#include "engine/core/from_chars.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

namespace {

// Documents nested deeper than this are left to nlohmann's parser, which needs no stack for them.
constexpr int kMaxDepth = 256;

bool Continuation(unsigned char c, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return c >= lo && c <= hi;
}

class Reader {
public:
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool Document(Json& out) {
        // A byte-order mark is skipped by nlohmann; such text is left to it.
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) return false;
        // The last test rejects anything after the value, so "{} x" fails; empty text fails too,
        // in Value.
        return Skip() && Value(out, 0) && Skip() && p_ == end_;
    }

private:
    // Skips blanks and comments ("// to the end of the line" and "/* ... */"); false on a broken comment.
    bool Skip() {
        for (;;) {
            while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
                ++p_;
            // The end of the text is no failure here; callers test for it when they need a
            // character.
            if (p_ == end_ || *p_ != '/') return true;
            if (end_ - p_ < 2) return false;
            // nlohmann takes a NUL byte for the end of the text, even inside a comment: such text is its.
            if (p_[1] == '/') {
                p_ += 2;
                // The line break stays unread and is taken as a blank in the next round; a comment
                // may also run to the end of the text.
                while (p_ < end_ && *p_ != '\n' && *p_ != '\r')
                    if (*p_++ == '\0') return false;
            } else if (p_[1] == '*') {
                const char* close = nullptr;
                // The search starts after the two opening characters, so their star cannot also
                // serve to close the comment, and q + 1 < end_ keeps q[1] inside the text.
                for (const char* q = p_ + 2; q + 1 < end_ && *q != '\0'; ++q)
                    if (q[0] == '*' && q[1] == '/') {
                        close = q;
                        break;
                    }
                if (!close) return false;
                p_ = close + 2;
            } else {
                return false;
            }
        }
    }

    // Steps over c when it is next.
    bool Take(char c) {
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }

    // The length test comes first so that memcmp stays inside the text. What follows the word is
    // not checked: in "truex" the x is left for the caller, which fails on it.
    bool Literal(const char* word, size_t n) {
        if (static_cast<size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) return false;
        p_ += n;
        return true;
    }

    // depth counts the containers around this value: 0 for the outermost, and Object and Array
    // pass depth + 1.
    bool Value(Json& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{':
            return Object(out, depth);
        case '[':
            return Array(out, depth);
        case '"': {
            std::string s;
            if (!String(s)) return false;
            out = std::move(s);
            return true;
        }
        case 't':
            out = true;
            return Literal("true", 4);
        case 'f':
            out = false;
            return Literal("false", 5);
        case 'n':
            out = nullptr;
            return Literal("null", 4);
        default:
            // A stray character lands here too, such as the ] in "[1,]", and Number rejects it for
            // want of a digit.
            return Number(out);
        }
    }

    bool Object(Json& out, int depth) {
        // The outermost container has depth 0, so 256 nested containers are read and the 257th
        // makes the reader give up. This bounds the recursion and so the use of the stack.
        if (depth >= kMaxDepth) return false;
        ++p_;
        out = Json::object();
        auto& members = *out.get_ptr<Json::object_t*>();
        if (!Skip()) return false;
        if (Take('}')) return true;
        for (;;) {
            std::string key;
            // A quote is required on each round, so a comma before the closing brace, as in
            // {"a":1,}, fails here.
            if (p_ == end_ || *p_ != '"' || !String(key) || !Skip() || !Take(':') || !Skip()) return false;
            // A key given twice keeps its last value, as nlohmann does.
            auto [it, fresh] = members.try_emplace(std::move(key));
            if (!Value(it->second, depth + 1) || !Skip()) return false;
            if (Take('}')) return true;
            if (!Take(',') || !Skip()) return false;
        }
    }

    bool Array(Json& out, int depth) {
        if (depth >= kMaxDepth) return false;
        ++p_;
        out = Json::array();
        auto& items = *out.get_ptr<Json::array_t*>();
        if (!Skip()) return false;
        if (Take(']')) return true;
        for (;;) {
            items.emplace_back();
            // Value writes straight into the new element. The reference from back() holds for the
            // call because nested values grow their own arrays, not this one.
            if (!Value(items.back(), depth + 1) || !Skip()) return false;
            if (Take(']')) return true;
            if (!Take(',') || !Skip()) return false;
        }
    }

    // A string with the escapes \" \\ \/ \b \f \n \r \t \uXXXX and well-formed UTF-8.
    bool String(std::string& s) {
        ++p_;
        for (;;) {
            const char* run = p_;
            // Plain ASCII is gathered as a run and appended at once; the loop stops at a quote, a
            // backslash, a control character or a byte of 0x80 or more, which are handled below.
            while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
                   static_cast<unsigned char>(*p_) < 0x80)
                ++p_;
            s.append(run, p_);
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false; // control characters must be escaped
            if (c == '\\') {
                if (end_ - p_ < 2) return false;
                char e = 0;
                switch (p_[1]) {
                case '"':
                case '\\':
                case '/':
                    e = p_[1];
                    break;
                case 'b':
                    e = '\b';
                    break;
                case 'f':
                    e = '\f';
                    break;
                case 'n':
                    e = '\n';
                    break;
                case 'r':
                    e = '\r';
                    break;
                case 't':
                    e = '\t';
                    break;
                case 'u':
                    if (!Escaped(s)) return false;
                    // Escaped has already moved p_ past its six or twelve characters, so the
                    // shared step of two below must be skipped.
                    continue;
                default:
                    return false;
                }
                s += e;
                p_ += 2;
                continue;
            }
            const int n = Utf8Length();
            if (n == 0) return false;
            s.append(p_, static_cast<size_t>(n));
            p_ += n;
        }
    }

    // Four hex digits at p, or -1.
    int Hex4(const char* p) const {
        if (end_ - p < 4) return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = p[i];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        return v;
    }

    // A \uXXXX escape at p_ (a surrogate pair as one), appended as UTF-8; false on a broken one.
    bool Escaped(std::string& s) {
        int cp = Hex4(p_ + 2);
        if (cp < 0 || (cp >= 0xDC00 && cp <= 0xDFFF)) return false;
        p_ += 6;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u') return false;
            const int low = Hex4(p_ + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            p_ += 6;
        }
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return true;
    }

    // The length of the well-formed UTF-8 sequence at p_ that starts with a byte of 0x80 or more, or 0.
    int Utf8Length() const {
        const auto* u = reinterpret_cast<const unsigned char*>(p_);
        const ptrdiff_t left = end_ - p_;
        const unsigned char c = u[0];
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they fall through to 0, as do
        // stray continuation bytes and bytes above 0xF4.
        if (c >= 0xC2 && c <= 0xDF) return left >= 2 && Continuation(u[1]) ? 2 : 0;
        if (c >= 0xE0 && c <= 0xEF) {
            if (left < 3) return 0;
            // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F
            // would encode a surrogate.
            const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
            return Continuation(u[1], lo, hi) && Continuation(u[2]) ? 3 : 0;
        }
        if (c >= 0xF0 && c <= 0xF4) {
            if (left < 4) return 0;
            // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F
            // would pass 0x10FFFF.
            const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
            return Continuation(u[1], lo, hi) && Continuation(u[2]) && Continuation(u[3]) ? 4 : 0;
        }
        return 0;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?: a whole number is signed when negative and unsigned
    // otherwise, anything else a double, as nlohmann reads them.
    bool Number(Json& out) {
        const char* start = p_;
        auto digits = [&] {
            const char* from = p_;
            while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
                ++p_;
            return p_ > from;
        };
        const bool negative = p_ < end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        // A leading zero stands alone: in "012" the number ends after the 0, and the caller then
        // fails on the 1.
        if (*p_ == '0')
            ++p_;
        else if (!digits())
            return false;
        bool whole = true;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (!digits()) return false;
            whole = false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits()) return false;
            whole = false;
        }
        if (whole && negative) {
            int64_t v = 0;
            auto r = std::from_chars(start, p_, v);
            if (r.ec != std::errc() || r.ptr != p_) return false;
            out = v;
            return true;
        }
        if (whole) {
            uint64_t v = 0;
            auto r = std::from_chars(start, p_, v);
            // The steps above do not limit the count of digits, so 18446744073709551616, one above
            // the largest uint64_t, fails here and is left to nlohmann.
            if (r.ec != std::errc() || r.ptr != p_) return false;
            out = v;
            return true;
        }
        double v = 0;
        auto r = FromChars(start, p_, v); // the web's C++ library reads no floating point with from_chars
        if (r.ec != std::errc() || r.ptr != p_) return false;
        out = v;
        return true;
    }

    const char* p_;
    const char* end_;
};

} // namespace

bool ReadJsonQuickly(std::string_view text, Json& out) {
    return Reader(text).Document(out);
}

} // namespace engine
