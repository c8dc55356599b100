#include "cli/common/usage_errors.h"

#include <cctype>
#include <regex>

namespace qr5820 {
namespace {

// "qr5820" or "qr5820 write": the command that was being read when the error came.
const CLI::App* CommandOf(const CLI::App& app) {
    const auto commands = app.get_subcommands();
    return commands.empty() ? nullptr : commands.back();
}

std::string CommandList(const CLI::App& app) {
    const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
    std::string list;
    for (size_t i = 0; i < commands.size(); ++i)
        list += (i == 0 ? "" : i + 1 == commands.size() ? " or " : ", ") + commands[i]->get_name();
    return list;
}

// "--port DEVICE", as the help shows the option.
std::string OptionWithValue(const CLI::App* command, const std::string& name) {
    const CLI::Option* option = command ? command->get_option_no_throw(name) : nullptr;
    if (!option || option->get_type_name().empty()) return name;
    return name + " " + option->get_type_name();
}

// The option's help text as the rest of a sentence.
std::string WhatItTakes(const CLI::App* command, const std::string& name) {
    const CLI::Option* option = command ? command->get_option_no_throw(name) : nullptr;
    if (!option || option->get_description().empty()) return {};
    std::string text = option->get_description();
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return ": " + text;
}

// CLI11's message begins with the option's name where one is concerned ("--speed: ...").
std::string OptionNamed(const std::string& message) {
    static const std::regex named(R"(^(-[-\w]+)[: ])");
    std::smatch match;
    return std::regex_search(message, match, named) ? match[1].str() : std::string();
}

std::string Quoted(const std::string& word) { return "'" + word + "'"; }

std::string UnexpectedWords(const CLI::App* command, const std::string& message) {
    const std::string words = message.substr(message.find(": ") + 2);
    const std::string first = words.substr(0, words.find(' '));
    if (!first.empty() && first[0] == '-') return "there is no option " + first + " here";
    std::string text = "unexpected " + Quoted(first) + ": an option takes one value";
    if (command && command->get_option_no_throw("--port")) text += " (one device for each --port)";
    return text;
}

std::string Explain(const CLI::App& app, const CLI::App* command, const CLI::Error& error) {
    const std::string message = error.what();
    const std::string kind = error.get_name();
    const std::string option = OptionNamed(message);
    std::smatch match;
    // An option before the command stays with the program, whatever the command then misses.
    const auto left = app.remaining();
    if (!left.empty() && left[0].rfind('-', 0) == 0) {
        if (command)
            return left[0] + " goes after the command: " + app.get_name() + " " + command->get_name() + " " + left[0];
        const auto owners = app.get_subcommands([&](const CLI::App* c) { return c->get_option_no_throw(left[0]); });
        return (owners.empty() ? "there is no option " + left[0] : left[0] + " belongs to a command") +
               "; the command comes first: " + CommandList(app);
    }
    if (kind == "RequiredError" && !command) return "a command is needed: " + CommandList(app);
    static const std::regex required(R"((-[-\w]+) is required)");
    if (kind == "RequiredError" && std::regex_match(message, match, required))
        return OptionWithValue(command, match[1]) + " is needed" + WhatItTakes(command, match[1]);
    if (kind == "ArgumentMismatch" && message.find(" missing") != std::string::npos)
        return OptionWithValue(command, option) + " is missing its value" + WhatItTakes(command, option);
    static const std::regex atMost(R"(At Most (\d+) required but received (\d+))");
    if (kind == "ArgumentMismatch" && std::regex_search(message, match, atMost))
        return option + " may be given " + (match[1] == "1" ? std::string("once") : match[1].str() + " times") +
               ", not " + match[2].str() + " times";
    // CLI11 names the flag without its dashes here.
    if (kind == "ArgumentMismatch" && message.find("flag override") != std::string::npos)
        return "--" + message.substr(0, message.find(' ')) + " takes no value";
    // A command's extras carry the command's name in place of the error's.
    if (message.rfind("The following argument", 0) == 0) return UnexpectedWords(command, message);
    static const std::regex unconverted(R"(Could not convert: (\S+) = (.*))");
    if (kind == "ConversionError" && std::regex_search(message, match, unconverted))
        return match[1].str() + ": " + Quoted(match[2]) + " is not a value it takes" + WhatItTakes(command, match[1]);
    // The checks of our own options speak our words already ("--file: no such file: x").
    return message;
}

}  // namespace

std::string UsageErrorText(const CLI::App& app, const CLI::Error& error) {
    const CLI::App* command = CommandOf(app);
    const std::string name = command ? app.get_name() + " " + command->get_name() : app.get_name();
    return name + ": " + Explain(app, command, error) + "\nSee `" + name + " --help`.\n";
}

void UseOwnUsageErrors(CLI::App& app) {
    app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
        // The failing command's parent is the program: the words always start from it.
        const CLI::App* root = failed;
        while (root->get_parent()) root = root->get_parent();
        return UsageErrorText(*root, error);
    });
    app.option_defaults()->disable_flag_override();
}

}  // namespace qr5820
