#pragma once

#include "game/flow/save_data.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace game {

// The save file holds one SaveData object in the MS-NRBF binary serialization format (the format of
// .NET's BinaryFormatter): a header, the library record, the SaveData class record with its member
// values, the rivals array when there is one, and the end record.

// Library name written into the save file; readers ignore it.
inline constexpr const char* kSaveLibraryName =
    "HaulTown, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Encodes the record as a complete stream. Object ids: 1 for the SaveData object, 2 for the library,
// 3 for the rivals array.
std::vector<std::uint8_t> EncodeSaveData(const SaveData& data);

struct DecodeResult {
    std::optional<SaveData> data; // set on success
    std::string error;            // why the bytes are not a save file; empty on success

    bool ok() const { return data.has_value(); }
};

// Reads a stream written by this game or by any other MS-NRBF writer: members are taken by name in any
// order, unknown members are skipped, the rivals array is found by object id wherever it sits, and
// the library name is not checked. Never reads outside `bytes`; every length and count in the stream
// is checked against the bytes left before anything is allocated for it.
DecodeResult DecodeSaveData(std::span<const std::uint8_t> bytes);

} // namespace game
