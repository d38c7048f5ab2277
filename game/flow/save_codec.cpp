/*
 * Converts SaveData to and from a byte stream of typed records in the .NET binary serialization
 * format. EncodeSaveData writes one fixed layout: header, library, the SaveData class with its
 * member values, an optional rivals array and an end record. DecodeSaveData accepts more than
 * that: Reader walks every record in one pass, remembers ids, class layouts, Int32 arrays and the
 * root's member values, and only after the end record picks the fields out by name. Both
 * directions take the member list from kSaveFields, so a field added there changes what is written
 * and what is demanded on reading.
 */
#include "game/flow/save_codec.h"

#include "game/flow/save_fields.h"

#include <array>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

namespace game {
namespace {

// Reader::I32 is handed references to int elements as well as std::int32_t, and the fields are
// written as four bytes, so the two widths must agree.
static_assert(sizeof(int) == 4, "save file members are 32-bit");

// Record types of the stream.
enum RecordType : std::uint8_t {
    kSerializationHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
    // The two call records are listed so that the reader can refuse them with a message of their
    // own.
    kMethodCall = 21,
    kMethodReturn = 22,
};

// How a class member is stored.
enum BinaryType : std::uint8_t {
    kPrimitiveMember = 0,
    kStringMember = 1,
    kObjectMember = 2,
    kSystemClassMember = 3,
    kClassMember = 4,
    kObjectArrayMember = 5,
    kStringArrayMember = 6,
    kPrimitiveArrayMember = 7,
};

// The codes are stored in the file, so their values are fixed. The gap at 4 is rejected by
// PrimitiveSize.
enum PrimitiveType : std::uint8_t {
    kBoolean = 1,
    kByte = 2,
    kChar = 3,
    kDecimal = 5,
    kDouble = 6,
    kInt16 = 7,
    kInt32 = 8,
    kInt64 = 9,
    kSByte = 10,
    kSingle = 11,
    kTimeSpan = 12,
    kDateTime = 13,
    kUInt16 = 14,
    kUInt32 = 15,
    kUInt64 = 16,
};

// The root object and the rivals array share one id space and need different numbers. The reader
// tracks library ids in a separate set.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kRivalsArrayId = 3;
constexpr std::string_view kClassName = "SaveData";

// ---------------------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    void U8(std::uint8_t v) { out_.push_back(v); }
    void I32(std::int32_t v) {
        // Shifting an unsigned copy gives the same little-endian bytes on any host: 1 becomes 01
        // 00 00 00 and -1 becomes ff ff ff ff.
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            out_.push_back(static_cast<std::uint8_t>(u >> shift));
    }
    // Byte length as a 7-bit variable-length integer, then the bytes.
    void Str(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        // Low groups go first, and a set top bit announces another byte. A length of 300 is
        // written as ac 02: the low seven bits 2c with the top bit set, then 300 >> 7 = 2.
        while (n >= 0x80) {
            out_.push_back(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        out_.push_back(static_cast<std::uint8_t>(n));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    // Moves the buffer out, so the writer is finished after this call.
    std::vector<std::uint8_t> Take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

// ---------------------------------------------------------------------------------------------------
// Reading

// A member value as far as the save file needs it: primitives keep their type (and the value when it
// is an Int32 or a Boolean), objects are kept as the id of their record.
struct Value {
    enum class Tag { Primitive, Null, Reference };
    Tag tag = Tag::Null;
    std::uint8_t primitive = 0;
    std::int32_t number = 0; // Int32 value, Boolean byte or referenced object id
};

// One member as the class record declares it. The list position ties it to its value, because
// values follow in the same order without names.
struct MemberInfo {
    std::string name;
    std::uint8_t binaryType = kObjectMember; // members of classes without types are records
    std::uint8_t primitive = 0;              // for primitive and primitive-array members
};

// The layout of a class, shared through a pointer because later objects may refer back to it
// instead of repeating it.
struct ClassInfo {
    std::string name;
    std::vector<MemberInfo> members;
    bool typed = false; // primitive members are stored inline without a record header
};

// What an id turned out to be. Arrays are first registered as OtherArray and become Int32Array
// once their elements have been kept.
enum class ObjectKind { ClassObject, String, Int32Array, OtherArray };

const char* KindName(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::ClassObject:
        return "a class object";
    case ObjectKind::String:
        return "a string";
    case ObjectKind::Int32Array:
        return "an Int32 array";
    case ObjectKind::OtherArray:
        break;
    }
    return "an array of another type";
}

// Names from the file go into messages that end up in the log: keep them short and printable.
std::string Quote(std::string_view s) {
    constexpr std::size_t kMaxShown = 40;
    std::string q = "'";
    for (std::size_t i = 0; i < s.size() && i < kMaxShown; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Backslash and quote are escaped along with unprintable bytes, so an escape cannot be
        // confused with literal text. A newline shows as \x0a.
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '\'') {
            q += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            q += "\\x";
            q += kHex[c >> 4];
            q += kHex[c & 15];
        }
    }
    // The limit counts input bytes, not output characters: forty escaped bytes still take 160
    // characters.
    if (s.size() > kMaxShown) q += "...";
    return q + "'";
}

// Fixed byte size of a primitive, 0 for the variable-size ones (Char, Decimal), -1 for codes that
// cannot stand for a stored value.
int PrimitiveSize(std::uint8_t p) {
    switch (p) {
    case kBoolean:
    case kByte:
    case kSByte:
        return 1;
    case kInt16:
    case kUInt16:
        return 2;
    case kInt32:
    case kUInt32:
    case kSingle:
        return 4;
    case kInt64:
    case kUInt64:
    case kDouble:
    case kTimeSpan:
    case kDateTime:
        return 8;
    case kChar:
    case kDecimal:
        return 0;
    default:
        return -1;
    }
}

// Single-pass parser that is used once. Reading methods return false on failure, and callers pass
// that straight up. The position never moves past the end of the input, which keeps the unsigned
// subtraction in Left() from wrapping.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

    DecodeResult Run() {
        DecodeResult result;
        SaveData data;
        // The record is built in a local and moved out only on success, so a failed decode does
        // not expose half-filled data.
        if (ReadStream() && Resolve(data)) {
            result.data = std::move(data);
        } else {
            result.error = error_;
        }
        return result;
    }

private:
    enum class Place { TopLevel, Member, ArrayElement };
    // ReadValue, ReadClass and ReadRecordElements call each other recursively; this limit stops a
    // deeply nested file from exhausting the call stack.
    static constexpr int kMaxDepth = 32;

    // ---- reporting

    bool Fail(const std::string& what) {
        // The first message wins. It comes from the innermost failure, and the byte number is the
        // read position at that moment.
        if (error_.empty()) error_ = what + " (byte " + std::to_string(pos_) + ")";
        return false;
    }
    // For errors that concern the whole stream or a resolved member, where the current read
    // position would tell nothing.
    bool FailPlain(const std::string& what) {
        if (error_.empty()) error_ = what;
        return false;
    }

    // ---- primitive reads, each bounded by the bytes left

    std::size_t Left() const { return in_.size() - pos_; }

    bool Need(std::size_t n, const char* what) {
        if (Left() < n) return Fail(std::string("truncated: the stream ends inside ") + what);
        return true;
    }
    bool Skip(std::size_t n, const char* what) {
        if (!Need(n, what)) return false;
        pos_ += n;
        return true;
    }
    bool U8(std::uint8_t& v, const char* what) {
        if (!Need(1, what)) return false;
        v = in_[pos_++];
        return true;
    }
    bool I32(std::int32_t& v, const char* what) {
        if (!Need(4, what)) return false;
        std::uint32_t u = 0;
        // Mirror image of Writer::I32: the first byte is the least significant.
        for (int i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(in_[pos_ + i]) << (8 * i);
        pos_ += 4;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    // A count or length: never negative, and at most what the bytes left could hold at `minBytes`
    // bytes per entry.
    bool Count(std::int32_t& n, std::size_t minBytes, const char* what) {
        if (!I32(n, what)) return false;
        if (n < 0) return Fail(std::string("negative ") + what + " " + std::to_string(n));
        // Dividing the bytes left avoids an overflowing product: with 20 bytes left and 8 per
        // entry, a count of 2 passes and 3 fails. This check comes before anything is allocated
        // from the count. Passing 0 for minBytes turns it off for lengths that null runs may
        // satisfy in a few bytes.
        if (minBytes > 0 && static_cast<std::size_t>(n) > Left() / minBytes) {
            return Fail("truncated: " + std::string(what) + " " + std::to_string(n) + " is more than the " +
                        std::to_string(Left()) + " bytes left could hold");
        }
        return true;
    }
    bool Str(std::string* s, const char* what) {
        std::uint32_t len = 0;
        for (int i = 0;; ++i) {
            std::uint8_t b = 0;
            if (!U8(b, what)) return false;
            // Four bytes supply 28 bits, so the fifth may add only three more, which caps a length
            // at 31 bits. The mask also covers the continuation bit, so the loop cannot reach a
            // sixth byte.
            if (i == 4 && (b & 0xF8) != 0) return Fail(std::string("bad length prefix of ") + what);
            len |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) break;
        }
        if (len > Left()) {
            return Fail(std::string("truncated: ") + what + " of " + std::to_string(len) +
                        " bytes is longer than the " + std::to_string(Left()) + " bytes left");
        }
        // A null destination means the text is checked for length and stepped over without a copy.
        if (s != nullptr) s->assign(reinterpret_cast<const char*>(in_.data() + pos_), len);
        pos_ += len;
        return true;
    }

    // ---- bookkeeping of ids

    bool NewObject(std::int32_t& id, ObjectKind kind) {
        if (!I32(id, "an object id")) return false;
        if (id == 0) return Fail("object id 0");
        // Ids must be unique because references, layouts and the root are all looked up by them.
        // This also guarantees that the root object is read at most once.
        if (!objects_.emplace(id, kind).second) {
            return Fail("object id " + std::to_string(id) + " used twice");
        }
        return true;
    }
    bool KnownLibrary(const char* what) {
        std::int32_t lib = 0;
        if (!I32(lib, what)) return false;
        // A library has to be declared earlier in the stream than the class or member type that
        // names it.
        if (libraries_.count(lib) == 0) {
            return Fail("library id " + std::to_string(lib) + " was not declared");
        }
        return true;
    }

    // ---- records

    bool ReadStream() {
        if (in_.empty()) return FailPlain("the stream is empty");
        std::uint8_t type = 0;
        // Cannot fail, since the empty stream was turned away just above.
        U8(type, "the header");
        if (type != kSerializationHeader) return FailPlain("not a serialization stream: no header record");
        std::int32_t headerId = 0, major = 0, minor = 0;
        if (!I32(rootId_, "the header") || !I32(headerId, "the header") || !I32(major, "the header") ||
            !I32(minor, "the header")) {
            return false;
        }
        // Checked before any record is read, because another version could lay the records out
        // differently.
        if (major != 1 || minor != 0) {
            return Fail("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));
        }
        for (;;) {
            if (Left() == 0) return Fail("truncated: the stream ends before its end record");
            if (in_[pos_] == kMessageEnd) {
                ++pos_;
                break;
            }
            if (in_[pos_] == kBinaryLibrary) {
                ++pos_;
                if (!ReadLibrary()) return false;
                continue;
            }
            Value ignored;
            std::uint64_t slots = 0;
            // Top-level objects are read for their side effects: ids, layouts, arrays and the
            // root's values land in the member maps, and the returned value is dropped.
            if (!ReadValue(Place::TopLevel, 0, ignored, slots)) return false;
        }
        if (Left() != 0) return Fail(std::to_string(Left()) + " stray bytes after the end record");
        // References are checked only now because they may point forward. The encoder does this
        // itself: the rivals array comes after the class that refers to it.
        for (const std::int32_t id : references_) {
            if (objects_.count(id) == 0) {
                return FailPlain("a reference points to object " + std::to_string(id) +
                                 ", which is not in the stream");
            }
        }
        return true;
    }

    bool ReadLibrary() {
        std::int32_t lib = 0;
        if (!I32(lib, "a library record") || !Str(nullptr, "a library name")) return false;
        if (!libraries_.insert(lib).second) {
            return Fail("library id " + std::to_string(lib) + " declared twice");
        }
        return true;
    }

    bool OutOfPlace(std::size_t start, std::uint8_t type) {
        // Rewinds to the type byte so that the message gives the offset of the offending record.
        pos_ = start;
        switch (type) {
        case kSerializationHeader:
            return Fail("a second header record");
        case kMessageEnd:
            return Fail("the end record comes inside an object");
        case kMethodCall:
        case kMethodReturn:
            return Fail("remoting call records do not belong in a save file");
        default:
            return Fail("record type " + std::to_string(type) + " out of place");
        }
    }

    // Reads one record where an object may stand (library records may come first). `slots` tells how
    // many array elements it fills (null runs fill several).
    bool ReadValue(Place place, int depth, Value& value, std::uint64_t& slots) {
        if (depth > kMaxDepth) return Fail("objects nested more than " + std::to_string(kMaxDepth) + " deep");
        value = Value{};
        slots = 1;
        std::size_t start = pos_;
        std::uint8_t type = 0;
        for (;;) {
            // Set again after each library record, so it marks the type byte of the record
            // actually being judged.
            start = pos_;
            if (!U8(type, "a record type")) return false;
            if (type != kBinaryLibrary) break;
            if (!ReadLibrary()) return false;
        }
        std::int32_t id = 0;
        switch (type) {
        case kClassWithId:
        case kSystemClassWithMembers:
        case kClassWithMembers:
        case kSystemClassWithMembersAndTypes:
        case kClassWithMembersAndTypes:
            if (!ReadClass(type, depth, id)) return false;
            break;
        case kBinaryObjectString:
            if (!NewObject(id, ObjectKind::String) || !Str(nullptr, "a string")) return false;
            break;
        case kArraySinglePrimitive:
            if (!ReadPrimitiveArray(id)) return false;
            break;
        case kArraySingleObject:
        case kArraySingleString:
            if (!ReadRecordArray(depth, id)) return false;
            break;
        case kBinaryArray:
            if (!ReadBinaryArray(depth, id)) return false;
            break;
        case kMemberPrimitiveTyped: {
            // At top level only records that define an object make sense; a bare primitive,
            // reference or null would belong to nothing.
            if (place == Place::TopLevel) return OutOfPlace(start, type);
            std::uint8_t primitive = 0;
            // Returns directly because ReadPrimitive has already set the tag; falling out of the
            // switch would turn the value into a reference.
            return U8(primitive, "a primitive value") && ReadPrimitive(primitive, value);
        }
        case kMemberReference:
            if (place == Place::TopLevel) return OutOfPlace(start, type);
            if (!I32(id, "a reference")) return false;
            // Collected for the check at the end of ReadStream, as the target may not have been
            // read yet.
            references_.push_back(id);
            break;
        case kObjectNull:
            if (place == Place::TopLevel) return OutOfPlace(start, type);
            // The value was reset to Null on entry, and one slot is already counted.
            return true;
        case kObjectNullMultiple256:
        case kObjectNullMultiple: {
            // A run stands for several elements, so it fits only in arrays; a member holds exactly
            // one value.
            if (place != Place::ArrayElement) return OutOfPlace(start, type);
            std::int32_t count = 0;
            if (type == kObjectNullMultiple256) {
                std::uint8_t small = 0;
                if (!U8(small, "a null run")) return false;
                count = small;
            } else if (!I32(count, "a null run")) {
                return false;
            }
            // A run of 0 would fill no slot and let ReadRecordElements loop without progress, so
            // it is refused along with negative counts.
            if (count <= 0) return Fail("null run of " + std::to_string(count));
            slots = static_cast<std::uint64_t>(count);
            return true;
        }
        case kSerializationHeader:
        case kMessageEnd:
        case kMethodCall:
        case kMethodReturn:
            return OutOfPlace(start, type);
        default:
            pos_ = start;
            return Fail("unknown record type " + std::to_string(type));
        }
        // Reached by the records that define an object and by explicit references. Both are
        // reduced to an id, so a member with its array nested inside it resolves like one that
        // points to it.
        value.tag = Value::Tag::Reference;
        value.number = id;
        return true;
    }

    // Extra information of a member or element type; checks that primitives are ones with a value.
    bool ReadTypeInfo(std::uint8_t binaryType, std::uint8_t& primitive, const char* what) {
        switch (binaryType) {
        case kPrimitiveMember:
        case kPrimitiveArrayMember:
            if (!U8(primitive, what)) return false;
            // Rejecting unknown codes here lets ReadPrimitive rely on the declared type when the
            // values arrive.
            if (PrimitiveSize(primitive) < 0) {
                return Fail("invalid primitive type " + std::to_string(primitive));
            }
            return true;
        case kSystemClassMember:
            return Str(nullptr, what);
        case kClassMember:
            return Str(nullptr, what) && KnownLibrary(what);
        case kStringMember:
        case kObjectMember:
        case kObjectArrayMember:
        case kStringArrayMember:
            return true;
        default:
            return Fail("invalid member type " + std::to_string(binaryType));
        }
    }

    bool ReadClass(std::uint8_t type, int depth, std::int32_t& id) {
        std::shared_ptr<const ClassInfo> info;
        if (type == kClassWithId) {
            std::int32_t layoutId = 0;
            if (!NewObject(id, ObjectKind::ClassObject) || !I32(layoutId, "a class record")) return false;
            // Only objects that spelled out their layout are in this map; an object that itself
            // borrowed one cannot be named as the source.
            const auto it = classes_.find(layoutId);
            if (it == classes_.end()) {
                return Fail("object " + std::to_string(id) + " reuses the layout of object " +
                            std::to_string(layoutId) + ", which has not appeared");
            }
            info = it->second;
        } else {
            if (!NewObject(id, ObjectKind::ClassObject)) return false;
            auto fresh = std::make_shared<ClassInfo>();
            fresh->typed = type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes;
            std::int32_t count = 0;
            // Every member takes at least one byte for its name.
            if (!Str(&fresh->name, "a class name") || !Count(count, 1, "member count")) return false;
            fresh->members.resize(static_cast<std::size_t>(count));
            for (MemberInfo& m : fresh->members) {
                if (!Str(&m.name, "a member name")) return false;
            }
            if (fresh->typed) {
                // The type codes of all members come first and their details follow in a second
                // run, so the two loops cannot be merged.
                for (MemberInfo& m : fresh->members) {
                    if (!U8(m.binaryType, "the member types")) return false;
                }
                for (MemberInfo& m : fresh->members) {
                    if (!ReadTypeInfo(m.binaryType, m.primitive, "the member type details")) return false;
                }
            }
            if (type == kClassWithMembers || type == kClassWithMembersAndTypes) {
                if (!KnownLibrary("a class record")) return false;
            }
            info = std::move(fresh);
            // Registered before the member values are read, so that an object nested in this one
            // can already reuse the layout.
            classes_[id] = info;
        }

        std::vector<Value>* values = nullptr;
        // Values are kept for the root alone. Those of other objects are parsed just to find where
        // the next record begins.
        if (id == rootId_) {
            rootClass_ = info;
            rootValues_.reserve(info->members.size()); // bounded: the names were read from the stream
            values = &rootValues_;
        }
        for (const MemberInfo& m : info->members) {
            Value v;
            std::uint64_t slots = 0;
            // A typed class stores primitives as bare bytes with no record type in front; all
            // other members start with a full record.
            if (info->typed && m.binaryType == kPrimitiveMember) {
                if (!ReadPrimitive(m.primitive, v)) return false;
            } else if (!ReadValue(Place::Member, depth + 1, v, slots)) {
                return false;
            }
            // One entry per member in declaration order, so that Resolve can pair names and values
            // by index.
            if (values != nullptr) values->push_back(v);
        }
        return true;
    }

    bool ReadPrimitive(std::uint8_t primitive, Value& value) {
        value.tag = Value::Tag::Primitive;
        value.primitive = primitive;
        if (primitive == kInt32) return I32(value.number, "an Int32 value");
        if (primitive == kBoolean) {
            std::uint8_t b = 0;
            if (!U8(b, "a Boolean value")) return false;
            value.number = b;
            return true;
        }
        // Decimals are stored as length-prefixed text, hence the string read.
        if (primitive == kDecimal) return Str(nullptr, "a Decimal value");
        if (primitive == kChar) { // one character in UTF-8
            std::uint8_t lead = 0;
            if (!U8(lead, "a Char value")) return false;
            // The high bits of the lead byte give the number of bytes that follow: e2 has the
            // pattern 1110xxxx, so two more are skipped. A continuation byte such as 80 matches
            // none of the patterns and yields 4, the mark for an error.
            const std::size_t more = lead < 0x80             ? 0
                                     : (lead & 0xE0) == 0xC0 ? 1
                                     : (lead & 0xF0) == 0xE0 ? 2
                                     : (lead & 0xF8) == 0xF0 ? 3
                                                             : 4;
            if (more == 4) return Fail("bad UTF-8 lead byte in a Char value");
            return Skip(more, "a Char value");
        }
        const int size = PrimitiveSize(primitive);
        if (size <= 0) return Fail("invalid primitive type " + std::to_string(primitive));
        return Skip(static_cast<std::size_t>(size), "a primitive value");
    }

    // `count` elements of one primitive type; Int32 arrays are kept.
    bool ReadPrimitiveElements(std::uint64_t count, std::uint8_t primitive, std::int32_t id, bool keep) {
        const int size = PrimitiveSize(primitive);
        if (size < 0) return Fail("invalid primitive type " + std::to_string(primitive));
        // Variable-size types take at least one byte each, which still gives a usable upper bound
        // for the count.
        const std::size_t minBytes = size == 0 ? 1 : static_cast<std::size_t>(size);
        if (count > Left() / minBytes) {
            return Fail("truncated: array of " + std::to_string(count) + " elements is longer than the " +
                        std::to_string(Left()) + " bytes left");
        }
        // The bound above has already limited this allocation to what the stream really contains.
        // Keeping the elements also upgrades the id from OtherArray to Int32Array.
        if (primitive == kInt32 && keep) {
            std::vector<int> elements(static_cast<std::size_t>(count));
            for (int& e : elements) {
                if (!I32(e, "an array")) return false;
            }
            objects_[id] = ObjectKind::Int32Array;
            int32Arrays_[id] = std::move(elements);
            return true;
        }
        // The product cannot overflow, because count was held to the bytes left divided by the
        // element size.
        if (size > 0) return Skip(static_cast<std::size_t>(count) * minBytes, "an array");
        Value ignored;
        for (std::uint64_t i = 0; i < count; ++i) {
            if (!ReadPrimitive(primitive, ignored)) return false;
        }
        return true;
    }

    // `count` element slots, each filled by a record (or several by a null run).
    bool ReadRecordElements(std::uint64_t count, int depth) {
        std::uint64_t filled = 0;
        while (filled < count) {
            Value ignored;
            std::uint64_t slots = 0;
            if (!ReadValue(Place::ArrayElement, depth + 1, ignored, slots)) return false;
            // Subtracting keeps the comparison free of overflow: with 5 slots and 3 filled, a run
            // of 3 exceeds the remaining 2 and fails.
            if (slots > count - filled) return Fail("null run runs past the end of its array");
            filled += slots;
        }
        return true;
    }

    bool ReadPrimitiveArray(std::int32_t& id) {
        std::int32_t length = 0;
        std::uint8_t primitive = 0;
        // The length is checked just for its sign here, since the element size is not known until
        // the next byte; ReadPrimitiveElements applies the real bound.
        if (!NewObject(id, ObjectKind::OtherArray) || !Count(length, 0, "array length") ||
            !U8(primitive, "an array record")) {
            return false;
        }
        return ReadPrimitiveElements(static_cast<std::uint64_t>(length), primitive, id, true);
    }

    bool ReadRecordArray(int depth, std::int32_t& id) {
        std::int32_t length = 0;
        // No bound on the length, because a single null run can fill a long array. Nothing is
        // allocated from it either: the elements are parsed and dropped.
        return NewObject(id, ObjectKind::OtherArray) && Count(length, 0, "array length") &&
               ReadRecordElements(static_cast<std::uint64_t>(length), depth);
    }

    bool ReadBinaryArray(int depth, std::int32_t& id) {
        std::uint8_t shape = 0;
        std::int32_t rank = 0;
        if (!NewObject(id, ObjectKind::OtherArray) || !U8(shape, "an array record")) return false;
        if (shape > 5) return Fail("invalid array shape " + std::to_string(shape));
        // Shapes 3 to 5 carry a lower bound per dimension after the lengths. Each dimension then
        // takes 8 bytes instead of 4, which is the figure the rank is checked against.
        const bool withLowerBounds = shape >= 3;
        if (!Count(rank, withLowerBounds ? 8 : 4, "array rank")) return false;
        if (rank == 0) return Fail("array of rank 0");
        std::uint64_t count = 1;
        for (std::int32_t i = 0; i < rank; ++i) {
            std::int32_t length = 0;
            if (!Count(length, 0, "array length")) return false;
            const auto n = static_cast<std::uint64_t>(length);
            // A zero length is exempt to avoid dividing by it; it makes the total 0. Otherwise the
            // limit is tested before the product is formed.
            if (n != 0 && count > std::numeric_limits<std::uint64_t>::max() / n) {
                return Fail("array dimensions overflow");
            }
            count *= n;
        }
        // The bounds are stepped over unread, as they do not alter the number of elements.
        if (withLowerBounds && !Skip(4 * static_cast<std::size_t>(rank), "array lower bounds")) return false;
        std::uint8_t elementType = 0, primitive = 0;
        if (!U8(elementType, "an array record") ||
            !ReadTypeInfo(elementType, primitive, "the array element type")) {
            return false;
        }
        if (elementType == kPrimitiveMember) {
            // Only a plain one-dimensional array is kept as a possible rivals list. Int32 arrays
            // of other shapes are parsed but remain OtherArray, so TakeField refuses them.
            return ReadPrimitiveElements(count, primitive, id, shape == 0 && rank == 1);
        }
        return ReadRecordElements(count, depth);
    }

    // ---- the SaveData object

    bool Resolve(SaveData& data) {
        // Without a class for the root id, the object table tells whether the id is absent or
        // belongs to a string or an array, and the message says which.
        if (!rootClass_) {
            const auto it = objects_.find(rootId_);
            if (it == objects_.end()) {
                return FailPlain("the root object " + std::to_string(rootId_) + " is not in the stream");
            }
            return FailPlain(std::string("the root object is ") + KindName(it->second) + ", not a SaveData");
        }
        if (rootClass_->name != kClassName) {
            return FailPlain("the root object is of class " + Quote(rootClass_->name) + ", not SaveData");
        }
        for (const SaveField& f : kSaveFields) {
            const Value* v = nullptr;
            // Searches by name, so member order in the file does not matter and unknown members
            // are ignored. The scan goes on after a match in order to catch a second member of the
            // same name.
            for (std::size_t i = 0; i < rootValues_.size(); ++i) {
                if (rootClass_->members[i].name != f.name) continue;
                if (v != nullptr) return FailPlain("member " + Quote(f.name) + " appears twice");
                v = &rootValues_[i];
            }
            if (v == nullptr) return FailPlain("member " + Quote(f.name) + " is missing");
            if (!TakeField(f, *v, data)) return false;
        }
        return true;
    }

    bool TakeField(const SaveField& f, const Value& v, SaveData& data) {
        const bool isPrimitive = v.tag == Value::Tag::Primitive;
        if (f.asInt != nullptr) {
            // The stored type must match exactly; a number of another width is refused, not
            // converted.
            if (!isPrimitive || v.primitive != kInt32) {
                return FailPlain("member " + Quote(f.name) + " is not an Int32");
            }
            data.*f.asInt = v.number;
            return true;
        }
        if (f.asBool != nullptr) {
            if (!isPrimitive || v.primitive != kBoolean) {
                return FailPlain("member " + Quote(f.name) + " is not a Boolean");
            }
            // The raw byte was kept so that values from 2 up can be reported instead of silently
            // counting as true.
            if (v.number > 1) {
                return FailPlain("member " + Quote(f.name) + " holds " + std::to_string(v.number) +
                                 ", which is neither false nor true");
            }
            data.*f.asBool = v.number == 1;
            return true;
        }
        // Null is a legal value here and leaves the record without rival choices, distinct from an
        // empty array.
        if (v.tag == Value::Tag::Null) {
            data.randAiIndexs.reset();
            return true;
        }
        if (v.tag == Value::Tag::Reference) {
            // Looked up among the kept arrays first; the object table serves only to name what the
            // reference hit instead.
            const auto array = int32Arrays_.find(v.number);
            if (array != int32Arrays_.end()) {
                data.randAiIndexs = array->second;
                return true;
            }
            const auto it = objects_.find(v.number);
            if (it != objects_.end()) {
                return FailPlain("member " + Quote(f.name) + " refers to " + KindName(it->second) +
                                 ", not to an Int32 array");
            }
        }
        return FailPlain("member " + Quote(f.name) + " is not an Int32 array");
    }

    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
    std::string error_;
    std::int32_t rootId_ = 0;
    std::set<std::int32_t> libraries_;
    // Every object id seen so far with its kind. Duplicate detection, the reference check and
    // error messages all draw on it.
    std::map<std::int32_t, ObjectKind> objects_;
    std::map<std::int32_t, std::shared_ptr<const ClassInfo>> classes_;
    std::map<std::int32_t, std::vector<int>> int32Arrays_;
    std::vector<std::int32_t> references_;
    std::shared_ptr<const ClassInfo> rootClass_;
    std::vector<Value> rootValues_;
};

} // namespace

// Produces the stream in one go, and the order of the writes is the format. Names, type codes,
// type details and values each run over kSaveFields separately, and the reader matches them by
// position, so these loops must visit the same fields in the same order.
std::vector<std::uint8_t> EncodeSaveData(const SaveData& data) {
    Writer w;
    w.U8(kSerializationHeader);
    w.I32(kRootId);
    w.I32(-1); // header id
    w.I32(1);  // major version
    w.I32(0);  // minor version

    w.U8(kBinaryLibrary);
    w.I32(kLibraryId);
    w.Str(kSaveLibraryName);

    w.U8(kClassWithMembersAndTypes);
    w.I32(kRootId);
    w.Str(kClassName);
    w.I32(static_cast<std::int32_t>(kSaveFields.size()));
    for (const SaveField& f : kSaveFields)
        w.Str(f.name);
    // Integers and Booleans are declared as primitives and stored inline. The rivals are declared
    // as a primitive array, whose slot holds a reference or null record.
    for (const SaveField& f : kSaveFields)
        w.U8(f.isRivalsArray() ? kPrimitiveArrayMember : kPrimitiveMember);
    // For the rivals member this code is the element type of the array, so kInt32 is right there
    // too.
    for (const SaveField& f : kSaveFields)
        w.U8(f.asBool != nullptr ? kBoolean : kInt32);
    w.I32(kLibraryId);

    for (const SaveField& f : kSaveFields) {
        if (f.asInt != nullptr) {
            w.I32(data.*f.asInt);
        } else if (f.asBool != nullptr) {
            w.U8(data.*f.asBool ? 1 : 0);
        } else if (data.randAiIndexs) {
            // Only the id goes into the member slot; the array itself follows once all member
            // values are written, since the values must not be interrupted.
            w.U8(kMemberReference);
            w.I32(kRivalsArrayId);
        } else {
            w.U8(kObjectNull);
        }
    }

    // Written under the same condition as the reference above. A reference without its array would
    // make the decoder reject the whole stream.
    if (data.randAiIndexs) {
        w.U8(kArraySinglePrimitive);
        w.I32(kRivalsArrayId);
        w.I32(static_cast<std::int32_t>(data.randAiIndexs->size()));
        w.U8(kInt32);
        for (const int v : *data.randAiIndexs)
            w.I32(v);
    }

    w.U8(kMessageEnd);
    return w.Take();
}

// The input is read during the call only; the result owns its data and keeps no view of the bytes.
DecodeResult DecodeSaveData(std::span<const std::uint8_t> bytes) {
    return Reader(bytes).Run();
}

} // namespace game
