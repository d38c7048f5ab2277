// `haultown save write` writes only records the game would play as they stand, and names the field it
// refuses; `haultown save dump` reads only what can be a save file, and says what the path is instead.
#include "game/flow/save_codec.h"
#include "game/flow/save_tool.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace game {
namespace {

namespace fs = std::filesystem;

// Runs the tool's entry point inside the test process, with string streams in place of the
// console, on files in a temporary folder made for each test.
class SaveTool : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "haultown-savetool-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = (dir_ / "playInfo.fun").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Returns the tool's exit code: here 0 is success, 1 a path that dump cannot read, 2 a record
    // that write refuses. Both streams are emptied first, so they hold the output of the latest
    // run only.
    int Run(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return RunSaveTool(args, out_, err_);
    }

    fs::path dir_;
    std::string file_;
    std::ostringstream out_, err_;
};

TEST_F(SaveTool, WriteRefusesWhatTheGameWouldNotPlayAndNamesTheField) {
    struct Case {
        std::vector<std::string> fields;
        const char* refused; // the field named in the refusal; null: written
    };
    // The accepted and refused rows mark the limits. Stage 18 is random and needs a randStageIndex
    // that names an authored stage: 17 passes, 18 and a left-out index do not, while stage 6
    // passes with index 0. randAiIndexs is null or three numbers, none negative. The row with no
    // fields shows that the default record can be played.
    const Case cases[] = {
        {{"openStage=0"}, "openStage"},
        {{"openStage=-5"}, "openStage"},
        {{"openStage=-2147483648"}, "openStage"},
        {{"diamond=-1"}, "diamond"},
        {{"diamond=2147483647"}, "diamond"},
        {{"openStage=2147483647", "randStageIndex=3"}, "openStage"},
        {{"openStage=18"}, "randStageIndex"}, // a random stage needs the authored stage it reuses
        {{"openStage=18", "randStageIndex=18"}, "randStageIndex"},
        {{"openStage=100000", "randStageIndex=-1"}, "randStageIndex"},
        {{"randAiIndexs=1,2"}, "randAiIndexs"},
        {{"randAiIndexs=1,-1,0"}, "randAiIndexs"},
        {{}, nullptr},
        {{"openStage=18", "randStageIndex=17", "randAiIndexs=1,0,2", "diamond=5"}, nullptr},
        {{"openStage=6", "randStageIndex=0", "randAiIndexs=null", "diamond=999999999"}, nullptr},
        {{"openStage=999999", "randStageIndex=1", "randAiIndexs=0,0,0"}, nullptr},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& f : c.fields)
            trace += f + " ";
        SCOPED_TRACE(trace);
        // An accepted row leaves its file behind; without this, a refused row after it would seem
        // to have written one.
        fs::remove(file_);
        std::vector<std::string> args = {"write", file_};
        args.insert(args.end(), c.fields.begin(), c.fields.end());
        const int rc = Run(args);
        if (c.refused) {
            EXPECT_EQ(rc, 2);
            // The space after the name makes the whole field name match, not just its beginning.
            EXPECT_NE(err_.str().find(std::string("refused: ") + c.refused + " "), std::string::npos)
                << err_.str();
            EXPECT_FALSE(fs::exists(file_)) << "a refused record was written";
        } else {
            EXPECT_EQ(rc, 0) << err_.str();
            // Copied now, because the dump run below empties out_. Write prints the record in the
            // same form as dump, so the two texts can be compared directly.
            const std::string written = out_.str();
            EXPECT_EQ(Run({"dump", file_}), 0) << err_.str();
            EXPECT_EQ(out_.str(), written) << "the dump differs from what was written";
        }
    }
}

TEST_F(SaveTool, DumpSaysWhatAPathIsWhenItCannotBeASave) {
    const std::string folder = (dir_ / "a folder").string();
    fs::create_directory(folder);
    const std::string huge = (dir_ / "huge.fun").string();
    {
        // The inner block closes the stream, so all bytes have reached the file before the tool
        // opens it.
        std::ofstream f(huge, std::ios::binary);
        // One byte over 1 MiB, the 1048577 that the expected message quotes.
        f << std::string((1 << 20) + 1, '\0');
    }
    const std::string junk = (dir_ / "junk.fun").string();
    {
        std::ofstream f(junk, std::ios::binary);
        f << "not a save";
    }
    const std::string pipe = (dir_ / "pipe").string();
    // Its owner may read the pipe, so the refusal comes from what it is and not from its
    // permissions.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* says;
    };
    const Case cases[] = {
        {folder, "is a folder"},
        {pipe, "not a regular file"},        // opened for reading, a pipe with no writer would wait for ever
        {"/dev/zero", "not a regular file"}, // read to its end, it never ends
        {"/dev/null", "not a regular file"},
        {huge, "1048577 bytes, far more than a save file holds"},
        {(dir_ / "missing.fun").string(), "could not be opened"},
        {junk, "is not a save file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Run({"dump", c.path}), 1);
        EXPECT_NE(err_.str().find(c.path), std::string::npos) << err_.str();
        EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
        // The explanation goes to the error stream alone, so a reader of the normal output does
        // not take it for a record.
        EXPECT_EQ(out_.str(), "");
    }
    // ReadSaveFile moves a damaged file aside, but dump only looks: a file it cannot decode has to
    // stay where it was.
    EXPECT_TRUE(fs::exists(junk)) << "dump moved or removed the file it read";
}

} // namespace
} // namespace game
