#include "arguments.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

std::vector<const char*> empty_values_apart(int argc, const char* const* argv)
{
    static const char* const with_values[] = {"--at",     "--window",   "--names",
                                              "--column", "--max-load", "--svg"};
    std::vector<const char*> args;
    bool options_ended = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        options_ended = options_ended || arg == "--";
        const auto* option = std::find_if(std::begin(with_values), std::end(with_values), [&](const char* o) {
            return !options_ended && arg.size() == std::strlen(o) + 1 && arg.starts_with(o) &&
                   arg.back() == '=';
        });
        if (option == std::end(with_values)) {
            args.push_back(argv[i]);
        } else {
            args.push_back(*option);
            args.push_back("");
        }
    }
    return args;
}
