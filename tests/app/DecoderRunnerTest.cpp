// The screen decoder runner, run by a copy of this program with stand-in decoders beside it.
#include "app/DecoderRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Tests the screen decoder runner from outside: a copy of this test program is spawned as the
// tool, and a shell script named Dornick in the same folder plays the decoder. PlaceTool makes the
// copy, PlaceDecoder writes the script, and RunTool spawns the copy with two probe variables added
// to its environment, waits for it, then reads the text and the time from files. The folder paths
// are static and set anew by each suite, so SetUp clears what an earlier test left there. The last
// two tests call DecodedText and CaptureProcessOutput directly in this process.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so callers that must tell the two apart
// check for that themselves.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a caller starts it as a script.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// True when the process has ended: gone from /proc, or a zombie nobody has collected yet.
bool EndedWithin(const std::string& pid, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    // The state is looked at before the clock, so even a bound of zero gets one check.
    do {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        // The read can fail after a successful open when the process goes away in between; that
        // counts as ended too.
        if (!stat || !std::getline(stat, line))
            return true;
        // The line reads like "812 (sleep) Z 1", and the name in brackets may itself hold spaces
        // or brackets. The last ")" is therefore the one to look for, and the state letter stands
        // two characters after it.
        const auto close = line.rfind(')');
        if (close != std::string::npos && line.compare(close + 2, 1, "Z") == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// Asks only for the size: with no output buffer the conversion returns the bytes it would need.
// "二" is one unit but three bytes, so unit counts cannot be compared with a bound in bytes.
std::size_t Utf8Size(std::u16string_view text) {
    return static_cast<std::size_t>(win32::WideCharToMultiByte(win32::CP_UTF8, 0, text.data(),
                                                               static_cast<int>(text.size()),
                                                               nullptr, 0, nullptr, nullptr));
}

// A time of -1 marks a run that could not be spawned or did not exit with 0. Its text is empty as
// well, so only the time tells it from a decoder that wrote nothing.
struct ToolRun {
    std::u16string text;
    long elapsedMs = -1;
};

class DecoderRunner : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string suite = testing::UnitTest::GetInstance()->current_test_suite()->name();
        // A parameterized suite is called "Cases/DecoderOutput"; left in, the slash would make a
        // nested folder. The process id keeps test programs running side by side apart.
        std::replace(suite.begin(), suite.end(), '/', '-');
        s_root = ScratchRoot() / ("vellora-runner-" + std::to_string(getpid()) + "-" + suite);
        fs::remove_all(s_root);
        s_toolFolder = s_root / "plain";
        PlaceTool(s_toolFolder);
    }
    static void TearDownTestSuite() { fs::remove_all(s_root); }
    // Removing a file that is not there is no error. A script left behind would be found by the
    // test that needs no decoder, and an old "sleeper" would name the wrong process.
    void SetUp() override {
        fs::remove(s_toolFolder / "Dornick");
        fs::remove(s_toolFolder / "sleeper");
    }

    // Beside the test program, so that a copy of it can be a hard link.
    static fs::path ScratchRoot() {
#ifdef VELLORA_BINARY_DIR
        return VELLORA_BINARY_DIR;
#else
        return fs::temp_directory_path();
#endif
    }

    // This program in the folder, standing in for the tool.
    static void PlaceTool(const fs::path& folder) {
        fs::create_directories(folder);
        // The link is resolved first because a hard link has to be made to the program file
        // itself. A symbolic link in the folder would not do, since the started copy's own
        // /proc/self/exe would then lead back to the original folder.
        const fs::path self = fs::read_symlink("/proc/self/exe");
        std::error_code error;
        // Taking the error code keeps this from throwing, for instance when the folder is on
        // another file system; the program is then copied instead.
        fs::create_hard_link(self, folder / "vellora", error);
        if (error)
            fs::copy_file(self, folder / "vellora", fs::copy_options::overwrite_existing);
    }

    // A stand-in decoder: a shell script, started the way the real decoder is.
    static void PlaceDecoder(const fs::path& file, const std::string& script) {
        WriteFile(file, "#!/bin/sh\n" + script + "\n");
        // Without the execute permission the script could not be started.
        fs::permissions(file, fs::perms::owner_all);
    }

    // Starts the tool copy in the folder, which runs the decoder beside it once.
    static ToolRun RunTool(const fs::path& folder, win32::DWORD timeoutMs = kDecoderTimeoutMs) {
        const fs::path output = s_root / "probe-output";
        // Removed so that the text of an earlier run cannot be taken for this one's.
        fs::remove(output);
        std::vector<std::string> environment;
        // The copy inherits the environment as it is at this moment, which lets a test change what
        // the decoder sees by calling setenv before RunTool.
        for (char** entry = environ; *entry != nullptr; ++entry)
            environment.emplace_back(*entry);
        environment.push_back("VELLORA_RUNNER_PROBE=" + output.string());
        environment.push_back("VELLORA_RUNNER_PROBE_TIMEOUT_MS=" + std::to_string(timeoutMs));
        // The pointers are taken only after the last string has been added: a growing vector moves
        // its strings and would leave earlier pointers dangling. The list has to end with a null
        // pointer.
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = (folder / "vellora").string();
        char* argv[] = {program.data(), nullptr};
        pid_t pid = 0;
        // posix_spawn returns the error number itself, so anything but 0 means that no child
        // exists to wait for.
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
            return {};
        int status = 0;
        // Waiting for the exit also makes sure that the result files are complete before they are
        // read.
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return {};
        ToolRun run;
        const std::string units = ReadFile(output);
        // The file holds raw UTF-16 units in the machine's byte order, so six bytes become three
        // units; an odd last byte would be dropped.
        run.text.resize(units.size() / sizeof(char16_t));
        units.copy(reinterpret_cast<char*>(run.text.data()), run.text.size() * sizeof(char16_t));
        // The time file must hold a number, as stol throws on an empty text.
        run.elapsedMs = std::stol(ReadFile(output.string() + ".ms"));
        return run;
    }

    static inline fs::path s_root;
    static inline fs::path s_toolFolder;
};

// The name becomes part of the test's name and so may hold only letters and digits; the script is
// what follows the "#!/bin/sh" line.
struct OutputCase {
    const char* name;
    std::string script;
    std::u16string text;
};

class DecoderOutput : public DecoderRunner, public testing::WithParamInterface<OutputCase> {};

TEST_P(DecoderOutput, ComesBackAsTheText) {
    PlaceDecoder(s_toolFolder / "Dornick", GetParam().script);
    EXPECT_EQ(RunTool(s_toolFolder).text, GetParam().text);
}

// The octal escapes are doubled so that the shell's printf, not the C++ compiler, turns them into
// bytes. In the invalid case 377 gives one replacement character, 300 and 200 give one each, and
// the unfinished pair 342 202 at the end gives one together.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecoderOutput,
    testing::Values(
        OutputCase{"TrailingLineBreakIsKept", "printf 'https://example.org/\\n'",
                   u"https://example.org/\n"},
        OutputCase{"Utf8TextIsDecoded", "printf '%s' '二维码 ok'", u"二维码 ok"},
        OutputCase{"StandardErrorOnlyIsTheText", "printf 'from stderr' >&2", u"from stderr"},
        OutputCase{"BothStreamsComeInTheOrderWritten", "printf a; printf b >&2; printf c", u"abc"},
        OutputCase{"InvalidUtf8GivesReplacementCharacters", "printf 'a\\377b\\300\\200c\\342\\202'",
                   u"a\uFFFDb\uFFFD\uFFFDc\uFFFD"},
        OutputCase{"NulEndsTheText", "printf 'before\\000after'", u"before"},
        OutputCase{"NothingWrittenIsTheEmptyText", "exit 3", u""},
        OutputCase{"ExitCodeIsNotRead", "printf found; exit 1", u"found"},
        OutputCase{"PauseWithinTheBoundIsReadToTheEnd", "printf early; sleep 0.3; printf ' late'",
                   u"early late"}),
    [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// On a Wayland desktop the tool is an XWayland client; the decoder chooses the portal by these.
TEST_F(DecoderRunner, DecoderSeesTheSessionThatChoosesItsCapture) {
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
                           "DBUS_SESSION_BUS_ADDRESS"};
    // An empty optional records a variable that was not set, which has to be removed again rather
    // than set to an empty value.
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("DISPLAY", ":7", 1);
    setenv("WAYLAND_DISPLAY", "wayland-1", 1);
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", 1);
    PlaceDecoder(s_toolFolder / "Dornick", "printf '%s|%s|%s|%s' \"$DISPLAY\" "
                                           "\"$WAYLAND_DISPLAY\" \"$XDG_SESSION_TYPE\" "
                                           "\"$DBUS_SESSION_BUS_ADDRESS\"");
    const ToolRun run = RunTool(s_toolFolder);
    // The old values come back as soon as the run is over, so later tests in this process start
    // from the session they were given.
    for (std::size_t i = 0; i < saved.size(); ++i)
        saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
    EXPECT_EQ(run.text, u":7|wayland-1|wayland|unix:path=/run/user/1000/bus");
}

TEST_F(DecoderRunner, MissingDecoderGivesTheEmptyTextAtOnce) {
    const ToolRun run = RunTool(s_toolFolder);
    EXPECT_EQ(run.text, u"");
    // Rules out a failed run first, whose -1 would pass the upper limit below.
    ASSERT_GE(run.elapsedMs, 0);
    EXPECT_LT(run.elapsedMs, 1000);
}

TEST_F(DecoderRunner, OutputUpToTheBoundComesBackWholeAndInOrder) {
    std::string data;
    // Counting numbers give "0", a line break, then "1 2 3 4 5 6 7" and another break, so lost or
    // swapped pieces change the text. The resize cuts the last number to land exactly on the
    // bound.
    for (int i = 0; data.size() < kMaxDecoderOutputBytes; ++i)
        data += std::to_string(i) + (i % 7 == 0 ? "\n" : " ");
    data.resize(kMaxDecoderOutputBytes);
    WriteFile(s_toolFolder / "data.txt", data);
    // The script finds its data through its own path, as its working folder is not the tool's.
    PlaceDecoder(s_toolFolder / "Dornick", "cat \"$(dirname \"$0\")/data.txt\"");
    // The data is ASCII, so each byte is one unit. Comparing inside EXPECT_TRUE keeps a failure
    // from printing both long texts.
    EXPECT_TRUE(RunTool(s_toolFolder).text == std::u16string(data.begin(), data.end()));
}

// A decoder that does not end in time, and what it started, are ended at the bound; the text is
// what came before it. A screen of codes holds far less than a flood: the text is cut there,
// never inside a character (lines of "二维" put the bound inside "维").
struct BoundCase {
    const char* name;
    std::string script;
    win32::DWORD timeoutMs;
    // Equals the time limit only where the script itself would run on; elsewhere it is 0, as the
    // run may end sooner.
    long minElapsedMs;
    long maxElapsedMs;
    // A matcher rather than a text, because the length of what a flood or an endless writer gets
    // through is not fixed.
    testing::Matcher<const std::u16string&> text;
    bool startsSleeper; // writes the id of a process that holds the pipe open to "sleeper"
};

class BoundedDecoder : public DecoderRunner, public testing::WithParamInterface<BoundCase> {};

TEST_P(BoundedDecoder, IsEndedAtTheBoundWithWhatItWrote) {
    const BoundCase& c = GetParam();
    PlaceDecoder(s_toolFolder / "Dornick", c.script);
    const ToolRun run = RunTool(s_toolFolder, c.timeoutMs);
    EXPECT_THAT(run.text, c.text);
    EXPECT_GE(run.elapsedMs, c.minElapsedMs);
    EXPECT_LT(run.elapsedMs, c.maxElapsedMs);
    if (c.startsSleeper) {
        const std::string sleeper = ReadFile(s_toolFolder / "sleeper");
        ASSERT_FALSE(sleeper.empty());
        // echo ends the id with a line break, which must not become part of the /proc path. The
        // wait allows for a process that takes a moment to go.
        EXPECT_TRUE(EndedWithin(sleeper.substr(0, sleeper.find('\n')), std::chrono::seconds(5)));
    }
}

std::u16string FirstUnit(const std::u16string& text) {
    return text.substr(0, 1);
}

// The whole flood up to the bound, less at most the bytes of one character, and no broken one.
testing::Matcher<const std::u16string&> FloodCutBefore(std::u16string_view unit) {
    using namespace testing;
    // Between 0 and 3 bytes may be missing, as a UTF-8 character has at most four and a cut inside
    // one drops its beginning. The first unit is compared as well, so the argument must be a
    // single unit.
    return AllOf(
        ResultOf(Utf8Size, AllOf(Le(kMaxDecoderOutputBytes), Gt(kMaxDecoderOutputBytes - 4))),
        Not(Contains(u'\uFFFD')), ResultOf(FirstUnit, Eq(std::u16string(unit))));
}

// In the first case the shell waits for its child, so the full 300 ms must pass; in the second the
// shell ends at once and only the sleeper holds the pipe. The floods have equal time limits and
// upper bounds, so they pass only if the amount of output, not the clock, ends them.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundedDecoder,
    testing::Values(
        // The sleeper stands for anything the decoder started: it holds the pipe open too.
        BoundCase{"HungDecoderWithWhatItStarted",
                  "sleep 60 & echo $! > \"$(dirname \"$0\")/sleeper\"; printf partial; wait", 300,
                  300, 3000, testing::Eq(u"partial"), true},
        BoundCase{"WhatAnEndedDecoderLeftHoldingThePipe",
                  "sleep 60 & echo $! > \"$(dirname \"$0\")/sleeper\"; printf partial", 300, 0,
                  3000, testing::Eq(u"partial"), true},
        BoundCase{"DecoderThatKeepsWriting", "while :; do printf x; sleep 0.01; done", 300, 0, 3000,
                  testing::AllOf(testing::Not(testing::IsEmpty()), testing::Each(u'x')), false},
        BoundCase{"FloodOfOneByteCharacters", "exec yes 'y'", 10000, 0, 10000, FloodCutBefore(u"y"),
                  false},
        BoundCase{"FloodOfThreeByteCharacters", "exec yes '二维'", 10000, 0, 10000,
                  FloodCutBefore(u"二"), false}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

TEST_F(DecoderRunner, FolderWithSpacesQuotesAndShellCharactersStartsThatDecoderOnly) {
    const fs::path parent = s_root / "my tools";
    const fs::path folder = parent / "it's \"q\" $(touch pwned); a&b | c\\ d `id` *";
    PlaceTool(folder);
    // printf repeats its format for each argument, so the output lists the path the script was
    // started by and then every argument, each closed by a bar.
    PlaceDecoder(folder / "Dornick", "printf '%s|' \"$0\" \"$@\"");
    // Where a broken split of the command line would lead instead.
    PlaceDecoder(s_root / "my", "printf decoy");
    PlaceDecoder(parent / "Dornick", "printf decoy");
    PlaceDecoder(parent / "it's", "printf decoy");

    const ToolRun run = RunTool(folder);
    const std::string expected = (folder / "Dornick").string() + "|qrcode|";
    EXPECT_EQ(run.text, std::u16string(expected.begin(), expected.end()));
    // The command inside the folder's name would have created this file if a shell had expanded
    // it, either here or in the working folder checked next.
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(DecoderRunner, FolderPathLongerThanMaxPathStillStartsItsOwnDecoder) {
    fs::path folder = s_root;
    // Names of 40 characters stay below the file system's limit for a single name while the whole
    // path grows past it. With MAX_PATH at 260 at most 13 rounds are needed, so the letters do not
    // run past "m".
    for (int i = 0; folder.string().size() <= 2 * win32::MAX_PATH; ++i)
        folder /= std::string(40, static_cast<char>('a' + i));
    PlaceTool(folder);
    PlaceDecoder(folder / "Dornick", "printf own");
    EXPECT_EQ(RunTool(folder).text, u"own");
}

// The views with an explicit length carry the NUL into the call; a plain literal would already end
// there. White space and line breaks stay as they are, and an unfinished character gives one
// replacement.
TEST(DecodedText, IsExactAndCutAtTheFirstNul) {
    EXPECT_EQ(DecodedText(""), u"");
    EXPECT_EQ(DecodedText(" a\r\n "), u" a\r\n ");
    EXPECT_EQ(DecodedText("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(DecodedText(std::string_view("x\0y", 3)), u"x");
    EXPECT_EQ(DecodedText(std::string_view("\0y", 2)), u"");
    EXPECT_EQ(DecodedText("\xE2\x82"), u"\uFFFD");
}

TEST(CaptureProcessOutput, CommandLineThatCannotStartGivesTheEmptyText) {
    // The command line is handed over as a writable buffer, hence a string variable and not a
    // literal.
    std::u16string missing = u"\"/nonexistent/Dornick\" qrcode";
    EXPECT_EQ(CaptureProcessOutput(missing.data()), u"");
    std::u16string empty;
    EXPECT_EQ(CaptureProcessOutput(empty.data()), u"");
}

} // namespace
