// Content text is read by a quick reader and, where it gives up, by nlohmann's parser: either way the
// document (values and their kinds: signed, unsigned, fractional) and the refusals are nlohmann's.
#include "engine/core/json_reader.h"
#include "engine/core/json_text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using engine::Json;

// The document written out with the kind of every value, so that 1 (unsigned) and 1 (signed) and 1.0
// differ.
std::string Kinds(const Json& j) {
    switch (j.type()) {
    case Json::value_t::object: {
        std::string s = "{";
        for (auto it = j.begin(); it != j.end(); ++it)
            s += Json(it.key()).dump() + ":" + Kinds(it.value()) + ",";
        return s + "}";
    }
    case Json::value_t::array: {
        std::string s = "[";
        for (auto& v : j)
            s += Kinds(v) + ",";
        return s + "]";
    }
    case Json::value_t::number_integer:
        return "i" + j.dump();
    case Json::value_t::number_unsigned:
        return "u" + j.dump();
    case Json::value_t::number_float:
        return "f" + j.dump();
    default:
        return j.dump();
    }
}

// What nlohmann makes of the text: its document, or why it refuses it.
struct Reading {
    bool ok = false;
    std::string document, err;
};
Reading Nlohmann(const std::string& text) {
    try {
        return {true, Kinds(Json::parse(text, nullptr, true, true)), ""};
    } catch (const Json::exception& e) {
        return {false, "", e.what()};
    }
}

TEST(ContentJson, ReadsAsNlohmannReadsWhateverTheText) {
    const std::string cases[] = {
        // Documents of every kind.
        R"({"b": [1, -2, 0, -0, 3.5, -0.0, 1e3, 1E-3, 2.5e+2, 12345678901234567890, -9223372036854775808]})",
        R"({"z": 1, "a": {"m": [true, false, null, "", []], "n": {}}})",
        R"(  [ {"x" : [ [ ] , { } ] } ] )",
        "\"just a string\"",
        "42",
        "-7",
        "null",
        // Strings: escapes, UTF-8, a key twice (the last one counts).
        R"(["q\"b\\s\/b\bf\fn\nr\rt\t", "안녕 트럭", "€ 𝄞 ß"])",
        R"({"k": 1, "k": [2], "k": "three"})",
        R"(["\u00e9 \u00B7 \u20ac \ud834\udd1e \u0041"])",
        R"(["\ud834 alone"])",
        R"(["\udd1e alone"])",
        R"(["\ud834\u0041"])",
        R"(["\u12"])",
        R"(["\u12G4"])",
        // Comments.
        "// a line\n{\"a\": /* here */ 1 // and there\n}\r\n/* at the end */",
        "{\"a\": 1} // no newline at the end",
        // A NUL byte ends the text for nlohmann, in a comment too.
        std::string("{\"a\": 1} // a \0 b\n", 15),
        std::string("// a \0 b\n{\"a\": 1}", 17),
        std::string("/* a \0 */ {\"a\": 1}", 18),
        std::string("[1]\0[2]", 7),
        // Numbers nlohmann reads as doubles or refuses.
        "[18446744073709551616, -9223372036854775809]",
        "[1e400]",
        "[1e-400]",
        "[01]",
        "[1.]",
        "[.5]",
        "[-]",
        "[+1]",
        "[1e]",
        "[0x10]",
        "[NaN]",
        // Broken documents.
        "",
        "   ",
        "{",
        "{\"a\": 1,}",
        "[1, 2,]",
        "{\"a\" 1}",
        "{a: 1}",
        "[tru]",
        "[nul]",
        "[true false]",
        "{\"a\": 1} x",
        "[\"unterminated]",
        "[\"a\tcontrol character\"]",
        "[\"\\x not an escape\"]",
        "/* never closed",
        "{\"a\": 1} /",
        "\xEF\xBB\xBF{\"after\": \"a byte-order mark\"}",
        // Bytes that are not UTF-8: a lone continuation, an overlong form, a surrogate, past U+10FFFF, cut.
        "[\"\x80\"]",
        "[\"\xC0\xAF\"]",
        "[\"\xE0\x80\xAF\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF4\x90\x80\x80\"]",
        "[\"\xF0\x9D\x84\"]",
        "[\"\xE2\x82",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        const Reading want = Nlohmann(text);
        Json got;
        std::string err;
        ASSERT_EQ(engine::ParseJsonText(text, got, err), want.ok) << err << want.err;
        if (want.ok) {
            EXPECT_EQ(Kinds(got), want.document);
        }
        // What the quick reader takes, it reads as nlohmann does.
        if (Json quick; engine::ReadJsonQuickly(text, quick)) {
            EXPECT_TRUE(want.ok);
            EXPECT_EQ(Kinds(quick), want.document);
        }
    }
}

TEST(ContentJson, DocumentsNestedDeepAreLeftToNlohmann) {
    for (int depth : {10, 300, 2000}) {
        SCOPED_TRACE(depth);
        const std::string text =
            std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
        Json got;
        std::string err;
        ASSERT_TRUE(engine::ParseJsonText(text, got, err)) << err;
        EXPECT_EQ(got.dump(), text);
    }
}

// Every JSON file of the game's content is read by the quick reader, into nlohmann's document.
TEST(ContentJson, TheGamesContentIsReadQuickly) {
    int files = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(HT_CONTENT_DIR)) {
        if (e.path().extension() != ".json") continue;
        SCOPED_TRACE(e.path().string());
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        const Reading want = Nlohmann(s.str());
        ASSERT_TRUE(want.ok) << want.err;
        Json quick;
        ASSERT_TRUE(engine::ReadJsonQuickly(s.str(), quick));
        EXPECT_EQ(Kinds(quick), want.document);
        files++;
    }
    EXPECT_GT(files, 0);
}

} // namespace
