// SPDX-License-Identifier: MIT
// The lists of options written outside the program (the README's, the settings file's page,
// the page's address) held to the one table of options: a row added, renamed or given other
// words fails here until every list says the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/optiontable.h"
#include "support/slurp.h"

namespace pw {
namespace {

std::string source(const std::string& path) {
    const std::string text = test::slurp(std::string(PIXELWALL_SOURCE_DIR) + "/" + path);
    EXPECT_FALSE(text.empty()) << path << " cannot be read";
    return text;
}

const optionrow* row(std::string_view name) {
    for (const optionrow& r : optionrows())
        if (r.name == name || (!r.alias.empty() && r.alias == name)) return &r;
    return nullptr;
}

std::string joined(const std::vector<std::string_view>& words, std::string_view between) {
    std::string text;
    for (const auto w : words) text.append(text.empty() ? "" : between).append(w);
    return text;
}

std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> out;
    const std::regex re(pattern);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), re); m != std::sregex_iterator();
         ++m)
        out.push_back((*m)[1].str());
    return out;
}

// A Markdown table's options: each row whose first cell names options in backticks
// ("`--scaling MODE`, `--x`"), as the name and what follows it in its backticks.
std::vector<std::pair<std::string, std::string>> tableheads(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> heads;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("| `-")) continue;
        // A | inside a cell is written \|.
        line = std::regex_replace(line, std::regex(R"(\\\|)"), "\x01");
        const std::string cell = line.substr(2, line.find('|', 2) - 2);
        for (std::string item : matches(cell, "`(-[^`]*)`")) {
            std::replace(item.begin(), item.end(), '\x01', '|');
            const std::size_t space = item.find(' ');
            heads.emplace_back(item.substr(0, space),
                               space == std::string::npos ? "" : item.substr(space + 1));
        }
    }
    return heads;
}

// Every option is in the README's short table, a choice with its words as they are; the full
// table of running.md names each value as --help does and each word of a choice.
TEST(OptionLists, TheReadmeAndTheFullTableNameEveryOptionAsTheProgramTakesIt) {
    for (const std::string doc : {"README.md", "docs/running.md"}) {
        const bool full = doc != "README.md";
        const std::string text = source(doc);
        std::set<std::string_view> named;
        for (const auto& [name, rest] : tableheads(text)) {
            const optionrow* r = row(name);
            ASSERT_TRUE(r) << doc << " names " << name << ", which the program does not take";
            named.insert(r->name);
            if (r->choice && !full) {
                EXPECT_EQ(rest, joined(r->words, "|")) << doc << ": " << name;
                continue;
            }
            // An open value may be followed by the words it also takes: "KEYS|arrows".
            std::string_view value = rest;
            value = value.substr(0, value.find('|'));
            EXPECT_EQ(value, r->value) << doc << ": " << name;
            for (const auto& w : matches(rest.substr(value.size()), R"(\|([^|]+))"))
                EXPECT_NE(std::find(r->words.begin(), r->words.end(), w), r->words.end())
                    << doc << ": " << name << " takes no " << w;
        }
        for (const optionrow& r : optionrows())
            EXPECT_TRUE(named.count(r.name)) << doc << " leaves out " << r.name;
        if (!full) continue;
        // The full table's line of a choice names each of its words.
        for (const optionrow& r : optionrows()) {
            if (!r.choice) continue;
            const std::size_t at = text.find("| `" + std::string(r.name) + " ");
            ASSERT_NE(at, std::string::npos) << r.name;
            const std::string line = text.substr(at, text.find('\n', at) - at);
            for (const auto w : r.words)
                EXPECT_NE(line.find(std::string(1, '`').append(w).append(1, '`')),
                          std::string::npos)
                    << doc << ": " << r.name << " does not name " << w;
        }
    }
}

// The settings file's page lists exactly the settings, in the table's order.
TEST(OptionLists, TheSettingsPageListsEverySetting) {
    const std::string text = source("docs/settings.md");
    const std::size_t at = text.find("The keys it takes are ");
    ASSERT_NE(at, std::string::npos);
    const std::string sentence = text.substr(at, text.find(';', at) - at);
    std::vector<std::string_view> settings;
    for (const optionrow& r : optionrows())
        if (r.setting) settings.push_back(r.name.substr(2));
    std::string want = "The keys it takes are `";
    for (std::size_t i = 0; i < settings.size(); ++i) {
        if (i > 0) want += i + 1 == settings.size() ? "` and `" : "`, `";
        want += settings[i];
    }
    want += "`";
    EXPECT_EQ(std::regex_replace(sentence.substr(0, sentence.find("`, each")) + "`",
                                 std::regex("\\s+"), " "),
              want);
}

// The page passes on from its address the options marked so, and reads the others it names
// (the key map's) in its own way; its page of documentation names the same.
TEST(OptionLists, ThePagesAddressTakesTheOptionsMarkedForIt) {
    const std::string page = source("src/hosts/web/page/page.js");
    const std::size_t push = page.find("Module.arguments.push('--' + name");
    ASSERT_NE(push, std::string::npos) << "page.js passes no option on from its address";
    const std::size_t open = page.rfind('[', push), close = page.find(']', open);
    ASSERT_LT(close, push);
    std::set<std::string> passed;
    for (const auto& n : matches(page.substr(open, close - open), "'([a-z-]+)'")) passed.insert(n);
    std::set<std::string> marked;
    for (const optionrow& r : optionrows())
        if (r.address) marked.insert(std::string(r.name.substr(2)));
    EXPECT_EQ(passed, marked);

    std::set<std::string> read = passed;
    for (const auto& n : matches(page, R"(params\.(?:has|get)\('([a-z-]+)'\))")) {
        EXPECT_TRUE(row("--" + n)) << "the page reads ?" << n << "=, which is no option";
        read.insert(n);
    }
    const std::string doc = source("docs/browser.md");
    const std::size_t at = doc.find("The address takes");
    ASSERT_NE(at, std::string::npos);
    const std::string item = doc.substr(at, doc.find("\n- ", at) - at);
    std::set<std::string> documented;
    for (const auto& n : matches(item, "`([a-z-]+)=")) documented.insert(n);
    EXPECT_EQ(documented, read);
}

// The words of a choice are the only values it takes, on the command line and in the settings
// file, and the message for another lists them; every word of a row is named in its help, so
// --help and the man page made from it show them.
TEST(OptionLists, EachWordIsTakenAndShownAndNothingElseIs) {
    for (const optionrow& r : optionrows()) {
        for (const auto w : r.words)
            EXPECT_TRUE(std::regex_search(
                r.help, std::regex("(^|[^a-z-])" + std::string(w) + "($|[^a-z-])")))
                << r.name << "'s help does not name " << w;
        if (!r.choice) continue;
        EXPECT_GE(r.words.size(), 2u) << r.name;
        std::set<std::string> results;
        for (const auto w : r.words) {
            options o;
            EXPECT_EQ(r.apply(o, r, r.name, w), "") << r.name << " " << w;
            options s;
            if (r.setting) {
                EXPECT_EQ(applysetting(s, r.name.substr(2), w, "f:1"), "") << w;
            }
            // A word that set what another sets would be one word too many: each usage differs.
            std::ostringstream state;
            state << static_cast<int>(o.scaling) << static_cast<int>(o.palette) << o.autopause
                  << o.notices;
            results.insert(state.str());
        }
        EXPECT_EQ(results.size(), r.words.size()) << r.name << ": two words set the same";
        options o;
        EXPECT_EQ(r.apply(o, r, r.name, "bogus"),
                  std::string(r.name) + " is " +
                      joined(std::vector(r.words.begin(), r.words.end() - 1), ", ") + " or " +
                      std::string(r.words.back()) + ", not 'bogus'");
    }
}

} // namespace
} // namespace pw
