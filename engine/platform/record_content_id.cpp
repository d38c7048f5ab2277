/*
 * Computes 64-bit hashes of a whole folder and of single byte strings. IdentifyContent lists the
 * regular files under the folder, sorts them by relative path and runs each path and body, with
 * their lengths, through one Fnv state, whose final value goes into the id. ContentHashOf cuts
 * such an id down to the part that is compared.
 */
#include "engine/platform/record_content_id.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace engine {

namespace {
// Changing either constant changes every identity and hash, so those kept in existing recordings
// would no longer match.
constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

struct Fnv {
    uint64_t h = kFnvOffset;
    void Add(const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            // The cast matters where char is signed: the byte 0x80 would widen to
            // 0xffffffffffffff80 and flip the upper bits of h as well.
            h ^= static_cast<unsigned char>(p[i]);
            h *= kFnvPrime;
        }
    }
    void AddNumber(uint64_t v) {
        // Eight bytes, lowest first, whatever the machine's byte order or the width of its size_t.
        for (int i = 0; i < 8; ++i) {
            const char b = static_cast<char>((v >> (8 * i)) & 0xff);
            Add(&b, 1);
        }
    }
    std::string Hex() const {
        char buf[17];
        std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
        return buf;
    }
};
} // namespace

ContentIdentity IdentifyContent(const std::string& folder) {
    namespace fs = std::filesystem;
    ContentIdentity out;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        out.error = "the content folder " + folder + " is not a folder";
        return out;
    }
    std::vector<std::pair<std::string, fs::path>> files;
    fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        files.emplace_back(fs::relative(it->path(), folder, ec).generic_string(), it->path());
    }
    if (ec) {
        out.error = "the content folder " + folder + " cannot be read: " + ec.message();
        return out;
    }
    // Directory iteration has no fixed order, and the hash depends on order.
    std::sort(files.begin(), files.end());
    Fnv fnv;
    std::vector<char> buf(1 << 16);
    for (const auto& [rel, path] : files) {
        fnv.AddNumber(rel.size());
        fnv.Add(rel.data(), rel.size());
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            out.error = "cannot read " + path.string();
            return out;
        }
        uint64_t size = 0;
        // The body is held in memory as a whole because its length is hashed before its bytes.
        std::string body;
        // A short last read makes the stream fail, yet its bytes still count, hence the test of
        // gcount.
        while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
            body.append(buf.data(), static_cast<size_t>(in.gcount()));
            size += static_cast<uint64_t>(in.gcount());
        }
        // The length first, so that bytes cannot move between a file and the next path unnoticed.
        fnv.AddNumber(size);
        fnv.Add(body.data(), body.size());
        out.bytes += static_cast<long long>(size);
        out.files++;
    }
    out.id = "fnv1a64 " + fnv.Hex() + " " + std::to_string(out.files) + " " + std::to_string(out.bytes);
    return out;
}

std::string ContentHashOf(const std::string& id) {
    size_t first = id.find(' ');
    // With fewer than two spaces second is npos, and substr returns the id whole.
    size_t second = first == std::string::npos ? std::string::npos : id.find(' ', first + 1);
    return id.substr(0, second);
}

std::string HashBytes(const std::string& bytes) {
    Fnv fnv;
    // Neither a length nor the "fnv1a64" prefix is added here, so the result is not comparable
    // with a content id.
    fnv.Add(bytes.data(), bytes.size());
    return fnv.Hex();
}

} // namespace engine
