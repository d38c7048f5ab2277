/*
 * Pins down the binary save format from three sides. Hand-written byte streams fix what
 * EncodeSaveData writes and what DecodeSaveData reads back, and round trips cover extreme values.
 * StreamBuilder and the Member helpers then lay the same fields out in other permitted ways, which
 * must decode to equal data. The same helpers also build damaged streams, each of which must fail
 * with a message that names the cause. The pieces are tied together by object ids: the rivals
 * member holds only a reference, so the array record written elsewhere in the stream has to carry
 * the same id.
 */
#include "game/flow/save_codec.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace game {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------------------------------
// Hand-written streams

// A piece of a hand-written stream: raw byte values, or text copied byte for byte (its length prefix
// is written separately, by hand).
struct Piece {
    // Keeps the low byte of each value. A braced list picks this constructor even for a lone {0},
    // which therefore means one zero byte and not a null text pointer.
    Piece(std::initializer_list<int> values) {
        for (const int v : values)
            bytes.push_back(static_cast<std::uint8_t>(v));
    }
    // The length comes from string_view, so the terminating zero stays out of the stream. The
    // conversion is implicit, which lets literals stand between braced lists in Join.
    Piece(const char* text) : bytes(text, text + std::string_view(text).size()) {}
    Bytes bytes;
};

// Puts the pieces end to end and adds nothing of its own: a length prefix or record byte that is
// not listed is not in the result.
Bytes Join(std::initializer_list<Piece> pieces) {
    Bytes out;
    for (const Piece& p : pieces)
        out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    return out;
}

// Header, library and SaveData class record as the game writes them: root id 1, library id 2.
const Bytes kGoldenPrologue = Join({
    {0x00, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0x00, 0, 0, 0},
    {0x0C, 0x02, 0, 0, 0, 63},
    "HaulTown, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
    {0x05, 0x01, 0, 0, 0, 8},
    "SaveData",
    {15, 0, 0, 0},
    {9},
    "openStage",
    {9},
    "isNewSkin",
    {12},
    "isNewCarSkin",
    {12},
    "skinOpenMask",
    {15},
    "carSkinOpenMask",
    {11},
    "skinGetMask",
    {14},
    "carSkinGetMask",
    {12},
    "curSkinIndex",
    {15},
    "curCarSkinIndex",
    {6},
    "isMute",
    {10},
    "nonVibrate",
    {7},
    "diamond",
    {14},
    "randStageIndex",
    {12},
    "randAiIndexs",
    {12},
    "tutorialDone",
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0}, // member types: all primitive but the array
    {8, 1, 1, 8, 8, 8, 8, 8, 8, 1, 1, 8, 8, 8, 1}, // Int32 / Boolean
    {0x02, 0, 0, 0},                               // library id
});

// Covers the null rivals and a selection of -1. These values must agree with the byte table below;
// a change to one side needs the same change to the other.
SaveData BeforeRandomStages() {
    SaveData d;
    d.openStage = 5;
    d.isNewSkin = true;
    d.isNewCarSkin = false;
    d.skinOpenMask = 0x15;
    d.carSkinOpenMask = 3;
    d.skinGetMask = 5;
    d.carSkinGetMask = 1;
    d.curSkinIndex = 2;
    d.curCarSkinIndex = -1;
    d.isMute = false;
    d.nonVibrate = true;
    d.diamond = 1234;
    d.randStageIndex = 0;
    d.randAiIndexs = std::nullopt;
    d.tutorialDone = true;
    return d;
}

// Built from kGoldenPrologue, which must stay defined above: constants in one source file are
// initialised in the order of their definitions. Null rivals take one byte in place of the value,
// and no array record follows the class.
const Bytes kGoldenBeforeRandomStages = [] {
    Bytes b = kGoldenPrologue;
    const Bytes values = Join({
        {5, 0, 0, 0},             // openStage
        {1},                      // isNewSkin
        {0},                      // isNewCarSkin
        {0x15, 0, 0, 0},          // skinOpenMask
        {3, 0, 0, 0},             // carSkinOpenMask
        {5, 0, 0, 0},             // skinGetMask
        {1, 0, 0, 0},             // carSkinGetMask
        {2, 0, 0, 0},             // curSkinIndex
        {0xFF, 0xFF, 0xFF, 0xFF}, // curCarSkinIndex
        {0},                      // isMute
        {1},                      // nonVibrate
        {0xD2, 0x04, 0, 0},       // diamond
        {0, 0, 0, 0},             // randStageIndex
        {0x0A},                   // randAiIndexs: ObjectNull
        {1},                      // tutorialDone
        {0x0B},                   // MessageEnd
    });
    b.insert(b.end(), values.begin(), values.end());
    return b;
}();

// Several values need more than one byte, so a wrong byte order shows: 70000 is 0x11170 and goes
// out as 70 11 01 00, and 0x3FFFF becomes FF FF 03 00.
SaveData AfterLastAuthoredStage() {
    SaveData d;
    d.openStage = 18;
    d.isNewSkin = false;
    d.isNewCarSkin = true;
    d.skinOpenMask = 0x3FFFF;
    d.carSkinOpenMask = 0x7F;
    d.skinGetMask = 0x0F;
    d.carSkinGetMask = 0;
    d.curSkinIndex = -1;
    d.curCarSkinIndex = 4;
    d.isMute = true;
    d.nonVibrate = false;
    d.diamond = 70000;
    d.randStageIndex = 7;
    d.randAiIndexs = std::vector<int>{2, 0, 1};
    d.tutorialDone = false;
    return d;
}

// Here the rivals member is a reference to object 3, since ids 1 and 2 belong to the root and the
// library. The array itself comes after the last member value and before the end record.
const Bytes kGoldenAfterLastAuthoredStage = [] {
    Bytes b = kGoldenPrologue;
    const Bytes values = Join({
        {18, 0, 0, 0},                        // openStage
        {0},                                  // isNewSkin
        {1},                                  // isNewCarSkin
        {0xFF, 0xFF, 0x03, 0},                // skinOpenMask
        {0x7F, 0, 0, 0},                      // carSkinOpenMask
        {0x0F, 0, 0, 0},                      // skinGetMask
        {0, 0, 0, 0},                         // carSkinGetMask
        {0xFF, 0xFF, 0xFF, 0xFF},             // curSkinIndex
        {4, 0, 0, 0},                         // curCarSkinIndex
        {1},                                  // isMute
        {0},                                  // nonVibrate
        {0x70, 0x11, 0x01, 0},                // diamond
        {7, 0, 0, 0},                         // randStageIndex
        {0x09, 3, 0, 0, 0},                   // randAiIndexs: MemberReference to 3
        {0},                                  // tutorialDone
        {0x0F, 3, 0, 0, 0, 3, 0, 0, 0, 8},    // ArraySinglePrimitive 3, 3 x Int32
        {2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, // the rivals
        {0x0B},                               // MessageEnd
    });
    b.insert(b.end(), values.begin(), values.end());
    return b;
}();

// Compares field by field so that a failure names the field. A field added to SaveData has to be
// added here too, or a loss of it goes unnoticed by all the tests that use this function.
void ExpectSameFields(const SaveData& got, const SaveData& want) {
    EXPECT_EQ(got.openStage, want.openStage);
    EXPECT_EQ(got.isNewSkin, want.isNewSkin);
    EXPECT_EQ(got.isNewCarSkin, want.isNewCarSkin);
    EXPECT_EQ(got.skinOpenMask, want.skinOpenMask);
    EXPECT_EQ(got.carSkinOpenMask, want.carSkinOpenMask);
    EXPECT_EQ(got.skinGetMask, want.skinGetMask);
    EXPECT_EQ(got.carSkinGetMask, want.carSkinGetMask);
    EXPECT_EQ(got.curSkinIndex, want.curSkinIndex);
    EXPECT_EQ(got.curCarSkinIndex, want.curCarSkinIndex);
    EXPECT_EQ(got.isMute, want.isMute);
    EXPECT_EQ(got.nonVibrate, want.nonVibrate);
    EXPECT_EQ(got.diamond, want.diamond);
    EXPECT_EQ(got.randStageIndex, want.randStageIndex);
    // Null and empty rivals are different states, so presence is compared first; the contents are
    // read only when both sides have an array.
    EXPECT_EQ(got.randAiIndexs.has_value(), want.randAiIndexs.has_value());
    if (got.randAiIndexs && want.randAiIndexs) {
        EXPECT_EQ(*got.randAiIndexs, *want.randAiIndexs);
    }
    EXPECT_EQ(got.tutorialDone, want.tutorialDone);
}

// Tests both directions against the same constant. Decoding starts from the hand-written bytes and
// not from the encoder's output, so a mistake shared by encoder and decoder cannot cancel itself
// out.
TEST(SaveCodec, WritesTheExactStreamWithAndWithoutRivals) {
    struct Case {
        const char* name;
        SaveData data;
        // Points at the constant, so the byte tables are not copied into the cases.
        const Bytes* expected;
    };
    const Case cases[] = {
        {"null rivals", BeforeRandomStages(), &kGoldenBeforeRandomStages},
        {"three rivals", AfterLastAuthoredStage(), &kGoldenAfterLastAuthoredStage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeSaveData(c.data), *c.expected);
        const DecodeResult back = DecodeSaveData(*c.expected);
        ASSERT_TRUE(back.ok()) << back.error;
        EXPECT_TRUE(back.error.empty());
        ExpectSameFields(*back.data, c.data);
    }
}

// Complements the exact streams with values that would be tedious to write by hand. It shows only
// that encoder and decoder agree with each other; the byte layout itself is held by the test
// above.
TEST(SaveCodec, RoundTripKeepsEveryField) {
    SaveData extremes;
    extremes.openStage = 2147483647;
    extremes.isNewSkin = extremes.isNewCarSkin = extremes.isMute = extremes.nonVibrate = true;
    extremes.tutorialDone = true;
    extremes.skinOpenMask = extremes.carSkinOpenMask = -1; // all 32 bits
    // Sets the top bit alone, so the stored number is negative although it is meant as a mask.
    extremes.skinGetMask = static_cast<int>(0x80000000u);
    extremes.carSkinGetMask = 0x40000001;
    extremes.curSkinIndex = 31;
    extremes.curCarSkinIndex = 0;
    // The smallest 32-bit integer, written as a subtraction because 2147483648 does not fit an int
    // literal.
    extremes.diamond = -2147483647 - 1;
    extremes.randStageIndex = 17;
    extremes.randAiIndexs = std::vector<int>{-1, 2147483647, 0};

    SaveData noSelection; // -1 selections and no rivals yet
    noSelection.curSkinIndex = -1;
    noSelection.curCarSkinIndex = -1;
    noSelection.randAiIndexs.reset();

    SaveData emptyRivals; // an empty array is not the same as none
    emptyRivals.randAiIndexs = std::vector<int>{};

    SaveData manyRivals;
    // The values run from -300 to 1093 in steps of 7, so the array mixes negative and positive
    // numbers that need more than one byte.
    manyRivals.randAiIndexs = std::vector<int>(200);
    for (int i = 0; i < 200; ++i)
        (*manyRivals.randAiIndexs)[static_cast<std::size_t>(i)] = i * 7 - 300;

    const std::pair<const char*, SaveData> cases[] = {
        {"fresh install", SaveData{}}, {"no selection, null rivals", noSelection},
        {"extreme values", extremes},  {"empty rivals", emptyRivals},
        {"200 rivals", manyRivals},    {"past the last stage", AfterLastAuthoredStage()},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        const DecodeResult back = DecodeSaveData(EncodeSaveData(data));
        ASSERT_TRUE(back.ok()) << back.error;
        ExpectSameFields(*back.data, data);
    }
}

// ---------------------------------------------------------------------------------------------------
// Streams as another writer might lay them out

class StreamBuilder {
public:
    // Takes an int so that callers can write plain numbers, and keeps the low byte. Like the other
    // writers it returns the builder, which lets a whole record be written as one chain.
    StreamBuilder& U8(int v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    // Writes the low byte first. The value goes through an unsigned type so that negative numbers
    // shift as plain bits: -1 becomes four bytes of FF.
    StreamBuilder& I32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int s = 0; s < 32; s += 8)
            U8(static_cast<int>((u >> s) & 0xFF));
        return *this;
    }
    // The length prefix carries seven bits per byte, lowest first, with the top bit set while more
    // follow. A text of 200 bytes gets C8 01: 200 & 0x7F is 72, plus 0x80 is 0xC8, and 200 >> 7 is
    // 1. Below 128 the prefix is a single byte.
    StreamBuilder& Str(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        for (; n >= 0x80; n >>= 7)
            U8(static_cast<int>((n & 0x7F) | 0x80));
        U8(static_cast<int>(n));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    // Appends bytes as they are, without length or type, for values that were encoded beforehand.
    StreamBuilder& Raw(const Bytes& b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    // Record 0 with the root id, a header id of -1 and format version 1.0. The root id decides
    // which object the decoder has to return, wherever that object stands in the stream.
    StreamBuilder& Header(std::int32_t rootId) { return U8(0).I32(rootId).I32(-1).I32(1).I32(0); }
    StreamBuilder& Library(std::int32_t id, std::string_view name) { return U8(12).I32(id).Str(name); }
    // Record 15: id, length, element type 8 for Int32, then the bare values. The length is taken
    // from the vector, so tests that need a false length write the record by hand.
    StreamBuilder& IntArray(std::int32_t id, const std::vector<int>& values) {
        U8(15).I32(id).I32(static_cast<std::int32_t>(values.size())).U8(8);
        for (const int v : values)
            I32(v);
        return *this;
    }
    StreamBuilder& End() { return U8(11); }
    // Moves the bytes out, so it has to be the last call on a builder.
    Bytes Take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

// One class member: its type byte, the type's extra information and the bytes of its value.
struct Member {
    std::string name;
    // The member's kind: in the streams here 0 is a primitive, 1 a string, 2 an object, 4 an
    // object of a named class, 5 an object array and 7 an array of primitives.
    int type = 0;
    // Depends on the type: one primitive type byte for 0 and 7, class name and library id for 4,
    // and nothing for 1, 2 and 5.
    Bytes info;
    // The bare value for a primitive; otherwise a whole record, such as a string, a class, a
    // reference or a null.
    Bytes value;
};

// Runs the writer on a fresh builder at once and returns its bytes, so the writer may capture
// local variables by reference.
Bytes Of(const std::function<void(StreamBuilder&)>& write) {
    StreamBuilder b;
    write(b);
    return b.Take();
}

Member IntMember(std::string name, int v) {
    return {std::move(name), 0, {8}, Of([&](auto& b) { b.I32(v); })};
}
Member BoolMember(std::string name, bool v) {
    return {std::move(name), 0, {1}, {static_cast<std::uint8_t>(v)}};
}
// With an id the value is record 9, a reference to the array, and the caller must write an array
// under that id. Without one it is the null record, a single byte 10; the braces in Bytes{10}
// matter, as parentheses would give ten zero bytes.
Member RivalsMember(std::optional<std::int32_t> arrayId) {
    return {"randAiIndexs", 7, {8}, arrayId ? Of([&](auto& b) { b.U8(9).I32(*arrayId); }) : Bytes{10}};
}

// The members of SaveData in the game's order; `arrayId` is the id of the rivals array, if any.
std::vector<Member> MembersOf(const SaveData& d, std::optional<std::int32_t> arrayId) {
    // The array contents in `d` are not read here. The caller picks an id that matches the array
    // record it writes, or passes nullopt for null. Tests that erase or rotate by index rely on
    // this order.
    return {IntMember("openStage", d.openStage),
            BoolMember("isNewSkin", d.isNewSkin),
            BoolMember("isNewCarSkin", d.isNewCarSkin),
            IntMember("skinOpenMask", d.skinOpenMask),
            IntMember("carSkinOpenMask", d.carSkinOpenMask),
            IntMember("skinGetMask", d.skinGetMask),
            IntMember("carSkinGetMask", d.carSkinGetMask),
            IntMember("curSkinIndex", d.curSkinIndex),
            IntMember("curCarSkinIndex", d.curCarSkinIndex),
            BoolMember("isMute", d.isMute),
            BoolMember("nonVibrate", d.nonVibrate),
            IntMember("diamond", d.diamond),
            IntMember("randStageIndex", d.randStageIndex),
            RivalsMember(arrayId),
            BoolMember("tutorialDone", d.tutorialDone)};
}

// ClassWithMembersAndTypes (record 5), or SystemClassWithMembersAndTypes (record 4) without a library.
void ClassRecord(StreamBuilder& b, std::int32_t id, std::string_view name, const std::vector<Member>& members,
                 std::optional<std::int32_t> libraryId) {
    // The record is laid out in columns and not member by member: first all names, then all type
    // bytes, then all extra information, and the values last. A reader needs the three earlier
    // columns to know how long each value is.
    b.U8(libraryId ? 5 : 4).I32(id).Str(name).I32(static_cast<std::int32_t>(members.size()));
    for (const Member& m : members)
        b.Str(m.name);
    for (const Member& m : members)
        b.U8(m.type);
    for (const Member& m : members)
        b.Raw(m.info);
    // Record 4 has no library field at all, so nothing may be written in its place.
    if (libraryId) b.I32(*libraryId);
    for (const Member& m : members)
        b.Raw(m.value);
}

// A complete stream: root `rootId`, library 5, the rivals array (id 11) before or after the class.
Bytes SaveStream(const SaveData& d, std::int32_t rootId, std::vector<Member> members, bool arrayFirst) {
    // Takes the members apart from `d` so that tests can reorder or damage them; `d` supplies only
    // the array. The rivals member must refer to id 11, and `rootId` must differ from it. With
    // null rivals no array is written, whatever `arrayFirst` says.
    StreamBuilder b;
    b.Header(rootId).Library(5, "Assembly-CSharp, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null");
    if (arrayFirst && d.randAiIndexs) b.IntArray(11, *d.randAiIndexs);
    ClassRecord(b, rootId, "SaveData", members, 5);
    if (!arrayFirst && d.randAiIndexs) b.IntArray(11, *d.randAiIndexs);
    return b.End().Take();
}

// A member holding a chain of `depth` nested objects (ids from 100, library 5).
Member Nested(int depth) {
    // Grows from the inside out: an integer first, then one Node around it per round. Nested(10)
    // uses ids 100 to 109 with 109 outermost, and a depth of 0 gives the bare integer member.
    Member inner = IntMember("value", 1);
    for (int i = 0; i < depth; ++i) {
        // The writer finishes before the assignment, so it still reads the previous `inner` while
        // the new one is built.
        inner = Member{"next", 2, {}, Of([&](auto& b) { ClassRecord(b, 100 + i, "Node", {inner}, 5); })};
    }
    return inner;
}

// Member order, ids, the place of the array and even the record kinds may differ from what the
// game writes. The decoder therefore has to go by names and ids, and each case must yield the same
// fields.
TEST(SaveCodec, ReadsStreamsLaidOutByOtherWriters) {
    const SaveData d = AfterLastAuthoredStage();
    const SaveData none = BeforeRandomStages();

    std::vector<Member> reversed = MembersOf(d, 11);
    std::reverse(reversed.begin(), reversed.end());

    std::vector<Member> rotated = MembersOf(d, 11);
    // Moves the first six members to the end: the list now starts with carSkinGetMask, and
    // openStage stands tenth.
    std::rotate(rotated.begin(), rotated.begin() + 6, rotated.end());

    struct Case {
        const char* name;
        Bytes stream;
        SaveData expected;
    };
    std::vector<Case> cases = {
        {"reversed members, array before the class", SaveStream(d, 7, reversed, true), d},
        {"rotated members, array after the class", SaveStream(d, 7, rotated, false), d},
        {"null rivals, large root id", SaveStream(none, 0x7FFFFFF0, MembersOf(none, std::nullopt), false),
         none},
    };

    // Members the game does not know, of every kind a writer could add: a double, a long, a string
    // object, an object of a class from another library, an object array holding a run of nulls, an
    // object of a library declared in passing and a chain of nested objects.
    {
        // The unknown members stand before, between and after the known ones. If the decoder
        // skipped one by the wrong number of bytes, the values behind it would be misread.
        StreamBuilder b;
        b.Header(7)
            .Library(5, "Other")
            .Library(41, "Garage, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
        std::vector<Member> members = MembersOf(d, 11);
        // Type 9 is a 64-bit integer and type 6 below a double, so each value is eight bytes.
        // Parentheses make this eight copies of one byte, where braces would make two bytes.
        members.insert(members.begin() + 3, Member{"playTime", 0, {9}, Bytes(8, 0x11)});
        members.insert(members.begin(), Member{"volume", 0, {6}, Bytes(8, 0x22)});
        members.push_back(Member{"nickname", 1, {}, Of([](auto& v) { v.U8(6).I32(40).Str("Trucker"); })});
        // Type 4 names the class and its library in the type information, and the class record in
        // the value repeats both. Library 41 is declared at the top of this stream.
        members.push_back(Member{
            "lastTruck", 4, Of([](auto& v) { v.Str("Garage.Truck").I32(41); }), Of([](auto& v) {
                ClassRecord(v, 42, "Garage.Truck", {IntMember("color", 3), BoolMember("washed", true)}, 41);
            })});
        // An object array of 300 elements filled by few records: a run of 255 nulls, one Note
        // object and a run of 44 nulls, which adds up to 300. The library record between them
        // takes no element, and the reader must not count it.
        members.push_back(Member{"history", 5, {}, Of([](auto& v) {
                                     v.U8(16).I32(43).I32(300).U8(13).U8(255); // 255 nulls
                                     v.Library(45, "Notes");
                                     ClassRecord(v, 46, "Note", {IntMember("day", 2)}, 45);
                                     v.U8(14).I32(44); // 44 nulls
                                 })});
        members.push_back(Nested(10));
        ClassRecord(b, 7, "SaveData", members, 5);
        cases.push_back({"unknown members skipped", b.IntArray(11, *d.randAiIndexs).End().Take(), d});
    }
    // A class record without member types: every value is a record of its own, the array inline.
    {
        // Record 3 lists names and a library but no types, so the reader learns the type of each
        // value from the record that holds it.
        StreamBuilder b;
        b.Header(3).Library(9, "x");
        const std::vector<Member> typed = MembersOf(d, 11);
        b.U8(3).I32(3).Str("SaveData").I32(static_cast<std::int32_t>(typed.size()));
        for (const Member& m : typed)
            b.Str(m.name);
        b.I32(9);
        for (const Member& m : typed) {
            // Writes the array itself where the others have a reference. The id 11 in the prepared
            // member value goes unused, and the array gets the free id 4.
            if (m.type == 7) {
                b.IntArray(4, *d.randAiIndexs);
            } else {
                b.U8(8).U8(m.info[0]).Raw(m.value); // MemberPrimitiveTyped
            }
        }
        cases.push_back({"members without types, inline array", b.End().Take(), d});
    }
    // The root reuses the layout of an earlier SaveData object (ClassWithId).
    {
        // Object 10 brings the layout along with the values of `none`; object 20 names 10 as its
        // layout and adds only its own values. The header points to 20, so a decoder that took the
        // first SaveData it met would return the wrong fields.
        StreamBuilder b;
        b.Header(20).Library(2, "x");
        ClassRecord(b, 10, "SaveData", MembersOf(none, std::nullopt), 2);
        b.U8(1).I32(20).I32(10);
        for (const Member& m : MembersOf(d, 30))
            b.Raw(m.value);
        cases.push_back({"root reuses an earlier layout", b.IntArray(30, *d.randAiIndexs).End().Take(), d});
    }
    // A system-class record (no library) and the rivals as a general single-dimension array record.
    {
        // Record 4 names no library, so this stream needs no library record.
        StreamBuilder b;
        b.Header(1);
        ClassRecord(b, 1, "SaveData", MembersOf(d, 2), std::nullopt);
        b.U8(7).I32(2).U8(0).I32(1).I32(3).U8(0).U8(8); // BinaryArray: single, rank 1, length 3, Int32
        for (const int v : *d.randAiIndexs)
            b.I32(v);
        cases.push_back({"system class, general array record", b.End().Take(), d});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult back = DecodeSaveData(c.stream);
        ASSERT_TRUE(back.ok()) << back.error;
        ExpectSameFields(*back.data, c.expected);
    }
}

// ---------------------------------------------------------------------------------------------------
// Damaged input

TEST(SaveCodec, EveryTruncationIsReported) {
    // The third stream has the array before the class, so cuts also fall inside records that come
    // in another order.
    const Bytes streams[] = {
        kGoldenBeforeRandomStages, kGoldenAfterLastAuthoredStage,
        SaveStream(AfterLastAuthoredStage(), 7, MembersOf(AfterLastAuthoredStage(), 11), true)};
    for (const Bytes& full : streams) {
        // Stops one short of the full size, since the whole stream is valid. Cuts between two
        // records count as well: the first 17 bytes are a complete header, and its message must
        // say \"truncated\" here and \"ends before its end record\" in the next test.
        for (std::size_t len = 0; len < full.size(); ++len) {
            SCOPED_TRACE("first " + std::to_string(len) + " of " + std::to_string(full.size()) + " bytes");
            const DecodeResult r = DecodeSaveData(std::span(full.data(), len));
            EXPECT_FALSE(r.ok());
            EXPECT_NE(r.error.find(len == 0 ? "empty" : "truncated"), std::string::npos) << r.error;
        }
    }
}

// Each case damages one thing and leaves the rest as sound as it needs to be, so that the expected
// message can come only from that damage. The helpers build the sound part around it.
TEST(SaveCodec, DamagedStreamsGiveAReason) {
    const SaveData d = AfterLastAuthoredStage();
    const auto members = [&] { return MembersOf(d, 11); };
    const auto withMembers = [&](std::vector<Member> m) { return SaveStream(d, 7, std::move(m), false); };
    // Overwrites the member in place, so order and count stay as they were. A name that matches
    // nothing would leave the stream valid and the case would fail.
    const auto replaced = [&](std::string_view name, Member m) {
        std::vector<Member> all = members();
        for (Member& x : all) {
            if (x.name == name) x = std::move(m);
        }
        return withMembers(std::move(all));
    };
    // Header and library of a stream whose root is object 1, followed by `rest`.
    const auto after = [](const std::function<void(StreamBuilder&)>& rest) {
        StreamBuilder b;
        b.Header(1).Library(2, "x");
        rest(b);
        return b.Take();
    };
    // The chain hangs on an extra member the game does not know. Depth 10 has to be read in the
    // test above, and depth 40 has to be refused, so the limit lies between them.
    const auto nested = [&](int depth) {
        std::vector<Member> all = members();
        all.push_back(Nested(depth));
        return withMembers(all);
    };

    struct Case {
        const char* name;
        Bytes stream;
        // Part of the expected message, searched for anywhere in the error text; rewording an
        // error in the decoder can therefore break a case.
        const char* reason;
    };
    // The huge sizes claim 2147483647 elements or bytes in a stream of a few dozen, so a size must
    // be checked before memory is reserved for it. The prefix FF FF FF FF 07 is that same number
    // in groups of seven bits. The huge run of nulls does fill its array exactly, which leaves the
    // absent end record as the error to report.
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"text", Join({"this is not a save file"}), "no header"},
        {"header only", Of([](auto& b) { b.Header(1); }), "ends before its end record"},
        {"stray bytes after the end",
         [] {
             // A complete stream with one byte after its end record: the decoder must look past
             // the end and not just stop there.
             Bytes b = kGoldenBeforeRandomStages;
             b.push_back(0);
             return b;
         }(),
         "stray"},
        {"future version", Of([](auto& b) { b.U8(0).I32(1).I32(-1).I32(2).I32(0).End(); }), "version 2.0"},
        {"wrong root class", Of([&](auto& b) {
             // Apart from the class name this is a full save with its array, so only the check of
             // the root's class can refuse it.
             b.Header(1).Library(2, "x");
             ClassRecord(b, 1, "PlayerPrefs", members(), 2);
             b.IntArray(11, {1, 2, 3}).End();
         }),
         "class 'PlayerPrefs'"},
        {"root is the array", after([](auto& b) {
             b.IntArray(1, {1, 2, 3}).End();
         }),
         "root object is an Int32 array"},
        {"root is absent", after([](auto& b) { b.IntArray(4, {1}).End(); }),
         "root object 1 is not in the stream"},
        {"huge string length",
         Of([](auto& b) { b.Header(1).U8(12).I32(2).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x07); }),
         "longer than"},
        {"length prefix too long",
         Of([](auto& b) { b.Header(1).U8(12).I32(2).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(1); }),
         "bad length prefix"},
        {"huge member count", after([](auto& b) { b.U8(5).I32(1).Str("SaveData").I32(0x7FFFFFFF); }),
         "member count 2147483647"},
        {"huge array length", after([](auto& b) { b.U8(15).I32(3).I32(0x7FFFFFFF).U8(8).I32(0).End(); }),
         "longer than"},
        {"negative array length", after([](auto& b) { b.U8(15).I32(3).I32(-5).U8(8).End(); }), "negative"},
        {"array dimensions overflow", after([](auto& b) {
             // Three dimensions of 2147483647 multiply to about 2 to the power of 93, more than 64
             // bits hold, so the product has to be checked at each step.
             b.U8(7).I32(3).U8(2).I32(3).I32(0x7FFFFFFF).I32(0x7FFFFFFF).I32(0x7FFFFFFF).U8(0).U8(8);
         }),
         "overflow"},
        {"huge object array of nulls",
         after([](auto& b) { b.U8(16).I32(3).I32(0x7FFFFFFF).U8(14).I32(0x7FFFFFFF); }), "truncated"},
        {"null run past its array", after([](auto& b) { b.U8(16).I32(3).I32(4).U8(13).U8(5).End(); }),
         "past the end"},
        {"nested too deep", nested(40), "nested"},
        {"missing member",
         [&] {
             // Index 11 is diamond in the order of MembersOf; if that order changes, the index and
             // the expected name must change together.
             auto m = members();
             m.erase(m.begin() + 11);
             return withMembers(m);
         }(),
         "'diamond' is missing"},
        {"member twice",
         [&] {
             // The second openStage says 3 and the first 18. Neither may win silently.
             auto m = members();
             m.push_back(IntMember("openStage", 3));
             return withMembers(m);
         }(),
         "'openStage' appears twice"},
        {"long where an int belongs", replaced("diamond", Member{"diamond", 0, {9}, Bytes(8, 1)}),
         "'diamond' is not an Int32"},
        {"int where a bool belongs", replaced("isMute", IntMember("isMute", 1)), "'isMute' is not a Boolean"},
        {"bool that is neither", replaced("isMute", Member{"isMute", 0, {1}, {2}}), "neither false nor true"},
        {"invalid primitive type", replaced("isMute", Member{"isMute", 0, {17}, {}}),
         "invalid primitive type 17"},
        {"invalid member type", replaced("isMute", Member{"isMute", 9, {}, {}}), "invalid member type 9"},
        {"rivals refer to a string", Of([&](auto& b) {
             // The string sits under id 11, so the reference resolves and only the kind of the
             // object is wrong.
             b.Header(1).Library(2, "x").U8(6).I32(11).Str("2,0,1");
             ClassRecord(b, 1, "SaveData", members(), 2);
             b.End();
         }),
         "refers to a string"},
        {"rivals refer to a byte array", Of([&](auto& b) {
             // Holds the same three numbers, but as element type 2, one byte each. The decoder
             // must not convert them.
             b.Header(1).Library(2, "x").U8(15).I32(11).I32(3).U8(2).U8(2).U8(0).U8(1);
             ClassRecord(b, 1, "SaveData", members(), 2);
             b.End();
         }),
         "refers to an array of another type"},
        {"rivals are a number", replaced("randAiIndexs", IntMember("randAiIndexs", 3)), "not an Int32 array"},
        {"rivals refer to nothing", Of([&](auto& b) {
             // The stream is complete up to its end record. An array may come after the class, so
             // the absent id can be known only once all records have been read.
             b.Header(1).Library(2, "x");
             ClassRecord(b, 1, "SaveData", members(), 2);
             b.End();
         }),
         "object 11, which is not in the stream"},
        {"id used twice",
         Of([&](auto& b) { b.Header(1).Library(2, "x").IntArray(11, {1}).IntArray(11, {2}).End(); }),
         "object id 11 used twice"},
        {"object id 0", after([](auto& b) { b.IntArray(0, {1}).End(); }), "object id 0"},
        {"undeclared library", Of([&](auto& b) {
             // Neither array nor end record follows, because the undeclared library has to be
             // reported at the class itself.
             b.Header(1);
             ClassRecord(b, 1, "SaveData", members(), 2);
         }),
         "library id 2 was not declared"},
        {"library declared twice", after([](auto& b) { b.Library(2, "y").End(); }), "declared twice"},
        {"unknown layout", after([](auto& b) { b.U8(1).I32(1).I32(77).End(); }), "which has not appeared"},
        {"reference at the top", after([](auto& b) { b.U8(9).I32(1).End(); }), "out of place"},
        {"null run outside an array", replaced("randAiIndexs", Member{"randAiIndexs", 7, {8}, {13, 1}}),
         "out of place"},
        {"end inside an object", replaced("randAiIndexs", Member{"randAiIndexs", 7, {8}, {11}}),
         "end record comes inside"},
        {"second header", after([](auto& b) { b.Header(1); }), "second header"},
        {"remoting call", after([](auto& b) { b.U8(21); }), "remoting"},
        {"unknown record", after([](auto& b) { b.U8(0x42).End(); }), "unknown record type 66"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodeResult r = DecodeSaveData(c.stream);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

TEST(SaveCodec, RandomBytesAreRejected) {
    // The constant seed gives the same bytes on each run with a given standard library, so a
    // failure can be repeated.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    // Noise alone seldom gets past the header check; with a valid header in front, the noise is
    // read as records.
    const Bytes header = Of([](auto& b) { b.Header(1); });
    for (int i = 0; i < 2000; ++i) {
        // Half pure noise, half a valid header followed by noise.
        Bytes b = i % 2 == 0 ? Bytes{} : header;
        // Lengths run from 1 to 97, and as 97 is odd, both halves meet each length. The fifteen
        // member names alone take 170 characters, so no input here can be a complete save and
        // rejection is certain, not just likely.
        const int len = 1 + i % 97;
        for (int k = 0; k < len; ++k)
            b.push_back(static_cast<std::uint8_t>(byte(rng)));
        const DecodeResult r = DecodeSaveData(b);
        ASSERT_FALSE(r.ok());
        ASSERT_FALSE(r.error.empty());
    }
}

} // namespace
} // namespace game
