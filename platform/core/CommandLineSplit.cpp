// The split of a command line into arguments by the C runtime's rules.
#include "platform/core/Process.h"

namespace win32 {
namespace process {

// Splits a command line at blanks outside quotes, one outer pass for an argument. A run of
// backslashes is counted first, as its meaning depends on what follows: before a quote each pair
// gives one backslash and an odd one left over makes the quote literal, elsewhere all are kept. So
// a\\"b c" gives the single argument a\b c. A quoted pair "" standing alone gives an empty
// argument, a blank line no argument.
std::vector<std::u16string> SplitCommandLine(std::u16string_view line) {
    const auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    std::vector<std::u16string> args;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::u16string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == u'\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == u'"') {
                arg.append(backslashes / 2, u'\\');
                if (backslashes % 2 == 1) {
                    arg.push_back(u'"');
                    ++i;
                } else if (quoted && i + 1 < line.size() && line[i + 1] == u'"') {
                    arg.push_back(u'"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            arg.append(backslashes, u'\\');
            if (backslashes == 0)
                arg.push_back(line[i++]);
        }
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace process

} // namespace win32
