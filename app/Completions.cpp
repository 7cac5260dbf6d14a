// The shells' completion scripts, made from the table of options.
#include "app/CommandLine.h"

#include "decoder/CodeFormats.h"

#include <array>
#include <utility>

namespace {

// The words a value may be, for the options whose values are a short list.
std::string ChoicesOf(OperandKind kind) {
    switch (kind) {
    case OperandKind::Level:
        return "L M Q H";
    case OperandKind::Shell:
        return "bash zsh fish";
    case OperandKind::Formats: {
        std::string names;
        for (const CodeFormatName& format : CodeFormatNames())
            names += std::string(format.name) + " ";
        // Each name brings its own trailing space, so "any" can be appended directly.
        return names + "any";
    }
    default:
        return "";
    }
}

bool TakesFiles(OperandKind kind) {
    return kind == OperandKind::Files || kind == OperandKind::Pictures;
}

// --completion is a command, but its shell name is completed like a setting's value, so it is
// counted in here. Flags have a maxOperands of 0 and fall out.
bool IsSettingWithValue(const OptionSpec& option) {
    return (option.setting != Setting::None && option.maxOperands > 0) ||
           option.command == Command::Completion;
}

// The option's help up to its first "; ".
std::string Summary(const OptionSpec& option) {
    const std::string_view help = option.help;
    // Without a "; " find gives npos and the whole help is kept.
    return std::string(help.substr(0, help.find("; ")));
}

// Puts a backslash before each character found in `special`: "a[b]" with "[]" becomes "a\[b\]".
// The quoting of the shell is a separate matter, which the callers see to.
std::string Escaped(std::string_view text, std::string_view special) {
    std::string escaped;
    for (const char c : text) {
        if (special.find(c) != special.npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string BashScript() {
    std::string names;
    std::string valueCases;
    for (const OptionSpec& option : Options()) {
        names.append(" ").append(option.longName);
        if (!option.shortName.empty())
            names.append(" ").append(option.shortName);
        if (!IsSettingWithValue(option))
            continue;
        const std::string choices = ChoicesOf(option.operands);
        // The case is chosen by the word before the cursor. For a value without a list, such as
        // that of --size, the reply is emptied and the function returns, so that no file names are
        // offered where a number belongs.
        valueCases += "    " + std::string(option.longName) + ")\n        " +
                      (choices.empty() ? std::string("COMPREPLY=()")
                                       : "mapfile -t COMPREPLY < <(compgen -W '" +
                                             std::string(choices) + "' -- \"$cur\")") +
                      "\n        return ;;\n";
    }
    // Each name was added with a space in front, and substr(1) drops the first of them.
    return "# bash completion for vellora\n"
           "_vellora() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    case $prev in\n" +
           valueCases +
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W '" +
           names.substr(1) +
           "' -- \"$cur\")\n"
           "    else\n"
           "        compopt -o filenames 2>/dev/null\n"
           "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
           "    fi\n"
           "}\n"
           "complete -F _vellora vellora\n";
}

std::string ZshScript() {
    std::string specs;
    for (const OptionSpec& option : Options()) {
        // In single quotes: a quote closes them, is given escaped and opens them again.
        std::string summary;
        // Brackets are escaped first because a bare "]" would end the description in _arguments.
        // Quotes come second: "window's" in the help of --level becomes window'\''s.
        for (const char c : Escaped(Summary(option), "[]"))
            summary += c == '\'' ? std::string("'\\''") : std::string(1, c);
        std::string names = std::string(option.longName);
        // The braces stay outside the quotes in the line built below, so zsh expands {-h,--help}
        // into two specs with the same description.
        if (!option.shortName.empty())
            names = std::string("{").append(option.shortName).append(",").append(names).append("}");
        std::string value;
        if (IsSettingWithValue(option)) {
            const std::string choices = ChoicesOf(option.operands);
            // An _arguments value reads ":message:action". The list in parentheses is the action;
            // without one it stays empty, so only the message is shown.
            value.append(":").append(option.operandsName).append(":");
            if (!choices.empty())
                value.append("(").append(choices).append(")");
        } else if (TakesFiles(option.operands)) {
            value = ":file:_files";
        }
        // The exclusion list "(- *)" stops zsh from offering other options or operands once --help
        // or --version is on the line.
        const std::string alone =
            option.command == Command::Help || option.command == Command::Version ? "'(- *)'" : "";
        // Each spec ends in a backslash and a line break, which continues the _arguments command;
        // the operand spec added after the loop closes it.
        specs += "  " + alone + names + "'[" + summary + "]" + value + "' \\\n";
    }
    return "#compdef vellora\n"
           "# zsh completion for vellora\n"
           "_arguments -s \\\n" +
           specs + "  '*:file:_files'\n";
}

std::string FishScript() {
    std::string lines = "# fish completion for vellora\n";
    for (const OptionSpec& option : Options()) {
        // Fish wants names without dashes: substr(2) turns "--png" into "png", and substr(1) below
        // turns "-h" into "h".
        std::string line = "complete -c vellora -l " + std::string(option.longName.substr(2));
        if (!option.shortName.empty())
            line += " -s " + std::string(option.shortName.substr(1));
        if (IsSettingWithValue(option)) {
            const std::string choices = ChoicesOf(option.operands);
            // -x means that a value is required and that files are not suggested; -r -F below
            // requires one and does suggest files.
            line += " -x";
            if (!choices.empty())
                line += " -a '" + std::string(choices) + "'";
        } else if (TakesFiles(option.operands)) {
            line += " -r -F";
        }
        // Inside fish's single quotes only the quote and the backslash need escaping, so
        // "window's" becomes window\'s.
        lines += line + " -d '" + Escaped(Summary(option), "'\\") + "'\n";
    }
    return lines;
}

} // namespace

std::string CompletionScript(std::string_view shell) {
    // The table holds functions rather than texts, so only the script asked for is built. The
    // names here should match the list ChoicesOf gives for OperandKind::Shell.
    constexpr std::array<std::pair<std::string_view, std::string (*)()>, 3> kShells{{
        {"bash", BashScript},
        {"zsh", ZshScript},
        {"fish", FishScript},
    }};
    for (const auto& [name, script] : kShells)
        if (name == shell)
            return script();
    return {};
}
