// The starting corpus of the save fuzzers: the game's own output for a few records, the same kind of
// record laid out as other writers may lay it out (so the fuzzer starts from every record form the
// decoder accepts), and records that decode cleanly but hold values no game wrote.
#include "fuzz/save_seeds.h"

#include "game/flow/save_codec.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

using fuzz::Bytes;

struct Out {
    Bytes b;
    Out& U8(int v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Out& I32(std::int32_t v) {
        for (int s = 0; s < 32; s += 8)
            U8(static_cast<int>((static_cast<std::uint32_t>(v) >> s) & 0xFF));
        return *this;
    }
    Out& Str(std::string_view s) { // every name here is shorter than 128 bytes
        U8(static_cast<int>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

struct IntMember {
    const char* name;
    bool isBool;
    int value;
};

const IntMember kMembers[] = {
    {"tutorialDone", true, 1},     {"openStage", false, 21},     {"isNewSkin", true, 0},
    {"isNewCarSkin", true, 1},     {"skinOpenMask", false, 255}, {"carSkinOpenMask", false, 3},
    {"skinGetMask", false, 7},     {"carSkinGetMask", false, 1}, {"curSkinIndex", false, -1},
    {"curCarSkinIndex", false, 0}, {"isMute", true, 0},          {"nonVibrate", true, 1},
    {"diamond", false, 99999},     {"randStageIndex", false, 4},
};

void Header(Out& o, std::int32_t root) {
    o.U8(0).I32(root).I32(-1).I32(1).I32(0);
}

// Names of the members, the rivals last.
void Names(Out& o) {
    for (const IntMember& m : kMembers)
        o.Str(m.name);
    o.Str("randAiIndexs");
}

void InlineValues(Out& o) {
    for (const IntMember& m : kMembers)
        m.isBool ? o.U8(m.value) : o.I32(m.value);
}

// Typed class record, members in another order, extra members, the rivals in a general array record
// that comes before the class.
Bytes Typed() {
    Out o;
    Header(o, 9);
    o.U8(12).I32(4).Str("Assembly-CSharp, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    o.U8(7).I32(6).U8(0).I32(1).I32(3).U8(0).U8(8).I32(1).I32(0).I32(2);
    o.U8(5).I32(9).Str("SaveData").I32(18);
    Names(o);
    o.Str("nickname").Str("history").Str("extra");
    for (std::size_t i = 0; i < std::size(kMembers); ++i)
        o.U8(0);
    o.U8(7).U8(1).U8(5).U8(2);
    for (const IntMember& m : kMembers)
        o.U8(m.isBool ? 1 : 8);
    o.U8(8).I32(4);
    InlineValues(o);
    o.U8(9).I32(6);
    o.U8(6).I32(12).Str("Trucker");
    o.U8(16).I32(13).I32(40).U8(13).U8(20).U8(8).U8(9).I32(0).I32(0).U8(14).I32(19);
    o.U8(4).I32(14).Str("Note").I32(1).Str("day").U8(0).U8(8).I32(2);
    return o.U8(11).b;
}

// Class record without member types, every value its own record, the rivals inline.
Bytes Untyped() {
    Out o;
    Header(o, 1);
    o.U8(12).I32(2).Str("x");
    o.U8(3).I32(1).Str("SaveData").I32(15);
    Names(o);
    o.I32(2);
    for (const IntMember& m : kMembers) {
        o.U8(8);
        m.isBool ? o.U8(1).U8(m.value) : o.U8(8).I32(m.value);
    }
    o.U8(15).I32(3).I32(3).U8(8).I32(2).I32(2).I32(1);
    return o.U8(11).b;
}

// The root reuses the layout of an earlier object.
Bytes ReusedLayout() {
    Out o;
    Header(o, 5);
    o.U8(12).I32(2).Str("x");
    o.U8(5).I32(3).Str("SaveData").I32(15);
    Names(o);
    for (std::size_t i = 0; i < std::size(kMembers); ++i)
        o.U8(0);
    o.U8(7);
    for (const IntMember& m : kMembers)
        o.U8(m.isBool ? 1 : 8);
    o.U8(8).I32(2);
    InlineValues(o);
    o.U8(10);
    o.U8(1).I32(5).I32(3);
    InlineValues(o);
    o.U8(9).I32(7);
    o.U8(15).I32(7).I32(3).U8(8).I32(0).I32(1).I32(0);
    return o.U8(11).b;
}

} // namespace

namespace fuzz {

std::vector<Bytes> SaveSeeds() {
    std::vector<game::SaveData> records(4);
    records[1].openStage = 6;
    records[1].diamond = 820;
    records[1].skinOpenMask = records[1].skinGetMask = 0b101;
    records[1].curSkinIndex = 2;
    records[1].isMute = records[1].tutorialDone = true;
    records[2] = records[1];
    records[2].openStage = 18;
    records[2].randStageIndex = 11;
    records[2].randAiIndexs = std::vector<int>{0, 2, 1};
    records[3] = records[2];
    records[3].randAiIndexs = std::vector<int>{};
    records[3].carSkinOpenMask = records[3].carSkinGetMask = -1;
    records[3].curCarSkinIndex = 31;

    // Decodable, but no game wrote them: stage numbers that name no scene, random stages without an
    // authored scene to reuse, balances out of range, rival choices that do not exist.
    struct Absurd {
        int openStage, randStageIndex, diamond;
        std::optional<std::vector<int>> rivals;
    };
    const Absurd absurd[] = {
        {0, 0, 0, std::nullopt},
        {-5, 0, 10, std::nullopt},
        {INT_MIN, 0, 10, std::nullopt},
        {INT_MAX, 0, 10, std::nullopt},
        {100000, 0, 10, std::nullopt},
        {18, 0, 10, std::vector<int>{0, 1, 0}},
        {18, 99, 10, std::vector<int>{0, 1, 0}},
        {18, -1, 10, std::vector<int>{0, 1, 0}},
        {18, INT_MIN, 10, std::vector<int>{0, 1, 0}},
        {2, 1, -1000, std::nullopt},
        {2, 1, INT_MIN, std::nullopt},
        {2, 1, INT_MAX, std::nullopt},
        {19, 2, 10, std::vector<int>{99, -1, INT_MAX}},
        {19, 2, 10, std::vector<int>{1}},
        {19, 2, 10, std::vector<int>{1, 0, 1, 0, 1, 0, 1}},
        {19, 2, 10, std::nullopt},
    };
    for (const Absurd& a : absurd) {
        game::SaveData d = records[1];
        d.openStage = a.openStage;
        d.randStageIndex = a.randStageIndex;
        d.diamond = a.diamond;
        d.randAiIndexs = a.rivals;
        records.push_back(d);
    }

    std::vector<Bytes> seeds;
    for (const game::SaveData& d : records)
        seeds.push_back(game::EncodeSaveData(d));
    seeds.push_back(Typed());
    seeds.push_back(Untyped());
    seeds.push_back(ReusedLayout());
    return seeds;
}

} // namespace fuzz
