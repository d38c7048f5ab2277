#pragma once
// The identity of a content folder: a hash over its files, in the order of their paths relative to the
// folder (with "/" between folders), of each path and its bytes. The same files give the same identity
// on every machine, wherever the folder lies; a changed, added, removed or renamed file gives another.
#include <string>

namespace engine {

struct ContentIdentity {
    std::string id; // "fnv1a64 <16 hex digits> <files> <bytes>"; empty when the folder cannot be read
    std::string error;
    long long files = 0;
    long long bytes = 0;
};

ContentIdentity IdentifyContent(const std::string& folder);

// Only the hash of an identity ("fnv1a64 <hex>"), which is what two identities are compared by.
std::string ContentHashOf(const std::string& id);

// The 64-bit FNV-1a hash of some bytes, in 16 hex digits (the data files' "saved" lines).
std::string HashBytes(const std::string& bytes);

} // namespace engine
