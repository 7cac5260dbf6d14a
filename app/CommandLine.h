// The options of the executable, read before any display is opened, from one table that --help,
// the man page and the shells' completions are made from.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Window with arguments: picture files whose code goes into the field once the window shows.
enum class Command { Window, Help, Version, Completion, Png, Svg, Terminal, Scan, Copy };

// The error-correction levels of a QR code, from the least (the window's) to the most.
enum class QrLevel { L, M, Q, H };

struct CommandLine {
    Command command = Command::Window;
    std::vector<std::string> arguments; // the operands of the command, in order
    std::optional<QrLevel> level;
    std::optional<int> size;         // pixels on a side
    std::optional<int> margin;       // modules of white border
    bool all = false;                // every code, not only the largest
    bool null = false;               // a NUL after each text instead of a newline
    bool json = false;               // a JSON object for each code
    std::optional<unsigned> formats; // the symbologies read, as CodeFormat bits
};

// What follows an option on the command line, for the shells' completions.
enum class OperandKind { None, Files, Pictures, Text, Level, Number, Shell, Formats };

// An option that modifies the commands in `appliesTo` instead of being one.
// All, Null and Json are flags, which take no value.
enum class Setting { None, Level, Size, Margin, All, Null, Json, Format };

struct OptionSpec {
    std::string_view longName;
    std::string_view shortName;
    Command command; // Command::Window for a setting
    Setting setting;
    int minOperands;
    int maxOperands; // -1: any number
    std::string_view operandsName;
    OperandKind operands;
    std::string_view help; // its text in --help, wrapped there
    unsigned appliesTo;    // of a setting: the commands it modifies, as CommandBit()s
};

constexpr unsigned CommandBit(Command command) {
    return 1u << static_cast<unsigned>(command);
}

std::span<const OptionSpec> Options();

// The command line, or the one-line reason it cannot be read (a usage error, exit code 2).
struct ParsedCommandLine {
    CommandLine line;
    std::string error;
};
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& argv);

// What --help prints.
std::string UsageText();

// What --version prints.
std::string VersionText();

// The completion script for the shell ("bash", "zsh" or "fish"); empty for another name.
std::string CompletionScript(std::string_view shell);
