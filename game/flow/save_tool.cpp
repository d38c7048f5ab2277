/*
 * Turns save records into JSON text and back into files for a command line. Dumping reads a file's
 * bytes, decodes them and prints the record; writing starts from a default record, applies each
 * field=value argument in order, checks the result and only then touches the disk. Both printing
 * and parsing are driven by the kSaveFields table, whose entries point at a member of SaveData.
 * Exit codes are 0 for success, 1 when the file cannot be read, decoded or written, and 2 for bad
 * arguments or refused values.
 */
#include "game/flow/save_tool.h"

#include "engine/core/from_chars.h"
#include "game/flow/save_checks.h"
#include "game/flow/save_codec.h"
#include "game/flow/save_fields.h"
#include "game/flow/save_file.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace game {

std::string SaveDataJson(const SaveData& d) {
    nlohmann::ordered_json j;
    // Keys come out in table order, because ordered_json keeps insertion order. An entry with
    // neither an int nor a bool pointer is taken to be the rivals list, so a table entry of
    // another type needs its own branch here and in SetSaveField.
    for (const SaveField& f : kSaveFields) {
        if (f.asInt)
            j[f.name] = d.*f.asInt;
        else if (f.asBool)
            j[f.name] = d.*f.asBool;
        else
            j[f.name] =
                d.randAiIndexs ? nlohmann::ordered_json(*d.randAiIndexs) : nlohmann::ordered_json(nullptr);
    }
    return j.dump();
}

namespace {
bool ParseInt(const std::string& s, int& out) {
    auto r = engine::FromChars(s.data(), s.data() + s.size(), out);
    // The end pointer must reach the end of the text, so "12x" is refused rather than read as 12.
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool ParseBool(const std::string& s, bool& out) {
    if (s == "true" || s == "1")
        out = true;
    else if (s == "false" || s == "0")
        out = false;
    else
        return false;
    return true;
}
} // namespace

bool SetSaveField(SaveData& d, const std::string& assignment, std::string& err) {
    // Splits at the first '=', so a later one belongs to the value. An empty value passes this
    // step and is refused by the parser of its field.
    size_t eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0) {
        err = "expected field=value, got \"" + assignment + "\"";
        return false;
    }
    const std::string field = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    const SaveField* f = nullptr;
    for (const SaveField& candidate : kSaveFields)
        if (field == candidate.name) f = &candidate;
    if (!f) {
        err = "unknown field \"" + field + "\"";
        return false;
    }
    if (f->asInt) {
        if (!ParseInt(value, d.*f->asInt)) {
            err = field + ": \"" + value + "\" is not a 32-bit integer";
            return false;
        }
        return true;
    }
    if (f->asBool) {
        if (!ParseBool(value, d.*f->asBool)) {
            err = field + ": \"" + value + "\" is not true or false";
            return false;
        }
        return true;
    }
    // The rivals array: randAiIndexs=1,0,2 or randAiIndexs=null.
    if (value == "null") {
        d.randAiIndexs.reset();
        return true;
    }
    std::vector<int> list;
    size_t pos = 0;
    // The <= gives a trailing comma one more pass: for "1,0," pos becomes 4, the size, and the
    // empty item is refused. An empty value fails the same way on the first pass.
    while (pos <= value.size()) {
        size_t comma = value.find(',', pos);
        std::string item = value.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        int n = 0;
        if (!ParseInt(item, n)) {
            err = "randAiIndexs: \"" + value + "\" is not a comma-separated list of integers or null";
            return false;
        }
        list.push_back(n);
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    // Assigned only after every item has parsed, so a bad list leaves the old one in place.
    d.randAiIndexs = std::move(list);
    return true;
}

int RunSaveTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const char* usage = "usage: haultown save dump FILE | haultown save write FILE field=value ...\n";
    if (args.size() < 2) {
        err << usage;
        return 2;
    }
    const std::string& verb = args[0];
    const std::string& file = args[1];
    if (verb == "dump") {
        if (args.size() != 2) {
            err << usage;
            return 2;
        }
        std::vector<std::uint8_t> bytes;
        bool missing = false;
        // Reads the raw bytes instead of calling ReadSaveFile, which would rename a file that does
        // not decode; a dump leaves it where it is.
        if (std::string why = ReadSaveBytes(file, bytes, missing); !why.empty()) {
            err << "haultown save: " << file << " is not a save file: " << why << "\n";
            return 1;
        }
        DecodeResult r = DecodeSaveData(bytes);
        if (!r.data) {
            err << "haultown save: " << file << " is not a save file: " << r.error << "\n";
            return 1;
        }
        out << SaveDataJson(*r.data) << "\n";
        return 0;
    }
    if (verb == "write") {
        // An existing file is not read first, so its values do not carry over to fields left
        // unnamed. When a field is named twice, the last value stands.
        SaveData d;
        for (size_t i = 2; i < args.size(); ++i) {
            std::string e;
            if (!SetSaveField(d, args[i], e)) {
                err << "haultown save: " << e << "\n";
                return 2;
            }
        }
        // The tool writes only what the game would play as it stands (the game repairs anything else
        // on load, so a file written with such values would not test what it seems to).
        std::string refused = CheckRandomRivals(d);
        // Only the first problem is reported, with the rivals check taking precedence.
        for (const SaveFieldRepair& r : CheckProgressValues(d, kSaveToolFinalStage))
            if (refused.empty()) refused = r.field + " is " + std::to_string(r.was) + ", but " + r.why;
        if (!refused.empty()) {
            err << "haultown save: refused: " << refused << "\n";
            return 2;
        }
        SaveWriteResult w = WriteSaveFileAtomically(file, EncodeSaveData(d));
        if (!w.ok) {
            err << "haultown save: " << w.message << "\n";
            return 1;
        }
        out << SaveDataJson(d) << "\n";
        return 0;
    }
    err << usage;
    return 2;
}

} // namespace game
