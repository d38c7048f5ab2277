/*
 * Checks how one save file is written, read back and set aside when damaged, on a real disk
 * folder. The fixture gives each test an empty temporary folder and a save path in it; tests put
 * bytes there raw or through WriteSaveFileAtomically, then compare the returned result, the raw
 * bytes and the folder's listing. The listing counts as much as the contents, because a leftover
 * temporary file shows up only there. Reading can change the folder too: ReadSaveFile moves a
 * damaged file away, so a second read of the same path finds nothing.
 */
#include "game/flow/save_codec.h"
#include "game/flow/save_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace game {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Each test works in a fresh folder of its own.
class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's inside this string, so it has to be writable and names the real
        // folder only after the call.
        std::string pattern = (fs::temp_directory_path() / "haultown-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "playInfo.fun").string();
    }
    void TearDown() override {
        // With an error code remove_all reports instead of throwing, so a failed cleanup does not
        // fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Goes round the writer under test, so a test can plant bytes that EncodeSaveData would not
    // produce. A failed ASSERT here leaves only this helper; the calling test goes on.
    static void WriteRaw(const std::string& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good());
    }
    // A file that cannot be opened reads as no bytes, just like an empty one. Where that
    // difference matters, the test also checks FilesInFolder.
    static Bytes ReadRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> FilesInFolder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        // A directory iterator gives names in no set order; sorted, they can be compared with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
    std::string path_;
};

// The record shared by the tests. The optional randAiIndexs is set, so a test can also reset it,
// and a test that needs a different record moves openStage from 9 to 10.
SaveData SomeProgress() {
    SaveData d;
    d.openStage = 9;
    d.diamond = 2500;
    d.skinOpenMask = 0b1011;
    d.skinGetMask = 0b0001;
    d.curSkinIndex = 0;
    d.randAiIndexs = std::vector<int>{1, 1, 0};
    return d;
}

TEST_F(SaveFileTest, WriteReplacesTheFileAndLeavesNothingElse) {
    SaveData first = SomeProgress();
    ASSERT_TRUE(WriteSaveFileAtomically(path_, EncodeSaveData(first)).ok);
    SaveData second = first;
    second.openStage = 10;
    // Without the list, the second record also shows that an absent optional comes back absent and
    // is not filled from the file it replaced.
    second.randAiIndexs.reset();
    const Bytes secondBytes = EncodeSaveData(second);
    const SaveWriteResult w = WriteSaveFileAtomically(path_, secondBytes);
    ASSERT_TRUE(w.ok) << w.message;
    EXPECT_TRUE(w.message.empty());

    EXPECT_EQ(ReadRaw(path_), secondBytes);
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"playInfo.fun"});
    const SaveReadResult r = ReadSaveFile(path_);
    ASSERT_EQ(r.status, SaveReadStatus::Ok) << r.message;
    EXPECT_EQ(r.data, second);
}

TEST_F(SaveFileTest, LeftoverTempFileOfACrashedSaveIsReplaced) {
    // The leftover sits at the name the writer itself uses, the save path plus ".tmp", so the new
    // save has to get past it.
    WriteRaw(path_ + ".tmp", Bytes(5000, 0xEE));
    ASSERT_TRUE(WriteSaveFileAtomically(path_, EncodeSaveData(SomeProgress())).ok);
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"playInfo.fun"});
    EXPECT_EQ(ReadSaveFile(path_).data, SomeProgress());
}

TEST_F(SaveFileTest, WriteIntoAMissingFolderFailsAndSaysWhere) {
    const std::string path = (dir_ / "no-such-folder" / "playInfo.fun").string();
    const SaveWriteResult w = WriteSaveFileAtomically(path, EncodeSaveData(SomeProgress()));
    EXPECT_FALSE(w.ok);
    EXPECT_NE(w.message.find(path), std::string::npos) << w.message;
    // The writer must not create the missing folder on its own.
    EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(SaveFileTest, ASaveThatCannotBeWrittenWholeLeavesTheOldFileAndSaysWhy) {
    // A disk that takes no more bytes, made here (even for root) by a file size limit of a few bytes: the
    // write itself fails, after the temporary file was made.
    const Bytes old = EncodeSaveData(SomeProgress());
    ASSERT_TRUE(WriteSaveFileAtomically(path_, old).ok);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN); // the write then fails instead of ending the test
    rlimit tiny = before;
    // Only the soft limit goes down; the hard limit stays, so the process may raise it again
    // afterwards. With 16 bytes allowed, a longer record can first be cut short, and the write
    // that starts at the limit then fails with EFBIG.
    tiny.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    SaveData next = SomeProgress();
    next.openStage = 10;
    // The limit holds for the whole process, the test framework's own files included, so it covers
    // this one call and is lifted before anything is checked.
    const SaveWriteResult w = WriteSaveFileAtomically(path_, EncodeSaveData(next));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.error, EFBIG);
    EXPECT_NE(w.message.find("could not write " + path_ + ".tmp"), std::string::npos) << w.message;
    EXPECT_EQ(ReadRaw(path_), old) << "the previous save was touched";
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"playInfo.fun"}) << "the partial file was left";
}

TEST_F(SaveFileTest, MissingFileIsReportedWithTheLogText) {
    const SaveReadResult r = ReadSaveFile(path_);
    EXPECT_EQ(r.status, SaveReadStatus::NotFound);
    EXPECT_FALSE(r.data.has_value());
    EXPECT_EQ(r.message, "Save file not found in " + path_);
    EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(SaveFileTest, DamagedFileIsMovedAsideAndSurvivesTheNextSave) {
    Bytes truncated = EncodeSaveData(SomeProgress());
    // Half a real record still has its true beginning, so it is refused for its length and not for
    // a missing header.
    truncated.resize(truncated.size() / 2);
    struct Case {
        const char* name;
        Bytes contents;
        const char* reason;
    };
    // The last case is 1048577 zero bytes, one more than 1 MiB. It has no header either, but the
    // reason given must be the size.
    const Case cases[] = {
        {"empty file", {}, "empty"},
        {"cut short", truncated, "truncated"},
        {"not a save", Bytes{'{', '"', 'a', '"', ':', '1', '}'}, "no header"},
        {"far too large", Bytes((1 << 20) + 1, 0), "far more than a save file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string aside = path_ + ".damaged";
        WriteRaw(path_, c.contents);

        const SaveReadResult r = ReadSaveFile(path_);
        EXPECT_EQ(r.status, SaveReadStatus::Damaged);
        EXPECT_FALSE(r.data.has_value());
        EXPECT_NE(r.message.find(path_), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("moved it to " + aside), std::string::npos) << r.message;
        // The file is moved, not copied: the save path is free again, and the next read reports
        // NotFound instead of the same damage.
        EXPECT_FALSE(fs::exists(path_));
        EXPECT_EQ(ReadRaw(aside), c.contents);

        // The game starts afresh and saves; the damaged copy stays for recovery.
        EXPECT_EQ(ReadSaveFile(path_).status, SaveReadStatus::NotFound);
        ASSERT_TRUE(WriteSaveFileAtomically(path_, EncodeSaveData(SomeProgress())).ok);
        const SaveReadResult fresh = ReadSaveFile(path_);
        ASSERT_EQ(fresh.status, SaveReadStatus::Ok) << fresh.message;
        EXPECT_EQ(fresh.data, SomeProgress());
        EXPECT_EQ(ReadRaw(aside), c.contents);
        EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"playInfo.fun", "playInfo.fun.damaged"}));
        // Both files go before the next case. A ".damaged" copy left here would move up to
        // ".damaged.1" and add a third name to the listing.
        fs::remove(path_);
        fs::remove(aside);
    }
}

TEST_F(SaveFileTest, EachDamagedSaveIsKeptUpToFiveTheOldestDroppedFirst) {
    // Seven damaged saves in a row, each with its own bytes: the newest is always ".damaged", the older
    // ones move one number up, and only the five newest are kept.
    constexpr int kDamages = 7;
    for (int i = 0; i < kDamages; ++i) {
        // The last byte numbers the damage, "bad0" to "bad6", so each copy can be told from the
        // others after the moves.
        WriteRaw(path_, Bytes{'b', 'a', 'd', static_cast<std::uint8_t>('0' + i)});
        const SaveReadResult r = ReadSaveFile(path_);
        ASSERT_EQ(r.status, SaveReadStatus::Damaged);
        // The message names the same path each time, since the newest copy takes the plain
        // ".damaged" name however many came before.
        EXPECT_NE(r.message.find("moved it to " + path_ + ".damaged"), std::string::npos) << r.message;
    }
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"playInfo.fun.damaged", "playInfo.fun.damaged.1",
                                                         "playInfo.fun.damaged.2", "playInfo.fun.damaged.3",
                                                         "playInfo.fun.damaged.4"}));
    for (int age = 0; age < kDamagedSaveCopies; ++age) {
        SCOPED_TRACE(age);
        // Age 0 is the plain ".damaged" file and holds "bad6"; age 4 is ".damaged.4" and holds
        // "bad2". "bad0" and "bad1" have been dropped.
        const int damage = kDamages - 1 - age; // the newest is the last one read
        EXPECT_EQ(ReadRaw(DamagedSavePath(path_, age)),
                  (Bytes{'b', 'a', 'd', static_cast<std::uint8_t>('0' + damage)}));
    }
}

TEST_F(SaveFileTest, ADataFolderThatIsAFileIsNeitherDamagedNorMovedAndCannotBeSaved) {
    const fs::path folder = dir_ / "data";
    WriteRaw(folder.string(), Bytes{'x'});
    const std::string path = (folder / "playInfo.fun").string();
    const SaveReadResult r = ReadSaveFile(path);
    // NoFolder is kept apart from NotFound and Damaged: there is no save to move aside, and the
    // message must not tell the player that one was damaged.
    EXPECT_EQ(r.status, SaveReadStatus::NoFolder);
    EXPECT_EQ(r.message.find("damaged"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find(folder.string() + " is a file, not a folder"), std::string::npos) << r.message;

    const SaveWriteResult w = WriteSaveFileAtomically(path, EncodeSaveData(SomeProgress()));
    EXPECT_FALSE(w.ok);
    EXPECT_EQ(w.error, ENOTDIR);
    EXPECT_NE(w.message.find(folder.string() + " is a file, not a folder"), std::string::npos) << w.message;
    // This text is made from the error number alone, so it names no path, while the write's
    // message above does.
    EXPECT_EQ(SaveFailureReason(w.error), "the data folder is a file, not a folder");
    EXPECT_EQ(ReadRaw(folder.string()), Bytes{'x'}) << "the file in the folder's place was touched";
}

} // namespace
} // namespace game
